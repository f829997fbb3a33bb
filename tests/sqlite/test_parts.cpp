// The connector's parts that need no connection: identifier quoting and
// statement text, key comparisons, declared types, exact decimals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "column_type.h"
#include "decimal_text.h"
#include "sql_text.h"

using namespace nsqlite;

// A double quote inside a name is doubled, as SQL requires, so a name can never end its own
// quoting: we"ird becomes "we""ird". An empty name still yields a pair of quotes.
TEST(SqliteParts, IdentifiersAreQuotedWhole) {
    const struct {
        const char *name, *quoted;
    } cases[] = {
        {"orders", "\"orders\""},
        {"we\"ird", "\"we\"\"ird\""},
        {"x\"; DROP TABLE t; --", "\"x\"\"; DROP TABLE t; --\""},
        {"", "\"\""},
    };
    for (const auto &c : cases) EXPECT_EQ(quoted(c.name), c.quoted) << c.name;
}

TEST(SqliteParts, StatementsCarryParametersNeverValues) {
    SelectQuery query;
    query.table = "or\"ders";
    query.columns = {"id", "name"};
    // Modifier 1 gives >=, so this term takes parameter ?1.
    KeyTerm from{"id", key_operator(GWFIELDF_KEY | GWFIELDF_KEYMOD1), false};
    // The operator here is "=", and with the last member true the term becomes IS NULL and uses no
    // parameter number. That is why price below gets ?2 and not ?3.
    KeyTerm none{"name", key_operator(GWFIELDF_KEY), true};
    // The same true does not change a term whose operator is "<": it keeps its operator and its
    // parameter.
    KeyTerm below{"price", key_operator(GWFIELDF_KEYMOD2 | GWFIELDF_KEYMOD3), true};
    query.keys = {from, none, below};
    // The condition is wrapped in parentheses in the statement. Without them an OR inside it would
    // split the AND chain of the keys.
    query.condition = "price > 0";
    // Order terms are trimmed, and the direction is recognised in lower case. A term without a
    // direction gets none in the statement.
    query.order = {parse_order_term("name desc"), parse_order_term(" id ")};
    query.index = "by_name";
    query.limit = true;
    EXPECT_EQ(build_select(query),
              "SELECT \"id\", \"name\" FROM \"or\"\"ders\" INDEXED BY \"by_name\" WHERE \"id\" >= ?1 "
              "AND \"name\" IS NULL AND \"price\" < ?2 AND (price > 0) ORDER BY \"name\" DESC, \"id\" "
              "LIMIT ?3");
    EXPECT_EQ(build_insert("t", {"a", "b"}), "INSERT INTO \"t\" (\"a\", \"b\") VALUES (?1, ?2)");
    // Numbering runs through the SET columns first and continues into the keys, so values must be
    // bound in that order: a, k1, k2. Keys are matched with IS, because "=" is never true for a
    // null key.
    EXPECT_EQ(build_update("t", {"a"}, {"k1", "k2"}),
              "UPDATE \"t\" SET \"a\" = ?1 WHERE \"k1\" IS ?2 AND \"k2\" IS ?3");
    EXPECT_EQ(build_delete("t", {"k"}), "DELETE FROM \"t\" WHERE \"k\" IS ?1");
    EXPECT_EQ(build_create_table("t", {{"k", "INTEGER", true}, {"v", "TEXT", false}}),
              "CREATE TABLE \"t\" (\"k\" INTEGER, \"v\" TEXT, PRIMARY KEY (\"k\"))");
    // Blanks around a name are trimmed and empty entries dropped, but a blank inside a name stays,
    // as in "c d".
    EXPECT_EQ(split_names(" a, b ,,c d "), (std::vector<std::string>{"a", "b", "c d"}));
}

// Modifiers 1 and 2 pick the direction, and modifier 3 takes equality out: >= becomes >, <=
// becomes <, and a plain = becomes <>.
TEST(SqliteParts, KeyModifiersChooseTheComparison) {
    const struct {
        uint32_t flags;
        const char *op;
    } cases[] = {
        {0, "="},
        {GWFIELDF_KEYMOD3, "<>"},
        {GWFIELDF_KEYMOD1, ">="},
        {GWFIELDF_KEYMOD1 | GWFIELDF_KEYMOD3, ">"},
        {GWFIELDF_KEYMOD2, "<="},
        {GWFIELDF_KEYMOD2 | GWFIELDF_KEYMOD3, "<"},
    };
    for (const auto &c : cases) EXPECT_STREQ(key_operator(GWFIELDF_KEY | c.flags), c.op) << c.flags;
}

