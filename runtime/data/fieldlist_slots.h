// Slots of a fieldlist: placing a field with its names, taking it out.
#pragma once

#include <cstdint>

#include "data/fieldlist_store.h"
#include "gwapi.h"

namespace gw {

// Checks a 1-based slot index against the highest one allowed: 12297 for
// 0, 12291 above `highest`.
GWSTATUS slot_index_check(uint32_t index, uint32_t highest);

// Grows the arrays when the list is full.  258 when memory runs out.
GWSTATUS slots_reserve(FieldList &list);

// A new field for the list: `type`, one value per record, the list's
// default flags; a Text or Binary field carrying GWFIELDF_TRUNCATE gets
// value streams that truncate.
GWSTATUS field_create(const FieldList &list, GWINT type, GWFIELD *field);

// Inserts a slot at `slot` (0-based, up to the slot count) named `name`.
// In a list with fields the slot holds `include` by reference when it is
// not 0, else a new field of `type`; *placed receives the field (0 in a
// name-only list).  On failure the list is as it was.
GWSTATUS slot_place(FieldList &list, uint32_t slot, const GWSTREAM *name, GWINT type,
                    GWFIELD include, GWFIELD *placed);

// Removes slot `slot` (0-based): frees its names and releases its field.
void slot_remove(FieldList &list, uint32_t slot);

// The 0-based slot of the index-th slot that holds a field (counting every
// slot of a name-only list); -1 when there is none.
long slot_of_present(const FieldList &list, uint32_t index);

}  // namespace gw
