// The unnamed activity of a plain session: no definition, no control store.
#include "core/activity.h"

namespace gw {

GWSTATUS activity_stop_request() { return 0; }

bool activity_has_control_store() { return false; }

void activity_send_log(GWSTATUS, const std::string &) {}

bool activity_property_name(GWPROPID, std::string &) { return false; }

std::string_view activity_library_name() { return {}; }

}  // namespace gw
