// Text transformations: case conversion and substitution.  Text is worked
// on in UCS-2 and converted back to its own format; binary values are left
// alone by case conversion and substituted byte by byte.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/codes.h"
#include "data/data_state.h"
#include "data/stream.h"
#include "data/stream_convert.h"
#include "data/translate.h"

using namespace gw;

namespace {

constexpr uint32_t kToUnicode = GWCONVF_SHARE | GWCONVF_KEEPDEST | GWCONVF_FORCE;

uint16_t unit_at(const char *text, uint32_t index) {
    const auto *p = reinterpret_cast<const unsigned char *>(text) + 2 * size_t(index);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Case conversion of a text stream in place, through UCS-2.  The text is
// worked on in an unlimited copy of its own (UCS-2 takes more bytes than the
// stream's maximum length may allow, and a view's buffer is not ours to
// write); the result is converted back under the stream's own limits and
// only then replaces its content, so a failure leaves the stream as it was.
GWSTATUS case_text(GWSTREAM *s, int caseType) {
    ScopedStream wide;
    GWSTATUS rc = stream_convert(&wide.s, s, GWSTREAMFMT_UNICODE, GWCONVF_KEEPDEST);
    if (rc != GW_OK) return rc;
    if (text_case_ucs2(wide.s.buffer, wide.s.length, caseType) != GW_OK) return GWE_TRANSLATION;
    ScopedStream back;
    back.s.maxLength = s->maxLength;
    back.s.flags = s->flags & kStreamPublicMask;
    rc = stream_convert(&back.s, &wide.s, s->format, GWCONVF_KEEPDEST);
    if (rc != GW_OK) return rc;
    stream_take(s, &back.s);
    return GW_OK;
}

// A text operand in UCS-2: the stream itself, or its conversion into an
// unlimited temporary (the UCS-2 form may exceed the operand's maximum
// length).
GWSTATUS as_unicode(const GWSTREAM *s, ScopedStream &converted, const GWSTREAM **result) {
    *result = s;
    if (!s || s->format == GWSTREAMFMT_UNICODE) return GW_OK;
    GWSTATUS rc = stream_convert(&converted.s, s, GWSTREAMFMT_UNICODE, kToUnicode);
    if (rc == GW_OK) *result = &converted.s;
    return rc;
}

GWSTATUS substitute_bytes(GWSTREAM *result, const GWSTREAM *source, const GWSTREAM *from,
                          const GWSTREAM *to) {
    int index[256];
    std::fill(std::begin(index), std::end(index), -1);
    const auto *f = reinterpret_cast<const unsigned char *>(stream_data(from));
    for (uint32_t j = stream_data_length(from); j-- > 0;) index[f[j]] = static_cast<int>(j);
    const char *t = to ? stream_data(to) : "";
    const uint32_t toLength = to ? stream_data_length(to) : 0;

    const auto *in = reinterpret_cast<const unsigned char *>(stream_data(source));
    const uint32_t length = stream_data_length(source);
    GWSTATUS rc = stream_size(result, length);
    if (rc != GW_OK) return rc;
    const uint32_t room = result->length;  // less than length when cut
    uint32_t out = 0;
    for (uint32_t i = 0; i < length && out < room; ++i) {
        const int j = index[in[i]];
        if (j < 0)
            result->buffer[out++] = static_cast<char>(in[i]);
        else if (static_cast<uint32_t>(j) < toLength)
            result->buffer[out++] = t[j];
    }
    result->format = source->format;
    return stream_size(result, out);
}

GWSTATUS substitute_text(GWSTREAM *result, const GWSTREAM *source, const GWSTREAM *from,
                         const GWSTREAM *to) {
    ScopedStream cs, cf, ct;
    const GWSTREAM *s, *f, *t;
    GWSTATUS rc = as_unicode(source, cs, &s);
    if (rc == GW_OK) rc = as_unicode(from, cf, &f);
    if (rc == GW_OK) rc = as_unicode(to, ct, &t);
    if (rc != GW_OK) return rc;

    const char *text = stream_data(s);
    const char *pattern = stream_data(f);
    const char *replacement = t ? stream_data(t) : "";
    const uint32_t units = stream_data_length(s) / 2;
    const uint32_t patternUnits = stream_data_length(f) / 2;
    const uint32_t replacementUnits = t ? stream_data_length(t) / 2 : 0;

    // Room for the worst case: every piece of the text an occurrence.
    uint64_t room = uint64_t(units) * 2;
    if (patternUnits && replacementUnits > patternUnits)
        room = uint64_t(units) * replacementUnits / patternUnits * 2 + 2;
    if (room > UINT32_MAX) return GWE_OVERFLOW;
    char *work = static_cast<char *>(std::malloc(room + 4));
    if (!work) return GWE_MEMORY;

    // Occurrences are searched before the first zero unit and never overlap.
    uint32_t end = 0;
    while (end < units && unit_at(text, end) != 0) ++end;
    uint64_t out = 0;
    uint32_t i = 0;
    while (patternUnits && i + patternUnits <= end) {
        if (std::memcmp(text + 2 * size_t(i), pattern, 2 * size_t(patternUnits)) == 0) {
            std::memcpy(work + out, replacement, 2 * size_t(replacementUnits));
            out += 2 * uint64_t(replacementUnits);
            i += patternUnits;
        } else {
            std::memcpy(work + out, text + 2 * size_t(i), 2);
            out += 2;
            ++i;
        }
    }
    std::memcpy(work + out, text + 2 * size_t(i), 2 * size_t(units - i));
    out += 2 * uint64_t(units - i);
    std::memset(work + out, 0, 4);

    GWSTREAM worked{};
    worked.format = GWSTREAMFMT_UNICODE;
    worked.flags = kStreamBorrowed;
    worked.buffer = work;
    worked.length = static_cast<uint32_t>(out);
    rc = stream_convert(result, &worked, source->format, GWCONVF_KEEPDEST | GWCONVF_FORCE);
    std::free(work);
    return rc;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWStreamCase(GWSTREAM *destination, const GWSTREAM *source, int caseType,
                            char **buffer, uint32_t *length) {
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (caseType != GWCASE_UPPER && caseType != GWCASE_LOWER) return GWE_INVALID_CONVERSION;
    if (!destination) return GWE_INVALID_STREAM;
    if (!source) {
        if (buffer) *buffer = stream_empty_value();
        return GW_OK;
    }
    if (destination != source && (rc = GWStreamCopy(destination, source)) != GW_OK) return rc;
    if (!format_is_binary(destination->format) && stream_data_length(destination) &&
        (rc = case_text(destination, caseType)) != GW_OK)
        return rc;
    if (buffer) *buffer = const_cast<char *>(stream_data(destination));
    if (length) *length = destination->length;
    return GW_OK;
}

GWAPI GWSTATUS GWStreamSubstitute(GWSTREAM *destination, const GWSTREAM *source,
                                  const GWSTREAM *from, const GWSTREAM *to) {
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (!destination) return GWE_INVALID_STREAM;
    if (!source || stream_data_length(source) == 0) {
        GWStreamFreeBuffer(destination);
        return GW_OK;
    }
    if (!from || stream_data_length(from) == 0) return GWStreamCopy(destination, source);
    // Built beside the destination, which may be one of the operands.
    GWSTREAM result{};
    result.maxLength = destination->maxLength;
    result.flags = destination->flags & kStreamPublicMask;
    result.format = destination->format;
    rc = format_is_binary(source->format) ? substitute_bytes(&result, source, from, to)
                                          : substitute_text(&result, source, from, to);
    if (rc != GW_OK) {
        GWStreamFreeBuffer(&result);
        GWStreamFreeBuffer(destination);
        return rc;
    }
    const uint32_t format = result.format;
    stream_take(destination, &result);
    destination->format = format;
    return GW_OK;
}

}  // extern "C"
