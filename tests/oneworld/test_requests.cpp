// Requests: views and tables, criteria, sequencing, count, select and fetch,
// column information and table and view layouts.
#include "ow_fixture.h"

namespace {

using owtest::colref;

// Reads a column's current value as text: strings as fetched (padding kept),
// numbers formatted, dates ISO, "~" for null.
std::string value_text(JDB_HREQUEST r, const char *table, const char *alias) {
    JDB_COLREF ref = colref(table, alias);
    JDB_COLINFO *c = JDB_GetTableColInfo(r, &ref);
    if (!c) return "<no column>";
    // Null is tested before the type, because a null column still has a value buffer (FetchStates
    // reads an empty string from one) and would otherwise pass for an ordinary value.
    if (c->bNull) return "~";
    switch (c->spec.nType) {
    case OWTYPE_STRING: return static_cast<const char *>(c->lpValue);
    // A character column is one byte without a terminator, so the text is built from exactly one
    // character instead of being read as a C string.
    case OWTYPE_CHAR: return std::string(1, *static_cast<const char *>(c->lpValue));
    case OWTYPE_MATH_NUMERIC: {
        char buf[MN_TEXT_MAX];
        FormatMathNumeric(buf, static_cast<const MATH_NUMERIC *>(c->lpValue));
        return buf;
    }
    case OWTYPE_JDEDATE: {
        auto *d = static_cast<const JDEDATE *>(c->lpValue);
        char buf[32];
        snprintf(buf, sizeof buf, "%04d-%02d-%02d", d->nYear, d->nMonth, d->nDay);
        return buf;
    }
    }
    return "<type>";
}

// Fixture for tests that work on one request. It signs on first; the test then opens a table or a
// view through the helpers, and the request is closed here again, so a test must not close req
// itself without clearing it.
class Requests : public owtest::StandIn {
protected:
    void SetUp() override {
        StandIn::SetUp();
        sign_on();
    }
    // Closes the request before the base fixture takes down the session it belongs to. The close
    // function has to match the way the request was opened, which isView records; a test that
    // opened nothing through the helpers leaves req null and skips this.
    void TearDown() override {
        if (req) {
            EXPECT_EQ(isView ? JDB_CloseView(req) : JDB_CloseTable(req), 1);
        }
        StandIn::TearDown();
    }
    // A failed ASSERT returns only from this helper, not from the calling test, which then goes on
    // with req still null. The same holds for open_view.
    void open_table(const char *t) {
        isView = false;
        ASSERT_EQ(JDB_OpenTable(user, t, 0, nullptr, 0, nullptr, &req), 1) << OWSI_LastError();
    }
    void open_view(const char *v) {
        isView = true;
        ASSERT_EQ(JDB_OpenView(user, v, nullptr, &req), 1) << OWSI_LastError();
    }
    // Selects and fetches every row; each row is the '|'-joined values of cols.
    std::vector<std::string> rows(const std::vector<std::pair<const char *, const char *>> &cols) {
        std::vector<std::string> out;
        // Selecting anew puts the request back before the first row, so this helper can be called
        // several times on one request, for example after each change of criteria.
        EXPECT_EQ(JDB_SelectKeyed(req, 0, nullptr, 0), 1) << OWSI_LastError();
        int rc;
        // Any result but 1 ends the loop; the check after it tells the regular end of data from a
        // failed fetch, which would otherwise look like a short result.
        while ((rc = JDB_Fetch(req, nullptr, 0)) == 1) {
            std::string row;
            for (size_t i = 0; i < cols.size(); i++)
                row += (i ? "|" : "") + value_text(req, cols[i].first, cols[i].second);
            out.push_back(row);
        }
        EXPECT_EQ(rc, JDEDB_NO_MORE_DATA);
        return out;
    }
    JDB_HREQUEST req = nullptr;
    bool isView = false;
};

// Builds a single criterion with one value. The structure is zeroed first so that item2 stays
// empty, as a term that fills it is refused. Only the pointer to the value is stored here, so the
// variable behind it must still exist when the term is passed on. andOr says how the term joins
// the one before it.
JDB_SELECT term(const char *t, const char *a, int cmp, void *value, int andOr = JDEDB_ANDOR_AND) {
    JDB_SELECT s;
    memset(&s, 0, sizeof s);
    s.item1 = colref(t, a);
    s.nCmp = cmp;
    s.nAndOr = andOr;
    s.lpValue = value;
    s.nValues = 1;
    return s;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value.
MATH_NUMERIC num(const char *text) {
    MATH_NUMERIC m;
    EXPECT_EQ(ParseNumericString(&m, text), MN_OK);
    return m;
}

TEST_F(Requests, ObjectsReturnExactlyTheirStoredRows) {
    // Each object is measured three ways: the count call, a plain SQL count and a full fetch loop.
    // For the purchase order view the SQL counts F4311 alone, so the join to the header must
    // neither drop nor multiply order lines.
    struct Case { const char *object; bool view; const char *sqlCount; int count; } cases[] = {
        {"V4301JB", true, "SELECT count(*) FROM F4311", 4},
        {"V4201C", true, "SELECT count(*) FROM F4211", 3},
        {"V4101A", true, "SELECT count(*) FROM F4102", 4},
        {"F0101", false, "SELECT count(*) FROM F0101", 6},
        {"F9860", false, "SELECT count(*) FROM F9860", 28},
        {"F4006", false, "SELECT count(*) FROM F4006", 2},
    };
    for (auto &c : cases) {
        // A local request is used because several objects are opened in turn; the fixture's req
        // stays null and TearDown has nothing to close.
        JDB_HREQUEST r = nullptr;
        ASSERT_EQ(c.view ? JDB_OpenView(user, c.object, nullptr, &r) : JDB_OpenTable(user, c.object, 0, nullptr, 0,
                                                                                     nullptr, &r),
                  1)
            << c.object;
        EXPECT_EQ(JDB_SelectKeyedGetCount(r, 0, nullptr, 0), c.count) << c.object;
        EXPECT_EQ(sql1(c.sqlCount), std::to_string(c.count));
        ASSERT_EQ(JDB_SelectKeyed(r, 0, nullptr, 0), 1);
        int n = 0;
        while (JDB_Fetch(r, nullptr, 0) == 1) n++;
        EXPECT_EQ(n, c.count) << c.object;
        EXPECT_EQ(c.view ? JDB_CloseView(r) : JDB_CloseTable(r), 1);
    }
}

TEST_F(Requests, PurchaseOrderViewReadsBothTables) {
    open_view("V4301JB");
    auto got = rows({{"F4311", "DOCO"}, {"F4311", "LNID"}, {"F4301", "KCOO"}, {"F4311", "PRRC"}, {"F4311", "LITM"},
                     {"F4301", "TRDJ"}, {"F4311", "DRQJ"}, {"F4301", "UPMJ"}});
    // "220" becomes 3 characters plus 23 blanks. The text may have at most 26 characters, since
    // the subtraction is unsigned and would wrap to a huge padding length.
    auto litm = [](std::string s) { return s + std::string(26 - s.size(), ' '); };  // blank-padded to size - 1
    std::vector<std::string> want = {
        "4001|1.000|00001|12.5000|" + litm("220") + "|2024-01-10|~|2024-01-15",
        "4001|2.000|00001|30.0000|" + litm("1001") + "|2024-01-10|~|2024-01-15",
        "4001|3.000|00001|50.0000|" + litm("") + "|2024-01-10|~|2024-01-15",
        "4002|1.000|00001|15.0000|" + litm("1002") + "|2024-02-18|~|2024-02-20",
    };
    // The expected rows also fix the number format, with trailing zeros kept to the column's
    // decimals (1.000, 12.5000), and show that an empty DRQJ comes back as null while a blank item
    // number comes back as blanks.
    EXPECT_EQ(got, want);
    EXPECT_EQ(JDB_Fetch(req, nullptr, 0), JDEDB_NO_MORE_DATA) << "again past the end";
}

// Checks that neighbouring terms joined by OR form a group before AND applies. In the second case
// (DOCO = 4002 OR LNID = 2) yields 4001|2 and 4002|1, and NXTR = 999 then leaves only 4001|2. With
// SQL's usual precedence 4002|1 would be returned as well.
TEST_F(Requests, CriteriaOrBindsTighterThanAnd) {
    open_view("V4301JB");
    char n999[4] = "999", blank[1] = "";
    MATH_NUMERIC d4002 = num("4002"), l2 = num("2"), l1 = num("1");
    struct Case { std::vector<JDB_SELECT> terms; std::vector<std::string> want; } cases[] = {
        {{term("F4311", "NXTR", JDEDB_CMP_NE, n999), term("F4311", "LITM", JDEDB_CMP_NE, blank)},
         {"4001|1.000", "4002|1.000"}},
        {{term("F4311", "DOCO", JDEDB_CMP_EQ, &d4002), term("F4311", "LNID", JDEDB_CMP_EQ, &l2, JDEDB_ANDOR_OR),
          term("F4311", "NXTR", JDEDB_CMP_EQ, n999)},
         {"4001|2.000"}},
        {{term("F4311", "NXTR", JDEDB_CMP_NE, n999), term("F4311", "DOCO", JDEDB_CMP_EQ, &d4002),
          term("F4311", "LNID", JDEDB_CMP_EQ, &l1, JDEDB_ANDOR_OR)},
         {"4001|1.000", "4002|1.000"}},
        {{term("F4311", "LNID", JDEDB_CMP_EQ, &l2), term("F4311", "LNID", JDEDB_CMP_EQ, &l1, JDEDB_ANDOR_OR),
          term("F4311", "DOCO", JDEDB_CMP_EQ, &d4002, JDEDB_ANDOR_OR)},
         {"4001|1.000", "4001|2.000", "4002|1.000"}},
    };
    for (auto &c : cases) {
        ASSERT_EQ(JDB_SetSelection(req, c.terms.data(), uint16_t(c.terms.size()), JDEDB_SEL_REPLACE), 1)
            << OWSI_LastError();
        EXPECT_EQ(JDB_SelectKeyedGetCount(req, 0, nullptr, 0), int32_t(c.want.size()));
        EXPECT_EQ(rows({{"F4311", "DOCO"}, {"F4311", "LNID"}}), c.want);
    }
    // The trace writes a number with the decimals of its column, so the value given as "2" appears
    // as 2.000 for LNID, while 4002 for DOCO has none. Terms are listed in the order given,
    // without brackets for the OR groups.
    std::string t = trace_text();
    EXPECT_NE(t.find("terms=2 mode=0 [F4311.NXTR <> '999' AND F4311.LITM <> '']"), std::string::npos) << t;
    EXPECT_NE(t.find("[F4311.DOCO = 4002 OR F4311.LNID = 2.000 AND F4311.NXTR = '999']"), std::string::npos) << t;
}

// Runs each comparison code once and sets the library's count beside that of the matching SQL.
// Order 4001 has three lines and order 4002 has one, so for DOCO the codes give 3, 4, 3, 0, 1 and
// 1. BEGINS takes the bare prefix; the caller adds no wildcard.
TEST_F(Requests, EveryComparisonCode) {
    open_table("F4311");
    MATH_NUMERIC d4001 = num("4001");
    char prefix[4] = "10";
    JDEDATE feb20{2024, 2, 20};
    struct Case { JDB_SELECT t; int count; const char *sql; } cases[] = {
        {term("F4311", "DOCO", JDEDB_CMP_LE, &d4001), 3, "DOCO <= 4001"},
        {term("F4311", "DOCO", JDEDB_CMP_GE, &d4001), 4, "DOCO >= 4001"},
        {term("F4311", "DOCO", JDEDB_CMP_EQ, &d4001), 3, "DOCO = 4001"},
        {term("F4311", "DOCO", JDEDB_CMP_LT, &d4001), 0, "DOCO < 4001"},
        {term("F4311", "DOCO", JDEDB_CMP_GT, &d4001), 1, "DOCO > 4001"},
        {term("F4311", "DOCO", JDEDB_CMP_NE, &d4001), 1, "DOCO <> 4001"},
        {term("F4311", "LITM", JDEDB_CMP_BEGINS, prefix), 2, "LITM LIKE '10%'"},
        {term("F4311", "UPMJ", JDEDB_CMP_GE, &feb20), 2, "UPMJ >= '2024-02-20'"},
        {term("F4311", "UPMJ", JDEDB_CMP_LT, &feb20), 2, "UPMJ < '2024-02-20'"},
    };
    for (auto &c : cases) {
        ASSERT_EQ(JDB_SetSelection(req, &c.t, 1, JDEDB_SEL_REPLACE), 1) << c.sql << ": " << OWSI_LastError();
        EXPECT_EQ(JDB_SelectKeyedGetCount(req, 0, nullptr, 0), c.count) << c.sql;
        EXPECT_EQ(sql1(std::string("SELECT count(*) FROM F4311 WHERE ") + c.sql), std::to_string(c.count));
    }
}

// A date of all zeros as the value means null. Equality then finds the rows without a date, all
// four here, and inequality finds none. Range comparisons match nothing, so LE is not "LT or EQ"
// in this case: it gives 0 although EQ gives 4.
TEST_F(Requests, NullDates) {
    open_table("F4311");
    JDEDATE none{0, 0, 0};
    struct Case { int cmp; int count; } cases[] = {
        {JDEDB_CMP_EQ, 4}, {JDEDB_CMP_NE, 0}, {JDEDB_CMP_GT, 0}, {JDEDB_CMP_LE, 0},
    };
    for (auto &c : cases) {
        JDB_SELECT t = term("F4311", "DRQJ", c.cmp, &none);
        ASSERT_EQ(JDB_SetSelection(req, &t, 1, JDEDB_SEL_REPLACE), 1);
        EXPECT_EQ(JDB_SelectKeyedGetCount(req, 0, nullptr, 0), c.count) << c.cmp;
    }
}

TEST_F(Requests, AppendAddsTermsReplaceStartsOver) {
    open_table("F4311");
    MATH_NUMERIC d4001 = num("4001");
    char n999[4] = "999";
    JDB_SELECT a = term("F4311", "DOCO", JDEDB_CMP_EQ, &d4001), b = term("F4311", "NXTR", JDEDB_CMP_NE, n999);
    // Order 4001 has three lines, one of them with status 999, so both terms together leave 2.
    // Replacing them with the status term alone gives 3, the third being the line of order 4002.
    ASSERT_EQ(JDB_SetSelection(req, &a, 1, JDEDB_SEL_REPLACE), 1);
    ASSERT_EQ(JDB_SetSelection(req, &b, 1, JDEDB_SEL_APPEND), 1);
    EXPECT_EQ(JDB_SelectKeyedGetCount(req, 0, nullptr, 0), 2);
    ASSERT_EQ(JDB_SetSelection(req, &b, 1, JDEDB_SEL_REPLACE), 1);
    EXPECT_EQ(JDB_SelectKeyedGetCount(req, 0, nullptr, 0), 3);
    // Replacing with no terms, where a null pointer is accepted, clears the selection and brings
    // back all four lines.
    ASSERT_EQ(JDB_SetSelection(req, nullptr, 0, JDEDB_SEL_REPLACE), 1);
    EXPECT_EQ(JDB_SelectKeyedGetCount(req, 0, nullptr, 0), 4);
}

// Each faulty term must be refused as a whole and leave the earlier selection in force. The valid
// term selects the three lines of order 4001, and that count is taken again after every refusal.
TEST_F(Requests, BadCriteriaFailAndKeepTheSelection) {
    open_table("F4311");
    // LNID keeps three decimals, so 1.0005 cannot be represented and must be refused rather than
    // rounded. The malformed number is parsed as a good one first and damaged afterwards, because
    // num() insists on a successful parse.
    MATH_NUMERIC d4001 = num("4001"), tooPrecise = num("1.0005"), bad = num("1");
    bad.digits[0] = 'x';
    // 2023 is no leap year, so this day does not exist.
    JDEDATE feb29{2023, 2, 29};
    char text[4] = "400";
    JDB_SELECT good = term("F4311", "DOCO", JDEDB_CMP_EQ, &d4001);
    ASSERT_EQ(JDB_SetSelection(req, &good, 1, JDEDB_SEL_REPLACE), 1);
    std::vector<JDB_SELECT> cases = {
        term("F4311", "NOPE", JDEDB_CMP_EQ, text),
        term("F4101", "LITM", JDEDB_CMP_EQ, text),           // not a column of F4311
        term("F4311", "NXTR", 7, text),
        term("F4311", "NXTR", JDEDB_CMP_EQ, text, 2),
        term("F4311", "NXTR", JDEDB_CMP_EQ, nullptr),
        term("F4311", "LNID", JDEDB_CMP_EQ, &tooPrecise),
        term("F4311", "LNID", JDEDB_CMP_EQ, &bad),
        term("F4311", "DOCO", JDEDB_CMP_BEGINS, &d4001),
        term("F4311", "UPMJ", JDEDB_CMP_EQ, &feb29),
    };
    JDB_SELECT twoValues = good;
    twoValues.nValues = 2;
    cases.push_back(twoValues);
    JDB_SELECT withItem2 = good;
    withItem2.item2 = colref("F4311", "DOCO");
    cases.push_back(withItem2);
    JDB_SELECT unterminated = good;
    // Fills the whole alias field and leaves no terminator, so the library has to bound its
    // reading by the size of the field.
    memset(unterminated.item1.szAlias, 'A', sizeof unterminated.item1.szAlias);
    cases.push_back(unterminated);
    for (size_t i = 0; i < cases.size(); i++) {
        // Terms are appended, not replaced, so the valid criterion stays part of the selection and
        // a refused call has something to preserve.
        EXPECT_EQ(JDB_SetSelection(req, &cases[i], 1, JDEDB_SEL_APPEND), 0) << "case " << i;
        EXPECT_EQ(JDB_SelectKeyedGetCount(req, 0, nullptr, 0), 3) << "case " << i << " changed the selection";
    }
    JDB_SELECTX x;
    x.sel = good;
    // A group number must not be negative; the same term is accepted once the group is 3.
    x.nGroup = -1;
    EXPECT_EQ(JDB_SetSelectionX(req, &x, 1, JDEDB_SEL_REPLACE), 0);
    x.nGroup = 3;
    EXPECT_EQ(JDB_SetSelectionX(req, &x, 1, JDEDB_SEL_REPLACE), 1);
    EXPECT_EQ(JDB_SetSelection(req, &good, 1, 2), 0) << "unknown mode";
}

// A sort flag of 1 means descending. The line with status 999, 4001|2, therefore comes first, and
// the other three follow in the order of the key, DOCO then LNID. An unknown column is refused,
// and so is 1 as the last argument.
TEST_F(Requests, SequencingOrdersWithTheKeyAsTieBreaker) {
    open_table("F4311");
    JDB_SORT s[1] = {{colref("F4311", "NXTR"), 1}};
    ASSERT_EQ(JDB_SetSequencing(req, s, 1, 0), 1);
    EXPECT_EQ(rows({{"F4311", "DOCO"}, {"F4311", "LNID"}}),
              (std::vector<std::string>{"4001|2.000", "4001|1.000", "4001|3.000", "4002|1.000"}));
    JDB_SORT bad[1] = {{colref("F4311", "NOPE"), 0}};
    EXPECT_EQ(JDB_SetSequencing(req, bad, 1, 0), 0);
    EXPECT_EQ(JDB_SetSequencing(req, s, 1, 1), 0);
}

TEST_F(Requests, FetchStates) {
    open_table("F0010");
    // Fetching before any select is a failure (0), which is a different result from reaching the
    // end of the data.
    EXPECT_EQ(JDB_Fetch(req, nullptr, 0), 0) << "nothing selected";
    JDB_COLREF name = colref("F0010", "NAME");
    // Column information is available before the first fetch; the column then counts as null and
    // its buffer holds an empty string.
    JDB_COLINFO *info = JDB_GetTableColInfo(req, &name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->bNull, 1);
    EXPECT_EQ(static_cast<const char *>(info->lpValue)[0], 0);
    EXPECT_STREQ(info->spec.szName, "CCNAME");
    // The length includes the terminator: the name is fetched as 12 characters plus 18 blanks, 30
    // in all.
    EXPECT_EQ(info->spec.nLength, 31);
    ASSERT_EQ(JDB_SelectKeyed(req, 0, nullptr, 0), 1);
    char row[8];
    // Neither a row buffer nor a nonzero last argument is supported. The refused calls must not
    // use up a row: the next fetch still delivers the first of the two companies, and the end
    // comes only after the second.
    EXPECT_EQ(JDB_Fetch(req, row, 0), 0);
    EXPECT_EQ(JDB_Fetch(req, nullptr, 1), 0);
    EXPECT_EQ(JDB_Fetch(req, nullptr, 0), 1);
    EXPECT_EQ(value_text(req, "F0010", "NAME"), "Demo Company" + std::string(18, ' '));
    EXPECT_EQ(JDB_Fetch(req, nullptr, 0), 1);
    EXPECT_EQ(JDB_Fetch(req, nullptr, 0), JDEDB_NO_MORE_DATA);
    EXPECT_EQ(JDB_Fetch(req, nullptr, 0), JDEDB_NO_MORE_DATA);
    EXPECT_EQ(JDB_SelectKeyed(req, 1, nullptr, 0), 0);
    // A failed count is -1, because 0 is a valid number of rows.
    EXPECT_EQ(JDB_SelectKeyedGetCount(req, 0, nullptr, 1), -1);
}

// The limit 4343 leaves four of the six addresses, sorted downwards. Only the first has further
// address numbers; the others must show null there and not the values left from the row fetched
// before.
TEST_F(Requests, NullsAndMultipleAddressNumbers) {
    open_table("F0101");
    MATH_NUMERIC an = num("4343");
    JDB_SELECT t = term("F0101", "AN8", JDEDB_CMP_LE, &an);
    JDB_SORT s[1] = {{colref("F0101", "AN8"), 1}};
    ASSERT_EQ(JDB_SetSelection(req, &t, 1, 0), 1);
    ASSERT_EQ(JDB_SetSequencing(req, s, 1, 0), 1);
    auto got = rows({{"F0101", "AN8"}, {"F0101", "AN83"}, {"F0101", "AN84"}, {"F0101", "AN86"}, {"F0101", "AT1"}});
    EXPECT_EQ(got, (std::vector<std::string>{"4343|4383|4384|4386|V  ", "4243|~|~|~|C  ", "4242|~|~|~|C  ", "1|~|~|~|O  "}));
}

TEST_F(Requests, ColumnListAndNames) {
    JDB_COLREF cols[2] = {colref("F0101", "ALPH"), colref("F0101", "AN8")};
    JDB_HREQUEST r = nullptr;
    ASSERT_EQ(JDB_OpenTable(user, "F0101", 0, cols, 2, nullptr, &r), 1);
    EXPECT_EQ(JDB_GetNumColumns(r), 2);
    JDB_COLREF other = colref("F0101", "AT1");
    // AT1 is a column of F0101 but not in the list given at opening, so the request does not know
    // it.
    EXPECT_EQ(JDB_GetTableColInfo(r, &other), nullptr);
    EXPECT_EQ(JDB_CloseTable(r), 1);
    JDB_COLREF bad[1] = {colref("F0101", "NOPE")};
    EXPECT_EQ(JDB_OpenTable(user, "F0101", 0, bad, 1, nullptr, &r), 0);
    // r still held the closed request from above; a failed open has to reset it to null so that no
    // stale handle remains with the caller.
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(JDB_OpenTable(user, "OWS_USER", 0, nullptr, 0, nullptr, &r), 0) << "the stand-in's own tables";
    EXPECT_EQ(JDB_OpenTable(user, "V4301JB", 0, nullptr, 0, nullptr, &r), 0) << "a view is no table";
    EXPECT_EQ(JDB_OpenView(user, "F4311", nullptr, &r), 0);
    // A name containing a quotation mark and SQL comment signs has to fail as an unknown table,
    // like any other wrong name.
    EXPECT_EQ(JDB_OpenTable(user, "F0101\" --", 0, nullptr, 0, nullptr, &r), 0);
    EXPECT_EQ(JDB_GetNumColumns(nullptr), 0);
}

// Closing a view as a table must fail without harming the request. The count proves that it still
// works, and TearDown then closes it with the right function.
TEST_F(Requests, CloseMustMatchTheKind) {
    open_view("V4201C");
    EXPECT_EQ(JDB_CloseTable(req), 0);
    EXPECT_EQ(JDB_SelectKeyedGetCount(req, 0, nullptr, 0), 3) << "still open";
}

TEST_F(Requests, TableAndViewLayouts) {
    JDB_TABLESPECS *t = nullptr;
    // 'Y' asks for the columns along with the layout; with 'N' the layout is still returned, but
    // its column count is 0.
    ASSERT_EQ(JDBRS_GetTableSpecs(user, "F0101", &t, 'Y', 0), 1);
    EXPECT_STREQ(t->szPrefix, "AB");
    EXPECT_EQ(std::to_string(t->nColumns), sql1("SELECT count(*) FROM OWS_TABLECOL WHERE OBNM = 'F0101'"));
    // An ASSERT, because the next lines read the first column and must not run on an empty list.
    ASSERT_GT(t->nColumns, 40);
    EXPECT_STREQ(t->lpColumns[0].szName, "ABAN8");
    EXPECT_STREQ(t->lpColumns[0].szLongName, "AddressNumber");
    EXPECT_EQ(t->lpColumns[0].nType, OWTYPE_MATH_NUMERIC);
    // The flag turns true only if URAT is present and has two decimals, so one check covers both.
    bool urat = false;
    for (int i = 0; i < t->nColumns; i++)
        if (std::string(t->lpColumns[i].ref.szAlias) == "URAT") urat = t->lpColumns[i].nDecimals == 2;
    EXPECT_TRUE(urat);
    EXPECT_EQ(JDBRS_FreeTableSpecs(t), 1);
    EXPECT_EQ(JDBRS_FreeTableSpecs(t), 0);
    ASSERT_EQ(JDBRS_GetTableSpecs(user, "F0101", &t, 'N', 0), 1);
    EXPECT_EQ(t->nColumns, 0);
    JDB_BOBSPECS *b = nullptr;
    ASSERT_EQ(JDBRS_GetBOBSpecs(user, "V4301JB", &b, 'Y', 0), 1);
    EXPECT_STREQ(b->lpColumns[0].szName, "PHKCOO");
    // Layouts are told apart by kind. Freeing one with the other's function fails and leaves it
    // allocated, which the two matching frees afterwards confirm by succeeding. The casts are
    // there only to get the wrong kind past the compiler.
    EXPECT_EQ(JDBRS_FreeBOBSpecs(reinterpret_cast<JDB_BOBSPECS *>(t)), 0) << "a table layout";
    EXPECT_EQ(JDBRS_FreeTableSpecs(reinterpret_cast<JDB_TABLESPECS *>(b)), 0) << "a view layout";
    EXPECT_EQ(JDBRS_FreeTableSpecs(t), 1);
    EXPECT_EQ(JDBRS_FreeBOBSpecs(b), 1);
    EXPECT_EQ(JDBRS_GetBOBSpecs(user, "F0101", &b, 'Y', 0), 0);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(JDBRS_GetTableSpecs(user, "NOPE", &t, 'Y', 0), 0);
}

}  // namespace
