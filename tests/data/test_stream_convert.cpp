/*
 * Checks GWStreamConvert and GWStreamSetFormat: which formats count as the same character set,
 * what translation yields, and what state the streams are left in. A plain conversion gives the
 * destination the source's limits and flags, GWCONVF_KEEPDEST holds it to its own, and
 * GWCONVF_SHARE makes it borrow the source's buffer. A failed conversion without GWCONVF_KEEPDEST
 * leaves a zero-filled destination, whereas a failed GWStreamSetFormat leaves its stream as it
 * was. The first test runs without the StreamOps fixture, because it needs the runtime not to be
 * started.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "data/stream.h"
#include "data/stream_convert.h"
#include "data/translate.h"
#include "gwapi.h"
#include "stream_fixture.h"

namespace {

using streamtest::Stream;
using streamtest::StreamOps;
using streamtest::terminated;
using streamtest::ucs2;
using streamtest::zero_filled;

// Format word of the set in which byte 0xE9 is U+00E9, as the AccentedToUnicode row below relies
// on.
constexpr uint32_t kAnsi = 82;

// The operations that need the runtime answer 1546 before it starts.
TEST(StreamConvertUninitialised, OperationsAnswerNotInitialised) {
    // Streams can be created and filled before the runtime starts; only the operations below are
    // refused.
    Stream a(GWSTREAMFMT_VMBCS, "a"), b(GWSTREAMFMT_VMBCS, "b"), d;
    GWINT order = 0;
    EXPECT_EQ(GWStreamConvert(&d.s, &a.s, 0, 0, nullptr, nullptr), 1546u);
    EXPECT_EQ(GWStreamSetFormat(&a.s, GWSTREAMFMT_BLOB), 1546u);
    EXPECT_EQ(GWStreamCompare(&a.s, &b.s, &order), 1546u);
    EXPECT_EQ(GWStreamAppend(&d.s, &a.s, &b.s), 1546u);
    EXPECT_EQ(GWStreamMerge(&d.s, &a.s, 1, &b.s), 1546u);
    EXPECT_EQ(GWStreamCase(&d.s, &a.s, GWCASE_UPPER, nullptr, nullptr), 1546u);
    EXPECT_EQ(GWStreamSubstitute(&d.s, &a.s, &a.s, &b.s), 1546u);
    // The refusal changes nothing: a keeps its byte although GWStreamSetFormat was called on it,
    // and d, the destination of five calls, is still empty.
    EXPECT_EQ(a.bytes(), "a");
    EXPECT_EQ(d.s.length, 0u);
}

// Which format words mean the same character set, by level and options:
// equal resolved formats convert as a plain copy, different ones translate
// (the accented letter tells: VMBCS 0xE9 is code page 850's U+00DA, 1252's
// 0xDA; 0xE9 in 1252 is U+00E9, which ASCII lacks).
struct Resolution {
    int level;
    uint32_t from, to, options;
    // True when the output bytes must differ from the input bytes, false when they must be a plain
    // copy.
    bool translated;
};

void PrintTo(const Resolution &r, std::ostream *os) {
    *os << "level " << r.level << ": " << r.from << " -> " << r.to << " options " << r.options;
}

class StreamResolution : public StreamOps, public ::testing::WithParamInterface<Resolution> {};

TEST_P(StreamResolution, ConvertsWhenTheResolvedFormatsAgree) {
    const Resolution &c = GetParam();
    // The level is set before converting because it decides how the formats resolve: VMBCS to
    // kAnsi translates at level 2 but is a copy at level 0.
    gw::translation_set_level(c.level);
    ASSERT_EQ(gw::translation_level(), c.level);
    // A UCS-2 source needs the same four characters as two-byte units, 8 bytes in all.
    const std::string text = c.from == GWSTREAMFMT_UNICODE ? ucs2("caf\xe9") : "caf\xe9";
    Stream source(c.from, text), d;
    char *buffer = nullptr;
    // The results here are 4 or 8 bytes long, so a length left at 9 would show that the output was
    // not written.
    uint32_t length = 9;
    ASSERT_EQ(GWStreamConvert(&d.s, &source.s, c.options, c.to, &buffer, &length), 0u);
    // Only whether the bytes changed matters here; the exact translated bytes are checked by the
    // StreamTranslation rows.
    EXPECT_EQ(d.bytes() != text, c.translated) << d.bytes();
    EXPECT_EQ(d.s.format, c.to);  // the format word as requested
    EXPECT_EQ(buffer, d.s.buffer);
    EXPECT_EQ(length, d.s.length);
}

// GWCONVF_FORCE sets aside the merging a level does: at level 1 kAnsi to native copies 0xE9 as it
// is, and with the option the same pair translates. The last row shows that level 0 does not merge
// UCS-2 with the native set, so 8 bytes still become 4.
INSTANTIATE_TEST_SUITE_P(
    Levels, StreamResolution,
    ::testing::Values(
        Resolution{2, GWSTREAMFMT_NATIVE, 31, 0, false},  // native is ASCII here
        Resolution{2, GWSTREAMFMT_VMBCS, kAnsi, 0, true},
        Resolution{2, GWSTREAMFMT_VMBCS, GWSTREAMFMT_UNICODE, 0, true},
        Resolution{1, kAnsi, GWSTREAMFMT_NATIVE, 0, false},  // level 1: only VMBCS apart
        Resolution{1, GWSTREAMFMT_VMBCS, GWSTREAMFMT_NATIVE, 0, true},
        Resolution{1, kAnsi, GWSTREAMFMT_NATIVE, GWCONVF_FORCE, true},
        Resolution{0, GWSTREAMFMT_VMBCS, kAnsi, 0, false},  // level 0: all text native
        Resolution{0, GWSTREAMFMT_VMBCS, kAnsi, GWCONVF_FORCE, true},
        Resolution{0, GWSTREAMFMT_UNICODE, GWSTREAMFMT_NATIVE, 0, true}));  // UCS-2 stays

// Text between character sets, through the character services.
struct Translation {
    // One conversion. The result is compared only when the status is 0; on failure the destination
    // must be zero-filled instead.
    const char *name;
    uint32_t from;
    std::string text;
    uint32_t to;
    GWSTATUS status;
    std::string result;
};

void PrintTo(const Translation &t, std::ostream *os) { *os << t.name; }

class StreamTranslation : public StreamOps, public ::testing::WithParamInterface<Translation> {};

TEST_P(StreamTranslation, Translates) {
    const Translation &c = GetParam();
    Stream source(c.from, c.text), d;
    // The two output pointers are optional, and null is passed for both.
    EXPECT_EQ(GWStreamConvert(&d.s, &source.s, 0, c.to, nullptr, nullptr), c.status);
    if (c.status == 0) {
        EXPECT_EQ(d.bytes(), c.result);
        EXPECT_TRUE(terminated(d.s));
    } else {
        EXPECT_TRUE(zero_filled(d.s));
    }
    // The source keeps its bytes whether the conversion succeeded or failed.
    EXPECT_EQ(source.bytes(), c.text);
}

// These characters have the same single byte in ASCII, native and VMBCS, so one string serves as
// both input and expected output. That includes tab, CR and LF, unlike the control 0x01 in the
// rows below.
const std::string kPrintable = "Tab\t end~\r\n";
constexpr uint32_t N = GWSTREAMFMT_NATIVE, U = GWSTREAMFMT_UNICODE, V = GWSTREAMFMT_VMBCS;
// IBMCP853: named, but the table file has no tables for it.
constexpr uint32_t kNoTables = 3;

// In VmbcsGroupByte the group byte 0x01 and the 'b' after it read as the one character 'b', hence
// "ab". Its literal is split because "\x01b" would be parsed as a single hex escape.
// OddUnicodeLength has three bytes: the unit for 'a' and half a unit, which is dropped.
INSTANTIATE_TEST_SUITE_P(
    Sets, StreamTranslation,
    ::testing::Values(
        Translation{"NativeToUnicode", N, kPrintable, U, 0, ucs2(kPrintable)},
        Translation{"UnicodeToVmbcs", U, ucs2(kPrintable), V, 0, kPrintable},
        Translation{"AsciiToVmbcs", 31, kPrintable, V, 0, kPrintable},
        Translation{"VmbcsToNative", V, kPrintable, N, 0, kPrintable},
        // ASCII controls are ASCII; in VMBCS 0x01 is a group byte, so the
        // control is written as a UCS-2 character (0x14, big-endian unit).
        Translation{"AsciiControlToUnicode", N, "\x01", U, 0, std::string("\x01\0", 2)},
        Translation{"AsciiControlToVmbcs", N, "\x01", V, 0, std::string("\x14\0\x01", 3)},
        Translation{"VmbcsGroupByte", V, "a\x01" "b", U, 0, ucs2("ab")},
        Translation{"AccentedToUnicode", kAnsi, "caf\xe9", U, 0, ucs2("caf\xe9")},
        Translation{"AccentedFromUnicode", U, ucs2("caf\xe9"), kAnsi, 0, "caf\xe9"},
        // What the target lacks becomes the substitution character.
        Translation{"AccentedIntoAscii", U, ucs2("caf\xe9"), N, 0, "caf?"},
        Translation{"OddUnicodeLength", U, std::string("a\0\x01", 3), N, 0, "a"},
        Translation{"Utf8", N, "abc", 171, 0, "abc"},
        Translation{"SetWithoutTables", N, "abc", kNoTables, 12305, ""}),
    [](const ::testing::TestParamInfo<Translation> &info) { return std::string(info.param.name); });

// A limited destination takes whole code units, cut under GWSTREAMF_TRUNCATE.
TEST_F(StreamOps, ConvertToUnicodeHonoursTheDestinationsLimits) {
    // Six characters take 12 bytes in UCS-2, which is what the limits of 7 and 11 below are
    // measured against.
    Stream source(GWSTREAMFMT_NATIVE, "abcdef");
    Stream cut;
    // A maximum of 7 bytes holds three whole units, 6 bytes; cutting at the seventh would leave
    // half a character.
    ASSERT_EQ(GWStreamCreate(&cut.s, 7, GWSTREAMF_TRUNCATE, GWSTREAMFMT_UNICODE), 0u);
    ASSERT_EQ(GWStreamConvert(&cut.s, &source.s, GWCONVF_KEEPDEST, GWSTREAMFMT_UNICODE, nullptr, nullptr), 0u);
    EXPECT_EQ(cut.bytes(), ucs2("abc"));
    EXPECT_TRUE(terminated(cut.s));
    Stream strict;
    // 11 is one byte short of the 12 needed, and without GWSTREAMF_TRUNCATE nothing is stored at
    // all.
    ASSERT_EQ(GWStreamCreate(&strict.s, 11, 0, GWSTREAMFMT_UNICODE), 0u);
    EXPECT_EQ(GWStreamConvert(&strict.s, &source.s, GWCONVF_KEEPDEST, GWSTREAMFMT_UNICODE, nullptr, nullptr), 12801u);
    EXPECT_EQ(strict.s.length, 0u);
}

TEST_F(StreamOps, ConvertChecksArgumentsAndTakesANullSourceAsEmpty) {
    Stream source(GWSTREAMFMT_VMBCS, "abc");
    EXPECT_EQ(GWStreamConvert(nullptr, &source.s, 0, 0, nullptr, nullptr), 12808u);
    Stream d(GWSTREAMFMT_VMBCS, std::string(30, 'd'));
    char *buffer = nullptr;
    uint32_t length = 5;
    ASSERT_EQ(GWStreamConvert(&d.s, nullptr, 0, GWSTREAMFMT_BLOB, &buffer, &length), 0u);
    // An empty result hands out the common empty value as its buffer.
    EXPECT_EQ(buffer, gw::stream_empty_value());
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(d.s.length, 0u);  // its buffer was released
    // Format 0 stands for the source's own format.
    ASSERT_EQ(GWStreamConvert(&d.s, &source.s, 0, 0, &buffer, &length), 0u);
    EXPECT_EQ(d.s.format, GWSTREAMFMT_VMBCS);
    EXPECT_EQ(d.bytes(), "abc");
}

TEST_F(StreamOps, ConvertWithoutOptionsCopiesWithTheSourcesLimits) {
    Stream source;
    ASSERT_EQ(GWStreamCreate(&source.s, 50, GWSTREAMF_TRUNCATE | GWSTREAMF_NOCASE, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_EQ(GWStreamSet(&source.s, GWSTREAMFMT_VMBCS, "some text", 9), 0u);
    Stream d;
    // The 9 bytes of text do not fit in 3. The conversion below succeeds because, without
    // GWCONVF_KEEPDEST, the source's maximum of 50 replaces this one.
    ASSERT_EQ(GWStreamCreate(&d.s, 3, 0, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_EQ(GWStreamConvert(&d.s, &source.s, 0, GWSTREAMFMT_BLOB, nullptr, nullptr), 0u);
    EXPECT_EQ(d.s.maxLength, 50u);
    EXPECT_EQ(d.s.flags, GWSTREAMF_TRUNCATE | GWSTREAMF_NOCASE);
    // Without GWCONVF_SHARE the bytes are copied, so each stream has its own buffer.
    EXPECT_NE(d.s.buffer, source.s.buffer);
    EXPECT_EQ(d.bytes(), "some text");
    EXPECT_TRUE(terminated(d.s));
}

TEST_F(StreamOps, ConvertKeepDestHonoursTheDestinationsOwnLimits) {
    Stream source(GWSTREAMFMT_VMBCS, "0123456789abc");
    Stream cut;
    ASSERT_EQ(GWStreamCreate(&cut.s, 4, GWSTREAMF_TRUNCATE, GWSTREAMFMT_VMBCS), 0u);
    // Format 0 keeps the source's VMBCS, so nothing is translated and the 13 bytes meet only the
    // destination's limit of 4.
    ASSERT_EQ(GWStreamConvert(&cut.s, &source.s, GWCONVF_KEEPDEST, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(cut.bytes(), "0123");
    EXPECT_EQ(cut.s.maxLength, 4u);

    // Too long without truncation: empty, no buffer, own limits and flags.
    Stream strict;
    // GWSTREAMF_NOCASE has no part in the copy; it is set so that the check below can tell whether
    // the destination's flags survive the failure.
    ASSERT_EQ(GWStreamCreate(&strict.s, 4, GWSTREAMF_NOCASE, GWSTREAMFMT_VMBCS), 0u);
    EXPECT_EQ(GWStreamConvert(&strict.s, &source.s, GWCONVF_KEEPDEST, 0, nullptr, nullptr), 12801u);
    EXPECT_EQ(strict.s.length, 0u);
    EXPECT_EQ(strict.s.buffer, nullptr);
    EXPECT_EQ(strict.s.maxLength, 4u);
    EXPECT_EQ(strict.s.flags, GWSTREAMF_NOCASE);

    // Sharing cuts silently to the maximum length.
    Stream view;
    ASSERT_EQ(GWStreamCreate(&view.s, 4, 0, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_EQ(GWStreamConvert(&view.s, &source.s, GWCONVF_SHARE | GWCONVF_KEEPDEST, 0, nullptr, nullptr), 0u);
    EXPECT_TRUE(view.borrowed());
    // The view points at the source's own 13 bytes and counts only 4 of them, so its end is given
    // by its length.
    EXPECT_EQ(view.s.buffer, source.s.buffer);
    EXPECT_EQ(view.s.length, 4u);
}

TEST_F(StreamOps, ConvertFailureWithoutKeepDestZeroFillsTheDestination) {
    Stream source(GWSTREAMFMT_VMBCS, "ab\xe9");
    Stream d;
    // The limit and flag are set so that the zero-fill check covers them too. With
    // GWCONVF_KEEPDEST, as in the test above, they would stay.
    ASSERT_EQ(GWStreamCreate(&d.s, 30, GWSTREAMF_TRUNCATE, GWSTREAMFMT_VMBCS), 0u);
    EXPECT_EQ(GWStreamConvert(&d.s, &source.s, 0, kNoTables, nullptr, nullptr), 12305u);
    EXPECT_TRUE(zero_filled(d.s));
}

TEST_F(StreamOps, ConvertOfAnEmptySourceNeedsNoTranslation) {
    Stream source;
    ASSERT_EQ(GWStreamCreate(&source.s, 8, GWSTREAMF_FIXED, GWSTREAMFMT_VMBCS), 0u);
    Stream d;
    // The formats differ, but with no bytes there is nothing to translate. The destination takes
    // over the source's fixed nature and so has a buffer of its own even at length 0.
    ASSERT_EQ(GWStreamConvert(&d.s, &source.s, 0, GWSTREAMFMT_UNICODE, nullptr, nullptr), 0u);
    EXPECT_EQ(d.s.length, 0u);
    EXPECT_TRUE(d.s.flags & gw::kStreamPreallocated);  // a fixed stream gets its buffer
    EXPECT_NE(d.s.buffer, source.s.buffer);
    Stream view;
    // With nothing to translate, sharing works across a change of format: the view borrows the
    // VMBCS stream's buffer.
    ASSERT_EQ(GWStreamConvert(&view.s, &source.s, GWCONVF_SHARE, GWSTREAMFMT_UNICODE, nullptr, nullptr), 0u);
    EXPECT_EQ(view.s.buffer, source.s.buffer);
    EXPECT_TRUE(view.borrowed());
}

// Blobs are bytes in any direction; the other binary formats go through
// text; composites and blobs are no targets.  The bytes below are no
// well-formed number list (its header claims 2 values and a range) and no
// composite (a long-form record needs 6 bytes); as VMBCS text they are two
// group sequences, one text list entry.
TEST_F(StreamOps, ConvertBetweenBinaryFormats) {
    struct Case {
        uint32_t from, to;
        GWSTATUS status;
    };
    // A blob becomes a number list, and a number list is copied to its own format, without the
    // contents being checked: the malformed bytes pass. They are found out only when the list has
    // to be read as text, which gives 12295.
    const Case cases[] = {
        {GWSTREAMFMT_BLOB, GWSTREAMFMT_VMBCS, 0},
        {GWSTREAMFMT_VMBCS, GWSTREAMFMT_BLOB, 0},
        {GWSTREAMFMT_BLOB, GWSTREAMFMT_NUMBERLIST, 0},
        {GWSTREAMFMT_NUMBERLIST, GWSTREAMFMT_NUMBERLIST, 0},
        {GWSTREAMFMT_NUMBERLIST, GWSTREAMFMT_VMBCS, 12295},
        {GWSTREAMFMT_COMPOSITE, GWSTREAMFMT_NATIVE, 12293},
        {GWSTREAMFMT_VMBCS, GWSTREAMFMT_TEXTLIST, 0},
        {kNoTables, GWSTREAMFMT_TEXTLIST, 12305},  // through VMBCS first
        {GWSTREAMFMT_VMBCS, GWSTREAMFMT_COMPOSITE, 12293},
        {GWSTREAMFMT_TEXTLIST, GWSTREAMFMT_COMPOSITE, 12293},
    };
    // The explicit length is needed because the bytes contain zeros, at which a plain literal
    // would end.
    const std::string bytes("\x02\x00\x01\x00", 4);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.from << " -> " << c.to);
        Stream source(c.from, bytes), d;
        EXPECT_EQ(GWStreamConvert(&d.s, &source.s, 0, c.to, nullptr, nullptr), c.status);
        if (c.status == 0 && c.to == GWSTREAMFMT_TEXTLIST) {
            // The expected list is a count of 1, an entry length of 4, both as two bytes with the
            // low one first, and then the four source bytes.
            EXPECT_EQ(d.bytes(), std::string("\x01\x00\x04\x00", 4) + bytes);
        } else if (c.status == 0) {
            EXPECT_EQ(d.bytes(), bytes);
            EXPECT_EQ(d.s.format, c.to);
        } else {
            EXPECT_TRUE(zero_filled(d.s));
        }
        EXPECT_EQ(source.bytes(), bytes);
    }
}

TEST_F(StreamOps, ConvertIntoItself) {
    const std::string text(25, 'k');
    Stream s(GWSTREAMFMT_VMBCS, text);
    // Sharing with itself must not mark the stream as borrowed, as then no stream would own the
    // buffer.
    ASSERT_EQ(GWStreamConvert(&s.s, &s.s, GWCONVF_SHARE, GWSTREAMFMT_BLOB, nullptr, nullptr), 0u);
    EXPECT_EQ(s.bytes(), text);
    EXPECT_EQ(s.s.format, GWSTREAMFMT_BLOB);
    EXPECT_FALSE(s.borrowed());
}

TEST_F(StreamOps, SetFormatKeepsTheBufferWhenNothingChanges) {
    EXPECT_EQ(GWStreamSetFormat(nullptr, GWSTREAMFMT_BLOB), 12808u);
    Stream s(GWSTREAMFMT_NATIVE, "native text");
    // Format 0 is refused here, although GWStreamConvert takes it to mean the source's own format.
    EXPECT_EQ(GWStreamSetFormat(&s.s, 0), 12300u);
    // Neither change below alters a byte: native and 31 are the same set, and a blob takes bytes
    // as they are. The buffer must therefore stay at the same address, with only the format word
    // rewritten.
    char *buffer = s.s.buffer;
    ASSERT_EQ(GWStreamSetFormat(&s.s, 31), 0u);  // native is ASCII
    ASSERT_EQ(GWStreamSetFormat(&s.s, GWSTREAMFMT_BLOB), 0u);
    EXPECT_EQ(s.s.buffer, buffer);
    EXPECT_FALSE(s.borrowed());
    EXPECT_EQ(s.s.format, GWSTREAMFMT_BLOB);
    EXPECT_EQ(s.bytes(), "native text");
}

TEST_F(StreamOps, SetFormatFailureLeavesTheStreamUnchanged) {
    Stream s;
    ASSERT_EQ(GWStreamCreate(&s.s, 0, GWSTREAMF_TRUNCATE, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_EQ(GWStreamSet(&s.s, GWSTREAMFMT_VMBCS, "vmbc\xe9", 5), 0u);
    // A copy of the descriptor, pointer included. Comparing it shows that buffer address, length,
    // limits, flags and format are unchanged; the bytes behind the pointer need their own check.
    const GWSTREAM before = s.s;
    EXPECT_EQ(GWStreamSetFormat(&s.s, kNoTables), 12305u);
    EXPECT_EQ(std::memcmp(&before, &s.s, sizeof before), 0);
    EXPECT_EQ(s.bytes(), "vmbc\xe9");
    // The text is no number list, so this fails with the same status as the malformed list in
    // ConvertBetweenBinaryFormats.
    EXPECT_EQ(GWStreamSetFormat(&s.s, GWSTREAMFMT_NUMBERLIST), 12295u);
    EXPECT_EQ(std::memcmp(&before, &s.s, sizeof before), 0);
}

}  // namespace
