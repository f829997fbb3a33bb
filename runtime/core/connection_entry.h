// Running a connector entry point for a connection: under the connection's
// lock in use, with the method fields set to the entry's code and restored
// afterwards (a connector may call back into the runtime from inside an
// entry point; the locks are re-entrant, and the inner call restores the
// outer method when it returns).
#pragma once

#include "core/connection.h"
#include "core/connector_library.h"

namespace gw {

class EntryScope {
public:
    EntryScope(Connection *connection, uint32_t method, uint32_t subCode = 0);
    ~EntryScope();
    EntryScope(const EntryScope &) = delete;
    EntryScope &operator=(const EntryScope &) = delete;

private:
    Connection *connection_;
    Lock *lock_;  // the lock taken, released even if the connection moves to another
    uint32_t savedMethod_;
    uint32_t savedSubCode_;
};

// Counts a successful call of a method, and the records it reported (-1
// makes the sum -1 for good; metaconnectors count no records).
void connection_count(Connection *connection, uint32_t method, GWINT records);
void connection_count(Connection *connection, uint32_t method);
// Adds reported records without counting a call (operations whose records
// count whether or not they succeed).
void connection_add_records(Connection *connection, uint32_t method, GWINT records);

// The common frame of an operation that calls one optional entry point:
// 12321 without a session, a stop request, 12308 for an unknown handle,
// 12289 when the library lacks the entry (nothing recorded).  Otherwise
// `call(connection, entry)` runs inside an EntryScope; success counts a
// call, a failure is recorded naming the connection and method.
template <class Proc, class Call>
GWSTATUS connection_invoke(GWCONNECTION handle, uint32_t method, uint32_t subCode, Call &&call);

GWSTATUS connection_invoke_prepare(GWCONNECTION handle, uint32_t method, Connection **out);
GWSTATUS connection_invoke_finish(Connection *connection, uint32_t method, GWSTATUS rc);

template <class Proc, class Call>
GWSTATUS connection_invoke(GWCONNECTION handle, uint32_t method, uint32_t subCode, Call &&call) {
    Connection *c = nullptr;
    GWSTATUS rc = connection_invoke_prepare(handle, method, &c);
    if (rc != 0) return rc;
    EntryScope scope(c, method, subCode);
    rc = call(c, c->library->template entry<Proc>(method));
    return connection_invoke_finish(c, method, rc);
}

}  // namespace gw
