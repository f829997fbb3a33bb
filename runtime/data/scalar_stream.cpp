// The scalar values as text in streams: writing an integer, float,
// currency or numeric value in a chosen format, and reading integers and
// floats back.  Text is built in one character set and converted when the
// stream asks for another, keeping the stream's own limits.
#include "common/codes.h"
#include "data/number_text.h"
#include "data/numeric.h"
#include "data/value_text.h"
#include "plat/guard.h"

using namespace gw;

namespace {

// The checks every writer makes first, in this order.
GWSTATUS check_target(const GWSTREAM *stream, uint32_t format) {
    if (!stream) return GWE_INVALID_STREAM;
    if (format == 0) return GWE_NO_FORMAT;
    return GW_OK;
}

template <typename Parse, typename Value>
GWSTATUS parse_native(const GWSTREAM *stream, Value *out, Parse parse) {
    return guarded(GWE_MEMORY, [&] {
        StreamText text;
        GWSTATUS rc = text.read(stream, GWSTREAMFMT_NATIVE);
        if (rc != GW_OK) return rc;
        return parse(text.view(), out);
    });
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWStreamFromInt(GWSTREAM *stream, const GWINT *value, uint32_t format) {
    GWSTATUS rc = check_target(stream, format);
    if (rc != GW_OK) return rc;
    if (!value) return GWE_INVALID_INT;
    char text[kIntTextMax];
    const std::size_t length = int_format(*value, text);
    // Digits and "-" read the same in VMBCS and the native set.
    const uint32_t built = format == GWSTREAMFMT_NATIVE ? GWSTREAMFMT_NATIVE : GWSTREAMFMT_VMBCS;
    return guarded(GWE_MEMORY, [&] { return write_text(stream, format, built, {text, length}); });
}

GWAPI GWSTATUS GWStreamFromFloat(GWSTREAM *stream, const GWFLOAT *value, uint32_t format) {
    GWSTATUS rc = check_target(stream, format);
    if (rc != GW_OK) return rc;
    if (!value) return GWE_INVALID_FLOAT;
    char text[kFloatTextMax];
    const std::size_t length = float_format(*value, text);
    return guarded(GWE_MEMORY,
                   [&] { return write_text(stream, format, GWSTREAMFMT_NATIVE, {text, length}); });
}

GWAPI GWSTATUS GWStreamFromCurrency(GWSTREAM *stream, const GWCURRENCY *value, uint32_t format) {
    GWSTATUS rc = check_target(stream, format);
    if (rc != GW_OK) return rc;
    if (!value) return GWE_INVALID_CURRENCY;
    NumberMarks marks;
    if (!intl_marks(&marks)) return GWE_INTL_LOAD;  // asked for, though the text uses "."
    char text[kCurrencyTextMax];
    const std::size_t length = currency_format(*value, text);
    return guarded(GWE_MEMORY,
                   [&] { return write_text(stream, format, GWSTREAMFMT_VMBCS, {text, length}); });
}

GWAPI GWSTATUS GWStreamFromNumeric(GWSTREAM *stream, GWNUMERIC *value, uint32_t format) {
    GWSTATUS rc = check_target(stream, format);
    if (rc != GW_OK) return rc;
    if (!numeric_prepare(value)) return GWE_INVALID_NUMERIC;
    NumberMarks marks;
    if (!intl_marks(&marks)) return GWE_INTL_LOAD;
    char text[kNumericTextMax];
    const std::size_t length = numeric_format(*value, marks.decimal, text);
    return guarded(GWE_MEMORY,
                   [&] { return write_text(stream, format, GWSTREAMFMT_VMBCS, {text, length}); });
}

GWAPI GWSTATUS GWIntFromStream(GWINT *value, const GWSTREAM *stream) {
    if (value) *value = 0;
    if (!value || !stream) return GWE_INVALID_INT;
    return parse_native(stream, value, int_parse);
}

GWAPI GWSTATUS GWFloatFromStream(GWFLOAT *value, const GWSTREAM *stream) {
    if (value) *value = 0.0;
    if (!value || !stream) return GWE_INVALID_FLOAT;
    return parse_native(stream, value, float_parse);
}

}  // extern "C"