// Affinity alone does not decide the field type: six of these declarations have Numeric affinity,
// yet they map to four different types. bigint leaves GWTYPE_INT for a 19-digit numeric, the
// digits a signed 64-bit integer can need.
TEST(SqliteParts, DeclaredTypesMapBySqliteAffinityRules) {
    const struct {
        const char *declared;
        Affinity affinity;
        int type, precision, scale;
    } cases[] = {
        {"INTEGER", Affinity::Integer, GWTYPE_INT, 0, 0},
        {"bigint", Affinity::Integer, GWTYPE_NUMERIC, 19, 0},
        {"VARCHAR(30)", Affinity::Text, GWTYPE_TEXT, 0, 0},
        {"TEXT", Affinity::Text, GWTYPE_TEXT, 0, 0},
        {"BLOB", Affinity::Blob, GWTYPE_BINARY, 0, 0},
        {"", Affinity::Blob, GWTYPE_BINARY, 0, 0},
        {"DOUBLE PRECISION", Affinity::Real, GWTYPE_FLOAT, 0, 0},
        {"decimal(30, 10)", Affinity::Numeric, GWTYPE_NUMERIC, 30, 10},
        {"NUMERIC", Affinity::Numeric, GWTYPE_NUMERIC, 0, 0},
        {"CURRENCY", Affinity::Numeric, GWTYPE_CURRENCY, 0, 0},
        {"DATETIME", Affinity::Numeric, GWTYPE_DATETIME, 0, 0},
        {"timestamp", Affinity::Numeric, GWTYPE_DATETIME, 0, 0},
        {"BOOLEAN", Affinity::Numeric, GWTYPE_INT, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(affinity_of(c.declared), c.affinity) << c.declared;
        const ColumnType t = column_type_of(c.declared);
        EXPECT_EQ(t.type, c.type) << c.declared;
        EXPECT_EQ(t.precision, c.precision) << c.declared;
        EXPECT_EQ(t.scale, c.scale) << c.declared;
    }
    // What Create declares maps back to the same type.
    for (int type = GWTYPE_INT; type <= GWTYPE_BINARY; ++type)
        EXPECT_EQ(column_type_of(declaration_for(type, 12, 2, 0)).type, type) << type;
}

// Each text goes through Decimal, GWNUMERIC and back, so a digit lost in either conversion shows
// up in the final text. The canonical form has no plus sign, exponent, trailing fraction zeros or
// negative zero.
TEST(SqliteParts, DecimalTextSurvivesPackedDecimals) {
    const struct {
        std::string text, canonical;
    } cases[] = {
        {"0", "0"},
        {"-0.000", "0"},
        {"  +12.50 ", "12.5"},
        {"-0.05", "-0.05"},
        {"1200", "1200"},
        {"1.5e3", "1500"},
        {"12345678901234567890.1234567890", "12345678901234567890.123456789"},
        {"-123456789012345678901234567890", "-123456789012345678901234567890"},
        {"0.000000000000000000000000000001", "0.000000000000000000000000000001"},
        {"1e100", "1" + std::string(100, '0')},
    };
    for (const auto &c : cases) {
        Decimal d;
        ASSERT_TRUE(decimal_from_text(c.text.data(), c.text.size(), &d)) << c.text;
        GWNUMERIC n;
        ASSERT_TRUE(decimal_to_numeric(d, &n)) << c.text;
        Decimal back;
        ASSERT_TRUE(decimal_from_numeric(n, &back)) << c.text;
        EXPECT_EQ(decimal_to_text(back), c.canonical) << c.text;
    }
    // The limit is on digits, not on size: 89 sevens are refused, while 1e100 above passes
    // although it prints as 101 digits.
    for (const std::string bad : {"", "-", "1.2.3", "12a", "e5", "1e", "0x10", "89 digits"}) {
        // "89 digits" is a marker that is swapped for the long text here; the other entries are
        // used as they stand.
        const std::string text = bad == "89 digits" ? std::string(89, '7') : bad;
        Decimal d;
        EXPECT_FALSE(decimal_from_text(text.data(), text.size(), &d)) << text;
    }
}

// Fifteen digits are enough for 0.1 to read back as the same double, but not for 1.0 / 3, whose
// cut-off decimal is a different number.
TEST(SqliteParts, DoublesGiveTheirFifteenDigitDecimal) {
    const struct {
        double value;
        const char *text;
        bool exact;  // the decimal reads back as the same double
    } cases[] = {
        {0.1, "0.1", true},
        {1234.56, "1234.56", true},
        {-2.5e-7, "-0.00000025", true},
        {1.0 / 3, "0.333333333333333", false},
        {1e20, "100000000000000000000", true},
        {123456789012345.0, "123456789012345", true},
        {0.0, "0", true},
    };
    for (const auto &c : cases) {
        Decimal d;
        ASSERT_TRUE(decimal_from_double(c.value, &d)) << c.value;
        EXPECT_EQ(decimal_to_text(d), c.text) << c.value;
        // Starts at a value no case uses, so a result that was never written cannot pass for the
        // 0.0 case.
        double back = -1;
        ASSERT_TRUE(decimal_to_double(d, &back)) << c.text;
        EXPECT_EQ(back == c.value, c.exact) << c.text;
    }
    Decimal nan;
    EXPECT_FALSE(decimal_from_double(std::nan(""), &nan));
}

TEST(SqliteParts, CurrencyAndIntegersAreExact) {
    Decimal d;
    // Currency is a 64-bit count of ten-thousandths.
    decimal_from_currency(-12345678, &d);  // -1234.5678
    EXPECT_EQ(decimal_to_text(d), "-1234.5678");
    int64_t amount = 0;
    // INT64_MAX ten-thousandths is 922337203685477.5807. Rounding the trailing 9 would give .5808
    // and overflow, so this case tells dropping from rounding.
    ASSERT_TRUE(decimal_from_text("922337203685477.58079", 21, &d));
    EXPECT_TRUE(decimal_to_currency(d, &amount));
    EXPECT_EQ(amount, INT64_MAX);  // the fifth fraction digit is dropped
    // One ten-thousandth past the largest amount must be refused, not wrapped.
    ASSERT_TRUE(decimal_from_text("922337203685477.5808", 20, &d));
    EXPECT_FALSE(decimal_to_currency(d, &amount));
    int64_t whole = 0;
    // The magnitude of INT64_MIN does not fit a positive int64_t, so a conversion that negates at
    // the end would overflow here.
    ASSERT_TRUE(decimal_from_text("-9223372036854775808", 20, &d));
    EXPECT_TRUE(decimal_to_int64(d, &whole));
    EXPECT_EQ(whole, INT64_MIN);
    // Unlike currency, the integer conversion refuses a fraction and does not drop it.
    ASSERT_TRUE(decimal_from_text("1.5", 3, &d));
    EXPECT_FALSE(decimal_to_int64(d, &whole));
}

TEST(SqliteParts, QuickNumericFormsMatchTheGeneralPath) {
    const int64_t integers[] = {0, 7, -42, 1234567890123456, 12345678901234567, INT64_MIN, INT64_MAX};
    for (int64_t value : integers) {
        GWNUMERIC quick;
        numeric_from_int64(value, &quick);
        Decimal d, general;
        decimal_from_int64(value, &d);
        ASSERT_TRUE(decimal_from_numeric(quick, &general)) << value;
        // Comparing canonical text checks the value and not the layout, so both paths may build
        // their numbers differently.
        EXPECT_EQ(decimal_to_text(general), decimal_to_text(d)) << value;
        EXPECT_EQ(quick.scale, 0);
    }
    const double doubles[] = {0.25, 12345.25, -0.05, 1500.0, 99999999999999.9, 1.0 / 3, 1e300};
    for (double value : doubles) {
        GWNUMERIC quick;
        Decimal d, general;
        ASSERT_TRUE(decimal_from_double(value, &d));
        // The quick path may decline a value, leaving it to the general one. That is accepted only
        // when digit count and exponent size together exceed 15; declining a shorter value fails
        // the test.
        if (!numeric_from_short_double(value, &quick)) {
            EXPECT_GT(d.count + std::abs(d.exponent), 15) << value << " has a short form";
            continue;
        }
        ASSERT_TRUE(decimal_from_numeric(quick, &general)) << value;
        EXPECT_EQ(decimal_to_text(general), decimal_to_text(d)) << value;
    }
}
