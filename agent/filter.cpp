/*
 * Plain substring matching on class names, plus the conversion from JVMTI signatures to the form
 * the matching works on.
 */
#include "filter.h"

#include <cstring>

namespace usetrack {

bool ClassFilter::tracks(const char *class_name) const {
    if (class_name == nullptr)
        return false;
    if (std::strstr(class_name, include_.c_str()) == nullptr)
        return false;
    // strstr finds an empty string in every name, so without the empty check an unset exclude
    // would reject every class.
    if (!exclude_.empty() && std::strstr(class_name, exclude_.c_str()) != nullptr)
        return false;
    return true;
}

std::string class_name_from_signature(const char *signature) {
    if (signature == nullptr)
        return std::string();
    size_t length = std::strlen(signature);
    // "[Ljava/lang/String;" starts with a bracket and so stays whole, while "L;" gives an empty
    // name.
    if (length >= 2 && signature[0] == 'L' && signature[length - 1] == ';')
        return std::string(signature + 1, length - 2);
    return std::string(signature, length);
}

}  // namespace usetrack
