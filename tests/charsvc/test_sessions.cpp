// Opening and closing sessions on hand-built table files: arguments, the
// table search by row, class and locale, translation slots, the Far-East
// group and the companion session.
#include "charsvc_fixture.h"
#include "session.h"

namespace tlbtest {
namespace {

// Fetches the table at index 0 of a class. An empty slot is not an error: the call returns 0 and
// the result is null. EXPECT is used because ASSERT cannot stand in a function that returns a
// value.
const void *slot_table(xsTXTStrSession *s, unsigned tableClass) {
    const void *table = nullptr;
    EXPECT_EQ(TNL_get_info_table(s, tableClass, 0, &table), 0u);
    return table;
}

std::string table_name(const void *table) {
    // Room for 32 characters and the terminator.
    char name[33];
    EXPECT_EQ(TNL_get_table_name(table, name), 0u);
    return name;
}

TEST_F(TableFileTest, OpenArgumentsAreChecked) {
    Builder b;
    b.add_pivots();
    ASSERT_EQ(load(b), 0u);
    // Starts out as a bogus non-null pointer, so that the null check below proves a refused open
    // clears the caller's variable.
    xsTXTStrSession *session = reinterpret_cast<xsTXTStrSession *>(1);
    EXPECT_EQ(open(session, kCsidVmbcs, 0), xskTXTErrArgument) << "VMBCS needs a group";
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, "****", 9, 1, nullptr, nullptr), xskTXTErrArgument);
    // A copy that differs from the real anchor in its signature alone, so the refusal can only
    // come from that field.
    xsTXTAnchorBlock forged = *anchor_;
    forged.signature = 0x4242;
    EXPECT_EQ(xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, "****", 9, 1, nullptr, &forged), xskTXTErrArgument);
    EXPECT_EQ(xsTXTOpenStrSession(nullptr, XSTXT_LOCALE_PAIR, "****", 9, 1, nullptr, anchor_), xskTXTErrArgument);
    EXPECT_EQ(xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, nullptr, 9, 1, nullptr, anchor_), xskTXTErrArgument);
    // Closing null counts as success, so a test may close a session variable without checking it
    // first.
    EXPECT_EQ(xsTXTCloseStrSession(nullptr), 0u);
    EXPECT_EQ(xsTXTICloseAllOpenStrSessions(), 0u);
}

TEST_F(TableFileTest, CharacterSetWithoutTableToEitherPivotIs1554) {
    Builder b;
    b.add_pivots();
    // The table does name 77, but its partner is neither Unicode nor VMBCS, so it cannot carry a
    // session by itself. The set 4711 below is in no table at all.
    b.add(Builder::translation(kRowOther, 77, 78));  // only a direct table
    ASSERT_EQ(load(b), 0u);
    xsTXTStrSession *session = nullptr;
    EXPECT_EQ(open(session, 77), xskTXTErrNoTable);
    EXPECT_EQ(open(session, 4711), xskTXTErrNoTable);
    EXPECT_EQ(session, nullptr);
}

TEST_F(TableFileTest, TranslationSlotsByPivotRow) {
    Builder b;
    b.add_pivots();
    // The tables for 12 are stored both ways round, 12-256 and 160-12, and both must be found.
    // Slot 0 is filled from the Unicode row, slot 1 from the VMBCS row and slot 2 from the row of
    // the other sets.
    b.add(Builder::translation(kRowVmbcs, 12, 256));
    b.add(Builder::translation(kRowUnicode, 160, 12));
    b.add(Builder::translation(kRowOther, 13, 12));
    b.add(Builder::translation(kRowVmbcs, 256, 14));
    ASSERT_EQ(load(b), 0u);
    xsTXTStrSession *s = nullptr;
    ASSERT_EQ(open(s, 12), 0u);
    const void *t[3];
    for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(TNL_get_info_table(s, 1, i, &t[i]), 0u);
    EXPECT_EQ(table_name(t[0]), "xlate 160-12");
    EXPECT_EQ(table_name(t[1]), "xlate 12-256");
    EXPECT_EQ(table_name(t[2]), "xlate 13-12") << "a direct table, either order";
    xsTXTCloseStrSession(s);

    ASSERT_EQ(open(s, 14), 0u) << "a table to VMBCS alone is enough";
    EXPECT_EQ(s->slots[0].table, nullptr);
    EXPECT_NE(s->slots[1].table, nullptr);
    xsTXTCloseStrSession(s);
}

