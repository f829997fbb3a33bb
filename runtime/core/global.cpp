#include "core/global.h"

namespace gw {

std::atomic<GlobalState *> g_state{nullptr};

}  // namespace gw
