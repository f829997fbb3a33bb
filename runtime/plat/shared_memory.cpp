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
// for that flag before touching the count.  A count that has dropped to 0
// marks an object on its way out: it is never counted up again, and a
// creator or opener that meets one starts over.  Because the name of such an
// object stays taken until its last holder removes it, that removal can only
// ever hit this object.
#include "plat/shared_memory.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "core/codes.h"
#include "plat/object_name.h"

namespace gw {
namespace {

constexpr uint32_t kMagic = 0x4D485356;  // "VSHM"
constexpr int kReadyPolls = 2000;        // 1 ms each: how long a creator may take
constexpr int kStartOverLimit = 100;     // objects met on their way out, in a row
constexpr mode_t kObjectMode = 0600;     // the user's own processes

static_assert(std::atomic<uint32_t>::is_always_lock_free,
              "the header's counters are shared between processes");

struct SegmentHeader {
    uint32_t magic;
    uint32_t size;                   // the creator's size, in bytes after the header
    std::atomic<uint32_t> ready;     // set last by the creator
    std::atomic<uint32_t> holders;   // records holding the object; 0 = on its way out
};

// What a record's handle points to; private to the process.
struct ShmHandle {
    int fd;
    SegmentHeader *header;
    void *view;       // the caller's bytes, once mapped
    uint32_t size;
    uint32_t serial;  // also in the record's reserved word
    pid_t owner;      // a forked copy is no holder of its own
    std::string path;
};

// Live handles: a record whose handle is not here (a stale copy, a forged
// pointer) is never dereferenced.
std::mutex g_liveLock;
std::unordered_set<ShmHandle *> g_live;
uint32_t g_serial = 0;

size_t page_size() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

template <typename Pred>
bool poll_until(Pred done) {
    for (int i = 0; i < kReadyPolls; ++i) {
        if (done()) return true;
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return done();
}

void *map_header(int fd) {
    void *p = mmap(nullptr, page_size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// Takes one holder off; the one taking the last removes the name.
void let_go(SegmentHeader *header, const std::string &path) {
    uint32_t count = header->holders.load();
    while (count > 0 && !header->holders.compare_exchange_weak(count, count - 1)) {
    }
    if (count == 1) shm_unlink(path.c_str());
}

enum class Attach { Attached, Gone, TooSmall, Failed };

// Joins the holders of an object somebody else created.
Attach attach(int fd, uint32_t size, SegmentHeader *&header) {
    const off_t page = static_cast<off_t>(page_size());
    struct stat st;
    if (!poll_until([&] { return fstat(fd, &st) == 0 && st.st_size >= page; }))
        return Attach::Failed;
    auto *h = static_cast<SegmentHeader *>(map_header(fd));
    if (!h) return Attach::Failed;
    Attach result = Attach::Failed;
    if (poll_until([&] { return h->ready.load(std::memory_order_acquire) != 0; }) &&
        h->magic == kMagic && fstat(fd, &st) == 0 &&
        st.st_size >= page + static_cast<off_t>(h->size)) {
        if (size > h->size) {
            result = Attach::TooSmall;  // never map past the object's end
        } else {
            uint32_t count = h->holders.load();
            while (count > 0 && !h->holders.compare_exchange_weak(count, count + 1)) {
            }
            result = count == 0 ? Attach::Gone : Attach::Attached;
        }
    }
    if (result != Attach::Attached) {
        munmap(h, page_size());
        return result;
    }
    header = h;
    return result;
}

// Sizes, commits and initialises a freshly created object; false (with the
// name removed again) when it cannot be.  An opener that already waits for
// such an object gives up when `ready` does not come.
bool initialise(int fd, uint32_t size, const std::string &path, SegmentHeader *&header) {
    const off_t total = static_cast<off_t>(page_size()) + size;
    bool ok = ftruncate(fd, total) == 0;
    if (ok) {
        // Commit the pages now, so running out of room fails here instead of
        // as a fault on first touch.  Not every file system can.
        int rc = posix_fallocate(fd, 0, total);
        ok = rc == 0 || rc == EOPNOTSUPP || rc == EINVAL;
    }
    auto *h = ok ? static_cast<SegmentHeader *>(map_header(fd)) : nullptr;
    if (!h) {
        shm_unlink(path.c_str());
        return false;
    }
    h->magic = kMagic;
    h->size = size;
    h->holders.store(1, std::memory_order_relaxed);  // the page starts zeroed
    h->ready.store(1, std::memory_order_release);
    header = h;
    return true;
}

void fill_record(GWSHMEM *memory, int fd, SegmentHeader *header, uint32_t size,
                 const std::string &path) {
    auto *h = new ShmHandle{fd, header, nullptr, size, 0, getpid(), path};
    {
        std::lock_guard<std::mutex> lock(g_liveLock);
        h->serial = ++g_serial;
        g_live.insert(h);
    }
    memory->handle = h;
    memory->size = size;
    memory->address = nullptr;
    memory->reserved = h->serial;
}

// The record's handle when it is live; call with g_liveLock held.
ShmHandle *live_handle(const GWSHMEM *memory) {
    auto *h = static_cast<ShmHandle *>(memory->handle);
    if (!h || g_live.count(h) == 0 || h->serial != memory->reserved) return nullptr;
    return h;
}

void release(ShmHandle *h) {
    if (h->view) munmap(h->view, h->size);
    if (h->owner == getpid()) let_go(h->header, h->path);
    munmap(h->header, page_size());
    close(h->fd);
    delete h;
}

enum class Mode { Create, Open };

// Create and Open share everything but who may create and the codes.
GWSTATUS get_object(Mode mode, uint32_t size, const char *text, uint32_t number,
                    GWSHMEM *memory) {
    const GWSTATUS failure = mode == Mode::Create ? GWE_SHMEM_CREATE : GWE_SHMEM_OPEN;
    if (memory) std::memset(memory, 0, sizeof *memory);
    if (!memory || !text || size == 0) return failure;
    std::string name;
    if (!object_name(text, number, kShmemNameMax, name)) return GWE_SHMEM_CREATE;
    if (name.empty()) return failure;
    const std::string path = shmem_object_path(name);

    for (int round = 0; round < kStartOverLimit; ++round) {
        if (mode == Mode::Create) {
            int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, kObjectMode);
            if (fd >= 0) {
                SegmentHeader *header = nullptr;
                if (!initialise(fd, size, path, header)) {
                    close(fd);
                    return failure;
                }
                fill_record(memory, fd, header, size, path);
                return GW_OK;
            }
            if (errno != EEXIST) return failure;
        }
        int fd = shm_open(path.c_str(), O_RDWR, 0);
        if (fd < 0) {
            if (errno == ENOENT && mode == Mode::Create) continue;  // just went away
            return failure;
        }
        SegmentHeader *header = nullptr;
        Attach result = attach(fd, size, header);
        if (result == Attach::Attached) {
            fill_record(memory, fd, header, size, path);
            return mode == Mode::Create ? GWE_SHMEM_EXISTS : GW_OK;
        }
        close(fd);
        if (result != Attach::Gone) return failure;
        struct timespec pause = {0, 1000000};  // let its last holder remove the name
        nanosleep(&pause, nullptr);
    }
    return failure;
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

GWAPI GWSTATUS GWProcShmemCreate(uint32_t size, const char *name, uint32_t number,
                                 GWSHMEM *memory) {
    return get_object(Mode::Create, size, name, number, memory);
}

GWAPI GWSTATUS GWProcShmemOpen(uint32_t size, const char *name, uint32_t number,
                               GWSHMEM *memory) {
    return get_object(Mode::Open, size, name, number, memory);
}

GWAPI void *GWProcShmemMap(int access, int share, void *, GWSHMEM *memory) {
    if (!memory || access == 0 || share == 0) return nullptr;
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
}

GWAPI GWSTATUS GWProcShmemUnmap(GWSHMEM *memory) {
    if (!memory) return GWE_SHMEM_DESTROY;
    ShmHandle *h = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_liveLock);
        h = live_handle(memory);
        if (h && !h->view) return GW_OK;  // open but not mapped: nothing to undo
        if (h) g_live.erase(h);
    }
    if (h) release(h);
    memory->handle = nullptr;
    memory->address = nullptr;
    return GW_OK;
}

GWAPI GWSTATUS GWProcShmemDestroy(GWSHMEM *memory) {
    if (!memory) return GWE_SHMEM_DESTROY;
    ShmHandle *h = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_liveLock);
        h = live_handle(memory);
        if (h) g_live.erase(h);
    }
    if (h) release(h);
    std::memset(memory, 0, sizeof *memory);
    return GW_OK;
}

GWAPI uint32_t GWProcShmemGetSize(const GWSHMEM *memory) {
    return memory ? memory->size : 0;
}

}  // extern "C"
