// Merging: a new fieldlist with the slots and names of one list holding the
// fields of another, placed by position or by name.
#include <new>
#include <vector>

#include "common/codes.h"
#include "data/data_report.h"
#include "data/data_state.h"
#include "data/field_store.h"
#include "data/fieldlist_names.h"
#include "data/fieldlist_store.h"

using namespace gw;

namespace {

constexpr uint32_t kKeyFlag = 0x400;

// What happens to each data slot: Empty has no field, LeftOut goes nowhere, Aside goes to the
// virtual result and Taken goes to the merged list.
enum class Fate { Empty, LeftOut, Aside, Taken };

// Whether a field goes to the virtual result: it carries the code, or the
// code of the code's family (the same high half, low half 0).
bool carries(GWFIELD field, GWINT code) {
    if (GWFieldLookupVirtualCode(field, code)) return true;
    // For code 0x00030005 the family is 0x00030000. Code 0x00000005 has family 0, which is not
    // looked up, and a code that is its own family is not looked up twice.
    const GWINT family = static_cast<GWINT>(static_cast<uint32_t>(code) & 0xFFFF0000u);
    return family != 0 && family != code && GWFieldLookupVirtualCode(field, family);
}

// With selection bits, a field is left out when it has all of them, unless GWMERGEF_FLAG400 is
// also given and the field carries 0x400. With GWMERGEF_FLAG400 alone, every field without 0x400
// is left out.
bool left_out(uint32_t fieldFlags, uint32_t mergeFlags) {
    const uint32_t selection = mergeFlags & GWMERGEF_SELECTION;
    const bool keys = (mergeFlags & GWMERGEF_FLAG400) != 0;
    if (selection) return (fieldFlags & selection) == selection && !(keys && (fieldFlags & kKeyFlag));
    return keys && !(fieldFlags & kKeyFlag);
}

// A linked result with `names`' columns and slot count, all slots empty,
// the record count and default flags of `data`.
GWSTATUS empty_result(const FieldList &names, const FieldList &data, FieldList **out) {
    *out = nullptr;
    FieldList *r = fieldlist_new(data.recordCount, data.defaultFlags);
    if (!r) return GWE_MEMORY;
    // Set even when the names list has no fields, because the result is about to receive some.
    r->hasFields = true;
    if (names.capacity > r->capacity) r->capacity = names.capacity;
    GWSTATUS rc = columns_copy(names, *r);
    if (rc == GW_OK) {
        try {
            r->fields.reserve(r->capacity);
            r->fields.assign(names.slotCount, 0);
        } catch (const std::bad_alloc &) {
            rc = GWE_MEMORY;
        }
    }
    if (rc != GW_OK) {
        // Not linked yet, so it is deleted directly; from the link on, merge() destroys it by
        // handle.
        fieldlist_delete(r);
        return rc;
    }
    r->slotCount = names.slotCount;
    // Every slot starts empty; fill counts this down as fields arrive.
    r->missing = names.slotCount;
    fieldlist_link(r);
    *out = r;
    return GW_OK;
}

// The slot must be empty on entry, since missing drops by one each time. The reference is taken
// before the slot is written, so a failed hold changes nothing.
GWSTATUS fill(FieldList &r, uint32_t slot, GWFIELD field) {
    const GWSTATUS rc = field_hold(field, r.handle);
    if (rc != GW_OK) return rc;
    r.fields[slot] = field;
    --r.missing;
    return GW_OK;
}

// Ends the result after its first `count` slots.
void cut(FieldList &r, uint32_t count) {
    for (NameColumn &c : r.columns) {
        // Shrinking the vector does not release the text of the streams it drops, so their buffers
        // are freed first.
        for (uint32_t s = count; s < c.names.size(); ++s) GWStreamFreeBuffer(&c.names[s]);
        c.names.resize(count);
    }
    r.fields.resize(count);
    // Uses the old slot count, so it comes before the next line. The slots cut off must all be
    // empty: with 5 slots and 3 filled, missing goes from 2 to 0.
    r.missing -= r.slotCount - count;
    r.slotCount = count;
}

// The state of one merge. The two inputs stay with the store; result and aside are new lists that
// merge() either hands to the caller or destroys, which is why they are kept here even when run()
// fails.
struct Merge {
    FieldList *names, *data;
    uint32_t flags;
    GWINT code;
    FieldList *result = nullptr, *aside = nullptr;

