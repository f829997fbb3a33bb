/*
 * Exercises the allocation calls at their edges: size zero, a null block, growth, and memory that
 * held other bytes before. Blocks pass in both directions between these calls and the C heap's
 * malloc and free, so the two have to stay one allocator.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "gwapi.h"

namespace {

TEST(Memory, ZeroSizeStillGivesAFreeableBlock) {
    void *a = GWMemAlloc(0);
    ASSERT_NE(a, nullptr);
    static_cast<char *>(a)[0] = 'x';  // one byte is usable
    std::free(a);                     // blocks are the C heap's

    char *c = static_cast<char *>(GWMemCalloc(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c[0], 0);
    GWMemFree(c);
    GWMemFree(nullptr);  // ignored
}

TEST(Memory, CallocIsZeroFilledEvenOverReusedMemory) {
    constexpr size_t kSize = 200;
    void *dirty = std::malloc(kSize);
    ASSERT_NE(dirty, nullptr);
    // Leaves a nonzero pattern in a block of the same size, which the heap may well hand out
    // again; fresh pages could read as zero without any clearing.
    std::memset(dirty, 0xAA, kSize);
    std::free(dirty);

    unsigned char *block = static_cast<unsigned char *>(GWMemCalloc(kSize));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < kSize; ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
    GWMemFree(block);
}

TEST(Memory, ReallocKeepsContentsAndHandlesNullAndZero) {
    EXPECT_EQ(GWMemRealloc(nullptr, 0, 16), nullptr);

    char *block = static_cast<char *>(std::malloc(16));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "0123456789abcdef", 16);
    block = static_cast<char *>(GWMemRealloc(block, 16, 64 * 1024));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "0123456789abcdef", 16), 0);
    block[64 * 1024 - 1] = 'z';  // the whole new size is usable

    block = static_cast<char *>(GWMemRealloc(block, 64 * 1024, 0));
    ASSERT_NE(block, nullptr);  // new size 0 counts as 1
    // Only this byte survives the shrink to one, so the other fifteen are not compared.
    EXPECT_EQ(block[0], '0');
    GWMemFree(block);
}

}  // namespace
