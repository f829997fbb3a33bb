// The built-in UTF-8 module's translation between UTF-8 and Unicode.
#include <cstdlib>

#include "charsvc_fixture.h"
#include "session.h"
#include "utf8_module.h"

namespace tlbtest {
namespace {

using Bytes = std::vector<uint8_t>;

// Calls xs::utf8_translate directly on hand-built sessions and checks its status, output bytes,
// byte count and flags. The rows of kCases feed one parameterised test, whose fixture gives both
// sessions a substitution; a separate test covers a source read up to its zero and a refused pair
// of sessions. Unicode text is compared as plain bytes, low byte first, so 0x20AC is AC 20 in both
// sources and expected outputs. Terminators are never implied: a row that expects one spells it
// out.
Bytes units(std::initializer_list<uint16_t> list) {
    Bytes out;
    for (uint16_t u : list) {
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    return out;
}

Bytes text(const char *s) { return Bytes(s, s + strlen(s)); }

// The substitution is given in the set of the session that holds it, so the Unicode one is a
// 16-bit unit with a 16-bit zero after it.
const uint16_t kUnicodeQuestion[] = {u'?', 0};

struct Case {
    const char *what;
    bool fromUtf8;
    Bytes source;        // without terminator
    uint32_t flags;
    uint32_t outputSize;
    XSTXTSTATUS status;
    Bytes output;        // what the output starts with
    // Counts the terminator when one is asked for. When the output is too small and the call only
    // measures, this is the size needed, not the size written: "abcdef" needs 7 units, so 14,
    // though the buffer holds 6 bytes.
    uint32_t outputBytes;
    uint32_t resultFlags;
};

const uint32_t kTerm = xs::kEngineTerminate;

// The literals are split before "b" because a hex escape would otherwise take the b as another
// digit. In the first row five units and a terminator make 12 bytes; the second row makes 1 + 2 +
// 3 + 4 + 1 = 11.
const Case kCases[] = {
    {"BMP and beyond to Unicode", true, text("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), kTerm, 64, 0,
     units({0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0}), 12, 0},
    {"BMP and beyond to UTF-8", false, units({0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00}), kTerm, 64, 0,
     text("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 11, 0},
    {"overlong form is substituted byte by byte", true, text("\xC0\xAF"), kTerm, 64, 0, units({'?', '?', 0}), 6,
     xs::kResultSubstituted},
    {"surrogate encoded in UTF-8", true, text("\xED\xA0\x80" "b"), kTerm, 64, 0, units({'?', '?', '?', 'b', 0}), 10,
     xs::kResultSubstituted},
    {"truncated sequence at the end", true, text("a\xE2\x82"), kTerm, 64, 0, units({'a', '?', '?', 0}), 8,
     xs::kResultSubstituted},
    {"dropped with the drop flag", true, text("a\xFF" "b"), kTerm | xs::kEngineDrop, 64, 0, units({'a', 'b', 0}), 6,
     xs::kResultDropped},
    {"lone surrogate to UTF-8", false, units({0xDC00, 'x'}), kTerm, 64, 0, text("?x"), 3, xs::kResultSubstituted},
    {"output too small: measured", true, text("abcdef"), kTerm, 6, xskTXTWarnTruncated, units({'a', 'b'}), 14, 0},
    {"output too small: stop when full", true, text("abcdef"), kTerm | xs::kEngineStopWhenFull, 6, 0,
     units({'a', 'b', 0}), 6, xs::kResultFilled},
    {"no terminator asked", false, units({'h', 'i'}), 0, 2, 0, text("hi"), 2, 0},
};

class Utf8Module : public ::testing::TestWithParam<Case> {
protected:
    xsTXTStrSession utf8_ = {};
    xsTXTStrSession unicode_ = {};
    void SetUp() override {
        utf8_.csid = kCsidUtf8;
        utf8_.substitution = "?";
        unicode_.csid = kCsidUnicode;
        unicode_.substitution = kUnicodeQuestion;
    }
};

std::ostream &operator<<(std::ostream &out, const Case &c) { return out << c.what; }

TEST_P(Utf8Module, Translates) {
    const Case &c = GetParam();
    Bytes source = c.source;
    // The zero lies just past the length passed to the call, so it must not show up as a
    // translated character.
    source.resize(source.size() + (c.fromUtf8 ? 1 : 2), 0);  // terminated as well
    // The filler differs from zero, so a terminator that was not written cannot pass for one.
    Bytes output(c.outputSize, 0xEE);
    xsTXTXlateResult result = {};
    xsTXTStrSession *destination = c.fromUtf8 ? &unicode_ : &utf8_;
    xsTXTStrSession *from = c.fromUtf8 ? &utf8_ : &unicode_;
    const XSTXTSTATUS status = xs::utf8_translate(destination, from, nullptr, output.data(), c.outputSize,
                                                  source.data(), static_cast<uint32_t>(c.source.size()), 1,
                                                  c.flags, &result, 0);
    EXPECT_EQ(status, c.status);
    // Must stop the test here, because the next line builds an iterator range of this length
    // inside output.
    ASSERT_LE(c.output.size(), output.size());
    EXPECT_EQ(Bytes(output.begin(), output.begin() + static_cast<long>(c.output.size())), c.output);
    EXPECT_EQ(result.outputBytes, c.outputBytes);
    EXPECT_EQ(result.flags, c.resultFlags);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Module, ::testing::ValuesIn(kCases));

TEST(Utf8ModuleEdges, TerminatedSourceOfUnknownLengthAndWrongPairs) {
    xsTXTStrSession utf8 = {}, unicode = {}, other = {};
    utf8.csid = kCsidUtf8;
    unicode.csid = kCsidUnicode;
    other.csid = 9;
    // The length 0xFFFFFFFF means "read to the terminator". The x after the zero shows that
    // reading stops there, with 2 source bytes counted and the zero left out.
    const uint8_t source[] = {'o', 'k', 0, 'x'};
    uint8_t output[16];
    xsTXTXlateResult result = {};
    ASSERT_EQ(xs::utf8_translate(&unicode, &utf8, nullptr, output, sizeof output, source, 0xFFFFFFFFu, 1,
                                 xs::kEngineTerminate, &result, 0),
              0u);
    EXPECT_EQ(result.sourceBytes, 2u);
    EXPECT_EQ(result.charsRead, 2u);
    EXPECT_EQ(result.charsTranslated, 2u);
    EXPECT_EQ(result.outputBytes, 6u);
    // Only the destination is changed, to a set that is not Unicode, so the refusal comes from the
    // pair of sessions.
    EXPECT_EQ(xs::utf8_translate(&other, &utf8, nullptr, output, sizeof output, source, 2, 1, 0, &result, 0),
              xskTXTErrArgument);
}

}  // namespace
}  // namespace tlbtest
