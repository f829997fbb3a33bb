// The state of one SQLite connection: the database handle, the property
// values, the open result set and the prepared write statements.  The
// runtime's context block holds a pointer to it.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "gwx.h"
#include "properties.h"

namespace nsqlite {

class ResultSet;
struct WriteStatement;

// The write statements a connection keeps prepared between calls.
enum WriteKind { kInsert = 0, kUpdate = 1, kRemove = 2, kWriteKinds = 3 };

struct Connection {
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    GWCONNECTION handle = 0;
    sqlite3 *db = nullptr;
    Properties properties;
    std::unique_ptr<ResultSet> result;
    std::unique_ptr<WriteStatement> writes[kWriteKinds];
    GWSTREAM scratch{};  // text on its way between formats

    uint32_t text_format() const { return properties.text_format(); }
    // Ends the result set and finalizes the write statements.
    void close_statements();
};

// The context block the runtime allocates for a connection.
struct ContextBlock {
    Connection *connection;
};

inline Connection &connection_of(void *context) {
    return *static_cast<ContextBlock *>(context)->connection;
}

}  // namespace nsqlite
