/*
 * Checks how a stream's buffer is sized, resized and reported when flags change or callers ask for
 * raw space. The tests look at the flags word directly, because its internal preallocated and
 * borrowed bits decide whether a length change can stay in place, must reallocate or is refused.
 * Several compare buffer addresses to tell these cases apart. The Stream helper from the fixture
 * holds each stream, and StreamOps is used where a view has to be made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/stream.h"
#include "gwapi.h"
#include "stream_fixture.h"

namespace {

using streamtest::Stream;
using streamtest::StreamOps;
using streamtest::terminated;

TEST(StreamBuffer, SetFlagsChecksAndKeepsInternalBits) {
    EXPECT_EQ(GWStreamSetFlags(nullptr, 0), 12808u);
    Stream s;
    EXPECT_EQ(GWStreamSetFlags(&s.s, GWSTREAMF_FIXED), 12303u);  // no maximum length
    // A small maximum length is enough to preallocate, even without the fixed flag.
    ASSERT_EQ(GWStreamCreate(&s.s, 5, 0, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_TRUE(s.s.flags & gw::kStreamPreallocated);
    // Internal bits in the argument are not taken; the stream's own stay.
    ASSERT_EQ(GWStreamSetFlags(&s.s, GWSTREAMF_NOCASE | gw::kStreamBorrowed), 0u);
    EXPECT_EQ(s.s.flags, GWSTREAMF_NOCASE | gw::kStreamPreallocated);
}

TEST(StreamBuffer, SettingFixedAllocatesTheWholeLength) {
    Stream s;
    ASSERT_EQ(GWStreamCreate(&s.s, 20, 0, GWSTREAMFMT_VMBCS), 0u);
    const std::string fifteen = "fifteen bytes!!";
    ASSERT_EQ(GWStreamSet(&s.s, GWSTREAMFMT_VMBCS, fifteen.data(), 15), 0u);
    // The flag is turned on over 15 stored bytes, which must survive whatever happens to the
    // block.
    ASSERT_EQ(GWStreamSetFlags(&s.s, GWSTREAMF_FIXED), 0u);
    EXPECT_TRUE(s.s.flags & gw::kStreamPreallocated);
    EXPECT_EQ(s.bytes(), fifteen);
    // Growing to the fixed length now only changes the length word.
    char *before = s.s.buffer;
    const std::string twenty(20, 'z');
    ASSERT_EQ(GWStreamSet(&s.s, GWSTREAMFMT_VMBCS, twenty.data(), 20), 0u);
    EXPECT_EQ(s.s.buffer, before);
    EXPECT_EQ(s.bytes(), twenty);
    // At the full 20 bytes the terminator still has to fit, so the block is larger than the
    // maximum length.
    EXPECT_TRUE(terminated(s.s));
}

TEST(StreamBuffer, ClearingFixedShrinksAndLaterGrowthReallocates) {
    Stream s;
    ASSERT_EQ(GWStreamCreate(&s.s, 40, GWSTREAMF_FIXED, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_EQ(GWStreamSet(&s.s, GWSTREAMFMT_VMBCS, "hello", 5), 0u);
    // Giving up the fixed length also drops the preallocated bit, while the five stored bytes
    // stay.
    ASSERT_EQ(GWStreamSetFlags(&s.s, 0), 0u);
    EXPECT_FALSE(s.s.flags & gw::kStreamPreallocated);
    EXPECT_EQ(s.bytes(), "hello");
    EXPECT_TRUE(terminated(s.s));
    // 33 bytes are within the limit of 40 but more than the five kept. If the stream still counted
    // as preallocated, this set would change only the length and could write past the shrunken
    // block.
    const std::string longer(33, 'q');
    ASSERT_EQ(GWStreamSet(&s.s, GWSTREAMFMT_VMBCS, longer.data(), 33), 0u);
    EXPECT_EQ(s.bytes(), longer);
    EXPECT_TRUE(terminated(s.s));
}

TEST(StreamBuffer, AllocBufferSizesAndReportsTheGrantedLength) {
    // The outputs start with junk values to show that a failed call clears them.
    char *buffer = reinterpret_cast<char *>(1);
    uint32_t granted = 7;
    EXPECT_EQ(GWStreamAllocBuffer(nullptr, GWSTREAMFMT_BLOB, 3, &buffer, &granted), 12808u);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(granted, 0u);
    Stream s;
    EXPECT_EQ(GWStreamAllocBuffer(&s.s, 0, 3, &buffer, &granted), 12300u);

    ASSERT_EQ(GWStreamCreate(&s.s, 10, 0, GWSTREAMFMT_VMBCS), 0u);
    EXPECT_EQ(GWStreamAllocBuffer(&s.s, GWSTREAMFMT_BLOB, 15, &buffer, &granted), 12801u);
    EXPECT_EQ(buffer, nullptr);
    // A refused request leaves the old format in place.
    EXPECT_EQ(s.s.format, GWSTREAMFMT_VMBCS);

    ASSERT_EQ(GWStreamSetFlags(&s.s, GWSTREAMF_TRUNCATE), 0u);
    ASSERT_EQ(GWStreamAllocBuffer(&s.s, GWSTREAMFMT_BLOB, 15, &buffer, &granted), 0u);
    // The caller must write no more than the granted length: 15 were asked for, but truncation cut
    // that to 10.
    EXPECT_EQ(granted, 10u);
    EXPECT_EQ(buffer, s.s.buffer);
    EXPECT_EQ(s.s.format, GWSTREAMFMT_BLOB);
    std::memcpy(buffer, "0123456789", 10);
    EXPECT_EQ(s.bytes(), "0123456789");
    // The terminator is in place without the caller writing it; the memcpy above covers just the
    // ten data bytes.
    EXPECT_TRUE(terminated(s.s));
}

TEST(StreamBuffer, ReallocBufferKeepsDataAndRefusesWhatItCannotResize) {
    char *buffer = reinterpret_cast<char *>(1);
    EXPECT_EQ(GWStreamReallocBuffer(nullptr, 3, &buffer), 12808u);
    EXPECT_EQ(buffer, nullptr);

    Stream s(GWSTREAMFMT_VMBCS, "abc");
    ASSERT_EQ(GWStreamReallocBuffer(&s.s, 300, &buffer), 0u);
    EXPECT_EQ(buffer, s.s.buffer);
    EXPECT_EQ(s.s.length, 300u);
    // Just the first three bytes are compared, since the caller is expected to fill the grown
    // part.
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_TRUE(terminated(s.s));
    ASSERT_EQ(GWStreamReallocBuffer(&s.s, 2, &buffer), 0u);
    EXPECT_EQ(s.bytes(), "ab");
    EXPECT_TRUE(terminated(s.s));

    // A stream of length 0 gets a fresh buffer.
    Stream empty;
    ASSERT_EQ(GWStreamReallocBuffer(&empty.s, 4, &buffer), 0u);
    EXPECT_NE(buffer, gw::stream_empty_value());
    EXPECT_EQ(empty.s.length, 4u);
    EXPECT_TRUE(terminated(empty.s));

    // Preallocated: only the length changes; the maximum length is a limit.
    Stream small;
    ASSERT_EQ(GWStreamCreate(&small.s, 8, 0, GWSTREAMFMT_VMBCS), 0u);
    char *block = small.s.buffer;
    ASSERT_EQ(GWStreamReallocBuffer(&small.s, 8, &buffer), 0u);
    EXPECT_EQ(buffer, block);
    EXPECT_EQ(GWStreamReallocBuffer(&small.s, 9, &buffer), 12801u);
    // After the refusal the caller still gets the current buffer, and the length stays 8.
    EXPECT_EQ(buffer, block);
    EXPECT_EQ(small.s.length, 8u);
}

TEST_F(StreamOps, ReallocBufferRefusesABorrowedStream) {
    Stream owner(GWSTREAMFMT_VMBCS, "owner's text");
    Stream view;
    ASSERT_EQ(GWStreamConvert(&view.s, &owner.s, GWCONVF_SHARE, 0, nullptr, nullptr), 0u);
    ASSERT_TRUE(view.borrowed());
    char *buffer = nullptr;
    // Even shrinking from 12 to 3 is refused, because the block belongs to owner. The call still
    // reports the buffer, and the view keeps its length.
    EXPECT_EQ(GWStreamReallocBuffer(&view.s, 3, &buffer), 12801u);
    EXPECT_EQ(buffer, owner.s.buffer);
    EXPECT_EQ(view.s.length, 12u);
}

TEST(StreamBuffer, GetInfoMasksTheInternalBits) {
    uint32_t max = 1, flags = 1, format = 1, length = 1;
    char *buffer = reinterpret_cast<char *>(1);
    EXPECT_EQ(GWStreamGetInfo(nullptr, &max, &flags, &format, &buffer, &length), 12808u);
    // The OR is zero only if all four numbers were cleared.
    EXPECT_EQ(max | flags | format | length, 0u);
    EXPECT_EQ(buffer, nullptr);

    Stream s;
    ASSERT_EQ(GWStreamCreate(&s.s, 6, GWSTREAMF_NOCASE, GWSTREAMFMT_UNICODE), 0u);
    // The length counts bytes, so two UCS-2 characters are 4.
    ASSERT_EQ(GWStreamSet(&s.s, GWSTREAMFMT_UNICODE, "a\0b\0", 4), 0u);
    ASSERT_EQ(GWStreamGetInfo(&s.s, &max, &flags, &format, &buffer, &length), 0u);
    EXPECT_EQ(max, 6u);
    EXPECT_EQ(flags, GWSTREAMF_NOCASE);
    EXPECT_NE(GWStreamGetFlags(&s.s), flags);  // the stored word has the preallocated bit
    EXPECT_EQ(format, GWSTREAMFMT_UNICODE);
    EXPECT_EQ(buffer, s.s.buffer);
    EXPECT_EQ(length, 4u);

    GWSTREAM zero{};
    // Outputs the caller doesn't want may be null. The zeroed stream reports the shared empty
    // value, not a null buffer.
    ASSERT_EQ(GWStreamGetInfo(&zero, nullptr, nullptr, nullptr, &buffer, nullptr), 0u);
    EXPECT_EQ(buffer, gw::stream_empty_value());
}

}  // namespace
