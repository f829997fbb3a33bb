// What the Unicode character database (through ICU) says about one UCS-2
// unit, in the forms the case, property, accent and collation tables hold.
#pragma once

#include <cstdint>

namespace gw {
namespace tlbc {

// Property word bits of class 13 tables.
namespace prop {
constexpr uint32_t kArithmetic = 0x1;
constexpr uint32_t kPunctuation = 0x8;
constexpr uint32_t kOpening = 0x10;        // must not end a line
constexpr uint32_t kFullWidth = 0x40;
constexpr uint32_t kHalfWidth = 0x80;
constexpr uint32_t kOtherLetter = 0x100;   // a letter without case
constexpr uint32_t kLower = 0x200;
constexpr uint32_t kDigit = 0x400;
constexpr uint32_t kOpenPunctuation = 0x800;
constexpr uint32_t kSpace = 0x1000;
constexpr uint32_t kClosing = 0x2000;      // must not start a line
constexpr uint32_t kUpper = 0x4000;
constexpr uint32_t kNonSpacingMark = 0x8000;
constexpr uint32_t kSpacingMark = 0x10000;
constexpr uint32_t kRightToLeft = 0x20000;
}  // namespace prop

// Collation words: the primary weight in the high 16 bits, then marks.
namespace coll {
constexpr uint32_t kLower = 0x1;    // M1
constexpr uint32_t kUpper = 0x2;    // M2
constexpr uint32_t kWidth = 0x1000;   // M6: a compatibility variant
constexpr uint32_t kAccent = 0x2000;  // M5: carries diacritics
}  // namespace coll

uint16_t to_upper(uint16_t u);  // simple mapping within the BMP, else u
uint16_t to_lower(uint16_t u);
uint16_t strip_accents(uint16_t u);  // the base of a letter with marks, else u
uint32_t property_word(uint16_t u);
uint32_t collation_word(uint16_t u);

}  // namespace tlbc
}  // namespace gw
