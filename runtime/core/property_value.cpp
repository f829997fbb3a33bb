/*
 * Puts a single property value into element 1 of a field or reads it back, through the GWField
 * functions, whose status is handed on to the caller. Text travels as a stream header built on the
 * stack.
 */
#include "core/property_value.h"

#include "common/codes.h"
#include "data/stream.h"

namespace gw {

GWSTATUS property_field_alloc(int type, GWFIELD *field) { return GWFieldAlloc(field, type, 1); }

ScopedField::~ScopedField() {
    if (field_) GWFieldFree(field_);
}

GWSTATUS property_put_int(GWFIELD field, GWINT value) { return GWFieldSetInt(field, 1, &value); }

GWSTATUS property_put_stream(GWFIELD field, const GWSTREAM *value) {
    return GWFieldSetStream(field, 1, value);
}

GWSTATUS property_put_text(GWFIELD field, const char *data, uint32_t length, uint32_t format) {
    GWSTREAM view{};
    view.length = length;
    view.format = format;
    // With length 0 the data pointer is not used, so it may be null. The borrowed flag marks the
    // buffer as belonging to the caller, not to the view.
    view.buffer = const_cast<char *>(length ? data : stream_empty_value());
    view.flags = kStreamBorrowed;
    return property_put_stream(field, &view);
}

GWSTATUS property_put_connection(GWFIELD field, GWCONNECTION value) {
    return GWFieldSetConnection(field, 1, &value);
}

GWSTATUS property_put_null(GWFIELD field) { return GWFieldSetNull(field, 1, 1); }

GWSTATUS property_take_int(GWFIELD field, GWINT *value, bool *isNull) {
    // Starts as null, so a getter that fails without touching the flag is still reported as a null
    // value.
    int null = 1;
    GWSTATUS rc = GWFieldGetInt(field, 1, value, &null);
    *isNull = null != 0;
    return rc;
}

GWSTATUS property_take_connection(GWFIELD field, GWCONNECTION *value, bool *isNull) {
    int null = 1;
    *value = 0;
    GWSTATUS rc = GWFieldGetConnection(field, 1, value, &null);
    *isNull = null != 0;
    return rc;
}

const GWSTREAM *property_stream(GWFIELD field) {
    const int type = GWFieldGetType(field);
    // The buffer is read as a GWSTREAM below, which fits only these two types.
    if (type != GWTYPE_TEXT && type != GWTYPE_BINARY) return nullptr;
    void *value = nullptr;
    uint32_t *null = nullptr;
    if (GWFieldGetBuffer(field, 1, &value, &null) != GW_OK || !null || *null) return nullptr;
    return static_cast<const GWSTREAM *>(value);
}

}  // namespace gw
