// The status slot: generic and detailed recording, and the status and log
// functions of the interface.  Messages are composed outside the status
// lock; the lock only covers the duplicate test and the slot update.
#include "core/status.h"

#include <optional>
#include <string>
#include <utility>

#include "core/activity.h"
#include "common/codes.h"
#include "core/lock.h"
#include "core/pool.h"
#include "data/stream.h"

namespace gw {
namespace {

// The step every recording ends in: ignore and event tests, composition,
// the control store log and the slot update.
GWSTATUS record_common(GlobalState &s, Report report, bool generic) {
    const Connection *connection = report.connection;
    // An ignored code, whether the session or the connection ignores it, leaves the log, the slot
    // and sessionErrorStatus untouched, and the caller is answered 0 as if nothing had failed.
    if (report.code == 0 || error_setting_covers(s.ignoreError, report.code) ||
        (connection && error_setting_covers(connection->ignoreError, report.code)))
        return 0;
    // A code that carries the event bit is still recorded below, but the caller gets 0 and goes
    // on.
    const GWSTATUS answer = (report.code & GWSTATUS_EVENT) ? 0 : report.code;
    if (connection) {
        // The report is this function's own copy, so filling in the running method does not change
        // the caller's. It has to happen before the message is composed from the report.
        report.method = connection->currentMethod;
        report.methodSubCode = connection->methodSubCode;
    }

    std::string text;
    message_compose(report, text);  // a failed composition records an empty message
    // The settings can make an event of a code without the event bit. That affects the log entry
    // and sessionErrorStatus, while the answer chosen above stays the same.
    const bool event = report_event_error(report);
    if (activity_has_control_store())
        activity_send_log(event ? (report.code | GWSTATUS_EVENT) : report.code, text);

    // The copies are made before the lock and the old values freed after it.
    GWSTREAM message{};
    GWSTREAM external{};
    stream_assign(&message, GWSTREAMFMT_VMBCS, text.data(), static_cast<uint32_t>(text.size()));
    GWStreamCopy(&external, report.externalText);
    {
        LockGuard guard(s.statusLock);
        StatusSlot &slot = s.status;
        slot.lastCode = report.code;
        std::swap(slot.lastMessage, message);
        slot.lastExternalCode = report.externalCode;
        std::swap(slot.lastExternalText, external);
        // Serves only for comparison in this code and is not followed, see
        // status_forget_connection.
        slot.lastConnection = connection;
        slot.lastWasGeneric = generic ? 1 : 0;
        // Keeps the latest real error: an event recorded afterwards replaces the slot's code but
        // not this one.
        if (answer != 0 && !event) s.sessionErrorStatus = report.code;
    }
    // After the swaps these two locals hold the slot's previous buffers.
    GWStreamFreeBuffer(&message);
    GWStreamFreeBuffer(&external);
    return answer;
}

// Records a bare status code. The answer is the code itself when nothing new is recorded here;
// otherwise it comes from record_common, which gives 0 for an ignored code or an event.
GWSTATUS record_generic(GlobalState &s, GWSTATUS code, const Connection *connection) {
    if (code == 0) return 0;
    // Stop requests end the activity's work; they are answered, not logged.
    if (code == GWE_ACTIVITY_STOP || code == GWE_ACTIVITY_TIMEOUT) return code;

    // Say the slot holds 12308 for connection A. The same code for A again counts as recorded,
    // even if the first was generic; for connection B it is recorded anew. Without a connection,
    // it counts as recorded only if the last recording was detailed.
    bool alreadyRecorded;
    {
        LockGuard guard(s.statusLock);
        // Comes before the duplicate test, so the pool learns of the external error even when its
        // text is already in the slot. It runs under the status lock, so it must not wait for
        // anything whose holder may be recording a status.
        if (code == GWE_EXTERNAL && connection) pool_external_error(connection);
        const StatusSlot &slot = s.status;
        // A connector that logged this code in detail, naming the same
        // connection or (without one) through the activity log functions,
        // keeps its richer text.
        alreadyRecorded = slot.lastCode == code &&
                          ((slot.lastConnection && slot.lastConnection == connection) ||
                           (!connection && !slot.lastWasGeneric));
    }
    // A bare GWE_EXTERNAL has no text of its own. Recording it would wipe out the external text
    // and code that the connector logged just before through one of the stream functions.
    if (alreadyRecorded || code == GWE_EXTERNAL) return code;

    Report report;
    report.code = code;
    report.connection = connection;
    return record_common(s, report, true);
}

// Only the pointers to the streams are kept, so the caller's streams must last until record_common
// has composed and copied them. The connection is left for log_detailed to fill in.
Report detailed_report(GWSTATUS code, const GWSTREAM *externalText, GWINT externalCode,
                       GWINT arg1, GWINT arg2, GWINT arg3, const GWSTREAM *text1,
                       const GWSTREAM *text2, const GWSTREAM *text3) {
    Report report;
    report.code = code;
    report.externalText = externalText;
    report.externalCode = externalCode;
    report.args[0] = arg1;
    report.args[1] = arg2;
    report.args[2] = arg3;
    report.texts[0] = text1;
    report.texts[1] = text2;
    report.texts[2] = text3;
    return report;
}

GWSTATUS external_code(uint32_t flags) {
    return (flags & GWLOGF_EVENT) ? GWE_EXTERNAL_EVENT : GWE_EXTERNAL;
}

// The log functions: on the open session, naming the connection of a
// handle when one is given (12308 when it names none).
GWSTATUS log_generic(std::optional<GWCONNECTION> handle, GWSTATUS code) {
    GlobalState *s = session();
    if (!s) return GWE_NO_SESSION;
    const Connection *connection = nullptr;
    // An empty optional means that no connection was named, while a handle of 0 is looked up like
    // any other. A failed lookup is answered without being recorded, so the slot keeps its
    // content.
    if (handle && !(connection = connection_find(*handle))) return GWE_INVALID_CONNECTION;
    return record_generic(*s, code, connection);
}

GWSTATUS log_detailed(std::optional<GWCONNECTION> handle, Report report) {
    GlobalState *s = session();
    if (!s) return GWE_NO_SESSION;
    if (handle && !(report.connection = connection_find(*handle))) return GWE_INVALID_CONNECTION;
    return record_common(*s, report, false);
}

GWSTATUS get_log_last(GWSTREAM *message, GWINT *externalCode, GWSTREAM *externalText) {
    // Set first so that the caller has a defined value even when no session is open.
    if (externalCode) *externalCode = 0;
    GlobalState *s = session();
    if (!s) {
        GWStreamFreeBuffer(message);
        GWStreamFreeBuffer(externalText);
        return GWE_NO_SESSION;
    }
    // Held while copying, because a recording in another thread would otherwise swap out and free
    // the buffers being read.
    LockGuard guard(s->statusLock);
    const StatusSlot &slot = s->status;
    GWSTATUS rc = 0;
    if (message) rc = GWStreamCopy(message, &slot.lastMessage);
    if (externalCode) *externalCode = slot.lastExternalCode;
    if (externalText) {
        if (slot.lastExternalCode == 0) {
            // Empties the caller's stream, so that text from an earlier call does not remain
            // beside an external code of 0.
            GWStreamFreeBuffer(externalText);
        } else {
            const GWSTATUS copied = GWStreamCopy(externalText, &slot.lastExternalText);
            // The first failure wins, but the second copy is tried even if the message could not
            // be copied.
            if (!rc) rc = copied;
        }
    }
    // A copy that ran out of memory is answered rather than the code, so
    // that an empty message is not taken for the real one.
    return rc ? rc : slot.lastCode;
}

void clear_status() {
    GlobalState *s = state();
    if (!s) return;
    // status_slot_empty takes this lock again, so it must allow re-entry by its holder. Holding it
    // here makes the slot and sessionErrorStatus change in one step for other threads.
    LockGuard guard(s->statusLock);
    status_slot_empty(*s);
    s->sessionErrorStatus = 0;
}

GWSTATUS get_status_stream(GWSTATUS code, GWSTREAM *text) {
    if (!session()) return GWE_NO_SESSION;
    if (!text) return GWE_INVALID_STREAM;
    // Only the code is set, so the text is composed without arguments or a connection, and the
    // slot is neither read nor changed.
    Report report;
    report.code = code;
    return message_compose(report, text);
}

}  // namespace

GWSTATUS record_failure(GWSTATUS code, const Connection *connection) {
    GlobalState *s = session();
    // Without a session there is nowhere to record, and the code is handed back as it came.
    return s ? record_generic(*s, code, connection) : code;
}

GWSTATUS record_detailed(const Report &report) {
    GlobalState *s = session();
    // Keeps the answer rule of record_common: an event is answered 0 with or without a session.
    if (!s) return (report.code & GWSTATUS_EVENT) ? 0 : report.code;
    return record_common(*s, report, false);
}

void status_slot_empty(GlobalState &s) {
    LockGuard guard(s.statusLock);
    GWStreamFreeBuffer(&s.status.lastMessage);
    GWStreamFreeBuffer(&s.status.lastExternalText);
    // Overwrites the stream headers, so the buffers have to be freed first or their pointers would
    // be lost.
    s.status = StatusSlot{};
}

// A connection has to be forgotten before its memory is reused. Otherwise a later connection at
// the same address would match in the duplicate test of record_generic, and its first failure
// could pass as already recorded. The code and texts stay readable.
void status_forget_connection(GlobalState &s, const Connection *connection) {
    LockGuard guard(s.statusLock);
    if (s.status.lastConnection == connection) s.status.lastConnection = nullptr;
}

}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWSessionSetStatus(GWSTATUS code) { return log_generic(std::nullopt, code); }