TEST_F(TableFileTest, ClassTablesByRowAndLocale) {
    Builder b;
    b.add_pivots();
    // Keeps the name the builder gives it, which the cases below expect as "class 9". The order of
    // adding matters, as the first table that matches wins.
    b.add(Builder::of_class(kRowOther, cls::kUpperCase, 9, {{"DE", "de"}, {"AT", "de"}}));
    TablePlan french = Builder::of_class(kRowOther, cls::kUpperCase, 9, {{"FR", "fr"}, {"**", "fr"}});
    french.name = "french upper";
    b.add(french);
    TablePlan any = Builder::of_class(kRowOther, cls::kUpperCase, 9, {{"**", "**"}});
    any.name = "any upper";
    b.add(any);
    TablePlan cut = Builder::of_class(kRowOther, cls::kLowerCase, 9, {{"US", "en"}, {"", ""}, {"GB", "en"}});
    cut.name = "cut list";
    b.add(cut);
    // Sits in a row that a session on 9 does not search. If it were taken by mistake, its name
    // would show up in the lower column.
    TablePlan unicodeRow = Builder::of_class(kRowUnicode, cls::kLowerCase, 160);
    unicodeRow.name = "unicode lower";
    b.add(unicodeRow);
    ASSERT_EQ(load(b), 0u);

    struct Case {
        const char *locale;
        const char *upper;
        const char *lower;  // null: no table
    };
    // For "USen" the upper-case search passes DEde, ATde, FRfr and **fr and stops at the table for
    // any locale. For "ATde" the first table already matches through its second pair.
    const Case cases[] = {
        {"ATde", "class 9", nullptr},
        {"CAfr", "french upper", nullptr},  // country wildcard of the second pair
        {"FRfr", "french upper", nullptr},
        {"USen", "any upper", "cut list"},
        {"GBen", "any upper", nullptr},     // after an empty entry the list ends
        {"****", "class 9", "cut list"},  // the session's wildcard matches every entry
    };
    for (const Case &c : cases) {
        xsTXTStrSession *s = nullptr;
        ASSERT_EQ(open(s, 9, 1, c.locale), 0u) << c.locale;
        EXPECT_EQ(table_name(slot_table(s, cls::kUpperCase)), c.upper) << c.locale;
        const void *lower = slot_table(s, cls::kLowerCase);
        // An empty slot is turned into an empty name, so that a missing table shows as a plain
        // mismatch and null is not passed to table_name.
        if (c.lower) EXPECT_EQ(lower ? table_name(lower) : "", c.lower) << c.locale;
        else EXPECT_EQ(lower, nullptr) << c.locale;
        xsTXTCloseStrSession(s);
    }
}

TEST_F(TableFileTest, ThaiSlotHoldsTheFirstRecordsData) {
    Builder b;
    b.add_pivots();
    TablePlan thai = Builder::of_class(kRowVmbcs, cls::kThai, 256, {{"TH", "th"}});
    thai.chain = range_record(kArray, {0xAB, 0xCD});
    b.add(thai);
    ASSERT_EQ(load(b), 0u);
    xsTXTStrSession *s = nullptr;
    ASSERT_EQ(open(s, 9, 1, "USen"), 0u) << "class 19 comes from the VMBCS row under THth whatever the session";
    // For this class the slot points at the record's data, not at a table header, so table_name
    // must not be used on it.
    const uint8_t *data = static_cast<const uint8_t *>(slot_table(s, cls::kThai));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 0xAB);
    EXPECT_EQ(data[1], 0xCD);
    xsTXTCloseStrSession(s);
}

TEST_F(TableFileTest, ThaiTableWithRecordOutsideTheFileIs1548) {
    Builder b;
    b.add_pivots();
    TablePlan thai = Builder::of_class(kRowVmbcs, cls::kThai, 256, {{"TH", "th"}});
    // Sets two bytes of the first-record field to F0 and FF. In either byte order that is an
    // offset above 61000, far beyond the end of this small file.
    thai.bodyPokes = {{th::kFirstRecord, 0xF0}, {th::kFirstRecord + 1, 0xFF}};
    b.add(thai);
    EXPECT_EQ(load(b), xskTXTErrBadTable) << "the pivot sessions already read class 19";
}

