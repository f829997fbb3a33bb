// The catalog, creating and dropping tables and indexes, executed
// statements, and the connector's properties.
#include <string>

#include "sqlite_fixture.h"

using namespace sqlitetest;

namespace {

constexpr GWPROPID kMetadata = 0x10005, kIndex = 0x10006;

class SqliteCatalog : public SqliteTest {
protected:
    // Every row of the open result set as "a|b|c" lines.
    std::vector<std::string> rows(GWCONNECTION c, GWFIELDLIST list) {
        std::vector<std::string> out;
        GWINT fetched = 0;
        // Counted once before fetching, so the list must already have its fields; Catalog adds
        // them to the empty lists passed by the test below.
        const GWINT fields = GWFieldlistGetCount(list);
        // Each fetch puts one row into record 1, over the previous one. Any non-zero status ends
        // the loop, an error as well as the end of the rows, so callers have to check the rows
        // they get.
        while (GWConnectionFetch(c, list, 1, 1, &fetched) == 0) {
            std::string row;
            for (GWINT i = 1; i <= fields; ++i) {
                GWFIELD f = 0;
                const GWSTREAM *name = nullptr;
                EXPECT_EQ(GWFieldlistGetField(list, uint32_t(i), GWSTREAMFMT_NATIVE, &f, &name), 0u);
                row += (i > 1 ? "|" : "") + get_text(list, std::string(name->buffer, name->length), 1);
            }
            out.push_back(row);
        }
        return out;
    }
};

TEST_F(SqliteCatalog, ListsTablesFieldsAndIndexes) {
    const GWCONNECTION c = open("people");
    GWFIELDLIST definition = fieldlist(1, {{"id", GWTYPE_INT, GWFIELDF_KEY},
                                           {"name", GWTYPE_TEXT},
                                           {"balance", GWTYPE_NUMERIC, 0, 18, 2},
                                           {"born", GWTYPE_DATETIME}});
    ASSERT_EQ(GWConnectionCreate(c, GWOBJECT_METADATA, definition), 0u) << status_text();
    // Names the index that the Create and Drop calls for GWOBJECT_INDEX work on; the table stays
    // the one given to open().
    set_text(c, kIndex, "people_by_name");
    GWFIELDLIST indexed = fieldlist(1, {{"name", GWTYPE_TEXT}, {"born", GWTYPE_DATETIME}});
    ASSERT_EQ(GWConnectionCreate(c, GWOBJECT_INDEX, indexed), 0u) << status_text();
    EXPECT_EQ(GWConnectionCreate(c, GWOBJECT_INDEX, indexed), 12547u) << "exists already";

    GWFIELDLIST tables = fieldlist(1);
    GWINT count = 0;
    ASSERT_EQ(GWConnectionCatalog(c, GWOBJECT_METADATA, tables, &count), 0u) << status_text();
    EXPECT_EQ(count, 1);
    const auto tableRows = rows(c, tables);
    ASSERT_EQ(tableRows.size(), 1u);
    // The 13 characters are "people|table|"; what follows in the row is left unchecked.
    EXPECT_EQ(tableRows[0].substr(0, 13), "people|table|");

    GWFIELDLIST fields = fieldlist(1);
    ASSERT_EQ(GWConnectionCatalog(c, GWOBJECT_FIELD, fields, &count), 0u) << status_text();
    EXPECT_EQ(count, 4);
    // The fifth column is 1 for the key field id and 0 for the others, and the numeric's 18 and 2
    // come back as DECIMAL(18,2).
    EXPECT_EQ(rows(c, fields),
              (std::vector<std::string>{"id|1|INTEGER|0|1|<null>", "name|6|TEXT|0|0|<null>",
                                        "balance|4|DECIMAL(18,2)|0|0|<null>",
                                        "born|5|DATETIME|0|0|<null>"}));

    GWFIELDLIST indexes = fieldlist(1);
    ASSERT_EQ(GWConnectionCatalog(c, GWOBJECT_INDEX, indexes, &count), 0u) << status_text();
    // The INTEGER primary key is the rowid itself: no index of its own.
    EXPECT_EQ(rows(c, indexes), (std::vector<std::string>{"people_by_name|people|0|c|name, born"}));

    EXPECT_EQ(GWConnectionCatalog(c, GWOBJECT_PROCEDURE, indexes, &count), 12289u);
    // The index goes first: SQLite drops a table's indexes along with the table, which would leave
    // nothing for this call to drop.
    ASSERT_EQ(GWConnectionDrop(c, GWOBJECT_INDEX), 0u) << status_text();
    ASSERT_EQ(GWConnectionDrop(c, GWOBJECT_METADATA), 0u) << status_text();
    EXPECT_EQ(GWConnectionDrop(c, GWOBJECT_METADATA), 12545u);
    // direct() reads through a connection of its own and sees only committed work.
    ASSERT_EQ(GWConnectionAction(c, GWACTION_COMMIT), 0u);
    EXPECT_EQ(direct("SELECT count(*) FROM sqlite_schema"), "0");
}

TEST_F(SqliteCatalog, UnknownTablesAreNamedInTheStatus) {
    const GWCONNECTION c = open("missing");
    GWINT count = 0;
    EXPECT_EQ(GWConnectionCatalog(c, GWOBJECT_FIELD, fieldlist(1), &count), 12545u);
    EXPECT_NE(status_text().find("'missing'"), std::string::npos) << status_text();
    EXPECT_EQ(GWConnectionSelect(c, 0, 1, fieldlist(1), &count), 12545u);
    GWINT fetched = 0;
    // The failed Select left nothing to fetch from, which has its own status, distinct from an
    // unknown table.
    EXPECT_EQ(GWConnectionFetch(c, fieldlist(1), 1, 1, &fetched), 12316u) << "no result set";
}

TEST_F(SqliteCatalog, ExecuteCountsTheRowsOfItsOwnStatementsOnly) {
    const GWCONNECTION c = open("");
    // In order on one connection: each count is of its own statements,
    // never one left over from an earlier change.
    const struct {
        const char *sql;
        // SQLite's change counter keeps its value across statements that change no rows, so
        // "CREATE TABLE u" could report the 3 of the INSERT before it. In the last case k = 2 and
        // k = 3 are deleted, giving 2, and the DROP and CREATE around the DELETE add nothing.
        GWINT count;
    } cases[] = {
        {"CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)", 0},
        {"INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')", 3},
        {"CREATE TABLE u (a)", 0},
        {"UPDATE t SET v = 'z' WHERE k = 1", 1},
        {"CREATE INDEX t_v ON t (v); DROP TABLE u", 0},
        {"DELETE FROM t WHERE k > 5", 0},
        {"DROP INDEX t_v; DELETE FROM t WHERE k >= 2; CREATE TABLE w (a)", 2},
    };
    for (const auto &test : cases) {
        Text sql(test.sql);
        // No case expects -7, so a call that leaves count unwritten fails even where 0 is
        // expected.
        GWINT count = -7;
        ASSERT_EQ(GWConnectionExecute(c, sql.get(), 0, &count), 0u) << test.sql << ": " << status_text();
        EXPECT_EQ(count, test.count) << test.sql;
    }
}

TEST_F(SqliteCatalog, ExecuteBindsFieldsAndLeavesRowsToFetch) {
    // No Metadata is set, because the SQL texts name their own tables.
    const GWCONNECTION c = open("");
    Text create("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c');");
    GWINT count = 0;
    ASSERT_EQ(GWConnectionExecute(c, create.get(), 0, &count), 0u) << status_text();
    EXPECT_EQ(count, 3);
    // Mixes an unnamed and a named parameter; low supplies the ? and skip the :skip. With 2 and
    // "x" the rows (2, 'b') and (3, 'c') remain.
    Text query("SELECT v, k * 10 AS tens FROM t WHERE k >= ? AND v <> :skip ORDER BY k");
    GWFIELDLIST parameters = fieldlist(1, {{"low", GWTYPE_INT}, {"skip", GWTYPE_TEXT}});
    put_int(parameters, "low", 1, 2);
    put_text(parameters, "skip", 1, "x");
    ASSERT_EQ(GWConnectionExecute(c, query.get(), parameters, &count), 0u) << status_text();
    // A statement that leaves rows to fetch reports -1 instead of a number of changed rows.
    EXPECT_EQ(count, -1);
    GWFIELDLIST result = fieldlist(5);  // described on the first fetch
    GWINT fetched = 0;
    // Asking for 5 records when 2 are left still succeeds; fetched tells how many were filled.
    ASSERT_EQ(GWConnectionFetch(c, result, 1, 5, &fetched), 0u) << status_text();
    ASSERT_EQ(fetched, 2);
    // An expression has no declared type in SQLite, so the integer type cannot come from a column
    // declaration.
    EXPECT_EQ(GWFieldGetType(field(result, "tens")), GWTYPE_INT);
    // Joins "b" from record 1 with 3 * 10 = 30 from record 2.
    EXPECT_EQ(get_text(result, "v", 1) + get_text(result, "tens", 2), "b30");
    Text bad("SELECT * FROM nowhere");
    EXPECT_EQ(GWConnectionExecute(c, bad.get(), 0, &count), 12325u);
    std::string external;
    status_text(nullptr, &external);
    EXPECT_EQ(external, "no such table: nowhere");
    // SQLite's CREATE TABLE is transactional, so the rollback removes the table together with its
    // rows.
    ASSERT_EQ(GWConnectionAction(c, GWACTION_ROLLBACK), 0u);
    EXPECT_EQ(direct("SELECT count(*) FROM sqlite_schema"), "0") << "the executed writes were in the transaction";
}

TEST_F(SqliteCatalog, PropertiesTheConnectorPublishes) {
    // Allocated directly, since open() would set Database and connect before the defaults could be
    // checked.
    Text name("sqlite", GWSTREAMFMT_NATIVE);
    GWCONNECTION c = 0;
    ASSERT_EQ(GWConnectionAlloc(&c, name.get(), 0), 0u);
    int type = 0;
    uint32_t flags = 0;
    // The lookup answers 1 for a property it knows, unlike the calls that return status 0 for
    // success.
    ASSERT_EQ(GWConnectionLookupProperty(c, 0x10002, &type, &flags, nullptr), 1);
    EXPECT_EQ(type, GWTYPE_TEXT);
    EXPECT_EQ(flags, 0x1u) << "Database tells pooled connections apart";
    GWINT value = 0;
    EXPECT_EQ(GWConnectionGetPropertyInt(c, 0x1000F, &value), 0u);
    EXPECT_EQ(value, 171) << "UTF-8 text by default";
    EXPECT_EQ(GWConnectionConnect(c), 12553u) << "no Database";
    EXPECT_NE(status_text().find("Database"), std::string::npos) << status_text();
    EXPECT_EQ(GWConnectionSetPropertyInt(c, 0x10001, &value), 12555u) << "Server is not offered";
    set_text(c, 0x10003, "someone");  // Userid and Password are accepted
    set_text(c, 0x10004, "secret");
    // An in-memory database creates no file. The handle refused above for want of a Database now
    // connects.
    set_text(c, 0x10002, ":memory:");
    EXPECT_EQ(GWConnectionConnect(c), 0u) << status_text();
    EXPECT_EQ(GWConnectionFree(c), 0u);
}

}  // namespace

