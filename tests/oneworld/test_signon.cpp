// Sign-on, environments as database files, handle checks.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "krnl_internal.h"
#include "ow_bsfn.h"
#include "ow_fixture.h"

namespace {

using owtest::StandIn;
namespace fs = std::filesystem;

// Exercises the way from an environment name to working handles. JDB_InitEnvOvr checks the name,
// opens or creates the SQLite file of that name in the home directory and verifies the password; a
// user is then initialised on the environment, and requests are opened on the user. Handles are
// freed in the reverse order, and OWSI_LiveObjects counts those still open. The tests read the
// database directly with SQL and also look at the trace and the directory, so they depend on file
// names and stored forms as well as on return codes.
TEST_F(StandIn, FirstSignOnCreatesTheSeededEnvironment) {
    sign_on();
    EXPECT_TRUE(fs::exists(db_path()));
    EXPECT_EQ(sql1("PRAGMA user_version"), "1");
    EXPECT_EQ(sql1("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(sql1("SELECT count(*) FROM F0101"), "6");
    EXPECT_EQ(sql1("SELECT KIND || '=' || NEXT FROM OWS_NEXTNUM WHERE KIND = 'OP'"), "OP=4101");
    EXPECT_EQ(fs::status(home.path()).permissions() & fs::perms::group_all, fs::perms::none);
    std::string t = trace_text();
    EXPECT_LT(t.find("JDB_InitEnvOvr"), t.find("JDB_InitUser"));
    EXPECT_NE(t.find("app=test"), std::string::npos);
}

TEST_F(StandIn, DefaultHomeIsUnderXdgDataHome) {
    // Without the explicit home setting the file goes into an ow-standin directory below the data
    // home. The name is given in lower case and the file is created in upper case.
    unsetenv("OW_STANDIN_HOME");
    sign_on("py7333");
    EXPECT_TRUE(fs::exists(home.file("ow-standin/PY7333.db")));
}

TEST_F(StandIn, RefusedSignOns) {
    std::string longPwd(200, 'p');
    struct Case { const char *env, *user, *pwd; } cases[] = {
        {"DV7333", "JDE", "wrong"},
        {"DV7333", "JDE", "jde"},          // passwords match exactly
        {"PY7333", "BUYER1", "Buyer1!"},   // not enabled there
        {"DV7333", "NOBODY", "x"},
        {"NOPE", "JDE", "JDE"},            // not seeded, no file
        {"../x", "JDE", "JDE"},
        {"DV7333/", "JDE", "JDE"},
        {"", "JDE", "JDE"},
        {"ABCDEFGHIJK", "JDE", "JDE"},     // 11 characters
        {"DV7333", "", "JDE"},
        {"DV7333", "JDE", longPwd.c_str()},
        {nullptr, "JDE", "JDE"},
        {"DV7333", nullptr, "JDE"},
        {"DV7333", "JDE", nullptr},
    };
    for (auto &c : cases) {
        // Starts with a value that is neither null nor valid, so the null check below proves that
        // a refused sign-on writes to the handle.
        JDB_HENV e = reinterpret_cast<JDB_HENV>(0x1);
        EXPECT_EQ(JDB_InitEnvOvr(&e, c.env, c.user, c.pwd), 0) << (c.env ? c.env : "null");
        EXPECT_EQ(e, nullptr);
        EXPECT_STRNE(OWSI_LastError(), "");
    }
    EXPECT_EQ(JDB_InitEnvOvr(nullptr, "DV7333", "JDE", "JDE"), 0);
    // The name "../x" would put its file one level above the home directory if it were used as a
    // path unchecked.
    EXPECT_FALSE(fs::exists(fs::path(home.path()).parent_path() / "x.db"));
    // Only the two seeded environments may have left files, as their users have to be read to
    // refuse a sign-on. The prefix match admits the side files SQLite keeps next to a database in
    // WAL mode, such as DV7333.db-wal.
    for (auto &entry : fs::directory_iterator(home.path())) {
        std::string name = entry.path().filename();
        EXPECT_TRUE(name == "DV7333.db" || name.rfind("DV7333.db-", 0) == 0 || name == "PY7333.db" ||
                    name.rfind("PY7333.db-", 0) == 0 || name == "trace.log")
            << name;
    }
}

TEST(Passwords, DigestAndStoredForm) {
    struct Case { const char *in, *hex; } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (auto &c : cases) EXPECT_EQ(ow::sha256_hex(c.in), c.hex) << c.in;
    // The stored form is a marker, the salt, the number of rounds and the final digest, separated
    // by dollar signs. For two rounds, the salt "ab" plus the password is hashed first, then the
    // salt plus the hex text of that digest.
    std::string stored = "s1$ab$2$" + ow::sha256_hex("ab" + ow::sha256_hex("abpw"));
    EXPECT_TRUE(ow::password_matches(stored, "pw"));
    EXPECT_FALSE(ow::password_matches(stored, "pW"));
    EXPECT_FALSE(ow::password_matches("pw", "pw")) << "a clear text is no stored password";
    // A round count of zero never matches, so a record without any hashing cannot let a password
    // through.
    EXPECT_FALSE(ow::password_matches("s1$ab$0$", ""));
}

TEST_F(StandIn, SeedHoldsNoPasswordInTheClear) {
    sign_on();
    // LIKE ignores the case of ASCII letters in SQLite, so "jde" would be found too. A hex digest
    // cannot contain the letter J and so cannot trip the check by chance.
    EXPECT_EQ(sql1("SELECT count(*) FROM OWS_USER WHERE PASSWORD LIKE 's1$%' AND PASSWORD NOT LIKE '%JDE%'"), "3");
}

TEST_F(StandIn, NamesFoldToUpperCase) {
    ASSERT_EQ(JDB_InitEnvOvr(&env, "dv7333", "jde", "JDE"), 1) << OWSI_LastError();
    EXPECT_TRUE(fs::exists(db_path()));
}

// The lock takes effect one step after the password check: the environment opens, but both ways of
// initialising a user fail. The single live object at the end is the environment.
TEST_F(StandIn, LockedUserSignsOnButGetsNoUser) {
    ASSERT_EQ(JDB_InitEnvOvr(&env, "DV7333", "LOCKED", "locked"), 1);
    JDB_HUSER u = reinterpret_cast<JDB_HUSER>(0x1);
    EXPECT_EQ(JDB_InitUser(env, &u, "test", 0), 0);
    EXPECT_EQ(u, nullptr);
    EXPECT_EQ(JDEDBInitUser(env, &u), 0);
    EXPECT_EQ(OWSI_LiveObjects(), 1);
}

// The last argument of JDB_InitUser must be 0 here; 1 is refused. The count of two, environment
// and user, shows that the refused call left nothing behind.
TEST_F(StandIn, TesterSignOnAndCommitMode) {
    ASSERT_EQ(JDB_InitEnvOvr(&env, "DV7333", "BUYER1", "Buyer1!"), 1);
    JDB_HUSER u = nullptr;
    EXPECT_EQ(JDB_InitUser(env, &u, "test", 1), 0);
    ASSERT_EQ(JDEDBInitUser(env, &user), 1);
    EXPECT_EQ(OWSI_LiveObjects(), 2);
}

TEST_F(StandIn, BadHandlesFailAndDoNothing) {
    sign_on();
    // The address of a local variable is readable memory but no handle, so a check that only looks
    // for null would not catch it.
    int fake = 0;
    EXPECT_EQ(JDB_FreeUser(nullptr), 0);
    EXPECT_EQ(JDB_FreeEnv(nullptr), 0);
    EXPECT_EQ(JDB_FreeUser(reinterpret_cast<JDB_HUSER>(&fake)), 0);
    EXPECT_EQ(JDB_FreeEnv(reinterpret_cast<JDB_HENV>(user)), 0) << "a user is not an environment";
    EXPECT_EQ(JDB_FreeUser(reinterpret_cast<JDB_HUSER>(env)), 0);
    JDB_HUSER u2 = nullptr;
    EXPECT_EQ(JDB_InitUser(reinterpret_cast<JDB_HENV>(&fake), &u2, "x", 0), 0);
    ASSERT_EQ(JDB_InitUser(env, &u2, "x", 0), 1);
    EXPECT_EQ(JDB_FreeUser(u2), 1);
    EXPECT_EQ(JDB_FreeUser(u2), 0) << "freed twice";
    EXPECT_EQ(OWSI_LiveObjects(), 2);
}

TEST_F(StandIn, FreeEnvClosesWhatIsLeftAndTracesTheLeak) {
    sign_on();
    JDB_HREQUEST r = nullptr;
    ASSERT_EQ(JDB_OpenTable(user, "F0101", 0, nullptr, 0, nullptr, &r), 1);
    // Three live objects: the environment, the user and the request.
    EXPECT_EQ(OWSI_LiveObjects(), 3);
    EXPECT_EQ(JDB_FreeEnv(env), 1);
    // Freeing the environment also ended the user, so both fixture members are now stale and must
    // not be used again.
    env = nullptr;
    user = nullptr;
    EXPECT_EQ(JDB_CloseTable(r), 0) << "closed with its user";
    EXPECT_NE(trace_text().find("leak"), std::string::npos);
}

TEST_F(StandIn, CopiedEnvironmentIsAnEnvironment) {
    sign_on();
    fs::copy_file(db_path(), db_path("TEST_1"));
    // A copied file alone is not enough: a user may sign on only to environments named in the
    // comma-separated ENVS column, which still lists the old ones after the copy.
    sql("UPDATE OWS_USER SET ENVS = ENVS || ',TEST_1'", "TEST_1");
    JDB_HENV e2 = nullptr;
    ASSERT_EQ(JDB_InitEnvOvr(&e2, "test_1", "JDE", "JDE"), 1) << OWSI_LastError();
    EXPECT_EQ(JDB_FreeEnv(e2), 1);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(db_path("OLD").c_str(), &db), SQLITE_OK);
    // The file has a user table, but its schema number is 7 where a created environment has 1, and
    // it must be refused for that.
    sqlite3_exec(db, "CREATE TABLE OWS_USER(USER, PASSWORD, ENVS, LOCKED); PRAGMA user_version=7;", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    EXPECT_EQ(JDB_InitEnvOvr(&e2, "OLD", "JDE", "JDE"), 0) << "another schema is no environment";
}

// The pipe serves as a starting gate. Both children block in read until every write end is closed,
// and then race to create the same file. Both have to succeed, whichever comes first.
TEST_F(StandIn, TwoProcessesCreatingOneEnvironmentEndWithOneGoodDatabase) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t kids[2];
    for (pid_t &kid : kids) {
        kid = fork();
        ASSERT_GE(kid, 0);
        if (kid == 0) {
            char c;
            // Each child must close its own copy of the write end; otherwise the pipe would never
            // report end of file and the read would wait forever.
            close(go[1]);
            if (read(go[0], &c, 1) != 0) _exit(3);
            JDB_HENV e = nullptr;
            int ok = JDB_InitEnvOvr(&e, "DV7333", "JDE", "JDE");
            JDB_FreeEnv(e);
            // _exit ends the child at once, without running the test framework's remaining code or
            // exit handlers in a second process.
            _exit(ok == 1 ? 0 : 1);
        }
    }
    close(go[0]);
    close(go[1]);  // both start at once
    for (pid_t kid : kids) {
        int status = -1;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(sql1("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sql1("SELECT count(*) FROM F4311"), "4");
    // A temporary file still present would mean that one of the two did not clean up after
    // creating the database.
    for (auto &entry : fs::directory_iterator(home.path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
}

TEST_F(StandIn, MemberTablesAgreeWithTheDataDictionary) {
    sign_on();
    int checked = 0;
    for (const OW_STRUCT_INFO &s : OW_BSFN_STRUCTS) {
        for (size_t i = 0; i < s.nMembers; i++) {
            const OW_MEMBER &m = s.members[i];
            // Members without an alias mirror no column, so the dictionary has nothing to compare
            // them with.
            if (!*m.alias) continue;
            std::string dd = sql1(std::string("SELECT OWTP || '/' || DTAS FROM OWS_DD WHERE DTAI = '") + m.alias + "'");
            EXPECT_EQ(dd, std::to_string(m.owType) + "/" + std::to_string(m.size)) << s.name << "." << m.name;
            EXPECT_EQ(sql1(std::string("SELECT count(*) FROM OWS_TABLECOL WHERE OBNM = '") + m.table +
                           "' AND DTAI = '" + m.alias + "'"),
                      "1")
                << s.name << "." << m.name << " has no column";
            checked++;
        }
    }
    // Guards against a pass without work: if the aliases were empty, the loops would skip
    // everything and report no error.
    EXPECT_GT(checked, 300);
}

}  // namespace
