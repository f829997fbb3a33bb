// The compiler's table file: it loads, and sessions open on every character
// set it holds, in every row that applies.
#ifdef XSTXT_REAL_TABLE

#include <set>

#include "charsvc_fixture.h"
#include "session.h"
#include "table_library.h"

namespace tlbtest {
namespace {

// Every test loads the table file anew and releases it afterwards, so no session or anchor carries
// over from one test to the next.
class RealTable : public ::testing::Test {
protected:
    xsTXTAnchorBlock *anchor_ = nullptr;
    // A failed assertion here skips the test body, but TearDown still runs, which is why it checks
    // for a null anchor.
    void SetUp() override { ASSERT_EQ(init_path(XSTXT_REAL_TABLE, anchor_), 0u); }
    void TearDown() override {
        if (anchor_) xsTXTExit(&anchor_);
    }
    const xs::TableImage &image() const { return anchor_->library->image; }

    // The character sets with a class 1 table in the row, other than the pivots.
    std::set<uint16_t> csids_in_row(unsigned row) const {
        std::set<uint16_t> found;
        const xs::CatalogList list = xs::catalog_list(image(), row, cls::kTranslation);
        for (uint32_t i = 0; i < list.count; ++i) {
            // A table may name its pair in either order, so both fields are read. The pivots are
            // filtered out, a table between the two pivots adds nothing, and the set drops
            // duplicates.
            for (std::size_t at : {th::kCsid, th::kSecondCsid}) {
                const uint16_t csid = rd16(list.entry(i) + at);
                if (csid != kCsidUnicode && csid != kCsidVmbcs) found.insert(csid);
            }
        }
        return found;
    }
};

TEST_F(RealTable, LoadsWithItsPivotSessionsAndNameTables) {
    const xsTXTTableLibrary *library = anchor_->library;
    EXPECT_EQ(library->fileVersion[0], 2);
    EXPECT_EQ(library->fileVersion[1], 1);
    EXPECT_NE(library->idmap, nullptr);
    // These two must stop the test on failure, since the pointers are followed just below.
    ASSERT_NE(library->pivotUnicode, nullptr);
    ASSERT_NE(library->pivotVmbcs, nullptr);
    // The slot number stands for the target pivot, 0 for Unicode and 1 for VMBCS, so each pivot
    // session is checked in the slot of the other one.
    EXPECT_NE(library->pivotUnicode->slots[1].table, nullptr) << "Unicode <-> VMBCS";
    EXPECT_NE(library->pivotVmbcs->slots[0].table, nullptr) << "VMBCS <-> Unicode";
}

TEST_F(RealTable, SessionsOpenOnEveryCharacterSetInEveryRow) {
    const std::set<uint16_t> unicodeRow = csids_in_row(kRowUnicode);
    const std::set<uint16_t> vmbcsRow = csids_in_row(kRowVmbcs);
    std::set<uint16_t> all = unicodeRow;
    all.insert(vmbcsRow.begin(), vmbcsRow.end());
    // Without a lower bound an almost empty catalog would let the loop below pass while testing
    // next to nothing.
    ASSERT_GT(all.size(), 20u);
    for (uint16_t csid : all) {
        xsTXTStrSession *session = nullptr;
        ASSERT_EQ(xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, "****", csid, 1, nullptr, anchor_), 0u)
            << "csid " << csid;
        // The count is 0 or 1, so this works both ways: a slot is filled when the row lists the
        // set and empty when it does not.
        EXPECT_EQ(session->slots[0].table != nullptr, unicodeRow.count(csid) == 1) << "csid " << csid;
        EXPECT_EQ(session->slots[1].table != nullptr, vmbcsRow.count(csid) == 1) << "csid " << csid;
        for (unsigned slot = 0; slot < 2; ++slot) {
            uint16_t first = 0, second = 0;
            // A set with a table to just one pivot still opens, so one empty slot is normal.
            if (!session->slots[slot].table) continue;
            ASSERT_EQ(TNL_get_table_xlate_charsets(session->slots[slot].table, &first, &second), 0u);
            const uint16_t pivot = slot == 0 ? kCsidUnicode : kCsidVmbcs;
            // Accepts either order, as the catalog stores pairs both ways round.
            EXPECT_TRUE((first == csid && second == pivot) || (first == pivot && second == csid)) << csid;
        }
        xsTXTCloseStrSession(session);
    }
}

TEST_F(RealTable, PivotSessionsHoldTheirClassTables) {
    for (uint16_t csid : {kCsidUnicode, kCsidVmbcs}) {
        xsTXTStrSession *session = nullptr;
        ASSERT_EQ(xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, "USen", csid, 1, nullptr, anchor_), 0u);
        for (unsigned tableClass : {cls::kUpperCase, cls::kLowerCase, cls::kAccentStrip, cls::kProperties,
                                    cls::kCollation}) {
            const void *table = nullptr;
            ASSERT_EQ(TNL_get_info_table(session, tableClass, 0, &table), 0u);
            ASSERT_NE(table, nullptr) << "csid " << csid << " class " << tableClass;
            // Reading the class back from the table shows that the slot holds a table of the class
            // asked for, not merely some table.
            uint16_t have = 0;
            EXPECT_EQ(TNL_get_table_class(table, &have), 0u);
            EXPECT_EQ(have, tableClass);
        }
        // Sessions on a pivot translate through the pivot sessions.
        EXPECT_EQ(session->slots[0].table, nullptr);
        EXPECT_EQ(session->slots[1].table, nullptr);
        xsTXTCloseStrSession(session);
    }
}

