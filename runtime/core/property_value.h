// Property values in fields: element 1 of a field carries a property's
// value.  The runtime's own properties are written into, and read from,
// the caller's fields through these helpers.
#pragma once

#include "gwapi.h"

namespace gw {

// A new field of one value of a type (all null); 0 on failure.
GWSTATUS property_field_alloc(int type, GWFIELD *field);

// Frees a field on leaving a scope.
class ScopedField {
public:
    ScopedField() = default;
    ~ScopedField();
    ScopedField(const ScopedField &) = delete;
    ScopedField &operator=(const ScopedField &) = delete;
    GWSTATUS alloc(int type) { return property_field_alloc(type, &field_); }
    GWFIELD get() const { return field_; }

private:
    GWFIELD field_ = 0;
};

// Writers: the value is converted to the field's type where the field is
// of another type; a null value for set_null.
GWSTATUS property_put_int(GWFIELD field, GWINT value);
GWSTATUS property_put_text(GWFIELD field, const char *data, uint32_t length, uint32_t format);
GWSTATUS property_put_stream(GWFIELD field, const GWSTREAM *value);
GWSTATUS property_put_connection(GWFIELD field, GWCONNECTION value);
GWSTATUS property_put_null(GWFIELD field);

// Readers.  *isNull tells a null value (the out value is then 0).
GWSTATUS property_take_int(GWFIELD field, GWINT *value, bool *isNull);
GWSTATUS property_take_connection(GWFIELD field, GWCONNECTION *value, bool *isNull);
// The value stream of a text or binary field, read in place; null when
// the field is of another type, unknown or its value is null.
const GWSTREAM *property_stream(GWFIELD field);

}  // namespace gw
