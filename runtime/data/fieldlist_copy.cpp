// Copies of whole fieldlists: sharing the fields, or with fields of their own.
#include <new>

#include "common/codes.h"
#include "data/data_state.h"
#include "data/field_store.h"
#include "data/fieldlist_names.h"
#include "data/fieldlist_store.h"

using namespace gw;

namespace {

// A linked copy of `source` referring to the same fields.
GWSTATUS copy_by_reference(const FieldList &source, FieldList **copy) {
    *copy = nullptr;
    // Until fieldlist_link the copy is known only here, so early failures use fieldlist_delete;
    // once it is linked, fieldlist_destroy by handle is the way out.
    FieldList *c = fieldlist_new(source.recordCount, source.defaultFlags);
    if (!c) return GWE_MEMORY;
    c->hasFields = source.hasFields;
    c->capacity = source.capacity;
    GWSTATUS rc = columns_copy(source, *c);
    if (rc == GW_OK && c->hasFields) {
        try {
            // Reserving now means push_back below needs no memory, provided the capacity covers
            // every slot.
            c->fields.reserve(c->capacity);
        } catch (const std::bad_alloc &) {
            rc = GWE_MEMORY;
        }
    }
    if (rc != GW_OK) {
        fieldlist_delete(c);
        return rc;
    }
    fieldlist_link(c);
    // Each field goes in only once it holds its reference, so a failure
    // part way releases exactly what was taken.
    for (uint32_t s = 0; s < source.slotCount && c->hasFields; ++s) {
        const GWFIELD f = source.fields[s];
        // An empty slot takes no reference but is still pushed as 0, which keeps slot positions
        // equal to the source's.
        if (f && (rc = field_hold(f, c->handle)) != GW_OK) {
            fieldlist_destroy(c->handle);
            return rc;
        }
        c->fields.push_back(f);
    }
    c->slotCount = source.slotCount;
    c->missing = source.missing;
    *copy = c;
    return GW_OK;
}

// Both kinds of copy start as a copy by reference. For own fields, each shared field is then
// replaced in place, so a field standing in two slots becomes two separate copies.
GWSTATUS copy(GWFIELDLIST *out, GWFIELDLIST fieldlist, bool ownFields) {
    if (out) *out = 0;
    const GWSTATUS init = require_initialised();
    if (init != GW_OK) return init;
    if (!out) return GWE_NO_RETURN;
    FieldList *source;
    GWSTATUS rc = fieldlist_get(fieldlist, &source);
    if (rc != GW_OK) return rc;
    FieldList *c;
    rc = copy_by_reference(*source, &c);
    if (rc != GW_OK) return rc;
    for (uint32_t s = 0; ownFields && s < c->slotCount && c->hasFields; ++s) {
        const GWFIELD shared = c->fields[s];
        if (!shared) continue;
        GWFIELD own = 0;
        rc = GWFieldCopy(&own, shared);
        // The new field has no holder until field_hold succeeds, so after a failed hold it must be
        // freed directly; destroying the list would not reach it.
        if (rc == GW_OK && (rc = field_hold(own, c->handle)) != GW_OK) GWFieldFree(own);
        if (rc != GW_OK) {
            fieldlist_destroy(c->handle);
            return rc;
        }
        c->fields[s] = own;
        // The shared field is released only after its replacement is held and in the slot. At each
        // step the list's slots match its references, and destroying it part way gives back the
        // right ones.
        field_release(shared, c->handle);
    }
    *out = c->handle;
    return GW_OK;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWFieldlistCopyRef(GWFIELDLIST *copy, GWFIELDLIST fieldlist) {
    // The parameter hides the function of the same name, hence the qualified call.
    return ::copy(copy, fieldlist, false);
}

GWAPI GWSTATUS GWFieldlistCopy(GWFIELDLIST *copy, GWFIELDLIST fieldlist) {
    return ::copy(copy, fieldlist, true);
}

}  // extern "C"
