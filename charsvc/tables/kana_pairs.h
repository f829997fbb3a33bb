// Kana followed by a voiced or semi-voiced sound mark.  A reader of UCS-2
// text takes such a pair as one code (kana x 0x10000 + mark), so every
// table read from UCS-2 carries the pairs that make one character.
#pragma once

#include <cstdint>
#include <vector>

namespace gw {
namespace tlbc {

struct KanaPair {
  uint16_t kana;
  uint16_t mark;
  uint16_t composed;  // the one character the two make
  uint32_t code() const { return (uint32_t{kana} << 16) | mark; }
  bool halfwidth() const { return kana >= 0xFF00; }
};

// All pairs of a kana (hiragana, katakana, halfwidth katakana) and a mark
// (U+3099-U+309C, U+FF9E, U+FF9F) that compose to one character, the
// spacing and halfwidth marks taken as their combining forms.
const std::vector<KanaPair> &kana_pairs();

}  // namespace tlbc
}  // namespace gw
