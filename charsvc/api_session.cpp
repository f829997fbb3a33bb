// Exports: opening and closing string sessions.
#include "guard.h"
#include "session.h"
#include "table_library.h"
#include "tlb_format.h"
#include "xstxt.h"

using namespace xs;

extern "C" {

// The session pointer is cleared before open_session runs, so an early failure leaves null and not
// a stale handle.
XSTXTSTATUS xsTXTOpenStrSession(xsTXTStrSession **session, int32_t localeKind, const void *locale, uint16_t csid,
                                uint8_t group, const void *substitution, xsTXTAnchorBlock *anchor) {
    return guarded([&]() -> Status {
        if (!session) return kArgument;
        *session = nullptr;
        return open_session(*session, localeKind, locale, csid, group, substitution, anchor, 0);
    });
}

XSTXTSTATUS xsTXTCloseStrSession(xsTXTStrSession *session) {
    return guarded([&]() -> Status {
        close_session(session);
        return kOk;
    });
}

// Closes nothing and reports success; each session still has to go through xsTXTCloseStrSession.
XSTXTSTATUS xsTXTICloseAllOpenStrSessions(void) { return kOk; }

// Hands out the session's own anchor, not a new one, so passing it to xsTXTExit ends the anchor
// the session relies on. On a version mismatch the output stays null, and the major number is
// judged before the minor.
XSTXTSTATUS xsTXTGetAnchorBlockFromHStr(xsTXTAnchorBlock **anchor, xsTXTStrSession *const *session) {
    if (!anchor) return kArgument;
    *anchor = nullptr;
    if (!session || !*session || !anchor_valid((*session)->anchor) || !(*session)->anchor->library)
        return kArgument;
    const uint16_t *version = (*session)->anchor->library->fileVersion;
    if (version[0] != gw::tlb::file::kMajor) return kTableVersion;
    if (version[1] != gw::tlb::file::kMinor) return kTableMinor;
    *anchor = (*session)->anchor;
    return kOk;
}

}  // extern "C"
