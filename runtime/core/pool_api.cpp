// The GWPool* functions: the process-wide switch, flushing, and the size
// and holding of a connector's pool.
#include <atomic>
#include <string>

#include "common/codes.h"
#include "core/pool.h"
#include "core/pool_state.h"
#include "data/stream.h"

namespace gw {
namespace {

std::atomic<bool> g_enabled{false};

// A connector name as native text; false for a null or unconvertible name.
bool native_name(const GWSTREAM *name, std::string *out) {
    if (!name) return false;
    ScopedStream text;
    if (GWStreamConvert(&text.s, name, GWCONVF_KEEPDEST, GWSTREAMFMT_NATIVE, nullptr, nullptr) !=
        GW_OK)
        return false;
    out->assign(stream_data(&text.s), stream_data_length(&text.s));
    return true;
}

// A count of the pool of a connector name, -1 when there is none.
template <class Count>
GWINT pool_count(const GWSTREAM *name, Count count) {
    std::string connector;
    if (!session() || !native_name(name, &connector)) return -1;
    LockGuard guard(pool_lock());
    const Pool *pool = pool_find(connector);
    return pool ? count(*pool) : -1;
}

}  // namespace

bool pool_enabled() { return g_enabled.load(std::memory_order_relaxed); }

}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWPoolEnable(void) {
    g_enabled.store(true);
    return GW_OK;
}

GWAPI GWSTATUS GWPoolDisable(void) {
    g_enabled.store(false);
    return GW_OK;
}

GWAPI int GWPoolIsEnabled(void) { return pool_enabled() ? 1 : 0; }

GWAPI GWSTATUS GWPoolFlush(void) {
    pool_flush();
    return GW_OK;
}

GWAPI GWINT GWPoolGetSize(const GWSTREAM *connector) {
    return pool_count(connector, [](const Pool &p) { return p.size; });
}

GWAPI GWINT GWPoolGetHolding(const GWSTREAM *connector) {
    return pool_count(connector, [](const Pool &p) { return p.holding; });
}

GWAPI GWSTATUS GWPoolResize(const GWSTREAM *connector, GWINT size, GWINT discard) {
    if (!session()) return GWE_NO_SESSION;
    std::string name;
    if (!native_name(connector, &name)) return GWE_INVALID_CONNECTION;
    pool_drain_pending();
    std::vector<Connection *> dropped;
    {
        LockGuard guard(pool_lock());
        Pool *pool = pool_find(name);
        if (!pool) return GWE_INVALID_CONNECTION;
        pool->size = size < 0 ? 0 : size;
        // Newest idle first; connections in use leave when they come back.
        while (discard && pool->holding > pool->size && !pool->idle.empty()) {
            Held *held = pool->idle.back();
            pool_remove_held(*pool, held);
            dropped.push_back(held->connection);
            held_free(held);
        }
    }
    pool_destroy_connections(dropped);
    if (!dropped.empty()) pool_signal_return();
    return GW_OK;
}

}  // extern "C"
