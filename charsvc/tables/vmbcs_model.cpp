/*
 * Derives both directions of VMBCS from the native sets of the groups. Decoding codes are
 * collected first: ASCII, then each group's characters, then the UCS-2 group. Along the way each
 * group's writable codes are kept in in_group, which must be complete before from_unicode is
 * filled, because that last step picks one code per unit by searching the groups in preference
 * order.
 */
#include "vmbcs_model.h"

#include <stdexcept>

#include "../tlb_format.h"

namespace gw {
namespace tlbc {

const std::vector<uint8_t> kGroupPreference = {1, 2, 3, 4, 5, 6, 8, 11,
                                               0x10, 0x13, 0x12, 0x11};

// The size of the code tells its form: 0x41 gives 0, 0x01E9 gives 1 and 0x10829F gives 0x10.
uint8_t VmbcsModel::group_of_code(uint32_t code) {
  if (code < 0x100) return 0;
  if (code < 0x10000) return static_cast<uint8_t>(code >> 8);
  return static_cast<uint8_t>(code >> 16);
}

// Falls back to the general choice when the group is unknown or lacks the unit. from_unicode must
// be filled, or at() throws.
uint32_t VmbcsModel::encode_preferring(uint16_t unit, uint8_t group) const {
  auto g = in_group.find(group);
  if (g != in_group.end()) {
    auto it = g->second.find(unit);
    if (it != g->second.end()) return it->second;
  }
  return from_unicode.at(unit);
}

VmbcsModel build_vmbcs(const std::map<uint16_t, CharsetMap> &native) {
  using tlb::vmbcs::code_double;
  using tlb::vmbcs::code_single;
  VmbcsModel m;
  // The other bytes below 0x20 are left out because group bytes lie among them.
  for (uint32_t b = 1; b < 0x80; ++b)
    if (tlb::vmbcs::is_ascii(static_cast<uint8_t>(b))) m.to_unicode[b] = static_cast<uint16_t>(b);

  for (uint8_t group : kGroupPreference) {
    const int csid = tlb::vmbcs::group_csid(group);
    auto set = native.find(static_cast<uint16_t>(csid));
    // A csid of -1 turns into 0xFFFF in the search above, so the sign is tested as well.
    if (csid < 0 || set == native.end())
      throw std::runtime_error("no native set for VMBCS group " + std::to_string(group));
    auto &held = m.in_group[group];
    const bool dbcs = tlb::vmbcs::is_double_group(group);
    for (const auto &[code, unit] : set->second.to_unicode) {
      if (!dbcs) {
        // Bytes below 0x80 are read but never written with a group byte:
        // ASCII stands for itself.
        m.to_unicode[code_single(group, static_cast<uint8_t>(code))] = unit;
        // emplace keeps the first code met when several decode to one unit; the round-trip pass
        // below may replace it.
        if (code >= 0x80) held.emplace(unit, code_single(group, static_cast<uint8_t>(code)));
      } else if (code > 0xFF) {
        const uint32_t v = code_double(group, static_cast<uint8_t>(code >> 8),
                                       static_cast<uint8_t>(code));
        m.to_unicode[v] = unit;
        held.emplace(unit, v);
      } else if (code >= 0x80) {
        // A native single byte of a double-byte group only occurs without
        // its group byte, in a session optimised for the group.
        m.to_unicode[code_single(group, static_cast<uint8_t>(code))] = unit;
      }
    }
    // Prefer the round-trip code of the native set for a unit.
    for (const auto &[unit, code] : set->second.from_unicode) {
      auto it = held.find(unit);
      // Only units already held are changed, and codes that are not written with a group byte are
      // passed over.
      if (it == held.end() || (dbcs ? code <= 0xFF : code < 0x80)) continue;
      it->second = dbcs ? code_double(group, static_cast<uint8_t>(code >> 8),
                                      static_cast<uint8_t>(code))
                        : code_single(group, static_cast<uint8_t>(code));
    }
  }
  for (uint32_t u = 1; u <= 0xFFFF; ++u)
    m.to_unicode[(uint32_t{tlb::vmbcs::kUcs2Group} << 16) | u] = static_cast<uint16_t>(u);

  m.from_unicode.assign(0x10000, 0);
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const auto unit = static_cast<uint16_t>(u);
    // The UCS-2 group is the default, so every unit from 1 up gets a value: 0x4E00 becomes
    // 0x144E00 if no group holds it.
    uint32_t value = (uint32_t{tlb::vmbcs::kUcs2Group} << 16) | u;
    if (u < 0x80 && tlb::vmbcs::is_ascii(static_cast<uint8_t>(u))) {
      value = u;
    } else {
      for (uint8_t group : kGroupPreference) {
        const auto &held = m.in_group[group];
        auto it = held.find(unit);
        if (it != held.end()) {
          value = it->second;
          break;
        }
      }
    }
    m.from_unicode[u] = value;
  }
  return m;
}

}  // namespace tlbc
}  // namespace gw
