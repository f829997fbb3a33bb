#include "plat/plat_state.h"

#include <cstring>

namespace gw {

PlatState &plat() {
    static PlatState state;
    return state;
}

std::string plat_config_path(const char *file) {
    if (!file) return std::string();
    if (std::strchr(file, '/')) return file;
    return plat().configDir + file;
}

}  // namespace gw
