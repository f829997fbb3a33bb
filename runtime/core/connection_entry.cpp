/*
 * Frames a call into a connector. The prepare step resolves the handle and checks that the library
 * has the entry, EntryScope then holds the connection's lock and method fields, and the finish
 * step counts or records the result. In connection_invoke the finish step runs before the scope
 * ends, so counters change under that lock.
 */
#include "core/connection_entry.h"

#include "common/codes.h"
#include "core/connection_ops.h"
#include "core/status.h"

namespace gw {

EntryScope::EntryScope(Connection *c, uint32_t method, uint32_t subCode)
    : connection_(c), lock_(c->lockInUse.load(std::memory_order_acquire)) {
    // Locking comes before the fields are read; otherwise the saved values could belong to another
    // thread's call in progress.
    lock_enter(lock_);
    savedMethod_ = c->currentMethod;
    savedSubCode_ = c->methodSubCode;
    c->currentMethod = method;
    c->methodSubCode = subCode;
}

EntryScope::~EntryScope() {
    connection_->currentMethod = savedMethod_;
    connection_->methodSubCode = savedSubCode_;
    lock_leave(lock_);
}

void connection_count(Connection *c, uint32_t method) {
    if (method < kMethodSlots) ++c->calls[method];
}

void connection_add_records(Connection *c, uint32_t method, GWINT records) {
    if (method >= kMethodSlots || c->isMetaconnector || c->records[method] == -1) return;
    c->records[method] = records == -1 ? -1 : c->records[method] + records;
}

void connection_count(Connection *c, uint32_t method, GWINT records) {
    connection_count(c, method);
    connection_add_records(c, method, records);
}

GWSTATUS connection_invoke_prepare(GWCONNECTION handle, uint32_t method, Connection **out) {
    GWSTATUS rc = connection_lookup(handle, out);
    if (rc != GW_OK) return rc;
    if (!(*out)->library->has_entry(method)) return GWE_UNAVAILABLE;
    return GW_OK;
}

GWSTATUS connection_invoke_finish(Connection *c, uint32_t method, GWSTATUS rc) {
    if (rc == GW_OK) connection_count(c, method);
    else rc = record_failure(rc, c);
    return rc;
}

}  // namespace gw
