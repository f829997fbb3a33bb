// Searching the directories listed in an environment variable.
#pragma once

#include <string>

namespace gw {

// Looks for `file` in the directories of the variable (separated by ':' or
// ';', empty entries skipped).  The file must be readable; with `readOnly`
// it must also refuse to be opened for writing.  On success `dir` holds
// the directory with a trailing '/'.  `lastTried`, when given, receives the
// last directory looked at (with '/'), found or not.
bool path_search(const char *variable, const char *file, bool readOnly, std::string &dir,
                 std::string *lastTried = nullptr);

}  // namespace gw
