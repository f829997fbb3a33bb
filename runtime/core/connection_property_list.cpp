// GWConnectionListProperty and GWConnectionLookupProperty: the properties
// a connection has, with the runtime's own definitions around the
// connector's.
#include <cstring>
#include <new>

#include "common/codes.h"
#include "core/connection_ops.h"
#include "core/connection_properties.h"
#include "core/connector_library.h"
#include "core/global.h"
#include "core/pool.h"
#include "core/property_names.h"

namespace gw {
namespace {

// The definitions the runtime publishes itself (names come from the
// standard names).
constexpr GWXPROPDEF kName = {GWPROP_NAME, GWTYPE_TEXT, GWPROPF_NOCOPY, nullptr, 0};
// These flags serve lookups only; a listing replaces them with those of the connector's
// TextFormat.
constexpr GWXPROPDEF kCharacterSet = {GWPROP_CHARACTERSET, GWTYPE_TEXT, GWPROPF_NOCOPY, nullptr, 0};
constexpr GWXPROPDEF kConnectorName = {GWPROP_CONNECTORNAME, GWTYPE_TEXT, 0, nullptr, 0};
constexpr GWXPROPDEF kIsConnected = {GWPROP_ISCONNECTED, GWTYPE_INT,
                                     GWPROPF_STATE | GWPROPF_NOCOPY, nullptr, 0};
// Found by lookup when the connection's list lacks them.
constexpr const GWXPROPDEF *kLookupDefaults[] = {&kName, &kCharacterSet, &kConnectorName,
                                                 &kIsConnected};

PropertyEntry runtime_entry(const GWXPROPDEF &def) { return PropertyEntry{def, GWSTREAMFMT_NATIVE}; }

}  // namespace

// Builds the list afresh on each call. A list with TextFormat at its head yields Name,
// IsConnected, TextFormat, CharacterSet and then the rest.
std::vector<PropertyEntry> connection_listing(const Connection *c) {
    std::vector<PropertyEntry> out = {runtime_entry(kName), runtime_entry(kIsConnected)};
    for (const PropertyEntry &e : connection_property_list(c)) {
        out.push_back(e);
        if (e.def.id == GWPROP_TEXTFORMAT) {
            // CharacterSet is TextFormat under another form, so a copy takes over the connector's
            // flags for it; the shared constant cannot be altered.
            GWXPROPDEF cs = kCharacterSet;
            cs.flags = e.def.flags;
            out.push_back(runtime_entry(cs));
        }
        if (c->library->subConnectionProperty && e.def.id == c->library->subConnectionProperty)
            out.push_back(runtime_entry(kConnectorName));
    }
    return out;
}

GWSTATUS property_entry_name(const PropertyEntry &e, GWSTREAM *name) {
    if (!name) return GW_OK;
    if (e.def.name) return GWStreamSet(name, e.textFormat, e.def.name, e.def.nameLength);
    // An id without a standard name gets an empty name and still succeeds, so one nameless
    // property does not stop a listing.
    const char *standard = standard_property_name(e.def.id);
    return GWStreamSet(name, GWSTREAMFMT_NATIVE, standard ? standard : "",
                       standard ? static_cast<uint32_t>(std::strlen(standard)) : 0);
}

namespace {

// Run on entry and again after a failure, so a caller sees zeros and an empty name instead of half
// an answer. Each output is optional.
void clear_outs(GWPROPID *id, int *type, uint32_t *flags, GWSTREAM *name) {
    if (id) *id = 0;
    if (type) *type = 0;
    if (flags) *flags = 0;
    if (name) GWStreamFreeBuffer(name);
}

void fill_outs(const PropertyEntry &e, GWPROPID *id, int *type, uint32_t *flags) {
    if (id) *id = e.def.id;
    if (type) *type = static_cast<int>(e.def.type);
    if (flags) *flags = e.def.flags;
}

}  // namespace

std::vector<PropertyEntry> connection_property_list(const Connection *c) {
    // Both branches return a copy, so a caller can change the result or keep it while the
    // connection's own list is replaced.
    if (c->hasMergedProperties) return c->mergedProperties;
    std::vector<PropertyEntry> out;
    const ConnectorLibrary *lib = c->library;
    // The table ends at the entry with id 0; a library without a table gives an empty list.
    if (const GWXPROPDEF *p = lib->identify->properties)
        for (; p->id; ++p) out.push_back(PropertyEntry{*p, lib->text_format()});
    return out;
}

}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWConnectionListProperty(GWCONNECTION handle, int direction, GWPROPID *id,
                                        int *type, uint32_t *flags, GWSTREAM *name) {
    clear_outs(id, type, flags, name);
    Connection *c = nullptr;
    // A pool handle gets the session check alone, since connection_lookup would answer 12323 for
    // an unattached one, which can be listed.
    GWSTATUS rc = handle < 0 ? connection_precheck() : connection_lookup(handle, &c);
    if (rc != GW_OK) return rc;
    if (handle < 0 && !pool_handle_exists(handle)) return GWE_INVALID_CONNECTION;
    if (direction != GWLIST_FIRST && direction != GWLIST_NEXT) return GWE_BAD_DIRECTION;
    if (handle < 0) {
        // An unattached pool handle lists its own copy of the properties.
        PropertyEntry e{};
        // Two outcomes follow: with c set, the handle is attached and continues as an ordinary
        // connection below; with c null, e already holds the entry to return.
        rc = pool_property_list(handle, direction, &c, &e);
        if (rc != GW_OK) return rc;
        if (!c) {
            fill_outs(e, id, type, flags);
            rc = property_entry_name(e, name);
            if (rc != GW_OK) clear_outs(id, type, flags, name);
            return rc;
        }
    }
    // Guards listPosition, which belongs to the connection and not to the caller: two callers
    // listing the same connection advance one shared position.
    LockGuard guard(c->lockInUse.load(std::memory_order_acquire));
    try {
        const std::vector<PropertyEntry> entries = connection_listing(c);
        if (direction == GWLIST_FIRST) c->listPosition = 0;
        // With five entries, positions 0 to 4 are returned and the sixth call ends here. The
        // position stays at 5, so further GWLIST_NEXT calls give the same answer until
        // GWLIST_FIRST rewinds it.
        if (c->listPosition >= static_cast<int>(entries.size())) return GWE_LAST_VALUE;
        // The position moves on before the name is written, so after a failed name the next call
        // returns the following property.
        const PropertyEntry &e = entries[c->listPosition++];
        fill_outs(e, id, type, flags);
        rc = property_entry_name(e, name);
    } catch (const std::bad_alloc &) {
        rc = GWE_MEMORY;
    }
    if (rc != GW_OK) clear_outs(id, type, flags, name);
    return rc;
}

