#include "utf8_module.h"

#include <cstring>

#include "session.h"
#include "tlb_format.h"

namespace xs {

using namespace gw::tlb;

namespace {

constexpr uint32_t kUnterminatedLength = 0xFFFFFFFF;
constexpr uint32_t kNoCharacter = 0xFFFFFFFF;

// Output that writes what fits and counts what it would need.
class Output {
public:
    Output(uint8_t *buffer, uint32_t room, bool stopWhenFull) : buffer_(buffer), room_(room), stop_(stopWhenFull) {}

    // Writes the bytes whole or not at all; false when they did not fit.
    bool put(const uint8_t *bytes, uint32_t length) {
        if (!full_ && written_ + length <= room_) {
            if (buffer_) memcpy(buffer_ + written_, bytes, length);
            written_ += length;
        } else {
            full_ = true;
        }
        needed_ += length;
        return !full_;
    }
    bool stopped() const { return full_ && stop_; }
    uint32_t written() const { return written_; }
    uint32_t needed() const { return needed_; }

private:
    uint8_t *buffer_;
    uint32_t room_;
    bool stop_;
    bool full_ = false;
    uint32_t written_ = 0;
    uint32_t needed_ = 0;
};

// Decodes one UTF-8 character; `length` receives the bytes it takes (1 for
// a malformed byte).  kNoCharacter when malformed.
uint32_t decode_utf8(const uint8_t *p, uint32_t available, uint32_t &length) {
    length = 1;
    const uint8_t lead = p[0];
    if (lead < 0x80) return lead;
    uint32_t count, code, minimum;
    if ((lead & 0xE0) == 0xC0) count = 2, code = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0) count = 3, code = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0) count = 4, code = lead & 0x07, minimum = 0x10000;
    else return kNoCharacter;
    if (count > available) return kNoCharacter;
    for (uint32_t i = 1; i < count; ++i) {
        if ((p[i] & 0xC0) != 0x80) return kNoCharacter;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kNoCharacter;
    length = count;
    return code;
}

uint32_t encode_utf8(uint32_t code, uint8_t *out) {
    if (code < 0x80) {
        out[0] = static_cast<uint8_t>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | (code >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<uint8_t>(0xE0 | (code >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<uint8_t>(0xF0 | (code >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    return 4;
}

uint32_t encode_utf16(uint32_t code, uint8_t *out) {
    if (code < 0x10000) {
        wr16(out, static_cast<uint16_t>(code));
        return 2;
    }
    code -= 0x10000;
    wr16(out, static_cast<uint16_t>(0xD800 | (code >> 10)));
    wr16(out + 2, static_cast<uint16_t>(0xDC00 | (code & 0x3FF)));
    return 4;
}

// Decodes one UTF-16 character from units; kNoCharacter for an unpaired
// surrogate (length 2 then).
uint32_t decode_utf16(const uint8_t *p, uint32_t available, uint32_t &length) {
    length = 2;
    const uint32_t unit = rd16(p);
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    if (unit >= 0xDC00 || available < 4) return kNoCharacter;
    const uint32_t low = rd16(p + 2);
    if (low < 0xDC00 || low > 0xDFFF) return kNoCharacter;
    length = 4;
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
}

// The destination's substitution string as bytes.
uint32_t substitution_length(const xsTXTStrSession *destination) {
    if (!destination->substitution) return 0;
    if (destination->csid == kCsidUnicode) {
        const uint8_t *p = static_cast<const uint8_t *>(destination->substitution);
        uint32_t length = 0;
        while (rd16(p + length) != 0) length += 2;
        return length;
    }
    return static_cast<uint32_t>(strlen(static_cast<const char *>(destination->substitution)));
}

}  // namespace

XSTXTSTATUS utf8_translate(xsTXTStrSession *destination, xsTXTStrSession *source, xsTXTXlateSlot *, uint8_t *output,
                           uint32_t outputSize, const uint8_t *text, uint32_t textLength, uint32_t,
                           uint32_t engineFlags, xsTXTXlateResult *result, uint32_t) {
    if (!destination || !source || !text || !result) return xskTXTErrArgument;
    const bool fromUtf8 = source->csid == kCsidUtf8 && destination->csid == kCsidUnicode;
    const bool toUtf8 = source->csid == kCsidUnicode && destination->csid == kCsidUtf8;
    if (!fromUtf8 && !toUtf8) return xskTXTErrArgument;

    const bool terminate = engineFlags & kEngineTerminate;
    const uint32_t terminator = fromUtf8 ? 2 : 1;
    const uint32_t reserve = terminate ? terminator : 0;
    const uint32_t room = outputSize > reserve ? outputSize - reserve : 0;
    Output out(output, room, engineFlags & kEngineStopWhenFull);
    const bool stopAtZero = textLength == kUnterminatedLength || (engineFlags & (kEngineTerminate | kEnginePad));
    const uint32_t substitute = (engineFlags & kEngineDrop) ? 0 : substitution_length(destination);

    uint32_t at = 0, read = 0, translated = 0, flags = 0;
    const uint32_t unit = fromUtf8 ? 1 : 2;
    while (!out.stopped() && (textLength == kUnterminatedLength || at + unit <= textLength)) {
        const uint32_t available = textLength == kUnterminatedLength ? 4 : textLength - at;
        if (stopAtZero && (fromUtf8 ? text[at] == 0 : rd16(text + at) == 0)) break;
        uint32_t length = 0;
        // A terminated source of unknown length is read no further than a
        // zero byte: decoding stops at the first byte that does not continue.
        const uint32_t code = fromUtf8 ? decode_utf8(text + at, available, length)
                                       : decode_utf16(text + at, available, length);
        uint8_t bytes[4];
        bool written;
        if (code != kNoCharacter) {
            written = out.put(bytes, fromUtf8 ? encode_utf16(code, bytes) : encode_utf8(code, bytes));
            if (written) ++translated;
        } else if (substitute) {
            written = out.put(static_cast<const uint8_t *>(destination->substitution), substitute);
            if (written) flags |= kResultSubstituted;
        } else {
            written = true;
            flags |= kResultDropped;
        }
        if (out.stopped()) break;
        at += length;
        ++read;
    }
    if (out.stopped()) flags |= kResultFilled;

    uint32_t produced = out.written();
    if (terminate && output && outputSize >= produced + terminator) {
        memset(output + produced, 0, terminator);
        produced += terminator;
    }
    if ((engineFlags & kEnginePad) && output && produced < outputSize) {
        memset(output + produced, 0, outputSize - produced);
    }
    result->sourceBytes += at;
    result->charsRead += read;
    result->charsTranslated += translated;
    result->flags |= flags;
    const uint32_t needed = out.needed() + reserve;
    if (needed > outputSize && !(engineFlags & kEngineStopWhenFull)) {
        result->outputBytes += needed;
        result->reserved[0] = produced;
        return xskTXTWarnTruncated;
    }
    result->outputBytes += produced;
    return xskTXTOk;
}

}  // namespace xs
