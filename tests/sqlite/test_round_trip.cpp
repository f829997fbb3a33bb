// Tables made, written and read back through the runtime's data operations.
#include <cstdio>
#include <string>

#include "sqlite_fixture.h"

using namespace sqlitetest;

namespace {

constexpr GWPROPID kDatabase = 0x10002, kMetadata = 0x10005, kFieldNames = 0x10009,
                   kOrderNames = 0x1000A, kCondition = 0x1000B, kRecordLimit = 0x10015;

// One list serves to create the table and to lay out fieldlists for insert and fetch. Tests also
// rely on these column names in their SQL text, so a rename has to be made there too.
const std::vector<Column> kOrders = {
    {"id", GWTYPE_INT, GWFIELDF_KEY},
    {"name", GWTYPE_TEXT},
    {"price", GWTYPE_FLOAT},
    {"amount", GWTYPE_NUMERIC, 0, 30, 10},
    {"placed", GWTYPE_DATETIME},
    {"payload", GWTYPE_BINARY},
};

// Adds two helpers to the shared fixture: orders() builds a table with predictable values, so
// tests can compute what they expect from the id, and fetch_ids() drains a result set.
class SqliteConnector : public SqliteTest {
protected:
    // A connection to a fresh "orders" table holding `rows` committed rows:
    // id i, name "item i", price i / 4, amount i.25, placed 2024-05-01 + i
    // seconds, payload 2 bytes.
    GWCONNECTION orders(int rows) {
        const GWCONNECTION c = open("orders");
        EXPECT_EQ(GWConnectionCreate(c, GWOBJECT_METADATA, fieldlist(1, kOrders)), 0u) << status_text();
        const GWINT window = 100;
        // One fieldlist is refilled for each batch. With 250 rows the batches start at 1, 101 and
        // 201 and hold 100, 100 and 50 records; the insert gets n, so old records left over from
        // the previous batch are not sent.
        GWFIELDLIST list = fieldlist(window, kOrders);
        for (int first = 1; first <= rows; first += window) {
            const int n = std::min<int>(window, rows - first + 1);
            for (int k = 0; k < n; ++k) {
                const int i = first + k;
                // Record numbers start at 1 within the window, while i is the id across the whole
                // table.
                const uint32_t r = uint32_t(k + 1);
                put_int(list, "id", r, i);
                put_text(list, "name", r, "item " + std::to_string(i));
                put_float(list, "price", r, i / 4.0);
                // The amount is passed as text, so no floating-point step can touch its digits.
                put_numeric(list, "amount", r, std::to_string(i) + ".25");
                GWDATETIME when;
                // The id becomes minutes and seconds after 10:00: row 75 is placed at 10:01:15.
                GWDATETIMEPARTS parts = {2024, 5, 1, -1, 10, i / 60 % 60, i % 60, 0, 0, 0};
                EXPECT_EQ(GWDatetimeSetParts(&when, &parts, GWDTF_GMT), 0u);
                EXPECT_EQ(GWFieldSetDatetime(field(list, "placed"), r, &when), 0u);
                // The explicit length keeps the zero byte; a plain C string would stop after the
                // first byte.
                Text bytes(std::string("\x01\x00", 2), GWSTREAMFMT_BLOB);
                EXPECT_EQ(GWFieldSetStream(field(list, "payload"), r, bytes.get()), 0u);
            }
            GWINT done = 0;
            EXPECT_EQ(GWConnectionInsert(c, list, 1, n, &done), 0u) << status_text();
            EXPECT_EQ(done, n);
        }
        EXPECT_EQ(GWConnectionAction(c, GWACTION_COMMIT), 0u) << status_text();
        return c;
    }

