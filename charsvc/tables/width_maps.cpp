#include "width_maps.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <stdexcept>

#include "kana_pairs.h"

namespace gw {
namespace tlbc {

namespace {

// The one character a <narrow> or <wide> character stands for, or 0.
uint16_t width_base(uint16_t u, UDecompositionType type) {
  if (u_getIntPropertyValue(u, UCHAR_DECOMPOSITION_TYPE) != type) return 0;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU normalizer unavailable");
  icu::UnicodeString raw;
  if (!nfkc->getRawDecomposition(u, raw) || raw.length() != 1) return 0;
  return static_cast<uint16_t>(raw.charAt(0));
}

WidthMaps build() {
  WidthMaps m;
  std::map<uint16_t, uint16_t> narrow_of, wide_of;  // base -> its first narrow / wide form
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const uint16_t unit = static_cast<uint16_t>(u);
    if (const uint16_t base = width_base(unit, U_DT_WIDE)) {
      m.half[u] = base;
      wide_of.emplace(base, unit);
    }
    if (const uint16_t base = width_base(unit, U_DT_NARROW)) {
      m.full[u] = base;
      narrow_of.emplace(base, unit);
    }
  }
  // The other direction: a character with a narrow form is made half
  // width, one with a wide form full width, unless it is a form itself.
  for (const auto &[base, narrow] : narrow_of) m.half.emplace(base, narrow);
  for (const auto &[base, wide] : wide_of) m.full.emplace(base, wide);

  // A voiced kana has no half-width character of its own: it becomes the
  // half-width kana and the half-width mark.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU normalizer unavailable");
  for (uint32_t u = 0x3040; u <= 0x30FF; ++u) {
    icu::UnicodeString d;
    if (m.half.count(u) || !nfd->getDecomposition(static_cast<UChar32>(u), d) || d.length() != 2) continue;
    const auto kana = narrow_of.find(static_cast<uint16_t>(d.charAt(0)));
    const auto mark = narrow_of.find(static_cast<uint16_t>(d.charAt(1)));
    if (kana != narrow_of.end() && mark != narrow_of.end())
      m.half[u] = (static_cast<uint32_t>(kana->second) << 16) | mark->second;
  }
  // And a half-width kana followed by a sound mark, read as one code,
  // becomes the one full-width character they make.
  for (const KanaPair &p : kana_pairs())
    if (p.halfwidth() || p.mark >= 0xFF00) m.full[p.code()] = p.composed;
  return m;
}

}  // namespace

const WidthMaps &width_maps() {
  static const WidthMaps maps = build();
  return maps;
}

}  // namespace tlbc
}  // namespace gw