TEST_F(RealTable, VmbcsSessionsOpenForEveryGroupWithANativeSet) {
    for (unsigned group = 1; group < 24; ++group) {
        xsTXTStrSession *session = nullptr;
        const XSTXTSTATUS status = xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, "****", kCsidVmbcs,
                                                       static_cast<uint8_t>(group), nullptr, anchor_);
        // A negative result means that the group has no native character set. Opening must then
        // fail with 65535 and leave the session null.
        const int native = vmbcs::group_csid(group);
        if (native < 0) {
            EXPECT_EQ(status, 65535u) << "group " << group;
            EXPECT_EQ(session, nullptr);
            continue;
        }
        ASSERT_EQ(status, 0u) << "group " << group;
        uintptr_t companion = 0;
        // The list stores the companion as a plain integer, hence the cast below. It is only
        // borrowed here: the test closes the outer session alone.
        ASSERT_TRUE(xs::module_list_find(session->modules, xs::kCompanionSession, companion));
        EXPECT_EQ(reinterpret_cast<xsTXTStrSession *>(companion)->csid, native);
        xsTXTCloseStrSession(session);
    }
}

// kind decides how argument is read: a number packed into a pointer for XSTXT_LOCALE_LANGID, a
// string for the other kinds used here.
struct LocaleCase {
    int32_t kind;
    const void *argument;
    const char *expected;
};

TEST_F(RealTable, LocalesComeFromTheNameTables) {
    // The tags and abbreviations come in mixed case on purpose, since the lookup ignores it. Input
    // that matches nothing gives "****" and still opens a session.
    const LocaleCase cases[] = {
        {XSTXT_LOCALE_TAG, "en-us", "USen"},
        {XSTXT_LOCALE_TAG, "EN-GB", "GBen"},
        {XSTXT_LOCALE_TAG, "de-xx", "DEde"},  // whole tag unknown: its first two letters
        {XSTXT_LOCALE_TAG, "qq-zz", "****"},
        {XSTXT_LOCALE_LANGID, XSTXT_LANGID(0x0411), "JPja"},
        {XSTXT_LOCALE_PAIR, "FRfr", "FRfr"},
        {0, "ENU", "USen"},  // the runtime's platform language abbreviation
        {0, "deu", "DEde"},
        {0, "no such language", "****"},
    };
    for (const LocaleCase &c : cases) {
        xsTXTStrSession *session = nullptr;
        ASSERT_EQ(xsTXTOpenStrSession(&session, c.kind, c.argument, kCsidUnicode, 1, nullptr, anchor_), 0u);
        // Takes exactly four characters, so the check does not depend on a terminator. The message
        // below prints no argument for a language number, which is not an address to read from.
        EXPECT_EQ(std::string(session->locale, 4), c.expected)
            << "kind " << c.kind << " " << (c.kind == XSTXT_LOCALE_LANGID ? "" : static_cast<const char *>(c.argument));
        xsTXTCloseStrSession(session);
    }
}

TEST_F(RealTable, Utf8SessionBindsTheBuiltInModule) {
    xsTXTStrSession *session = nullptr;
    ASSERT_EQ(xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, "****", kCsidUtf8, 1, nullptr, anchor_), 0u);
    ASSERT_NE(session->slots[0].table, nullptr);
    EXPECT_EQ(rd16(session->slots[0].table + th::kModule), module::kUtf8);
    const xs::Binding::Routines &routines = session->slots[0].binding.kinds[0];
    ASSERT_NE(routines.main, nullptr);
    xsTXTStrSession *unicode = nullptr;
    ASSERT_EQ(xsTXTOpenStrSession(&unicode, XSTXT_LOCALE_PAIR, "****", kCsidUnicode, 1, nullptr, anchor_), 0u);
    // Three UTF-8 bytes for one character: E2 gives 2, 82 gives 2 and AC gives 2C, so 2 * 4096 + 2
    // * 64 + 44 = 0x20AC.
    const uint8_t text[] = "\xE2\x82\xAC";
    uint8_t out[8] = {};
    // Zeroed first, because a translation routine may add to the counters, as XLMOD in the test
    // module does.
    xsTXTXlateResult result = {};
    // The destination session comes first and the source second. The length 3 leaves out the
    // terminator of the literal.
    EXPECT_EQ(routines.main(unicode, session, &session->slots[0], out, sizeof out, text, 3, 1, 2, &result,
                            routines.value), 0u);
    EXPECT_EQ(rd16(out), 0x20AC);
    // The count is 4 although the character itself takes only the first two bytes of out.
    EXPECT_EQ(result.outputBytes, 4u);
    xsTXTCloseStrSession(unicode);
    xsTXTCloseStrSession(session);
}

}  // namespace
}  // namespace tlbtest

#endif  // XSTXT_REAL_TABLE
