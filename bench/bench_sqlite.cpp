// The SQLite connector beside the back end it serves, in one run:
//   Fetch   10^6 rows (an integer, a 30-character text, a real, a decimal)
//   Insert  10^5 rows in one transaction
// each three ways: the SQLite C API directly (the floor), the runtime with
// nsqlite.gwx (windows of 1000 records), and unixODBC with the SQLite ODBC
// driver (row and parameter arrays of 1000).  Counters give rows/s.
//
// The decimal column is DECIMAL(12,2) holding values of at most 15 digits,
// which SQLite keeps as REAL; the floor reads each value by its storage
// class, the connector turns it into an exact numeric, ODBC into text.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#ifdef GW_BENCH_ODBC
#include <sql.h>
#include <sqlext.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_install.h"
#include "gwapi.h"

namespace {

constexpr int kFetchRows = 1000000;
constexpr int kInsertRows = 100000;
constexpr int kWindow = 1000;

std::string name_of(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "name-%025d", i);  // 30 characters
    return text;
}

// One database file, filled once, and an install directory holding the
// connector, both removed at exit.
struct Fixture {
    std::string home, db, install;
    std::vector<std::string> names;

    Fixture() {
        char pattern[] = "/tmp/sqlitebench.XXXXXX";
        if (!mkdtemp(pattern)) abort();
        home = pattern;
        db = home + "/bench.db";
        install = home + "/install";
        mkdir(install.c_str(), 0700);
        if (!bench_install::stage(install, "sqlite", GW_SQLITE_MODULE) ||
            !bench_install::configure(install))
            abort();

        sqlite3 *h = nullptr;
        sqlite3_open(db.c_str(), &h);
        const char *fill =
            "CREATE TABLE fetched (id INTEGER PRIMARY KEY, name TEXT, price REAL, amount DECIMAL(12,2));"
            "CREATE TABLE inserted (id INTEGER PRIMARY KEY, name TEXT, price REAL, amount DECIMAL(12,2));"
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
            "INSERT INTO fetched SELECT i, printf('name-%025d', i), i * 0.5, (i % 100000) + 0.25 FROM n;"
            "COMMIT;";
        if (sqlite3_exec(h, fill, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
        sqlite3_close(h);
        for (int i = 0; i < kInsertRows; ++i) names.push_back(name_of(i));
    }
    ~Fixture() {
        nftw(home.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); },
             16, FTW_DEPTH | FTW_PHYS);
    }
    void empty_inserted() const {
        sqlite3 *h = nullptr;
        sqlite3_open(db.c_str(), &h);
        sqlite3_exec(h, "DELETE FROM inserted", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

double amount_of(int i) { return (i % 100000) + 0.25; }

void rows_counter(benchmark::State &state, int rows) {
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------- SQLite C API

void BM_SqliteFetch_Raw(benchmark::State &state) {
    sqlite3 *h = nullptr;
    sqlite3_open_v2(fixture().db.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "SELECT id, name, price, amount FROM fetched", -1, &st, nullptr);
    for (auto _ : state) {
        int64_t rows = 0, sum = 0;
        double reals = 0;
        char name[32];
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int(st, 0);
            const int length = sqlite3_column_bytes(st, 1);
            std::memcpy(name, sqlite3_column_text(st, 1), size_t(length) < sizeof name ? size_t(length) : 0);
            reals += sqlite3_column_double(st, 2);
            if (sqlite3_column_type(st, 3) == SQLITE_FLOAT) reals += sqlite3_column_double(st, 3);
            else sum += sqlite3_column_int64(st, 3);
            benchmark::DoNotOptimize(name);
            ++rows;
        }
        sqlite3_reset(st);
        if (rows != kFetchRows) state.SkipWithError("row count");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(reals);
    }
    rows_counter(state, kFetchRows);
    sqlite3_finalize(st);
    sqlite3_close(h);
}

void BM_SqliteInsert_Raw(benchmark::State &state) {
    const Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.empty_inserted();
        state.ResumeTiming();
        sqlite3 *h = nullptr;
        sqlite3_open_v2(f.db.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO inserted VALUES (?1, ?2, ?3, ?4)", -1, &st, nullptr);
        for (int i = 0; i < kInsertRows; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, f.names[size_t(i)].data(), 30, SQLITE_STATIC);
            sqlite3_bind_double(st, 3, i * 0.5);
            sqlite3_bind_double(st, 4, amount_of(i));
            if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("insert");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    rows_counter(state, kInsertRows);
}

// ------------------------------------------------ the runtime and nsqlite.gwx

// A session with one connected connection to the benchmark's database.
struct Runtime {
    GWCONNECTION connection = 0;
    GWFIELDLIST window = 0;

    explicit Runtime(const char *table) {
        fixture();  // names the install directory before the session opens
        if (GWSystemInit(0) != 0 || GWSessionAlloc(0) != 0) abort();
        GWSTREAM text;
        GWStreamClear(&text);
        GWStreamSet(&text, GWSTREAMFMT_NATIVE, "sqlite", 6);
        if (GWConnectionAlloc(&connection, &text, 0) != 0) abort();
        GWStreamSet(&text, GWSTREAMFMT_NATIVE, fixture().db.data(), uint32_t(fixture().db.size()));
        GWConnectionSetPropertyStream(connection, GWPROP_DATABASE, &text);
        GWStreamSet(&text, GWSTREAMFMT_NATIVE, table, uint32_t(std::strlen(table)));
        GWConnectionSetPropertyStream(connection, GWPROP_METADATA, &text);
        GWStreamFreeBuffer(&text);
        if (GWConnectionConnect(connection) != 0) abort();
        GWFieldlistAlloc(&window, kWindow, 0);
        const struct {
            const char *name;
            int type;
        } columns[] = {{"id", GWTYPE_INT}, {"name", GWTYPE_TEXT}, {"price", GWTYPE_FLOAT},
                       {"amount", GWTYPE_NUMERIC}};
        for (const auto &c : columns) {
            GWStreamClear(&text);
            GWStreamSet(&text, GWSTREAMFMT_NATIVE, c.name, uint32_t(std::strlen(c.name)));
            GWFieldlistAppend(window, &text, c.type, nullptr);
            GWStreamFreeBuffer(&text);
        }
    }
    ~Runtime() {
        GWFieldlistFree(window);
        GWConnectionFree(connection);
        GWSessionFree();
        GWSystemTerm();
    }
    GWFIELD field(uint32_t i) const {
        GWFIELD f = 0;
        GWFieldlistGetField(window, i, GWSTREAMFMT_NATIVE, &f, nullptr);
        return f;
    }
};

void BM_SqliteFetch_Runtime(benchmark::State &state) {
    Runtime rt("fetched");
    for (auto _ : state) {
        if (GWConnectionSelect(rt.connection, 0, 1, rt.window, nullptr) != 0) state.SkipWithError("select");
        int64_t rows = 0;
        GWINT fetched = 0;
        while (GWConnectionFetch(rt.connection, rt.window, 1, kWindow, &fetched) == 0) rows += fetched;
        if (rows != kFetchRows) state.SkipWithError("row count");
    }
    rows_counter(state, kFetchRows);
}

void BM_SqliteInsert_Runtime(benchmark::State &state) {
    const Fixture &f = fixture();
    Runtime rt("inserted");
    std::vector<GWNUMERIC> amounts(kInsertRows);
    for (int i = 0; i < kInsertRows; ++i) {
        GWNumericCreate(&amounts[size_t(i)], 12, 2);
        const double value = amount_of(i);
        GWNumericFromFloat(&amounts[size_t(i)], &value);
    }
    const GWFIELD id = rt.field(1), name = rt.field(2), price = rt.field(3), amount = rt.field(4);
    for (auto _ : state) {
        state.PauseTiming();
        f.empty_inserted();
        state.ResumeTiming();
        for (int first = 0; first < kInsertRows; first += kWindow) {
            // The client fills the window in place, then hands it over.
            void *ids, *names, *prices, *numbers;
            uint32_t *idNulls, *nameNulls, *priceNulls, *amountNulls;
            GWFieldGetBuffer(id, 1, &ids, &idNulls);
            GWFieldGetBuffer(name, 1, &names, &nameNulls);
            GWFieldGetBuffer(price, 1, &prices, &priceNulls);
            GWFieldGetBuffer(amount, 1, &numbers, &amountNulls);
            for (int k = 0; k < kWindow; ++k) {
                const int i = first + k;
                static_cast<GWINT *>(ids)[k] = i;
                GWStreamSet(static_cast<GWSTREAM *>(names) + k, 171, f.names[size_t(i)].data(), 30);
                static_cast<GWFLOAT *>(prices)[k] = i * 0.5;
                static_cast<GWNUMERIC *>(numbers)[k] = amounts[size_t(i)];
                idNulls[k] = nameNulls[k] = priceNulls[k] = amountNulls[k] = 0;
            }
            GWINT done = 0;
            if (GWConnectionInsert(rt.connection, rt.window, 1, kWindow, &done) != 0 || done != kWindow)
                state.SkipWithError("insert");
        }
        if (GWConnectionAction(rt.connection, GWACTION_COMMIT) != 0) state.SkipWithError("commit");
    }
    rows_counter(state, kInsertRows);
}

// ------------------------------------------------------------------- unixODBC
#ifdef GW_BENCH_ODBC

struct Odbc {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT st = SQL_NULL_HSTMT;
    Odbc() {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        const std::string connect = "Driver=SQLite3;Database=" + fixture().db;
        SQLCHAR out[512];
        SQLSMALLINT outLength = 0;
        const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR *)connect.c_str(), SQL_NTS, out,
                                              sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) return;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    }
    ~Odbc() {
        if (st) SQLFreeHandle(SQL_HANDLE_STMT, st);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    bool ok() const { return st != SQL_NULL_HSTMT; }
};

void BM_SqliteFetch_Odbc(benchmark::State &state) {
    Odbc odbc;
    if (!odbc.ok()) {
        state.SkipWithError("no SQLite3 ODBC driver");
        for (auto _ : state) {
        }
        return;
    }
    static SQLINTEGER ids[kWindow];
    static char names[kWindow][32], amounts[kWindow][32];
    static double prices[kWindow];
    static SQLLEN lengths[4][kWindow];
    SQLULEN fetchedRows = 0;
    SQLSetStmtAttr(odbc.st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kWindow), 0);
    SQLSetStmtAttr(odbc.st, SQL_ATTR_ROWS_FETCHED_PTR, &fetchedRows, 0);
    SQLBindCol(odbc.st, 1, SQL_C_SLONG, ids, 0, lengths[0]);
    SQLBindCol(odbc.st, 2, SQL_C_CHAR, names, 32, lengths[1]);
    SQLBindCol(odbc.st, 3, SQL_C_DOUBLE, prices, 0, lengths[2]);
    SQLBindCol(odbc.st, 4, SQL_C_CHAR, amounts, 32, lengths[3]);  // a decimal, exactly: text
    for (auto _ : state) {
        SQLExecDirect(odbc.st, (SQLCHAR *)"SELECT id, name, price, amount FROM fetched", SQL_NTS);
        int64_t rows = 0;
        while (SQL_SUCCEEDED(SQLFetch(odbc.st))) rows += int64_t(fetchedRows);
        SQLCloseCursor(odbc.st);
        if (rows != kFetchRows) state.SkipWithError("row count");
    }
    rows_counter(state, kFetchRows);
}

void BM_SqliteInsert_Odbc(benchmark::State &state) {
    const Fixture &f = fixture();
    Odbc odbc;
    if (!odbc.ok()) {
        state.SkipWithError("no SQLite3 ODBC driver");
        for (auto _ : state) {
        }
        return;
    }
    static SQLINTEGER ids[kWindow];
    static char names[kWindow][32], amounts[kWindow][32];
    static double prices[kWindow];
    static SQLLEN lengths[4][kWindow];
    SQLSetConnectAttr(odbc.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    SQLSetStmtAttr(odbc.st, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(kWindow), 0);
    SQLPrepare(odbc.st, (SQLCHAR *)"INSERT INTO inserted VALUES (?, ?, ?, ?)", SQL_NTS);
    SQLBindParameter(odbc.st, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, ids, 0, lengths[0]);
    SQLBindParameter(odbc.st, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 30, 0, names, 32, lengths[1]);
    SQLBindParameter(odbc.st, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, prices, 0, lengths[2]);
    SQLBindParameter(odbc.st, 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 12, 2, amounts, 32, lengths[3]);
    for (auto _ : state) {
        state.PauseTiming();
        f.empty_inserted();
        state.ResumeTiming();
        for (int first = 0; first < kInsertRows; first += kWindow) {
            for (int k = 0; k < kWindow; ++k) {
                const int i = first + k;
                ids[k] = i;
                std::memcpy(names[k], f.names[size_t(i)].data(), 31);
                prices[k] = i * 0.5;
                lengths[3][k] = std::snprintf(amounts[k], 32, "%d.25", i % 100000);
                lengths[0][k] = lengths[2][k] = 0;
                lengths[1][k] = 30;
            }
            if (!SQL_SUCCEEDED(SQLExecute(odbc.st))) state.SkipWithError("insert");
        }
        SQLEndTran(SQL_HANDLE_DBC, odbc.dbc, SQL_COMMIT);
    }
    rows_counter(state, kInsertRows);
}

BENCHMARK(BM_SqliteFetch_Odbc)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteInsert_Odbc)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

BENCHMARK(BM_SqliteFetch_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SqliteFetch_Runtime)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SqliteInsert_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SqliteInsert_Runtime)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
