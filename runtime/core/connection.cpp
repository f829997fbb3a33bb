#include "core/connection.h"

#include "core/global.h"
#include "core/pool.h"

namespace gw {

Connection *connection_find(GWCONNECTION handle) {
    GlobalState *s = session();
    if (!s) return nullptr;
    if (handle < 0) return pool_resolve(handle);
    LockGuard guard(s->connectionTableLock);
    for (Connection *c = s->connections[handle & 0xF]; c; c = c->next)
        if (c->handle == handle) return c;
    return nullptr;
}

void connection_link(Connection *c) {
    Connection *&head = state()->connections[c->handle & 0xF];
    c->prev = nullptr;
    c->next = head;
    if (head) head->prev = c;
    head = c;
}

void connection_unlink(Connection *c) {
    Connection *&head = state()->connections[c->handle & 0xF];
    if (c->prev) c->prev->next = c->next;
    else if (head == c) head = c->next;
    if (c->next) c->next->prev = c->prev;
    c->next = c->prev = nullptr;
}

}  // namespace gw

namespace gw {

void connection_free_all() {
    GlobalState *s = state();
    for (Connection *&head : s->connections) {
        while (Connection *c = head) {
            connection_unlink(c);
            GWStreamFreeBuffer(&c->name);
            delete c;
        }
    }
}

}  // namespace gw