    // Fetches every remaining row in windows; answers the ids in order.
    std::vector<int> fetch_ids(GWCONNECTION c, GWFIELDLIST list, GWINT window) {
        std::vector<int> ids;
        for (;;) {
            // Starts at -1, so the 0 expected at the end must have been written by the call.
            GWINT fetched = -1;
            const GWSTATUS rc = GWConnectionFetch(c, list, 1, window, &fetched);
            // The end status arrives on a call of its own, with no rows. A partly filled last
            // window still returns 0: 100 rows in windows of 64 come as 64, 36 and then 12290.
            if (rc == 12290) {
                EXPECT_EQ(fetched, 0);
                break;
            }
            EXPECT_EQ(rc, 0u) << status_text();
            // Any other failure has to leave the loop as well, or a status that repeats would keep
            // it running forever.
            if (rc != 0) break;
            for (GWINT k = 1; k <= fetched; ++k) ids.push_back(get_int(list, "id", uint32_t(k)));
        }
        return ids;
    }
};

TEST_F(SqliteConnector, SelectsByKeyAndFetchesWindows) {
    // A thousand rows take ten insert batches and, further down, more than one fetch window.
    const GWCONNECTION c = orders(1000);
    set_text(c, kOrderNames, "id DESC");
    // Keys: id >= 901 (the greater modifier).
    GWFIELDLIST keys = fieldlist(1, {{"id", GWTYPE_INT, GWFIELDF_KEY | GWFIELDF_KEYMOD1}});
    put_int(keys, "id", 1, 901);
    // No columns are given here, only room for 64 records; Select fills in the layout.
    GWFIELDLIST result = fieldlist(64);
    GWINT count = 0;
    ASSERT_EQ(GWConnectionSelect(c, keys, 1, result, &count), 0u) << status_text();
    // Select does not know the number of rows in advance and reports -1. The rows have to be
    // fetched to count them.
    EXPECT_EQ(count, -1);
    // The empty result fieldlist was described: every column, id a key.
    EXPECT_EQ(GWFieldlistGetCount(result), GWINT(kOrders.size()));
    for (const Column &column : kOrders) EXPECT_EQ(GWFieldGetType(field(result, column.name)), column.type);
    EXPECT_TRUE(GWFieldGetFlags(field(result, "id")) & GWFIELDF_KEY);

    const std::vector<int> ids = fetch_ids(c, result, 64);
    ASSERT_EQ(ids.size(), 100u);
    // Descending order puts 1000 at index 0 and 901 at index 99.
    for (std::size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(ids[k], 1000 - int(k));
}

TEST_F(SqliteConnector, EveryTypeComesBackAsItWent) {
    const GWCONNECTION c = orders(3);
    // A key field without modifiers compares for equality.
    GWFIELDLIST keys = fieldlist(1, {{"id", GWTYPE_INT, GWFIELDF_KEY}});
    put_int(keys, "id", 1, 2);
    GWFIELDLIST result = fieldlist(4, kOrders);
    ASSERT_EQ(GWConnectionSelect(c, keys, 1, result, nullptr), 0u) << status_text();
    GWINT fetched = 0;
    ASSERT_EQ(GWConnectionFetch(c, result, 1, 4, &fetched), 0u) << status_text();
    ASSERT_EQ(fetched, 1);
    EXPECT_EQ(get_int(result, "id", 1), 2);
    EXPECT_EQ(get_text(result, "name", 1), "item 2");
    GWFLOAT price = 0;
    EXPECT_EQ(GWFieldGetFloat(field(result, "price"), 1, &price, nullptr), 0u);
    // 2 / 4.0 has an exact binary form, so comparing with == is sound here.
    EXPECT_EQ(price, 0.5);
    // The column is declared with scale 10, yet the text carries no padding zeros.
    EXPECT_EQ(get_text(result, "amount", 1), "2.25");
    GWDATETIME when;
    GWDATETIMEPARTS parts;
    EXPECT_EQ(GWFieldGetDatetime(field(result, "placed"), 1, &when, nullptr), 0u);
    EXPECT_EQ(GWDatetimeGetParts(&when, GWDTF_GMT, &parts), 0u);
    // Packing year, month and day into one number checks all three at once; the time below works
    // alike, with 10:00:02 as 100002.
    EXPECT_EQ(parts.gwYear * 10000 + parts.gwMonth * 100 + parts.gwDay, 20240501);
    EXPECT_EQ(parts.gwHour * 10000 + parts.gwMinute * 100 + parts.gwSecond, 100002);
    Text payload;
    EXPECT_EQ(GWFieldGetStream(field(result, "payload"), 1, 0, payload.get(), nullptr), 0u);
    EXPECT_EQ(payload.str(), std::string("\x01\x00", 2));
    // How the file holds them: ISO text for the datetime, REAL for a short decimal.
    EXPECT_EQ(direct("SELECT placed || '|' || typeof(amount) FROM orders WHERE id = 2"),
              "2024-05-01 10:00:02|real");
}

TEST_F(SqliteConnector, NullsTravelAsNullIndicators) {
    const GWCONNECTION c = open("orders");
    GWFIELDLIST list = fieldlist(2, kOrders);
    ASSERT_EQ(GWConnectionCreate(c, GWOBJECT_METADATA, list), 0u) << status_text();
    put_int(list, "id", 1, 1);  // every other value of record 1 stays null
    put_int(list, "id", 2, 2);
    // An empty text is a value, not a null, and must stay distinct from record 1's missing name.
    put_text(list, "name", 2, "");
    GWINT done = 0;
    ASSERT_EQ(GWConnectionInsert(c, list, 1, 2, &done), 0u) << status_text();
    GWFIELDLIST result = fieldlist(2, kOrders);
    for (const Column &column : kOrders) {  // stale values must not survive
        for (uint32_t r = 1; r <= 2; ++r) EXPECT_EQ(GWFieldSetNull(field(result, column.name), r, 0), 0u);
    }
    // Ordering by id makes record r of the result the row with id r, which the checks below depend
    // on.
    set_text(c, kOrderNames, "id");
    ASSERT_EQ(GWConnectionSelect(c, 0, 1, result, nullptr), 0u) << status_text();
    ASSERT_EQ(GWConnectionFetch(c, result, 1, 2, &done), 0u);
    for (const Column &column : kOrders) {
        if (column.name == "id") continue;
        EXPECT_TRUE(GWFieldIsNull(field(result, column.name), 1)) << column.name;
    }
    EXPECT_FALSE(GWFieldIsNull(field(result, "name"), 2));
    EXPECT_EQ(get_text(result, "name", 2), "");
    ASSERT_EQ(GWConnectionAction(c, GWACTION_COMMIT), 0u);
    // Both rows match, since record 2 was given just an id and a name. The name is left out of the
    // condition because there the two rows differ.
    EXPECT_EQ(direct("SELECT group_concat(id, ',') FROM orders WHERE amount IS NULL AND placed IS NULL "
                     "AND payload IS NULL AND price IS NULL"),
              "1,2");
}

TEST_F(SqliteConnector, DatetimesReadEveryFormSqliteKeeps) {
    // The rows are written through SQLite directly, because the connector itself would store
    // datetimes in a single form.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE times (k INTEGER PRIMARY KEY, at DATETIME);"
                           "INSERT INTO times VALUES (1, '2024-05-01 10:00:02'), "
                           "(2, '2024-05-01T10:00:02.5Z'), (3, '2024-05-01 12:30:00+02:00'), "
                           "(4, 1714557602), (5, 2460432.25), (6, '2024-05-01'), (7, 'not a date')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const GWCONNECTION c = open("times");
    set_text(c, 0x1000A, "k");
    GWFIELDLIST result = fieldlist(7);
    ASSERT_EQ(GWConnectionSelect(c, 0, 1, result, nullptr), 0u) << status_text();
    GWINT fetched = 0;
    // Six good rows come before the bad one. The call reports the failure, but fetched still says
    // 6 and those records are filled in, so a caller can use them.
    EXPECT_EQ(GWConnectionFetch(c, result, 1, 7, &fetched), 12807u) << "the last one is no datetime";
    EXPECT_NE(status_text().find("'at'"), std::string::npos) << status_text();
    ASSERT_EQ(fetched, 6);
    // Text with an offset is converted to GMT: 12:30 at +02:00 is 10:30. The integer is read as
    // Unix seconds and the real as a Julian day. Julian days begin at noon, so 2460431.5 is
    // midnight on 1 May and 2460432.25 is 18 hours later.
    const char *expected[] = {"2024-05-01 10:00:02.00", "2024-05-01 10:00:02.50",
                              "2024-05-01 10:30:00.00", "2024-05-01 10:00:02.00",
                              "2024-05-01 18:00:00.00", "2024-05-01"};
    for (uint32_t r = 1; r <= 6; ++r) {
        GWDATETIME value;
        ASSERT_EQ(GWFieldGetDatetime(field(result, "at"), r, &value, nullptr), 0u);
        GWDATETIMEPARTS p;
        ASSERT_EQ(GWDatetimeGetParts(&value, GWDTF_GMT, &p), 0u);
        char text[40];
        // Ticks with all bits set mark a value without a time of day. Row 6 was stored as a bare
        // date and must come back as one, not as midnight.
        if (value.ticks == 0xFFFFFFFFu)
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.gwYear, p.gwMonth, p.gwDay);
        else
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d", p.gwYear, p.gwMonth,
                          p.gwDay, p.gwHour, p.gwMinute, p.gwSecond, p.gwHundredth);
        EXPECT_STREQ(text, expected[r - 1]) << r;
    }
}