TEST_F(TableFileTest, DamagedClassEntryEndsTheSearch) {
    Builder b;
    b.add_pivots();
    b.add(Builder::of_class(kRowOther, cls::kUpperCase, 9, {{"DE", "de"}}));
    b.add(Builder::of_class(kRowOther, cls::kUpperCase, 9, {{"**", "**"}}));
    // Receives the positions of the catalog entries. The last one belongs to the table for any
    // locale, which was added last.
    std::vector<std::size_t> entries;
    std::vector<uint8_t> f = b.build(&entries);
    wr16(&f[entries.back()], 0x1234);
    ASSERT_EQ(load(f), 0u) << "the companion of the VMBCS pivot stops at the first entry";
    xsTXTStrSession *s = nullptr;
    // DEde matches the first entry, so the search ends before it gets to the damaged one.
    EXPECT_EQ(open(s, 9, 1, "DEde"), 0u);
    xsTXTCloseStrSession(s);
    // USen does not match the first entry and runs into the damaged one. That is reported as
    // corruption, not as a missing table. The null check below also shows that the pointer left
    // from the closed session is cleared.
    EXPECT_EQ(open(s, 9, 1, "USen"), xskTXTErrCorruptTable);
    EXPECT_EQ(s, nullptr);
}

struct GroupCase {
    const char *locale;
    uint32_t group;
};

TEST_F(TableFileTest, FarEastGroupFromTheLocale) {
    Builder b;
    b.add_pivots();
    ASSERT_EQ(load(b), 0u);
    // For ja and ko the language settles the group, as "**ja" shows for ja without a country. For
    // zh the country counts: TW gives 0x12, while CN and HK share 0x13. Other locales give 0.
    const GroupCase cases[] = {{"JPja", 0x10}, {"**ja", 0x10}, {"KRko", 0x11}, {"TWzh", 0x12},
                               {"CNzh", 0x13}, {"HKzh", 0x13}, {"USen", 0},    {"****", 0}};
    for (const GroupCase &c : cases) {
        xsTXTStrSession *s = nullptr;
        ASSERT_EQ(open(s, kCsidVmbcs, 1, c.locale), 0u);
        // 99 is none of the expected groups, so a lookup that left the variable alone would be
        // noticed.
        uintptr_t group = 99;
        ASSERT_TRUE(xs::module_list_find(s->modules, xs::kFarEastGroup, group));
        EXPECT_EQ(group, c.group) << c.locale;
        xsTXTCloseStrSession(s);
    }
}

TEST_F(TableFileTest, CompanionSessionOnTheGroupsNativeSet) {
    Builder b;
    b.add_pivots();
    // 18 is the native set of group 16. Without this table the companion could not open, and the
    // session on VMBCS would fail with it.
    b.add(Builder::translation(kRowVmbcs, 18, 256));
    ASSERT_EQ(load(b), 0u);
    xsTXTStrSession *s = nullptr;
    ASSERT_EQ(open(s, kCsidVmbcs, 16), 0u);
    uintptr_t companion = 0;
    ASSERT_TRUE(xs::module_list_find(s->modules, xs::kCompanionSession, companion));
    uint16_t csid = 0;
    uint8_t group = 0;
    ASSERT_EQ(TNL_get_info_charset(reinterpret_cast<xsTXTStrSession *>(companion), &csid, &group), 0u);
    EXPECT_EQ(csid, 18);
    // The companion runs with group 1, not with the 16 of the session that owns it.
    EXPECT_EQ(group, 1);
    xsTXTCloseStrSession(s);

    EXPECT_EQ(open(s, kCsidVmbcs, 17), xskTXTErrNoTable) << "no table for group 17's set (24)";
    // Two kinds of failure are kept apart: a native set without a table gives xskTXTErrNoTable,
    // while a group without a native set gives 65535. 255, the largest group the argument can
    // hold, is refused in the same way.
    EXPECT_EQ(open(s, kCsidVmbcs, 7), 65535u) << "group 7 has no native set";
    EXPECT_EQ(open(s, kCsidVmbcs, 20), 65535u);
    EXPECT_EQ(open(s, kCsidVmbcs, 255), 65535u);
    EXPECT_EQ(s, nullptr);
}

