// Field values one at a time: direct pointers, null indicators, and the
// typed getters and setters.  A value of the field's own type is copied
// directly; any other type goes through the conversion matrix.  A setter
// that fails leaves both the value and its null indicator as they were.
#include <cstring>

#include "common/codes.h"
#include "data/field_matrix.h"
#include "data/field_registry.h"
#include "data/numeric.h"
#include "data/stream.h"

using namespace gw;

namespace {

// Both words are all ones, unlike the other types, whose null reads as zero bytes.
constexpr GWDATETIME kNullDatetime = {0xFFFFFFFFu, 0xFFFFFFFFu};

// The stream format a field's text or binary values are written in.
inline uint32_t value_format(const Field *f) { return f->format[kStreamFormatWord]; }

// What a null value reads as.
template <typename V>
void null_value(V *value) {
    // For a GWNUMERIC this clears the whole struct, precision and scale included.
    std::memset(value, 0, sizeof *value);
}
template <>
void null_value(GWDATETIME *value) {
    *value = kNullDatetime;
}

// Shared body of the typed getters. The lookup checks the handle and the 1-based index, then a
// null reads as null_value, a value of the same type is copied as bytes, and the rest goes through
// the matrix. Either output pointer may be null; with no value pointer the call only reports the
// indicator.
template <typename V>
GWSTATUS get_value(GWFIELD field, uint32_t index, int type, V *value, int *isNull) {
    // Outputs are preset before the lookup, so a bad field or index still leaves the caller with a
    // defined result: not null, and the type's null value except for numerics.
    if (isNull) *isNull = 0;
    // A numeric target keeps its precision and scale for conversions.
    if (value && type != GWTYPE_NUMERIC) null_value(value);
    Field *f;
    GWSTATUS rc = field_get_value(field, index, &f);
    if (rc != GW_OK) return rc;
    const bool null = f->nulls[index - 1] != 0;
    if (isNull) *isNull = null ? 1 : 0;
    if (!value) return GW_OK;
    if (null) {
        // Numerics were not preset above, so the null value has to be written here for them.
        null_value(value);
        return GW_OK;
    }
    const void *slot = value_at(f, index);
    if (f->type == type) {
        // Copies sizeof *value bytes, so V must be the C type that a field of this type stores.
        std::memcpy(value, slot, sizeof *value);
        return GW_OK;
    }
    // The conversion works on a copy that starts from the caller's value. That hands a numeric's
    // precision and scale to the matrix, and a failed conversion cannot leave a half-written
    // result behind.
    V converted = *value;
    rc = matrix_convert(f->type, slot, type, &converted, 0);
    // An overflow still delivers its saturated value, and the code goes back too, so a caller can
    // see GWE_OVERFLOW together with a usable number.
    if (rc == GW_OK || rc == GWE_OVERFLOW) *value = converted;
    return rc;
}

// Converts a value of `type` into value `index` of the field; the value
// and its indicator change only when the conversion delivers a value
// (saturated values included).
GWSTATUS put_value(Field *f, uint32_t index, int type, const void *value, uint32_t format) {
    void *slot = value_at(f, index);
    if (type_is_stream(f->type)) {
        // A stream value owns a buffer, so the new text is built in a separate stream and swapped
        // in only on success. The limit, the public flags and the format come from the slot, which
        // keeps the field's settings through the swap.
        GWSTREAM *s = static_cast<GWSTREAM *>(slot);
        GWSTREAM converted{};
        converted.maxLength = s->maxLength;
        converted.flags = s->flags & kStreamPublicMask;
        converted.format = s->format;
        const GWSTATUS rc = matrix_convert(type, value, f->type, &converted, format);
        if (rc != GW_OK) {
            // The conversion may have allocated before it failed; the slot's own buffer is still
            // untouched.
            GWStreamFreeBuffer(&converted);
            return rc;
        }
        // The old buffer goes first, because the assignment below overwrites the only pointer to
        // it. After that the slot owns the new buffer, and converted must not be freed.
        GWStreamFreeBuffer(s);
        *s = converted;
    } else {
        // Room for a fixed-size value: valueSize must not exceed sizeof(GWNUMERIC) for any type
        // that is not a stream. It is filled from the slot first so that a numeric field's
        // precision and scale steer the conversion.
        unsigned char converted[sizeof(GWNUMERIC)];
        std::memcpy(converted, slot, f->valueSize);
        const GWSTATUS rc = matrix_convert(type, value, f->type, converted, format);
        // Overflow falls through: the saturated value is stored and the indicator cleared, and
        // GWE_OVERFLOW is still returned. Other failures leave before anything is written.
        if (rc != GW_OK && rc != GWE_OVERFLOW) return rc;
        std::memcpy(slot, converted, f->valueSize);
        f->nulls[index - 1] = 0;
        return rc;
    }
    f->nulls[index - 1] = 0;
    return GW_OK;
}

// Shared body of the typed setters. The field and index are checked before the value pointer, so a
// bad handle is reported ahead of nullCode. A successful set always makes the value non-null.
template <typename V>
GWSTATUS set_value(GWFIELD field, uint32_t index, int type, const V *value, GWSTATUS nullCode) {
    Field *f;
    GWSTATUS rc = field_get_value(field, index, &f);
    if (rc != GW_OK) return rc;
    if (!value) return nullCode;
    if (f->type == type) {
        if (type == GWTYPE_NUMERIC) {
            // The template is compiled for every V, so the cast is needed even though this branch
            // runs only when V is GWNUMERIC. An all-zero numeric is let through without passing
            // numeric_valid.
            const GWNUMERIC *n = reinterpret_cast<const GWNUMERIC *>(value);
            if (!numeric_zero_filled(n) && !numeric_valid(n)) return GWE_INVALID_NUMERIC;
        }
        std::memcpy(value_at(f, index), value, sizeof *value);
        f->nulls[index - 1] = 0;
        return GW_OK;
    }
    // Only stream targets have a format to write in; for the others 0 is passed.
    return put_value(f, index, type, value, type_is_stream(f->type) ? value_format(f) : 0);
}

// Fieldlist and connection values: handles, never converted.
template <int Type>
GWSTATUS get_handle(GWFIELD field, uint32_t index, int32_t *value, int *isNull) {
    // Presetting 0 means that a failed lookup, a wrong type and a null value all leave a zero
    // handle.
    if (value) *value = 0;
    if (isNull) *isNull = 0;
    Field *f;
    GWSTATUS rc = field_get_value(field, index, &f);
    if (rc != GW_OK) return rc;
    if (f->type != Type) return GWE_INVALID_CONVERSION;
    const bool null = f->nulls[index - 1] != 0;
    if (isNull) *isNull = null ? 1 : 0;
    if (value && !null) std::memcpy(value, value_at(f, index), sizeof *value);
    return GW_OK;
}

// Copies the handle only; no reference to the list or connection is taken here. A null pointer is
// reported before a type mismatch.
template <int Type>
GWSTATUS set_handle(GWFIELD field, uint32_t index, const int32_t *value, GWSTATUS nullCode) {
    Field *f;
    GWSTATUS rc = field_get_value(field, index, &f);
    if (rc != GW_OK) return rc;
    if (!value) return nullCode;
    if (f->type != Type) return GWE_INVALID_CONVERSION;
    std::memcpy(value_at(f, index), value, sizeof *value);
    f->nulls[index - 1] = 0;
    return GW_OK;
}

}  // namespace

