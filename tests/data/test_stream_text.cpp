/*
 * Checks GWStreamCase and GWStreamSubstitute, which change the characters of a stream. Both work
 * on UCS-2: other text is converted, changed and brought back into its own format, so a set
 * without tables makes them fail. For a blob, case conversion does nothing, and substitution maps
 * single bytes instead of replacing strings. The tests follow each operation into a separate
 * destination and into the source itself, checking limits, flags and ownership of the buffer
 * afterwards.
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
using streamtest::ucs2;

TEST_F(StreamOps, CaseChecksItsArguments) {
    Stream s(GWSTREAMFMT_UNICODE, ucs2("abc")), d(GWSTREAMFMT_VMBCS, "old");
    // A non-null value that is never dereferenced, so that the check below can see the failing
    // call reset the pointer.
    char *buffer = reinterpret_cast<char *>(1);
    uint32_t length = 9;
    EXPECT_EQ(GWStreamCase(&d.s, &s.s, 3, &buffer, &length), 12293u);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(GWStreamCase(nullptr, &s.s, GWCASE_UPPER, &buffer, &length), 12808u);
    // A null source is no error: the outputs describe an empty value, and the destination is not
    // touched and keeps "old".
    ASSERT_EQ(GWStreamCase(&d.s, nullptr, GWCASE_UPPER, &buffer, &length), 0u);
    EXPECT_EQ(buffer, gw::stream_empty_value());
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(d.bytes(), "old");
}

TEST_F(StreamOps, CaseConvertsUnicodeTextAndLeavesBinaryAlone) {
    Stream s(GWSTREAMFMT_UNICODE, ucs2("MiXed 1")), d;
    char *buffer = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(GWStreamCase(&d.s, &s.s, GWCASE_UPPER, &buffer, &length), 0u);
    EXPECT_EQ(d.bytes(), ucs2("MIXED 1"));
    EXPECT_EQ(buffer, d.s.buffer);
    // The length counts bytes: 7 characters of 2 bytes each.
    EXPECT_EQ(length, 14u);
    EXPECT_EQ(s.bytes(), ucs2("MiXed 1"));
    ASSERT_EQ(GWStreamCase(&s.s, &s.s, GWCASE_LOWER, nullptr, nullptr), 0u);
    EXPECT_EQ(s.bytes(), ucs2("mixed 1"));

    Stream blob(GWSTREAMFMT_BLOB, "MiXed");
    ASSERT_EQ(GWStreamCase(&blob.s, &blob.s, GWCASE_LOWER, nullptr, nullptr), 0u);
    EXPECT_EQ(blob.bytes(), "MiXed");
}

// Other text goes through UCS-2 and back into its own format.
TEST_F(StreamOps, CaseConvertsNativeText) {
    Stream native(GWSTREAMFMT_NATIVE, "MiXed 1"), d;
    char *buffer = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(GWStreamCase(&d.s, &native.s, GWCASE_LOWER, &buffer, &length), 0u);
    EXPECT_EQ(d.bytes(), "mixed 1");
    EXPECT_EQ(d.s.format, GWSTREAMFMT_NATIVE);
    EXPECT_EQ(buffer, d.s.buffer);
    EXPECT_EQ(length, 7u);
    EXPECT_TRUE(terminated(d.s));
    EXPECT_EQ(native.bytes(), "MiXed 1");

    // Letters beyond ASCII change too.
    Stream accented(82, "caf\xe9");
    // 0xE9 becomes 0xC9, its capital in this set, which a conversion of a to z alone would miss.
    ASSERT_EQ(GWStreamCase(&accented.s, &accented.s, GWCASE_UPPER, &buffer, &length), 0u);
    EXPECT_EQ(accented.bytes(), "CAF\xc9");

    // Text in a set without tables: 12305, no outputs, the stream as it was.
    Stream untranslatable(3, "caf\xe9");
    // Taken before the call so that the whole descriptor, buffer address included, can be compared
    // after the failure.
    const GWSTREAM before = untranslatable.s;
    EXPECT_EQ(GWStreamCase(&untranslatable.s, &untranslatable.s, GWCASE_UPPER, &buffer, &length),
              12305u);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(std::memcmp(&before, &untranslatable.s, sizeof before), 0);
    EXPECT_EQ(untranslatable.bytes(), "caf\xe9");
}

// The UCS-2 form takes twice the bytes: it is not held to the stream's
// maximum length, the result is.
TEST_F(StreamOps, CaseOfLimitedTextIsNotCutByItsUnicodeForm) {
    // The 8 characters take 16 bytes in UCS-2, over the maximum of 10. Were that form held to the
    // limit, the first flag set would make the call fail and the second would cut the text to 5
    // characters.
    const uint32_t flagSets[] = {0, GWSTREAMF_TRUNCATE, GWSTREAMF_FIXED | GWSTREAMF_NOCASE};
    for (const uint32_t flags : flagSets) {
        SCOPED_TRACE(flags);
        Stream s;
        ASSERT_EQ(GWStreamCreate(&s.s, 10, flags, GWSTREAMFMT_NATIVE), 0u);
        ASSERT_EQ(GWStreamSet(&s.s, GWSTREAMFMT_NATIVE, "abcdefgh", 8), 0u);
        char *buffer = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(GWStreamCase(&s.s, &s.s, GWCASE_UPPER, &buffer, &length), 0u);
        EXPECT_EQ(s.bytes(), "ABCDEFGH");
        EXPECT_EQ(length, 8u);
        EXPECT_EQ(s.s.maxLength, 10u);
        // The mask removes the internal flags, which the stream may carry beside those it was
        // created with.
        EXPECT_EQ(s.s.flags & gw::kStreamPublicMask, flags);
        EXPECT_EQ(s.s.format, GWSTREAMFMT_NATIVE);
        EXPECT_TRUE(terminated(s.s));

        Stream d;  // a copy first takes the source's limits
        ASSERT_EQ(GWStreamCase(&d.s, &s.s, GWCASE_LOWER, nullptr, nullptr), 0u);
        EXPECT_EQ(d.bytes(), "abcdefgh");
        EXPECT_EQ(d.s.maxLength, 10u);
    }
}

// A view of another stream's buffer is converted in a buffer of its own.
TEST_F(StreamOps, CaseOfAViewLeavesTheOwnerAlone) {
    Stream owner(GWSTREAMFMT_UNICODE, ucs2("lower")), view;
    // Format 0 keeps the owner's format, so no translation is needed and the buffer can be
    // borrowed.
    ASSERT_EQ(GWStreamConvert(&view.s, &owner.s, GWCONVF_SHARE, 0, nullptr, nullptr), 0u);
    ASSERT_TRUE(view.borrowed());
    // Changing the letters in the borrowed buffer would change the owner's text as well. The view
    // therefore ends up with its own copy and is no longer borrowed.
    ASSERT_EQ(GWStreamCase(&view.s, &view.s, GWCASE_UPPER, nullptr, nullptr), 0u);
    EXPECT_EQ(view.bytes(), ucs2("LOWER"));
    EXPECT_FALSE(view.borrowed());
    EXPECT_EQ(owner.bytes(), ucs2("lower"));
}

TEST_F(StreamOps, SubstituteBinaryMapsBytes) {
    struct Case {
        std::string source, from, to, result;
    };
    // Each byte found in "from" is replaced by the byte at the same place in "to". In the second
    // row b becomes B and a becomes A while c, which is not listed, stays: "ABcAB".
    const Case cases[] = {
        {"abc", "ab", "x", "xc"},       // b has no counterpart: dropped
        {"abcab", "ba", "BA", "ABcAB"},  // byte by byte
        {"aXa", "aa", "12", "1X1"},      // first occurrence in "from" wins
        {"abc", "z", "", "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source + " " + c.from + " " + c.to);
        Stream s(GWSTREAMFMT_BLOB, c.source), from(GWSTREAMFMT_VMBCS, c.from), d;
        // This stream is marked as UCS-2 but holds single bytes. With a blob as the source, the
        // operands' formats do not matter and their bytes are used as they are.
        Stream to(GWSTREAMFMT_UNICODE, c.to);
        ASSERT_EQ(GWStreamSubstitute(&d.s, &s.s, &from.s, &to.s), 0u);
        EXPECT_EQ(d.bytes(), c.result);
        EXPECT_EQ(d.s.format, GWSTREAMFMT_BLOB);
        EXPECT_TRUE(terminated(d.s));
    }
}

TEST_F(StreamOps, SubstituteUnicodeTextReplacesWholeOccurrences) {
    struct Case {
        std::string source, from, to, result;
    };
    const std::string zero(2, '\0'), ten = ucs2("0123456789");
    // The search resumes after each replacement: in "aaa" the first two letters become 'b' and the
    // single 'a' left over stays, giving "ba". A zero unit ends the search but not the copy, so in
    // the last row the 'a' behind it is kept unreplaced.
    const Case cases[] = {
        {ucs2("aaa"), ucs2("aa"), ucs2("b"), ucs2("ba")},
        {ucs2("abab"), ucs2("b"), ucs2("xyz"), ucs2("axyzaxyz")},
        {ucs2("bbb"), ucs2("b"), ten, ten + ten + ten},  // the most growth there is
        {ucs2("a-b"), ucs2("-"), "", ucs2("ab")},
        {ucs2("a") + zero + ucs2("a"), ucs2("a"), ucs2("b"), ucs2("b") + zero + ucs2("a")},
    };
    for (const Case &c : cases) {
        Stream s(GWSTREAMFMT_UNICODE, c.source), from(GWSTREAMFMT_UNICODE, c.from), d;
        Stream to(GWSTREAMFMT_UNICODE, c.to);
        ASSERT_EQ(GWStreamSubstitute(&d.s, &s.s, &from.s, &to.s), 0u);
        EXPECT_EQ(d.bytes(), c.result);
        EXPECT_EQ(d.s.format, GWSTREAMFMT_UNICODE);
        // The result can be longer than the text being read, up to ten times in the third row, so
        // the source must not be overwritten while it is still being searched.
        ASSERT_EQ(GWStreamSubstitute(&s.s, &s.s, &from.s, &to.s), 0u);  // into the source itself
        EXPECT_EQ(s.bytes(), c.result);
        EXPECT_TRUE(terminated(s.s));
    }
}

TEST_F(StreamOps, SubstituteEdges) {
    EXPECT_EQ(GWStreamSubstitute(nullptr, nullptr, nullptr, nullptr), 12808u);
    Stream source;
    ASSERT_EQ(GWStreamCreate(&source.s, 40, GWSTREAMF_TRUNCATE, GWSTREAMFMT_UNICODE), 0u);
    ASSERT_EQ(GWStreamSet(&source.s, GWSTREAMFMT_UNICODE, ucs2("text").data(), 8), 0u);
    Stream from(GWSTREAMFMT_UNICODE, ucs2("t")), empty;

    Stream d;
    ASSERT_EQ(GWStreamCreate(&d.s, 3, 0, GWSTREAMFMT_VMBCS), 0u);
    // A null source gives an empty result, and the destination keeps its own limit of 3.
    ASSERT_EQ(GWStreamSubstitute(&d.s, nullptr, &from.s, nullptr), 0u);
    EXPECT_EQ(d.s.length, 0u);
    EXPECT_EQ(d.s.maxLength, 3u);
    // Nothing to look for: a copy of the source, with the source's limits.
    ASSERT_EQ(GWStreamSubstitute(&d.s, &source.s, &empty.s, nullptr), 0u);
    // The text takes 8 bytes, more than the 3 this stream was created for; it fits because the
    // copy brings the source's maximum of 40 with it.
    EXPECT_EQ(d.bytes(), ucs2("text"));
    EXPECT_EQ(d.s.maxLength, 40u);

    // Failures leave the destination empty with its own limits.
    Stream small;
    ASSERT_EQ(GWStreamCreate(&small.s, 3, GWSTREAMF_NOCASE, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_EQ(GWStreamSet(&small.s, GWSTREAMFMT_VMBCS, "old", 3), 0u);
    // Replacing "t" by "t" leaves 8 bytes. Here, unlike in the plain copy above, the destination's
    // own limit of 3 applies, and the call fails without truncation.
    EXPECT_EQ(GWStreamSubstitute(&small.s, &source.s, &from.s, &from.s), 12801u);
    EXPECT_EQ(small.s.length, 0u);
    EXPECT_EQ(small.s.maxLength, 3u);
    EXPECT_EQ(small.s.flags & gw::kStreamPublicMask, GWSTREAMF_NOCASE);
    Stream native(3, "t\xe9xt"), nativeFrom(3, "t");
    // The source's set has no tables, so it cannot be brought into UCS-2. The destination loses
    // the text it had from the copy, while the source is unchanged.
    EXPECT_EQ(GWStreamSubstitute(&d.s, &native.s, &nativeFrom.s, nullptr), 12305u);
    EXPECT_EQ(d.s.length, 0u);
    EXPECT_EQ(native.bytes(), "t\xe9xt");
}

// Text in another format is worked on in UCS-2 and comes back in its own
// format; the operands may come in different formats.
TEST_F(StreamOps, SubstituteNativeText) {
    struct Case {
        uint32_t fromFormat;
        std::string from;
        uint32_t toFormat;
        std::string to;
        std::string result;
    };
    // The source is native "aaa" in both rows, and its format decides the result's. In the second
    // row "aa" comes as UCS-2 and "xyz" as VMBCS, and the result is still native: "xyz" and the
    // remaining 'a'.
    const Case cases[] = {
        {GWSTREAMFMT_NATIVE, "aa", GWSTREAMFMT_NATIVE, "b", "ba"},
        {GWSTREAMFMT_UNICODE, ucs2("aa"), GWSTREAMFMT_VMBCS, "xyz", "xyza"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        Stream s(GWSTREAMFMT_NATIVE, "aaa"), from(c.fromFormat, c.from), to(c.toFormat, c.to), d;
        ASSERT_EQ(GWStreamSubstitute(&d.s, &s.s, &from.s, &to.s), 0u);
        EXPECT_EQ(d.bytes(), c.result);
        EXPECT_EQ(d.s.format, GWSTREAMFMT_NATIVE);
        EXPECT_TRUE(terminated(d.s));
    }

    // A source whose UCS-2 form exceeds its maximum length.
    Stream limited;
    // "abab" needs 8 bytes in UCS-2 but only 4 in its own format. The limit of 4 applies to the
    // final text, so a replacement of equal length fits.
    ASSERT_EQ(GWStreamCreate(&limited.s, 4, 0, GWSTREAMFMT_NATIVE), 0u);
    ASSERT_EQ(GWStreamSet(&limited.s, GWSTREAMFMT_NATIVE, "abab", 4), 0u);
    Stream from(GWSTREAMFMT_NATIVE, "b"), to(GWSTREAMFMT_NATIVE, "c");
    ASSERT_EQ(GWStreamSubstitute(&limited.s, &limited.s, &from.s, &to.s), 0u);
    EXPECT_EQ(limited.bytes(), "acac");
    EXPECT_EQ(limited.s.maxLength, 4u);
}

}  // namespace
