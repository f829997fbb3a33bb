// Case, width and accent conversion on the compiler's table file.
#include "real_table_sessions.h"

#ifdef XSTXT_REAL_TABLE

#include <cstring>
#include <string>
#include <vector>

namespace tlbtest {
namespace {

std::u16string units_of(const std::vector<uint8_t> &bytes) {
    std::u16string s(bytes.size() / 2, u'\0');
    memcpy(&s[0], bytes.data(), s.size() * 2);
    return s;
}

class ConvReal : public RealTableSessions {
protected:
    // xsTXTConv into a fresh buffer, as UCS-2.
    std::u16string unicode(const std::u16string &text, uint32_t flags) {
        xsTXTStrSession *s = session(kCsidUnicode);
        std::vector<uint8_t> out(4 * text.size() + 8, 0xEE);
        EXPECT_EQ(xsTXTConv(s, out.data(), text.c_str(), flags), 0u);
        const std::u16string all = units_of(out);
        return all.substr(0, all.find(u'\0'));
    }
    std::string bytes(uint16_t csid, uint8_t group, const std::string &text, uint32_t flags) {
        xsTXTStrSession *s = session(csid, group);
        std::vector<char> out(4 * text.size() + 8, '\xEE');
        EXPECT_EQ(xsTXTConv(s, out.data(), text.c_str(), flags), 0u);
        return std::string(out.data());
    }
};

struct UnicodeCase {
    uint32_t flags;
    const char16_t *text;
    const char16_t *expected;
};

TEST_F(ConvReal, UnicodeCaseAndAccents) {
    const UnicodeCase cases[] = {
        {0x1, u"abc xyz 019", u"ABC XYZ 019"},
        {0x2, u"ABC XYZ 019", u"abc xyz 019"},
        {0x3, u"aBc", u"ABC"},  // upper case wins
        {0x1, u"\u00E9cole", u"\u00C9COLE"},
        {0x2, u"\u00C9COLE", u"\u00E9cole"},
        {0x1, u"stra\u00DFe", u"STRA\u00DFE"},  // no one-unit upper case: kept
        {0x1, u"\u03C3\u03BF\u03C6\u03AF\u03B1", u"\u03A3\u039F\u03A6\u038A\u0391"},
        {0x2, u"\u041F\u0420\u0418\u0412\u0415\u0422", u"\u043F\u0440\u0438\u0432\u0435\u0442"},
        {0x1, u"\uFF41\uFF42", u"\uFF21\uFF22"},  // full-width letters keep their width
        {0x1, u"\u4E00\u3042", u"\u4E00\u3042"},  // no case
        {0x10, u"r\u00E9sum\u00E9 \u00C5ngstr\u00F6m", u"resume Angstrom"},
        {0x11, u"r\u00E9sum\u00E9", u"RESUME"},  // case, then accents
        {0x12, u"\u00C9COLE", u"ecole"},
        {0x0, u"unchanged \u00E9", u"unchanged \u00E9"},
        {0x1, u"", u""},
    };
    for (const UnicodeCase &c : cases)
        EXPECT_EQ(unicode(c.text, c.flags), std::u16string(c.expected)) << "case #" << (&c - cases);
}

TEST_F(ConvReal, UnicodeWidth) {
    const UnicodeCase cases[] = {
        {0x8, u"ABC abc 123", u"\uFF21\uFF22\uFF23\u3000\uFF41\uFF42\uFF43\u3000\uFF11\uFF12\uFF13"},
        {0x4, u"\uFF21\uFF22\uFF23\u3000\uFF41", u"ABC a"},
        {0x4, u"\u30AB\u30AC\u30D1", u"\uFF76\uFF76\uFF9E\uFF8A\uFF9F"},  // voiced kana take two units
        {0x8, u"\uFF76\uFF76\uFF9E\uFF8A\uFF9F", u"\u30AB\u30AC\u30D1"},  // and come back as one
        {0xC, u"\uFF21A", u"AA"},                                         // half width wins
        {0x9, u"abc", u"\uFF21\uFF22\uFF23"},                             // width, then case
        {0x6, u"\uFF21\uFF22", u"ab"},
    };
    for (const UnicodeCase &c : cases)
        EXPECT_EQ(unicode(c.text, c.flags), std::u16string(c.expected)) << "case #" << (&c - cases);
}

TEST_F(ConvReal, UnicodeInPlace) {
    xsTXTStrSession *s = session(kCsidUnicode);
    std::u16string text = u"Gr\u00FC\u00DFe aus K\u00F6ln";
    ASSERT_EQ(xsTXTConv(s, &text[0], text.c_str(), 0x1), 0u);
    EXPECT_EQ(text, u"GR\u00DC\u00DFE AUS K\u00D6LN");
    // A conversion that grows the text, in place in a buffer with room.
    std::vector<char16_t> buffer(16, u'\0');
    const std::u16string kana = u"\u30AC\u30AC";
    memcpy(buffer.data(), kana.c_str(), (kana.size() + 1) * 2);
    ASSERT_EQ(xsTXTConv(s, buffer.data(), buffer.data(), 0x4), 0u);
    EXPECT_EQ(std::u16string(buffer.data()), u"\uFF76\uFF9E\uFF76\uFF9E");
}

TEST_F(ConvReal, UnicodeLengthsAndTerminators) {
    xsTXTStrSession *s = session(kCsidUnicode);
    const char16_t text[] = {u'a', u'b', 0, u'c', u'd', 0};
    char16_t out[8];
    // A length in units; the zero unit inside ends the source.
    std::fill(out, out + 8, u'#');
    ASSERT_EQ(xsTXTnConv(s, out, text, 0x1, 5), 0u);
    EXPECT_EQ(std::u16string(out, 3), std::u16string(u"AB\0", 3));
    EXPECT_EQ(out[3], u'#');
    // 0x400: zero units within the length are text; 0x800: no terminator.
    std::fill(out, out + 8, u'#');
    int32_t length = 5;
    xsTXTConvResult result = {};
    ASSERT_EQ(xsTXTConvExt(s, out, sizeof out, text, &length, 0x1 | 0x400 | 0x800, &result), 0u);
    EXPECT_EQ(std::u16string(out, 6), std::u16string(u"AB\0CD#", 6));
    EXPECT_EQ(result.status, 0u);
    EXPECT_EQ(result.sourceBytes, 10u);
    EXPECT_EQ(result.outputBytes, 10u);
    // 0x200: the length in bytes.
    std::fill(out, out + 8, u'#');
    length = 4;
    ASSERT_EQ(xsTXTConvExt(s, out, sizeof out, text, &length, 0x1 | 0x200, &result), 0u);
    EXPECT_EQ(std::u16string(out, 3), std::u16string(u"AB\0", 3));
    EXPECT_EQ(result.outputBytes, 6u);
}

TEST_F(ConvReal, OutputTooSmallReportsTheSizeNeeded) {
    xsTXTStrSession *s = session(kCsidUnicode);
    struct Case {
        int32_t size;
        const char16_t *expected;  // the output, terminated
        uint32_t sourceBytes;
    } cases[] = {
        {10, u"ABCD", 8},  // exactly enough
        {9, u"ABC", 6},
        {8, u"ABC", 6},
        {4, u"A", 2},
        {2, u"", 0},
    };
    for (const Case &c : cases) {
        char16_t out[8];
        std::fill(out, out + 8, u'#');
        xsTXTConvResult result = {};
        ASSERT_EQ(xsTXTConvExt(s, out, c.size, u"abcd", nullptr, 0x1, &result), 0u);
        const bool fits = c.size >= 10;
        EXPECT_EQ(result.status, fits ? 0u : 1024u) << "size " << c.size;
        EXPECT_EQ(result.outputBytes, 10u) << "size " << c.size;
        EXPECT_EQ(result.sourceBytes, c.sourceBytes) << "size " << c.size;
        EXPECT_EQ(std::u16string(out), std::u16string(c.expected)) << "size " << c.size;
        EXPECT_EQ(out[c.size / 2], u'#') << "nothing written past the size " << c.size;
    }
    // No room even for the terminator: nothing written.
    char16_t one = u'#';
    xsTXTConvResult result = {};
    ASSERT_EQ(xsTXTConvExt(s, &one, 1, u"ab", nullptr, 0x1, &result), 0u);
    EXPECT_EQ(result.status, 1024u);
    EXPECT_EQ(result.outputBytes, 6u);
    EXPECT_EQ(one, u'#');
    // A step that runs out of room ends the chain: the half-width kana and
    // its mark do not fit, and the case step does not run.
    char16_t out[4] = {u'#', u'#', u'#', u'#'};
    ASSERT_EQ(xsTXTConvExt(s, out, 6, u"a\u30AC", nullptr, 0x4 | 0x1, &result), 0u);
    EXPECT_EQ(result.status, 1024u);
    EXPECT_EQ(result.outputBytes, 8u);
    EXPECT_EQ(result.sourceBytes, 2u);
    EXPECT_EQ(std::u16string(out), u"a");
}

struct ByteCase {
    uint16_t csid;
    uint8_t group;
    uint32_t flags;
    const char *text;
    const char *expected;
};

TEST_F(ConvReal, VmbcsAndByteSets) {
    const ByteCase cases[] = {
        {kCsidVmbcs, 1, 0x1, "abc", "ABC"},
        {kCsidVmbcs, 1, 0x2, "ABC", "abc"},
        // e acute (cp850 0x82) to E acute (0x90): group 1 written without its group byte.
        {kCsidVmbcs, 1, 0x1, "\x01\x82t\x82", "\x90T\x90"},
        {kCsidVmbcs, 1, 0x10, "\x82t\x01\x90", "etE"},
        {kCsidVmbcs, 1, 0x11, "\x82t\x82", "ETE"},
        // Cyrillic in group 5: a group 1 session keeps the group byte.
        {kCsidVmbcs, 1, 0x1, "\x05\xEF\x05\xF0", "\x05\xCF\x05\xD0"},
        {kCsidVmbcs, 5, 0x1, "\xEF\x05\xF0", "\xCF\xD0"},
        // y diaeresis (cp850 0x98): its upper case is only in group 8 (cp1254 0x9F).
        {kCsidVmbcs, 1, 0x1, "\x98", "\x08\x9F"},
        // Full-width letters are in cp932 (group 0x10): 0x8260 and 0x8281.
        {kCsidVmbcs, 1, 0x8, "Aa", "\x10\x82\x60\x10\x82\x81"},
        {kCsidVmbcs, 1, 0x4, "\x10\x82\x60\x10\x82\x81", "Aa"},
        {kCsidVmbcs, 0x10, 0x9, "a", "\x82\x60"},  // own group: without its group byte
        {kCsidVmbcs, 1, 0x4, "\x14\xFF\x21", "A"},  // the same letter in the UCS-2 group
        {kCsidVmbcs, 1, 0x0, "\x01\x82", "\x01\x82"},  // nothing asked: the bytes as they are
        // Byte sets: ASCII letters only, trail bytes untouched.
        {9, 1, 0x1, "abc\x82", "ABC\x82"},
        {9, 1, 0x2, "ABC\x90", "abc\x90"},
        {18, 1, 0x1, "a\x82\x61" "b", "A\x82\x61" "B"},  // cp932 full-width a: trail byte 0x61
        {27, 1, 0x2, "A\xC4\x41Z", "a\xC4\x41z"},        // GBK trail byte 0x41
        {9, 1, 0x14, "ab", "ab"},                        // no width or accent maps for cp850
    };
    for (const ByteCase &c : cases)
        EXPECT_EQ(bytes(c.csid, c.group, c.text, c.flags), std::string(c.expected)) << "case #" << (&c - cases);
}

TEST_F(ConvReal, VmbcsInPlaceGrowth) {
    xsTXTStrSession *s = session(kCsidVmbcs, 1);
    char buffer[16] = "\x98\x98z";
    ASSERT_EQ(xsTXTConv(s, buffer, buffer, 0x1), 0u);
    EXPECT_STREQ(buffer, "\x08\x9F\x08\x9FZ");
}

TEST_F(ConvReal, ArgumentsAreChecked) {
    xsTXTStrSession *s = session(kCsidUnicode);
    char16_t out[4];
    EXPECT_EQ(xsTXTConv(nullptr, out, u"a", 1), 1536u);
    EXPECT_EQ(xsTXTConv(s, out, nullptr, 1), 1536u);
    EXPECT_EQ(xsTXTConv(s, nullptr, u"a", 1), 1536u);
}

}  // namespace
}  // namespace tlbtest

#endif  // XSTXT_REAL_TABLE
