/*
 * Finds a character set's mapping by trial. The byte sequences its code form allows are listed in
 * a fixed order and each is decoded through the set's codec; those that give a single non-zero BMP
 * character form the forward map. The reverse map is then built from the units found, by asking
 * the same codec to encode each of them.
 */
#include "charset_map.h"

#include <functional>
#include <string>

#include "codec.h"

namespace gw {
namespace tlbc {

namespace {

// The length is passed along because the number alone cannot carry it: 0x8140 with length 2 gives
// the bytes 81 40.
std::string bytes_of(uint32_t code, int length) {
  std::string s;
  for (int i = length - 1; i >= 0; --i)
    s.push_back(static_cast<char>((code >> (8 * i)) & 0xFF));
  return s;
}

// Inverse of bytes_of. It reads the bytes as unsigned so that 0x81 is not sign-extended, and it
// holds four bytes at most; a longer string would lose its first ones.
uint32_t code_of(const std::string &bytes) {
  uint32_t code = 0;
  for (unsigned char b : bytes) code = (code << 8) | b;
  return code;
}

// Calls `visit(code, length)` for every candidate sequence of the form.
void for_each_candidate(CodeForm form,
                        const std::function<void(uint32_t, int)> &visit) {
  // Both ranges are inclusive, and the prefix fills the upper two bytes: prefix 0x8EA2 with lead
  // 0xA1 and trail 0xA1 gives 0x8EA2A1A1.
  const auto pairs = [&](uint32_t lead_lo, uint32_t lead_hi, uint32_t trail_lo,
                         uint32_t trail_hi, uint32_t prefix, int length) {
    for (uint32_t l = lead_lo; l <= lead_hi; ++l)
      for (uint32_t t = trail_lo; t <= trail_hi; ++t)
        visit((prefix << 16) | (l << 8) | t, length);
  };
  switch (form) {
    case CodeForm::kSingleByte:
      for (uint32_t b = 1; b <= 0xFF; ++b) visit(b, 1);
      return;
    case CodeForm::kLeadJapanese:
    case CodeForm::kLeadFarEast:
      for (uint32_t b = 1; b <= 0xFF; ++b) {
        if (!is_lead_byte(form, static_cast<uint8_t>(b))) {
          visit(b, 1);
          continue;
        }
        // The trail range is deliberately wide; pairs that the set does not define are dropped
        // when the codec refuses them.
        for (uint32_t t = 0x21; t <= 0xFE; ++t) visit((b << 8) | t, 2);
      }
      return;
    case CodeForm::kEucJapanese:
      for (uint32_t b = 1; b <= 0xA0; ++b)
        if (b != 0x8E) visit(b, 1);
      pairs(0x8E, 0x8E, 0xA1, 0xFE, 0, 2);
      pairs(0xA1, 0xFE, 0xA1, 0xFE, 0, 2);
      return;
    case CodeForm::kEucTaiwan:
      // Control bytes decode alone for the direction into the set; a
      // reader of this form never takes them as characters.
      for (uint32_t b = 1; b <= 0x7F; ++b) visit(b, 1);
      pairs(0xA1, 0xFE, 0xA1, 0xFE, 0, 2);
      for (uint32_t plane = 0xA2; plane <= 0xB0; ++plane)
        pairs(0xA1, 0xFE, 0xA1, 0xFE, 0x8E00 | plane, 4);
      return;
    case CodeForm::kTwoFrom40:
      for (uint32_t b = 1; b <= 0x3F; ++b) visit(b, 1);
      for (uint32_t b = 0x40; b <= 0x7F; ++b) visit(b, 1);  // ASCII, copied
      pairs(0x81, 0xFE, 0x41, 0xFE, 0, 2);
      return;
  }
}

}  // namespace

bool is_lead_byte(CodeForm form, uint8_t b) {
  switch (form) {
    case CodeForm::kLeadJapanese:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case CodeForm::kLeadFarEast:
      return b >= 0x81 && b <= 0xFE;
    default:
      return false;
  }
}

CharsetMap read_charset(const Charset &cs) {
  std::unique_ptr<Codec> codec = open_codec(cs);
  CharsetMap map;
  std::map<uint16_t, uint32_t> lowest;
  for_each_candidate(cs.form, [&](uint32_t code, int length) {
    char32_t c = 0;
    if (!codec->decode(bytes_of(code, length), c)) return;
    if (c == 0 || c > 0xFFFF) return;
    const auto unit = static_cast<uint16_t>(c);
    map.to_unicode.emplace(code, unit);
    lowest.emplace(unit, code);  // first seen is the lowest code
  });
  for (const auto &[unit, low] : lowest) {
    std::string written;
    uint32_t code = low;
    // The converter's own choice counts only if it is a code found above that maps to the same
    // unit, so each reverse entry survives a round trip.
    if (codec->encode(unit, written) && written.size() <= 4) {
      const uint32_t preferred = code_of(written);
      auto it = map.to_unicode.find(preferred);
      if (it != map.to_unicode.end() && it->second == unit) code = preferred;
    }
    map.from_unicode.emplace(unit, code);
  }
  return map;
}

}  // namespace tlbc
}  // namespace gw