GWAPI GWSTATUS GWActivityLog(GWSTATUS code) { return log_generic(std::nullopt, code); }

GWAPI GWSTATUS GWActivityLogEx(GWSTATUS code, GWINT arg1, GWINT arg2, GWINT arg3,
                               const GWSTREAM *text1, const GWSTREAM *text2,
                               const GWSTREAM *text3) {
    return log_detailed(std::nullopt, detailed_report(code, nullptr, 0, arg1, arg2, arg3, text1,
                                                      text2, text3));
}

// Goes through the detailed path, which does not skip GWE_EXTERNAL as record_generic does; this is
// how an external text gets into the slot.
GWAPI GWSTATUS GWActivityLogStream(uint32_t flags, const GWSTREAM *externalText,
                                   GWINT externalCode) {
    return log_detailed(std::nullopt, detailed_report(external_code(flags), externalText,
                                                      externalCode, 0, 0, 0, nullptr, nullptr,
                                                      nullptr));
}

GWAPI GWSTATUS GWActivityLogStreamEx(uint32_t flags, const GWSTREAM *externalText,
                                     GWINT externalCode, GWINT arg1, GWINT arg2,
                                     GWINT arg3, const GWSTREAM *text1,
                                     const GWSTREAM *text2, const GWSTREAM *text3) {
    return log_detailed(std::nullopt, detailed_report(external_code(flags), externalText,
                                                      externalCode, arg1, arg2, arg3, text1,
                                                      text2, text3));
}

