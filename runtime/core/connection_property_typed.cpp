// The typed property functions: each builds a one-value field of its type
// and goes through the property get or set.  A field per call keeps them
// free of shared scratch state, so they need no lock of their own.
#include "common/codes.h"
#include "core/connection_ops.h"
#include "core/password.h"
#include "core/property_value.h"
#include "data/stream.h"

namespace gw {
namespace {

// The checks of GWConnectionGetProperty / SetProperty that come before any
// field is built; *c is null for a pool handle.
GWSTATUS prepare(GWCONNECTION handle, GWPROPID id, Connection **c) {
    // Success can leave `*c` null, so callers test the status and not the pointer, and hand both
    // `handle` and `c` to the property functions.
    return property_lookup(handle, id, c);
}

// Lookup, field, property read and conversion run in that order, each only if the one before
// succeeded, so a refused id answers before a field is allocated. The exported caller has to clear
// `*value` first, because nothing is written to it here on an early return. With a null `value`
// the property is still read and the status alone is the answer.
template <class T, class Getter>
GWSTATUS get_typed(GWCONNECTION handle, GWPROPID id, int type, T *value, Getter getter) {
    Connection *c;
    GWSTATUS rc = prepare(handle, id, &c);
    if (rc != GW_OK) return rc;
    ScopedField field;
    rc = field.alloc(type);
    if (rc == GW_OK) rc = property_get_on(handle, c, id, field.get());
    if (rc == GW_OK && value) rc = getter(field.get(), 1, value, nullptr);  // null stays cleared
    return rc;
}

// The mirror of get_typed: the value goes into the field before the property sees it, so a value
// the setter refuses never reaches property_set_on. A null `value` skips the setter and passes the
// field on as it was allocated, which asks for a null property.
template <class T, class Setter>
GWSTATUS set_typed(GWCONNECTION handle, GWPROPID id, int type, const T *value, Setter setter) {
    Connection *c;
    GWSTATUS rc = prepare(handle, id, &c);
    if (rc != GW_OK) return rc;
    ScopedField field;
    rc = field.alloc(type);
    if (rc == GW_OK && value) rc = setter(field.get(), 1, value);  // no value: a null one
    if (rc == GW_OK) rc = property_set_on(handle, c, id, field.get());
    return rc;
}

// Keeps the low 24 bits of an id, so the password test below ignores whatever the top byte holds:
// 0x81000123 becomes 0x000123.
constexpr GWPROPID kIdMask = 0xFFFFFF;

}  // namespace
}  // namespace gw

using namespace gw;

