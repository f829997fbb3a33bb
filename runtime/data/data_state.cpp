/*
 * Keeps two process-wide flags: whether the data layer is started and whether its stores may skip
 * locking.
 */
#include "data/data_state.h"

#include <atomic>

#include "common/codes.h"

namespace gw {
namespace {

std::atomic<bool> g_started{false};
std::atomic<bool> g_singleThreaded{false};

}  // namespace

void data_layer_start(bool singleThreaded) {
    // Stored before the release below, so a thread that sees g_started set also sees this value.
    g_singleThreaded.store(singleThreaded, std::memory_order_relaxed);
    g_started.store(true, std::memory_order_release);
}

bool data_single_threaded() { return g_singleThreaded.load(std::memory_order_relaxed); }

void data_layer_stop() { g_started.store(false, std::memory_order_release); }

GWSTATUS require_initialised() {
    return g_started.load(std::memory_order_acquire) ? GW_OK : GWE_NOT_INITIALISED;
}

}  // namespace gw
