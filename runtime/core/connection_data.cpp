// The data operations.  Each one runs the same steps: find the connection,
// test its connected state and the operation's arguments, call the entry
// point under the connection's lock with the method bracket set, count
// the call and the records, and record a failure with the connection.
// Operations that can meet a dropped connection re-establish it once and
// run again; creates, drops and truncates report data definition events.
#include <cstdint>

#include "common/codes.h"
#include "core/connection_entry.h"
#include "core/connection_ops.h"
#include "core/connection_reconnect.h"
#include "core/definition_event.h"
#include "core/lock.h"
#include "core/record_window.h"
#include "core/status.h"

namespace gw {
namespace {

enum class RecordSum {
    kNone,       // the operation reports no records
    kOnSuccess,  // records of a successful call are summed
    kAlways,     // records are summed whatever the call answers
};

struct Operation {
    uint32_t method = 0;
    uint32_t subCode = 0;         // action or object type
    bool needsConnection = true;  // 12323 on a connection that is not connected
    bool reconnects = false;      // re-establishes a dropped connection and runs again
    RecordSum sum = RecordSum::kNone;
    bool quietEnd = false;        // 12290 and 12335 are answered, not recorded
};

struct Attempt {
    GWSTATUS answer = GW_OK;  // what the operation answers
    GWSTATUS result = GW_OK;  // the connector's result or the failed check, unrecorded
    bool succeeded = false;   // the entry point ran and answered 0
    bool reconnectPending = false;
};

bool dropped(const Attempt &a) {
    return a.result == GWE_CONNECTION_DROPPED ||
           (a.result == GWE_NOT_CONNECTED && a.reconnectPending);
}

bool server_or_database(GWINT objectType) {
    return objectType == GWOBJECT_SERVER || objectType == GWOBJECT_DATABASE;
}

// One run of an operation on a found connection.  `check(connected)`
// answers the operation's argument checks; `call(connection)` calls the
// entry point.  The checks run under the connection's lock too, so the
// connected state they see is the one the call meets.
template <class Check, class Call>
Attempt attempt(Connection *c, const Operation &op, GWINT *count, Check &check, Call &call) {
    Attempt a;
    LockGuard guard(c->lockInUse.load(std::memory_order_acquire));
    a.reconnectPending = c->reconnectPending != 0;
    ArgumentCheck checked;
    if (op.needsConnection && !c->connected) checked.status = GWE_NOT_CONNECTED;
    else checked = check(c->connected != 0);
    if (checked.status == GW_OK && !checked.call) return a;
    if (checked.status == GW_OK && !c->library->has_entry(op.method))
        checked.status = GWE_UNAVAILABLE;
    if (checked.status != GW_OK) {
        a.answer = a.result = checked.status;
        return a;
    }

    EntryScope scope(c, op.method, op.subCode);
    a.result = a.answer = call(c);
    a.succeeded = a.result == GW_OK;
    if (op.sum == RecordSum::kAlways) connection_add_records(c, op.method, *count);
    if (a.succeeded) {
        if (op.sum == RecordSum::kOnSuccess) connection_count(c, op.method, *count);
        else connection_count(c, op.method);
    } else if (!(op.quietEnd &&
                 (a.result == GWE_LAST_VALUE || a.result == GWE_NOT_YET_AVAILABLE))) {
        // Still inside the bracket: the text names the method and sub-code.
        a.answer = record_failure(a.result, c);
    }
    return a;
}

template <class Check, class Call>
GWSTATUS run(GWCONNECTION handle, const Operation &op, GWINT *count, Check &&check, Call &&call) {
    for (bool retry = op.reconnects;; retry = false) {
        *count = 0;
        Connection *c;
        if (GWSTATUS rc = connection_lookup(handle, &c)) return rc;
        const Attempt a = attempt(c, op, count, check, call);
        if (retry && dropped(a)) {
            GWSTATUS answer = GW_OK;
            if (!connection_reestablish(handle, &answer)) return answer;
            continue;
        }
        if (a.succeeded && !c->isMetaconnector)
            record_definition_event(handle, c, op.method, op.subCode);
        return a.answer;
    }
}

// An optional out count: the caller's, or one of our own.
class OutCount {
public:
    explicit OutCount(GWINT *out) : p_(out ? out : &own_) {}
    GWINT *get() const { return p_; }

private:
    GWINT own_ = 0;
    GWINT *p_;
};

ArgumentCheck no_checks(bool) { return {}; }

// A records operation: Fetch, Insert, Update or Remove.
GWSTATUS run_records(GWCONNECTION handle, const Operation &op, GWFIELDLIST list, GWINT index,
                     GWINT count, GWINT *done, ArgumentCheck (*rule)(GWFIELDLIST, GWINT, GWINT)) {
    OutCount n(done);
    return run(
        handle, op, n.get(), [&](bool) { return rule(list, index, count); },
        [&](Connection *c) {
            return c->library->entry<GWXRECORDSPROC>(op.method)(c->context, list, index, count,
                                                                n.get());
        });
}

// Create and Drop: object type 0 names nothing; servers and databases
// need no connection, other objects do (and a definition, for Create).
ArgumentCheck check_definition(GWINT objectType, bool connected, bool needsDefinition) {
    if (objectType == 0) return {GWE_UNAVAILABLE};
    if (server_or_database(objectType)) return {};
    if (!connected) return {GWE_NOT_CONNECTED};
    if (needsDefinition) return {GWE_INVALID_FIELDLIST};
    return {};
}

}  // namespace
}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWConnectionExecute(GWCONNECTION handle, const GWSTREAM *statement,
                                   GWFIELDLIST fieldlist, GWINT *count) {
    Operation op;
    op.method = GWXMETHOD_EXECUTE;
    op.reconnects = true;
    op.sum = RecordSum::kOnSuccess;
    OutCount n(count);
    return run(handle, op, n.get(), no_checks, [&](Connection *c) {
        return c->library->entry<GWXEXECUTEPROC>(op.method)(c->context, statement, fieldlist,
                                                           n.get());
    });
}

