/*
 * Translates text between UTF-8 and 16-bit Unicode units for a pair of sessions. utf8_translate
 * picks the direction from the two csids, fixes the source's extent and lets a fast path consume
 * the plain stretch at the front. A character loop then takes over at the same source and output
 * offsets, decoding to a code point and encoding into Output, which keeps counting after the
 * buffer is full. Termination, padding and the result's counters come last, since they depend on
 * how much was written.
 */
#include "utf8_module.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "session.h"
#include "tlb_format.h"

namespace xs {

using namespace gw::tlb;

namespace {

constexpr uint32_t kUnterminatedLength = 0xFFFFFFFF;
// Lies above 0x10FFFF, so it cannot collide with a decoded character.
constexpr uint32_t kNoCharacter = 0xFFFFFFFF;

// Output that writes what fits and counts what it would need.
class Output {
public:
    Output(uint8_t *buffer, uint32_t room, bool stopWhenFull) : buffer_(buffer), room_(room), stop_(stopWhenFull) {}

    // Writes the bytes whole or not at all; false when they did not fit.
    bool put(const uint8_t *bytes, uint32_t length) {
        // Being full is permanent: with room 5, pieces of 3, 3 and 1 bytes leave written_ at 3 and
        // needed_ at 7. The last piece would fit, but writing it would leave a gap in the text.
        if (!full_ && written_ + length <= room_) {
            if (buffer_) memcpy(buffer_ + written_, bytes, length);
            written_ += length;
        } else {
            full_ = true;
        }
        needed_ += length;
        return !full_;
    }
    // Without the stop flag a full buffer does not end the caller's loop, which goes on to total
    // the bytes needed.
    bool stopped() const { return full_ && stop_; }
    // Counts bytes written directly into the buffer.
    void skip(uint32_t length) {
        // Nothing is checked against room_ here; the caller must have stayed within it.
        written_ += length;
        needed_ += length;
    }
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
    // Set first so that a refusal below consumes one byte and decoding resumes at the next: E2 41
    // gives a malformed byte, then the character 41.
    length = 1;
    const uint8_t lead = p[0];
    if (lead < 0x80) return lead;
    uint32_t count, code, minimum;
    // minimum is the smallest code that needs this many bytes. A lower result is an overlong form
    // and is refused after the loop, as C0 80 is with code 0.
    if ((lead & 0xE0) == 0xC0) count = 2, code = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0) count = 3, code = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0) count = 4, code = lead & 0x07, minimum = 0x10000;
    else return kNoCharacter;
    if (count > available) return kNoCharacter;
    for (uint32_t i = 1; i < count; ++i) {
        if ((p[i] & 0xC0) != 0x80) return kNoCharacter;
        // For E2 82 AC, code goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kNoCharacter;
    length = count;
    return code;
}

// Needs up to four bytes at out and a code no higher than 0x10FFFF. Surrogates are not tested for,
// because decode_utf16 never returns one.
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
    // The 20 bits left are split ten and ten: 0x1F600 becomes 0xF600, giving the units 0xD83D and
    // 0xDE00.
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
    // length is still 2, so the unit that failed as a partner is decoded in its own right next.
    if (low < 0xDC00 || low > 0xDFFF) return kNoCharacter;
    length = 4;
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
}

// The destination's substitution string as bytes.
uint32_t substitution_length(const xsTXTStrSession *destination) {
    if (!destination->substitution) return 0;
    if (destination->csid == kCsidUnicode) {
        // The count is in bytes, not units, and leaves out the zero unit that ends the string.
        const uint8_t *p = static_cast<const uint8_t *>(destination->substitution);
        uint32_t length = 0;
        while (rd16(p + length) != 0) length += 2;
        return length;
    }
    return static_cast<uint32_t>(strlen(static_cast<const char *>(destination->substitution)));
}

// The long stretches: ASCII a vector at a time and the characters of
// two and three bytes (units below the surrogates and above them), while
// the output has ample room.  Stops at anything else (malformed input,
// surrogate pairs) and leaves it to the character loop.
struct Fast {
    // at and out are byte offsets into source and output, from which the character loop carries
    // on.
    uint32_t at = 0, out = 0, chars = 0;
};

