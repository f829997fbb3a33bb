// Loopback socket channels (GWIPC*): TCP on 127.0.0.1, the port taken from
// the channel's service name.  The control store client talks to its
// manager over "GWCSMP".
//
// Every socket is close-on-exec: programs the runtime starts do not need
// the channel, and an inherited listener would keep the port busy after
// the server ended.  Socket 0 means "none" in this interface, so a socket
// that the system numbers 0 (standard input closed) is moved to another
// number before it is handed out.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "common/codes.h"
#include "gwapi.h"
#include "plat/ipc_services.h"

namespace gw {
namespace {

constexpr int kBacklog = 500;
// Binding failures other than "address in use" are retried this often,
// kBindRetryMsec apart, before GWIPCCreate gives up.
constexpr int kBindAttempts = 100;
constexpr long kBindRetryMsec = 50;
constexpr long kPeekNsec = 50 * 1000;  // GWIPCPeek: 50 microseconds
constexpr int kMoreMsec = 1000;         // GWIPCRead: wait for further data

// Keeps a new descriptor off number 0; -1 stays -1.
int off_zero(int fd) {
    if (fd != 0) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    close(fd);
    return moved;
}

int new_socket() { return off_zero(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Connected socket to the service's port, or -1.
int connect_service(const char *service) {
    uint16_t port = ipc_service_port(service);
    if (!port) return -1;
    int fd = new_socket();
    if (fd < 0) return -1;
    sockaddr_in address = loopback(port);
    int rc = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    if (rc != 0 && errno == EINTR) {
        // The connection goes on in the background: wait for its outcome.
        pollfd item = {fd, POLLOUT, 0};
        while ((rc = poll(&item, 1, -1)) < 0 && errno == EINTR) {
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (rc == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
            rc = 0;
        else
            rc = -1;
    }
    if (rc != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Waits up to `timeout` (null: without limit) until a read would not block:
// data, end of stream or an error is waiting.
bool readable(int fd, const timespec *timeout) {
    pollfd item = {fd, POLLIN, 0};
    int rc;
    while ((rc = ppoll(&item, 1, timeout, nullptr)) < 0 && errno == EINTR) {
    }
    return rc == 1 && (item.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// True when at least one byte of data (not just the end of the stream)
// arrives within `msec`.
bool more_data(int fd, int msec) {
    timespec timeout = {msec / 1000, (msec % 1000) * 1000000L};
    if (!readable(fd, &timeout)) return false;
    char byte;
    ssize_t n;
    while ((n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT)) < 0 && errno == EINTR) {
    }
    return n > 0;
}

// Accepts one connection; -1 on failure.  A connection that was reset
// before it was taken is skipped when `wait` is set.
int accept_one(int listener, bool wait) {
    for (;;) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return off_zero(fd);
        if (errno == EINTR || (wait && errno == ECONNABORTED)) continue;
        return -1;
    }
}

template <typename T>
void put(T *out, T value) {
    if (out) *out = value;
}

int read_once(GWSOCKET socket, void *buffer, uint32_t size, uint32_t *length, int *more) {
    put(length, 0u);
    put(more, 0);
    if (socket <= 0 || !buffer || size == 0) return 0;
    ssize_t n;
    while ((n = recv(socket, buffer, size, 0)) < 0 && errno == EINTR) {
    }
    if (n < 0) return 0;
    put(length, static_cast<uint32_t>(n));
    if (n > 0) put(more, more_data(socket, kMoreMsec) ? 1 : 0);
    return 1;
}

int write_all(GWSOCKET socket, const void *data, uint32_t length, uint32_t *sent) {
    put(sent, 0u);
    if (socket <= 0 || (!data && length > 0)) return 0;
    const char *bytes = static_cast<const char *>(data);
    uint32_t done = 0;
    while (done < length) {
        // MSG_NOSIGNAL: a closed peer answers EPIPE instead of killing the
        // process with SIGPIPE.
        ssize_t n = send(socket, bytes + done, length - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        done += static_cast<uint32_t>(n);
        put(sent, done);
    }
    return 1;
}

int close_socket(GWSOCKET socket) {
    if (socket == 0) return 1;
    shutdown(socket, SHUT_WR);  // fails harmlessly on listeners and reset sockets
    return close(socket) == 0 ? 1 : 0;
}

}  // namespace
}  // namespace gw

using namespace gw;

extern "C" {

// Nothing to start on this system, so 838 (socket layer unavailable) is
// never answered; what remains is checking that the control store channel
// has a port.
GWAPI GWSTATUS GWIPCStartup(void) { return ipc_service_port("GWCSMP") ? GW_OK : GWE_IPC_NO_PORT; }

GWAPI GWSTATUS GWIPCCleanup(void) { return GW_OK; }

GWAPI int GWIPCExists(const char *service, int /*reserved*/) {
    int fd = connect_service(service);
    if (fd < 0) return 0;
    close(fd);
    return 1;
}

GWAPI GWSOCKET GWIPCCreate(const char *service) {
    uint16_t port = ipc_service_port(service);
    if (!port) return 0;
    int fd = new_socket();
    if (fd < 0) return 0;
    // SO_REUSEADDR lets a restarted server bind while connections of its
    // predecessor linger in TIME_WAIT.  It does not let two listeners share
    // the port: a live listener still makes bind or listen fail with
    // EADDRINUSE, which is how a second server finds out.
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback(port);
    for (int attempt = 1;; ++attempt) {
        if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) break;
        if (errno == EADDRINUSE || attempt == kBindAttempts) {
            close(fd);
            return 0;
        }
        timespec pause = {0, kBindRetryMsec * 1000000L};
        nanosleep(&pause, nullptr);
    }
    if (listen(fd, kBacklog) != 0) {
        close(fd);
        return 0;
    }
    return fd;
}

GWAPI GWSOCKET GWIPCWaitForConnection(GWSOCKET listener) {
    if (listener <= 0) return 0;
    int fd = accept_one(listener, true);
    return fd < 0 ? 0 : fd;
}

// Takes a connection only when one is pending.  (Should another thread take
// it between the check and the accept, the accept waits for the next one.)
GWAPI GWSOCKET GWIPCCheckForConnection(GWSOCKET listener) {
    if (listener <= 0) return 0;
    timespec now = {0, 0};
    if (!readable(listener, &now)) return 0;
    int fd = accept_one(listener, false);
    return fd < 0 ? 0 : fd;
}

GWAPI int GWIPCAllowClientConnections(void) { return 1; }
GWAPI int GWIPCSetNoWait(void) { return 1; }
GWAPI int GWIPCFlush(void) { return 1; }

GWAPI int GWIPCPeek(GWSOCKET socket) {
    if (socket <= 0) return 0;
    timespec timeout = {0, kPeekNsec};
    return readable(socket, &timeout) ? 1 : 0;
}

GWAPI GWSOCKET GWIPCOpen(const char *service, int /*reserved*/) {
    int fd = connect_service(service);
    return fd < 0 ? 0 : fd;
}

GWAPI int GWIPCRead(GWSOCKET socket, void *buffer, uint32_t size, uint32_t *length, int *more) {
    return read_once(socket, buffer, size, length, more);
}

GWAPI int GWIPCReadNW(GWSOCKET socket, void *buffer, uint32_t size, uint32_t *length,
                      int *more) {
    return read_once(socket, buffer, size, length, more);
}

GWAPI int GWIPCWrite(GWSOCKET socket, const void *data, uint32_t length, uint32_t *sent) {
    return write_all(socket, data, length, sent);
}

GWAPI int GWIPCWriteNW(GWSOCKET socket, const void *data, uint32_t length, uint32_t *sent) {
    return write_all(socket, data, length, sent);
}

GWAPI int GWIPCTransact(GWSOCKET socket, void *reply, uint32_t replySize, const void *request,
                        uint32_t requestLength, uint32_t *length, int *more) {
    put(length, 0u);
    put(more, 0);
    if (!write_all(socket, request, requestLength, nullptr)) return 0;
    return read_once(socket, reply, replySize, length, more);
}

GWAPI int GWIPCClose(GWSOCKET socket) { return close_socket(socket); }

GWAPI int GWIPCDisconnect(GWSOCKET socket) { return close_socket(socket); }

// Socket 0 is "none": nothing to close (and standard input stays open).
GWAPI int GWIPCShutdown(GWSOCKET socket, const char * /*service*/) {
    if (socket == 0) return 1;
    return close(socket) == 0 ? 1 : 0;
}

}  // extern "C"
