// The connection state (see connection.h).
#include "connection.h"

#include "result_set.h"
#include "write_statement.h"

namespace nsqlite {

Connection::Connection() { GWStreamClear(&scratch); }

Connection::~Connection() {
    // The statements go before the handle, so that nothing prepared on the connection is still
    // open when it is closed.
    close_statements();
    GWStreamFreeBuffer(&scratch);
    if (db) sqlite3_close_v2(db);
}

void Connection::close_statements() {
    result.reset();
    for (auto &w : writes) w.reset();
}

}  // namespace nsqlite
