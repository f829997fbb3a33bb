// Lists as text both ways, the composite reader, list comparison, and the
// limits and malformed headers that the text forms must survive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datetime_fixture.h"
#include "list_fixture.h"
#include "stream_fixture.h"

namespace {

using namespace listtest;
using streamtest::Stream;
using streamtest::StreamOps;

// Converts lists to text and back with render and parse, and compares lists with GWStreamCompare.
// The cases sit in tables, each row with a name that SCOPED_TRACE prints when a check in the loop
// fails. Reading text cuts it into pieces, trims them, drops empty ones and builds a list with
// values ahead of ranges; writing joins the elements with ", ". One rule runs through the
// failures: a conversion that can't finish leaves no partial output. Datetime lists use a fixture
// of their own, since their text depends on settings.
class ListText : public StreamOps {};
// Reads composites through the same render helper as the lists. As a separate fixture class it
// gives these cases their own suite name in the test run.
class CompositeRead : public StreamOps {};

TEST_F(ListText, ListSizeLimit) {
    // 8191 values are 65532 bytes; one more value or a range passes 65535.
    Stream list(NL, "");
    const GWFLOAT one = 1;
    for (int i = 0; i < 8191; ++i) ASSERT_EQ(GWNumberListInsertValue(&list.s, 1, &one), 0u);
    EXPECT_EQ(list.s.length, 65532u);
    EXPECT_EQ(GWNumberListInsertValue(&list.s, 1, &one), 12801u);
    EXPECT_EQ(GWNumberListInsertRange(&list.s, 1, &one, &one), 12801u);
    // Both refusals come before any byte is written, so the full list stays as it was.
    EXPECT_EQ(list.s.length, 65532u);

    // A text list of exactly 65535 bytes, and not one more.
    Stream tl(TL, "");
    // With 2 bytes of count and 2 of length, 65531 bytes of text fill the list to exactly 65535.
    Stream big(VM, std::string(65531, 'a')), empty(VM, "x");
    ASSERT_EQ(GWTextListInsert(&tl.s, 1, &big.s), 0u);
    EXPECT_EQ(GWTextListGetLength(&tl.s, 0), 65535u);
    // The stream named empty holds one byte, so this entry would add 2 + 1 and take the list to
    // 65538.
    EXPECT_EQ(GWTextListInsert(&tl.s, 1, &empty.s), 12801u);
    EXPECT_EQ(tl.s.length, 65535u);
}

// Headers claiming more than the stream holds make no list.
TEST_F(ListText, ListHeadersAreNotTrusted) {
    // status is what rendering and comparing must both answer. It depends on the format alone:
    // 12295 for number lists, 12296 for datetime lists and 12294 for text lists.
    struct Case {
        const char *name;
        uint32_t format;
        std::string bytes;
        GWSTATUS status;
    };
    const Case cases[] = {
        {"ValuesBeyondTheData", NL, u16(2) + u16(0) + f64(1), 12295},
        {"RangesBeyondTheData", NL, u16(0) + u16(1) + f64(1), 12295},
        {"CountsAtTheirLargest", NL, u16(0xFFFF) + u16(0xFFFF), 12295},
        {"ShortHeader", NL, std::string("\x01\x00", 2), 12295},
        {"DatetimeValues", DL, u16(1) + u16(0), 12296},
        {"TextLengthsBeyondTheData", TL, u16(3) + u16(1), 12294},
        {"TextEntryBeyondTheData", TL, u16(1) + u16(50) + "abc", 12294},
        {"TextShortHeader", TL, std::string("\x01", 1), 12294},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The partner is a valid list without elements, so a failed comparison can be due only to
        // the malformed side. A text list needs one count of 0 for that, the other formats need
        // two.
        Stream list(c.format, c.bytes), other(c.format, c.format == TL ? u16(0) : u16(0) + u16(0));
        std::string out;
        EXPECT_EQ(render(c.format, c.bytes, &out), c.status);
        EXPECT_EQ(out, "");
        GWINT order = 9;
        // The bad list stands once on the left and once on the right, because a comparison that
        // checked just one side would pass one of these two lines.
        EXPECT_EQ(GWStreamCompare(&list.s, &other.s, &order), c.status);
        EXPECT_EQ(GWStreamCompare(&other.s, &list.s, &order), c.status);
        if (c.format == TL) {
            EXPECT_EQ(GWTextListGetCount(&list.s), 0u);
            EXPECT_EQ(GWTextListGetLength(&list.s, 0), 0u);
            Stream entry, x(VM, "x");
            EXPECT_EQ(GWTextListFetch(&list.s, 1, VM, &entry.s, nullptr, nullptr), 12294u);
            EXPECT_EQ(GWTextListRemove(&list.s, 1), 12294u);
            // The one-byte case is left out. A stream shorter than its header does not count as
            // malformed for an insert into a number list, which starts a new list there; the
            // number branch below has the same exception under 4 bytes.
            if (c.bytes.size() >= 2) {
                EXPECT_EQ(GWTextListInsert(&list.s, 1, &x.s), 12294u);
            }
        } else {
            uint32_t v = 9, r = 9;
            // Both count calls run on the list whatever its format. A wrong format and a bad
            // header are answered alike, with counts of 0.
            GWNumberListGetCount(&list.s, &v, &r);
            GWDatetimeListGetCount(&list.s, &v, &r);
            EXPECT_EQ(v + r, 0u);
            GWFLOAT f;
            GWDATETIME d;
            const GWFLOAT one = 1;
            if (c.format == NL) {
                EXPECT_EQ(GWNumberListGetFirst(&list.s, &f), 12295u);
                EXPECT_EQ(GWNumberListGetValue(&list.s, 1, &f), 12295u);
                EXPECT_EQ(GWNumberListRemoveValue(&list.s, 1), 12295u);
                if (c.bytes.size() >= 4) {
                    EXPECT_EQ(GWNumberListInsertValue(&list.s, 1, &one), 12295u);
                }
            } else {
                EXPECT_EQ(GWDatetimeListGetFirst(&list.s, &d), 12296u);
            }
        }
        // None of the calls may repair, shorten or otherwise change the malformed bytes.
        EXPECT_EQ(list.bytes(), c.bytes);
    }
}

// ---- Text forms -------------------------------------------------------------

TEST_F(ListText, TextToTextList) {
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> entries;
    };
    // Commas, semicolons and line feeds cut; blanks, tabs and carriage returns are trimmed from
    // the ends of a piece. Bytes that belong to a multi-byte sequence do neither. In "\x01,x;y"
    // the comma is the second byte of the sequence begun by \x01, so the first cut is at the
    // semicolon. In "\x10;,z,w" the sequence takes two more bytes and the first cut follows the z.
    // A sequence cut short by the end of the text is kept as it is.
    const Case cases[] = {
        {"Separators", "a; b ,,c", {"a", "b", "c"}},
        {"LineFeedCuts", "a\nb", {"a", "b"}},
        {"BlanksTrimmed", "\t a b \r\n,\r", {"a b"}},
        {"Empty", "", {}},
        {"OnlySeparators", " , ;\n", {}},
        {"GroupSequenceDoesNotCut", std::string("\x01,x;y", 5), {std::string("\x01,x", 3), "y"}},
        {"ThreeByteSequence", std::string("\x10;,z,w", 6), {std::string("\x10;,z", 4), "w"}},
        {"SequenceTrailingByteIsNotTrimmed", std::string("a\x01 ", 3), {std::string("a\x01 ", 3)}},
        {"SequenceCutShortAtTheEnd", std::string("a,\x10", 3), {"a", std::string("\x10", 1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        ASSERT_EQ(parse(c.text, TL, &out), 0u);
        EXPECT_EQ(out, text_list(c.entries));
    }
    std::string text;
    // Whatever separator the text had, writing uses ", ", so "a; b ,,c" would come back as "a, b,
    // c".
    ASSERT_EQ(render(TL, text_list({"a", "b", "c"}), &text), 0u);
    EXPECT_EQ(text, "a, b, c");
}

TEST_F(ListText, TextToNumberList) {
    struct Case {
        const char *name;
        std::string text;
        GWSTATUS status;
        std::vector<double> values;
        std::vector<Range> ranges;
    };
    // A "-" splits a piece into two bounds unless it belongs to an exponent, as in "2E-3 - 3e-2",
    // where only the middle one cuts. It is not a sign: "-5" is the range from 0 to 5. After
    // another letter it does cut, so "x-5" fails on its lower bound x. A number too large for a
    // double is 12801, while text that is no number is 12295.
    const Case cases[] = {
        {"ValuesThenRanges", "1, 2 - 4, 7", 0, {1, 7}, {{2, 4}}},
        {"LeadingDashIsARangeFromZero", "-5", 0, {}, {{0, 5}}},
        {"BlanksAndSeparators", " 1.5 ;\n2.25\t", 0, {1.5, 2.25}, {}},
        {"EmptyPiecesDropped", ",1,,2,", 0, {1, 2}, {}},
        {"Empty", "", 0, {}, {}},
        {"ExponentDashIsNoCut", "1.e-005", 0, {0.00001}, {}},
        {"ExponentDashAfterDigit", "2E-3 - 3e-2", 0, {}, {{0.002, 0.03}}},
        {"ExponentPlus", "1.e+020", 0, {1e20}, {}},
        {"DashAfterLetterCuts", "x-5", 12295, {}, {}},
        {"OutOfRange", "1e999", 12801, {}, {}},
        {"NotANumber", "1, x, 3", 12295, {}, {}},
        {"TrailingGarbage", "12abc", 12295, {}, {}},
        {"HexIsNoNumber", "0x10", 12295, {}, {}},
        {"MissingUpperBound", "2 -", 12295, {}, {}},
        {"MissingUpperBoundBeforeComma", "2 -, 3", 12295, {}, {}},
        {"Nan", "nan", 12295, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        ASSERT_EQ(parse(c.text, NL, &out), c.status);
        // On failure the output stays empty even if earlier pieces were good: "1, x, 3" does not
        // leave a list with the 1.
        EXPECT_EQ(out, c.status ? std::string() : number_list(c.values, c.ranges));
    }
    std::string text;
    // The text order of a mixed list is not kept. "1, 2 - 4, 7" is stored with both values before
    // the range and is written back as "1, 7, 2 - 4".
    ASSERT_EQ(render(NL, number_list({1, 7}, {{2, 4}}), &text), 0u);
    EXPECT_EQ(text, "1, 7, 2 - 4");
}

TEST_F(ListText, FailedListConversionLeavesTheDestinationEmpty) {
    Stream source(VM, "1, x"), d(NL, number_list({9}, {}));
    // The failure comes at the second piece, after a good 1. Neither that 1 nor the earlier 9 may
    // remain, and GWCONVF_KEEPDEST does not change this.
    EXPECT_EQ(GWStreamConvert(&d.s, &source.s, GWCONVF_KEEPDEST, NL, nullptr, nullptr), 12295u);
    EXPECT_EQ(d.s.length, 0u);
    // A limited destination is never cut into a broken list.
    Stream cut;
    // Two values need 4 + 16 = 20 bytes. GWSTREAMF_TRUNCATE would allow a cut at 10, but that
    // would leave a header promising two values with less than one behind it, so the conversion
    // fails and empties the stream.
    ASSERT_EQ(GWStreamCreate(&cut.s, 10, GWSTREAMF_TRUNCATE, NL), 0u);
    Stream two(VM, "1, 2");
    EXPECT_EQ(GWStreamConvert(&cut.s, &two.s, GWCONVF_KEEPDEST, NL, nullptr, nullptr), 12801u);
    EXPECT_EQ(cut.s.length, 0u);
}

TEST_F(ListText, TextToListHasASizeLimit) {
    std::string out;
    EXPECT_EQ(parse(std::string(65534, 'a'), TL, &out), 12801u);  // 2 + 2 + 65534
    EXPECT_EQ(out, "");
    // The largest single entry: 2 + 2 + 65531 = 65535.
    ASSERT_EQ(parse(std::string(65531, 'a'), TL, &out), 0u);
    EXPECT_EQ(out.size(), 65535u);
    std::string many;
    for (int i = 0; i < 21845; ++i) many += "a,";
    EXPECT_EQ(parse(many, TL, &out), 12801u);  // 2 + 21845 x 3
    // Cutting two characters removes one whole "a,". The 21844 entries left take 2 + 21844 x 3 =
    // 65534 bytes, and the comma still at the end adds no entry because empty pieces are dropped.
    many.resize(many.size() - 2);
    ASSERT_EQ(parse(many, TL, &out), 0u);
    EXPECT_EQ(out.size(), 65534u);
    many.clear();
    many.clear();
    for (int i = 0; i < 8192; ++i) many += "1,";
    EXPECT_EQ(parse(many, NL, &out), 12801u);  // 4 + 8192 x 8
    // One piece less leaves 8191 values, 4 + 8191 x 8 = 65532.
    many.resize(many.size() - 2);
    ASSERT_EQ(parse(many, NL, &out), 0u);
    EXPECT_EQ(out.size(), 65532u);
}

TEST_F(ListText, ListsSurviveTextAndBack) {
    // The second list mixes very small and very large numbers with a 0 and a range from 0, so both
    // exponent signs and the range dash meet in one text. The third can't be written exactly in
    // decimal.
    const std::string numberLists[] = {
        number_list({}, {}),
        number_list({0.00001, 1e20, 123.456, 0}, {{0, 5}, {1e-300, 2.5e300}}),
        number_list({1.0 / 3}, {}),
    };
    for (const std::string &bytes : numberLists) {
        std::string text, back;
        ASSERT_EQ(render(NL, bytes, &text), 0u);
        SCOPED_TRACE(text);
        ASSERT_EQ(parse(text, NL, &back), 0u);
        if (bytes == numberLists[2]) {  // 15 digits: equal as text, not bit for bit
            std::string again;
            // One third loses its last bits in the first pass. Writing the number read back must
            // give the same text, so further passes change nothing more.
            ASSERT_EQ(render(NL, back, &again), 0u);
            EXPECT_EQ(again, text);
        } else {
            EXPECT_EQ(back, bytes);
        }
    }
    // The blank inside "two words" survives because blanks are trimmed from the ends but do not
    // separate. An entry with a comma inside would come back as two.
    const std::string textList = text_list({"one", "two words", "3"});
    std::string text, back;
    ASSERT_EQ(render(TL, textList, &text), 0u);
    ASSERT_EQ(parse(text, TL, &back), 0u);
    EXPECT_EQ(back, textList);
}

// ---- Text lists -------------------------------------------------------------

TEST_F(ListText, TextListInsertIntoAnEmptyListSplits) {
    // The same text is used for two inserts. Into an empty list it is read as list text and gives
    // two entries; into a list that already has one it goes in whole, comma included.
    Stream ab(VM, "a, b");
    Stream empty(TL, "");
    ASSERT_EQ(GWTextListInsert(&empty.s, 1, &ab.s), 0u);
    EXPECT_EQ(empty.bytes(), text_list({"a", "b"}));
    Stream one(TL, text_list({"z"}));
    ASSERT_EQ(GWTextListInsert(&one.s, 2, &ab.s), 0u);
    EXPECT_EQ(one.bytes(), text_list({"z", "a, b"}));
    // The list into itself: its text form becomes one entry.
    ASSERT_EQ(GWTextListInsert(&one.s, 1, &one.s), 0u);
    // The text form "z, a, b" is taken from the list as it was before the insertion and stored at
    // position 1. The two old entries follow unchanged, so the last one still contains its comma.
    EXPECT_EQ(one.bytes(), text_list({"z, a, b", "z", "a, b"}));
}

// ---- Composites -------------------------------------------------------------

std::string text_record(const std::string &text) {
    // The 8 bytes are the tag word, the length word and a 4-byte field of zeros. The length covers
    // header and text.
    const uint32_t size = 8 + static_cast<uint32_t>(text.size());
    std::string r = u16(0xFF85) + u16(size) + u32(0) + text;
    // Records start at even offsets. The pad byte is not part of the length: "Hello" gives size 13
    // and takes 14 bytes.
    if (size & 1) r += '\0';
    return r;
}
// The high byte of the first word tells where the length is. Here it is the length itself, 2; a
// high byte of 0x00 puts it in the next 32 bits, and 0xFF in the next 16.
const std::string kParagraphByte = u16(0x0281);                  // byte form, 2 bytes
// The length counts the tag word and the length field itself, 2 + 4 = 6.
const std::string kParagraphLong = u16(0x0081) + u32(6);         // long form
const std::string kOtherRecord = u16(0x0512) + std::string("abc");  // 5 bytes + pad
// Needed wherever another record follows. As the last record the form without the pad is accepted
// as well.
const std::string kOtherRecordPad = kOtherRecord + std::string(1, '\0');

TEST_F(CompositeRead, RecordsAsText) {
    struct Case {
        const char *name;
        std::string bytes;
        GWSTATUS status;
        std::string text;
    };
    // Text records add their text, the two paragraph forms add a line feed and other records are
    // skipped. The lengths must cover at least their own header, 2, 4 or 6 bytes by form and 8 for
    // a text record, and must end inside the data. A length of 0 has to be refused because the
    // reader would stay at the same record for good, and 0xFFFFFFFF because adding it to an offset
    // could wrap.
    const Case cases[] = {
        {"HelloWorld", text_record("Hello") + kParagraphByte + text_record("World"), 0, "Hello\nWorld"},
        {"LongFormParagraph", text_record("a") + kParagraphLong + text_record("b"), 0, "a\nb"},
        {"OddLengthsArePadded", text_record("abc") + kOtherRecordPad + text_record("d"), 0, "abcd"},
        {"LastPadMayBeMissing", text_record("ab") + kOtherRecord, 0, "ab"},
        {"ZeroBytesAreLineFeeds", text_record(std::string("x\0y", 3)), 0, "x\ny"},
        {"WordFormParagraphIsSkipped", u16(0xFF81) + u16(4) + text_record("k"), 0, "k"},
        {"EmptyTextRecord", text_record(""), 0, ""},
        {"ZeroLongLength", u16(0x0081) + u32(0), 12293, ""},
        {"ZeroWordLength", u16(0xFF85) + u16(0), 12293, ""},
        {"LengthBelowHeader", u16(0x0012) + u32(5), 12293, ""},
        {"ByteLengthBelowHeader", u16(0x0112), 12293, ""},
        {"TextRecordTooShort", u16(0xFF85) + u16(6) + u16(0), 12293, ""},
        {"LengthBeyondTheData", text_record("ab") + u16(0xFF85) + u16(200) + u32(0), 12293, ""},
        {"HugeLongLength", u16(0x0081) + u32(0xFFFFFFFF), 12293, ""},
        {"OneStrayByte", text_record("ab") + "x", 12293, ""},
        {"TruncatedWordHeader", std::string("\x85\xff\x09", 3), 12293, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(render(GWSTREAMFMT_COMPOSITE, c.bytes, &out), c.status);
        // One bad record discards the text already read: "ab" followed by a stray byte gives no
        // text at all, not "ab".
        EXPECT_EQ(out, c.text);
    }
}

// ---- Comparison ---------------------------------------------------------------

TEST_F(ListText, ListsCompareElementByElement) {
    struct Case {
        const char *name;
        uint32_t format;
        std::string a, b;
        GWINT result;
    };
    // Number and datetime lists compare as one run of elements, values first and then both bounds
    // of each range. The value 1 with the range 2 - 3 therefore equals the values 1, 2, 3 and is
    // less than 1, 2, 4. The first difference decides before length does, so 1, 5 is less than 2.
    // A stream of no bytes counts as an empty list, though a partial header is an error. A
    // datetime with day 0xFFFFFFFF has only a time and equals another with the same ticks on any
    // day.
    const Case cases[] = {
        {"ShorterNumberListIsLess", NL, number_list({1, 2}, {}), number_list({1, 2, 3}, {}), -1},
        {"FirstDifferenceDecides", NL, number_list({1, 5}, {}), number_list({2}, {}), -1},
        {"RangesAfterValues", NL, number_list({1}, {{2, 3}}), number_list({1, 2, 4}, {}), -1},
        {"EqualNumbers", NL, number_list({1}, {{2, 3}}), number_list({1, 2, 3}, {}), 0},
        {"EmptyNumberLists", NL, number_list({}, {}), "", 0},
        {"NoEntriesEqualsOneEmptyEntry", TL, text_list({}), text_list({""}), 0},
        {"OneEmptyEntryEqualsNoEntries", TL, text_list({""}), text_list({}), 0},
        // By the collation tables a small letter sorts before its capital.
        {"CaseCounts", TL, text_list({"a"}), text_list({"A"}), -1},
        {"MoreEntriesIsGreater", TL, text_list({"a", "b"}), text_list({"a"}), 1},
        {"EntriesByText", TL, text_list({"ab", "z"}), text_list({"b"}), -1},
        {"TimeOnlyDatetimesAreEqual", DL, u16(1) + u16(0) + u32(100) + u32(0xFFFFFFFF),
         u16(1) + u16(0) + u32(100) + u32(2451545), 0},
        {"DatetimesByDay", DL, u16(1) + u16(0) + u32(100) + u32(2451545),
         u16(1) + u16(0) + u32(100) + u32(2451546), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stream a(c.format, c.a), b(c.format, c.b);
        // 9 is no possible answer, so a result that was not written fails the check.
        GWINT result = 9;
        ASSERT_EQ(GWStreamCompare(&a.s, &b.s, &result), 0u);
        EXPECT_EQ(result, c.result);
        // Swapping the sides must turn the sign around. Each row thus tests both directions, and
        // equal lists stay at 0.
        ASSERT_EQ(GWStreamCompare(&b.s, &a.s, &result), 0u);
        EXPECT_EQ(result, -c.result);
    }
}

// ---- Datetime lists as text -------------------------------------------------------

class ListDatetimeText : public datetimetest::DatetimeTest {};

TEST_F(ListDatetimeText, ValuesAndRanges) {
    std::string list;
    ASSERT_EQ(parse("01/15/2001 - 01/20/2001, 02/01/2001", DL, &list), 0u);
    uint32_t v = 0, r = 0;
    Stream s(DL, list);
    GWDatetimeListGetCount(&s.s, &v, &r);
    // The range comes first in the text but is stored after the value, so the text written below
    // starts with 02/01/2001.
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(r, 1u);
    std::string text;
    ASSERT_EQ(render(DL, list, &text), 0u);
    EXPECT_EQ(text, "02/01/2001, 01/15/2001 - 01/20/2001");
    std::string out;
    EXPECT_EQ(parse("01/15/2001, tomorrow", DL, &out), 12807u);
    EXPECT_EQ(out, "");
    // Unlike a number list, where a missing lower bound means 0, a datetime range needs both of
    // its bounds.
    EXPECT_EQ(parse("01/15/2001 - ", DL, &out), 12807u);  // no upper bound
    EXPECT_EQ(parse(" - 01/15/2001", DL, &out), 12807u);  // no lower bound
}

// With "-" as the date separator only a "-" between blanks makes a range.
TEST_F(ListDatetimeText, DashDatesReadBack) {
    // With these settings dates read 2001-01-15. The fields are filled in before apply(), and the
    // parsing and rendering below rely on them.
    intl.dateOrder = 3;
    intl.dateSeparatorLength = datetimetest::set_text(intl.dateSeparator, "-");
    apply();
    std::string list;
    ASSERT_EQ(parse("2001-01-15 - 2001-01-20, 2001-02-01", DL, &list), 0u);
    std::string text;
    ASSERT_EQ(render(DL, list, &text), 0u);
    EXPECT_EQ(text, "2001-02-01, 2001-01-15 - 2001-01-20");
    std::string back;
    ASSERT_EQ(parse(text, DL, &back), 0u);
    // The text came out in another order than it went in, but the stored list is the same, since
    // the range already stood behind the value in the first one.
    EXPECT_EQ(back, list);
    // Without blanks the "-" belongs to the datetime text.
    ASSERT_EQ(parse("2001-01-15 -2001-01-20", DL, &back), 0u);
    Stream s(DL, back);
    uint32_t v = 0, r = 0;
    GWDatetimeListGetCount(&s.s, &v, &r);
    // The second "-" has a blank in front but none behind, so it does not separate two bounds and
    // the piece gives one value.
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(r, 0u);
}

}  // namespace
