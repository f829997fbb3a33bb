/*
 * Defines the shared state pointer and a mutex built on first use.
 */
#include "core/global.h"

namespace gw {

std::atomic<GlobalState *> g_state{nullptr};

std::recursive_mutex &lifecycle_mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace gw
