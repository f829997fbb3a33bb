// The one session of the process: opened by GWSessionAlloc, counted per
// user, torn down by the last GWSessionFree.
#include <algorithm>
#include <iterator>
#include <mutex>

#include "core/activity.h"
#include "core/connector_library.h"
#include "common/codes.h"
#include "core/global.h"
#include "core/pool.h"
#include "core/session.h"
#include "core/status.h"

using namespace gw;

namespace gw {

uint32_t session_platform_mode(uint32_t flags) {
    if (flags & GWSESSF_PLATFORM_GROUPWARE) return GWPLAT_GROUPWARE;
    if (flags & GWSESSF_PLATFORM_EXPLICIT)
        return (flags & GWSESSF_PLATFORM_SECTION) ? (GWPLAT_EXPLICIT | GWPLAT_SECTION)
                                                  : GWPLAT_EXPLICIT;
    return GWPLAT_QARINI;
}

namespace {

Lock **session_locks(GlobalState *s, int i) {
    // Order in which the five session locks are taken: library, connection
    // table, property, status, pool.
    Lock **locks[] = {&s->libraryLock, &s->connectionTableLock, &s->propertyLock,
                      &s->statusLock, &s->poolLock};
    return locks[i];
}

void enter_session_locks(GlobalState *s) {
    for (int i = 0; i < 5; ++i) lock_enter(*session_locks(s, i));
}

void leave_session_locks(GlobalState *s) {
    for (int i = 0; i < 5; ++i) lock_leave(*session_locks(s, i));
}

void destroy_session_locks(GlobalState *s) {
    for (int i = 0; i < 5; ++i) {
        lock_destroy(*session_locks(s, i));
        *session_locks(s, i) = nullptr;
    }
}

GWSTATUS create_session_locks(GlobalState *s) {
    if (s->singleThreaded) return GW_OK;
    for (int i = 0; i < 5; ++i) {
        GWSTATUS rc = lock_create(session_locks(s, i));
        if (rc != GW_OK) {
            destroy_session_locks(s);
            return rc;
        }
    }
    return GW_OK;
}

// Ends the session's life: connections, libraries, pool, activity data and
// the status slot go; the five session locks are released and closed.
// Called with the main lock held; releases it.
void teardown(GlobalState *s) {
    // The pool lets go of its connections first: it owns the records of the
    // connections it holds and frees them itself.
    pool_flush();
    // Connections go next, under the library lock alone: freeing one takes
    // its own lock and then the connection table lock, the order every
    // connection operation keeps.
    lock_enter(s->libraryLock);
    s->sessionRefs = 0;
    s->launched = 0;
    library_close_listings(*s);
    connection_free_all();
    enter_session_locks(s);
    s->connectionHandleCounter = 0;
    s->poolHandleCounter = 0;
    library_free_all(*s);
    status_slot_empty(*s);
    std::fill(std::begin(s->callTotals), std::end(s->callTotals), 0u);
    std::fill(std::begin(s->recordTotals), std::end(s->recordTotals), 0);
    s->sessionKind = 0;
    s->sessionErrorStatus = 0;
    s->eventError = 0;
    s->ignoreError = 0;
    leave_session_locks(s);
    lock_leave(s->libraryLock);
    destroy_session_locks(s);
    lock_leave(s->mainLock);
}

}  // namespace

GWSTATUS session_sleep(uint32_t milliseconds, void (*sleeper)(uint32_t)) {
    if (!session()) return GWE_NO_SESSION;
    if (GWSTATUS stop = activity_stop_request()) return stop;
    while (milliseconds > 0) {
        uint32_t slice = milliseconds < kSleepSlice ? milliseconds : kSleepSlice;
        sleeper(slice);
        milliseconds -= slice;
        if (GWSTATUS stop = activity_stop_request()) return stop;
    }
    return GW_OK;
}

}  // namespace gw

extern "C" {

GWAPI GWSTATUS GWSessionAlloc(uint32_t flags) {
    std::lock_guard<std::recursive_mutex> lifecycle(lifecycle_mutex());
    if (GlobalState *s = session()) {
        LockGuard guard(s->mainLock);
        ++s->sessionRefs;
        return GW_OK;
    }
    GWSTATUS rc = GWPlatInit(nullptr, session_platform_mode(flags));
    if (rc != GW_OK) return rc;
    rc = GWSystemInit(0);
    if (rc != GW_OK) {
        GWPlatTerm();
        return rc;
    }
    GlobalState *s = state();
    lock_enter(s->mainLock);
    rc = create_session_locks(s);
    if (rc != GW_OK) {
        lock_leave(s->mainLock);
        GWSystemTerm();
        GWPlatTerm();
        return rc;
    }
    enter_session_locks(s);
    s->sessionRefs = 1;
    s->launched = 0;
    s->sessionKind = kSessionNoDefinition | kSessionOpened | kSessionNoStore;
    s->poolHandleCounter = 0x80000001u;
    s->connectionHandleCounter = 1;
    leave_session_locks(s);
    lock_leave(s->mainLock);
    return GW_OK;
}

GWAPI GWSTATUS GWSessionFree(void) {
    std::lock_guard<std::recursive_mutex> lifecycle(lifecycle_mutex());
    GlobalState *s = state();
    if (!s) return GWE_NO_SESSION;
    lock_enter(s->mainLock);
    enter_session_locks(s);
    if (s->sessionRefs == 0 || s->sessionRefs > 1 || s->launched) {
        GWSTATUS rc = s->sessionRefs == 0 ? GWE_NO_SESSION : GW_OK;
        if (s->sessionRefs > 1) --s->sessionRefs;
        leave_session_locks(s);
        lock_leave(s->mainLock);
        return rc;
    }
    leave_session_locks(s);
    teardown(s);
    GWSystemTerm();
    GWPlatTerm();
    return GW_OK;
}

GWAPI GWSTATUS GWSessionSleep(uint32_t milliseconds) {
    return session_sleep(milliseconds, GWProcThreadSleepMsec);
}

GWAPI GWSTATUS GWActivitySleep(uint32_t milliseconds) {
    return session_sleep(milliseconds, GWProcThreadSleepMsec);
}

}  // extern "C"
