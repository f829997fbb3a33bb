// What the status and session machinery asks of the activity (the session
// is the unnamed activity).  Named activities with a control store fill
// these in; a plain session has no stop request and no control store log.
#pragma once

#include <string>
#include <string_view>

#include "core/connection.h"
#include "gwapi.h"

namespace gw {

// 0, or 1542 / 1543 when the activity has been told to stop.
GWSTATUS activity_stop_request();

// True when the session belongs to a named activity with a control store.
bool activity_has_control_store();

// Sends a report to the control store's log.
void activity_send_log(GWSTATUS code, const std::string &text);

// Name of the activity library of a named activity (native text); empty
// for a plain session.
std::string_view activity_library_name();

// Name of a property from the activity library's table or the
// user-defined activity properties; false when neither knows it.
bool activity_property_name(GWPROPID id, std::string &name);

// Name of a property from the property table of a connection's connector
// library; false when the library does not declare it.
bool connector_property_name(const Connection *connection, GWPROPID id, std::string &name);

}  // namespace gw