GWAPI GWSTATUS GWConnectionSelect(GWCONNECTION handle, GWFIELDLIST keys, GWINT index,
                                  GWFIELDLIST result, GWINT *count) {
    Operation op;
    op.method = GWXMETHOD_SELECT;
    op.reconnects = true;
    op.sum = RecordSum::kOnSuccess;
    OutCount n(count);
    return run(
        handle, op, n.get(), [&](bool) { return check_start_record(keys, index); },
        [&](Connection *c) {
            return c->library->entry<GWXSELECTPROC>(op.method)(c->context, keys, index, result,
                                                              n.get());
        });
}

GWAPI GWSTATUS GWConnectionCall(GWCONNECTION handle, GWFIELDLIST parameters, GWINT index,
                                GWFIELDLIST result, GWINT *count) {
    Operation op;
    op.method = GWXMETHOD_CALL;
    op.reconnects = true;
    op.sum = RecordSum::kOnSuccess;
    OutCount n(count);
    return run(
        handle, op, n.get(), [&](bool) { return check_start_record(parameters, index); },
        [&](Connection *c) {
            return c->library->entry<GWXCALLPROC>(op.method)(c->context, parameters, index,
                                                            result, n.get());
        });
}

GWAPI GWSTATUS GWConnectionFetch(GWCONNECTION handle, GWFIELDLIST fieldlist, GWINT index,
                                 GWINT count, GWINT *fetched) {
    // The connector answers for the connected state: a result set may
    // outlive the connection.
    Operation op;
    op.method = GWXMETHOD_FETCH;
    op.needsConnection = false;
    op.sum = RecordSum::kAlways;
    op.quietEnd = true;
    return run_records(handle, op, fieldlist, index, count, fetched, check_fetch_window);
}

GWAPI GWSTATUS GWConnectionInsert(GWCONNECTION handle, GWFIELDLIST fieldlist, GWINT index,
                                  GWINT count, GWINT *inserted) {
    Operation op;
    op.method = GWXMETHOD_INSERT;
    op.reconnects = true;
    op.sum = RecordSum::kAlways;
    return run_records(handle, op, fieldlist, index, count, inserted, check_write_window);
}

GWAPI GWSTATUS GWConnectionUpdate(GWCONNECTION handle, GWFIELDLIST fieldlist, GWINT index,
                                  GWINT count, GWINT *updated) {
    Operation op;
    op.method = GWXMETHOD_UPDATE;
    op.reconnects = true;
    op.sum = RecordSum::kAlways;
    return run_records(handle, op, fieldlist, index, count, updated, check_write_window);
}

GWAPI GWSTATUS GWConnectionRemove(GWCONNECTION handle, GWFIELDLIST fieldlist, GWINT index,
                                  GWINT count, GWINT *removed) {
    Operation op;
    op.method = GWXMETHOD_REMOVE;
    op.reconnects = true;
    op.sum = RecordSum::kAlways;
    return run_records(handle, op, fieldlist, index, count, removed, check_remove_window);
}

GWAPI GWSTATUS GWConnectionAction(GWCONNECTION handle, GWINT action) {
    Operation op;
    op.method = GWXMETHOD_ACTION;
    op.subCode = static_cast<uint32_t>(action);
    GWINT unused = 0;
    return run(handle, op, &unused, no_checks, [&](Connection *c) {
        return c->library->entry<GWXACTIONPROC>(op.method)(c->context, action);
    });
}

GWAPI GWSTATUS GWConnectionCatalog(GWCONNECTION handle, GWINT objectType, GWFIELDLIST result,
                                   GWINT *count) {
    Operation op;
    op.method = GWXMETHOD_CATALOG;
    op.subCode = static_cast<uint32_t>(objectType);
    op.needsConnection = !server_or_database(objectType);
    op.reconnects = true;
    op.sum = RecordSum::kOnSuccess;
    OutCount n(count);
    return run(handle, op, n.get(), no_checks, [&](Connection *c) {
        return c->library->entry<GWXCATALOGPROC>(op.method)(c->context, objectType, result,
                                                           n.get());
    });
}

GWAPI GWSTATUS GWConnectionCreate(GWCONNECTION handle, GWINT objectType, GWFIELDLIST definition) {
    Operation op;
    op.method = GWXMETHOD_CREATE;
    op.subCode = static_cast<uint32_t>(objectType);
    op.needsConnection = false;  // the checks decide, after the object type
    GWINT unused = 0;
    return run(
        handle, op, &unused,
        [&](bool connected) { return check_definition(objectType, connected, !definition); },
        [&](Connection *c) {
            return c->library->entry<GWXCREATEPROC>(op.method)(c->context, objectType,
                                                              definition);
        });
}

GWAPI GWSTATUS GWConnectionDrop(GWCONNECTION handle, GWINT objectType) {
    Operation op;
    op.method = GWXMETHOD_DROP;
    op.subCode = static_cast<uint32_t>(objectType);
    op.needsConnection = false;  // the checks decide, after the object type
    GWINT unused = 0;
    return run(
        handle, op, &unused,
        [&](bool connected) { return check_definition(objectType, connected, false); },
        [&](Connection *c) {
            return c->library->entry<GWXDROPPROC>(op.method)(c->context, objectType);
        });
}

}  // extern "C"
