/*
 * Keeps a fieldlist's slot names in parallel columns, one per text format, so that a name can be
 * compared in the format the caller uses. column_for picks or builds the column of a format;
 * names_for_slot then makes one stream per column, which the slot code stores itself. name_find
 * searches one column, through its index or by a scan. The names_slot_ functions must run after
 * the names and slotCount have been updated, because they work out from slotCount whether an index
 * can be patched or must be rebuilt.
 */
#include "data/fieldlist_names.h"

#include <new>

#include "common/codes.h"

namespace gw {
namespace {

// Below this many slots a scan is cheaper than keeping an index.
constexpr uint32_t kIndexMinSlots = 16;

// An empty slot in a list with fields keeps its name but is not found by it. hasFields is tested
// first because a name-only list puts nothing in fields.
bool findable(const FieldList &list, uint32_t slot) {
    return !list.hasFields || list.fields[slot] != 0;
}

bool names_equal(const GWSTREAM *name, const GWSTREAM *stored, bool sameLength) {
    if (sameLength && stored->length != name->length) return false;
    // Starts as unequal, so only a successful compare that sets 0 counts as a match; a failed
    // compare reads as different.
    GWINT order = 1;
    return GWStreamCompare(name, stored, &order) == GW_OK && order == 0;
}

long scan(const FieldList &list, const NameColumn &c, const GWSTREAM *name, bool sameLength) {
    for (uint32_t s = 0; s < list.slotCount; ++s)
        if (findable(list, s) && names_equal(name, &c.names[s], sameLength)) return s;
    return -1;
}

}  // namespace

GWSTATUS name_make(GWSTREAM *out, const GWSTREAM *name, uint32_t format) {
    *out = GWSTREAM{};
    GWSTATUS rc = GWStreamCreate(out, 0, GWSTREAMF_NOCASE, format);
    if (rc == GW_OK) rc = GWStreamConvert(out, name, GWCONVF_KEEPDEST, format, nullptr, nullptr);
    // Creation may have succeeded before the conversion failed, so the buffer is freed before the
    // struct is cleared.
    if (rc != GW_OK) {
        GWStreamFreeBuffer(out);
        *out = GWSTREAM{};
    }
    return rc;
}

void names_release(std::vector<GWSTREAM> &names) {
    for (GWSTREAM &n : names) GWStreamFreeBuffer(&n);
    names.clear();
}

GWSTATUS column_for(FieldList &list, uint32_t format, uint32_t *column) {
    if (format == 0) return GWE_NO_FORMAT;
    for (uint32_t c = 0; c < list.columns.size(); ++c) {
        if (list.columns[c].format == format) {
            *column = c;
            return GW_OK;
        }
    }
    // The first format asked for claims a new list's only column without converting anything;
    // later formats get columns of their own.
    if (list.columns.size() == 1 && list.columns[0].format == 0) {
        list.columns[0].format = format;
        *column = 0;
        return GW_OK;
    }
    try {
        NameColumn fresh;
        fresh.format = format;
        // Room for every slot keeps the push_back below from throwing, which would lose the stream
        // just made. Matching the capacity also lets slot_place insert later without allocating.
        fresh.names.reserve(list.capacity > list.slotCount ? list.capacity : list.slotCount);
        const NameColumn &first = list.columns[0];
        for (uint32_t s = 0; s < list.slotCount; ++s) {
            GWSTREAM n;
            const GWSTATUS rc = name_make(&n, &first.names[s], format);
            if (rc != GW_OK) {
                names_release(fresh.names);
                return rc;
            }
            fresh.names.push_back(n);
        }
        try {
            list.columns.push_back(std::move(fresh));
        } catch (const std::bad_alloc &) {
            names_release(fresh.names);
            throw;
        }
    } catch (const std::bad_alloc &) {
        return GWE_MEMORY;
    }
    *column = static_cast<uint32_t>(list.columns.size() - 1);
    return GW_OK;
}

GWSTATUS names_for_slot(const FieldList &list, const GWSTREAM *name, std::vector<GWSTREAM> &out) {
    out.clear();
    try {
        // With room for every column, push_back cannot throw and lose the buffer of n.
        out.reserve(list.columns.size());
    } catch (const std::bad_alloc &) {
        return GWE_MEMORY;
    }
    for (const NameColumn &c : list.columns) {
        GWSTREAM n;
        const GWSTATUS rc = name_make(&n, name, c.format);
        if (rc != GW_OK) {
            names_release(out);
            return rc;
        }
        out.push_back(n);
    }
    return GW_OK;
}

GWSTATUS columns_copy(const FieldList &from, FieldList &to) {
    try {
        to.columns.clear();
        to.columns.reserve(from.columns.size());
        for (const NameColumn &c : from.columns) {
            // The column joins `to` before its names are made, so streams copied before a failure
            // already belong to the list.
            to.columns.emplace_back();
            NameColumn &copy = to.columns.back();
            copy.format = c.format;
            copy.names.reserve(to.capacity > c.names.size() ? to.capacity : c.names.size());
            for (const GWSTREAM &n : c.names) {
                GWSTREAM s;
                // A column with format 0 has none to convert to, so each name keeps its own.
                const GWSTATUS rc = name_make(&s, &n, c.format ? c.format : n.format);
                if (rc != GW_OK) return rc;
                copy.names.push_back(s);
            }
        }
    } catch (const std::bad_alloc &) {
        return GWE_MEMORY;
    }
    return GW_OK;
}

long name_find(FieldList &list, uint32_t column, const GWSTREAM *name, bool sameLength) {
    NameColumn &c = list.columns[column];
    // With 15 slots the names are scanned; from 16 on the index is tried, and whenever it cannot
    // serve, the same scan takes over.
    if (list.slotCount < kIndexMinSlots) return scan(list, c, name, sameLength);
    uint64_t key;
    if (!name_key(name, &key)) return scan(list, c, name, sameLength);
    if (!c.index.valid() && !c.index.build(c.names.data(), list.slotCount))
        return scan(list, c, name, sameLength);
    std::vector<uint32_t> slots;
    if (!c.index.candidates(key, slots)) return scan(list, c, name, sameLength);
    // Candidates are only hints, so each one must still pass the real compare. No scan follows a
    // miss here.
    for (uint32_t s : slots)
        if (s < list.slotCount && findable(list, s) && names_equal(name, &c.names[s], sameLength))
            return s;
    return -1;
}

void names_slot_added(FieldList &list, uint32_t slot) {
    for (NameColumn &c : list.columns) {
        // slotCount is already raised: appending slot 5 to five slots gives 5 + 1 == 6 and just
        // sets one entry. An insert at slot 2 shifts the later slots, so the index is invalidated
        // and name_find builds it again.
        if (slot + 1 == list.slotCount) c.index.set(slot, &c.names[slot]);
        else c.index.invalidate();
    }
}

void names_slot_renamed(FieldList &list, uint32_t slot) {
    for (NameColumn &c : list.columns) c.index.set(slot, &c.names[slot]);
}

void names_slot_removed(FieldList &list, uint32_t slot) {
    for (NameColumn &c : list.columns) {
        // Taking slot 5 from six slots leaves slotCount at 5, so only the last entry goes. A
        // removal further down renumbers the slots after it.
        if (slot == list.slotCount) c.index.drop_last();  // slotCount already lowered
        else c.index.invalidate();
    }
}

}  // namespace gw
