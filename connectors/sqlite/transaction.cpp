// Transactions (see transaction.h).
#include "transaction.h"

#include <memory>

#include "errors.h"
#include "gwx.h"
#include "result_set.h"
#include "sql_text.h"
#include "properties.h"

namespace nsqlite {

// Opens and ends the connection's transaction, asking SQLite's autocommit flag each time whether
// one is open, and nests a savepoint inside it that can undo one window of writes.
GWSTATUS begin_write(Connection &c) {
    if (!sqlite3_get_autocommit(c.db)) return 0;
    return exec(c, "BEGIN IMMEDIATE");
}

GWSTATUS commit(Connection &c) {
    if (sqlite3_get_autocommit(c.db)) return 0;
    return exec(c, "COMMIT");
}

GWSTATUS rollback(Connection &c) {
    if (sqlite3_get_autocommit(c.db)) return 0;
    // Rows read so far may have been rolled back: the result set ends.
    c.result.reset();
    return exec(c, "ROLLBACK");
}

WindowSavepoint::~WindowSavepoint() {
    if (open_) {
        // ROLLBACK TO undoes the writes but leaves the savepoint on SQLite's stack, so RELEASE has
        // to follow. The surrounding transaction stays open and keeps its earlier windows.
        sqlite3_exec(c_.db, "ROLLBACK TO nsqlite_window; RELEASE nsqlite_window", nullptr,
                     nullptr, nullptr);
    }
}

GWSTATUS WindowSavepoint::open() {
    const GWSTATUS rc = exec(c_, "SAVEPOINT nsqlite_window");
    open_ = rc == 0;
    return rc;
}

GWSTATUS WindowSavepoint::release() {
    open_ = false;
    return exec(c_, "RELEASE nsqlite_window");
}

}  // namespace nsqlite
