// ASCII case folding for names that compare without regard to case
// (configuration sections and keys, registry keys and values).  Bytes
// outside ASCII compare as they are, whatever the process locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace gw {

inline char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when text begins with prefix, ignoring ASCII case.
inline bool ascii_starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ascii_lower(text[i]) != ascii_lower(prefix[i])) return false;
    return true;
}

inline bool ascii_equal_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ascii_starts_with_nocase(a, b);
}

}  // namespace gw
