/*
 * Builds the table of kana and sound-mark pairs once, on first use, by asking ICU which candidate
 * pairs compose to a single character.
 */
#include "kana_pairs.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace gw {
namespace tlbc {

namespace {

char16_t combining_form(char16_t mark) {
  return (mark == 0x309A || mark == 0x309C || mark == 0xFF9F) ? 0x309A : 0x3099;
}

std::vector<KanaPair> make_pairs() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
  const icu::Normalizer2 *nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU normalizer unavailable");
  const char16_t marks[] = {0x3099, 0x309A, 0x309B, 0x309C, 0xFF9E, 0xFF9F};
  const struct {
    char16_t first, last;
  } kana[] = {{0x3041, 0x309F}, {0x30A1, 0x30FF}, {0xFF66, 0xFF9D}};
  std::vector<KanaPair> pairs;
  for (const auto &range : kana)
    for (char16_t k = range.first; k <= range.last; ++k)
      for (char16_t m : marks) {
        // NFKC folds a halfwidth kana to full width first, because NFC alone would leave it
        // unchanged and nothing would compose. U+FF76 becomes U+30AB, and with U+FF9E taken as
        // U+3099 the result is U+30AC.
        icu::UnicodeString base = nfkc->normalize(icu::UnicodeString(k), status);
        base.append(combining_form(m));
        const icu::UnicodeString composed = nfc->normalize(base, status);
        if (U_FAILURE(status)) throw std::runtime_error("normalisation failed");
        // A pair without a composed form stays longer than one unit and is left out.
        if (composed.length() == 1)
          pairs.push_back({k, m, static_cast<uint16_t>(composed.charAt(0))});
      }
  return pairs;
}

}  // namespace

const std::vector<KanaPair> &kana_pairs() {
  static const std::vector<KanaPair> pairs = make_pairs();
  return pairs;
}

}  // namespace tlbc
}  // namespace gw