extern "C" {

// The value is cleared before the call because get_typed leaves it alone on a failure. A 0 with
// GW_OK can therefore be a real 0 or a null property. The typed getters that follow, up to the
// connection one, keep the same rule.
GWAPI GWSTATUS GWConnectionGetPropertyInt(GWCONNECTION handle, GWPROPID id, GWINT *value) {
    if (value) *value = 0;
    return get_typed(handle, id, GWTYPE_INT, value, GWFieldGetInt);
}

GWAPI GWSTATUS GWConnectionGetPropertyFloat(GWCONNECTION handle, GWPROPID id, GWFLOAT *value) {
    if (value) *value = 0;
    return get_typed(handle, id, GWTYPE_FLOAT, value, GWFieldGetFloat);
}

GWAPI GWSTATUS GWConnectionGetPropertyCurrency(GWCONNECTION handle, GWPROPID id,
                                               GWCURRENCY *value) {
    if (value) GWCurrencyClear(value);
    return get_typed(handle, id, GWTYPE_CURRENCY, value, GWFieldGetCurrency);
}

GWAPI GWSTATUS GWConnectionGetPropertyNumeric(GWCONNECTION handle, GWPROPID id,
                                              GWNUMERIC *value) {
    if (value) GWNumericClear(value);
    return get_typed(handle, id, GWTYPE_NUMERIC, value, GWFieldGetNumeric);
}

GWAPI GWSTATUS GWConnectionGetPropertyDatetime(GWCONNECTION handle, GWPROPID id,
                                               GWDATETIME *value) {
    if (value) GWDatetimeClear(value);
    return get_typed(handle, id, GWTYPE_DATETIME, value, GWFieldGetDatetime);
}

GWAPI GWSTATUS GWConnectionGetPropertyFieldlist(GWCONNECTION handle, GWPROPID id,
                                                GWFIELDLIST *value) {
    if (value) *value = 0;
    return get_typed(handle, id, GWTYPE_FIELDLIST, value, GWFieldGetFieldlist);
}

GWAPI GWSTATUS GWConnectionGetPropertyConnection(GWCONNECTION handle, GWPROPID id,
                                                 GWCONNECTION *value) {
    if (value) *value = 0;
    return get_typed(handle, id, GWTYPE_CONNECTION, value, GWFieldGetConnection);
}

GWAPI GWSTATUS GWConnectionGetPropertyStream(GWCONNECTION handle, GWPROPID id, uint32_t format,
                                             GWSTREAM *value) {
    // For the password `value` is input as well as output, so what it holds must survive until it
    // has been put into the field; for other properties it is output only. The wipe comes before
    // the lookup, so it happens even when the call then fails.
    const bool password = (id & kIdMask) == GWPROP_PASSWORD;
    // A protected value is only ever read back as the password's clear
    // text; it is not left in a stream that receives something else.
    if (value && !password && password_is_protected(value)) password_wipe(value);
    Connection *c;
    GWSTATUS rc = prepare(handle, id, &c);
    if (rc != GW_OK) return rc;
    // Unlike the typed getters, a null `value` is an error here, but only after the lookup, so a
    // status for the handle or the id comes first.
    if (!value) return GWE_INVALID_STREAM;
    ScopedField field;
    rc = field.alloc(GWTYPE_TEXT);
    // The password is read from the value the caller holds.
    if (rc == GW_OK && password && value->length) rc = property_put_stream(field.get(), value);
    if (rc == GW_OK) rc = property_get_on(handle, c, id, field.get());
    if (rc != GW_OK) return rc;
    // No text stream means one of two things, told apart below: a null property frees the caller's
    // buffer and still answers GW_OK, while a field of another type is converted to `format` by
    // the field getter.
    const GWSTREAM *text = property_stream(field.get());
    if (!text) {
        // Null, or a field the property answered in another type.
        return GWFieldIsNull(field.get(), 1)
                   ? (GWStreamFreeBuffer(value), GW_OK)
                   : GWFieldGetStream(field.get(), 1, format, value, nullptr);
    }
    return GWStreamConvert(value, text, GWCONVF_KEEPDEST | GWCONVF_FORCE, format, nullptr,
                           nullptr);
}

// The default stands in only for a status other than GW_OK. A null property is read successfully
// as 0 and so answers 0, not `defaultValue`; a value such as -3 answers 1.
GWAPI int GWConnectionGetPropertyBoolean(GWCONNECTION handle, GWPROPID id, int defaultValue) {
    GWINT value = 0;
    if (GWConnectionGetPropertyInt(handle, id, &value) != GW_OK) return defaultValue;
    return value != 0 ? 1 : 0;
}

GWAPI GWSTATUS GWConnectionSetPropertyInt(GWCONNECTION handle, GWPROPID id, const GWINT *value) {
    return set_typed(handle, id, GWTYPE_INT, value, GWFieldSetInt);
}

GWAPI GWSTATUS GWConnectionSetPropertyFloat(GWCONNECTION handle, GWPROPID id,
                                            const GWFLOAT *value) {
    return set_typed(handle, id, GWTYPE_FLOAT, value, GWFieldSetFloat);
}

GWAPI GWSTATUS GWConnectionSetPropertyCurrency(GWCONNECTION handle, GWPROPID id,
                                               const GWCURRENCY *value) {
    return set_typed(handle, id, GWTYPE_CURRENCY, value, GWFieldSetCurrency);
}

GWAPI GWSTATUS GWConnectionSetPropertyNumeric(GWCONNECTION handle, GWPROPID id,
                                              const GWNUMERIC *value) {
    return set_typed(handle, id, GWTYPE_NUMERIC, value, GWFieldSetNumeric);
}

GWAPI GWSTATUS GWConnectionSetPropertyDatetime(GWCONNECTION handle, GWPROPID id,
                                               const GWDATETIME *value) {
    return set_typed(handle, id, GWTYPE_DATETIME, value, GWFieldSetDatetime);
}

GWAPI GWSTATUS GWConnectionSetPropertyFieldlist(GWCONNECTION handle, GWPROPID id,
                                                const GWFIELDLIST *value) {
    return set_typed(handle, id, GWTYPE_FIELDLIST, value, GWFieldSetFieldlist);
}

GWAPI GWSTATUS GWConnectionSetPropertyConnection(GWCONNECTION handle, GWPROPID id,
                                                 const GWCONNECTION *value) {
    return set_typed(handle, id, GWTYPE_CONNECTION, value, GWFieldSetConnection);
}

GWAPI GWSTATUS GWConnectionSetPropertyStream(GWCONNECTION handle, GWPROPID id,
                                             const GWSTREAM *value) {
    // A single bit of the format decides, whatever other bits are set. A null `value` has no
    // format to ask and takes the text type, so set_typed passes on a null text field.
    const int type = (value && (value->format & GWSTREAMFMT_BINARY)) ? GWTYPE_BINARY : GWTYPE_TEXT;
    return set_typed(handle, id, type, value, GWFieldSetStream);
}

GWAPI GWSTATUS GWConnectionSetPropertyBoolean(GWCONNECTION handle, GWPROPID id, int flag) {
    // The local copy gives the setter a non-null pointer, so this form never asks for a null
    // property; a flag of 7 is stored as 1.
    const GWINT value = flag ? 1 : 0;
    return GWConnectionSetPropertyInt(handle, id, &value);
}

}  // extern "C"
