/*
 * Builds the case, accent, width, property and collation tables for the two pivot rows. The
 * Unicode builder walks the units 1 to 0xFFFF; the VMBCS builder walks the model's codes and
 * applies the same functions to the unit behind each code. Results gather in code maps, which are
 * wrapped in a Lookup and serialised by lookup_body or collation_body. Character tables list only
 * what changes and copy the rest, whereas word tables report a missing code as not found.
 */
#include "class_tables.h"

#include <functional>

#include "../tlb_format.h"
#include "unicode_classes.h"
#include "width_maps.h"

namespace gw {
namespace tlbc {

namespace {

using UnitMap = std::function<uint16_t(uint16_t)>;
using UnitWord = std::function<uint32_t(uint16_t)>;

// A character -> character map that copies what it does not list.
Lookup char_lookup(uint8_t kind, EntryStyle style, CodeMap map) {
  // The output kind and the entry style describe the same data and must agree: callers pair
  // kUnit16 with one-unit or two-unit entries, and kVmbcs1 with kBytes.
  Lookup l;
  l.output_kind = kind;
  l.action = tlb::action::kCopySource;
  l.options.style = style;
  l.map = std::move(map);
  return l;
}

// A missing code must not be copied here, since a character code is no property or collation word;
// it is reported as not found instead.
Lookup word_lookup(CodeMap map) {
  Lookup l;
  l.output_kind = tlb::out::kWord32;
  l.action = tlb::action::kNotFound;
  l.options.style = EntryStyle::kWord32;
  l.map = std::move(map);
  return l;
}

// One mapping on UCS-2 units that serves both rows; `what` follows the row's name, as in "UNICODE
// UPPER CASE".
struct CharMapping {
  uint16_t table_class;
  const char *what;
  UnitMap fn;
};

const std::vector<CharMapping> &char_mappings() {
  static const std::vector<CharMapping> all = {
      {tlb::cls::kUpperCase, "UPPER CASE", to_upper},
      {tlb::cls::kLowerCase, "LOWER CASE", to_lower},
      {tlb::cls::kAccentStrip, "ACCENT STRIP", strip_accents},
  };
  return all;
}

// Width maps of the Unicode row: half width may give two units (a voiced
// kana), so its entries hold two; full width reads pair codes as well.
std::vector<ClassTable> unicode_width_tables() {
  const WidthMaps &w = width_maps();
  Lookup half = char_lookup(tlb::out::kUnit16, EntryStyle::kTwoUnits, CodeMap(w.half.begin(), w.half.end()));
  half.options.allow_computed = false;
  CodeMap full;
  for (const auto &[code, unit] : w.full) full[code] = unit;
  return {
      {tlb::cls::kHalfWidth, "UNICODE HALF WIDTH", lookup_body(half)},
      {tlb::cls::kFullWidth, "UNICODE FULL WIDTH",
       lookup_body(char_lookup(tlb::out::kUnit16, EntryStyle::kUnit16, std::move(full)))},
  };
}

// Width maps of the VMBCS row, character by character: a VMBCS character
// maps to one character, so voiced kana are neither split nor joined here.
std::vector<ClassTable> vmbcs_width_tables(const VmbcsModel &vmbcs) {
  const WidthMaps &w = width_maps();
  CodeMap half, full;
  for (const auto &[code, unit] : vmbcs.to_unicode) {
    // The source character's group is passed on as the preferred one for encoding the result.
    const uint8_t group = VmbcsModel::group_of_code(code);
    const auto h = w.half.find(unit);
    // A value above 0xFFFF holds two units, and the cast below would lose one of them. Such a
    // character gets no entry and so is copied unchanged.
    if (h != w.half.end() && h->second <= 0xFFFF && h->second != unit)
      half[code] = vmbcs.encode_preferring(static_cast<uint16_t>(h->second), group);
    const auto f = w.full.find(unit);
    if (f != w.full.end() && f->second != unit) full[code] = vmbcs.encode_preferring(f->second, group);
  }
  return {
      {tlb::cls::kHalfWidth, "VMBCS HALF WIDTH",
       lookup_body(char_lookup(tlb::out::kVmbcs1, EntryStyle::kBytes, std::move(half)))},
      {tlb::cls::kFullWidth, "VMBCS FULL WIDTH",
       lookup_body(char_lookup(tlb::out::kVmbcs1, EntryStyle::kBytes, std::move(full)))},
  };
}

}  // namespace

CollationHeader collation_header() {
  CollationHeader h;
  const size_t base = tlb::th::kCompare;
  // The tlb::cmp offsets count from the same origin as kCompare, while `compare` starts at
  // kCompare itself, hence the subtraction. Bit numbers count from one: 14 stands for 1 << 13,
  // which is 0x2000.
  const auto set = [&](size_t offset, uint8_t v) { h.compare[offset - base] = v; };
  set(tlb::cmp::kBitM1, 1);    // 0x1
  set(tlb::cmp::kBitM2, 2);    // 0x2
  set(tlb::cmp::kFlags, 0x1);  // M3 and M4 always ignored
  set(tlb::cmp::kBitM3, 16);   // 0x8000
  set(tlb::cmp::kBitM4, 15);   // 0x4000
  set(tlb::cmp::kBitM5, 14);   // 0x2000
  set(tlb::cmp::kBitM6, 13);   // 0x1000
  set(tlb::cmp::kM7ShiftLeft, 16);
  set(tlb::cmp::kM7ShiftRight, 0);
  return h;
}

std::vector<ClassTable> unicode_class_tables() {
  std::vector<ClassTable> out;
  for (const CharMapping &m : char_mappings()) {
    CodeMap map;
    // The counter is wider than a unit on purpose: a 16-bit one would wrap after 0xFFFF and the
    // loop would not end.
    for (uint32_t u = 1; u <= 0xFFFF; ++u) {
      const uint16_t r = m.fn(static_cast<uint16_t>(u));
      if (r != u) map[u] = r;
    }
    out.push_back({m.table_class, std::string("UNICODE ") + m.what,
                   lookup_body(char_lookup(tlb::out::kUnit16, EntryStyle::kUnit16, std::move(map)))});
  }
  CodeMap props, words;
  CollationHeader header = collation_header();
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const uint32_t p = property_word(static_cast<uint16_t>(u));
    // Zero words are left out, so a character without properties is reported as not found.
    if (p) props[u] = p;
    // Unlike properties, collation words are stored for each unit, zero or not. Those of units 1
    // to 255 are also placed in the header, indexed by the unit, and must match the table's
    // entries.
    words[u] = collation_word(static_cast<uint16_t>(u));
    if (u < 256) header.direct[u] = words[u];
  }
  for (ClassTable &t : unicode_width_tables()) out.push_back(std::move(t));
  out.push_back({tlb::cls::kProperties, "UNICODE PROPERTIES", lookup_body(word_lookup(std::move(props)))});
  out.push_back({tlb::cls::kCollation, "UNICODE COLLATION",
                 collation_body(word_lookup(std::move(words)), header)});
  return out;
}

std::vector<ClassTable> vmbcs_class_tables(const VmbcsModel &vmbcs) {
  std::vector<ClassTable> out;
  for (const CharMapping &m : char_mappings()) {
    CodeMap map;
    for (const auto &[code, unit] : vmbcs.to_unicode) {
      const uint16_t r = m.fn(unit);
      // The comparison is between units but the key is the code, so two codes for the same unit
      // each get an entry, each preferring its own group.
      if (r != unit) map[code] = vmbcs.encode_preferring(r, VmbcsModel::group_of_code(code));
    }
    out.push_back({m.table_class, std::string("VMBCS ") + m.what,
                   lookup_body(char_lookup(tlb::out::kVmbcs1, EntryStyle::kBytes, std::move(map)))});
  }
  CodeMap props, words;
  CollationHeader header = collation_header();
  for (const auto &[code, unit] : vmbcs.to_unicode) {
    const uint32_t p = property_word(unit);
    if (p) props[code] = p;
    words[code] = collation_word(unit);
    // Here the index is the VMBCS code, not the unit behind it.
    if (code < 256) header.direct[code] = words[code];
  }
  for (ClassTable &t : vmbcs_width_tables(vmbcs)) out.push_back(std::move(t));
  out.push_back({tlb::cls::kProperties, "VMBCS PROPERTIES", lookup_body(word_lookup(std::move(props)))});
  out.push_back({tlb::cls::kCollation, "VMBCS COLLATION",
                 collation_body(word_lookup(std::move(words)), header)});
  return out;
}

}  // namespace tlbc
}  // namespace gw
