// The connection record as far as the status machinery needs it, and the
// session's connection table.  Connections are created by the connection
// interface; here they are only found and described.
#pragma once

#include "gwapi.h"

namespace gw {

struct ConnectorLibrary;

struct Connection {
    ConnectorLibrary *library = nullptr;
    GWCONNECTION handle = 0;
    GWSTREAM name{};           // the Name property
    uint32_t currentMethod = 0;  // entry point running (1-19), 0 for none
    uint32_t methodSubCode = 0;  // action code or object type
    GWINT eventError = 0;
    GWINT ignoreError = 0;
    Connection *next = nullptr;  // bucket chain, newest first
    Connection *prev = nullptr;
};

constexpr int kConnectionBuckets = 16;

// Finds the connection of a handle in the open session (pool handles are
// resolved first); null when the handle names none.  Takes the connection
// table lock.
Connection *connection_find(GWCONNECTION handle);

// Links a connection into its bucket (handle & 0xF), newest first, and
// unlinks it again.  The caller holds the connection table lock.
void connection_link(Connection *connection);
void connection_unlink(Connection *connection);

}  // namespace gw

namespace gw {

// Frees every connection of the session, bucket by bucket (session
// teardown).  The caller holds the session locks.
void connection_free_all();

}  // namespace gw