TEST_F(SqliteConnector, ThirtyDigitDecimalsKeepEveryDigit) {
    const GWCONNECTION c = open("ledger");
    // Precision 40 and scale 12 leave room for all three values; the smallest one uses all twelve
    // fraction digits.
    const std::vector<Column> columns = {{"k", GWTYPE_INT, GWFIELDF_KEY},
                                         {"amount", GWTYPE_NUMERIC, 0, 40, 12}};
    GWFIELDLIST list = fieldlist(3, columns);
    ASSERT_EQ(GWConnectionCreate(c, GWOBJECT_METADATA, list), 0u) << status_text();
    const std::string values[] = {"12345678901234567890.1234567891", "-999999999999999999999999999999",
                                  "0.000000000001"};
    for (uint32_t r = 1; r <= 3; ++r) {
        put_int(list, "k", r, GWINT(r));
        put_numeric(list, "amount", r, values[r - 1]);
    }
    GWINT done = 0;
    ASSERT_EQ(GWConnectionInsert(c, list, 1, 3, &done), 0u) << status_text();
    // The commit must come before the second connection writes. SQLite allows one writer at a
    // time, and an open write transaction here would make the insert below fail as busy.
    ASSERT_EQ(GWConnectionAction(c, GWACTION_COMMIT), 0u);
    // Values other tools stored in the same DECIMAL column.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().c_str(), &db), SQLITE_OK);
    // Each row tries another storage class. The text 7.5 is turned into a real by the column's
    // numeric affinity on the way in, and row 7 stays a blob, which the connector still has to
    // read as a decimal.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO ledger VALUES (4, 42), (5, 0.1), (6, CAST('7.5' AS TEXT)), "
                           "(7, x'2D312E3235')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    set_text(c, 0x1000A, "k");
    GWFIELDLIST result = fieldlist(10);
    ASSERT_EQ(GWConnectionSelect(c, 0, 1, result, nullptr), 0u) << status_text();
    ASSERT_EQ(GWConnectionFetch(c, result, 1, 10, &done), 0u) << status_text();
    ASSERT_EQ(done, 7);
    // The connector's own values and the four foreign ones come back through the same column in
    // one fetch, whichever way each is stored.
    const char *expected[] = {"12345678901234567890.1234567891", "-999999999999999999999999999999",
                              "0.000000000001", "42", "0.1", "7.5", "-1.25"};
    for (uint32_t r = 1; r <= 7; ++r) EXPECT_EQ(get_text(result, "amount", r), expected[r - 1]) << r;
    // The long values are stored where SQLite's numeric affinity cannot
    // round them: a BLOB of their text; a 64-bit integer stays an INTEGER.
    EXPECT_EQ(direct("SELECT group_concat(typeof(amount), ',') FROM ledger"),
              "blob,blob,real,integer,real,real,blob");
}

