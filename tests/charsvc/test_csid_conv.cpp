// Character set identifiers from and to code pages and names: the
// compiler's table file, and a small file for the failure paths.
#include <cstring>
#include <string>

#include "charsvc_fixture.h"
#include "real_table_sessions.h"

namespace tlbtest {
namespace {

// --- A small file: a code page table, and a name table with an unusable name.

TablePlan identifiers() {
    // Both names carry csid 9 in their first two bytes. The third byte, 1 in the second value, is
    // the sole difference in the data, and the tests expect status 1554 for that name.
    NameTables names = {
        {idmap::kNameToCsid, {{"usable", std::string("\x09\x00\x00\x00", 4)},
                              {"unusable", std::string("\x09\x00\x01\x00", 4)}}},
    };
    TablePlan t = idmap_table(names);
    // A code page table after the name table: 1111 -> 9, 2222 -> 500.
    const std::size_t at = th::kRecordSize + t.tail.size();
    // The literal offsets 8 to 14 below lay out two entries of code page then csid, so they hold
    // only while the entries start at byte 8 and take four bytes each.
    std::vector<uint8_t> codes(idmap::kTableEntries + 2 * idmap::code_entry::kSize, 0);
    wr32(&codes[idmap::kTableCount], 2);
    wr32(&codes[idmap::kTableEntrySize], idmap::code_entry::kSize);
    wr16(&codes[8], 1111);
    wr16(&codes[10], 9);
    wr16(&codes[12], 2222);
    wr16(&codes[14], 500);
    // The append has to follow the computation of `at`, which used the old tail size and therefore
    // names this table's first byte.
    t.tail.insert(t.tail.end(), codes.begin(), codes.end());
    // Writes the offset into its slot byte by byte, lowest first: 0x0123 becomes 23 01 00 00.
    for (int i = 0; i < 4; ++i)
        t.bodyPokes.push_back({idmap::kSlots + 4 * idmap::kCodePageToCsid + i, static_cast<uint8_t>(at >> (8 * i))});
    return t;
}

// GoogleTest runs SetUp before each test and skips the body after a fatal failure there, so a file
// that does not load is reported once, at the load.
class CsidConvFile : public TableFileTest {
protected:
    void SetUp() override { ASSERT_EQ(load(Builder().add_pivots().add(identifiers())), 0u); }
};

// The status separates the two failures: 1554 for a code page that maps to a set without a
// translation, 1544 for one that is not in the table. Both replace the earlier 9 with 31.
TEST_F(CsidConvFile, CodePageNeedsATranslationTable) {
    uint32_t csid = 0;
    uint16_t codePage = 1111;
    EXPECT_EQ(xsTXTCsidConv(&csid, &codePage, 1, anchor_), 0u);
    EXPECT_EQ(csid, 9u);
    codePage = 2222;  // mapped, but the file cannot translate csid 500
    EXPECT_EQ(xsTXTCsidConv(&csid, &codePage, 1, anchor_), 1554u);
    EXPECT_EQ(csid, 31u);
    codePage = 3333;
    EXPECT_EQ(xsTXTCsidConv(&csid, &codePage, 1, anchor_), 1544u);
    EXPECT_EQ(csid, 31u);
    // The file has no table for the way back.
    uint16_t nine = 9;
    uint32_t back = 77;
    // Direction 2 reads the csid from the first argument and writes the second. The starting 77
    // shows that the failing call itself stores the 0.
    EXPECT_EQ(xsTXTCsidConv(&nine, &back, 2, anchor_), 1554u);
    EXPECT_EQ(back, 0u);
}

// The stored name is lower case, so "USABLE" also checks that case is ignored. Failed name lookups
// store 0, not the 31 of failed code page lookups.
TEST_F(CsidConvFile, NamesMarkedUnusable) {
    uint32_t csid = 77;
    EXPECT_EQ(xsTXTCsidConvExt(&csid, const_cast<char *>("USABLE"), 3, 32, anchor_), 0u);
    EXPECT_EQ(csid, 9u);
    EXPECT_EQ(xsTXTCsidConvExt(&csid, const_cast<char *>("unusable"), 3, 32, anchor_), 1554u);
    EXPECT_EQ(csid, 0u);
    EXPECT_EQ(xsTXTCsidConvExt(&csid, const_cast<char *>("other"), 3, 32, anchor_), 1544u);
    EXPECT_EQ(csid, 0u);
    // A file without language tables: the locale that matches any table.
    char locale[4] = {};
    EXPECT_EQ(xsTXTCsidConvExt(locale, const_cast<char *>("english"), 5, 32, anchor_), 0u);
    // The locale is four characters with no terminator, hence the explicit length.
    EXPECT_EQ(std::string(locale, 4), "****");
}

#ifdef XSTXT_REAL_TABLE

class CsidConvReal : public RealTableSessions {};

TEST_F(CsidConvReal, CodePagesToCsids) {
    const struct {
        uint16_t codePage;
        XSTXTSTATUS status;
        uint32_t csid;
    } cases[] = {
        {1252, 0, 82}, {850, 0, 9}, {932, 0, 18}, {65001, 0, 171}, {1200, 0, 160},
        {20127, 0, 31}, {28591, 0, 32}, {1251, 0, 81}, {12345, 1544, 31},
    };
    for (const auto &c : cases) {
        // The starting value matches no expected csid, so a call that leaves the output alone
        // fails. The status matters as well: 20127 succeeds with 31, the same csid that unknown
        // 12345 gets with 1544.
        uint32_t csid = 0xDEAD;
        uint16_t codePage = c.codePage;
        EXPECT_EQ(xsTXTCsidConv(&csid, &codePage, 1, anchor_), c.status) << c.codePage;
        EXPECT_EQ(csid, c.csid) << c.codePage;
    }
}

TEST_F(CsidConvReal, CsidsToCodePages) {
    const struct {
        uint16_t csid;
        XSTXTSTATUS status;
        uint32_t codePage;
    } cases[] = {{82, 0, 1252}, {80, 0, 1250}, {9, 0, 850}, {18, 0, 932}, {160, 0, 1200}, {9999, 1544, 0}};
    for (const auto &c : cases) {
        uint32_t codePage = 0xDEAD;
        uint16_t csid = c.csid;
        EXPECT_EQ(xsTXTCsidConv(&csid, &codePage, 2, anchor_), c.status) << c.csid;
        EXPECT_EQ(codePage, c.codePage) << c.csid;
        // Resetting keeps the long form from passing on the value the short form left; both must
        // agree for platform 16.
        codePage = 0xDEAD;
        EXPECT_EQ(xsTXTCsidConvExt(&csid, &codePage, 2, 16, anchor_), c.status) << c.csid;
        EXPECT_EQ(codePage, c.codePage) << c.csid;
    }
    uint16_t csid = 82;
    // A null output in direction 2 gives 1544, whereas the null pointers tested in direction 1
    // give 1536.
    EXPECT_EQ(xsTXTCsidConv(&csid, nullptr, 2, anchor_), 1544u);
}

// Several spellings share a csid, as "utf8" and "UTF-8" do with 171, so the way back yields one
// chosen name, in lower case. An overlong name is treated like an unknown one.
TEST_F(CsidConvReal, Names) {
    const struct {
        const char *name;
        XSTXTSTATUS status;
        uint32_t csid;
    } cases[] = {
        {"ISO-8859-1", 0, 32}, {"utf8", 0, 171}, {"UTF-8", 0, 171}, {"big5", 0, 26},
        {"windows-1252", 0, 82}, {"shift_jis", 0, 18}, {"no such set", 1544, 0},
        {"a name far too long to be held in the name table at all", 1544, 0},
    };
    for (const auto &c : cases) {
        uint32_t csid = 0xDEAD;
        EXPECT_EQ(xsTXTCsidConvExt(&csid, const_cast<char *>(c.name), 3, 32, anchor_), c.status) << c.name;
        EXPECT_EQ(csid, c.csid) << c.name;
    }
    const struct {
        uint16_t csid;
        const char *name;
    } back[] = {{171, "utf-8"}, {160, "unicode"}, {32, "iso-8859-1"}};
    for (const auto &b : back) {
        char name[XSTXT_NAME_SIZE];
        uint16_t csid = b.csid;
        EXPECT_EQ(xsTXTCsidConvExt(&csid, name, 4, 32, anchor_), 0u) << b.csid;
        EXPECT_STREQ(name, b.name);
        // Names read back to the same csid.
        uint32_t again = 0;
        // Uses the name just returned, not the literal, so the two directions are checked against
        // each other.
        EXPECT_EQ(xsTXTCsidConvExt(&again, name, 3, 32, anchor_), 0u);
        EXPECT_EQ(again, b.csid);
    }
}

TEST_F(CsidConvReal, LanguagesAndCountries) {
    const struct {
        uint32_t direction;
        const char *input;
        const char *expected;
    } cases[] = {
        {6, "enu", "en"}, {6, "DEU", "de"}, {8, "enu", "US"}, {8, "deu", "DE"},
        {9, "de", "DEU"}, {9, "DE", "DEU"}, {9, "ja", "JPN"},
    };
    for (const auto &c : cases) {
        char out[XSTXT_NAME_SIZE] = {};
        // Directions 6 and 8 write the first argument from the second, while 9 goes the other way,
        // so the pointers swap places.
        EXPECT_EQ(xsTXTCsidConvExt(c.direction == 9 ? const_cast<char *>(c.input) : out,
                                   c.direction == 9 ? out : const_cast<char *>(c.input), c.direction, 32, anchor_),
                  0u)
            << c.input;
        EXPECT_STREQ(out, c.expected) << c.direction << " " << c.input;
    }
    const struct {
        const char *name;
        const char *locale;
    } locales[] = {{"en-us", "USen"}, {"de-xx", "DEde"}, {"zz-qq", "****"}};
    // The result is country then language. An unknown country falls back to one for the language
    // ("de-xx" gives "DEde"), and an unknown language gives four asterisks, still with status 0.
    for (const auto &l : locales) {
        char locale[4] = {};
        EXPECT_EQ(xsTXTCsidConvExt(locale, const_cast<char *>(l.name), 5, 32, anchor_), 0u);
        EXPECT_EQ(std::string(locale, 4), l.locale) << l.name;
    }
    // Left uninitialised on purpose of the check below: the empty string must come from the
    // failing call.
    char out[XSTXT_NAME_SIZE];
    EXPECT_EQ(xsTXTCsidConvExt(out, const_cast<char *>("klingon"), 6, 32, anchor_), 1544u);
    EXPECT_STREQ(out, "");
}

// The csid stored along with 1554 depends on the platform: 64 for 128, 77 for 144 and 31 for 112.
TEST_F(CsidConvReal, PlatformsAndArguments) {
    uint32_t csid = 0;
    uint16_t codePage = 1252;
    // Platforms whose code page tables the file does not hold.
    EXPECT_EQ(xsTXTCsidConvExt(&csid, &codePage, 1, 128, anchor_), 1554u);
    EXPECT_EQ(csid, 64u);
    EXPECT_EQ(xsTXTCsidConvExt(&csid, &codePage, 1, 144, anchor_), 1554u);
    EXPECT_EQ(csid, 77u);
    EXPECT_EQ(xsTXTCsidConvExt(&csid, &codePage, 1, 112, anchor_), 1554u);
    EXPECT_EQ(csid, 31u);
    // Direction 16: nothing to do but for platform 144.
    csid = 5;
    // Starting from 5 makes an untouched output visible here, and the 77 stored by the next call
    // too.
    EXPECT_EQ(xsTXTCsidConvExt(&csid, &codePage, 16, 32, anchor_), 0u);
    EXPECT_EQ(csid, 5u);
    EXPECT_EQ(xsTXTCsidConvExt(&csid, &codePage, 16, 144, anchor_), 1554u);
    EXPECT_EQ(csid, 77u);
    // Unknown platform, null pointers, bad anchors, other directions of the short form.
    EXPECT_EQ(xsTXTCsidConvExt(&csid, &codePage, 1, 33, anchor_), 1536u);
    EXPECT_EQ(xsTXTCsidConvExt(nullptr, &codePage, 1, 32, anchor_), 1536u);
    EXPECT_EQ(xsTXTCsidConvExt(&csid, nullptr, 1, 32, anchor_), 1536u);
    EXPECT_EQ(xsTXTCsidConvExt(&csid, &codePage, 1, 32, nullptr), 1536u);
    // The signature is cleared in a copy, so the fixture's own anchor stays valid for the calls
    // that follow.
    xsTXTAnchorBlock forged = *anchor_;
    forged.signature = 0;
    EXPECT_EQ(xsTXTCsidConv(&csid, &codePage, 1, &forged), 1536u);
    // Direction 3 is accepted by the long form, as the name tests show, but the short form refuses
    // it.
    EXPECT_EQ(xsTXTCsidConv(&csid, &codePage, 3, anchor_), 1536u);
    EXPECT_EQ(xsTXTCsidConv(nullptr, &codePage, 1, anchor_), 1536u);
}

#endif  // XSTXT_REAL_TABLE

}  // namespace
}  // namespace tlbtest