TEST_F(TableFileTest, SubstitutionString) {
    Builder b;
    b.add_pivots();
    ASSERT_EQ(load(b), 0u);
    xsTXTStrSession *s = nullptr;
    ASSERT_EQ(open(s, kCsidUnicode), 0u);
    // A Unicode session holds its default as 16-bit units ended by a zero unit, while the session
    // on 9 below holds it as bytes.
    const uint16_t *unicode = static_cast<const uint16_t *>(s->substitution);
    EXPECT_EQ(unicode[0], u'?');
    EXPECT_EQ(unicode[1], 0);
    xsTXTCloseStrSession(s);
    ASSERT_EQ(open(s, 9), 0u);
    EXPECT_STREQ(static_cast<const char *>(s->substitution), "?");
    xsTXTCloseStrSession(s);
    const char mine[] = "#";
    ASSERT_EQ(xsTXTOpenStrSession(&s, XSTXT_LOCALE_PAIR, "****", 9, 1, mine, anchor_), 0u);
    // Compares addresses, not text: the session keeps the caller's own string, which therefore has
    // to outlive it.
    EXPECT_EQ(s->substitution, mine);
    xsTXTCloseStrSession(s);
}

TEST_F(TableFileTest, SlotsAreSealedOnceOpen) {
    Builder b;
    b.add_pivots();
    ASSERT_EQ(load(b), 0u);
    xsTXTStrSession *s = nullptr;
    ASSERT_EQ(open(s, 9), 0u);
    // Any non-null address will do, because the slot calls only store it and hand it back.
    const void *value = &s;
    EXPECT_EQ(TNL_set_info_table(s, cls::kUpperCase, 0, value), xskTXTErrSessionSealed);
    EXPECT_EQ(TNL_set_info_table(s, cls::kTranslation, 2, value), xskTXTErrSessionSealed);
    // The arguments are checked before the seal: class 21 and translation index 3 are refused as
    // bad arguments although the session is already sealed. The last valid translation index is 2.
    EXPECT_EQ(TNL_set_info_table(s, 21, 0, value), xskTXTErrArgument);
    EXPECT_EQ(TNL_set_info_table(s, cls::kTranslation, 3, value), xskTXTErrArgument);
    s->setUp = 1;  // as while opening
    EXPECT_EQ(TNL_set_info_table(s, cls::kUpperCase, 0, value), 0u);
    EXPECT_EQ(slot_table(s, cls::kUpperCase), value);
    // Takes the made-up pointer out again before the session is closed.
    EXPECT_EQ(TNL_set_info_table(s, cls::kUpperCase, 0, nullptr), 0u);
    // Starts non-null so that the null checks show the failing call itself clears the result.
    const void *read = value;
    EXPECT_EQ(TNL_get_info_table(s, 21, 0, &read), xskTXTErrArgument);
    EXPECT_EQ(read, nullptr) << "an unknown class stores 0";
    read = value;
    EXPECT_EQ(TNL_get_info_table(s, 0, 0, &read), xskTXTErrArgument);
    EXPECT_EQ(read, nullptr);
    xsTXTCloseStrSession(s);
}

TEST_F(TableFileTest, AnchorFromSession) {
    Builder b;
    b.add_pivots();
    ASSERT_EQ(load(b), 0u);
    xsTXTStrSession *s = nullptr;
    ASSERT_EQ(open(s, 9), 0u);
    xsTXTAnchorBlock *from = nullptr;
    // Takes the address of the session variable, not the session, so a variable that holds null is
    // a separate case, tested below.
    EXPECT_EQ(xsTXTGetAnchorBlockFromHStr(&from, &s), 0u);
    EXPECT_EQ(from, anchor_);
    xsTXTStrSession *none = nullptr;
    // from still holds the anchor found above, so null afterwards proves that a failed call clears
    // it.
    EXPECT_EQ(xsTXTGetAnchorBlockFromHStr(&from, &none), xskTXTErrArgument);
    EXPECT_EQ(from, nullptr);
    xsTXTCloseStrSession(s);
}

}  // namespace
}  // namespace tlbtest
