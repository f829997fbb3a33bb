// The fieldlist record and the store that hands out fieldlist handles.
//
// Records live in 32 chains indexed by the handle's low 5 bits.  The chains,
// the handle counter and the sequence counter are shared by all threads and
// guarded by a reader/writer lock (none in single-threaded mode); a record's
// own slots and names are not locked: one list is used by one thread at a
// time.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "data/fieldlist_index.h"
#include "gwapi.h"

namespace gw {

// One name column: the slot names in one text format.  Every stored name
// carries GWSTREAMF_NOCASE.
struct NameColumn {
    uint32_t format = 0;           // 0: not yet assigned (a new list's one column)
    std::vector<GWSTREAM> names;   // one per slot, in slot order
    NameIndex index;               // lookup index over `names`
};

struct FieldList {
    GWFIELDLIST handle = 0;
    uint32_t sequence = 0;              // 0 until first asked for
    std::atomic<bool> changed{true};    // set by changes of the list and of its fields
    uint32_t slotCount = 0;
    uint32_t missing = 0;               // slots with a name but no field (merge results)
    uint32_t capacity = 0;              // slots the arrays hold before growing
    bool hasFields = false;             // false: a name-only list
    std::vector<GWFIELD> fields;        // one per slot when hasFields; 0 = empty slot
    GWINT recordCount = 0;
    uint32_t defaultFlags = 0;          // low 24 bits, for fields the list creates
    std::vector<NameColumn> columns;    // at least one
    uint32_t cursor = 0;                // next slot GWFieldlistList looks at
    uint32_t listColumn = 0;            // column GWFieldlistList hands names from
    FieldList *next = nullptr;          // hash-chain link
};

constexpr uint32_t kInitialSlotCapacity = 20;

// The capacity after `capacity`: doubling while at most 100, then +100.
uint32_t fieldlist_grown_capacity(uint32_t capacity);

// Store life cycle, run by system start-up (after the field store) and the
// last termination (before the field store).  Stopping frees every list.
GWSTATUS fieldlist_store_start(bool singleThreaded);
void fieldlist_store_stop();

// A new empty record: capacity 20, one unassigned name column, marked
// changed, not yet in the store.  Null when memory runs out.
FieldList *fieldlist_new(GWINT recordCount, uint32_t defaultFlags);

// Gives the record the next free handle and links it into the store.
void fieldlist_link(FieldList *list);

// The record of a handle, or null.  The record stays valid as long as no
// other thread frees that list (which the caller must rule out anyway).
FieldList *fieldlist_find(GWFIELDLIST handle);

// Unlinks and destroys a list: releases every field (freeing those no
// other list holds) and frees its names.  12307 for an unknown handle.
GWSTATUS fieldlist_destroy(GWFIELDLIST handle);

// Destroys a record that was never linked, or was already unlinked.
void fieldlist_delete(FieldList *list);

// The record of a handle for an operation: 1546 before initialisation,
// 12307 for an unknown handle.
GWSTATUS fieldlist_get(GWFIELDLIST handle, FieldList **list);

// Takes the next number of the global sequence counter.
uint32_t fieldlist_next_sequence();

}  // namespace gw
