#include "translation_lookups.h"

#include "../tlb_format.h"
#include "kana_pairs.h"

namespace gw {
namespace tlbc {

namespace {

Lookup unit_output(CodeMap map) {
  Lookup l;
  l.output_kind = tlb::out::kUnit16;
  l.action = tlb::action::kNotFound;
  l.options.style = EntryStyle::kUnit16;
  l.map = std::move(map);
  return l;
}

Lookup vmbcs_output(CodeMap map) {
  Lookup l;
  l.output_kind = tlb::out::kVmbcs1;
  l.action = tlb::action::kNotFound;
  l.options.style = EntryStyle::kBytes;
  l.map = std::move(map);
  return l;
}

// Single-byte results are written by kind 0x01 and may be computed; wider
// ones need kind 0x25, which cannot read a computed code's leading zeros.
Lookup codepage_output(CodeMap map) {
  bool wide = false;
  for (const auto &kv : map) wide = wide || kv.second > 0xFF;
  Lookup l;
  l.output_kind = wide ? tlb::out::kUpToZero : tlb::out::kNonZeroBytes;
  l.action = tlb::action::kNotFound;
  l.options.style = EntryStyle::kBytes;
  l.options.allow_computed = !wide;
  l.map = std::move(map);
  return l;
}

uint32_t concat(uint32_t a, uint32_t b) { return (a << (8 * value_width(b))) | b; }

// What a code page writes for a kana pair: the composed character for full-
// width kana, the two characters for halfwidth ones, whichever the set has.
void add_kana_pairs(const CharsetMap &set, CodeMap &map) {
  const auto &from = set.from_unicode;
  for (const KanaPair &p : kana_pairs()) {
    auto composed = from.find(p.composed);
    auto kana = from.find(p.kana);
    auto mark = from.find(p.mark);
    const bool both = kana != from.end() && mark != from.end() &&
                      value_width(kana->second) + value_width(mark->second) <= 4;
    if (composed != from.end() && !(p.halfwidth() && both))
      map[p.code()] = composed->second;
    else if (both)
      map[p.code()] = concat(kana->second, mark->second);
  }
}

}  // namespace

uint8_t translation_flags(const Charset &cs) {
  uint8_t flags = 0;
  if (cs.ebcdic) flags |= tlb::th::kFlagNoAsciiCopy;
  if (cs.form == CodeForm::kTwoFrom40) flags |= tlb::th::kFlagTwoByteFrom40;
  return flags;
}

Lookup codepage_to_unicode(const CharsetMap &set) {
  return unit_output(CodeMap(set.to_unicode.begin(), set.to_unicode.end()));
}

Lookup unicode_to_codepage(const CharsetMap &set) {
  CodeMap map(set.from_unicode.begin(), set.from_unicode.end());
  add_kana_pairs(set, map);
  return codepage_output(std::move(map));
}

Lookup codepage_to_vmbcs(const CharsetMap &set, const VmbcsModel &vmbcs) {
  CodeMap map;
  for (const auto &[code, unit] : set.to_unicode) map[code] = vmbcs.from_unicode[unit];
  return vmbcs_output(std::move(map));
}

Lookup vmbcs_to_codepage(const CharsetMap &set, const VmbcsModel &vmbcs) {
  CodeMap map;
  for (const auto &[code, unit] : vmbcs.to_unicode) {
    auto it = set.from_unicode.find(unit);
    if (it != set.from_unicode.end()) map[code] = it->second;
  }
  return codepage_output(std::move(map));
}

Lookup unicode_to_vmbcs(const VmbcsModel &vmbcs) {
  CodeMap map;
  for (uint32_t u = 1; u <= 0xFFFF; ++u) map[u] = vmbcs.from_unicode[u];
  for (const KanaPair &p : kana_pairs()) map[p.code()] = vmbcs.from_unicode[p.composed];
  return vmbcs_output(std::move(map));
}

Lookup vmbcs_to_unicode(const VmbcsModel &vmbcs) {
  return unit_output(CodeMap(vmbcs.to_unicode.begin(), vmbcs.to_unicode.end()));
}

Lookup vmbcs_to_vmbcs(const VmbcsModel &vmbcs) {
  CodeMap map;
  for (const auto &[code, unit] : vmbcs.to_unicode) {
    const uint8_t group = VmbcsModel::group_of_code(code);
    // A double-byte group's single byte exists only without its group
    // byte; anywhere else it is written the usual way.
    const bool lone = tlb::vmbcs::is_double_group(group) && code < 0x10000;
    map[code] = lone ? vmbcs.from_unicode[unit] : code;
  }
  return vmbcs_output(std::move(map));
}

}  // namespace tlbc
}  // namespace gw
