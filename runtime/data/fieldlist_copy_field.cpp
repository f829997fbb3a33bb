// A new slot with a field built after another field's definition.
#include "common/codes.h"
#include "data/fieldlist_slots.h"
#include "data/fieldlist_store.h"
#include "data/stream.h"

using namespace gw;

namespace {

// The first call passes type 1 and the following ones 2, with code kept between calls. Any listing
// result other than GW_OK ends the loop as success, while a failed set is reported as GWE_MEMORY
// whatever its cause.
GWSTATUS copy_codes(GWFIELD from, GWFIELD to) {
    GWINT code = 0;
    for (int type = 1; GWFieldListVirtualCode(from, type, &code) == GW_OK; type = 2)
        if (GWFieldSetVirtualCode(to, code) != GW_OK) return GWE_MEMORY;
    return GW_OK;
}

GWSTATUS copy_properties(GWFIELD from, GWFIELD to) {
    for (int type = 1;; type = 2) {
        // Declared inside the loop, so each property gets a fresh name stream that is released at
        // the end of its round.
        ScopedStream name;
        GWFIELD value = 0;
        GWSTATUS rc = GWFieldListProperty(from, type, &name.s, &value);
        if (rc == GWE_LAST_VALUE) return GW_OK;
        if (rc == GW_OK) rc = GWFieldSetProperty(to, &name.s, value);
        // The listed value belongs to this function and is freed whether or not the property was
        // set.
        GWFieldFree(value);
        if (rc != GW_OK) return rc;
    }
}

// The format words, set through the field's own setters (which make every
// value null and re-create numerics and value streams to suit).
GWSTATUS copy_format(GWFIELD from, GWFIELD to, GWINT type) {
    GWSTATUS rc = GW_OK;
    // The range test relies on the number types having consecutive codes from GWTYPE_INT to
    // GWTYPE_NUMERIC. Types matched by no branch return GW_OK with nothing copied.
    if (type >= GWTYPE_INT && type <= GWTYPE_NUMERIC) {
        uint32_t flags, length;
        GWINT precision, scale;
        rc = GWFieldGetFormatNumber(from, &flags, &length, &precision, &scale);
        if (rc == GW_OK) rc = GWFieldSetFormatNumber(to, flags, length, precision, scale);
    } else if (type == GWTYPE_DATETIME) {
        uint32_t first, second;
        rc = GWFieldGetFormatDatetime(from, &first, &second);
        if (rc == GW_OK) rc = GWFieldSetFormatDatetime(to, first, second);
    } else if (type == GWTYPE_TEXT || type == GWTYPE_BINARY) {
        uint32_t flags, maxLength, format;
        rc = GWFieldGetFormatStream(from, &flags, &maxLength, &format);
        if (rc == GW_OK) rc = GWFieldSetFormatStream(to, flags, maxLength, format);
    }
    return rc;
}

}  // namespace

extern "C" {

// Creates the slot first and then copies flags, virtual codes, properties and format onto the new
// field. The source's values are not copied.
GWAPI GWSTATUS GWFieldlistCopyField(GWFIELDLIST fieldlist, uint32_t index, GWFIELD source,
                                    const GWSTREAM *name, GWFIELD *field) {
    if (field) *field = 0;
    FieldList *l;
    GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc != GW_OK) return rc;
    if (!name) return GWE_NULL_NAME;
    const GWINT type = GWFieldGetType(source);
    if (type == GWTYPE_INVALID) return GWE_INVALID_FIELD;
    // One past the end is allowed, which appends: with 3 slots, index 4 becomes slot 3 counted
    // from 0.
    rc = slot_index_check(index, l->slotCount + 1);
    if (rc != GW_OK) return rc;
    GWFIELD made;
    rc = slot_place(*l, index - 1, name, type, 0, &made);
    // Placing can succeed without making a field; there is then nothing to copy to, and *field
    // stays 0.
    if (rc != GW_OK || !made) return rc;
    rc = GWFieldSetFlags(made, GWFieldGetFlags(source));
    if (rc == GW_OK) rc = copy_codes(source, made);
    if (rc == GW_OK) rc = copy_properties(source, made);
    if (rc == GW_OK) rc = copy_format(source, made, type);
    if (rc != GW_OK) {
        // Removes the new slot along with its partly set-up field, so a failed copy does not stay
        // in the list.
        slot_remove(*l, index - 1);
        return rc;
    }
    if (field) *field = made;
    return GW_OK;
}

}  // extern "C"
