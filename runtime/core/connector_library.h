// Connector libraries: loading n<name>.gwx from the install directory once
// per session, the identify record, the entry points, connector codes, and
// the session's list of loaded libraries.
#pragma once

#include <string>
#include <string_view>

#include "core/lock.h"
#include "gwapi.h"
#include "gwx.h"

namespace gw {

struct GlobalState;

// Required kinds of a load: any connector kind, or exactly one.
constexpr uint32_t kAnyConnectorKind = 0;

struct ConnectorLibrary {
    std::string name;  // as the client gave it, converted to native text
    GWLIBRARY handle = nullptr;
    void *entries[GWXMETHOD_COUNT] = {};  // by method code; 2 stays empty
    GWXIDENTIFY *identify = nullptr;      // GWX_IDENTIFY_SIZE bytes
    uint32_t code = 0;                    // base code + connections created so far
    uint32_t openConnections = 0;
    GWPROPID subConnectionProperty = 0;   // metaconnectors: first connection-valued property
    Lock *sharedLock = nullptr;           // single-threaded libraries
    bool hasSharedLock = false;
    ConnectorLibrary *next = nullptr;     // session list, newest first

    uint32_t kind() const { return identify->kind; }
    uint32_t flags() const { return identify->flags; }
    bool single_threaded() const { return (identify->flags & GWXF_SINGLETHREADED) != 0; }
    // The format of the property and label texts (0 counts as native).
    uint32_t text_format() const {
        return identify->textFormat ? identify->textFormat : GWSTREAMFMT_NATIVE;
    }
    bool has_entry(uint32_t method) const {
        return method < GWXMETHOD_COUNT && entries[method] != nullptr;
    }
    template <class Proc>
    Proc entry(uint32_t method) const {
        return reinterpret_cast<Proc>(entries[method]);
    }
};

// Finds or loads the library of a connector name (native text) with the
// required kind (kAnyConnectorKind, GWXKIND_CONNECTOR or
// GWXKIND_METACONNECTOR).  `quiet` keeps the loader's reasons off stderr
// (listings and lookups).  Answers 0, 12559 (cannot be loaded, or a name
// that is no plain file name), 12560 (invalid, or another kind), 12322
// (interface version), GWXIdentify's failure, 258 or 546.  Nothing is
// recorded.  Takes the library lock.
GWSTATUS library_load(std::string_view name, uint32_t kind, bool quiet, ConnectorLibrary **out);

// The same for a name given as a stream in any text format; a null stream
// answers 12559.  `native` (optional) receives the name as native text.
GWSTATUS library_load(const GWSTREAM *name, uint32_t kind, bool quiet, ConnectorLibrary **out,
                      std::string *native = nullptr);

// Creates the shared lock of a library if it has none yet (546 on
// failure; nothing in single-threaded mode).  The caller holds the library
// lock.
GWSTATUS library_ensure_shared_lock(ConnectorLibrary *library);

// Closes the open connector and metaconnector listings (session teardown).
void library_close_listings(GlobalState &state);

// Unloads every library of the session, newest first (session teardown).
void library_free_all(GlobalState &state);

// The entry of a library's property definition table with an id, or null.
const GWXPROPDEF *library_find_property(const ConnectorLibrary *library, GWPROPID id);

// The label with a number from a library's label table, or null.
const GWXLABEL *library_find_label(const ConnectorLibrary *library, uint32_t number);

// Whether an interface version is one the runtime accepts.
bool library_version_accepted(uint32_t version);

}  // namespace gw
