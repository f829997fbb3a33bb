// Commands run as `/bin/sh -c command`.  The caller's own standard output
// and error are never redirected (other threads may be writing to them);
// instead, when the caller wants the output, the shell's standard output and
// error go to an anonymous temporary file: made with mkostemp in $TMPDIR (or
// /tmp) and unlinked at once, so it disappears with its descriptor whatever
// happens.  Only a failing command's output is delivered, folded onto one
// line; a successful command leaves the buffer empty.
#include "plat/command_exec.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <new>
#include <string>

#include "common/codes.h"
#include "plat/child.h"
#include "plat/command_line.h"

namespace gw {
namespace {

// An unnamed temporary file open for reading and writing, or -1.  It is
// close-on-exec so that programs started meanwhile by other threads do not
// inherit it; the shell gets it through dup2, which clears that flag.
int open_capture_file() {
    try {
        const char *dir = getenv("TMPDIR");
        std::string name = (dir && *dir) ? dir : "/tmp";
        if (name.back() != '/') name += '/';
        name += "gwcmdXXXXXX";
        int fd = mkostemp(&name[0], O_CLOEXEC);
        if (fd >= 0) unlink(name.c_str());
        return fd;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

// Copies up to size - 1 bytes of the output into the buffer and terminates
// it; trailing white space is dropped and every other white-space character
// after the first byte becomes a blank, so that the text is one line.
void deliver_output(int fd, uint32_t size, char *buffer) {
    size_t want = size - 1;
    size_t got = 0;
    while (got < want) {
        ssize_t n = pread(fd, buffer + got, want - got, static_cast<off_t>(got));
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    while (got > 0 && is_white_space(buffer[got - 1])) --got;
    buffer[got] = '\0';
    for (size_t i = 1; i < got; ++i) {
        if (is_white_space(buffer[i])) buffer[i] = ' ';
    }
}

// What a running command holds.  Should the calling thread be cancelled
// while it waits, the destructor closes the file and leaves the shell to a
// reaper instead of a zombie.
struct RunningCommand {
    pid_t pid = 0;
    int fd = -1;
    ~RunningCommand() {
        if (fd >= 0) close(fd);
        if (pid > 0) child_reap_later(pid);
    }
};

// Spawns `shell -c command` with the output sent to `fd` unless it is -1.
int spawn_shell(const char *shell, const char *command, int fd, pid_t &pid) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawnattr_t attr;
    int failed = -1;
    if ((fd < 0 || (posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO) == 0 &&
                    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO) == 0)) &&
        child_attr_init(attr, 0)) {
        char *argv[] = {const_cast<char *>("sh"), const_cast<char *>("-c"),
                        const_cast<char *>(command), nullptr};
        failed = posix_spawn(&pid, shell, &actions, &attr, argv, environ);
        posix_spawnattr_destroy(&attr);
    }
    posix_spawn_file_actions_destroy(&actions);
    return failed;
}

}  // namespace

GWSTATUS command_exec(const char *shell, const char *command, int *exitCode, uint32_t size,
                      char *buffer) {
    if (exitCode) *exitCode = 0;
    bool capture = buffer && size > 0;
    if (capture) buffer[0] = '\0';
    if (!command) {
        // As the C library's system(NULL): tell whether there is a shell.
        if (access(shell, X_OK) != 0) return GWE_EXEC;
        if (exitCode) *exitCode = 1;
        return GW_OK;
    }
    RunningCommand run;
    // Without a temporary file the output goes where the caller's goes.
    if (capture) run.fd = open_capture_file();
    pid_t pid = 0;
    if (spawn_shell(shell, command, run.fd, pid) != 0) return GWE_EXEC;
    run.pid = pid;
    int status = 0;
    bool collected = child_wait(pid, &status);
    run.pid = 0;
    // The status is lost when the host ignores SIGCHLD: -1, as system() has it.
    int code = collected ? child_exit_code(status) : -1;
    if (exitCode) *exitCode = code;
    if (run.fd >= 0 && code != 0) deliver_output(run.fd, size, buffer);
    return GW_OK;
}

}  // namespace gw

GWSTATUS GWProcCommandExec(const char *command, int *exitCode, uint32_t size, char *buffer) {
    return gw::command_exec(gw::kShell, command, exitCode, size, buffer);
}
