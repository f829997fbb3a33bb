// Recording reports in the session's status slot.  Runtime operations that
// fail record through these helpers; the log functions of the interface
// are built on the same steps.
#pragma once

#include "core/connection.h"
#include "core/global.h"
#include "core/message.h"

namespace gw {

// Generic recording of a failure, naming a connection when there is one.
// Answers what the failing operation answers: the code, or 0 when the code
// is ignored or is an event.  A report the connector has already recorded
// in detail for the same connection is not recorded again, nor is 12325
// (its text has to come from the connector).  Without an open session
// nothing is recorded and the code is answered.
GWSTATUS record_failure(GWSTATUS code, const Connection *connection = nullptr);

// Detailed recording of a report with arguments (and external text); the
// answer as for record_failure.
GWSTATUS record_detailed(const Report &report);

// Empties the status slot, freeing its streams.  Takes the status lock
// (re-entrant, so callers may already hold it).  The session error status
// is the caller's to clear.
void status_slot_empty(GlobalState &state);

// Called when a connection is freed: the slot keeps only the identity of
// the last report's connection, and a later connection at the same address
// must not be taken for it.
void status_forget_connection(GlobalState &state, const Connection *connection);

}  // namespace gw
