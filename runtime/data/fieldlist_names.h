// Name columns of a fieldlist: finding or creating the column of a text
// format, building the name streams of a slot, and finding a slot by name.
#pragma once

#include <cstdint>
#include <vector>

#include "data/fieldlist_store.h"
#include "gwapi.h"

namespace gw {

// A name stream of `format` (no maximum length, GWSTREAMF_NOCASE) holding
// `name` converted to it.  On failure `out` is left zero-filled.
GWSTATUS name_make(GWSTREAM *out, const GWSTREAM *name, uint32_t format);

// Frees the buffers of the streams and empties the vector.
void names_release(std::vector<GWSTREAM> &names);

// The column of `format` (its position in *column): an existing one; the
// list's single column while still unassigned, which takes the format; or
// a new column holding every name converted.  12300 for format 0.
GWSTATUS column_for(FieldList &list, uint32_t format, uint32_t *column);

// The name of one slot converted into every column, in column order, into
// `out`.  On failure nothing is kept.
GWSTATUS names_for_slot(const FieldList &list, const GWSTREAM *name,
                        std::vector<GWSTREAM> &out);

// Copies every column (formats and names) of `from` into `to`, which has
// none yet.  On failure `to` keeps what was copied, for its owner to free.
GWSTATUS columns_copy(const FieldList &from, FieldList &to);

// The first slot that can be found by name (one holding a field, or any
// slot of a name-only list) whose name in `column` compares equal to
// `name` (GWStreamCompare); with `sameLength` the byte lengths must also
// agree.  -1 when there is none.
long name_find(FieldList &list, uint32_t column, const GWSTREAM *name, bool sameLength);

// Keeps the lookup indexes in step with slot changes.
void names_slot_added(FieldList &list, uint32_t slot);   // a new slot at `slot`
void names_slot_renamed(FieldList &list, uint32_t slot); // new names at `slot`
void names_slot_removed(FieldList &list, uint32_t slot); // slot `slot` went away

}  // namespace gw
