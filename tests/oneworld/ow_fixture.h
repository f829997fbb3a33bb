// Fixture of the stand-in tests: a fresh home directory (OW_STANDIN_HOME, HOME
// and XDG_DATA_HOME all inside it), a trace file, no faults, and a check that
// every test leaves nothing of the stand-in alive.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jdekrnl.h"
#include "support/temp_dir.h"

namespace owtest {

class StandIn : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("OW_STANDIN_HOME", home.path().c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        setenv("OW_STANDIN_TRACE", home.file("trace.log").c_str(), 1);
        setenv("OW_STANDIN_TODAY", "2024-06-01", 1);
        setenv("OW_STANDIN_COMPUTER", "TESTHOST", 1);
        unsetenv("OW_STANDIN_FAULTS");
    }
    void TearDown() override {
        if (user) {
            EXPECT_EQ(JDB_FreeUser(user), 1);
        }
        if (env) {
            EXPECT_EQ(JDB_FreeEnv(env), 1);
        }
        EXPECT_EQ(OWSI_LiveObjects(), 0);
    }

    // Signs on as JDE to DV7333 (creating it) and keeps both handles.
    void sign_on(const char *environment = "DV7333") {
        ASSERT_EQ(JDB_InitEnvOvr(&env, environment, "JDE", "JDE"), 1) << OWSI_LastError();
        ASSERT_EQ(JDB_InitUser(env, &user, "test", 0), 1) << OWSI_LastError();
    }

    std::string db_path(const char *environment = "DV7333") const {
        return home.file(std::string(environment) + ".db");
    }

    // Runs SQL on the environment's database through a connection of its own;
    // answers the rows as '|'-joined texts (NULL as "~").
    std::vector<std::string> sql(const std::string &query, const char *environment = "DV7333") const {
        std::vector<std::string> rows;
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(db_path(environment).c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(st); i++) {
                const unsigned char *t = sqlite3_column_text(st, i);
                row += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char *>(t) : "~");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }
    std::string sql1(const std::string &query) const {
        auto rows = sql(query);
        return rows.empty() ? std::string("<none>") : rows[0];
    }

    std::string trace_text() const { return gwtest::read_file(home.file("trace.log")); }

    gwtest::TempDir home;
    JDB_HENV env = nullptr;
    JDB_HUSER user = nullptr;
};

inline JDB_COLREF colref(const char *table, const char *alias) {
    JDB_COLREF r;
    memset(&r, 0, sizeof r);
    strncpy(r.szTable, table, sizeof r.szTable - 1);
    strncpy(r.szAlias, alias, sizeof r.szAlias - 1);
    return r;
}

}  // namespace owtest
