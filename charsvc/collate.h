// The collation comparison of two strings of a session's character set:
// collation words from the session's class 4 table (or fixed words without
// one), masked by the comparison flags, compared in order.
#pragma once

#include <cstdint>

#include "compare_masks.h"
#include "status.h"

struct xsTXTStrSession;

namespace xs {

// Comparison flags.
namespace cmpflag {
constexpr uint32_t kIgnoreCase = 0x1;        // remove C1 (M1, M2)
constexpr uint32_t kIgnoreAccents = 0x2;     // remove C2 (M5, M6, E1)
constexpr uint32_t kKeepCombined = 0x4;      // keep only CALL
constexpr uint32_t kDigitsAfter = 0x8;       // words in [low A, high A] get bound B added
constexpr uint32_t kIgnoreTerminator = 0x10; // a zero unit does not end a string of given length
constexpr uint32_t kNoExtra = 0x20;          // the mask starts without CEXTRA
constexpr uint32_t kSkipSeparators = 0x40;   // skip spaces, apostrophes and hyphens
constexpr uint32_t kJapanese = 0x80;         // remove the Japanese group (locale JPja)
constexpr uint32_t kSkipWidth = 0x200;       // skip characters whose word has 0x1000
constexpr uint32_t kSkipAccent = 0x400;      // skip characters whose word has 0x2000
constexpr uint32_t kLengthsInBytes = 0x4000; // Unicode lengths are bytes
constexpr uint32_t kNoModule = 0x8000;       // do not hand the comparison to a module
}  // namespace cmpflag

// The mask the flags leave of all bits.
uint32_t narrowed_mask(const CompareMasks &masks, const char locale[4], uint32_t flags);

// Compares two strings of the session's set.  Lengths count units for a
// Unicode session (bytes with flag 0x4000) and bytes otherwise; a negative
// length means none (the string ends at its terminator).  `result` gets -1,
// 0 or 1.  A conversion module of the class 4 table compares instead unless
// flag 0x8000 is given.
Status collate(xsTXTStrSession *session, const void *first, const void *second, int32_t firstLength,
               int32_t secondLength, uint32_t flags, int16_t &result);

}  // namespace xs