TEST_F(SqliteConnector, QuotesAndSemicolonsInValuesAreStoredLiterally) {
    // The connector gets the raw name and does the quoting itself. The statements written by hand
    // below have to double the inner quotes.
    const std::string table = "odd \"table\"; name";
    const GWCONNECTION c = open(table);
    const std::vector<Column> columns = {{"k", GWTYPE_INT, GWFIELDF_KEY}, {"v\"q", GWTYPE_TEXT}};
    GWFIELDLIST list = fieldlist(1, columns);
    ASSERT_EQ(GWConnectionCreate(c, GWOBJECT_METADATA, list), 0u) << status_text();
    const std::string value = "O'Brien\"; DROP TABLE x; -- ";
    put_int(list, "k", 1, 1);
    put_text(list, "v\"q", 1, value);
    GWINT done = 0;
    ASSERT_EQ(GWConnectionInsert(c, list, 1, 1, &done), 0u) << status_text();
    // The same value as a parameter of an executed statement.
    Text sql("INSERT INTO \"odd \"\"table\"\"; name\" VALUES (2, :v)");
    // The field name v, without the colon, is matched to :v in the statement.
    GWFIELDLIST parameters = fieldlist(1, {{"v", GWTYPE_TEXT}});
    put_text(parameters, "v", 1, value);
    ASSERT_EQ(GWConnectionExecute(c, sql.get(), parameters, &done), 0u) << status_text();
    EXPECT_EQ(done, 1);
    ASSERT_EQ(GWConnectionAction(c, GWACTION_COMMIT), 0u);
    // Here the value sits inside an SQL literal, so its apostrophe is doubled. The count is 2
    // because the inserted row and the executed one must hold identical text.
    EXPECT_EQ(direct("SELECT count(*) FROM \"odd \"\"table\"\"; name\" WHERE \"v\"\"q\" = '" +
                     std::string("O''Brien\"; DROP TABLE x; -- ") + "'"),
              "2");
    GWFIELDLIST result = fieldlist(2);
    ASSERT_EQ(GWConnectionSelect(c, 0, 1, result, nullptr), 0u) << status_text();
    ASSERT_EQ(GWConnectionFetch(c, result, 1, 2, &done), 0u);
    // The value ends in a blank, so this also shows that trailing blanks survive.
    EXPECT_EQ(get_text(result, "v\"q", 2), value);
}

