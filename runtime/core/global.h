// The runtime's process-wide state: one record created by the first
// GWSystemInit and destroyed by the last GWSystemTerm.  While a session is
// open it also carries the session's tables and its status slot.
#pragma once

#include <atomic>
#include <mutex>

#include "common/codes.h"
#include "core/connection.h"
#include "core/lock.h"
#include "gwapi.h"

namespace gw {

// Session kind flags.
constexpr uint32_t kSessionOpened = 0x1;        // by GWSessionAlloc / GWActivityAlloc
constexpr uint32_t kSessionNoDefinition = 0x2;  // no activity definition
constexpr uint32_t kSessionNoStore = 0x4;       // no control store

// The last recorded report, read back by GWSessionGetStatus.
struct StatusSlot {
    GWSTATUS lastCode = 0;
    GWSTREAM lastMessage{};
    GWINT lastExternalCode = 0;
    GWSTREAM lastExternalText{};
    const Connection *lastConnection = nullptr;  // identity only, never dereferenced
    int lastWasGeneric = 0;
};

struct GlobalState {
    uint32_t systemRefs = 0;
    uint32_t systemFlags = 0;
    bool singleThreaded = false;
    Lock *mainLock = nullptr;

    std::atomic<uint32_t> sessionRefs{0};  // 0 = no session
    uint32_t sessionKind = 0;
    int launched = 0;
    GWSTATUS sessionErrorStatus = 0;
    Lock *propertyLock = nullptr;

    uint32_t connectorCodeCounter = 0x10000;
    ConnectorLibrary *libraries = nullptr;   // loaded connector libraries, newest first
    GWFILELIST connectorListing = nullptr;   // open GWSessionListConnector position
    GWFILELIST metaconnectorListing = nullptr;
    Lock *libraryLock = nullptr;

    uint32_t poolHandleCounter = 0;
    uint32_t connectionHandleCounter = 0;
    Connection *connections[kConnectionBuckets] = {};
    Lock *connectionTableLock = nullptr;

    StatusSlot status;
    GWINT eventError = 0;   // the session's EventError
    GWINT ignoreError = 0;  // the session's IgnoreError
    // Activity statistics: the call and record counters of freed
    // connections, summed per method code (guarded by the status lock).
    uint32_t callTotals[kMethodSlots] = {};
    GWINT recordTotals[kMethodSlots] = {};
    Lock *statusLock = nullptr;
    Lock *poolLock = nullptr;
};

// Published state; null when the runtime is not initialised.
extern std::atomic<GlobalState *> g_state;

// Serialises creating and destroying the global state and opening and
// closing the session, so that no thread can count itself into a state
// another thread is freeing.  Re-entrant: opening a session initialises
// the system.
std::recursive_mutex &lifecycle_mutex();

inline GlobalState *state() { return g_state.load(std::memory_order_acquire); }
// The state when a session is open, else null.
inline GlobalState *session() {
    GlobalState *s = state();
    return (s && s->sessionRefs > 0) ? s : nullptr;
}

}  // namespace gw
