// The conversion matrix.  Number types meet through doubles, except that
// currency and numeric meet through the runtime's own decimal text (always
// with "."), so no digit is lost to a double and no setting of the
// international separators can change the value.  Text parses and writes
// through the scalar text conversions; binary values are blobs or lists.
#include "data/field_matrix.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "common/codes.h"
#include "data/field_record.h"
#include "data/list_layout.h"
#include "data/number_text.h"
#include "data/numeric.h"
#include "data/stream.h"

namespace gw {
namespace {

// Turns one typed value into another by routing each source and target pair to a helper.
// matrix_convert checks the pointers and types, copies or stream-converts equal types, and then
// tries stream targets, text sources, binary sources and number pairs in that order. The scalar
// helpers write straight into the caller's slot and return a status. The binary path feeds a
// list's first number back through matrix_convert as a float, so lists follow the same range and
// precision rules as plain numbers. No state is kept between calls.
constexpr GWDATETIME kNullDatetime = {0xFFFFFFFFu, 0xFFFFFFFFu};

// A number source as a double.
GWSTATUS double_of(int type, const void *s, double *out) {
    switch (type) {
    case GWTYPE_INT: *out = *static_cast<const GWINT *>(s); return GW_OK;
    case GWTYPE_FLOAT: *out = *static_cast<const GWFLOAT *>(s); return GW_OK;
    case GWTYPE_CURRENCY: return GWFloatFromCurrency(out, static_cast<const GWCURRENCY *>(s));
    default: {
        GWNUMERIC n;
        std::memcpy(&n, s, sizeof n);
        return GWFloatFromNumeric(out, &n);
    }
    }
}

// Works on a local copy because numeric_prepare takes a writable record and the source must stay
// unchanged. A numeric it rejects ends the call before the target is touched.
GWSTATUS currency_from_numeric(const void *s, GWCURRENCY *t) {
    GWNUMERIC n;
    std::memcpy(&n, s, sizeof n);
    if (!numeric_prepare(&n)) return GWE_INVALID_NUMERIC;
    char text[kNumericTextMax];
    const std::size_t length = numeric_format(n, ".", text);
    // The only mark set is the "." that numeric_format was just given, so writer and parser agree
    // on the decimal separator.
    const NumberMarks plain{{}, {}, "."};
    return currency_parse(std::string_view(text, length), plain, t);
}

GWSTATUS numeric_from_currency(const void *s, GWNUMERIC *t) {
    // The target is also an input: its precision and scale must be usable before the digits are
    // parsed into it, so it is prepared first.
    if (!numeric_prepare(t)) return GWE_INVALID_NUMERIC;
    char text[kCurrencyTextMax];
    const std::size_t length = currency_format(*static_cast<const GWCURRENCY *>(s), text);
    return numeric_parse(std::string_view(text, length), ".", t);
}

// A number into a number target of another type.
GWSTATUS number_to_number(int sourceType, const void *s, int targetType, void *t) {
    // Both exact pairs must be picked out before double_of runs, or their digits would pass
    // through a double. Equal types do not arrive here, because matrix_convert has already copied
    // them.
    if (sourceType == GWTYPE_NUMERIC && targetType == GWTYPE_CURRENCY)
        return currency_from_numeric(s, static_cast<GWCURRENCY *>(t));
    if (sourceType == GWTYPE_CURRENCY && targetType == GWTYPE_NUMERIC)
        return numeric_from_currency(s, static_cast<GWNUMERIC *>(t));
    double d = 0;
    GWSTATUS rc = double_of(sourceType, s, &d);
    if (rc != GW_OK) return rc;
    switch (targetType) {
    // Float 2.9 becomes 2 and -2.9 becomes -2. A value out of range still stores the nearest limit
    // along with its overflow status.
    case GWTYPE_INT: return int_from_double(d, static_cast<GWINT *>(t));
    case GWTYPE_FLOAT: *static_cast<GWFLOAT *>(t) = d; return GW_OK;
    case GWTYPE_CURRENCY: return GWCurrencyFromFloat(static_cast<GWCURRENCY *>(t), &d);
    default: return GWNumericFromFloat(static_cast<GWNUMERIC *>(t), &d);
    }
}

// Text into a scalar target.
GWSTATUS scalar_from_text(const GWSTREAM *s, int targetType, void *t) {
    switch (targetType) {
    case GWTYPE_INT: return GWIntFromStream(static_cast<GWINT *>(t), s);
    case GWTYPE_FLOAT: return GWFloatFromStream(static_cast<GWFLOAT *>(t), s);
    case GWTYPE_CURRENCY: return GWCurrencyFromStream(static_cast<GWCURRENCY *>(t), s);
    case GWTYPE_NUMERIC: return GWNumericFromStream(static_cast<GWNUMERIC *>(t), s);
    default: return GWDatetimeFromStream(static_cast<GWDATETIME *>(t), s);
    }
}

// The zero of a scalar target (a null datetime; a numeric keeps its
// precision and scale).
GWSTATUS scalar_zero(int targetType, void *t) {
    switch (targetType) {
    case GWTYPE_DATETIME: *static_cast<GWDATETIME *>(t) = kNullDatetime; return GW_OK;
    case GWTYPE_NUMERIC: {
        GWNUMERIC *n = static_cast<GWNUMERIC *>(t);
        if (!numeric_prepare(n)) return GWE_INVALID_NUMERIC;
        n->sign = 0;
        numeric_clear_digits(*n);
        return GW_OK;
    }
    // All-zero bytes are the value zero for the integer, float and currency records, which are the
    // types left for this case.
    default: std::memset(t, 0, type_value_size(targetType)); return GW_OK;
    }
}

// A binary source into a scalar target: a blob's leading bytes, or the
// first element of a number (datetime) list; more than one element still
// delivers the first, with 12801.
GWSTATUS scalar_from_binary(const GWSTREAM *s, int targetType, void *t) {
    const uint32_t size = type_value_size(targetType);
    if (s->format == GWSTREAMFMT_BLOB) {
        // The buffer starts zeroed, so a short blob is padded at the end: two bytes 01 02 into a
        // GWINT give 01 02 00 00. Bytes beyond the target's size are ignored and, unlike extra
        // list elements, raise no status.
        unsigned char raw[sizeof(GWNUMERIC)] = {};
        const uint32_t length = stream_data_length(s);
        std::memcpy(raw, stream_data(s), length < size ? length : size);
        if (targetType == GWTYPE_NUMERIC) {
            GWNUMERIC n;
            std::memcpy(&n, raw, sizeof n);
            // Checked on the local copy, so a rejected blob leaves the target as it was. A
            // zero-filled numeric is let through as well as a valid one.
            if (!numeric_zero_filled(&n) && !numeric_valid(&n)) return GWE_INVALID_NUMERIC;
        }
        std::memcpy(t, raw, size);
        return GW_OK;
    }
    const uint32_t listFormat =
        targetType == GWTYPE_DATETIME ? GWSTREAMFMT_DATETIMELIST : GWSTREAMFMT_NUMBERLIST;
    // Declared outside the branch because list may point at it, and the view below reads from that
    // list until the first element has been copied.
    ScopedStream converted;
    const GWSTREAM *list = s;
    if (s->format != listFormat) {
        const GWSTATUS rc = GWStreamConvert(&converted.s, s, GWCONVF_SHARE | GWCONVF_KEEPDEST,
                                            listFormat, nullptr, nullptr);
        if (rc != GW_OK) return rc;
        list = &converted.s;
    }
    ValueListView view;
    if (!value_list_of(list, listFormat, &view)) return list_invalid_status(listFormat);
    if (view.values + view.ranges == 0) return scalar_zero(targetType, t);
    // A single range already stands for more than one value, so 0 values and 1 range set this,
    // while 1 value and 0 ranges do not.
    const bool more = view.values + view.ranges > 1 || view.ranges > 0;
    GWSTATUS rc;
    if (targetType == GWTYPE_DATETIME) {
        std::memcpy(t, view.element(0), sizeof(GWDATETIME));
        rc = GW_OK;
    } else {
        double first;
        std::memcpy(&first, view.element(0), sizeof first);
        // The source type is float, so this nested call cannot come back into the binary path.
        // Format 0 has no effect, as the target is a scalar.
        rc = matrix_convert(GWTYPE_FLOAT, &first, targetType, t, 0);
    }
    // Overflow replaces success only; an error from converting the first element is passed on
    // unchanged.
    return rc == GW_OK && more ? GWE_OVERFLOW : rc;
}

// A scalar as a blob of its bytes, or as a one-value number or datetime list.
GWSTATUS scalar_to_binary(int sourceType, const void *s, GWSTREAM *t, uint32_t format) {
    // The blob is the record's bytes as they lie in memory, so a GWINT gives 4 bytes.
    // scalar_from_binary reads the same layout back.
    if (format == GWSTREAMFMT_BLOB)
        return stream_assign(t, format, s, type_value_size(sourceType));
    char list[kValueListHeader + kElementSize] = {1, 0, 0, 0};
    // Any number type is stored as a double, so integer 7 goes in as 7.0. A datetime for a number
    // list, or a number for a datetime list, is refused before the stream is touched.
    if (format == GWSTREAMFMT_NUMBERLIST && type_is_number(sourceType)) {
        double d = 0;
        const GWSTATUS rc = double_of(sourceType, s, &d);
        if (rc != GW_OK) return rc;
        std::memcpy(list + kValueListHeader, &d, sizeof d);
    } else if (format == GWSTREAMFMT_DATETIMELIST && sourceType == GWTYPE_DATETIME) {
        std::memcpy(list + kValueListHeader, s, sizeof(GWDATETIME));
    } else {
        return GWE_INVALID_CONVERSION;
    }
    return stream_assign(t, format, list, sizeof list);
}

// A scalar written as text in a text format.
GWSTATUS scalar_to_text(int sourceType, const void *s, GWSTREAM *t, uint32_t format) {
    switch (sourceType) {
    case GWTYPE_INT: return GWStreamFromInt(t, static_cast<const GWINT *>(s), format);
    case GWTYPE_FLOAT: return GWStreamFromFloat(t, static_cast<const GWFLOAT *>(s), format);
    case GWTYPE_CURRENCY:
        return GWStreamFromCurrency(t, static_cast<const GWCURRENCY *>(s), format);
    case GWTYPE_NUMERIC: {
        GWNUMERIC n;
        std::memcpy(&n, s, sizeof n);
        return GWStreamFromNumeric(t, &n, format);
    }
    default: return GWStreamFromDatetime(t, static_cast<const GWDATETIME *>(s), format);
    }
}

}  // namespace

GWSTATUS int_from_double(double value, GWINT *out) {
    // NaN must be caught first: it fails both range tests below, and casting it to an integer is
    // undefined.
    if (std::isnan(value)) {
        *out = 0;
        return GWE_INVALID_INT;
    }
    // The limits are the first whole numbers that no longer fit after truncation. 2147483647.5
    // passes and gives 2147483647, and -2147483648.9 passes and gives -2147483648.
    if (value >= 2147483648.0) {
        *out = INT32_MAX;
        return GWE_OVERFLOW;
    }
    if (value <= -2147483649.0) {
        *out = INT32_MIN;
        return GWE_OVERFLOW;
    }
    *out = static_cast<GWINT>(value);  // truncates toward zero
    return GW_OK;
}

GWSTATUS matrix_convert(int sourceType, const void *source, int targetType, void *target,
                        uint32_t format) {
    if (!source || !target) return GWE_NULL_BUFFER;
    // Equal types are settled before the range checks, which is what lets fieldlist and connection
    // handles be copied although no other conversion takes them. A stream pair passes format 0 on
    // as it is, before the defaults below can replace it.
    if (sourceType == targetType && type_valid(sourceType)) {
        if (type_is_stream(sourceType))
            return GWStreamConvert(static_cast<GWSTREAM *>(target),
                                   static_cast<const GWSTREAM *>(source), GWCONVF_KEEPDEST,
                                   format, nullptr, nullptr);
        // memmove rather than memcpy, so source and target may be the same slot or overlap.
        std::memmove(target, source, type_value_size(sourceType));
        return GW_OK;
    }
    // The target is checked first, so when both types are bad the caller gets the invalid type
    // status.
    if (targetType < GWTYPE_INT || targetType > GWTYPE_BINARY) return GWE_INVALID_TYPE;
    if (sourceType < GWTYPE_INT || sourceType > GWTYPE_BINARY) return GWE_INVALID_CONVERSION;

    if (type_is_stream(targetType)) {
        GWSTREAM *t = static_cast<GWSTREAM *>(target);
        if (format == 0)
            format = targetType == GWTYPE_TEXT ? GWSTREAMFMT_NATIVE : GWSTREAMFMT_BLOB;
        if (type_is_stream(sourceType))
            return GWStreamConvert(t, static_cast<const GWSTREAM *>(source), GWCONVF_KEEPDEST,
                                   format, nullptr, nullptr);
        // The format decides here, not the target type: a Text target given a blob format receives
        // raw bytes, and a Binary target given a text format receives text.
        return format_is_binary(format) ? scalar_to_binary(sourceType, source, t, format)
                                        : scalar_to_text(sourceType, source, t, format);
    }
    if (sourceType == GWTYPE_TEXT)
        return scalar_from_text(static_cast<const GWSTREAM *>(source), targetType, target);
    if (sourceType == GWTYPE_BINARY)
        return scalar_from_binary(static_cast<const GWSTREAM *>(source), targetType, target);
    // Must follow the stream branches, since datetimes do convert to and from text and binary.
    // What is left is a datetime paired with a number, which has no conversion.
    if (sourceType == GWTYPE_DATETIME || targetType == GWTYPE_DATETIME)
        return GWE_INVALID_CONVERSION;
    return number_to_number(sourceType, source, targetType, target);
}

}  // namespace gw
