// Helpers for the text fields of the international format record.
#pragma once

#include <string_view>

#include "gwapi.h"

namespace gw {

// Longest text of a field, without its NUL.
constexpr std::size_t kIntlTextMax = 10;

// Stores text in a field of 11 bytes, terminated; a longer text is cut to
// 10 bytes, and not inside a UTF-8 sequence.  Lengths are recomputed
// separately (intl_recompute_lengths).
void intl_set_text(char *field, std::string_view text);

// Terminates every text field at its 11th byte at the latest and sets each
// length to its text's length.
void intl_recompute_lengths(GWINTLFORMAT &record);

}  // namespace gw
