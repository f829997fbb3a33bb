// Recording a failure together with its message arguments.  The session's
// status slot and the message composer live in the core layer above; core
// installs the recorder here at start-up, so the data layer can raise its
// detailed messages without depending on core.
#pragma once

#include "gwapi.h"

namespace gw {

// Records `code` with integer arguments 1 and 2 and stream argument 1 (for
// the [[GWI1]], [[GWI2]] and [[GWS1]] tokens of its template).
using DataReportHook = void (*)(GWSTATUS code, GWINT arg1, GWINT arg2, const GWSTREAM *text1);

// Installed by system start-up, removed (null) at termination.
void data_set_report_hook(DataReportHook hook);

// Records through the installed hook (nothing without one) and answers
// `code`: the operation fails with it whatever the session's event and
// ignore settings make of the record.
GWSTATUS data_report(GWSTATUS code, GWINT arg1, GWINT arg2, const GWSTREAM *text1);

}  // namespace gw
