// Connection pooling: connect/disconnect cycles through a pool against
// unpooled cycles, on the SQLite connector and on the test connector (as it
// is, and made to take 5 ms to connect), and the same cycles through
// unixODBC's own pooling with the SQLite ODBC driver, in one run.  Every
// benchmark runs with 1 and 8 threads; items per second are cycles per
// second of all threads.
//
// A runtime cycle: GWConnectionAlloc, the connector's sign-on properties set
// (test connector: Server, Userid, Password; SQLite: Database, a temporary
// file), connect, disconnect, free.  An ODBC cycle: SQLAllocHandle,
// SQLDriverConnect, SQLDisconnect, SQLFreeHandle.
//
// The program links the shared runtime, which nsqlite.gwx links too; the
// test connector finds the GW* functions it calls in that same library.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_install.h"
#include "connectors/test_connector.h"
#include "gwapi.h"

#ifdef GW_BENCH_ODBC
#include <sql.h>
#include <sqlext.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSlowConnectMicros = 5000;

// A stream set from text, freed at scope end.
struct Text {
    GWSTREAM s{};
    explicit Text(const std::string &text) {
        GWStreamSet(&s, GWSTREAMFMT_NATIVE, text.data(), static_cast<uint32_t>(text.size()));
    }
    ~Text() { GWStreamFreeBuffer(&s); }
};

// The install directory with two copies of the test connector, "fast" and
// "slow", and the SQLite connector, all pooled; the SQLite database file;
// and the open session.
class Environment {
public:
    Environment() {
        char pattern[] = "/tmp/gwbench-pool.XXXXXX";
        dir_ = mkdtemp(pattern);
        database_ = (dir_ / "pool.db").string();
        const bool staged =
            bench_install::configure(dir_.string(),
                                     "ConnectionPool=fast, 20; slow, 20; sqlite, 20\n") &&
            bench_install::stage(dir_.string(), "sqlite", GW_SQLITE_MODULE);
        fast_ = install("fast");
        slow_ = install("slow");
        if (slow_) slow_->dwellMicros = kSlowConnectMicros;
        if (GWSessionAlloc(0) != 0) std::fprintf(stderr, "bench_pool: no session\n");
        sqlite_ = staged && create_database();
        GWPoolEnable();
    }
    ~Environment() {
        GWPoolFlush();
        GWSessionFree();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    bool ready() const { return fast_ && slow_; }
    bool sqlite_ready() const { return sqlite_; }
    const std::string &database() const { return database_; }

private:
    testconn::Control *install(const std::string &name) {
        const fs::path path = dir_ / ("n" + name + ".gwx");
        void *module = bench_install::stage(dir_.string(), name, GW_BENCH_TESTCONN, true)
                           ? dlopen(path.c_str(), RTLD_NOW)
                           : nullptr;
        auto control = module ? reinterpret_cast<testconn::Control *(*)()>(
                                    dlsym(module, "testconn_control"))
                              : nullptr;
        if (!control) return nullptr;
        control()->recording = false;  // a benchmark needs no call log
        return control();
    }

    // The database the SQLite cycles connect to: a file with a table in it,
    // made through an unpooled connection before pooling is enabled.
    bool create_database() {
        Text name("sqlite");
        Text database(database_);
        Text statement("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)");
        GWCONNECTION c = 0;
        GWINT count = 0;
        bool ok = GWConnectionAlloc(&c, &name.s, 0) == 0 &&
                  GWConnectionSetPropertyStream(c, GWPROP_DATABASE, &database.s) == 0 &&
                  GWConnectionConnect(c) == 0 &&
                  GWConnectionExecute(c, &statement.s, 0, &count) == 0 &&
                  GWConnectionAction(c, GWACTION_COMMIT) == 0 &&
                  GWConnectionDisconnect(c) == 0;
        ok = GWConnectionFree(c) == 0 && ok;
        return ok;
    }

    fs::path dir_;
    std::string database_;
    testconn::Control *fast_ = nullptr;
    testconn::Control *slow_ = nullptr;
    bool sqlite_ = false;
};

Environment &environment() {
    static Environment env;
    return env;
}

// Property values a cycle sets, by id.
using Properties = std::vector<std::pair<GWPROPID, std::string>>;

void runtime_cycles(benchmark::State &state, const char *connector, uint32_t flags,
                    const Properties &properties) {
    Text name(connector);
    std::vector<std::pair<GWPROPID, std::unique_ptr<Text>>> values;
    for (const auto &p : properties) values.emplace_back(p.first, std::make_unique<Text>(p.second));
    for (auto _ : state) {
        GWCONNECTION c = 0;
        bool ok = GWConnectionAlloc(&c, &name.s, flags) == 0;
        for (const auto &v : values)
            ok = ok && GWConnectionSetPropertyStream(c, v.first, &v.second->s) == 0;
        ok = ok && GWConnectionConnect(c) == 0 && GWConnectionDisconnect(c) == 0;
        ok = GWConnectionFree(c) == 0 && ok;
        if (!ok) {
            state.SkipWithError("a cycle failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Test connector cycles: two identities, the threads' users taking turns.
void test_cycles(benchmark::State &state, const char *connector, uint32_t flags) {
    if (!environment().ready()) {
        state.SkipWithError("test connector not staged");
        return;
    }
    runtime_cycles(state, connector, flags,
                   {{GWPROP_SERVER, "server"},
                    {GWPROP_USERID, "user-" + std::to_string(state.thread_index() % 2)},
                    {GWPROP_PASSWORD, "secret"}});
}

// SQLite cycles: every thread on the one database file.
void sqlite_cycles(benchmark::State &state, uint32_t flags) {
    if (!environment().sqlite_ready()) {
        state.SkipWithError("SQLite connector not staged");
        return;
    }
    runtime_cycles(state, "sqlite", flags, {{GWPROP_DATABASE, environment().database()}});
}

void BM_Pool_SQLite_Pooled(benchmark::State &state) { sqlite_cycles(state, GWCONNF_POOLED); }
void BM_Pool_SQLite_Unpooled(benchmark::State &state) { sqlite_cycles(state, 0); }
void BM_Pool_TestConnector_Pooled(benchmark::State &state) {
    test_cycles(state, "fast", GWCONNF_POOLED);
}
void BM_Pool_TestConnector_Unpooled(benchmark::State &state) { test_cycles(state, "fast", 0); }
void BM_Pool_SlowConnect_Pooled(benchmark::State &state) {
    test_cycles(state, "slow", GWCONNF_POOLED);
}
void BM_Pool_SlowConnect_Unpooled(benchmark::State &state) { test_cycles(state, "slow", 0); }

BENCHMARK(BM_Pool_SQLite_Pooled)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Pool_SQLite_Unpooled)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Pool_TestConnector_Pooled)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Pool_TestConnector_Unpooled)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Pool_SlowConnect_Pooled)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Pool_SlowConnect_Unpooled)->Threads(1)->Threads(8)->UseRealTime()->MinTime(0.5);