// Needs a non-null output. On a character it refuses, it breaks before moving at, so the character
// loop sees that one from its first byte.
void fast_from_utf8(const uint8_t *text, uint32_t n, uint8_t *output, uint32_t room, Fast &f) {
    uint32_t at = f.at, out = f.out, chars = f.chars;
    // The widest step below stores 32 bytes, so 64 bytes of room spare the body a check at each
    // write. The tail of a bounded buffer is left to the character loop.
    while (at < n && out + 64 <= room) {
        const uint8_t b = text[at];
        if (b < 0x80) {
#if defined(__SSE2__)
            if (n - at >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
                // The mask holds the top bit of each of the 16 bytes, so zero means all are ASCII.
                // Otherwise one character is taken singly and a block is tried again at the next
                // ASCII byte.
                const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
                if (high == 0) {
                    const __m128i zero = _mm_setzero_si128();
                    // Interleaving with zero bytes widens 41 to 41 00, the little-endian unit, so
                    // 16 bytes become 32.
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(output + out), _mm_unpacklo_epi8(v, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(output + out + 16), _mm_unpackhi_epi8(v, zero));
                    at += 16;
                    out += 32;
                    chars += 16;
                    continue;
                }
            }
#endif
            output[out] = b;
            output[out + 1] = 0;
            at += 1;
            out += 2;
            ++chars;
            continue;
        }
        uint32_t code;
        if ((b & 0xE0) == 0xC0 && n - at >= 2 && (text[at + 1] & 0xC0) == 0x80) {
            code = ((b & 0x1Fu) << 6) | (text[at + 1] & 0x3Fu);
            if (code < 0x80) break;
            at += 2;
        } else if ((b & 0xF0) == 0xE0 && n - at >= 3 && (text[at + 1] & 0xC0) == 0x80 &&
                   (text[at + 2] & 0xC0) == 0x80) {
            code = ((b & 0x0Fu) << 12) | ((text[at + 1] & 0x3Fu) << 6) | (text[at + 2] & 0x3Fu);
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) break;
            at += 3;
        } else {
            break;
        }
        wr16(output + out, static_cast<uint16_t>(code));
        out += 2;
        ++chars;
    }
    f.at = at;
    f.out = out;
    f.chars = chars;
}

void fast_to_utf8(const uint8_t *text, uint32_t n, uint8_t *output, uint32_t room, Fast &f) {
    uint32_t at = f.at, out = f.out, chars = f.chars;
    // at never passes n, so the unsigned subtraction cannot wrap.
    while (n - at >= 2 && out + 64 <= room) {
        const uint32_t u = rd16(text + at);
        if (u < 0x80) {
#if defined(__SSE2__)
            if (n - at >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
                // Masking with 0xFF80 leaves zero for a unit below 0x80. All eight must be zero
                // for the comparison to set the full 16-bit mask.
                const __m128i wide = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, _mm_setzero_si128())) == 0xFFFF) {
                    // Packing the vector with itself repeats the eight narrowed bytes in both
                    // halves, so storing the low half is enough. Values below 0x80 cannot
                    // saturate.
                    _mm_storel_epi64(reinterpret_cast<__m128i *>(output + out), _mm_packus_epi16(v, v));
                    at += 16;
                    out += 8;
                    chars += 8;
                    continue;
                }
            }
#endif
            output[out++] = static_cast<uint8_t>(u);
        } else if (u < 0x800) {
            output[out] = static_cast<uint8_t>(0xC0 | (u >> 6));
            output[out + 1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
            out += 2;
        } else if (u < 0xD800 || u > 0xDFFF) {
            output[out] = static_cast<uint8_t>(0xE0 | (u >> 12));
            output[out + 1] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
            output[out + 2] = static_cast<uint8_t>(0x80 | (u & 0x3F));
            out += 3;
        } else {
            break;
        }
        at += 2;
        ++chars;
    }
    f.at = at;
    f.out = out;
    f.chars = chars;
}

}  // namespace

