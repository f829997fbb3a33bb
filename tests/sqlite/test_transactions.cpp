// Transactions: commit, rollback, disconnect, a client that dies before
// committing, a database another writer holds, and how SQLite's own
// failures reach the session status.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "sqlite_fixture.h"

using namespace sqlitetest;

namespace {

// Runs inserts, commits, rollbacks and failures through the GWConnection calls and checks what the
// database file holds afterwards. The tests begin with items(), which creates and commits the
// two-column table, and add rows through insert(), except where a test builds its own field list
// to provoke a key collision. Results are read with direct(), which does not see rows the
// connection under test has yet to commit. Failures are checked both by the returned status and by
// the code and texts that status_text() hands back.
const std::vector<Column> kItems = {{"id", GWTYPE_INT, GWFIELDF_KEY}, {"label", GWTYPE_TEXT}};

class SqliteTransactions : public SqliteTest {
protected:
    // Inserts ids first..first+count-1 in one window.
    GWSTATUS insert(GWCONNECTION c, int first, int count) {
        // Records in a field list count from 1 while k counts from 0, so insert(c, 11, 5) fills
        // records 1..5 with ids 11..15.
        GWFIELDLIST list = fieldlist(count, kItems);
        for (int k = 0; k < count; ++k) {
            put_int(list, "id", uint32_t(k + 1), first + k);
            // The fixed length of 40 lets the dying-client test recognise a damaged row; the
            // letter starts over at 'a' with the 27th record.
            put_text(list, "label", uint32_t(k + 1), std::string(40, char('a' + k % 26)));
        }
        GWINT done = 0;
        const GWSTATUS rc = GWConnectionInsert(c, list, 1, count, &done);
        // Holds for each insert made through this helper: a window is written whole or not at all,
        // so a failing call has to answer 0 and not a partial count.
        EXPECT_EQ(done, rc == 0 ? count : 0);
        return rc;
    }