namespace {

// Pooled connections are told apart by Database: a temporary table lives in
// one SQLite connection, so it shows which real connection a handle got.
TEST_F(SqliteCatalog, PoolsTellDatabasesApart) {
    ASSERT_EQ(GWPoolEnable(), 0u);
    // Database is set before connecting because it decides which real connection the handle gets.
    auto attach = [&](const std::string &database) {
        Text name("sqlite", GWSTREAMFMT_NATIVE);
        GWCONNECTION c = 0;
        EXPECT_EQ(GWConnectionAlloc(&c, name.get(), GWCONNF_POOLED), 0u) << status_text();
        EXPECT_LT(c, 0) << "a pool handle";
        set_text(c, 0x10002, database);
        EXPECT_EQ(GWConnectionConnect(c), 0u) << status_text();
        return c;
    };
    // Returns the status unchecked, as callers expect success in some places and 12325 in others.
    auto run = [&](GWCONNECTION c, const char *sql) {
        Text statement(sql);
        GWINT count = 0;
        return GWConnectionExecute(c, statement.get(), 0, &count);
    };
    GWCONNECTION first = attach(db_path("one.db"));
    ASSERT_EQ(run(first, "CREATE TEMP TABLE marker (x)"), 0u) << status_text();
    // Without this commit the disconnect would roll back the temporary table too, and marker could
    // no longer identify the connection.
    ASSERT_EQ(GWConnectionAction(first, GWACTION_COMMIT), 0u);
    ASSERT_EQ(GWConnectionDisconnect(first), 0u);  // back to the pool, still connected
    GWCONNECTION other = attach(db_path("two.db"));
    EXPECT_EQ(run(other, "SELECT x FROM marker"), 12325u) << "another database, another connection";
    GWCONNECTION again = attach(db_path("one.db"));
    EXPECT_EQ(run(again, "SELECT x FROM marker"), 0u) << status_text();

    // Work a user leaves uncommitted is rolled back when the handle lets the
    // connection go: the next user of the same connection never commits it.
    ASSERT_EQ(run(again, "CREATE TABLE kept (x)"), 0u) << status_text();
    // Committing the empty table leaves only the following INSERT at stake when the handle lets
    // go.
    ASSERT_EQ(GWConnectionAction(again, GWACTION_COMMIT), 0u);
    ASSERT_EQ(run(again, "INSERT INTO kept VALUES (1)"), 0u) << status_text();
    ASSERT_EQ(GWConnectionDisconnect(again), 0u);
    GWCONNECTION next = attach(db_path("one.db"));
    // Without this check the test could pass on a different connection, where row 1 was never
    // pending.
    EXPECT_EQ(run(next, "SELECT x FROM marker"), 0u) << "the same real connection";
    ASSERT_EQ(run(next, "INSERT INTO kept VALUES (2)"), 0u) << status_text();
    ASSERT_EQ(GWConnectionAction(next, GWACTION_COMMIT), 0u);
    GWConnectionDisconnect(next);
    GWConnectionFree(next);
    sqlite3 *check = nullptr;
    ASSERT_EQ(sqlite3_open(db_path("one.db").c_str(), &check), SQLITE_OK);
    sqlite3_stmt *rows = nullptr;
    // Puts all rows into one text: "2" if the first insert was rolled back, but both values if the
    // commit made through next had carried it along.
    ASSERT_EQ(sqlite3_prepare_v2(check, "SELECT group_concat(x) FROM kept", -1, &rows, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(rows), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(rows, 0)), "2");
    sqlite3_finalize(rows);
    sqlite3_close(check);

    // next has been freed already. first and again were disconnected earlier, so they go through
    // Disconnect a second time and its status is not checked.
    for (GWCONNECTION c : {first, other, again}) {
        GWConnectionDisconnect(c);
        GWConnectionFree(c);
    }
    // Flushed and disabled after the handles are freed, so pooling does not carry over into other
    // tests of the process.
    EXPECT_EQ(GWPoolFlush(), 0u);
    EXPECT_EQ(GWPoolDisable(), 0u);
}

}  // namespace