extern "C" {

// Hands out pointers into the field's own storage, so writes through them skip conversion and
// checks. Writing a value this way does not clear its null indicator; the caller sets that through
// the second pointer.
GWAPI GWSTATUS GWFieldGetBuffer(GWFIELD field, uint32_t index, void **value,
                                uint32_t **nullIndicator) {
    if (value) *value = nullptr;
    if (nullIndicator) *nullIndicator = nullptr;
    Field *f;
    GWSTATUS rc = field_get_value(field, index, &f);
    if (rc != GW_OK) return rc;
    if (value) *value = value_at(f, index);
    if (nullIndicator) *nullIndicator = &f->nulls[index - 1];
    return GW_OK;
}

// A failed lookup also answers 1, so a bad handle or index cannot be told from a null value here.
GWAPI int GWFieldIsNull(GWFIELD field, uint32_t index) {
    Field *f;
    if (field_get_value(field, index, &f) != GW_OK) return 1;
    return f->nulls[index - 1] != 0 ? 1 : 0;
}

// The indicator is stored as given, and any non-zero number counts as null. The value itself is
// not touched: setting 5 and later 0 brings the earlier value back.
GWAPI GWSTATUS GWFieldSetNull(GWFIELD field, uint32_t index, uint32_t indicator) {
    Field *f;
    GWSTATUS rc = field_get_value(field, index, &f);
    if (rc == GW_OK) f->nulls[index - 1] = indicator;
    return rc;
}

GWAPI GWSTATUS GWFieldGetInt(GWFIELD field, uint32_t index, GWINT *value, int *isNull) {
    return get_value(field, index, GWTYPE_INT, value, isNull);
}
GWAPI GWSTATUS GWFieldGetFloat(GWFIELD field, uint32_t index, GWFLOAT *value, int *isNull) {
    return get_value(field, index, GWTYPE_FLOAT, value, isNull);
}
GWAPI GWSTATUS GWFieldGetCurrency(GWFIELD field, uint32_t index, GWCURRENCY *value,
                                  int *isNull) {
    return get_value(field, index, GWTYPE_CURRENCY, value, isNull);
}
GWAPI GWSTATUS GWFieldGetNumeric(GWFIELD field, uint32_t index, GWNUMERIC *value,
                                 int *isNull) {
    return get_value(field, index, GWTYPE_NUMERIC, value, isNull);
}
GWAPI GWSTATUS GWFieldGetDatetime(GWFIELD field, uint32_t index, GWDATETIME *value,
                                  int *isNull) {
    return get_value(field, index, GWTYPE_DATETIME, value, isNull);
}

// Unlike the typed getters this needs a target stream, and the caller chooses the format. The
// stream is not preset, so a failed lookup leaves it unchanged.
GWAPI GWSTATUS GWFieldGetStream(GWFIELD field, uint32_t index, uint32_t format,
                                GWSTREAM *stream, int *isNull) {
    if (isNull) *isNull = 0;
    Field *f;
    GWSTATUS rc = field_get_value(field, index, &f);
    if (rc != GW_OK) return rc;
    if (!stream) return GWE_INVALID_STREAM;
    if (f->nulls[index - 1] != 0) {
        if (isNull) *isNull = 1;
        // A null value leaves the target without text, so nothing from an earlier read remains in
        // it.
        GWStreamFreeBuffer(stream);
        return GW_OK;
    }
    const void *slot = value_at(f, index);
    if (type_is_stream(f->type))
        return GWStreamConvert(stream, static_cast<const GWSTREAM *>(slot), GWCONVF_KEEPDEST,
                               format, nullptr, nullptr);
    // For a field that is not a stream, the requested format decides whether the matrix produces
    // text or binary.
    const int target = format_is_binary(format) ? GWTYPE_BINARY : GWTYPE_TEXT;
    return matrix_convert(f->type, slot, target, stream, format);
}

GWAPI GWSTATUS GWFieldGetFieldlist(GWFIELD field, uint32_t index, GWFIELDLIST *value,
                                   int *isNull) {
    return get_handle<GWTYPE_FIELDLIST>(field, index, value, isNull);
}
GWAPI GWSTATUS GWFieldGetConnection(GWFIELD field, uint32_t index, GWCONNECTION *value,
                                    int *isNull) {
    return get_handle<GWTYPE_CONNECTION>(field, index, value, isNull);
}

GWAPI GWSTATUS GWFieldSetInt(GWFIELD field, uint32_t index, const GWINT *value) {
    return set_value(field, index, GWTYPE_INT, value, GWE_INVALID_INT);
}
GWAPI GWSTATUS GWFieldSetFloat(GWFIELD field, uint32_t index, const GWFLOAT *value) {
    return set_value(field, index, GWTYPE_FLOAT, value, GWE_INVALID_FLOAT);
}
GWAPI GWSTATUS GWFieldSetCurrency(GWFIELD field, uint32_t index, const GWCURRENCY *value) {
    return set_value(field, index, GWTYPE_CURRENCY, value, GWE_INVALID_CURRENCY);
}
GWAPI GWSTATUS GWFieldSetNumeric(GWFIELD field, uint32_t index, const GWNUMERIC *value) {
    return set_value(field, index, GWTYPE_NUMERIC, value, GWE_INVALID_NUMERIC);
}
GWAPI GWSTATUS GWFieldSetDatetime(GWFIELD field, uint32_t index, const GWDATETIME *value) {
    return set_value(field, index, GWTYPE_DATETIME, value, GWE_INVALID_DATETIME);
}

GWAPI GWSTATUS GWFieldSetStream(GWFIELD field, uint32_t index, const GWSTREAM *value) {
    Field *f;
    GWSTATUS rc = field_get_value(field, index, &f);
    if (rc != GW_OK) return rc;
    if (!value) return GWE_INVALID_STREAM;
    // The stream's type is told by its format; it is written in its own
    // format, or the matrix's default for the field's type.
    const int type = format_is_binary(value->format) ? GWTYPE_BINARY : GWTYPE_TEXT;
    return put_value(f, index, type, value, 0);
}

GWAPI GWSTATUS GWFieldSetFieldlist(GWFIELD field, uint32_t index, const GWFIELDLIST *value) {
    return set_handle<GWTYPE_FIELDLIST>(field, index, value, GWE_INVALID_FIELDLIST);
}
GWAPI GWSTATUS GWFieldSetConnection(GWFIELD field, uint32_t index, const GWCONNECTION *value) {
    return set_handle<GWTYPE_CONNECTION>(field, index, value, GWE_INVALID_CONNECTION);
}

}  // extern "C"