GWAPI GWSTATUS GWConnectionLog(GWCONNECTION connection, GWSTATUS code) {
    // The handle becomes a filled optional, so it must name a connection.
    return log_generic(connection, code);
}

GWAPI GWSTATUS GWConnectionLogEx(GWCONNECTION connection, GWSTATUS code, GWINT arg1,
                                 GWINT arg2, GWINT arg3, const GWSTREAM *text1,
                                 const GWSTREAM *text2, const GWSTREAM *text3) {
    return log_detailed(connection, detailed_report(code, nullptr, 0, arg1, arg2, arg3, text1,
                                                    text2, text3));
}

GWAPI GWSTATUS GWConnectionLogStream(GWCONNECTION connection, uint32_t flags,
                                     const GWSTREAM *externalText, GWINT externalCode) {
    return log_detailed(connection, detailed_report(external_code(flags), externalText,
                                                    externalCode, 0, 0, 0, nullptr, nullptr,
                                                    nullptr));
}

GWAPI GWSTATUS GWConnectionLogStreamEx(GWCONNECTION connection, uint32_t flags,
                                       const GWSTREAM *externalText, GWINT externalCode,
                                       GWINT arg1, GWINT arg2, GWINT arg3,
                                       const GWSTREAM *text1, const GWSTREAM *text2,
                                       const GWSTREAM *text3) {
    return log_detailed(connection, detailed_report(external_code(flags), externalText,
                                                    externalCode, arg1, arg2, arg3, text1,
                                                    text2, text3));
}

GWAPI GWSTATUS GWSessionGetStatus(GWSTREAM *message, GWINT *externalCode,
                                  GWSTREAM *externalText) {
    return get_log_last(message, externalCode, externalText);
}

GWAPI GWSTATUS GWActivityGetLogLast(GWSTREAM *message, GWINT *externalCode,
                                    GWSTREAM *externalText) {
    return get_log_last(message, externalCode, externalText);
}

GWAPI void GWSessionClearStatus(void) { clear_status(); }

GWAPI void GWActivityClearStatus(void) { clear_status(); }

GWAPI GWSTATUS GWActivityGetStatus(void) {
    GlobalState *s = session();
    if (!s) return GWE_NO_SESSION;
    LockGuard guard(s->statusLock);
    // Can differ from what GWSessionGetStatus answers: after error 12308 and then an event, that
    // function gives the event's code and this one still 12308.
    return s->sessionErrorStatus;
}

GWAPI GWSTATUS GWSessionGetStatusStream(GWSTATUS code, GWSTREAM *text) {
    return get_status_stream(code, text);
}

GWAPI GWSTATUS GWActivityGetStatusStream(GWSTATUS code, GWSTREAM *text) {
    return get_status_stream(code, text);
}

}  // extern "C"
