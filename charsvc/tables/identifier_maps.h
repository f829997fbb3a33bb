// The class 67 table: code page numbers, character-set names and language
// names mapped to csids and locales, and back.
#pragma once

#include <cstdint>
#include <vector>

namespace gw {
namespace tlbc {

// Code pages of sets that are not in the charset list: the two pivots.
constexpr uint16_t kCodePageUtf16 = 1200;

std::vector<uint8_t> identifier_maps_body();

}  // namespace tlbc
}  // namespace gw
