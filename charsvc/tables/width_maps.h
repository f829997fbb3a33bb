// Half-width and full-width forms of UCS-2 characters, from the Unicode
// decomposition types <narrow> and <wide> (through ICU), for the width maps
// (classes 11 and 12).
#pragma once

#include <cstdint>
#include <map>

namespace gw {
namespace tlbc {

struct WidthMaps {
  // Unit -> its half-width form: one unit, or two (a voiced kana becomes
  // the half-width kana and the half-width sound mark), as first << 16 |
  // second with first 0 for one unit.
  std::map<uint32_t, uint32_t> half;
  // Code -> its full-width form; codes include the pairs of a half-width
  // kana and a sound mark (kana << 16 | mark) that make one character.
  std::map<uint32_t, uint16_t> full;
};

const WidthMaps &width_maps();

}  // namespace tlbc
}  // namespace gw
