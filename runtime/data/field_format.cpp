// Field formats: four words whose meaning depends on the type.  Setting a
// format makes every value null; numeric values take the new precision
// and scale, and text and binary values are re-created as streams of the
// new maximum length, flags and format.
#include <cstring>

#include "common/codes.h"
#include "data/field_registry.h"
#include "data/stream.h"

using namespace gw;

namespace {

// The field of a handle when its type is one the format applies to:
// 1546, 12809, or 12546 for another type.
GWSTATUS field_of_types(GWFIELD handle, int first, int last, Field **out) {
    GWSTATUS rc = field_get(handle, out);
    if (rc != GW_OK) return rc;
    // The test relies on the order of the type codes: the number types must be contiguous from
    // GWTYPE_INT to GWTYPE_NUMERIC, and GWTYPE_BINARY must not come before GWTYPE_TEXT. A single
    // type is given as both ends.
    if ((*out)->type < first || (*out)->type > last) return GWE_TYPE_MISMATCH;
    return GW_OK;
}

void null_all(Field *f) {
    // Only the null marks change. The bytes of the values stay, so callers that need new contents
    // must write them separately.
    for (uint32_t i = 0; i < f->count; ++i) f->nulls[i] = 1;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWFieldGetFormatNumber(GWFIELD field, uint32_t *flags, uint32_t *length,
                                      GWINT *precision, GWINT *scale) {
    // Each output is optional and is cleared first, so a refused handle or a wrong type leaves
    // zeros.
    if (flags) *flags = 0;
    if (length) *length = 0;
    if (precision) *precision = 0;
    if (scale) *scale = 0;
    Field *f;
    const GWSTATUS rc = field_of_types(field, GWTYPE_INT, GWTYPE_NUMERIC, &f);
    if (rc != GW_OK) return rc;
    if (flags) *flags = f->format[kFormatFlags];
    if (length) *length = f->format[kFormatLength];
    // The words are unsigned; the casts undo those made when the format was set, so a negative
    // scale would come back as it went in.
    if (precision) *precision = static_cast<GWINT>(f->format[kFormatPrecision]);
    if (scale) *scale = static_cast<GWINT>(f->format[kFormatScale]);
    return GW_OK;
}

GWAPI GWSTATUS GWFieldSetFormatNumber(GWFIELD field, uint32_t flags, uint32_t length,
                                      GWINT precision, GWINT scale) {
    Field *f;
    GWSTATUS rc = field_of_types(field, GWTYPE_INT, GWTYPE_NUMERIC, &f);
    if (rc != GW_OK) return rc;
    GWNUMERIC zero;
    // Creating a zero also checks precision and scale, for every number type and not just numeric.
    // It happens before the first write, so a refused pair leaves format and values untouched.
    if ((rc = GWNumericCreate(&zero, precision, scale)) != GW_OK) return rc;
    f->format[kFormatFlags] = flags;
    f->format[kFormatLength] = length;
    f->format[kFormatPrecision] = static_cast<uint32_t>(precision);
    f->format[kFormatScale] = static_cast<uint32_t>(scale);
    null_all(f);
    // Even a null numeric slot must carry its precision and scale, because GWFieldConvert reads
    // them from the slot to shape the value it delivers. The values remain null after this copy.
    if (f->type == GWTYPE_NUMERIC)
        for (uint32_t i = 1; i <= f->count; ++i) std::memcpy(value_at(f, i), &zero, sizeof zero);
    return GW_OK;
}

GWAPI GWSTATUS GWFieldGetFormatDatetime(GWFIELD field, uint32_t *first, uint32_t *second) {
    if (first) *first = 0;
    if (second) *second = 0;
    Field *f;
    const GWSTATUS rc = field_of_types(field, GWTYPE_DATETIME, GWTYPE_DATETIME, &f);
    if (rc != GW_OK) return rc;
    if (first) *first = f->format[0];
    if (second) *second = f->format[1];
    return GW_OK;
}

GWAPI GWSTATUS GWFieldSetFormatDatetime(GWFIELD field, uint32_t first, uint32_t second) {
    Field *f;
    const GWSTATUS rc = field_of_types(field, GWTYPE_DATETIME, GWTYPE_DATETIME, &f);
    if (rc != GW_OK) return rc;
    f->format[0] = first;
    f->format[1] = second;
    // Unlike numerics and streams, date values carry nothing of the format here, so marking them
    // null is enough.
    null_all(f);
    return GW_OK;
}

GWAPI GWSTATUS GWFieldGetFormatStream(GWFIELD field, uint32_t *flags, uint32_t *maxLength,
                                      uint32_t *format) {
    if (flags) *flags = 0;
    if (maxLength) *maxLength = 0;
    if (format) *format = 0;
    Field *f;
    const GWSTATUS rc = field_of_types(field, GWTYPE_TEXT, GWTYPE_BINARY, &f);
    if (rc != GW_OK) return rc;
    if (flags) *flags = f->format[kStreamFlagsWord];
    if (maxLength) *maxLength = f->format[kStreamMaxWord];
    if (format) *format = f->format[kStreamFormatWord];
    return GW_OK;
}

GWAPI GWSTATUS GWFieldSetFormatStream(GWFIELD field, uint32_t flags, uint32_t maxLength,
                                      uint32_t format) {
    Field *f;
    GWSTATUS rc = field_of_types(field, GWTYPE_TEXT, GWTYPE_BINARY, &f);
    if (rc != GW_OK) return rc;
    // A field with GWFIELDF_TRUNCATE passes truncation on to each of its streams. The addition is
    // kept out of the stored format word, so GWFieldGetFormatStream returns just the flags the
    // caller gave.
    const uint32_t valueFlags = flags | ((f->flags & GWFIELDF_TRUNCATE) ? GWSTREAMF_TRUNCATE : 0);
    // A stream that cannot be created is refused before any value is lost.
    if ((valueFlags & GWSTREAMF_FIXED) && maxLength == 0) return GWE_FIXED_ZERO;
    f->format[kStreamFlagsWord] = flags;
    f->format[kStreamMaxWord] = maxLength;
    f->format[kStreamFormatWord] = format;
    null_all(f);
    // All old buffers are released and all slots zeroed before the first new stream is created. If
    // a creation fails halfway, the slots after it are then empty streams rather than ones that
    // still point to freed memory.
    for (uint32_t i = 1; i <= f->count; ++i) {
        GWSTREAM *s = stream_at(f, i);
        GWStreamFreeBuffer(s);
        std::memset(s, 0, sizeof *s);
    }
    // Each stream is given its limits although its value is null, since GWFieldConvert takes
    // maximum length and flags from the slot. The first failure ends the loop; by then every value
    // is already null and the new format words are stored.
    for (uint32_t i = 1; i <= f->count; ++i)
        if ((rc = GWStreamCreate(stream_at(f, i), maxLength, valueFlags, format)) != GW_OK)
            return rc;
    return GW_OK;
}

}  // extern "C"
