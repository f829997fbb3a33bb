// Named shared memory between processes.
//
// An object is a POSIX shared memory object of one header page followed by
// the caller's bytes.  The header counts the records (in all processes) that
// hold the object; the last one to let go removes the name, which gives the
// lifetime of a mapping object that vanishes with its last handle.  The
// header is mapped on its own, so the caller's view starts page-aligned and
// cannot reach the count.
//
// Who creates an object is decided by O_CREAT|O_EXCL.  The creator sizes and
// commits it, fills the header and sets `ready` last; everybody else waits
// for that flag before touching the count.  The count is kept under a robust
// mutex in the header, and the holder that takes it to 0 removes the name
// before it lets the mutex go.  A count of 0 marks an object on its way out:
// it is never counted up again, and a creator or opener that meets one
// starts over.  Such an object whose name is still there under the mutex
// lost its last holder between counting down and removing the name, so the
// one who meets it removes the name in its stead; the name cannot have
// passed to a newer object meanwhile, as only a holder of the mutex removes
// it.
#include "plat/shared_memory.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "core/codes.h"
#include "plat/named_object.h"
#include "plat/object_name.h"
#include "plat/shared_mutex.h"

namespace gw {
namespace {

constexpr uint32_t kMagic = 0x4D485356;  // "VSHM"
constexpr int kReadyPolls = 2000;        // 1 ms each: how long a creator may take
constexpr int kStartOverLimit = 100;     // objects met on their way out, in a row
constexpr mode_t kObjectMode = 0600;     // the user's own processes

static_assert(std::atomic<uint32_t>::is_always_lock_free,
              "the header's ready flag is shared between processes");

size_t page_size() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Takes one holder off; the one taking the last removes the name.
void let_go(ShmemHeader *header, const std::string &path) {
    if (shared_mutex_lock(&header->guard, true) == SharedLock::Failed) return;
    if (header->holders > 0 && --header->holders == 0) shm_unlink(path.c_str());
    pthread_mutex_unlock(&header->guard);
}

// What a record's handle points to; private to the process.  It owns the
// descriptor, the header mapping with the hold counted there, and the view:
// whatever it has is given back when it goes.
struct ShmHandle {
    int fd = -1;
    ShmemHeader *header = nullptr;  // mapped and counted among the holders
    void *view = nullptr;           // the caller's bytes, once mapped
    uint32_t size = 0;
    uint32_t serial = 0;  // also in the record's reserved word
    pid_t owner = 0;      // a forked copy is no holder of its own
    std::string path;

