// Whether the data layer is started: set by system start-up, cleared by the
// last termination.  The data-model operations that need the runtime ask
// here, so the data layer depends on nothing above it.
#pragma once

#include "gwapi.h"

namespace gw {

// singleThreaded: the client promised one thread (GWSystemInit flag 0x2), so
// the data layer's stores create and take no locks.
void data_layer_start(bool singleThreaded = false);
void data_layer_stop();

// Whether the data layer runs without locks.
bool data_single_threaded();

// 1546 before start-up (and after termination), else 0.
GWSTATUS require_initialised();

}  // namespace gw
