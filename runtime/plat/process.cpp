// Starting programs and keeping track of them.  A program starts with
// posix_spawnp (PATH search), inheriting the environment and every file
// descriptor not marked close-on-exec.  A child is always reaped: by the
// caller through GWProcProcessWait or GWProcProcessKill, otherwise (no
// handle asked for, or the handle freed) by a detached thread that waits
// for it.
#include "plat/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "common/codes.h"
#include "plat/child.h"
#include "plat/command_line.h"

namespace gw {
namespace {

struct ProcessRecord {
    pid_t pid;
};

// Nice values for the idle and high priorities.  Lowering the nice value
// needs privilege (CAP_SYS_NICE or RLIMIT_NICE); without it the program runs
// at normal priority.
constexpr int kNiceIdle = 19;
constexpr int kNiceHigh = -10;

void apply_priority(pid_t pid, int priority) {
    // The child may already have finished; any failure leaves it as it is.
    if (priority == GWPRIORITY_IDLE) setpriority(PRIO_PROCESS, static_cast<id_t>(pid), kNiceIdle);
    if (priority == GWPRIORITY_HIGH) setpriority(PRIO_PROCESS, static_cast<id_t>(pid), kNiceHigh);
}

// The argument vector for posix_spawnp; false when the line holds no
// program name or memory runs out.
bool build_arguments(const char *commandLine, std::vector<std::string> &arguments,
                     std::vector<char *> &argv) {
    try {
        arguments = split_command_line(commandLine);
        for (std::string &argument : arguments) argv.push_back(&argument[0]);
        argv.push_back(nullptr);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return !arguments.empty();
}

}  // namespace

pid_t process_id(GWPROCESS process) {
    return process ? static_cast<ProcessRecord *>(process)->pid : 0;
}

}  // namespace gw

using namespace gw;

GWSTATUS GWProcShellExec(const char *commandLine, GWPROCESS *process, int priority,
                         uint32_t flags) {
    if (process) *process = nullptr;
    std::vector<std::string> arguments;
    std::vector<char *> argv;
    if (!build_arguments(commandLine, arguments, argv)) return GWE_EXEC;
    ProcessRecord *record = nullptr;
    if (process && !(record = new (std::nothrow) ProcessRecord)) return GWE_EXEC;

    // A program asked for with a console of its own starts in a new session,
    // away from the host's controlling terminal and its keyboard signals.
    // Hidden windows mean nothing here.
    short spawnFlags = (flags & GWSHELLF_NEWCONSOLE) ? POSIX_SPAWN_SETSID : 0;
    posix_spawnattr_t attr;
    if (!child_attr_init(attr, spawnFlags)) {
        delete record;
        return GWE_EXEC;
    }
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (failed) {
        delete record;
        return GWE_EXEC;
    }
    apply_priority(pid, priority);
    if (!record) {
        child_reap_later(pid);
        return GW_OK;
    }
    record->pid = pid;
    *process = record;
    return GW_OK;
}

GWSTATUS GWProcProcessWait(GWPROCESS *process) {
    if (!process || !*process) return GWE_PROCESS_WAIT;
    ProcessRecord *record = static_cast<ProcessRecord *>(*process);
    if (!child_wait(record->pid, nullptr)) return GWE_PROCESS_WAIT;
    delete record;
    *process = nullptr;
    return GW_OK;
}

GWSTATUS GWProcProcessKill(GWPROCESS *process) {
    if (!process) return GWE_PROCESS_KILL;
    if (!*process) return GW_OK;
    ProcessRecord *record = static_cast<ProcessRecord *>(*process);
    // The child is not reaped yet, so its pid cannot have been reused.
    if (kill(record->pid, SIGKILL) != 0) return GWE_PROCESS_KILL;
    if (!child_wait(record->pid, nullptr)) return GWE_PROCESS_KILL;
    delete record;
    *process = nullptr;
    return GW_OK;
}

GWSTATUS GWProcProcessFree(GWPROCESS *process) {
    if (!process || !*process) return GW_OK;
    ProcessRecord *record = static_cast<ProcessRecord *>(*process);
    child_reap_later(record->pid);
    delete record;
    *process = nullptr;
    return GW_OK;
}

// Nothing to install: the library leaves the host's signal dispositions alone.
GWSTATUS GWProcSigHndlrSet(void) { return GW_OK; }

GWSTATUS GWProcSigHndlrUnset(void) { return GW_OK; }
