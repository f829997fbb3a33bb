// Adding, replacing and removing the slots of a fieldlist.
#include "data/fieldlist_slots.h"

#include <new>
#include <utility>
#include <vector>

#include "common/codes.h"
#include "data/data_report.h"
#include "data/field_store.h"
#include "data/fieldlist_names.h"

namespace gw {

// Callers choose the limit: slotCount for an existing slot, slotCount + 1 where a new slot may go
// at the end. On an empty list the first form refuses every index.
GWSTATUS slot_index_check(uint32_t index, uint32_t highest) {
    if (index == 0) return GWE_ZERO_INDEX;
    return index > highest ? GWE_NO_ELEMENT : GW_OK;
}

GWSTATUS slots_reserve(FieldList &list) {
    if (list.slotCount < list.capacity) return GW_OK;
    // From the initial 20 the capacity goes 40, 80, 160, then 260.
    const uint32_t grown = fieldlist_grown_capacity(list.capacity);
    try {
        if (list.hasFields) list.fields.reserve(grown);
        for (NameColumn &c : list.columns) c.names.reserve(grown);
    } catch (const std::bad_alloc &) {
        return GWE_MEMORY;
    }
    // Raised only after every array has grown. If one reserve fails, the contents are unchanged
    // and the next call simply tries again.
    list.capacity = grown;
    return GW_OK;
}

// The new field is not yet held by the list, so the caller must either hold it or free it.
GWSTATUS field_create(const FieldList &list, GWINT type, GWFIELD *field) {
    *field = 0;
    GWFIELD f = 0;
    GWSTATUS rc = GWFieldAlloc(&f, type, list.recordCount);
    if (rc != GW_OK) return rc;
    if (list.defaultFlags) rc = GWFieldSetFlags(f, list.defaultFlags);
    if (rc == GW_OK && (type == GWTYPE_TEXT || type == GWTYPE_BINARY) &&
        (list.defaultFlags & GWFIELDF_TRUNCATE)) {
        // Values are numbered from 1. Each one is a stream that is set up in place in the field's
        // own buffer, and the loop stops at the first failure.
        for (GWINT i = 1; rc == GW_OK && i <= list.recordCount; ++i) {
            void *value = nullptr;
            uint32_t *null = nullptr;
            rc = GWFieldGetBuffer(f, static_cast<uint32_t>(i), &value, &null);
            if (rc == GW_OK) rc = GWStreamCreate(static_cast<GWSTREAM *>(value), 0, GWSTREAMF_TRUNCATE, 0);
        }
    }
    // Frees the half-prepared field; *field is still 0 at this point.
    if (rc != GW_OK) {
        GWFieldFree(f);
        return rc;
    }
    *field = f;
    return GW_OK;
}

// Everything that can fail comes first: column, room, field, names and hold. Only then are the
// arrays changed, so they never end up with different lengths.
GWSTATUS slot_place(FieldList &list, uint32_t slot, const GWSTREAM *name, GWINT type,
                    GWFIELD include, GWFIELD *placed) {
    *placed = 0;
    uint32_t column;
    GWSTATUS rc = column_for(list, name->format, &column);
    // Follows column_for so that a column just added for this format gets room as well.
    if (rc == GW_OK) rc = slots_reserve(list);
    if (rc != GW_OK) return rc;
    GWFIELD field = 0;
    bool created = false;
    if (list.hasFields) {
        if (include) {
            field = include;
        } else {
            rc = field_create(list, type, &field);
            if (rc != GW_OK) return rc;
            created = true;
        }
    }
    std::vector<GWSTREAM> names;
    rc = names_for_slot(list, name, names);
    // The hold is the last step that can fail, so no error path has to undo it.
    if (rc == GW_OK && field) rc = field_hold(field, list.handle);
    if (rc != GW_OK) {
        names_release(names);
        // Only a field made here is freed; an included one still belongs to the caller.
        if (created) GWFieldFree(field);
        return rc;
    }
    // Room was reserved above, so these inserts do not allocate.
    if (list.hasFields) list.fields.insert(list.fields.begin() + slot, field);
    for (size_t c = 0; c < list.columns.size(); ++c)
        list.columns[c].names.insert(list.columns[c].names.begin() + slot, names[c]);
    // Must come before names_slot_added, which recognises an append by slot + 1 == slotCount.
    ++list.slotCount;
    names_slot_added(list, slot);
    list.changed.store(true, std::memory_order_relaxed);
    *placed = field;
    return GW_OK;
}

// The slot is not range-checked here; callers must pass one below slotCount.
void slot_remove(FieldList &list, uint32_t slot) {
    GWFIELD field = 0;
    if (list.hasFields) {
        field = list.fields[slot];
        list.fields.erase(list.fields.begin() + slot);
        // An empty slot was counted in missing, so the count drops along with it.
        if (!field) --list.missing;
    }
    for (NameColumn &c : list.columns) {
        // Erasing drops only the struct, so its buffer has to be freed first.
        GWStreamFreeBuffer(&c.names[slot]);
        c.names.erase(c.names.begin() + slot);
    }
    --list.slotCount;
    names_slot_removed(list, slot);
    list.changed.store(true, std::memory_order_relaxed);
    // Released last, once the list no longer refers to the field, because the release may free it.
    if (field) field_release(field, list.handle);
}

long slot_of_present(const FieldList &list, uint32_t index) {
    if (index == 0) return -1;
    // Without empty slots the position follows directly from the index, and no walk is needed.
    if (!list.hasFields || list.missing == 0) return index <= list.slotCount ? long(index) - 1 : -1;
    // seen goes up only on slots with a field. For fields {7, 0, 9} and index 2, slot 0 makes it
    // 1, slot 1 is skipped and slot 2 makes it 2, so the result is 2.
    uint32_t seen = 0;
    for (uint32_t s = 0; s < list.slotCount; ++s)
        if (list.fields[s] && ++seen == index) return s;
    return -1;
}

}  // namespace gw

