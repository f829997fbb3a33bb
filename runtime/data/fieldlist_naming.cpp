// Names of a fieldlist's slots: renaming, listing, fetching and finding.
#include <vector>

#include "common/codes.h"
#include "data/fieldlist_names.h"
#include "data/fieldlist_slots.h"
#include "data/fieldlist_store.h"

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWFieldlistSetName(GWFIELDLIST fieldlist, uint32_t index, const GWSTREAM *name) {
    FieldList *l;
    GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc != GW_OK) return rc;
    if (!name) return GWE_NULL_NAME;
    rc = slot_index_check(index, l->slotCount);
    if (rc != GW_OK) return rc;
    uint32_t column;
    // Must run before names_for_slot: it may add a column for this format, and names needs exactly
    // one entry per column.
    rc = column_for(*l, name->format, &column);
    if (rc != GW_OK) return rc;
    // Every column's name is made before any is replaced, so a failing
    // conversion leaves the slot named as before in all of them.
    std::vector<GWSTREAM> names;
    rc = names_for_slot(*l, name, names);
    if (rc != GW_OK) return rc;
    const uint32_t slot = index - 1;
    for (size_t c = 0; c < l->columns.size(); ++c) {
        GWStreamFreeBuffer(&l->columns[c].names[slot]);
        // The struct copy hands the buffer over to the column, so names must not be released
        // afterwards.
        l->columns[c].names[slot] = names[c];
    }
    names_slot_renamed(*l, slot);
    l->changed.store(true, std::memory_order_relaxed);
    return GW_OK;
}

// Adds up the name lengths of all slots in the given format, empty slots included, creating that
// column if needed. A result of 0 can mean a failure as well as an empty list.
GWAPI uint32_t GWFieldlistGetNameLength(GWFIELDLIST fieldlist, uint32_t format) {
    FieldList *l;
    uint32_t column;
    if (fieldlist_get(fieldlist, &l) != GW_OK || column_for(*l, format, &column) != GW_OK) return 0;
    uint64_t total = 0;
    for (uint32_t s = 0; s < l->slotCount; ++s) total += l->columns[column].names[s].length;
    // The sum is kept in 64 bits and capped, so a huge total reads as 0xFFFFFFFF instead of
    // wrapping round to a small number.
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

GWAPI GWSTATUS GWFieldlistListSetup(GWFIELDLIST fieldlist, uint32_t format) {
    FieldList *l;
    GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc != GW_OK) return rc;
    uint32_t column;
    rc = column_for(*l, format, &column);
    if (rc != GW_OK) return rc;
    // Set only once the column exists, so a failed setup leaves a listing in progress as it was.
    l->listColumn = column;
    l->cursor = 0;
    return GW_OK;
}

GWAPI GWSTATUS GWFieldlistList(GWFIELDLIST fieldlist, int listType, GWFIELD *field,
                               GWINT *index, GWINT *type, uint32_t *flags,
                               const GWSTREAM **name) {
    // Outputs are cleared before the first check, so every error return leaves them zero or null.
    if (field) *field = 0;
    if (index) *index = 0;
    if (type) *type = 0;
    if (flags) *flags = 0;
    if (name) *name = nullptr;
    FieldList *l;
    const GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc != GW_OK) return rc;
    if (listType == 1) l->cursor = 0;
    else if (listType != 2) return GWE_BAD_DIRECTION;
    // Empty slots are passed over but still counted in the index. With fields {7, 0, 9} and the
    // cursor at 1, s moves on to 2, the caller gets field 9 with index 3, and the cursor becomes
    // 3.
    uint32_t s = l->cursor;
    while (s < l->slotCount && l->hasFields && !l->fields[s]) ++s;
    if (s >= l->slotCount) {
        // Parking the cursor at the end makes further "next" calls return GWE_LAST_VALUE again
        // until the listing restarts or slots are added.
        l->cursor = l->slotCount;
        return GWE_LAST_VALUE;
    }
    l->cursor = s + 1;
    const GWFIELD f = l->hasFields ? l->fields[s] : 0;
    if (field) *field = f;
    if (index) *index = static_cast<GWINT>(s + 1);
    // In a name-only list f is 0, so type and flags keep the zeros set above.
    if (f && type) *type = GWFieldGetType(f);
    if (f && flags) *flags = GWFieldGetFlags(f);
    const uint32_t column = l->listColumn < l->columns.size() ? l->listColumn : 0;
    // Points at the list's own stream, not a copy; renaming or removing the slot frees its buffer.
    if (name) *name = &l->columns[column].names[s];
    return GW_OK;
}

GWAPI GWSTATUS GWFieldlistGetField(GWFIELDLIST fieldlist, uint32_t index, uint32_t format,
                                   GWFIELD *field, const GWSTREAM **name) {
    if (field) *field = 0;
    if (name) *name = nullptr;
    FieldList *l;
    GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc != GW_OK) return rc;
    uint32_t column;
    rc = column_for(*l, format, &column);
    if (rc != GW_OK) return rc;
    // Here index counts only slots that hold a field, so the highest one leaves out the missing
    // ones: 3 slots with 1 missing allow 1 and 2.
    rc = slot_index_check(index, static_cast<uint32_t>(l->slotCount - l->missing));
    if (rc != GW_OK) return rc;
    const long s = slot_of_present(*l, index);
    if (s < 0) return GWE_NO_ELEMENT;
    if (field && l->hasFields) *field = l->fields[s];
    if (name) *name = &l->columns[column].names[s];
    return GW_OK;
}

GWAPI GWSTATUS GWFieldlistGetName(GWFIELDLIST fieldlist, uint32_t index, uint32_t format,
                                  GWSTREAM *name) {
    if (!name) return GWE_INVALID_STREAM;
    const GWSTREAM *stored = nullptr;
    GWSTATUS rc = GWFieldlistGetField(fieldlist, index, format, nullptr, &stored);
    if (rc == GW_OK) rc = GWStreamCopy(name, stored);
    // A failure also frees whatever buffer the caller's stream had, so no old name can be mistaken
    // for the result.
    if (rc != GW_OK) GWStreamFreeBuffer(name);
    return rc;
}

GWAPI GWSTATUS GWFieldlistLookup(GWFIELDLIST fieldlist, const GWSTREAM *name, GWFIELD *field,
                                 GWINT *index) {
    if (field) *field = 0;
    if (index) *index = 0;
    FieldList *l;
    GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc != GW_OK) return rc;
    if (!name) return GWE_NULL_NAME;
    uint32_t column;
    rc = column_for(*l, name->format, &column);
    if (rc != GW_OK) return rc;
    // The column already has the name's format, so stored names are compared without converting
    // them. Lengths must match too, so a name that differs only in length is not found.
    const long s = name_find(*l, column, name, true);
    if (s < 0) return GWE_INVALID_FIELD;
    if (field && l->hasFields) *field = l->fields[s];
    // This index counts empty slots as well, like the one GWFieldlistSetName takes and unlike that
    // of GWFieldlistGetField.
    if (index) *index = static_cast<GWINT>(s + 1);
    return GW_OK;
}

}  // extern "C"
