// Internal side of the session.
#pragma once

#include "gwapi.h"

namespace gw {

// Longest single sleep between two looks at the activity's stop request.
constexpr uint32_t kSleepSlice = 10000;

// Platform mode that GWSessionAlloc hands to GWPlatInit for its flags.
uint32_t session_platform_mode(uint32_t flags);

// GWSessionSleep with the sleeping done by `sleeper`, one call per slice.
GWSTATUS session_sleep(uint32_t milliseconds, void (*sleeper)(uint32_t));

}  // namespace gw
