/*
 * Drives a GWSTREAM through its life with the flat GWStream calls: create, set, copy, read out and
 * free. The streams are plain structs on the stack, so a test that fills one gives the buffer back
 * with GWStreamFreeBuffer. An empty stream shares one static empty value, which the tests compare
 * by address to tell whether a buffer was allocated. GWSystemInit and GWSystemTerm bracket the
 * tests that measure text or share a buffer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/stream.h"
#include "gwapi.h"

namespace {

// Four zero bytes must follow the data, which also ends wide text. They lie beyond length, so the
// buffer has to be larger than the length it reports.
bool terminated(const GWSTREAM &s) {
    for (int i = 0; i < 4; ++i)
        if (s.buffer[s.length + i] != 0) return false;
    return true;
}

TEST(StreamBasics, CreateChecksArgumentsAndAllocatesByCapacityRule) {
    EXPECT_EQ(GWStreamCreate(nullptr, 0, 0, GWSTREAMFMT_VMBCS), 12808u);
    GWSTREAM s;
    // A fixed stream needs a maximum length; 0 gives it no size to allocate.
    EXPECT_EQ(GWStreamCreate(&s, 0, GWSTREAMF_FIXED, GWSTREAMFMT_VMBCS), 12303u);

    // With a fixed length the block exists from creation, while length is still 0.
    ASSERT_EQ(GWStreamCreate(&s, 20, GWSTREAMF_FIXED, GWSTREAMFMT_VMBCS), 0u);
    EXPECT_EQ(s.length, 0u);
    EXPECT_NE(s.buffer, gw::stream_empty_value());
    EXPECT_TRUE(GWStreamGetFlags(&s) & gw::kStreamPreallocated);
    GWStreamFreeBuffer(&s);

    ASSERT_EQ(GWStreamCreate(&s, 0, 0, GWSTREAMFMT_VMBCS), 0u);
    EXPECT_EQ(s.buffer, gw::stream_empty_value());
    GWStreamFreeBuffer(&s);
}

TEST(StreamBasics, SetHonoursMaximumLengthAndTruncation) {
    GWSTREAM s;
    ASSERT_EQ(GWStreamCreate(&s, 10, 0, GWSTREAMFMT_VMBCS), 0u);
    // Fifteen bytes exceed the limit of 10. Without the truncate flag nothing is stored, not even
    // the part that would fit.
    EXPECT_EQ(GWStreamSet(&s, GWSTREAMFMT_VMBCS, "abcdefghijklmno", 15), 12801u);
    EXPECT_EQ(s.length, 0u);
    GWStreamFreeBuffer(&s);

    ASSERT_EQ(GWStreamCreate(&s, 10, GWSTREAMF_TRUNCATE, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_EQ(GWStreamSet(&s, GWSTREAMFMT_VMBCS, "abcdefghijklmno", 15), 0u);
    EXPECT_EQ(std::string(s.buffer, s.length), "abcdefghij");
    EXPECT_TRUE(terminated(s));
    GWStreamFreeBuffer(&s);
}

TEST(StreamBasics, SetChecksFormatAndData) {
    // Measuring a terminated text asks the character services.
    GWSTREAM s{};
    EXPECT_EQ(GWStreamSet(&s, GWSTREAMFMT_VMBCS, "hello", 0xFFFFFFFFu), 0u);
    EXPECT_EQ(s.length, 0u);  // not measured before the runtime starts
    ASSERT_EQ(GWSystemInit(0), 0u);
    EXPECT_EQ(GWStreamSet(nullptr, GWSTREAMFMT_VMBCS, "a", 1), 12808u);
    EXPECT_EQ(GWStreamSet(&s, 0, "a", 1), 12300u);
    // Null data is an error only when a length is claimed; with length 0 it sets an empty value.
    EXPECT_EQ(GWStreamSet(&s, GWSTREAMFMT_VMBCS, nullptr, 1), 12301u);
    EXPECT_EQ(GWStreamSet(&s, GWSTREAMFMT_VMBCS, nullptr, 0), 0u);
    EXPECT_EQ(GWStreamSet(&s, GWSTREAMFMT_VMBCS, "hello", 0xFFFFFFFFu), 0u);
    EXPECT_EQ(s.length, 5u);
    // Wide text is measured up to a zero pair, not a single zero byte, and the length is in bytes:
    // "hi" gives 4.
    const char wide[] = {'h', 0, 'i', 0, 0, 0};
    EXPECT_EQ(GWStreamSet(&s, GWSTREAMFMT_UNICODE, wide, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(s.length, 4u);
    GWStreamFreeBuffer(&s);
    GWSystemTerm();
}

TEST(StreamBasics, GrowingAndShrinkingKeepsZeroTerminator) {
    GWSTREAM s{};
    std::string big(300, 'x');
    ASSERT_EQ(GWStreamSet(&s, GWSTREAMFMT_VMBCS, big.data(), 300), 0u);
    EXPECT_TRUE(terminated(s));
    ASSERT_EQ(GWStreamSet(&s, GWSTREAMFMT_VMBCS, "abc", 3), 0u);
    EXPECT_EQ(std::string(s.buffer, s.length), "abc");
    EXPECT_TRUE(terminated(s));
    // Setting from the stream's own buffer must not read freed memory.
    ASSERT_EQ(GWStreamSet(&s, GWSTREAMFMT_VMBCS, big.data(), 300), 0u);
    ASSERT_EQ(GWStreamSet(&s, GWSTREAMFMT_VMBCS, s.buffer + 290, 10), 0u);
    EXPECT_EQ(std::string(s.buffer, s.length), std::string(10, 'x'));
    GWStreamFreeBuffer(&s);
    // Freeing leaves the stream empty and pointing at the shared value, not at the released block.
    EXPECT_EQ(s.length, 0u);
    EXPECT_EQ(s.buffer, gw::stream_empty_value());
}

TEST(StreamBasics, CopyOwnsItsBufferAndNullSourceClears) {
    GWSTREAM a{}, b{};
    ASSERT_EQ(GWStreamCreate(&a, 50, GWSTREAMF_TRUNCATE, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_EQ(GWStreamSet(&a, GWSTREAMFMT_VMBCS, "copy me please", 14), 0u);
    ASSERT_EQ(GWStreamCopy(&b, &a), 0u);
    EXPECT_NE(a.buffer, b.buffer);
    EXPECT_EQ(std::string(b.buffer, b.length), "copy me please");
    // The copy takes over the limit and the public flags along with the bytes.
    EXPECT_EQ(b.maxLength, 50u);
    EXPECT_EQ(b.flags & gw::kStreamPublicMask, GWSTREAMF_TRUNCATE);
    ASSERT_EQ(GWStreamCopy(&b, nullptr), 0u);
    GWSTREAM zero{};
    // Copying from null clears the limit and flags too, down to all zero bytes, so b needs no free
    // afterwards.
    EXPECT_EQ(std::memcmp(&b, &zero, sizeof zero), 0);
    GWStreamFreeBuffer(&a);
}

TEST(StreamBasics, GetBufferNeverAnswersNullForAStream) {
    GWSTREAM s{};
    uint32_t format = 7;
    char *buffer = nullptr;
    // The zeroed stream has no buffer of its own, yet the caller gets a readable empty string.
    // Only a null stream yields a null buffer, and even that returns status 0.
    EXPECT_EQ(GWStreamGetBuffer(&s, &format, &buffer), 0u);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(format, 0u);
    EXPECT_EQ(GWStreamGetBuffer(nullptr, &format, &buffer), 0u);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(GWStreamGetLength(nullptr), 0u);
}

// A copy whose source is a view of the destination's own buffer must read
// the bytes before the destination lets go of them.
TEST(StreamBasics, CopyFromAViewOfTheDestination) {
    ASSERT_EQ(GWSystemInit(0), 0u);
    GWSTREAM d{}, view{};
    const std::string text(40, 'v');
    ASSERT_EQ(GWStreamSet(&d, GWSTREAMFMT_VMBCS, text.data(), 40), 0u);
    // Sharing makes view point into d's buffer, so the copy below has the same bytes as source and
    // destination.
    ASSERT_EQ(GWStreamConvert(&view, &d, GWCONVF_SHARE, 0, nullptr, nullptr), 0u);
    ASSERT_EQ(view.buffer, d.buffer);
    ASSERT_EQ(GWStreamCopy(&d, &view), 0u);
    EXPECT_EQ(std::string(d.buffer, d.length), text);
    // The result must own its bytes; a borrowed bit carried over from view would leave d without
    // an owner.
    EXPECT_FALSE(GWStreamGetFlags(&d) & gw::kStreamBorrowed);
    GWStreamFreeBuffer(&d);
    GWSystemTerm();
}

}  // namespace
