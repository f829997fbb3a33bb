// Anonymous pipes.  Both descriptors are inheritable (no close-on-exec), so
// a child started by this process can use them.  A cleared record is all
// zeros and a handle of 0 (or below) means no descriptor: the ends are never
// the standard descriptors 0-2, so clearing can never make a later call
// close standard input.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>

#include "common/codes.h"

namespace gw {
namespace {

constexpr int kFirstEnd = 3;  // above standard input, output and error

void clear(GWPIPE *pipe) {
    pipe->readHandle = 0;
    pipe->writeHandle = 0;
    pipe->size = 0;
}

// Moves a descriptor that landed on 0-2 (the process closed its standard
// ones) above them; -1 when that fails.
int above_standard(int fd) {
    if (fd < 0 || fd >= kFirstEnd) return fd;
    int moved = fcntl(fd, F_DUPFD, kFirstEnd);
    close(fd);
    return moved;
}

// Writing into a pipe nobody reads any more raises SIGPIPE, which would end
// the process; while this guard lives the signal is held back, and one the
// write raised is taken off again, so the write just fails with EPIPE.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~SigpipeGuard() {
        if (raised && !wasPending_) {
            struct timespec none = {0, 0};
            while (sigtimedwait(&set_, nullptr, &none) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard &) = delete;
    SigpipeGuard &operator=(const SigpipeGuard &) = delete;

    bool raised = false;

private:
    sigset_t set_;
    sigset_t old_;
    bool wasPending_ = false;
};

}  // namespace
}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWProcPipeCreate(uint32_t size, GWPIPE *pipe) {
    if (!pipe) return GWE_PIPE_CREATE;
    clear(pipe);
    int fds[2];
    if (pipe2(fds, 0) != 0) return GWE_PIPE_CREATE;
    fds[0] = above_standard(fds[0]);
    fds[1] = above_standard(fds[1]);
    if (fds[0] < 0 || fds[1] < 0) {
        if (fds[0] >= 0) close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
        return GWE_PIPE_CREATE;
    }
    // The capacity is a wish: the kernel rounds it up and caps it for
    // unprivileged users.
    if (size != 0 && size <= INT_MAX) fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(size));
    pipe->readHandle = fds[0];
    pipe->writeHandle = fds[1];
    pipe->size = size;
    return GW_OK;
}

// Writes everything, as a blocking pipe write does unless a signal cuts it
// short; 0 when at least one byte went in.
GWAPI GWSTATUS GWProcPipeFill(uint32_t count, const void *buffer, GWPIPE *pipe) {
    if (!pipe || !buffer || count == 0 || pipe->writeHandle <= 0) return GWE_PIPE_WRITE;
    const char *bytes = static_cast<const char *>(buffer);
    size_t written = 0;
    SigpipeGuard guard;
    while (written < count) {
        ssize_t n = write(pipe->writeHandle, bytes + written, count - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno == EPIPE) guard.raised = true;
            break;
        }
    }
    return written > 0 ? GW_OK : GWE_PIPE_WRITE;
}

GWAPI GWSTATUS GWProcPipeEmpty(uint32_t count, void *buffer, GWPIPE *pipe) {
    if (!pipe || !buffer || count == 0 || pipe->readHandle <= 0) return GWE_PIPE_READ;
    ssize_t n;
    do {
        n = read(pipe->readHandle, buffer, count);
    } while (n < 0 && errno == EINTR);
    return n > 0 ? GW_OK : GWE_PIPE_READ;
}

GWAPI int GWProcPipePeek(GWPIPE *pipe) {
    if (!pipe || pipe->readHandle <= 0) return 0;
    int waiting = 0;
    if (ioctl(pipe->readHandle, FIONREAD, &waiting) != 0) return 0;
    return waiting > 0 ? 1 : 0;
}

// Closes the ends that are open; 523 when a close fails or neither end was
// open (a record destroyed twice).
GWAPI GWSTATUS GWProcPipeDestroy(GWPIPE *pipe) {
    if (!pipe) return GWE_PIPE_DESTROY;
    bool ok = pipe->readHandle > 0 || pipe->writeHandle > 0;
    for (int fd : {pipe->readHandle, pipe->writeHandle}) {
        // No retry after EINTR: on Linux the descriptor is gone either way.
        if (fd > 0 && close(fd) != 0 && errno != EINTR) ok = false;
    }
    clear(pipe);
    return ok ? GW_OK : GWE_PIPE_DESTROY;
}

}  // extern "C"
