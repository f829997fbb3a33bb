// A file descriptor closed when it goes out of scope, also when thread
// cancellation unwinds the scope.
#pragma once

#include <errno.h>
#include <unistd.h>

#include "plat/cancel.h"

namespace gw {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ < 0) return;
        CancelOff off;
        ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd_; }
    // Closes now: 0, or the errno of a failed close.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : (errno ? errno : EIO);
    }

private:
    int fd_;
};

}  // namespace gw
