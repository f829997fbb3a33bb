/*
 * Checks the order GWStreamCompare reports for two streams, as -1, 0 or 1, together with its
 * status. Each row of a table becomes one test, which creates both streams with their flags, fills
 * them and compares them. Two separate tests cover what a row cannot express: a changed
 * translation level, and null or zeroed arguments.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "data/translate.h"
#include "gwapi.h"
#include "stream_fixture.h"

namespace {

using streamtest::Stream;
using streamtest::StreamOps;
using streamtest::ucs2;

// One comparison: each side has its own format, bytes and creation flags. Rows with a failing
// status expect a result of 0.
struct Comparison {
    const char *name;
    uint32_t formatA;
    std::string a;
    uint32_t flagsA;
    uint32_t formatB;
    std::string b;
    uint32_t flagsB;
    GWSTATUS status;
    GWINT result;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of dumping
// the struct's bytes.
void PrintTo(const Comparison &c, std::ostream *os) { *os << c.name; }

class StreamCompare : public StreamOps, public ::testing::WithParamInterface<Comparison> {};

TEST_P(StreamCompare, Orders) {
    const Comparison &c = GetParam();
    Stream a, b;
    ASSERT_EQ(GWStreamCreate(&a.s, 0, c.flagsA, c.formatA), 0u);
    ASSERT_EQ(GWStreamCreate(&b.s, 0, c.flagsB, c.formatB), 0u);
    ASSERT_EQ(GWStreamSet(&a.s, c.formatA, c.a.data(), static_cast<uint32_t>(c.a.size())), 0u);
    ASSERT_EQ(GWStreamSet(&b.s, c.formatB, c.b.data(), static_cast<uint32_t>(c.b.size())), 0u);
    // No row expects 7, so a row expecting 0 also proves that the call wrote the result, even when
    // it failed.
    GWINT result = 7;
    EXPECT_EQ(GWStreamCompare(&a.s, &b.s, &result), c.status);
    EXPECT_EQ(result, c.result);
}

constexpr uint32_t U = GWSTREAMFMT_UNICODE, N = GWSTREAMFMT_NATIVE, BLOB = GWSTREAMFMT_BLOB,
                   NC = GWSTREAMF_NOCASE;

// "abd" against "abcd" gives 1 although it is shorter, because d follows c at the third character;
// length counts only when one side is a prefix of the other. GWSTREAMF_NOCASE on one side is
// enough for the pair: "abc" against "ABCD" is then a plain prefix, so -1. The row names become
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamCompare,
    ::testing::Values(
        Comparison{"PrefixIsLess", U, ucs2("abc"), 0, U, ucs2("abcd"), 0, 0, -1},
        Comparison{"FirstDifferenceDecides", U, ucs2("abd"), 0, U, ucs2("abcd"), 0, 0, 1},
        // By the collation tables a small letter sorts before its capital.
        Comparison{"CaseCounts", U, ucs2("ABC"), 0, U, ucs2("abc"), 0, 0, 1},
        Comparison{"NoCaseOnEitherSide", U, ucs2("ABC"), 0, U, ucs2("abc"), NC, 0, 0},
        Comparison{"TextEndsAtItsTerminator", U, ucs2("ab") + std::string(2, '\0') + ucs2("x"), 0,
                   U, ucs2("ab"), 0, 0, 0},
        Comparison{"NativePrefixIsLess", N, "abc", 0, N, "abcd", 0, 0, -1},
        // Characters, not bytes: byte by byte 'abc' would follow the UCS-2 text.
        Comparison{"DifferentFormatsByCharacters", N, "abc", 0, U, ucs2("abd"), 0, 0, -1},
        Comparison{"VmbcsAgainstNative", GWSTREAMFMT_VMBCS, "abd", 0, N, "abc", 0, 0, 1},
        Comparison{"CaseCountsAcrossFormats", N, "ABC", 0, U, ucs2("abc"), 0, 0, 1},
        Comparison{"NoCaseOnTheFirstSide", N, "ABC", NC, U, ucs2("abc"), 0, 0, 0},
        Comparison{"NoCaseOnTheSecondSide", U, ucs2("abc"), 0, N, "ABCD", NC, 0, -1},
        Comparison{"UntranslatableTextFails", 3, "\xe9", 0, N, "b", 0, 12305, 0},
        Comparison{"BlobsByCommonBytesThenLength", BLOB, "ab", 0, BLOB, "abc", 0, 0, -1},
        Comparison{"BytesAreUnsigned", BLOB, "\xff", 0, BLOB, "a", 0, 0, 1},
        Comparison{"BlobAgainstTextByBytes", GWSTREAMFMT_VMBCS, "b", 0, BLOB, "a", 0, 0, 1},
        Comparison{"ListsElementByElement", GWSTREAMFMT_NUMBERLIST, std::string(4, '\0'), 0,
                   GWSTREAMFMT_NUMBERLIST, std::string(4, '\0'), 0, 0, 0},
        // The empty list reads as empty text.
        Comparison{"SecondConvertedToTheFirstsFormat", GWSTREAMFMT_VMBCS, "1", 0,
                   GWSTREAMFMT_NUMBERLIST, std::string(4, '\0'), 0, 0, 1},
        // A composite is never a conversion target: the other side is.  The
        // composite holds the text record "ab", the list no entries.
        Comparison{"CompositeFirstChangesPlaces", GWSTREAMFMT_COMPOSITE,
                   std::string("\x85\xff\x0a\x00\0\0\0\0ab", 10), 0,
                   GWSTREAMFMT_TEXTLIST, std::string(2, '\0'), 0, 0, 1},
        Comparison{"MalformedCompositeFails", GWSTREAMFMT_COMPOSITE, "xx", 0,
                   GWSTREAMFMT_TEXTLIST, std::string(2, '\0'), 0, 12293, 0},
        Comparison{"CompositesByBytes", GWSTREAMFMT_COMPOSITE, "xy", 0, GWSTREAMFMT_COMPOSITE, "xx", 0,
                   0, 1}),
    [](const ::testing::TestParamInfo<Comparison> &info) { return std::string(info.param.name); });

// The list holds four zero bytes. Taken as bytes, 'b' (0x62) is greater than the list's first byte
// 0x00, so the result is 1.
TEST_F(StreamOps, CompareAtLevelZeroTakesBinaryAgainstTextAsBytes) {
    gw::translation_set_level(0);
    Stream text(GWSTREAMFMT_VMBCS, "b"), list(GWSTREAMFMT_NUMBERLIST, std::string(4, '\0'));
    GWINT result = 0;
    ASSERT_EQ(GWStreamCompare(&text.s, &list.s, &result), 0u);
    EXPECT_EQ(result, 1);
}

TEST_F(StreamOps, CompareChecksArgumentsAndOrdersMissingBuffersByLength) {
    Stream a(GWSTREAMFMT_VMBCS, "a");
    GWINT result = 5;
    EXPECT_EQ(GWStreamCompare(&a.s, &a.s, nullptr), 12302u);
    // A missing stream is an error, yet the result is still reset, from 5 to 0.
    EXPECT_EQ(GWStreamCompare(nullptr, &a.s, &result), 12808u);
    EXPECT_EQ(result, 0);
    // A zeroed stream has no buffer and length 0. It sorts before "a" from either side and equals
    // itself.
    GWSTREAM zero{};
    ASSERT_EQ(GWStreamCompare(&zero, &a.s, &result), 0u);
    EXPECT_EQ(result, -1);
    ASSERT_EQ(GWStreamCompare(&a.s, &zero, &result), 0u);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(GWStreamCompare(&zero, &zero, &result), 0u);
    EXPECT_EQ(result, 0);
}

}  // namespace
