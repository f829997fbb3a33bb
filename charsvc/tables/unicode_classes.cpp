/*
 * Answers questions about one UCS-2 unit at a time from ICU's character data: its case partner,
 * its base without accents, its property bits and its collation word. The functions keep no state
 * and can be called in any order. Accent stripping and collation both work on the decomposed form
 * and use the same test for trailing marks, so they agree on what counts as an accent. An ICU
 * normalizer failure is thrown as a runtime_error.
 */
#include "unicode_classes.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace gw {
namespace tlbc {

namespace {

// A mapping that does not fit in 16 bits gives the fallback instead of being cut to its low half.
uint16_t bmp_or(UChar32 c, uint16_t fallback) {
  return c >= 0 && c <= 0xFFFF ? static_cast<uint16_t>(c) : fallback;
}

// ICU owns the shared instance, so callers must not delete it.
const icu::Normalizer2 &normalizer(bool compatibility) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *n = compatibility ? icu::Normalizer2::getNFKDInstance(status)
                                            : icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU normalizer unavailable");
  return *n;
}

icu::UnicodeString decompose(uint16_t u, bool compatibility) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString d = normalizer(compatibility).normalize(icu::UnicodeString(static_cast<UChar>(u)), status);
  if (U_FAILURE(status)) throw std::runtime_error("normalisation failed");
  return d;
}

// Works on UTF-16 units, so a surrogate counts as no mark. With nothing after `from` the answer is
// true, which is why callers check the length first.
bool all_marks(const icu::UnicodeString &s, int32_t from) {
  for (int32_t i = from; i < s.length(); ++i)
    if (u_charType(s.charAt(i)) != U_NON_SPACING_MARK) return false;
  return true;
}

}  // namespace

uint16_t to_upper(uint16_t u) { return bmp_or(u_toupper(u), u); }
uint16_t to_lower(uint16_t u) { return bmp_or(u_tolower(u), u); }

uint16_t strip_accents(uint16_t u) {
  const icu::UnicodeString d = decompose(u, false);
  // U+00E9 decomposes to 0065 0301 and gives 0065. A Hangul syllable splits into letters, not
  // marks, and stays whole.
  if (d.length() < 2 || !all_marks(d, 1)) return u;
  return d.charAt(0);
}

uint32_t property_word(uint16_t u) {
  uint32_t w = 0;
  switch (u_charType(u)) {
    case U_MATH_SYMBOL: w |= prop::kArithmetic; break;
    case U_START_PUNCTUATION:
    case U_INITIAL_PUNCTUATION: w |= prop::kOpenPunctuation | prop::kOpening; break;
    case U_END_PUNCTUATION:
    case U_FINAL_PUNCTUATION: w |= prop::kPunctuation | prop::kClosing; break;
    case U_DASH_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION: w |= prop::kPunctuation; break;
    case U_DECIMAL_DIGIT_NUMBER: w |= prop::kDigit; break;
    case U_OTHER_LETTER:
    case U_MODIFIER_LETTER: w |= prop::kOtherLetter; break;
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK: w |= prop::kNonSpacingMark; break;
    case U_COMBINING_SPACING_MARK: w |= prop::kSpacingMark; break;
    default: break;
  }
  if (u_hasBinaryProperty(u, UCHAR_LOWERCASE)) w |= prop::kLower;
  // Titlecase letters such as U+01C5 lack the Uppercase property, so the category is tested too.
  if (u_hasBinaryProperty(u, UCHAR_UPPERCASE) || u_charType(u) == U_TITLECASE_LETTER)
    w |= prop::kUpper;
  if (u_hasBinaryProperty(u, UCHAR_WHITE_SPACE)) w |= prop::kSpace;
  // Line breaking adds bits the category misses: a comma has kPunctuation from above and gains
  // kClosing here, 0x2008 in all.
  switch (u_getIntPropertyValue(u, UCHAR_LINE_BREAK)) {
    case U_LB_OPEN_PUNCTUATION: w |= prop::kOpening; break;
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
    case U_LB_EXCLAMATION:
    case U_LB_INFIX_NUMERIC:
    case U_LB_NONSTARTER: w |= prop::kClosing; break;
    default: break;
  }
  switch (u_getIntPropertyValue(u, UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_FULLWIDTH:
    case U_EA_WIDE: w |= prop::kFullWidth; break;
    case U_EA_HALFWIDTH: w |= prop::kHalfWidth; break;
    default: break;
  }
  const auto bidi = u_charDirection(u);
  if (bidi == U_RIGHT_TO_LEFT || bidi == U_RIGHT_TO_LEFT_ARABIC) w |= prop::kRightToLeft;
  return w;
}

// The primary weight is the upper-case form of the character's base (its
// first character after compatibility decomposition), so that case, accent
// and width differences fall to the low bits the comparison masks remove.
uint32_t collation_word(uint16_t u) {
  const icu::UnicodeString canonical = decompose(u, false);
  const icu::UnicodeString compat = decompose(u, true);
  const uint16_t base = compat.length() > 0 ? compat.charAt(0) : u;
  uint32_t w = static_cast<uint32_t>(to_upper(base)) << 16;
  // Accents split the same way in both forms, so only a compatibility mapping makes them differ.
  // U+00E9 gives 0x00452001, full-width U+FF41 gives 0x00411001.
  if (compat != canonical) w |= coll::kWidth;
  if (canonical.length() > 1 && all_marks(canonical, 1)) w |= coll::kAccent;
  if (u_hasBinaryProperty(u, UCHAR_LOWERCASE)) w |= coll::kLower;
  if (u_hasBinaryProperty(u, UCHAR_UPPERCASE)) w |= coll::kUpper;
  return w;
}

}  // namespace tlbc
}  // namespace gw
