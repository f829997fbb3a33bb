// Connection pooling: connect/disconnect cycles through a pool against
// unpooled cycles, on the test connector (as it is, and made to take 5 ms
// to connect), and the same cycles through unixODBC's own pooling with
// the SQLite ODBC driver, in one run.  Every benchmark runs with 1 and 8
// threads; items per second are cycles per second of all threads.
//
// A runtime cycle: GWConnectionAlloc, Server, Userid and Password set,
// connect, disconnect, free.  An ODBC cycle: SQLAllocHandle, SQLDriverConnect,
// SQLDisconnect, SQLFreeHandle.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
// "slow", both pooled, and the open session.
class Environment {
public:
    Environment() {
        char pattern[] = "/tmp/gwbench-pool.XXXXXX";
        dir_ = mkdtemp(pattern);
        std::ofstream(dir_ / "qar.ini") << "[Configuration]\nDirectory=" << dir_.string()
                                          << "/\nConnectionPool=fast, 20; slow, 20\n";
        setenv("VESKO_CONNECTOR_INIT", (dir_ / "qar.ini").c_str(), 1);
        fast_ = install("fast");
        slow_ = install("slow");
        slow_->dwellMicros = kSlowConnectMicros;
        if (GWSessionAlloc(0) != 0) std::fprintf(stderr, "bench_pool: no session\n");
        GWPoolEnable();
    }
    ~Environment() {
        GWPoolFlush();
        GWSessionFree();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    bool ready() const { return fast_ && slow_; }

private:
    testconn::Control *install(const std::string &name) {
        const fs::path path = dir_ / ("n" + name + ".gwx");
        std::error_code error;
        fs::copy_file(GW_BENCH_TESTCONN, path, fs::copy_options::overwrite_existing, error);
        void *module = error ? nullptr : dlopen(path.c_str(), RTLD_NOW);
        auto control = module ? reinterpret_cast<testconn::Control *(*)()>(
                                    dlsym(module, "testconn_control"))
                              : nullptr;
        if (!control) return nullptr;
        control()->recording = false;  // a benchmark needs no call log
        return control();
    }

    fs::path dir_;
    testconn::Control *fast_ = nullptr;
    testconn::Control *slow_ = nullptr;
};

Environment &environment() {
    static Environment env;
    return env;
}

void runtime_cycles(benchmark::State &state, const char *connector, uint32_t flags) {
    if (!environment().ready()) {
        state.SkipWithError("test connector not staged");
        return;
    }
    Text name(connector);
    Text server("server");
    Text user("user-" + std::to_string(state.thread_index() % 2));
    Text password("secret");
    for (auto _ : state) {
        GWCONNECTION c = 0;
        bool ok = GWConnectionAlloc(&c, &name.s, flags) == 0 &&
                  GWConnectionSetPropertyStream(c, GWPROP_SERVER, &server.s) == 0 &&
                  GWConnectionSetPropertyStream(c, GWPROP_USERID, &user.s) == 0 &&
                  GWConnectionSetPropertyStream(c, GWPROP_PASSWORD, &password.s) == 0 &&
                  GWConnectionConnect(c) == 0 && GWConnectionDisconnect(c) == 0;
        ok = GWConnectionFree(c) == 0 && ok;
        if (!ok) {
            state.SkipWithError("a cycle failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Pool_TestConnector_Pooled(benchmark::State &state) {
    runtime_cycles(state, "fast", GWCONNF_POOLED);
}
void BM_Pool_TestConnector_Unpooled(benchmark::State &state) { runtime_cycles(state, "fast", 0); }
void BM_Pool_SlowConnect_Pooled(benchmark::State &state) {
    runtime_cycles(state, "slow", GWCONNF_POOLED);
}
void BM_Pool_SlowConnect_Unpooled(benchmark::State &state) { runtime_cycles(state, "slow", 0); }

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
