// Small character tests shared by the number parsers.  They look at bytes
// only, never at the process locale, so a client's setlocale() cannot
// change how number text reads.
#pragma once

#include <cstddef>
#include <string_view>

namespace gw {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The blanks the currency and numeric parsers skip.
inline bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// White space as the C library's isspace() reads it in the C locale.
inline bool is_c_space(char c) { return is_blank(c) || c == '\v' || c == '\f'; }

// True when `mark` occurs at `at`; an empty mark never matches.
inline bool mark_at(std::string_view text, std::size_t at, std::string_view mark) {
    return !mark.empty() && at <= text.size() && text.substr(at, mark.size()) == mark;
}

inline bool digit_at(std::string_view text, std::size_t at) {
    return at < text.size() && is_digit(text[at]);
}

}  // namespace gw
