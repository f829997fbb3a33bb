/*
 * Turns the header bytes of a collation body into the masks and bounds of CompareMasks, starting
 * from fixed defaults that stay when there is no body. The single masks must be settled first,
 * because c1, c2, c3 and call are OR-ed together from them at the end. Nothing here checks the
 * length of the body, so the caller must pass a complete header.
 */
#include "compare_masks.h"

#include "tlb_format.h"

namespace xs {

using namespace gw::tlb;

namespace {

// Bits are numbered from 1 and 0 means no bit: 16 gives 0x8000, and 33 wraps round to 0x1.
uint32_t bit_named(uint8_t number) { return number ? 1u << ((number - 1) % 32) : 0; }

}  // namespace

CompareMasks derive_masks(const uint8_t *collation, bool hasClass5or16) {
    CompareMasks k = {};
    k.m[1] = 0x1;
    k.m[2] = 0x2;
    k.m[3] = 0x8000;
    k.m[4] = 0x4000;
    k.m[5] = 0x2000;
    k.m[6] = 0x1000;
    k.m[7] = 0xFFFF0000;
    k.lowBoundA = 0x30000000;
    k.highBoundA = 0x39FFFFFF;
    k.boundB = 0x4FF00000;
    k.ignoreM3M4 = true;
    k.directArray = true;
    if (collation) {
        const uint8_t *b = collation;
        k.m[1] = bit_named(b[cmp::kBitM1]);
        k.m[2] = bit_named(b[cmp::kBitM2]);
        k.m[3] = bit_named(b[cmp::kBitM3]);
        k.m[4] = bit_named(b[cmp::kBitM4]);
        k.m[5] = bit_named(b[cmp::kBitM5]);
        k.m[6] = bit_named(b[cmp::kBitM6]);
        // Shifts of 16 left and 0 right give 0xFFFF0000, the same as the default.
        k.m[7] = (0xFFFFFFFFu << (b[cmp::kM7ShiftLeft] % 32)) >> (b[cmp::kM7ShiftRight] % 32);
        if (b[cmp::kLowBoundA]) k.lowBoundA = static_cast<uint32_t>(b[cmp::kLowBoundA]) << 24;
        // The bound includes its whole top byte: 0x39 gives 0x39FFFFFF. A zero byte keeps the
        // default.
        if (b[cmp::kHighBoundA]) k.highBoundA = (static_cast<uint32_t>(b[cmp::kHighBoundA]) << 24) + 0xFFFFFF;
        if (b[cmp::kBoundB]) k.boundB = static_cast<uint32_t>(b[cmp::kBoundB]) << 24;
        if (b[cmp::kExtraGroups]) {
            k.extra1 = 3;
            k.extra2 = 60;
        }
        k.japaneseGroup = b[cmp::kJapaneseGroup];
        const uint8_t flags = b[cmp::kFlags];
        k.ignoreM3M4 = flags & 0x1;
        k.directArray = !(flags & 0x2);
        k.skipFlags = flags & 0x4;
        k.cextra = b[cmp::kExtraGroups] | k.extra1;
    }
    if (!hasClass5or16) k.ignoreM3M4 = true;
    k.c1 = k.m[1] | k.m[2];
    k.c2 = k.m[5] | k.m[6] | k.extra1;
    k.c3 = k.m[3] | k.m[4];
    k.call = k.m[7] | k.m[5] | k.m[6] | k.m[1] | k.m[2] | k.m[3] | k.m[4] | k.extra2;
    return k;
}

}  // namespace xs
