// The message catalog: the text of every message number the runtime knows,
// from status texts to the words and templates the message composer uses.
#pragma once

#include <optional>
#include <string_view>

#include "gwapi.h"

namespace gw {

// Longest catalog text in bytes (texts are read into 512-byte buffers).
constexpr size_t kCatalogTextMax = 511;

// The text of a message number (0..0xFFFF), or nothing when the number has
// none.  Texts are 8-bit text of IBM code page 850.
std::optional<std::string_view> catalog_text(uint32_t number);

}  // namespace gw
