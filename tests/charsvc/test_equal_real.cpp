// The collation comparison on the compiler's table file: Unicode and VMBCS
// sessions compare by the class 4 words, sessions on other sets by the
// fixed byte words.
#include "real_table_sessions.h"

#ifdef XSTXT_REAL_TABLE

#include <string>

namespace tlbtest {
namespace {

struct UnicodeCase {
    uint32_t flags;
    const char16_t *first;
    const char16_t *second;
    int expected;
};

class EqualReal : public RealTableSessions {
protected:
    int equal(xsTXTStrSession *s, const void *a, const void *b, uint32_t flags) {
        int16_t result = 99;
        EXPECT_EQ(xsTXTEqual(s, a, b, flags, &result), 0u);
        return result;
    }
};

TEST_F(EqualReal, UnicodeByTheCollationTable) {
    const UnicodeCase cases[] = {
        {0x1, u"ABC", u"abc", 0},
        {0x1, u"abc", u"abd", -1},
        {0x1, u"abd", u"abc", 1},
        {0x0, u"ABC", u"abc", 1},  // upper case carries the higher case bit
        {0x0, u"abc", u"abc", 0},
        {0x0, u"", u"", 0},
        {0x0, u"ab", u"abc", -1},
        {0x0, u"abc", u"ab", 1},
        {0x1, u"a", u"B", -1},     // case ignored, the letters decide
        {0x0, u"a", u"B", -1},
        // Accents: a difference with flag 1, none with flag 2.
        {0x1, u"\u00C9lan", u"elan", 1},
        {0x2, u"\u00C9lan", u"Elan", 0},
        {0x3, u"\u00C9LAN", u"elan", 0},
        {0x3, u"r\u00E9sum\u00E9", u"RESUME", 0},
        {0x1, u"r\u00E9sum\u00E9", u"resume", 1},
        {0x3, u"\u00C9lan", u"Flan", -1},
        // Full-width letters: width variants of the ASCII letters.
        {0x0, u"\uFF21\uFF22\uFF23", u"ABC", 1},
        {0x2, u"\uFF21\uFF22\uFF23", u"ABC", 0},
        {0x3, u"\uFF41\uFF42\uFF43", u"ABC", 0},
        {0x1, u"\uFF41\uFF42\uFF43", u"ABC", 1},
        // Other scripts.
        {0x1, u"\u041F\u0440\u0438\u0432\u0435\u0442", u"\u041F\u0420\u0418\u0412\u0415\u0422", 0},
        {0x1, u"\u03A3\u03BF\u03C6\u03AF\u03B1", u"\u03C3\u039F\u03A6\u03AF\u0391", 0},
        {0x0, u"\u4E00", u"\u4E01", -1},
        {0x1, u"\u4E00", u"\u4E00", 0},
        // Separators count unless skipped.
        {0x0, u"a-b", u"ab", -1},
        {0x40, u"a-b", u"ab", 0},
        {0x40, u"it's", u"its", 0},
        {0x40, u"ab  ", u"ab", 0},
        {0x40, u"ab c", u"ab", 1},
        {0x41, u" A B", u"ab", 0},
    };
    xsTXTStrSession *s = session(kCsidUnicode);
    ASSERT_NE(s, nullptr);
    for (const UnicodeCase &c : cases) {
        EXPECT_EQ(equal(s, c.first, c.second, c.flags), c.expected)
            << "flags " << c.flags << " '" << std::u16string(c.first).size() << "' case #" << (&c - cases);
        // The comparison is antisymmetric.
        EXPECT_EQ(equal(s, c.second, c.first, c.flags), -c.expected) << "reversed case #" << (&c - cases);
    }
}

TEST_F(EqualReal, UnicodeLengths) {
    xsTXTStrSession *s = session(kCsidUnicode);
    ASSERT_NE(s, nullptr);
    const char16_t *a = u"abcX", *b = u"abcY";
    int16_t r = 99;
    ASSERT_EQ(xsTXTnEqual(s, a, b, 3, 3, 0, &r), 0u);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(xsTXTnEqual(s, a, b, 4, 4, 0, &r), 0u);
    EXPECT_EQ(r, -1);
    // Flag 0x4000: lengths in bytes.
    ASSERT_EQ(xsTXTnEqualExt(s, a, b, 6, 6, 0x4000, &r), 0u);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(xsTXTnEqualExt(s, a, b, 8, 8, 0x4000, &r), 0u);
    EXPECT_EQ(r, -1);
    // Both lengths 0: equal whatever the texts.
    ASSERT_EQ(xsTXTnEqual(s, a, b + 3, 0, 0, 0, &r), 0u);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(xsTXTnEqual(s, nullptr, nullptr, 0, 0, 0, &r), 0u);
    EXPECT_EQ(r, 0);
    // One length 0, the other string not empty.
    ASSERT_EQ(xsTXTnEqual(s, a, b, 0, -1, 0, &r), 0u);
    EXPECT_EQ(r, -1);
    // A given length ends a string as its terminator does.
    ASSERT_EQ(xsTXTnEqual(s, u"abc", u"ab", 2, -1, 0, &r), 0u);
    EXPECT_EQ(r, 0);
}

TEST_F(EqualReal, ZeroUnitsWithinALength) {
    xsTXTStrSession *s = session(kCsidUnicode);
    ASSERT_NE(s, nullptr);
    const char16_t a[] = {u'a', 0, u'b'}, b[] = {u'a', 0, u'c'};
    int16_t r = 99;
    ASSERT_EQ(xsTXTnEqual(s, a, b, 3, 3, 0, &r), 0u);
    EXPECT_EQ(r, 0) << "the zero unit ends both";
    ASSERT_EQ(xsTXTnEqual(s, a, b, 3, 3, 0x10, &r), 0u);
    EXPECT_EQ(r, -1) << "flag 0x10 reads on to the length";
    // xsTXTEqual clears flag 0x10: its strings end at their terminators.
    ASSERT_EQ(xsTXTEqual(s, a, b, 0x10, &r), 0u);
    EXPECT_EQ(r, 0);
}

TEST_F(EqualReal, VmbcsSessionsCompareByGroupCode) {
    xsTXTStrSession *s = session(kCsidVmbcs, 1);
    ASSERT_NE(s, nullptr);
    struct Case {
        uint32_t flags;
        const char *first, *second;
        int expected;
    } cases[] = {
        {0x1, "ABC", "abc", 0},
        {0x1, "abc", "abd", -1},
        {0x0, "ABC", "abc", 1},
        {0x0, "", "", 0},
        // E acute is 0x90 in cp850 (group 1): written with and without the group byte.
        {0x0, "\x01\x90lan", "\x90lan", 0},
        {0x1, "\x01\x90lan", "elan", 1},
        {0x3, "\x01\x90lan", "elan", 0},
        {0x3, "\x90LAN", "elan", 0},
        // A full-width A in the UCS-2 group against a plain A.
        {0x2, "\x14\xFF\x21", "A", 0},
        {0x0, "\x14\xFF\x21", "A", 1},
        // Cyrillic in group 5 (cp1251): 0xCF is U+041F, 0xEF is U+043F.
        {0x1, "\x05\xCF", "\x05\xEF", 0},
        {0x0, "\x05\xCF", "\x05\xEF", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(equal(s, c.first, c.second, c.flags), c.expected) << "case #" << (&c - cases);
        EXPECT_EQ(equal(s, c.second, c.first, c.flags), -c.expected) << "reversed case #" << (&c - cases);
    }
}

TEST_F(EqualReal, VmbcsGroupByteSequencesCutShortStayInside) {
    xsTXTStrSession *s = session(kCsidVmbcs, 0x10, "JPja");
    ASSERT_NE(s, nullptr);
    // A lead byte of the session's double-byte group as the last byte of a
    // given length, and a group byte with nothing after it.
    const uint8_t a[] = {'a', 0x82}, b[] = {'a', 0x10};
    int16_t r = 99;
    EXPECT_EQ(xsTXTnEqual(s, a, b, 2, 1, 0, &r), 0u);
    EXPECT_EQ(r, 1) << "the cut character still counts as one";
    EXPECT_EQ(xsTXTnEqual(s, b, a, 2, 1, 0, &r), 0u);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(xsTXTnEqual(s, a, a, 2, 2, 0, &r), 0u);
    EXPECT_EQ(r, 0);
}

TEST_F(EqualReal, ByteSetsUseFixedWords) {
    xsTXTStrSession *s = session(9);  // cp850: no class tables of its own
    ASSERT_NE(s, nullptr);
    struct Case {
        uint32_t flags;
        const char *first, *second;
        int expected;
    } cases[] = {
        {0x1, "ABC", "abc", 0},   // without a class 4 table flag 1 removes the bits 0x1 and 0x2
        {0x0, "ABC", "abc", 1},
        {0x1, "abc", "abd", -1},
        {0x0, "", "", 0},
        {0x0, "1", "A", -1},
        {0x8, "1", "A", 1},       // digits move up by bound B
        {0x0, " ", "!", -1},      // space has a small word of its own
        {0x0, "-", " ", -1},      // hyphen 0x20000 below space 0x40000
        {0x0, "'", "-", -1},      // apostrophe 0x10000 below hyphen
        {0x1, "\x90", "\x82", 1}, // bytes above 0x7F are not letters: their own value
        {0x0, "ab", "abc", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(equal(s, c.first, c.second, c.flags), c.expected) << "case #" << (&c - cases);
        EXPECT_EQ(equal(s, c.second, c.first, c.flags), -c.expected) << "reversed case #" << (&c - cases);
    }
}

TEST_F(EqualReal, ArgumentsAreChecked) {
    xsTXTStrSession *s = session(kCsidUnicode);
    ASSERT_NE(s, nullptr);
    int16_t r = 99;
    EXPECT_EQ(xsTXTEqual(nullptr, u"a", u"a", 0, &r), 1536u);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(xsTXTEqual(s, nullptr, u"a", 0, &r), 1536u);
    EXPECT_EQ(xsTXTEqual(s, u"a", u"a", 0, nullptr), 1536u);
}

}  // namespace
}  // namespace tlbtest

#endif  // XSTXT_REAL_TABLE
