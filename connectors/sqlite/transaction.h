// Transactions of a connection.  The first write (insert, update, remove,
// create, drop, truncate, or an executed statement that writes) opens a
// transaction that stays open until action Commit or Rollback; Disconnect
// rolls back whatever was not committed.
#pragma once

#include "connection.h"

namespace nsqlite {

// BEGIN IMMEDIATE unless a transaction is open: the write lock is taken
// up front, waiting at most the busy timeout for other writers.
GWSTATUS begin_write(Connection &c);
// COMMIT / ROLLBACK when a transaction is open; nothing otherwise.
GWSTATUS commit(Connection &c);
GWSTATUS rollback(Connection &c);

// One call's window of records goes in whole or not at all: a savepoint
// around it is released on success and rolled back on failure.
class WindowSavepoint {
public:
    explicit WindowSavepoint(Connection &c) : c_(c) {}
    ~WindowSavepoint();
    GWSTATUS open();
    GWSTATUS release();

private:
    Connection &c_;
    bool open_ = false;
};

}  // namespace nsqlite