using namespace gw;

namespace {

// Checks shared by append and insert; slot is 1-based.
GWSTATUS insert_at(GWFIELDLIST fieldlist, uint32_t index, bool append, const GWSTREAM *name,
                   GWINT type, GWFIELD *field) {
    if (field) *field = 0;
    FieldList *l;
    GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc != GW_OK) return rc;
    if (!name) return GWE_NULL_NAME;
    // An append ignores the index passed in and takes the position after the last slot, which is
    // known only once the list has been found.
    if (append) index = l->slotCount + 1;
    rc = slot_index_check(index, l->slotCount + 1);
    if (rc != GW_OK) return rc;
    GWFIELD placed;
    // Passing 0 for include makes slot_place create a field of `type`; in a name-only list placed
    // comes back as 0.
    rc = slot_place(*l, index - 1, name, type, 0, &placed);
    if (rc == GW_OK && field) *field = placed;
    return rc;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWFieldlistAppend(GWFIELDLIST fieldlist, const GWSTREAM *name, GWINT type,
                                 GWFIELD *field) {
    return insert_at(fieldlist, 0, true, name, type, field);
}

GWAPI GWSTATUS GWFieldlistInsert(GWFIELDLIST fieldlist, uint32_t index, const GWSTREAM *name,
                                 GWINT type, GWFIELD *field) {
    return insert_at(fieldlist, index, false, name, type, field);
}

// Builds the new field and all its names before touching the slot, so a failure leaves the old
// field and names in place.
GWAPI GWSTATUS GWFieldlistReplace(GWFIELDLIST fieldlist, uint32_t index, const GWSTREAM *name,
                                  GWINT type, GWFIELD *field) {
    if (field) *field = 0;
    FieldList *l;
    GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc != GW_OK) return rc;
    if (!name) return GWE_NULL_NAME;
    rc = slot_index_check(index, l->slotCount);
    if (rc != GW_OK) return rc;
    const uint32_t slot = index - 1;
    uint32_t column;
    rc = column_for(*l, name->format, &column);
    if (rc != GW_OK) return rc;
    // Stays 0 in a name-only list, where only the name is replaced and type is not used.
    GWFIELD fresh = 0;
    if (l->hasFields) {
        rc = field_create(*l, type, &fresh);
        if (rc != GW_OK) return rc;
    }
    std::vector<GWSTREAM> names;
    rc = names_for_slot(*l, name, names);
    if (rc == GW_OK && fresh) rc = field_hold(fresh, l->handle);
    if (rc != GW_OK) {
        names_release(names);
        if (fresh) GWFieldFree(fresh);
        return rc;
    }
    GWFIELD old = 0;
    if (l->hasFields) {
        old = l->fields[slot];
        l->fields[slot] = fresh;
        // Filling a slot that had no field makes it present, so it no longer counts as missing.
        if (!old) --l->missing;
    }
    for (size_t c = 0; c < l->columns.size(); ++c) {
        GWStreamFreeBuffer(&l->columns[c].names[slot]);
        l->columns[c].names[slot] = names[c];
    }
    names_slot_renamed(*l, slot);
    l->changed.store(true, std::memory_order_relaxed);
    // The old field goes only after its slot holds the new one, so the list never refers to a
    // released field.
    if (old) field_release(old, l->handle);
    if (field) *field = fresh;
    return GW_OK;
}

GWAPI GWSTATUS GWFieldlistRemove(GWFIELDLIST fieldlist, uint32_t index) {
    FieldList *l;
    GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc != GW_OK) return rc;
    rc = slot_index_check(index, l->slotCount);
    if (rc != GW_OK) return rc;
    slot_remove(*l, index - 1);
    return GW_OK;
}

GWAPI GWSTATUS GWFieldlistIncludeField(GWFIELDLIST fieldlist, uint32_t index, GWFIELD field,
                                       const GWSTREAM *name) {
    FieldList *l;
    GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc != GW_OK) return rc;
    if (!name) return GWE_NULL_NAME;
    rc = slot_index_check(index, l->slotCount + 1);
    if (rc != GW_OK) return rc;
    // A name-only list has no fields array to put the field in.
    if (!l->hasFields) return GWE_NAME_ONLY;
    // An unknown field is refused rather than passed over: a silent no-op
    // would shift every later slot the caller counts on.
    const GWINT type = GWFieldGetType(field);
    if (type == GWTYPE_INVALID) return GWE_INVALID_FIELD;
    const GWINT values = GWFieldGetValueCount(field);
    // All fields of a list hold one value per record, so a field with a different count cannot
    // join; the report carries both numbers.
    if (values != l->recordCount) return data_report(GWE_FIELD_COUNT, values, l->recordCount, nullptr);
    GWFIELD placed;
    // The field is shared, not copied: slot_place adds a hold on it for this list. The type is
    // passed along but not used, since no field is created.
    return slot_place(*l, index - 1, name, type, field, &placed);
}

}  // extern "C"
