// Whether the data layer is started: set by system start-up, cleared by the
// last termination.  The data-model operations that need the runtime ask
// here, so the data layer depends on nothing above it.
#pragma once

#include "gwapi.h"

namespace gw {

void data_layer_start();
void data_layer_stop();

// 1546 before start-up (and after termination), else 0.
GWSTATUS require_initialised();

}  // namespace gw
