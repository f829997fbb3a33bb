// The connection record and the session's connection table.  A connection
// is one use of one connector library: it owns the connector's context
// block, the lock its entry points run under, its name, its protected
// password, its current-method fields, its event and ignore settings and
// its statistics.
#pragma once

#include <atomic>
#include <vector>

#include "core/lock.h"
#include "gwapi.h"
#include "gwx.h"

namespace gw {

struct ConnectorLibrary;

// Counters are indexed by method code 0-19.
constexpr int kMethodSlots = GWXMETHOD_COUNT;

// A property definition with the format of its name text (the entries of a
// merged list come from two libraries).
struct PropertyEntry {
    GWXPROPDEF def;
    uint32_t textFormat;
};

struct Connection {
    ConnectorLibrary *library = nullptr;
    uint32_t allocationFlags = 0;
    uint32_t connectorCode = 0;
    GWCONNECTION handle = 0;
    GWSTREAM name{};               // the Name property
    GWSTREAM protectedPassword{};  // the last password set, protected
    bool isMetaconnector = false;

    Lock *ownLock = nullptr;  // none for a single-threaded library
    // The lock entry points run under: the own lock, or the library's
    // shared lock from the connect that answered GWX_SINGLETHREADED on.
    std::atomic<Lock *> lockInUse{nullptr};
    bool usesSharedLock = false;

    void *context = nullptr;  // the connector's block, zero-filled
    int connected = 0;
    int reconnectPending = 0;
    int listPosition = 0;  // GWConnectionListProperty: steps answered so far

    // Metaconnectors with a sub-connection: own definitions plus the
    // sub-connector's.  Empty otherwise (the library's table is the list).
    std::vector<PropertyEntry> mergedProperties;
    bool hasMergedProperties = false;

    uint32_t calls[kMethodSlots] = {};   // successful entry-point calls
    GWINT records[kMethodSlots] = {};    // records reported; -1 once unknown

    uint32_t currentMethod = 0;  // entry point running (1-19), 0 for none
    uint32_t methodSubCode = 0;  // action code or object type
    // Written without a lock (a client may set them from any thread).
    std::atomic<GWINT> eventError{0};
    std::atomic<GWINT> ignoreError{0};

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

// Creates a connection of a loaded library: record, lock, handle, context
// block and GWXInitialize (first = 1 when the library has no open
// connection, always 0 for a copy).  The connection is in the table from
// before GWXInitialize on, so that the connector can call back with its
// handle.  Every failure is recorded (a connector's naming the connection
// and method Initialize) and answered as it is, even when the recording
// is ignored: no connection was made.  The partly built connection is
// freed without GWXTerminate.
GWSTATUS connection_create(ConnectorLibrary *library, uint32_t flags, const GWSTREAM *name,
                           bool copy, Connection **out);

// Frees a connection: disconnects when connected, GWXTerminate, unlinks it
// and frees everything it owns.  Does not look at the session's state, so
// teardown can use it.
void connection_destroy(Connection *connection);

// Frees every connection of the session, bucket by bucket (session
// teardown).  The caller holds the session locks.
void connection_free_all();

// The session error status under the status lock.
GWSTATUS session_error_status();

}  // namespace gw