    GWSTATUS run();
    GWSTATUS place_in_order();
    GWSTATUS place_one_by_one(const std::vector<Fate> &fate);
};

// Slot s of the data goes to slot s of the result. This holds only when neither list has gaps and
// no field is left out or set aside, as run() checks.
GWSTATUS Merge::place_in_order() {
    const uint32_t n = data->slotCount < result->slotCount ? data->slotCount : result->slotCount;
    for (uint32_t s = 0; s < n; ++s) {
        const GWSTATUS rc = fill(*result, s, data->fields[s]);
        if (rc != GW_OK) return rc;
    }
    // Slots beyond the data are removed here, whereas place_one_by_one leaves unfilled slots in
    // the result as empty ones.
    if (n < result->slotCount) cut(*result, n);
    return GW_OK;
}

GWSTATUS Merge::place_one_by_one(const std::vector<Fate> &fate) {
    const bool byName = (flags & GWMERGEF_BYNAME) != 0;
    const bool moreData = (flags & GWMERGEF_MOREDATA) != 0;
    std::vector<bool> filled;
    try {
        filled.assign(result->slotCount, false);
    } catch (const std::bad_alloc &) {
        return GWE_MEMORY;
    }
    // By name, the data list's names are taken in the format of the names
    // list's first column.
    uint32_t dataColumn = 0;
    // Without a taken field no name is compared, so the column is not asked for and cannot fail
    // the merge.
    const bool anyTaken = [&] {
        for (Fate f : fate)
            if (f == Fate::Taken) return true;
        return false;
    }();
    if (byName && anyTaken && names->slotCount > 0) {
        const GWSTATUS rc = column_for(*data, names->columns[0].format, &dataColumn);
        if (rc != GW_OK) return rc;
    }
    // The next slot to try by position. If the names list holds a field, a gap and a field, two
    // taken fields go to slots 0 and 2.
    uint32_t next = 0;
    for (uint32_t s = 0; s < data->slotCount; ++s) {
        const GWFIELD field = data->fields[s];
        GWSTATUS rc = GW_OK;
        if (fate[s] == Fate::Aside) {
            // The virtual result was built with the data list's own slots, so the field keeps its
            // position s.
            rc = fill(*aside, s, field);
        } else if (fate[s] == Fate::Taken && byName) {
            const GWSTREAM *name = &data->columns[dataColumn].names[s];
            // The result has the same slot layout as the names list, so a slot found there is
            // valid in the result too.
            const long slot = names->slotCount ? name_find(*names, 0, name, false) : -1;
            // A slot is never filled twice: a second field of the same name
            // counts as unmatched.
            if (slot >= 0 && !filled[slot]) {
                rc = fill(*result, static_cast<uint32_t>(slot), field);
                filled[slot] = true;
            } else if (!moreData) {
                return data_report(GWE_MISSING_FIELD, 0, 0, name);
            }
        } else if (fate[s] == Fate::Taken) {
            while (next < result->slotCount && names->hasFields && !names->fields[next]) ++next;
            // Once the slots run out, further fields are dropped; the count check in run() lets
            // that happen only with GWMERGEF_MOREDATA.
            if (next < result->slotCount) {
                filled[next] = true;
                rc = fill(*result, next++, field);
            }
        }
        if (rc != GW_OK) return rc;
    }
    // Equal counts do not prove that the names matched. With two fields for two slots and
    // GWMERGEF_MOREDATA, one unmatched field is passed over and one slot stays open, which is
    // caught here. Slots that are empty in a names list with fields are not expected to be filled.
    if (byName && !(flags & GWMERGEF_FEWERDATA)) {
        for (uint32_t s = 0; s < names->slotCount; ++s) {
            const bool takesPart = !names->hasFields || names->fields[s];
            if (takesPart && !filled[s])
                return data_report(GWE_MISSING_FIELD, 0, 0, &names->columns[0].names[s]);
        }
    }
    return GW_OK;
}

// Decides the fate of every data slot first, so that a wrong field count is reported before any
// list is built. It then builds the empty results and places the fields.
GWSTATUS Merge::run() {
    std::vector<Fate> fate;
    try {
        fate.assign(data->slotCount, Fate::Empty);
    } catch (const std::bad_alloc &) {
        return GWE_MEMORY;
    }
    GWINT taken = 0;
    for (uint32_t s = 0; s < data->slotCount; ++s) {
        const GWFIELD f = data->fields[s];
        if (!f) continue;
        // Being left out is tested before the virtual code, so a field that meets both goes to
        // neither list.
        if (left_out(GWFieldGetFlags(f), flags)) fate[s] = Fate::LeftOut;
        else if (code && carries(f, code)) fate[s] = Fate::Aside;
        else fate[s] = Fate::Taken, ++taken;
    }
    // Only slots with a field count: 5 slots with 1 missing expect 4 taken fields. A surplus needs
    // GWMERGEF_MOREDATA and a shortfall GWMERGEF_FEWERDATA.
    const GWINT slots = static_cast<GWINT>(names->slotCount - names->missing);
    if ((taken > slots && !(flags & GWMERGEF_MOREDATA)) ||
        (taken < slots && !(flags & GWMERGEF_FEWERDATA)))
        return data_report(GWE_FIELD_COUNT, taken, slots, nullptr);

    GWSTATUS rc = empty_result(*names, *data, &result);
    if (rc == GW_OK && code) rc = empty_result(*data, *data, &aside);
    if (rc != GW_OK) return rc;
    // Placing straight across needs every field to be taken and no gaps on either side; otherwise
    // each slot's fate has to be followed.
    const bool inOrder = !(flags & (GWMERGEF_BYNAME | GWMERGEF_SELECTION | GWMERGEF_FLAG400)) &&
                         !code && names->missing == 0 && data->missing == 0;
    return inOrder ? place_in_order() : place_one_by_one(fate);
}

GWSTATUS merge(GWFIELDLIST *merged, GWFIELDLIST names, GWFIELDLIST data, uint32_t flags,
               GWINT code, GWFIELDLIST *virtualList) {
    if (merged) *merged = 0;
    if (virtualList) *virtualList = 0;
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    // A non-zero code needs somewhere to return the virtual list. With code 0 no such list is
    // made, and *virtualList stays 0 if given.
    if (!merged || (code && !virtualList)) return GWE_NO_RETURN;
    Merge m{};
    m.flags = flags;
    m.code = code;
    if ((rc = fieldlist_get(names, &m.names)) != GW_OK) return rc;
    if ((rc = fieldlist_get(data, &m.data)) != GW_OK) return rc;
    if (!m.data->hasFields) return GWE_MERGE_NAME_ONLY;
    rc = m.run();
    if (rc != GW_OK) {
        // run() can fail with none, one or both lists made; destroying them releases the fields
        // already placed.
        if (m.result) fieldlist_destroy(m.result->handle);
        if (m.aside) fieldlist_destroy(m.aside->handle);
        return rc;
    }
    // Makes the next GWFieldlistGetSequence call draw a new number for the merged list.
    m.result->changed.store(true, std::memory_order_relaxed);
    *merged = m.result->handle;
    if (m.aside) {
        m.aside->changed.store(true, std::memory_order_relaxed);
        *virtualList = m.aside->handle;
    }
    return GW_OK;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWFieldlistMerge(GWFIELDLIST *merged, GWFIELDLIST names, GWFIELDLIST data,
                                uint32_t flags) {
    return merge(merged, names, data, flags, 0, nullptr);
}

GWAPI GWSTATUS GWFieldlistMergeVirtual(GWFIELDLIST *merged, GWFIELDLIST names,
                                       GWFIELDLIST data, uint32_t flags, GWINT virtualCode,
                                       GWFIELDLIST *virtualList) {
    return merge(merged, names, data, flags, virtualCode, virtualList);
}

}  // extern "C"
