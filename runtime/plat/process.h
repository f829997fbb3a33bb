// Process handles: a heap record holding the pid of a child started by
// GWProcShellExec.
#pragma once

#include <sys/types.h>

#include "gwapi.h"

namespace gw {

// The pid behind a process handle; 0 for none.
pid_t process_id(GWPROCESS process);

}  // namespace gw
