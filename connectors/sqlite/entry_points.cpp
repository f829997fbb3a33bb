// The SQLite connector's identity, connection lifecycle and properties:
// GWXIdentify, GWXInitialize, GWXTerminate, GWXGetProperty,
// GWXSetProperty, GWXConnect, GWXDisconnect.  The data operations live in
// select.cpp, write.cpp, action.cpp, catalog.cpp and create_drop.cpp.
#include <new>
#include <string>

#include "catalog.h"
#include "connection.h"
#include "errors.h"
#include "properties.h"
#include "transaction.h"

namespace nsqlite {
namespace {

// Opens, configures and closes the one SQLite connection that belongs to a context. GWXInitialize
// stores a new Connection in the context block, the property and connection calls reach it through
// connection_of, and GWXTerminate disconnects and deletes it. Whether c.db is null tells connected
// from not connected, and connect and disconnect both answer 0 when there is nothing to do.
// Properties are kept apart from the handle, so they can be set before connecting; connect reads
// the database name and busy timeout from them.
constexpr uint32_t kLibraryVersion = 0x00010000;

// Each length leaves out the terminating zero: "SQLITE" counts 6.
const GWXLABEL kLabels[] = {
    {1, "SQLite connector", 16},
    {2, "SQLITE", 6},
    {0, nullptr, 0},
};

GWSTATUS connect(Connection &c) {
    if (c.db) return 0;
    // The database is a file name: native text.
    const std::string path = c.properties.text(GWPROP_DATABASE, GWSTREAMFMT_NATIVE);
    if (path.empty()) return report(c, kNoValue, GWINT(GWPROP_DATABASE), {});
    sqlite3 *db = nullptr;
    // Entry points of one connection never overlap: no mutex is needed.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        rc = sqlite3_busy_timeout(db, c.properties.integer(kPropBusyTimeout, kDefaultBusyTimeout));
    }
    if (rc == SQLITE_OK) rc = register_catalog_functions(db);
    // A failed open usually still yields a handle. Its message and code must be copied before the
    // close, which frees them. c.db is assigned only after every step succeeded, so a failure here
    // leaves the connection unconnected.
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        return report_sqlite_text(c, code, message);
    }
    c.db = db;
    return 0;
}

// Whatever was not committed is rolled back: a connection that goes away
// never leaves half of a unit of work behind.
GWSTATUS disconnect(Connection &c) {
    // Statements are closed before the rollback, and the rollback still needs c.db. A rollback
    // failure takes precedence over a close failure, and c.db is cleared either way, so a later
    // connect opens afresh.
    if (!c.db) return 0;
    c.close_statements();
    GWSTATUS status = rollback(c);
    const int rc = sqlite3_close_v2(c.db);
    if (rc != SQLITE_OK && status == 0) status = report_sqlite(c, rc);
    c.db = nullptr;
    return status;
}

}  // namespace
}  // namespace nsqlite

using namespace nsqlite;

extern "C" {

GWXEXPORT GWSTATUS GWXIdentify(GWXIDENTIFY *identify) {
    identify->version = GWX_INTERFACE_VERSION;
    identify->kind = GWXKIND_CONNECTOR;
    identify->libraryVersion = kLibraryVersion;
    // GWXInitialize and GWXTerminate cast ctx to ContextBlock, so the size has to be that of this
    // type.
    identify->contextSize = sizeof(ContextBlock);
    identify->flags = 0;
    identify->textFormat = GWSTREAMFMT_NATIVE;
    identify->properties = kPropertyTable;
    identify->labels = kLabels;
    return 0;
}

GWXEXPORT GWSTATUS GWXInitialize(void *ctx, GWCONNECTION handle, GWINT) {
    Connection *c = new (std::nothrow) Connection;
    if (!c) return kMemory;
    c->handle = handle;
    static_cast<ContextBlock *>(ctx)->connection = c;
    return 0;
}

GWXEXPORT GWSTATUS GWXTerminate(void *ctx, GWINT) {
    ContextBlock *block = static_cast<ContextBlock *>(ctx);
    if (!block->connection) return 0;
    // The Connection is deleted even when disconnecting fails; the status only reports it.
    // Clearing the pointer makes a second call answer 0.
    const GWSTATUS rc = guarded([&] { return disconnect(*block->connection); });
    delete block->connection;
    block->connection = nullptr;
    return rc;
}

GWXEXPORT GWSTATUS GWXGetProperty(void *ctx, GWPROPID id, GWFIELD field) {
    return guarded([&] {
        Connection &c = connection_of(ctx);
        GWSTATUS rc = 0;
        if (!c.properties.get(id, field, &rc)) return report(c, kBadProperty, GWINT(id), {});
        return rc;
    });
}

GWXEXPORT GWSTATUS GWXSetProperty(void *ctx, GWPROPID id, GWFIELD field) {
    return guarded([&] {
        Connection &c = connection_of(ctx);
        // This check must come first: Properties::set dereferences the slot, which is null for an
        // unknown id.
        if (!Properties::known(id)) return report(c, kBadProperty, GWINT(id), {});
        const GWSTATUS rc = c.properties.set(id, field);
        // An open connection takes the new timeout at once; otherwise connect applies it when it
        // opens.
        if (rc == 0 && id == kPropBusyTimeout && c.db)
            sqlite3_busy_timeout(c.db, c.properties.integer(kPropBusyTimeout, kDefaultBusyTimeout));
        return rc;
    });
}

GWXEXPORT GWSTATUS GWXConnect(void *ctx) {
    return guarded([&] { return connect(connection_of(ctx)); });
}

GWXEXPORT GWSTATUS GWXDisconnect(void *ctx, GWSTATUS) {
    return guarded([&] { return disconnect(connection_of(ctx)); });
}

}  // extern "C"
