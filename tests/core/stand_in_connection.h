// A connection record without a real connector behind it, for tests of the
// session and status machinery: its library is a stand-in whose only entry
// point (GWXTerminate, run when the session frees it) does nothing.
#pragma once

#include <string>

#include "core/connection.h"
#include "core/connector_library.h"
#include "core/global.h"
#include "gwapi.h"

namespace gwtest {

inline gw::ConnectorLibrary &stand_in_library() {
    static GWXIDENTIFY identify{};
    static gw::ConnectorLibrary library = [] {
        gw::ConnectorLibrary lib;
        identify.kind = GWXKIND_CONNECTOR;
        lib.name = "stand-in";
        lib.identify = &identify;
        GWXTERMINATEPROC terminate = [](void *, GWINT) -> GWSTATUS { return 0; };
        lib.entries[GWXMETHOD_TERMINATE] = reinterpret_cast<void *>(terminate);
        return lib;
    }();
    return library;
}

// A connection named `name` with the given current method, linked into the
// open session's connection table; the session frees it at its end.
inline gw::Connection &stand_in_connection(const std::string &name, uint32_t method = 0,
                                           uint32_t subCode = 0) {
    gw::GlobalState *s = gw::session();
    auto *c = new gw::Connection;
    c->library = &stand_in_library();
    c->context = GWMemCalloc(1);
    c->handle = static_cast<GWCONNECTION>(s->connectionHandleCounter++);
    GWStreamSet(&c->name, GWSTREAMFMT_VMBCS, name.data(), static_cast<uint32_t>(name.size()));
    c->currentMethod = method;
    c->methodSubCode = subCode;
    gw::connection_link(c);
    return *c;
}

}  // namespace gwtest
