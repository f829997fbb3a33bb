// The field store as the field operations see it: finding a record by
// handle, linking new records under fresh handles, unlinking, and telling
// the holders of a field that it changed.  The fieldlist store's side is
// field_store.h.
//
// The store lock guards the chains, the handle counter and every field's
// holder array.  A lookup holds it shared only while it walks a chain, so
// lookups stay safe while other threads link and unlink other fields; the
// record found is then used without the lock (one field, one thread).
#pragma once

#include "data/field_record.h"
#include "gwapi.h"

namespace gw {

// The record of a handle, or null.
Field *field_find(GWFIELD handle);

// 1546 before start-up, 12809 for an unknown handle; else 0 and *out.
GWSTATUS field_get(GWFIELD handle, Field **out);

// As field_get, then the value index check (12297, 12291).
GWSTATUS field_get_value(GWFIELD handle, uint32_t index, Field **out);

// Links the record under a new handle (never 0, never one in use).
void field_link(Field *f);

// Unlinks and frees the record unless a fieldlist holds it.  False when
// it was held (and is left alone) or unknown.
bool field_free_unheld(GWFIELD handle);

// Calls the changed hook for each holder of the field.
void field_mark_changed(const Field *f);

// The next handle the counter will try; for tests of the wrap-around.
void field_store_set_next_handle(uint32_t next);

}  // namespace gw
