// The comparison masks of a session, derived when it opens from the header
// of its class 4 (collation) table, or defaults without one.  The
// comparison functions read them.
#pragma once

#include <cstdint>

namespace xs {

struct CompareMasks {
    uint32_t m[8];  // M1..M7 in m[1]..m[7]; m[0] unused
    uint32_t lowBoundA, highBoundA, boundB;
    uint32_t extra1, extra2, japaneseGroup;
    uint32_t c1, c2, c3, call, cextra;
    bool ignoreM3M4;    // M3 and M4 are always removed
    bool directArray;   // the direct word array may be used
    bool skipFlags;     // the skip flags of the comparison are in force
};

// `collation` is the class 4 body or null; `hasClass5or16` whether the
// session holds a class 5 or class 16 table.
CompareMasks derive_masks(const uint8_t *collation, bool hasClass5or16);

}  // namespace xs