    ShmHandle() = default;
    ShmHandle(const ShmHandle &) = delete;
    ShmHandle &operator=(const ShmHandle &) = delete;
    ~ShmHandle() {
        if (view) munmap(view, size);
        if (header) {
            if (owner == getpid()) let_go(header, path);
            munmap(header, page_size());
        }
        if (fd >= 0) close(fd);
    }
};

// Live handles: a record whose handle is not here (a stale copy, a forged
// pointer) is never dereferenced.
std::mutex g_liveLock;
std::unordered_set<ShmHandle *> g_live;
uint32_t g_serial = 0;

template <typename Pred>
bool poll_until(Pred done) {
    for (int i = 0; i < kReadyPolls; ++i) {
        if (done()) return true;
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return done();
}

ShmemHeader *map_header(int fd) {
    void *p = mmap(nullptr, page_size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<ShmemHeader *>(p);
}

enum class Attach { Attached, Gone, TooSmall, Failed };

// Joins the holders of an object somebody else created: the handle's
// descriptor is open on it; its header is set when this answers Attached.
Attach attach(ShmHandle &handle) {
    const off_t page = static_cast<off_t>(page_size());
    struct stat st;
    if (!poll_until([&] { return fstat(handle.fd, &st) == 0 && st.st_size >= page; }))
        return Attach::Failed;
    ShmemHeader *h = map_header(handle.fd);
    if (!h) return Attach::Failed;
    Attach result = Attach::Failed;
    if (poll_until([&] { return h->ready.load(std::memory_order_acquire) != 0; }) &&
        h->magic == kMagic && fstat(handle.fd, &st) == 0 &&
        st.st_size >= page + static_cast<off_t>(h->size)) {
        if (handle.size > h->size) {
            result = Attach::TooSmall;  // never map past the object's end
        } else if (shared_mutex_lock(&h->guard, true) != SharedLock::Failed) {
            if (h->holders == 0) {
                // On its way out; if its last holder ended before removing
                // the name, remove it in its stead.
                remove_name_if_same(handle.fd, handle.path.c_str());
                result = Attach::Gone;
            } else {
                ++h->holders;
                result = Attach::Attached;
            }
            pthread_mutex_unlock(&h->guard);
        }
    }
    if (result != Attach::Attached) {
        munmap(h, page_size());
        return result;
    }
    handle.header = h;
    return result;
}

// Sizes, commits and initialises the object just created on the handle's
// descriptor; false (with the name removed again) when it cannot be.  An
// opener that already waits for such an object gives up when `ready` does
// not come.
bool initialise(ShmHandle &handle) {
    const off_t total = static_cast<off_t>(page_size()) + handle.size;
    bool ok = ftruncate(handle.fd, total) == 0;
    if (ok) {
        // Commit the pages now, so running out of room fails here instead of
        // as a fault on first touch.  Not every file system can.
        int rc = posix_fallocate(handle.fd, 0, total);
        ok = rc == 0 || rc == EOPNOTSUPP || rc == EINVAL;
    }
    ShmemHeader *h = ok ? map_header(handle.fd) : nullptr;
    if (h && !shared_mutex_init(&h->guard, false)) {
        munmap(h, page_size());
        h = nullptr;
    }
    if (!h) {
        shm_unlink(handle.path.c_str());
        return false;
    }
    h->magic = kMagic;
    h->size = handle.size;
    h->holders = 1;  // the page starts zeroed
    h->ready.store(1, std::memory_order_release);
    handle.header = h;
    return true;
}

enum class Mode { Create, Open };
enum class Outcome { Created, Existed, Failed };

// Creates or joins the object named by the handle's path, leaving the
// handle holding it.
Outcome take_hold(Mode mode, ShmHandle &handle) {
    const char *path = handle.path.c_str();
    for (int round = 0; round < kStartOverLimit; ++round) {
        if (mode == Mode::Create) {
            handle.fd = shm_open(path, O_RDWR | O_CREAT | O_EXCL, kObjectMode);
            if (handle.fd >= 0) return initialise(handle) ? Outcome::Created : Outcome::Failed;
            if (errno != EEXIST) return Outcome::Failed;
        }
        handle.fd = shm_open(path, O_RDWR, 0);
        if (handle.fd < 0) {
            if (errno == ENOENT && mode == Mode::Create) continue;  // just went away
            return Outcome::Failed;
        }
        const Attach result = attach(handle);
        if (result == Attach::Attached) return Outcome::Existed;
        if (result != Attach::Gone) return Outcome::Failed;
        close(handle.fd);
        handle.fd = -1;
        struct timespec pause = {0, 1000000};  // let its last holder remove the name
        nanosleep(&pause, nullptr);
    }
    return Outcome::Failed;
}

// Create and Open share everything but who may create and the codes.
GWSTATUS get_object(Mode mode, uint32_t size, const char *text, uint32_t number,
                    GWSHMEM *memory) {
    const GWSTATUS failure = mode == Mode::Create ? GWE_SHMEM_CREATE : GWE_SHMEM_OPEN;
    if (memory) std::memset(memory, 0, sizeof *memory);
    if (!memory || !text || size == 0) return failure;
    std::string name;
    if (!object_name(text, number, kShmemNameMax, name)) return GWE_SHMEM_CREATE;
    if (name.empty()) return failure;

    // Everything that can fail for want of memory comes before or after the
    // hold is taken, while the handle gives it back should it go.
    auto handle = std::make_unique<ShmHandle>();
    handle->path = shmem_object_path(name);
    handle->size = size;
    handle->owner = getpid();
    const Outcome outcome = take_hold(mode, *handle);
    if (outcome == Outcome::Failed) return failure;
    {
        std::lock_guard<std::mutex> lock(g_liveLock);
        g_live.insert(handle.get());
        handle->serial = ++g_serial;
    }
    memory->size = size;
    memory->reserved = handle->serial;
    memory->handle = handle.release();
    return mode == Mode::Create && outcome == Outcome::Existed ? GWE_SHMEM_EXISTS : GW_OK;
}

// The record's handle when it is live; call with g_liveLock held.
ShmHandle *live_handle(const GWSHMEM *memory) {
    auto *h = static_cast<ShmHandle *>(memory->handle);
    if (!h || g_live.count(h) == 0 || h->serial != memory->reserved) return nullptr;
    return h;
}

}  // namespace

std::string shmem_object_path(const std::string &name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string path = kShmemPrefix;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '_' || c == '-') {
            path += static_cast<char>(c);
        } else {
            path += '%';
            path += kHex[c >> 4];
            path += kHex[c & 0xF];
        }
    }
    return path;
}

}  // namespace gw