#ifdef GW_BENCH_ODBC
// unixODBC with the SQLite ODBC driver, from an odbcinst.ini of our own
// with pooling on and the driver's pool timeout set.  (unixODBC's pooling
// is a process-wide choice, so an unpooled ODBC run needs a process of its
// own; the runtime's unpooled cycles above are the baseline.)
class OdbcEnvironment {
public:
    OdbcEnvironment() {
        char pattern[] = "/tmp/gwbench-odbc.XXXXXX";
        dir_ = mkdtemp(pattern);
        std::ofstream(dir_ / "odbcinst.ini")
            << "[ODBC]\nPooling=Yes\n\n"
            << "[SQLite3Pooled]\nDriver=" << GW_BENCH_SQLITE_ODBC << "\nCPTimeout=600\n";
        setenv("ODBCSYSINI", dir_.c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        database_ = (dir_ / "bench.db").string();
        SQLSetEnvAttr(SQL_NULL_HANDLE, SQL_ATTR_CONNECTION_POOLING,
                      reinterpret_cast<SQLPOINTER>(SQL_CP_ONE_PER_DRIVER), 0);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) return;
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLSetEnvAttr(env_, SQL_ATTR_CP_MATCH, reinterpret_cast<SQLPOINTER>(SQL_CP_STRICT_MATCH), 0);
    }
    ~OdbcEnvironment() {
        if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    SQLHENV env() const { return env_; }
    std::string connection_string(const char *driver) const {
        return std::string("DRIVER=") + driver + ";Database=" + database_ + ";";
    }

private:
    fs::path dir_;
    std::string database_;
    SQLHENV env_ = SQL_NULL_HENV;
};

OdbcEnvironment &odbc() {
    static OdbcEnvironment env;
    return env;
}

void odbc_cycles(benchmark::State &state, const char *driver) {
    const SQLHENV env = odbc().env();
    if (!env) {
        state.SkipWithError("no ODBC environment");
        return;
    }
    std::string text = odbc().connection_string(driver);
    SQLCHAR *in = reinterpret_cast<SQLCHAR *>(text.data());
    for (auto _ : state) {
        SQLHDBC dbc = SQL_NULL_HDBC;
        bool ok = SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)) &&
                  SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, in, SQL_NTS, nullptr, 0, nullptr,
                                                 SQL_DRIVER_NOPROMPT)) &&
                  SQL_SUCCEEDED(SQLDisconnect(dbc));
        if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (!ok) {
            state.SkipWithError("an ODBC cycle failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Pool_UnixOdbc_SQLite_Pooled(benchmark::State &state) {
    odbc_cycles(state, "SQLite3Pooled");
}

BENCHMARK(BM_Pool_UnixOdbc_SQLite_Pooled)->Threads(1)->Threads(8)->UseRealTime();
#endif

}  // namespace