    GWCONNECTION items() {
        const GWCONNECTION c = open("items");
        EXPECT_EQ(GWConnectionCreate(c, GWOBJECT_METADATA, fieldlist(1, kItems)), 0u) << status_text();
        // Committed here so that a rollback or disconnect in a test takes back only the test's own
        // rows, not the table.
        EXPECT_EQ(GWConnectionAction(c, GWACTION_COMMIT), 0u);
        return c;
    }
};

TEST_F(SqliteTransactions, CommitKeepsRollbackAndDisconnectUndo) {
    const GWCONNECTION c = items();
    ASSERT_EQ(insert(c, 1, 10), 0u) << status_text();
    EXPECT_EQ(direct("SELECT count(*) FROM items"), "0") << "the first write opened a transaction";
    ASSERT_EQ(GWConnectionAction(c, GWACTION_COMMIT), 0u);
    ASSERT_EQ(insert(c, 11, 5), 0u);
    ASSERT_EQ(GWConnectionAction(c, GWACTION_ROLLBACK), 0u);
    // Count and highest id together show that exactly ids 1..10 are left and 11..15 are gone.
    EXPECT_EQ(direct("SELECT count(*) || '/' || max(id) FROM items"), "10/10");
    // The same ids as the rolled back window: any row left over from it would collide on the key
    // here.
    ASSERT_EQ(insert(c, 11, 5), 0u);
    ASSERT_EQ(GWConnectionDisconnect(c), 0u);
    EXPECT_EQ(direct("SELECT count(*) FROM items"), "10");
    // Truncate is a write like the others.
    ASSERT_EQ(GWConnectionConnect(c), 0u);
    ASSERT_EQ(GWConnectionAction(c, GWACTION_TRUNCATE), 0u) << status_text();
    ASSERT_EQ(GWConnectionAction(c, GWACTION_ROLLBACK), 0u);
    EXPECT_EQ(direct("SELECT count(*) FROM items"), "10");
}

TEST_F(SqliteTransactions, AFailingWindowLeavesNoneOfItsRecords) {
    const GWCONNECTION c = items();
    // Left uncommitted on purpose: the failing window below must undo its own records without
    // ending the transaction these three rows are in.
    ASSERT_EQ(insert(c, 1, 3), 0u);
    // Records 4..7, of which 5 collides with... itself being inserted twice.
    GWFIELDLIST list = fieldlist(4, kItems);
    // The third record repeats the id of the second, so 4 and 5 have already been accepted when
    // the failure comes and must be taken out again.
    const int ids[] = {4, 5, 5, 6};
    for (uint32_t r = 1; r <= 4; ++r) put_int(list, "id", r, ids[r - 1]);
    // Starts at -1 so that the 0 expected below can only have been stored by the call.
    GWINT done = -1;
    EXPECT_EQ(GWConnectionInsert(c, list, 1, 4, &done), 12325u);
    EXPECT_EQ(done, 0);
    GWINT code = 0;
    std::string external;
    const std::string message = status_text(&code, &external);
    EXPECT_EQ(code, SQLITE_CONSTRAINT_PRIMARYKEY) << message;
    EXPECT_NE(external.find("UNIQUE constraint failed: items.id"), std::string::npos) << external;
    EXPECT_NE(message.find("Method -Insert-"), std::string::npos) << message;
    ASSERT_EQ(GWConnectionAction(c, GWACTION_COMMIT), 0u);
    EXPECT_EQ(direct("SELECT group_concat(id, ',') FROM items"), "1,2,3");
}

// A client that dies between its insert and its commit: the committed rows
// are all there, the others are not, and the file is sound.
TEST_F(SqliteTransactions, AClientDyingBeforeCommitLosesOnlyWhatItDidNotCommit) {
    items();
    // Signal 0 stands for a plain _exit without disconnect, SIGKILL for a process that is killed
    // outright.
    for (const int signal : {0, SIGKILL}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const GWCONNECTION c = open("items");
            // The committed ids differ per round, 1000..1199 for signal 0 and 10000..10199 for
            // SIGKILL (9). The uncommitted ones start at 500000 both times, so rows surviving the
            // first round would make the second child's insert collide and leave with 3.
            if (insert(c, 1000 * (signal + 1), 200) != 0 ||
                GWConnectionAction(c, GWACTION_COMMIT) != 0 || insert(c, 500000, 300) != 0)
                _exit(3);
            if (signal) raise(signal);
            _exit(0);  // no disconnect, no session end
        }
        int status = 0;
        // Reaping the first child before the second starts also means that the locks of its open
        // transaction are gone.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (signal) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
    }
    EXPECT_EQ(direct("PRAGMA integrity_check"), "ok");
    // Two rounds of 200 committed rows give 400, none from the uncommitted range, and all 400 with
    // a label of full length.
    EXPECT_EQ(direct("SELECT count(*) || '/' || sum(id >= 500000) || '/' || sum(length(label) = 40) "
                     "FROM items"),
              "400/0/400");
}

TEST_F(SqliteTransactions, ABusyDatabaseFailsAfterTheBusyTimeout) {
    const GWCONNECTION c = items();
    set_int(c, 1, 200);  // BusyTimeout, milliseconds
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, so the insert
    // below meets another writer.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(insert(c, 1, 1), 12325u);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound sits under the 200 ms timeout to allow for coarse timing, yet still shows
    // that the call waited instead of failing at once.
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_LT(waited, std::chrono::seconds(3));
    GWINT code = 0;
    std::string external;
    status_text(&code, &external);
    // SQLite keeps the primary result code in the low byte, so extended forms pass too:
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
    EXPECT_EQ(code & 0xFF, SQLITE_BUSY);
    EXPECT_NE(external.find("locked"), std::string::npos) << external;
    // Once the other writer is done, the same connection writes.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(insert(c, 1, 1), 0u) << status_text();
}

}  // namespace
