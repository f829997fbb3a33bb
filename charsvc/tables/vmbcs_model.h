// VMBCS derived from its definition: ASCII as itself; a group byte and a
// character of the group's native set; group 0x14 and the UCS-2 unit, high
// byte first, for whatever no group holds.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "charset_map.h"

namespace gw {
namespace tlbc {

// Groups tried, in order, for a character that is not ASCII: the single-
// byte groups by group number, then the double-byte groups Japanese,
// Simplified Chinese, Traditional Chinese, Korean.
extern const std::vector<uint8_t> kGroupPreference;

struct VmbcsModel {
  // Every code a reader forms for a character that decodes to a unit:
  // ASCII, group characters (with or without their group byte in a session
  // of that group), and group 0x14.
  std::map<uint32_t, uint16_t> to_unicode;
  // Unit -> the character as written with its group byte, as a value whose
  // bytes from the most significant are the character (0x41, 0x01E9,
  // 0x10829F, 0x144E00).  Index 0 is unused.
  std::vector<uint32_t> from_unicode;
  // Group byte -> unit -> value, for writing a unit in a given group.
  std::map<uint8_t, std::map<uint16_t, uint32_t>> in_group;

  // The group byte of a code (0 for ASCII).
  static uint8_t group_of_code(uint32_t code);
  // The value for `unit`, kept in `group` when that group holds it.
  uint32_t encode_preferring(uint16_t unit, uint8_t group) const;
};

// `native` gives the map of every csid the group table names.
VmbcsModel build_vmbcs(const std::map<uint16_t, CharsetMap> &native);

}  // namespace tlbc
}  // namespace gw
