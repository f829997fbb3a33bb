/*
 * Holds the one platform state and its lock; the readers take that lock themselves.
 */
#include "plat/plat_state.h"

#include <cstring>

namespace gw {

bool PlatText::assign(std::string_view text) {
    // The terminator needs a byte, so a text of exactly GW_PATH_MAX is refused.
    if (text.size() >= sizeof text_) return false;
    text.copy(text_, text.size());
    text_[text.size()] = '\0';
    return true;
}

PlatState &plat() {
    static PlatState state;
    return state;
}

// Recursive, so a thread already holding it in set-up can call the readers below.
std::recursive_mutex &plat_setup_lock() {
    static std::recursive_mutex lock;
    return lock;
}

const char *plat_dir_text(const PlatText PlatState::*dir) {
    std::lock_guard<std::recursive_mutex> setup(plat_setup_lock());
    const PlatText &text = plat().*dir;
    return text.empty() ? "" : text.c_str();
}

std::string plat_config_path(const char *file) {
    if (!file) return std::string();
    if (std::strchr(file, '/')) return file;
    std::lock_guard<std::recursive_mutex> setup(plat_setup_lock());
    return plat().configDir.c_str() + std::string(file);
}

}  // namespace gw
