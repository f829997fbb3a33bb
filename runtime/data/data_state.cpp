#include "data/data_state.h"

#include <atomic>

#include "common/codes.h"

namespace gw {
namespace {

std::atomic<bool> g_started{false};

}  // namespace

void data_layer_start() { g_started.store(true, std::memory_order_release); }

void data_layer_stop() { g_started.store(false, std::memory_order_release); }

GWSTATUS require_initialised() {
    return g_started.load(std::memory_order_acquire) ? GW_OK : GWE_NOT_INITIALISED;
}

}  // namespace gw