using namespace gw;

extern "C" {

// Nothing thrown inside (for want of memory) may cross into the caller.

GWAPI GWSTATUS GWProcShmemCreate(uint32_t size, const char *name, uint32_t number,
                                 GWSHMEM *memory) {
    try {
        return get_object(Mode::Create, size, name, number, memory);
    } catch (...) {
        return GWE_SHMEM_CREATE;  // the record is cleared and nothing is held
    }
}

GWAPI GWSTATUS GWProcShmemOpen(uint32_t size, const char *name, uint32_t number,
                               GWSHMEM *memory) {
    try {
        return get_object(Mode::Open, size, name, number, memory);
    } catch (...) {
        return GWE_SHMEM_OPEN;
    }
}

GWAPI void *GWProcShmemMap(int access, int share, void *, GWSHMEM *memory) {
    if (!memory || access == 0 || share == 0) return nullptr;
    try {
        std::lock_guard<std::mutex> lock(g_liveLock);
        ShmHandle *h = live_handle(memory);
        if (!h) return nullptr;
        if (!h->view) {
            void *p = mmap(nullptr, h->size, PROT_READ | PROT_WRITE, MAP_SHARED, h->fd,
                           static_cast<off_t>(page_size()));
            if (p == MAP_FAILED) return nullptr;
            h->view = p;
        }
        memory->address = h->view;
        return h->view;
    } catch (...) {
        return nullptr;
    }
}

GWAPI GWSTATUS GWProcShmemUnmap(GWSHMEM *memory) {
    if (!memory) return GWE_SHMEM_DESTROY;
    try {
        ShmHandle *h = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_liveLock);
            h = live_handle(memory);
            if (h && !h->view) return GW_OK;  // open but not mapped: nothing to undo
            if (h) g_live.erase(h);
        }
        delete h;
        memory->handle = nullptr;
        memory->address = nullptr;
        return GW_OK;
    } catch (...) {
        return GWE_SHMEM_DESTROY;
    }
}

GWAPI GWSTATUS GWProcShmemDestroy(GWSHMEM *memory) {
    if (!memory) return GWE_SHMEM_DESTROY;
    try {
        ShmHandle *h = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_liveLock);
            h = live_handle(memory);
            if (h) g_live.erase(h);
        }
        delete h;
        std::memset(memory, 0, sizeof *memory);
        return GW_OK;
    } catch (...) {
        return GWE_SHMEM_DESTROY;
    }
}

GWAPI uint32_t GWProcShmemGetSize(const GWSHMEM *memory) {
    return memory ? memory->size : 0;
}

}  // extern "C"
