// Running a command through the shell, with the output of a failing command
// delivered to the caller.
#pragma once

#include "gwapi.h"

namespace gw {

constexpr const char *kShell = "/bin/sh";

// GWProcCommandExec with the shell program named, so that a missing shell
// can be shown.
GWSTATUS command_exec(const char *shell, const char *command, int *exitCode, uint32_t size,
                      char *buffer);

}  // namespace gw
