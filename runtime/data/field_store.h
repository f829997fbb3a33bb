// What the fieldlist store needs from the field store: holding and
// releasing fields, and hearing when a held field's definition changes.
// Both stores live between system start-up and the last termination.
#pragma once

#include "gwapi.h"

namespace gw {

// Start-up clears the chains and starts the handle counter at 1; the store
// lock is used unless the runtime runs single-threaded.  Stopping frees
// every remaining field whatever its references (the fieldlists go first).
GWSTATUS field_store_start(bool singleThreaded);
void field_store_stop();

// A fieldlist takes a reference on a field it places in a slot: the list
// joins the field's holders (a list may hold one field more than once).
// 12809 for an unknown field, 258 when the holder array cannot grow.
GWSTATUS field_hold(GWFIELD field, GWFIELDLIST holder);

// Gives back one reference taken by field_hold; the field is freed when its
// last holder lets go.  An unknown field or holder is ignored.
void field_release(GWFIELD field, GWFIELDLIST holder);

// Called once for each holder of a field whose flags, virtual codes or
// properties changed.  The fieldlist store installs it at its start-up;
// without one, changes are simply not reported.
using FieldChangedHook = void (*)(GWFIELDLIST holder);
void field_set_changed_hook(FieldChangedHook hook);

}  // namespace gw