// A null output stores nothing but still runs the counts, which lets a caller learn the size it
// needs.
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
    // The terminator's bytes are held back so that text cannot take them: an outputSize of 10 with
    // a two-byte terminator leaves 8 for text.
    const uint32_t room = outputSize > reserve ? outputSize - reserve : 0;
    Output out(output, room, engineFlags & kEngineStopWhenFull);
    const bool stopAtZero = textLength == kUnterminatedLength || (engineFlags & (kEngineTerminate | kEnginePad));
    // Zero sends unmappable characters to the dropping branch of the loop.
    const uint32_t substitute = (engineFlags & kEngineDrop) ? 0 : substitution_length(destination);

    // The source's extent: up to its length and, read as terminated, to its
    // terminator.
    const uint32_t unit = fromUtf8 ? 1 : 2;
    uint32_t n = 0;
    if (fromUtf8) {
        const void *zero = nullptr;
        if (textLength == kUnterminatedLength) n = static_cast<uint32_t>(strlen(reinterpret_cast<const char *>(text)));
        else if (stopAtZero && (zero = memchr(text, 0, textLength)) != nullptr)
            n = static_cast<uint32_t>(static_cast<const uint8_t *>(zero) - text);
        else n = textLength;
    } else {
        // Counting in units drops an odd last byte, so 5 bytes give 2 units. The unterminated
        // limit keeps 2 * k within 32 bits.
        const uint32_t limit = textLength == kUnterminatedLength ? 0x7FFFFFFF : textLength / 2;
        uint32_t k = 0;
        if (stopAtZero || textLength == kUnterminatedLength)
            while (k < limit && rd16(text + 2 * k) != 0) ++k;
        else k = limit;
        n = 2 * k;
    }

    uint32_t at = 0, read = 0, translated = 0, flags = 0;
    // The fast path writes straight to the buffer, so with a null output the character loop does
    // all the counting.
    if (output) {
        Fast f;
        if (fromUtf8) fast_from_utf8(text, n, output, room, f);
        else fast_to_utf8(text, n, output, room, f);
        at = f.at;
        read = translated = f.chars;
        // Moves Output's position past those bytes; without this the loop would overwrite them.
        out.skip(f.out);
    }
    while (!out.stopped() && at + unit <= n) {
        const uint32_t available = n - at;
        uint32_t length = 0;
        const uint32_t code = fromUtf8 ? decode_utf8(text + at, available, length)
                                       : decode_utf16(text + at, available, length);
        uint8_t bytes[4];
        bool written;
        if (code != kNoCharacter) {
            // The argument is evaluated before put runs, so bytes is filled by the time it is
            // copied.
            written = out.put(bytes, fromUtf8 ? encode_utf16(code, bytes) : encode_utf8(code, bytes));
            if (written) ++translated;
        } else if (substitute) {
            written = out.put(static_cast<const uint8_t *>(destination->substitution), substitute);
            if (written) flags |= kResultSubstituted;
        } else {
            written = true;
            flags |= kResultDropped;
        }
        // Leaving before at moves keeps the character that did not fit out of sourceBytes and
        // charsRead, so a caller can resume at it.
        if (out.stopped()) break;
        at += length;
        ++read;
    }
    if (out.stopped()) flags |= kResultFilled;

    uint32_t produced = out.written();
    // A full output still gets its terminator from the reserve; one smaller than the terminator
    // gets none.
    if (terminate && output && outputSize >= produced + terminator) {
        memset(output + produced, 0, terminator);
        produced += terminator;
    }
    // An output size of 0xFFFFFFFF is unbounded (the short forms): nothing to fill.
    if ((engineFlags & kEnginePad) && output && produced < outputSize && outputSize != 0xFFFFFFFF) {
        // The fill is not added to produced, so outputBytes does not include it.
        memset(output + produced, 0, outputSize - produced);
    }
    // These counters are added to, not set, so earlier contents of the result carry over.
    result->sourceBytes += at;
    result->charsRead += read;
    result->charsTranslated += translated;
    result->flags |= flags;
    const uint32_t needed = out.needed() + reserve;
    // Five characters to Unicode, terminated, need 12 bytes. With outputSize 10, four are written
    // and terminated, outputBytes grows by 12 and reserved[0] is 10.
    if (needed > outputSize && !(engineFlags & kEngineStopWhenFull)) {
        result->outputBytes += needed;
        result->reserved[0] = produced;  // what the output holds, for the library's own use
        result->reserved[1] = 1;
        return xskTXTWarnTruncated;
    }
    result->outputBytes += produced;
    return xskTXTOk;
}

}  // namespace xs
