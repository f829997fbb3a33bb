// Pools and their configuration: one pool per connector name, created on
// the first pooling request for the name, with its size and key limit from
// the ConnectionPool setting and a template connection whose properties
// every pool handle starts from.  Also the flush, and freeing what the
// pool lets go of.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include "common/codes.h"
#include "core/connection_ops.h"
#include "core/connection_properties.h"
#include "core/password.h"
#include "core/pool.h"
#include "core/pool_state.h"
#include "core/property_value.h"
#include "data/stream.h"

namespace gw {
namespace {

constexpr GWINT kDefaultSize = 20;
constexpr uint32_t kSettingLength = 4096;

// A whole token that reads as a decimal integer.
bool parse_integer(const std::string &token, GWINT *value) {
    if (token.empty()) return false;
    const char *begin = token.data();
    const char *end = begin + token.size();
    if (*begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

// ConnectionPool, read as a text list: groups of a connector name, its
// size and optionally its key limit.  Where a number is expected, anything
// else starts the next group; a group without a size is ignored.
std::vector<PoolSetting> read_configuration() {
    std::vector<PoolSetting> settings;
    char text[kSettingLength] = {};
    if (GWINIGetString("Configuration", "ConnectionPool", text, sizeof text, nullptr) != GW_OK)
        return settings;
    ScopedStream source;
    ScopedStream list;
    if (GWStreamSet(&source.s, GWSTREAMFMT_NATIVE, text, static_cast<uint32_t>(std::strlen(text))) !=
            GW_OK ||
        GWStreamConvert(&list.s, &source.s, GWCONVF_KEEPDEST | GWCONVF_FORCE, GWSTREAMFMT_TEXTLIST,
                        nullptr, nullptr) != GW_OK)
        return settings;
    std::vector<std::string> tokens;
    const uint32_t count = GWTextListGetCount(&list.s);
    for (uint32_t i = 1; i <= count; ++i) {
        ScopedStream entry;
        if (GWTextListFetch(&list.s, i, GWSTREAMFMT_NATIVE, &entry.s, nullptr, nullptr) != GW_OK)
            continue;
        tokens.emplace_back(stream_data(&entry.s), stream_data_length(&entry.s));
    }
    for (size_t i = 0; i < tokens.size();) {
        PoolSetting setting;
        setting.connector = tokens[i++];
        if (i >= tokens.size() || !parse_integer(tokens[i], &setting.size)) continue;
        ++i;
        if (i < tokens.size() && parse_integer(tokens[i], &setting.keyLimit)) ++i;
        setting.size = std::max<GWINT>(setting.size, 0);
        setting.keyLimit = std::max<GWINT>(setting.keyLimit, 0);
        settings.push_back(std::move(setting));
    }
    return settings;
}

// The settings, read once (again after a flush).
std::vector<PoolSetting> configuration() {
    PoolState &st = pool_state();
    {
        LockGuard guard(pool_lock());
        if (st.configurationRead) return st.configuration;
    }
    std::vector<PoolSetting> settings = read_configuration();  // outside the lock: file access
    LockGuard guard(pool_lock());
    if (!st.configurationRead) {
        st.configuration = settings;
        st.configurationRead = true;
    }
    return st.configuration;
}

// Properties a client may set: everything the connector declares, and of
// the runtime's own the ones it keeps writable.
bool writable(const GWXPROPDEF &def) {
    if (def.flags & GWPROPF_STATE) return false;
    if (!is_runtime_property(def.id)) return true;
    return def.id == GWPROP_CHARACTERSET || def.id == GWPROP_EVENTERROR ||
           def.id == GWPROP_IGNOREERROR;
}

int value_type(const GWXPROPDEF &def) {
    return (def.id & GWPROPF_CONNECTION) ? GWTYPE_CONNECTION : static_cast<int>(def.type);
}

// The template connection of a new pool and the properties it lists, with
// its values.  Without a template, or for a connector that is not pooled,
// the pool stays unusable and every request falls back to an ordinary
// connection.
void build_template(Pool &pool, uint32_t flags) {
    ConnectorLibrary *lib = pool.library;
    if (lib->kind() == GWXKIND_METACONNECTOR || (lib->flags() & GWXF_NOPOOL)) return;
    ScopedStream name;
    if (GWStreamSet(&name.s, GWSTREAMFMT_NATIVE, pool.connector.data(),
                    static_cast<uint32_t>(pool.connector.size())) != GW_OK)
        return;
    Connection *t = nullptr;
    if (connection_create(lib, flags, &name.s, false, &t) != GW_OK) return;  // recorded
    pool.templateConnection = t;
    try {
        for (const PropertyEntry &e : connection_listing(t)) {
            TemplateProperty p;
            p.entry = e;
            p.match = (e.def.flags & GWPROPF_BACKEND) != 0;
            p.writable = writable(e.def);
            if (property_field_alloc(value_type(e.def), &p.value) == GW_OK &&
                property_get(t, e.def.id, p.value) != GW_OK) {
                GWFieldFree(p.value);
                p.value = 0;
            }
            const long index = static_cast<long>(pool.properties.size());
            if (p.match) pool.match.push_back(pool.properties.size());
            if (e.def.id == GWPROP_PASSWORD) pool.passwordIndex = index;
            pool.properties.push_back(p);
        }
    } catch (const std::bad_alloc &) {
        return;
    }
    pool.keyIndex = pool_property_index(pool, GWPROP_SERVER);
    if (pool.keyIndex < 0) pool.keyIndex = pool_property_index(pool, GWPROP_DATABASE);
    pool.usable = true;
}

// Frees a pool record that no longer has held connections or handles.
void pool_free(Pool *pool) {
    for (TemplateProperty &p : pool->properties) GWFieldFree(p.value);
    delete pool;
}

}  // namespace

// Never destroyed: a client may flush, or end its session, from a static
// destructor of its own, which can run after this state's would have.
PoolState &pool_state() {
    static PoolState *st = new PoolState;
    return *st;
}

long pool_property_index(const Pool &pool, GWPROPID id) {
    for (size_t i = 0; i < pool.properties.size(); ++i)
        if (pool.properties[i].entry.def.id == id) return static_cast<long>(i);
    return -1;
}

Pool *pool_find(const std::string &connector) {
    for (Pool *p : pool_state().pools)
        if (p->connector == connector) return p;
    return nullptr;
}

GWSTATUS pool_obtain(ConnectorLibrary *library, const std::string &connector, uint32_t flags,
                     Pool **out) {
    *out = nullptr;
    {
        LockGuard guard(pool_lock());
        if ((*out = pool_find(connector))) return GW_OK;
    }
    // Built outside the lock: the template is a connection the connector
    // initialises, and its values come from the connector.
    Pool *fresh = new (std::nothrow) Pool;
    if (!fresh) return GWE_MEMORY;
    try {
        fresh->connector = connector;
        fresh->size = kDefaultSize;
        for (const PoolSetting &setting : configuration()) {
            if (setting.connector != connector) continue;
            fresh->size = setting.size;
            fresh->keyLimit = setting.keyLimit;
            break;
        }
    } catch (const std::bad_alloc &) {
        delete fresh;
        return GWE_MEMORY;
    }
    fresh->library = library;
    build_template(*fresh, flags);
    {
        LockGuard guard(pool_lock());
        if (!(*out = pool_find(connector))) {
            try {
                pool_state().pools.push_back(fresh);
                *out = fresh;
                return GW_OK;
            } catch (const std::bad_alloc &) {
            }
        }
    }
    // Another thread made the pool first (or memory ran out).
    if (fresh->templateConnection) connection_destroy(fresh->templateConnection);
    pool_free(fresh);
    return *out ? GW_OK : GWE_MEMORY;
}

void pool_remove_held(Pool &pool, Held *held) {
    pool.held.erase(std::remove(pool.held.begin(), pool.held.end(), held), pool.held.end());
    pool.idle.erase(std::remove(pool.idle.begin(), pool.idle.end(), held), pool.idle.end());
    --pool.holding;
}

void held_free(Held *held) {
    if (!held) return;
    GWFieldFree(held->key);
    for (GWFIELD f : held->matchValues) GWFieldFree(f);
    password_wipe(&held->password);
    delete held;
}

void pool_destroy_connections(const std::vector<Connection *> &connections) {
    for (Connection *c : connections) connection_destroy(c);
}

void pool_drain_pending() {
    PoolState &st = pool_state();
    if (!st.dropsPending.load(std::memory_order_acquire)) return;
    std::vector<Connection *> drops;
    {
        LockGuard guard(pool_lock());
        drops.swap(st.pendingDrops);
        st.dropsPending.store(false, std::memory_order_release);
    }
    pool_destroy_connections(drops);
    pool_signal_return();
}

void pool_signal_return(bool handedOver) {
    PoolState &st = pool_state();
    if (!handedOver && st.waiting.load() == 0) return;
    {
        std::lock_guard<std::mutex> guard(st.returnMutex);
        ++st.returns;
    }
    st.returned.notify_all();
}

void pool_flush() {
    if (!session()) return;
    PoolState &st = pool_state();
    std::vector<Pool *> pools;
    std::vector<Connection *> doomed;
    std::vector<Held *> records;
    {
        LockGuard guard(pool_lock());
        pools.swap(st.pools);
        pool_handles_clear(doomed);
        for (Pool *p : pools) {
            for (Held *h : p->held) {
                doomed.push_back(h->connection);
                records.push_back(h);
            }
            if (p->templateConnection) doomed.push_back(p->templateConnection);
        }
        doomed.insert(doomed.end(), st.pendingDrops.begin(), st.pendingDrops.end());
        st.pendingDrops.clear();
        st.dropsPending.store(false);
        st.configuration.clear();
        st.configurationRead = false;
        st.handlesWrapped = false;
    }
    pool_destroy_connections(doomed);
    for (Held *h : records) held_free(h);
    for (Pool *p : pools) pool_free(p);
    pool_signal_return();
}

}  // namespace gw