TEST_F(SqliteConnector, UpdatesAndRemovesMatchTheKeyFields) {
    const GWCONNECTION c = orders(20);
    // The id is used for matching, the name is written, and the price is carried along but
    // excluded from updates by its flag.
    GWFIELDLIST list = fieldlist(3, {{"id", GWTYPE_INT, GWFIELDF_KEY},
                                     {"name", GWTYPE_TEXT},
                                     {"price", GWTYPE_FLOAT, GWFIELDF_NOUPDATE}});
    for (uint32_t r = 1; r <= 3; ++r) {
        put_int(list, "id", r, GWINT(r * 5));  // 5, 10, 15
        put_text(list, "name", r, "renamed");
        put_float(list, "price", r, -1);
    }
    put_int(list, "id", 3, 999);  // matches nothing
    GWINT done = 0;
    ASSERT_EQ(GWConnectionUpdate(c, list, 1, 3, &done), 0u) << status_text();
    // A record that matches no row is not an error; it is missing from the count.
    EXPECT_EQ(done, 2);
    // The arguments are first record and record count, so this removes just record 2, the row with
    // id 10.
    ASSERT_EQ(GWConnectionRemove(c, list, 2, 1, &done), 0u) << status_text();
    EXPECT_EQ(done, 1);
    ASSERT_EQ(GWConnectionAction(c, GWACTION_COMMIT), 0u);
    // Row 5 keeps its price of 5 / 4 = 1.25 although the list held -1. Row 10 is gone, and 999 was
    // not inserted by the update.
    EXPECT_EQ(direct("SELECT group_concat(id || ':' || name || ':' || price, ' ') FROM orders "
                     "WHERE name = 'renamed' OR id = 10"),
              "5:renamed:1.25");
    EXPECT_EQ(direct("SELECT count(*) FROM orders"), "19");
    // Without a key field there is nothing to match on.
    GWFIELDLIST keyless = fieldlist(1, {{"name", GWTYPE_TEXT}});
    put_text(keyless, "name", 1, "x");
    // The call is refused, not run without a WHERE clause, which would empty the table.
    EXPECT_EQ(GWConnectionRemove(c, keyless, 1, 1, &done), 12333u);
}

TEST_F(SqliteConnector, SelectionPropertiesShapeTheQuery) {
    const GWCONNECTION c = orders(50);
    set_text(c, kFieldNames, "id, name");
    // The price is id / 4, so this keeps ids 41 to 50; descending order and the limit of 3 then
    // leave 50, 49 and 48. Condition and order may use a column that is not among the fetched
    // fields.
    set_text(c, kCondition, "price > 10");
    set_text(c, kOrderNames, "price DESC");
    set_int(c, kRecordLimit, 3);
    GWFIELDLIST result = fieldlist(10);
    ASSERT_EQ(GWConnectionSelect(c, 0, 1, result, nullptr), 0u) << status_text();
    EXPECT_EQ(GWFieldlistGetCount(result), 2);
    EXPECT_EQ(fetch_ids(c, result, 10), (std::vector<int>{50, 49, 48}));
    // A name that is no column is refused with the name in the message.
    set_text(c, kFieldNames, "id, nope");
    // The other properties are still set at this point; the unknown field name alone makes Select
    // fail, before any fetch.
    EXPECT_EQ(GWConnectionSelect(c, 0, 1, fieldlist(1), nullptr), 12814u);
    EXPECT_NE(status_text().find("nope"), std::string::npos) << status_text();
}

