// Selecting and fetching 10^5 rows of V4301JB through JDB_Fetch, beside the
// same query stepped directly on SQLite with every column read by its type.
// The stand-in's home is a temporary directory removed at exit.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <unistd.h>

#include "jdekrnl.h"

namespace {

// The fill SQL repeats this number as its own literal, so change both together: each benchmark
// aborts when a pass yields any other row count.
constexpr int kRows = 100000;

// Holds what both benchmarks share. The inserts create no tables, so they depend on JDB_InitEnvOvr
// having prepared the database in the fresh home directory, which is why the environment is opened
// before SQLite touches the file.
struct Setup {
    std::string home, db;
    JDB_HENV env = nullptr;
    JDB_HUSER user = nullptr;
    std::string sql;  // the query the stand-in runs for the benchmark's selection

    Setup() {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/owbench.XXXXXX";
        if (!mkdtemp(pattern)) abort();
        home = pattern;
        // The variables are settled before JDB_InitEnvOvr runs. Trace and fault settings inherited
        // from the shell are dropped so that they cannot colour the timings.
        setenv("OW_STANDIN_HOME", home.c_str(), 1);
        unsetenv("OW_STANDIN_TRACE");
        unsetenv("OW_STANDIN_FAULTS");
        db = home + "/DV7333.db";
        if (JDB_InitEnvOvr(&env, "DV7333", "JDE", "JDE") != 1 || JDB_InitUser(env, &user, "bench", 0) != 1) abort();
        sqlite3 *h = nullptr;
        sqlite3_open(db.c_str(), &h);
        const char *fill =
            "BEGIN;"
            "INSERT INTO F4301(DOCO, DCTO, KCOO, SFXO, MCU, AN8, TRDJ, UPMJ) "
            "VALUES(9000, 'OP', '00001', '000', 'M30', 4343, '2024-05-01', '2024-05-02');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO F4311(DOCO, DCTO, KCOO, SFXO, LNID, MCU, AN8, ITM, LITM, AITM, DSC1, UORG, PRRC, AEXP, "
            "LNTY, UOM, NXTR, LTTR, TRDJ, UPMJ) SELECT 9000, 'OP', '00001', '000', i * 1000, 'M30', 4343, '60003', "
            "'220', 'BIKE-RED', 'Red bicycle line ' || i, i % 50 + 1, 125000, (i % 50 + 1) * 1250, 'S', 'EA', "
            "'400', '220', '2024-05-01', '2024-05-02' FROM n;"
            "COMMIT;";
        if (sqlite3_exec(h, fill, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
        // The same SELECT the stand-in prepares: every view column, the term, the key order.
        sql = "SELECT ";
        sqlite3_stmt *st = nullptr;
        // SEQ order keeps the columns in the view's own order; each name is the table and item
        // joined by an underscore, as in F4311_DOCO.
        sqlite3_prepare_v2(h, "SELECT TBLE || '_' || DTAI FROM OWS_VIEWCOL WHERE VIEW = 'V4301JB' ORDER BY SEQ", -1,
                           &st, nullptr);
        bool first = true;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sql += std::string(first ? "\"" : ", \"") + reinterpret_cast<const char *>(sqlite3_column_text(st, 0)) +
                   "\"";
            first = false;
        }
        sqlite3_finalize(st);
        sql += " FROM \"V4301JB\" WHERE (\"F4311_DOCO\" = ?1) ORDER BY \"F4311_DOCO\", \"F4311_DCTO\", "
               "\"F4311_KCOO\", \"F4311_SFXO\", \"F4311_LNID\"";
        sqlite3_close(h);
    }
    // The user goes before the environment it was made from. FTW_DEPTH visits a directory's
    // contents before the directory, which remove() needs because it refuses one that is not
    // empty; FTW_PHYS keeps the walk from following symbolic links.
    ~Setup() {
        JDB_FreeUser(user);
        JDB_FreeEnv(env);
        nftw(home.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 8,
             FTW_DEPTH | FTW_PHYS);
    }
};

// The first benchmark to run builds the data, ahead of its timed loop; the static's destructor
// then cleans up at normal exit.
Setup &setup() {
    static Setup s;
    return s;
}

void BM_StandInFetch(benchmark::State &state) {
    Setup &s = setup();
    MATH_NUMERIC doco;
    ParseNumericString(&doco, "9000");
    JDB_SELECT term;
    // Zeroing first leaves every field not assigned below at zero.
    memset(&term, 0, sizeof term);
    strcpy(term.item1.szTable, "F4311");
    strcpy(term.item1.szAlias, "DOCO");
    term.nCmp = JDEDB_CMP_EQ;
    // The term keeps only the address, so doco has to outlive the loop that uses it.
    term.lpValue = &doco;
    term.nValues = 1;
    for (auto _ : state) {
        JDB_HREQUEST r = nullptr;
        if (JDB_OpenView(s.user, "V4301JB", nullptr, &r) != 1 || JDB_SetSelection(r, &term, 1, 0) != 1 ||
            JDB_SelectKeyed(r, 0, nullptr, 0) != 1)
            abort();
        // Fetching stops at any result but 1, so the count is what tells the end of the rows from
        // an early failure.
        int n = 0;
        while (JDB_Fetch(r, nullptr, 0) == 1) n++;
        if (n != kRows) abort();
        JDB_CloseView(r);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DirectSqlite(benchmark::State &state) {
    Setup &s = setup();
    sqlite3 *h = nullptr;
    sqlite3_open_v2(s.db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        // Prepared in each iteration because the other benchmark opens and selects its view anew
        // each time too.
        if (sqlite3_prepare_v2(h, s.sql.c_str(), -1, &st, nullptr) != SQLITE_OK) abort();
        sqlite3_bind_int64(st, 1, 9000);
        int n = 0;
        int64_t sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0, cols = sqlite3_column_count(st); c < cols; c++) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(st, c); break;
                // An empty text adds 0, since its first byte is then the terminator.
                case SQLITE_TEXT: sink += sqlite3_column_bytes(st, c) + sqlite3_column_text(st, c)[0]; break;
                default: break;
                }
            }
            n++;
        }
        benchmark::DoNotOptimize(sink);
        sqlite3_finalize(st);
        if (n != kRows) abort();
    }
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_DirectSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandInFetch)->Unit(benchmark::kMillisecond);

}  // namespace
