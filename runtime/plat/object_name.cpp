/*
 * Builds the name in the caller's string, which an over-long result still overwrites.
 */
#include "plat/object_name.h"

namespace gw {

bool object_name(const char *text, uint32_t number, size_t maxLength, std::string &name) {
    if (!text) return false;
    name = text;
    if (number != 0) name += std::to_string(number);
    return name.size() <= maxLength;
}

}  // namespace gw