TEST_F(SqliteConnector, ScrollableResultsFetchBackward) {
    const GWCONNECTION c = orders(30);
    set_text(c, kOrderNames, "id");
    GWFIELDLIST result = fieldlist(10);
    ASSERT_EQ(GWConnectionSelect(c, 0, 1, result, nullptr), 0u);
    GWINT fetched = 0;
    ASSERT_EQ(GWConnectionFetch(c, result, 1, 10, &fetched), 0u);
    // A negative count asks for rows backward, which a plain result set refuses.
    EXPECT_EQ(GWConnectionFetch(c, result, 1, -5, &fetched), 12328u) << "not scrollable";

    set_int(c, 0x10012, 1);  // Scrollable
    // A new Select follows the property, since the result set already open was made without it.
    ASSERT_EQ(GWConnectionSelect(c, 0, 1, result, nullptr), 0u);
    ASSERT_EQ(GWConnectionFetch(c, result, 1, 10, &fetched), 0u);  // 1..10
    // The position lies between rows. After 1 to 10 it is behind row 10, so going back begins with
    // 10 itself and ends in front of 7.
    ASSERT_EQ(GWConnectionFetch(c, result, 1, -4, &fetched), 0u);  // 10, 9, 8, 7
    ASSERT_EQ(fetched, 4);
    for (uint32_t r = 1; r <= 4; ++r) EXPECT_EQ(get_int(result, "id", r), GWINT(11 - r));
    // Turning round returns the row last delivered once more: the position in front of 7 gives 7
    // first and ends behind 9.
    ASSERT_EQ(GWConnectionFetch(c, result, 1, 3, &fetched), 0u);  // 7, 8, 9 again
    EXPECT_EQ(get_int(result, "id", 1), 7);
    // Nine rows remain before the position, so a request for ten succeeds with a short count, as a
    // forward fetch does at the end.
    ASSERT_EQ(GWConnectionFetch(c, result, 1, -10, &fetched), 0u);  // back to the start
    EXPECT_EQ(fetched, 9);
    EXPECT_EQ(get_int(result, "id", 9), 1);
    // Running off the start gives the same status as running off the end.
    EXPECT_EQ(GWConnectionFetch(c, result, 1, -1, &fetched), 12290u);
}

TEST_F(SqliteConnector, TextTakesTheFieldsOwnFormat) {
    const GWCONNECTION c = open("words");
    GWFIELDLIST list = fieldlist(1, {{"k", GWTYPE_INT, GWFIELDF_KEY}, {"w", GWTYPE_TEXT}});
    ASSERT_EQ(GWConnectionCreate(c, GWOBJECT_METADATA, list), 0u) << status_text();
    put_int(list, "k", 1, 1);
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
    // and the e would become part of it.
    put_text(list, "w", 1, "Gr\xC3\xBC\xC3\x9F" "e");  // UTF-8
    GWINT done = 0;
    ASSERT_EQ(GWConnectionInsert(c, list, 1, 1, &done), 0u) << status_text();
    ASSERT_EQ(GWConnectionAction(c, GWACTION_COMMIT), 0u);
    EXPECT_EQ(direct("SELECT hex(w) FROM words"), "4772C3BCC39F65");  // the bytes as given
    GWFIELDLIST result = fieldlist(1, {{"w", GWTYPE_TEXT}});
    // The format is set on the field before Select, and the fetch must convert to it without
    // replacing it by the stored one.
    ASSERT_EQ(GWFieldSetFormatStream(field(result, "w"), 0, 0, GWSTREAMFMT_UNICODE), 0u);
    ASSERT_EQ(GWConnectionSelect(c, 0, 1, result, nullptr), 0u) << status_text();
    ASSERT_EQ(GWConnectionFetch(c, result, 1, 1, &done), 0u) << status_text();
    Text value;
    ASSERT_EQ(GWFieldGetStream(field(result, "w"), 1, 0, value.get(), nullptr), 0u);
    EXPECT_EQ(value.get()->format, GWSTREAMFMT_UNICODE);
    // Five characters at two bytes each, low byte first. The length of 10 is spelled out because
    // the text is full of zero bytes.
    EXPECT_EQ(value.str(), std::string("G\0r\0\xFC\0\xDF\0e\0", 10));
}

}  // namespace
