// Properties of pool handles.  A handle keeps its own copy of its pool's
// template properties: while it is not attached, reads, writes and the
// listing work on that copy; while attached they work on the real
// connection, and what is set is kept in the copy as well, so that the
// next attach brings it along.  The password is kept in protected form
// only, as a connection keeps it.
#include <cstring>
#include <utility>

#include "common/codes.h"
#include "core/connection_ops.h"
#include "core/password.h"
#include "core/pool.h"
#include "core/pool_state.h"
#include "core/property_value.h"

namespace gw {
namespace {

constexpr GWPROPID kIdMask = 0xFFFFFF;  // the top byte selects an activity slot

bool is_password(GWPROPID id) { return (id & kIdMask) == GWPROP_PASSWORD; }
bool is_error_setting(GWPROPID id) { return id == GWPROP_EVENTERROR || id == GWPROP_IGNOREERROR; }

// A read from the handle's own values.  *unknown tells an id the handle
// does not have (recorded by the caller, outside the pool lock).
GWSTATUS get_own(const PoolHandle &h, GWPROPID id, GWFIELD field, bool *unknown) {
    if (is_password(id)) return property_reveal_password(field);
    if (id == GWPROP_EVENTERROR) return property_put_int(field, h.eventError);
    if (id == GWPROP_IGNOREERROR) return property_put_int(field, h.ignoreError);
    const long i = pool_property_index(*h.pool, id);
    if (i < 0) {
        *unknown = true;
        return GWE_INVALID_PROPERTY;
    }
    const GWFIELD value = pool_handle_value(h, static_cast<size_t>(i));
    return value ? GWFieldConvert(field, 1, value, 1, 1) : property_put_null(field);
}

// A value set, prepared outside the lock: a copy of the field, the
// protected password, or the integer of an error setting.
struct NewValue {
    GWFIELD copy = 0;
    GWSTREAM password{};
    GWINT number = 0;
    ~NewValue() {
        GWFieldFree(copy);
        password_wipe(&password);
    }
};

GWSTATUS prepare_value(GWPROPID id, GWFIELD field, NewValue &v) {
    if (is_password(id)) return password_protect(property_stream(field), &v.password);
    if (is_error_setting(id)) {
        bool isNull = true;
        return property_take_int(field, &v.number, &isNull);
    }
    return GWFieldCopy(&v.copy, field);
}

bool same_bytes(const GWSTREAM &a, const GWSTREAM &b) {
    const uint32_t la = a.buffer ? a.length : 0;
    const uint32_t lb = b.buffer ? b.length : 0;
    return la == lb && (la == 0 || std::memcmp(a.buffer, b.buffer, la) == 0);
}

bool same_value(GWFIELD a, GWFIELD b) {
    if (!a || !b) return a == b;
    GWINT result = 1;
    return GWFieldCompare(a, 1, b, 1, 1, 0, &result) == GW_OK && result == 0;
}

// While attached to a held connection, a match property set to another
// value than the connection was connected with makes the connection unfit
// for anyone asking for those values: it leaves the pool on detach.
void check_identity(PoolHandle &h, long index, const NewValue &v) {
    Held *held = h.held;
    if (!held || index < 0 || !h.pool->properties[static_cast<size_t>(index)].match) return;
    const std::vector<size_t> &match = h.pool->match;
    for (size_t slot = 0; slot < match.size(); ++slot) {
        if (match[slot] != static_cast<size_t>(index)) continue;
        const bool same = index == h.pool->passwordIndex
                              ? same_bytes(v.password, held->password)
                              : same_value(v.copy, held->matchValues[slot]);
        if (!same) held->state = HeldState::Discard;
    }
}

}  // namespace

bool pool_match_property(const PoolHandle &h, const Held &held, size_t slot) {
    const size_t i = h.pool->match[slot];
    if (static_cast<long>(i) == h.pool->passwordIndex) return same_bytes(h.password, held.password);
    return same_value(pool_handle_value(h, i), held.matchValues[slot]);
}

GWSTATUS pool_property_get(GWCONNECTION handle, GWPROPID id, GWFIELD field) {
    Connection *attached = nullptr;
    bool unknown = false;
    GWSTATUS rc = GW_OK;
    {
        LockGuard guard(pool_lock());
        const PoolHandle *h = pool_handle_find(handle);
        if (!h) return GWE_INVALID_CONNECTION;
        attached = h->attached;
        if (!attached) rc = get_own(*h, id, field, &unknown);
    }
    if (attached) return property_get(attached, id, field);
    return unknown ? property_record(GWE_INVALID_PROPERTY, id) : rc;
}

GWSTATUS pool_property_set(GWCONNECTION handle, GWPROPID id, GWFIELD field) {
    Connection *attached = nullptr;
    long index = -1;
    {
        LockGuard guard(pool_lock());
        const PoolHandle *h = pool_handle_find(handle);
        if (!h) return GWE_INVALID_CONNECTION;
        attached = h->attached;
        index = pool_property_index(*h->pool, id);
        if (!attached && !is_password(id) && !is_error_setting(id) && index >= 0 &&
            !h->pool->properties[static_cast<size_t>(index)].writable)
            index = -2;
    }
    if (attached) {
        GWSTATUS rc = property_set(attached, id, field);
        if (rc != GW_OK) return rc;
    } else if (index == -1 && !is_password(id) && !is_error_setting(id)) {
        return property_record(GWE_INVALID_PROPERTY, id);
    } else if (index == -2) {
        return property_record(GWE_READ_ONLY_PROPERTY, id);
    }
    if (index < 0 && !is_password(id) && !is_error_setting(id)) return GW_OK;  // not in the list

    NewValue v;
    GWSTATUS rc = prepare_value(id, field, v);
    if (rc != GW_OK) return attached ? GW_OK : rc;  // the connection has it already
    LockGuard guard(pool_lock());
    PoolHandle *h = pool_handle_find(handle);
    if (!h) return GWE_INVALID_CONNECTION;
    if (id == GWPROP_EVENTERROR) {
        h->eventError = v.number;
        h->eventErrorSet = true;
        return GW_OK;
    }
    if (id == GWPROP_IGNOREERROR) {
        h->ignoreError = v.number;
        h->ignoreErrorSet = true;
        return GW_OK;
    }
    if (index < 0) index = h->pool->passwordIndex;  // a password id with an activity slot byte
    check_identity(*h, index, v);
    if (is_password(id)) std::swap(h->password, v.password);
    else std::swap(h->values[static_cast<size_t>(index)], v.copy);  // the old one goes with v
    if (index >= 0) h->set[static_cast<size_t>(index)] = 1;
    return GW_OK;
}

GWSTATUS pool_property_list(GWCONNECTION handle, int direction, Connection **attached,
                            PropertyEntry *entry) {
    LockGuard guard(pool_lock());
    PoolHandle *h = pool_handle_find(handle);
    *attached = nullptr;
    if (!h) return GWE_INVALID_CONNECTION;
    if ((*attached = h->attached)) return GW_OK;
    if (direction == GWLIST_FIRST) h->listPosition = 0;
    const std::vector<TemplateProperty> &properties = h->pool->properties;
    if (h->listPosition >= static_cast<int>(properties.size())) return GWE_LAST_VALUE;
    *entry = properties[static_cast<size_t>(h->listPosition++)].entry;
    return GW_OK;
}

}  // namespace gw
