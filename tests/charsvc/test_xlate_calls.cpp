// xsTXTCpyXlateExt and its short forms on the compiler's table file: the
// options, the result record, sizing and allocation, files, translating
// through Unicode, the VMBCS native pass-through, and the small questions
// (xsTXTSizeofNull, xsTXTLenBytes).
#ifdef XSTXT_REAL_TABLE

#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"
#include "xlate_fixture.h"

namespace tlbtest {
namespace {

// Runs the translation calls on sessions chosen by character set number and compares status,
// output bytes and the result record with values written out by hand. Most tests go through the
// fixture's translate(), which returns all three as an Outcome. Tests that need their own block,
// file names, handler or guard bytes call xsTXTCpyXlateExt or a short form directly. The record is
// checked after several failures too, because its flags tell the caller which part of the call
// went wrong.
constexpr uint16_t kCp1252 = 82, kCp1251 = 81, kCp866 = 7, kCp850 = 9, kCp932 = 18, kUtf8 = 171, kUni = 160,
                   kVm = 256;

class XlateCalls : public RealTableXlate {};

TEST_F(XlateCalls, TranslatesAndCountsTerminatedText) {
    // The byte 0x80 becomes 0x20AC, which shows that the table is used and bytes are not merely
    // widened. The six source characters give seven units with the terminator, hence 14 output
    // bytes against 6 source bytes: the source count leaves its terminator out.
    const Outcome o = translate(session(kUni), session(kCp1252), bytes_of("caf\xe9 \x80"), 0, 64, false);
    ASSERT_EQ(o.status, 0u);
    EXPECT_EQ(o.output, units_of({'c', 'a', 'f', 0xE9, ' ', 0x20AC, 0}));
    EXPECT_EQ(o.result.sourceBytes, 6u);
    EXPECT_EQ(o.result.outputBytes, 14u);
    EXPECT_EQ(o.result.charsRead, 6u);
    EXPECT_EQ(o.result.charsTranslated, 6u);
    EXPECT_EQ(o.result.flags, 0u);
}

TEST_F(XlateCalls, EmptyUnicodeSourceWithAllocatedOutput) {
    struct Case {
        uint16_t from, to;
        Bytes output;
    };
    // An empty source still yields an allocated block that holds just the terminator, whose width
    // follows the destination: two bytes for Unicode, one for the others.
    const Case cases[] = {
        {kUni, kVm, {0}},
        {kUni, kCp1252, {0}},
        {kCp1252, kUni, {0, 0}},
        {kVm, kUni, {0, 0}},
    };
    for (const Case &c : cases) {
        const Outcome o = translate(session(c.to), session(c.from), {}, XSTXT_XLATE_ALLOCATE, 0, false);
        ASSERT_EQ(o.status, 0u) << c.from << "->" << c.to;
        EXPECT_EQ(o.output, c.output) << c.from << "->" << c.to;
        EXPECT_EQ(o.result.outputBytes, c.output.size());
        EXPECT_EQ(o.result.flags, XSTXT_XRES_ALLOCATED);
    }
}

TEST_F(XlateCalls, SubstitutionVersusDropping) {
    static const char kStar[] = "*";
    // cp1252 holds neither 0x4E00 nor 0x0416. Four characters are therefore read and two
    // translated, whether the other two are replaced or dropped.
    const Bytes text = units_of({'a', 0x4E00, 'b', 0x0416});
    struct Case {
        const void *substitution;
        uint32_t options;
        const char *output;
        uint32_t flags;
    };
    // A null substitution falls back to "?". Without the substitute option the session's own
    // substitution is ignored and the characters are dropped.
    const Case cases[] = {
        {nullptr, XSTXT_XLATE_SUBSTITUTE, "a?b?", XSTXT_XRES_SUBSTITUTED},
        {nullptr, 0, "ab", XSTXT_XRES_DROPPED},
        {kStar, XSTXT_XLATE_SUBSTITUTE, "a*b*", XSTXT_XRES_SUBSTITUTED},
        {kStar, 0, "ab", XSTXT_XRES_DROPPED},
    };
    for (const Case &c : cases) {
        const Outcome o = translate(session(kCp1252, 1, "****", c.substitution), session(kUni), text,
                                    c.options | XSTXT_XLATE_NOTERM);
        ASSERT_EQ(o.status, 0u);
        EXPECT_EQ(o.output, bytes_of(c.output)) << c.options;
        EXPECT_EQ(o.result.flags, c.flags) << c.options;
        EXPECT_EQ(o.result.charsRead, 4u);
        EXPECT_EQ(o.result.charsTranslated, 2u);
    }
}

TEST_F(XlateCalls, OutputOneByteShortIsTruncatedAndTerminated) {
    struct Case {
        uint16_t from, to;
        Bytes text;
        Bytes whole;  // the output with room enough, terminator included
    };
    // The rows mix one-byte, two-byte and group-prefixed characters, because a cut must fall
    // between characters. For "abc\xe9" to Unicode the whole output is 10 bytes; with 9, the
    // terminator takes 2 and the 7 left hold at most three units, so one missing byte costs a full
    // character.
    const Case cases[] = {
        {kUni, kCp1252, units_of({'a', 'b', 'c', 0xE9, 'd'}), {'a', 'b', 'c', 0xE9, 'd', 0}},
        {kCp1252, kUni, bytes_of("abc\xe9"), units_of({'a', 'b', 'c', 0xE9, 0})},
        {kCp1251, kUni, bytes_of("\xcf\xf0\xe8\xe2\xe5\xf2"), units_of({0x41F, 0x440, 0x438, 0x432, 0x435, 0x442, 0})},
        {kCp932, kUni, bytes_of("\x82\xa0\x82\xa2x"), units_of({0x3042, 0x3044, 'x', 0})},
        {kUni, kVm, units_of({'a', 0x4E00, 'b'}), {'a', 0x10, 0x88, 0xEA, 'b', 0}},
    };
    for (const Case &c : cases) {
        // The full run has exactly the room needed and must raise no flag, which pins the limit
        // from above before the short run tests it from below.
        const Outcome full = translate(session(c.to), session(c.from), c.text, 0, static_cast<uint32_t>(c.whole.size()));
        ASSERT_EQ(full.status, 0u);
        EXPECT_EQ(full.output, c.whole);
        EXPECT_EQ(full.result.flags, 0u);
        const Outcome shortBy1 =
            translate(session(c.to), session(c.from), c.text, 0, static_cast<uint32_t>(c.whole.size() - 1));
        ASSERT_EQ(shortBy1.status, 0u);
        EXPECT_EQ(shortBy1.result.flags, XSTXT_XRES_TRUNCATED) << c.from << "->" << c.to;
        // A Unicode terminator is two bytes. The size check that follows keeps the end() - term
        // iterators inside the output.
        const std::size_t term = c.to == kUni ? 2 : 1;
        ASSERT_GE(shortBy1.output.size(), term);
        EXPECT_LT(shortBy1.output.size(), c.whole.size());
        EXPECT_EQ(Bytes(shortBy1.output.end() - term, shortBy1.output.end()), Bytes(term, 0));
        // What it holds is a prefix of the whole output.
        EXPECT_TRUE(std::equal(shortBy1.output.begin(), shortBy1.output.end() - term, c.whole.begin()));
        // Still the whole source was read (measured), unless told to stop.
        EXPECT_EQ(shortBy1.result.sourceBytes, full.result.sourceBytes);
        // With the stop option the call ends when the output is full, so it reports both flags and
        // a smaller source count. A caller can go on from that count, which the measuring run does
        // not allow.
        const Outcome stopped = translate(session(c.to), session(c.from), c.text, XSTXT_XLATE_STOPFULL,
                                          static_cast<uint32_t>(c.whole.size() - 1));
        EXPECT_EQ(stopped.result.flags, XSTXT_XRES_TRUNCATED | XSTXT_XRES_FILLED);
        EXPECT_LT(stopped.result.sourceBytes, full.result.sourceBytes);
    }
}

TEST_F(XlateCalls, VmbcsGroup1PassesNativeBytesToCp850) {
    Bytes high;
    for (unsigned b = 0x80; b < 0x100; ++b) high.push_back(static_cast<uint8_t>(b));
    Bytes text = bytes_of("ab ");
    text.insert(text.end(), high.begin(), high.end());
    // In a group 1 session the bytes from 0x80 up stand without a group byte and are already cp850
    // codes, so the text comes out byte for byte.
    const Outcome o = translate(session(kCp850), session(kVm, 1), text, XSTXT_XLATE_NOTERM);
    ASSERT_EQ(o.status, 0u);
    EXPECT_EQ(o.output, text);
    EXPECT_EQ(o.result.flags, 0u);
    // From another group, a group 1 character loses its group byte.
    const Outcome other = translate(session(kCp850), session(kVm, 5, "RUru"), {0x01, 0x82, 'x', 0x01, 0xE9},
                                    XSTXT_XLATE_NOTERM);
    EXPECT_EQ(other.output, Bytes({0x82, 'x', 0xE9}));
    // The same bytes translated through Unicode agree.
    const Outcome viaUnicode = translate(session(kUni), session(kVm, 1), high, XSTXT_XLATE_NOTERM);
    const Outcome back = translate(session(kCp850), session(kUni), viaUnicode.output, XSTXT_XLATE_NOTERM);
    // All 128 high bytes survive the trip through Unicode, so the direct path and the table path
    // give the same characters.
    EXPECT_EQ(back.output, high);
}

TEST_F(XlateCalls, VmbcsJapaneseGroupPassesDoubleBytesToCp932) {
    // In a session of group 0x10 the double-byte characters carry no group byte, so the text is
    // already plain cp932: 82 A0, a, 88 9F.
    const Bytes native = {0x82, 0xA0, 'a', 0x88, 0x9F};
    const Outcome own = translate(session(kCp932), session(kVm, 0x10, "JPja"), native, XSTXT_XLATE_NOTERM);
    EXPECT_EQ(own.output, native);
    // Seen from a group 1 session, each double-byte character needs 0x10 in front. The prefix is
    // removed on the way out, while the a has none to lose.
    const Outcome grouped =
        translate(session(kCp932), session(kVm, 1), {0x10, 0x82, 0xA0, 'a', 0x10, 0x88, 0x9F}, XSTXT_XLATE_NOTERM);
    EXPECT_EQ(grouped.output, native);
}

TEST_F(XlateCalls, VmbcsBetweenGroups) {
    // e acute is a group 1 byte in a group 1 session; a Cyrillic session
    // writes it with its group byte, and back.
    const Outcome o = translate(session(kVm, 5, "RUru"), session(kVm, 1), {'x', 0x82}, XSTXT_XLATE_NOTERM);
    EXPECT_EQ(o.output, Bytes({'x', 0x01, 0x82}));
    const Outcome back = translate(session(kVm, 1), session(kVm, 5, "RUru"), o.output, XSTXT_XLATE_NOTERM);
    EXPECT_EQ(back.output, Bytes({'x', 0x82}));
}

TEST_F(XlateCalls, ThroughUnicodeWhenNoTableJoinsTheSessions) {
    const Bytes russian = bytes_of("\xcf\xf0\xe8\xe2\xe5\xf2, world");
    const Outcome o = translate(session(kCp866), session(kCp1251), russian, 0);
    ASSERT_EQ(o.status, 0u);
    EXPECT_EQ(o.output, Bytes({0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2, ',', ' ', 'w', 'o', 'r', 'l', 'd', 0}));
    // The counts describe the caller's source and the final output, not the Unicode text in
    // between: 13 bytes read, 13 characters, and 14 bytes written with the terminator.
    EXPECT_EQ(o.result.sourceBytes, russian.size());
    EXPECT_EQ(o.result.charsRead, russian.size());
    EXPECT_EQ(o.result.charsTranslated, russian.size());
    EXPECT_EQ(o.result.outputBytes, russian.size() + 1);
    EXPECT_EQ(o.result.flags, 0u);

    // The same pair fails once the detour is forbidden, which proves that the call above took it.
    const Outcome refused = translate(session(kCp866), session(kCp1251), russian, XSTXT_XLATE_NOPIVOT);
    EXPECT_EQ(refused.status, xskTXTErrNoTable);

    // UTF-8 has a table to Unicode only.
    const Bytes utf8 = bytes_of("na\xc3\xafve \xe2\x82\xac \xe6\x97\xa5");
    const Outcome vm = translate(session(kVm, 1), session(kUtf8), utf8, 0);
    ASSERT_EQ(vm.status, 0u);
    // The terminator is cut off before the text is fed back, so the second call sees only
    // characters. It writes a terminator of its own, which is why one is added to the expected
    // bytes.
    const Outcome back = translate(session(kUtf8), session(kVm, 1), Bytes(vm.output.begin(), vm.output.end() - 1), 0);
    ASSERT_EQ(back.status, 0u);
    Bytes expect = utf8;
    expect.push_back(0);
    EXPECT_EQ(back.output, expect);
    // Unmappable characters are substituted on the second pass.
    const Outcome sub = translate(session(kCp1252), session(kCp1251), bytes_of("\xcf!"), XSTXT_XLATE_SUBSTITUTE);
    // 0xCF is a Cyrillic letter in cp1251. It reaches Unicode without loss and fails only on the
    // way into cp1252, yet the flag still arrives in the one result record.
    EXPECT_EQ(sub.output, Bytes({'?', '!', 0}));
    EXPECT_EQ(sub.result.flags, XSTXT_XRES_SUBSTITUTED);
}

TEST_F(XlateCalls, AllocatedOutputGrowsOnceWhenTheEstimateIsShort) {
    // Unicode to UTF-8 is estimated at the source bytes plus 2.
    const std::vector<uint16_t> euros(50, 0x20AC);
    // Fifty units are 100 source bytes, so the estimate is 102, while the output needs 50 * 3 + 1
    // = 151. The call must therefore enlarge its block, and the growth leaves no truncation flag
    // behind.
    const Outcome o = translate(session(kUtf8), session(kUni), units_of(euros), XSTXT_XLATE_ALLOCATE);
    ASSERT_EQ(o.status, 0u);
    EXPECT_EQ(o.result.flags, XSTXT_XRES_ALLOCATED);
    ASSERT_EQ(o.output.size(), 151u);
    for (std::size_t i = 0; i < 150; i += 3) EXPECT_EQ(Bytes(o.output.begin() + i, o.output.begin() + i + 3), bytes_of("\xe2\x82\xac"));
    EXPECT_EQ(o.output.back(), 0);

    // A block of the caller's is taken over, grown, and handed back.
    void *block = nullptr;
    // The block comes from the library's own allocator because the call may replace it. Four bytes
    // are far too few for the 151 needed.
    ASSERT_EQ(xsTXTMemAllocate(4, 0, &block), 0u);
    const Bytes text = units_of(euros);
    const uint32_t length = static_cast<uint32_t>(text.size());
    const xsTXTXlateOptions opts = {XSTXT_XLATE_ALLOCATE | XSTXT_XLATE_KEEPSIZE, 0, nullptr, nullptr, nullptr};
    xsTXTXlateResult result;
    ASSERT_EQ(xsTXTCpyXlateExt(session(kUtf8), session(kUni), block, 4, text.data(), &length, &opts, nullptr, &result), 0u);
    EXPECT_EQ(result.flags, XSTXT_XRES_ALLOCATED);
    EXPECT_EQ(result.outputBytes, 151u);
    ASSERT_NE(result.output, nullptr);
    EXPECT_EQ(memcmp(result.output, "\xe2\x82\xac", 3), 0);
    // Only result.output is freed. The old block pointer was given up to the call and must not be
    // used or freed afterwards.
    xsTXTMemFree(result.output);
}

TEST_F(XlateCalls, SourceAndDestinationFiles) {
    gwtest::TempDir dir;
    const std::string in = dir.file("in.txt"), out = dir.file("out.txt");
    {
        std::ofstream f(in, std::ios::binary);
        // Leaving the inner scope closes the stream, so the bytes are in the file before the call
        // reads it. The literal is split because the e would count as a hex digit of the escape
        // before it.
        f << "Gr\xfc\xdf" "e \x80";
    }
    // The options hold bare pointers into these strings, so the strings must outlive each call
    // that uses them.
    xsTXTXlateOptions opts = {XSTXT_XLATE_SOURCEFILE | XSTXT_XLATE_DESTFILE | XSTXT_XLATE_NOTERM, 0, in.c_str(),
                              out.c_str(), nullptr};
    xsTXTXlateResult result;
    // With files at both ends there is no source, length or output buffer to pass, and
    // result.output stays null.
    ASSERT_EQ(xsTXTCpyXlateExt(session(kUtf8), session(kCp1252), nullptr, 0, nullptr, nullptr, &opts, nullptr, &result),
              0u);
    std::ifstream f(out, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Seven source bytes become eleven: two each for the umlaut and the sharp s, three for the
    // euro sign, and one each for the other four.
    EXPECT_EQ(written, "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac");
    EXPECT_EQ(result.sourceBytes, 7u);
    EXPECT_EQ(result.outputBytes, written.size());
    EXPECT_EQ(result.output, nullptr);

    const std::string missing = dir.file("missing.txt");
    opts.sourceFile = missing.c_str();
    EXPECT_EQ(xsTXTCpyXlateExt(session(kUtf8), session(kCp1252), nullptr, 0, nullptr, nullptr, &opts, nullptr, &result),
              xskTXTErrFileNotFound);
    // The read flag tells the caller which file failed.
    EXPECT_EQ(result.flags, XSTXT_XRES_READFILE);

    const std::string nowhere = dir.file("no/such/dir/out.txt");
    opts.sourceFile = in.c_str();
    opts.destinationFile = nowhere.c_str();
    EXPECT_EQ(xsTXTCpyXlateExt(session(kUtf8), session(kCp1252), nullptr, 0, nullptr, nullptr, &opts, nullptr, &result),
              xskTXTErrWriteFile);
    // Only the write bit is tested here; the test leaves open whether other bits come with it.
    EXPECT_EQ(result.flags & XSTXT_XRES_WRITEFILE, XSTXT_XRES_WRITEFILE);
}

TEST_F(XlateCalls, TerminatorOptions) {
    xsTXTStrSession *u = session(kUni), *w = session(kCp1252);
    // Read by length, no terminator either way; a zero inside stays a zero.
    Outcome o = translate(u, w, {'a', 0, 'b'}, XSTXT_XLATE_NOTERM);
    // NOTERM and RAWLENGTH both make the length decide where the source ends, so the zero in the
    // middle is translated like any other character and no terminator is added.
    EXPECT_EQ(o.output, units_of({'a', 0, 'b'}));
    o = translate(u, w, {'a', 0, 'b'}, XSTXT_XLATE_RAWLENGTH);
    EXPECT_EQ(o.output, units_of({'a', 0, 'b'}));
    // Terminated: the source ends at its zero.
    o = translate(u, w, {'a', 0, 'b'}, 0);
    EXPECT_EQ(o.output, units_of({'a', 0}));
    EXPECT_EQ(o.result.sourceBytes, 1u);
    // Padded: no terminator written, zeros to the end of the output.
    const uint32_t length = 2;
    const xsTXTXlateOptions opts = {XSTXT_XLATE_PAD, 0, nullptr, nullptr, nullptr};
    // The array is two bytes longer than the size passed to the call. Those last bytes must keep
    // the filler, which shows that padding stops at the stated size.
    uint8_t out[12];
    memset(out, 0xEE, sizeof out);
    xsTXTXlateResult result;
    ASSERT_EQ(xsTXTCpyXlateExt(u, w, out, 10, "xy", &length, &opts, nullptr, &result), 0u);
    // Padding is not counted: x and y take 4 bytes, and the six zeros after them are left out.
    EXPECT_EQ(result.outputBytes, 4u);
    EXPECT_EQ(Bytes(out, out + 12), Bytes({'x', 0, 'y', 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE}));
}

TEST_F(XlateCalls, UnicodeSourceDetails) {
    xsTXTStrSession *u = session(kUni);
    // A byte order mark the set cannot hold disappears without a flag.
    Outcome o = translate(session(kCp1252), u, units_of({0xFEFF, 'a'}), XSTXT_XLATE_NOTERM | XSTXT_XLATE_SUBSTITUTE);
    EXPECT_EQ(o.output, bytes_of("a"));
    EXPECT_EQ(o.result.flags, 0u);
    // The mark still counts as a character read, although it leaves nothing in the output.
    EXPECT_EQ(o.result.charsRead, 2u);
    // Kana and a following sound mark make one character where the set has it.
    o = translate(session(kCp932), u, units_of({0x304B, 0x309B, 0xFF76, 0xFF9E, 0x3042}), XSTXT_XLATE_NOTERM);
    // Five units make three characters: 0x304B with 0x309B gives 82 AA, the half-width pair gives
    // B6 DE, and 0x3042 gives 82 A0. Each pair counts as one character read.
    EXPECT_EQ(o.output, Bytes({0x82, 0xAA, 0xB6, 0xDE, 0x82, 0xA0}));
    EXPECT_EQ(o.result.charsRead, 3u);
    // An odd last byte is not a character.
    o = translate(session(kCp1252), u, {'a', 0, 'b'}, XSTXT_XLATE_NOTERM);
    EXPECT_EQ(o.output, bytes_of("a"));
    // The stray byte is left out of the source count as well, so the count stops at a character
    // boundary.
    EXPECT_EQ(o.result.sourceBytes, 2u);
}

// Takes one 16-bit unit from the source and offers "#" for it. The consumed count is in bytes,
// hence 2.
XSTXTSTATUS hash_handler(xsTXTStrSession *, xsTXTStrSession *, const uint8_t *, uint32_t, uint8_t *output,
                         uint32_t outputSize, uint32_t *consumed, uint32_t *written) {
    *consumed = 2;
    *written = 0;
    // Without a buffer or without room it writes nothing, leaves the written count at 0 and still
    // reports success.
    if (output && outputSize >= 1) {
        output[0] = '#';
        *written = 1;
    }
    return 0;
}

TEST_F(XlateCalls, CallersHandlerTakesUnmappableCharacters) {
    const Bytes text = units_of({'a', 0x4E00, 'b'});
    const uint32_t length = static_cast<uint32_t>(text.size());
    uint8_t out[16] = {};
    xsTXTXlateResult result;
    xsTXTXlateOptions opts = {XSTXT_XLATE_HANDLER1 | XSTXT_XLATE_NOTERM, 0, nullptr, nullptr, nullptr};
    const xsTXTXlateHandlers handlers = {hash_handler, nullptr};
    ASSERT_EQ(xsTXTCpyXlateExt(session(kCp1252), session(kUni), out, sizeof out, text.data(), &length, &opts, &handlers,
                               &result),
              0u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), result.outputBytes), "a#b");
    // A character taken by the handler counts as neither substituted nor dropped, so no flag is
    // raised.
    EXPECT_EQ(result.flags, 0u);
    // Asking for a handler without passing any is an argument error, and the handler flag names
    // the cause.
    EXPECT_EQ(xsTXTCpyXlateExt(session(kCp1252), session(kUni), out, sizeof out, text.data(), &length, &opts, nullptr,
                               &result),
              xskTXTErrArgument);
    EXPECT_EQ(result.flags, XSTXT_XRES_HANDLER);
    // The record of handlers is passed this time, but its second slot is null, so selecting that
    // slot fails in the same way.
    opts.flags = XSTXT_XLATE_HANDLER2;
    EXPECT_EQ(xsTXTCpyXlateExt(session(kCp1252), session(kUni), out, sizeof out, text.data(), &length, &opts,
                               &handlers, &result),
              xskTXTErrArgument);
}

TEST_F(XlateCalls, ShortForms) {
    uint8_t out[32];
    memset(out, 0xEE, sizeof out);
    // The short forms take no output size, so the caller must provide enough room. This one writes
    // a terminator even with flags 0: eight bytes are written and the ninth keeps the filler.
    ASSERT_EQ(xsTXTCpyXlate(session(kUni), session(kCp1252), out, "h\xe9!", 0), 0u);
    EXPECT_EQ(Bytes(out, out + 9), Bytes({'h', 0, 0xE9, 0, '!', 0, 0, 0, 0xEE}));
    // Without flag 2 the source is still read to its terminator but no
    // terminator is written.
    memset(out, 0xEE, sizeof out);
    // The length covers all four units, yet reading ends at the zero after "ok", so the x is not
    // translated.
    ASSERT_EQ(xsTXTnCpyXlate(session(kCp1252), session(kUni), out, units_of({'o', 'k', 0, 'x'}).data(), 8, 0), 0u);
    EXPECT_EQ(Bytes(out, out + 3), Bytes({'o', 'k', 0xEE}));
    // Substitution unless told to drop.
    memset(out, 0xEE, sizeof out);
    // The source has no zero within its 4 bytes, so here the length ends it, and the terminator
    // comes from the flag alone.
    ASSERT_EQ(xsTXTnCpyXlate(session(kCp1252), session(kUni), out, units_of({'a', 0x4E00}).data(), 4,
                             XSTXT_ENGINE_TERMINATE),
              0u);
    EXPECT_EQ(Bytes(out, out + 3), Bytes({'a', '?', 0}));
    ASSERT_EQ(xsTXTnCpyXlate(session(kCp1252), session(kUni), out, units_of({'a', 0x4E00}).data(), 4,
                             XSTXT_ENGINE_TERMINATE | XSTXT_ENGINE_DROP),
              0u);
    // The buffer still holds a, ? and 0 from the call before, so the zero in second place can only
    // be the new terminator.
    EXPECT_EQ(Bytes(out, out + 2), Bytes({'a', 0}));
    // No table joins cp1251 and cp866, and the short forms never pivot.
    EXPECT_EQ(xsTXTCpyXlate(session(kCp866), session(kCp1251), out, "x", 0), xskTXTErrNoTable);
}

TEST_F(XlateCalls, ArgumentsAndTheResultRecord) {
    const xsTXTXlateOptions opts = {0, 0, nullptr, nullptr, nullptr};
    xsTXTXlateResult result;
    // The filler makes stale fields visible: zero flags and a null output afterwards mean that the
    // call cleared the record although it failed.
    memset(&result, 0x5A, sizeof result);
    uint8_t out[8];
    const uint32_t length = 1;
    // The calls from here on each leave out one required argument and keep the others valid, so
    // each refusal has a single cause.
    EXPECT_EQ(xsTXTCpyXlateExt(nullptr, session(kUni), out, 8, "a", &length, &opts, nullptr, &result),
              xskTXTErrArgument);
    EXPECT_EQ(result.flags, 0u);
    EXPECT_EQ(result.output, nullptr);
    EXPECT_EQ(xsTXTCpyXlateExt(session(kUni), nullptr, out, 8, "a", &length, &opts, nullptr, &result),
              xskTXTErrArgument);
    EXPECT_EQ(xsTXTCpyXlateExt(session(kUni), session(kCp1252), out, 8, "a", &length, nullptr, nullptr, &result),
              xskTXTErrArgument);
    EXPECT_EQ(xsTXTCpyXlateExt(session(kUni), session(kCp1252), out, 8, "a", &length, &opts, nullptr, nullptr),
              xskTXTErrArgument);
    // A null output is refused here because the options ask for neither allocation nor a
    // destination file.
    EXPECT_EQ(xsTXTCpyXlateExt(session(kUni), session(kCp1252), nullptr, 8, "a", &length, &opts, nullptr, &result),
              xskTXTErrArgument);
    EXPECT_EQ(xsTXTCpyXlateExt(session(kUni), session(kCp1252), out, 8, nullptr, &length, &opts, nullptr, &result),
              xskTXTErrArgument);
    EXPECT_EQ(xsTXTCpyXlate(nullptr, session(kCp1252), out, "a", 0), xskTXTErrArgument);
}

TEST_F(XlateCalls, SizeofNullAndLenBytes) {
    struct Case {
        uint16_t csid;
        Bytes text;  // terminated
        uint16_t nullSize;
        uint32_t length;
    };
    // The length includes the terminator, so an empty text measures 1 or 2, not 0. In the second
    // row the bytes are 61 00 00 4E 00 00: two zeros meet across a unit boundary, so Unicode has
    // to be scanned unit by unit to reach 6. The VMBCS row counts all three bytes of the prefixed
    // character.
    const Case cases[] = {
        {kUni, {0, 0}, 2, 2},
        {kUni, units_of({'a', 0x4E00, 0}), 2, 6},
        {kVm, {0}, 1, 1},
        {kVm, {'a', 0x10, 0x82, 0xA0, 0}, 1, 5},
        {kCp1252, {0}, 1, 1},
        {kCp1252, {'a', 'b', 0}, 1, 3},
        {kCp932, {0x82, 0xA0, 0}, 1, 3},
    };
    for (const Case &c : cases) {
        uint16_t size = 0;
        EXPECT_EQ(xsTXTSizeofNull(session(c.csid), &size), 0u);
        EXPECT_EQ(size, c.nullSize) << c.csid;
        uint32_t length = 0;
        EXPECT_EQ(xsTXTLenBytes(session(c.csid), c.text.data(), &length), 0u);
        EXPECT_EQ(length, c.length) << c.csid;
    }
    // Both outputs start at 7, so the zero found after each failed call was written by that call.
    uint16_t size = 7;
    EXPECT_EQ(xsTXTSizeofNull(nullptr, &size), xskTXTErrArgument);
    EXPECT_EQ(size, 0u);
    uint32_t length = 7;
    EXPECT_EQ(xsTXTLenBytes(session(kUni), nullptr, &length), xskTXTErrArgument);
    EXPECT_EQ(length, 0u);
}

}  // namespace
}  // namespace tlbtest

#endif
