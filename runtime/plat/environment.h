// Searching the directories listed in an environment variable; shared by
// GWFindPath and the platform set-up, which also needs to know the last
// directory looked at when the search fails.
#pragma once

#include <string>

namespace gw {

// Looks for file in each directory of the variable (separated by ':' or
// ';', empty entries skipped, entries too long for GW_PATH_MAX skipped).
// True: directory is the one holding it, with a trailing '/'.  False:
// directory is the last one examined (with '/'), empty when none was.
// readOnly additionally requires that opening the file for writing is
// refused for lack of permission.
bool path_search(const char *variable, const char *file, bool readOnly,
                 std::string &directory);

}  // namespace gw