GWAPI int GWConnectionLookupProperty(GWCONNECTION handle, GWPROPID id, int *type,
                                     uint32_t *flags, GWSTREAM *name) {
    // The id is an input here, so no id output is cleared.
    clear_outs(nullptr, type, flags, name);
    // A pool handle answers from its attached connection, or else from its
    // pool's template, whose list it copies.
    Connection *c = nullptr;
    if (handle < 0) {
        if (connection_precheck() != GW_OK || !(c = pool_property_owner(handle))) return 0;
    } else if (connection_lookup(handle, &c) != GW_OK) {
        return 0;
    }
    if (id == 0) return 0;
    try {
        // The connection's own list is searched first, so a connector's definition of an id takes
        // precedence over the runtime's default.
        for (const PropertyEntry &e : connection_property_list(c)) {
            if (e.def.id != id) continue;
            fill_outs(e, nullptr, type, flags);
            return property_entry_name(e, name) == GW_OK ? 1 : 0;
        }
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (!is_runtime_property(id)) return 0;
    // Only the four defaults can be found here; other runtime ids, such as the identify words,
    // answer 0 unless the connection's list contains them.
    for (const GWXPROPDEF *def : kLookupDefaults) {
        if (def->id != id) continue;
        const PropertyEntry e = runtime_entry(*def);
        fill_outs(e, nullptr, type, flags);
        return property_entry_name(e, name) == GW_OK ? 1 : 0;
    }
    return 0;
}

}  // extern "C"
