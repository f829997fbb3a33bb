/*
 * Checks the operations that join, insert, cut out and trim stream contents: GWStreamAppend,
 * GWStreamMerge, GWStreamExtract, GWStreamFetch and GWStreamTrim. Positions count bytes from 1,
 * and 0 is refused. Append, merge and extract may write into one of their own operands, and the
 * tests check those overlapping calls as well as separate destinations. The destination's own
 * limits apply, and whether it keeps its old contents after a failure depends on the operation and
 * the error.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/stream.h"
#include "gwapi.h"
#include "stream_fixture.h"

namespace {

using streamtest::Stream;
using streamtest::StreamOps;
using streamtest::terminated;
using streamtest::ucs2;

TEST_F(StreamOps, AppendJoinsIntoAnyOfItsOperands) {
    const std::string longA(30, 'a'), longB(20, 'b');
    for (const auto &[first, second] : {std::pair<std::string, std::string>{"abc", "def"},
                                        {longA, longB}}) {
        SCOPED_TRACE(first.size());
        {
            // A blob appended to text is joined byte for byte, without translation.
            Stream a(GWSTREAMFMT_VMBCS, first), b(GWSTREAMFMT_BLOB, second), d;
            ASSERT_EQ(GWStreamAppend(&d.s, &a.s, &b.s), 0u);
            EXPECT_EQ(d.bytes(), first + second);
            EXPECT_EQ(d.s.format, GWSTREAMFMT_VMBCS);  // the first's
            EXPECT_TRUE(terminated(d.s));
        }
        {
            Stream a(GWSTREAMFMT_VMBCS, first), b(GWSTREAMFMT_VMBCS, second);
            // Each call works on the result of the one before. With "abc" and "def", a becomes
            // "abcdef", b then becomes "abcdefdef", and a finally "abcdefabcdef". An operand that
            // is also the destination must be read before it is overwritten.
            ASSERT_EQ(GWStreamAppend(&a.s, &a.s, &b.s), 0u);
            EXPECT_EQ(a.bytes(), first + second);
            ASSERT_EQ(GWStreamAppend(&b.s, &a.s, &b.s), 0u);
            EXPECT_EQ(b.bytes(), first + second + second);
            ASSERT_EQ(GWStreamAppend(&a.s, &a.s, &a.s), 0u);
            EXPECT_EQ(a.bytes(), first + second + first + second);
            EXPECT_TRUE(terminated(a.s));
        }
    }
}

TEST_F(StreamOps, AppendHonoursTheDestinationsLimits) {
    Stream a(GWSTREAMFMT_VMBCS, "abc"), b(GWSTREAMFMT_VMBCS, "def");
    Stream strict;
    // Six bytes do not fit in 4. Without GWSTREAMF_TRUNCATE the call fails, and the old bytes and
    // format stay.
    ASSERT_EQ(GWStreamCreate(&strict.s, 4, 0, GWSTREAMFMT_BLOB), 0u);
    ASSERT_EQ(GWStreamSet(&strict.s, GWSTREAMFMT_BLOB, "xy", 2), 0u);
    EXPECT_EQ(GWStreamAppend(&strict.s, &a.s, &b.s), 12801u);
    EXPECT_EQ(strict.bytes(), "xy");
    EXPECT_EQ(strict.s.format, GWSTREAMFMT_BLOB);

    Stream cut;
    // The same append into a truncating stream succeeds with the first 4 of the 6 bytes.
    ASSERT_EQ(GWStreamCreate(&cut.s, 4, GWSTREAMF_TRUNCATE, GWSTREAMFMT_BLOB), 0u);
    ASSERT_EQ(GWStreamAppend(&cut.s, &a.s, &b.s), 0u);
    EXPECT_EQ(cut.bytes(), "abcd");

    Stream e1, e2;
    ASSERT_EQ(GWStreamAppend(&cut.s, &e1.s, &e2.s), 0u);  // nothing: emptied
    EXPECT_EQ(cut.s.length, 0u);
    EXPECT_EQ(cut.s.buffer, gw::stream_empty_value());
    EXPECT_EQ(GWStreamAppend(nullptr, &a.s, &b.s), 12808u);
}

TEST_F(StreamOps, AppendConvertsTheSecondToTheFirstsFormat) {
    Stream a(GWSTREAMFMT_NATIVE, "abc"), b(GWSTREAMFMT_UNICODE, ucs2("def")), d;
    ASSERT_EQ(GWStreamAppend(&d.s, &a.s, &b.s), 0u);
    EXPECT_EQ(d.bytes(), "abcdef");
    EXPECT_EQ(d.s.format, GWSTREAMFMT_NATIVE);
    // The destination is now the UCS-2 operand, so the native "abc" grows from 3 to 6 bytes as it
    // is joined.
    ASSERT_EQ(GWStreamAppend(&b.s, &b.s, &a.s), 0u);  // and the other way round
    EXPECT_EQ(b.bytes(), ucs2("defabc"));
    EXPECT_TRUE(terminated(b.s));
}

TEST_F(StreamOps, AppendWhoseConversionFailsLeavesTheDestination) {
    // IBMCP853 is named, but the table file has no tables for it.
    Stream a(3, "abc"), b(GWSTREAMFMT_UNICODE, ucs2("d\xe9" "f"));
    Stream d(GWSTREAMFMT_NATIVE, "keep me");
    // The second operand has to be converted to the first's format, which cannot be done, and the
    // destination keeps both its text and its format.
    EXPECT_EQ(GWStreamAppend(&d.s, &a.s, &b.s), 12305u);
    EXPECT_EQ(d.bytes(), "keep me");
    EXPECT_EQ(d.s.format, GWSTREAMFMT_NATIVE);
}

TEST_F(StreamOps, MergeInsertsBeforeAPosition) {
    struct Case {
        uint32_t position;
        const char *result;
    };
    // The position names the byte the insertion goes before: 3 puts "XY" in front of 'c'. For 6
    // bytes the last valid position is 7, one past the end, which appends.
    const Case cases[] = {{1, "XYabcdef"}, {3, "abXYcdef"}, {7, "abcdefXY"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        Stream a(GWSTREAMFMT_VMBCS, "abcdef"), b(GWSTREAMFMT_VMBCS, "XY"), d;
        ASSERT_EQ(GWStreamMerge(&d.s, &a.s, c.position, &b.s), 0u);
        EXPECT_EQ(d.bytes(), c.result);
        // In place, the bytes from the position on have to move up before "XY" is written, or they
        // would be lost.
        ASSERT_EQ(GWStreamMerge(&a.s, &a.s, c.position, &b.s), 0u);  // in place
        EXPECT_EQ(a.bytes(), c.result);
        EXPECT_TRUE(terminated(a.s));
    }
    const std::string big(40, 'b');
    Stream a(GWSTREAMFMT_VMBCS, big);
    // Destination, source and inserted stream are all the same one: its 40 bytes go in before byte
    // 21 of themselves, giving 80.
    ASSERT_EQ(GWStreamMerge(&a.s, &a.s, 21, &a.s), 0u);
    EXPECT_EQ(a.bytes(), std::string(80, 'b'));
}

TEST_F(StreamOps, MergeRefusesPositionsOffTheEnd) {
    Stream a(GWSTREAMFMT_VMBCS, "abc"), b(GWSTREAMFMT_VMBCS, "XY");
    Stream d(GWSTREAMFMT_VMBCS, "old");
    // The two refusals differ in their effect: position 0 leaves the destination as it was, while
    // a position beyond the end empties it. For 3 bytes the last valid position is 4, so 5 is the
    // first one refused.
    EXPECT_EQ(GWStreamMerge(&d.s, &a.s, 0, &b.s), 12299u);
    EXPECT_EQ(d.bytes(), "old");
    EXPECT_EQ(GWStreamMerge(&d.s, &a.s, 5, &b.s), 12801u);
    EXPECT_EQ(d.s.length, 0u);
    EXPECT_EQ(a.bytes(), "abc");
    // With nothing to merge the position does not matter.
    Stream e1, e2;
    EXPECT_EQ(GWStreamMerge(&d.s, &e1.s, 9, &e2.s), 0u);
}

TEST_F(StreamOps, ExtractTakesBytesFromAPosition) {
    Stream source(GWSTREAMFMT_BLOB, "abcdef");
    Stream d(GWSTREAMFMT_VMBCS, "old");
    EXPECT_EQ(GWStreamExtract(&d.s, &source.s, 0, 2), 12299u);
    EXPECT_EQ(GWStreamExtract(nullptr, &source.s, 1, 2), 12808u);
    // Start 2 and count 3 take "bcd". The destination's VMBCS format is replaced by the source's.
    ASSERT_EQ(GWStreamExtract(&d.s, &source.s, 2, 3), 0u);
    EXPECT_EQ(d.bytes(), "bcd");
    EXPECT_EQ(d.s.format, GWSTREAMFMT_BLOB);
    ASSERT_EQ(GWStreamExtract(&d.s, &source.s, 5, 100), 0u);  // cut to the end
    EXPECT_EQ(d.bytes(), "ef");
    ASSERT_EQ(GWStreamExtract(&d.s, &source.s, 2, 0), 0u);
    EXPECT_EQ(d.s.length, 0u);
    // Starting past the end gives an empty result with status 0, where GWStreamMerge reports an
    // error.
    ASSERT_EQ(GWStreamExtract(&d.s, &source.s, 9, 1), 0u);
    EXPECT_EQ(d.s.length, 0u);
    // Extracting into the source moves bytes 3 and 4 to its front and drops the rest, so the last
    // call below works on "cd".
    ASSERT_EQ(GWStreamExtract(&source.s, &source.s, 3, 2), 0u);
    EXPECT_EQ(source.bytes(), "cd");

    Stream small;
    ASSERT_EQ(GWStreamCreate(&small.s, 1, 0, GWSTREAMFMT_BLOB), 0u);
    EXPECT_EQ(GWStreamExtract(&small.s, &source.s, 1, 2), 12801u);
}

TEST(StreamEdit, FetchCopiesIntoTheCallersBuffer) {
    Stream s(GWSTREAMFMT_VMBCS, "abcdef");
    // Filled with a visible letter, so that the checks show where a call wrote a terminator.
    char text[8] = "zzzzzzz";
    uint32_t fetched = 9;
    // The count is reset even though there is no buffer to write to.
    EXPECT_EQ(GWStreamFetch(&s.s, 1, 2, nullptr, &fetched), 12301u);
    EXPECT_EQ(fetched, 0u);
    // With no stream to read, the caller's buffer still becomes an empty string.
    EXPECT_EQ(GWStreamFetch(nullptr, 1, 2, text, &fetched), 12808u);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(GWStreamFetch(&s.s, 0, 2, text, &fetched), 12299u);

    ASSERT_EQ(GWStreamFetch(&s.s, 2, 3, text, &fetched), 0u);
    EXPECT_STREQ(text, "bcd");
    EXPECT_EQ(fetched, 3u);
    // Only 2 of the 7 bytes asked for exist. The terminator is written in addition to the count,
    // so the buffer needs one byte more than the length requested: 8 here.
    ASSERT_EQ(GWStreamFetch(&s.s, 5, 7, text, &fetched), 0u);
    EXPECT_STREQ(text, "ef");
    EXPECT_EQ(fetched, 2u);
    ASSERT_EQ(GWStreamFetch(&s.s, 8, 3, text, &fetched), 0u);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(fetched, 0u);
}

TEST(StreamEdit, TrimRemovesTrailingBlanksFromText) {
    struct Case {
        uint32_t format;
        std::string before, after;
        uint32_t flags;
    };
    // UCS-2 text keeps its first character even if that is a blank, so three blanks trim to one,
    // while 30 native blanks trim to nothing. Leading blanks, blobs and streams with
    // GWSTREAMF_KEEPBLANKS are left alone.
    const Case cases[] = {
        {GWSTREAMFMT_NATIVE, "ab  ", "ab", 0},
        {GWSTREAMFMT_NATIVE, std::string(30, ' '), "", 0},
        {GWSTREAMFMT_VMBCS, " a b ", " a b", 0},
        {GWSTREAMFMT_UNICODE, ucs2("a  "), ucs2("a"), 0},
        {GWSTREAMFMT_UNICODE, ucs2(" "), ucs2(" "), 0},
        {GWSTREAMFMT_UNICODE, ucs2("   "), ucs2(" "), 0},
        {GWSTREAMFMT_BLOB, "a  ", "a  ", 0},
        {GWSTREAMFMT_NATIVE, "a  ", "a  ", GWSTREAMF_KEEPBLANKS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        Stream s;
        ASSERT_EQ(GWStreamCreate(&s.s, 0, c.flags, c.format), 0u);
        ASSERT_EQ(GWStreamSet(&s.s, c.format, c.before.data(), static_cast<uint32_t>(c.before.size())), 0u);
        ASSERT_EQ(GWStreamTrim(&s.s), 0u);
        EXPECT_EQ(s.bytes(), c.after);
        EXPECT_TRUE(terminated(s.s));
    }
    EXPECT_EQ(GWStreamTrim(nullptr), 12808u);
}

}  // namespace
