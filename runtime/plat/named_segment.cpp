// Segment life cycle.
//
// Between processes: O_CREAT|O_EXCL decides the creator, which sizes and
// commits the segment, builds the object and sets `ready` last; everybody
// else waits for that flag before touching anything else.  The processes
// holding a segment are counted under a robust mutex in the header, and the
// one that takes the count to 0 marks the segment dead and removes the name
// while it still holds that mutex, so a process that opened the name just
// before sees `dead` and starts over.  Such a segment whose name is still
// there under the mutex lost its last holder between the two steps; whoever
// meets it removes the name in its stead.
//
// Within a process: one mapping per name, kept in a table under one lock
// with the count of records holding it and of uses in progress.  A forked
// child inherits the table; the reference a segment stands for belongs to
// the process that took it, so the child's closing of an inherited record
// only unmaps.
#include "plat/named_segment.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "plat/cancel.h"
#include "plat/descriptor.h"
#include "plat/shared_mutex.h"

namespace gw {

const SegmentKind kMutexSegment = {"mtx", 0x5854554D, true};   // "MUTX"
const SegmentKind kEventSegment = {"evt", 0x544E5645, true};   // "EVNT"
const SegmentKind kShmemSegment = {"shm", 0x4D485356, false};  // "VSHM"

namespace {

constexpr mode_t kSegmentMode = 0600;  // the user's own processes
constexpr int kPublishPolls = 2000;    // 1 ms apart: how long a creator may take
constexpr int kStartOverLimit = 100;   // segments met on their way out, in a row
constexpr size_t kReadableMax = 200;   // escaped name kept whole up to this length
constexpr size_t kReadableKept = 160;  // and cut to this before the hash beyond it
constexpr char kHex[] = "0123456789ABCDEF";

static_assert(std::atomic<uint32_t>::is_always_lock_free,
              "the header's ready flag is shared between processes");

size_t page_size() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void *payload_of(SegmentHeader *header) {
    return reinterpret_cast<char *>(header) + page_size();
}

bool plain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-';
}

uint64_t fnv1a(const std::string &text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Takes the process's reference off; the last one removes the name.
void drop_reference(SegmentHeader *header, const char *path) {
    if (shared_mutex_lock(&header->guard, true) == SharedLock::Failed) return;
    if (header->refs > 0 && --header->refs == 0) {
        header->dead = 1;
        shm_unlink(path);
    }
    pthread_mutex_unlock(&header->guard);
}

// A process's view of one segment.  Whatever it has is given back when it
// goes: the mapping, and the reference when this process took it.
struct Segment {
    std::string path;  // empty for an anonymous segment
    SegmentHeader *header = nullptr;
    size_t mapped = 0;
    pid_t owner = 0;  // process holding the reference; 0: none taken
    uint32_t holds = 0;  // records of this process (table lock)
    uint32_t pins = 0;   // uses in progress, and the keep (table lock)
    bool kept = false;   // see SegmentUse::keep_mapped (table lock)

    Segment() = default;
    Segment(const Segment &) = delete;
    Segment &operator=(const Segment &) = delete;
    ~Segment() {
        if (!header) return;
        if (owner != 0 && owner == getpid()) drop_reference(header, path.c_str());
        munmap(header, mapped);
    }
};

struct Table {
    std::mutex lock;
    std::unordered_map<std::string, Segment *> byPath;  // named segments of this process
    std::unordered_map<uint32_t, Segment *> holds;      // serial -> segment
    uint32_t lastSerial = 0;
};

Table &table() {
    // Never destroyed: records may be closed while the process exits.
    static Table *const instance = [] {
        auto *t = new Table;
        // A child forked while another thread held the lock would never get it.
        pthread_atfork([] { table().lock.lock(); }, [] { table().lock.unlock(); },
                       [] { table().lock.unlock(); });
        return t;
    }();
    return *instance;
}

// Ends a segment that nothing holds or uses any more; table lock held.
void retire(Table &t, Segment *segment) {
    auto it = t.byPath.find(segment->path);
    if (it != t.byPath.end() && it->second == segment) t.byPath.erase(it);
    delete segment;
}

Segment *held_segment(Table &t, void *handle, uint32_t serial) {
    if (!handle) return nullptr;
    auto it = t.holds.find(serial);
    return it != t.holds.end() && it->second == handle ? it->second : nullptr;
}

uint32_t next_serial(Table &t) {
    uint32_t next = t.lastSerial;
    do {
        ++next;
    } while (next == 0 || t.holds.count(next) != 0);
    t.lastSerial = next;
    return next;
}

// Records one more hold on the segment in the record words; table lock held.
// Throws (for want of memory) before it changes anything.
void add_hold(Table &t, Segment *segment, void **handle, uint32_t *serial) {
    const uint32_t next = next_serial(t);
    t.holds.emplace(next, segment);
    ++segment->holds;
    *handle = segment;
    *serial = next;
}

// Room in the tables for a segment new to this process, made before its
// object is held, so that nothing can fail once it is (a failure then
// would have to tear down an object whose state may already be in use).
// Taken back unless the segment is filled in.
class Room {
public:
    // `path` is null for an anonymous segment.
    Room(Table &t, const std::string *path) : t_(t) {
        t.holds.reserve(t.holds.size() + 1);
        serial_ = next_serial(t);
        holdSlot_ = t.holds.emplace(serial_, nullptr).first;
        if (!path) return;
        try {
            t.byPath.reserve(t.byPath.size() + 1);
            auto slot = t.byPath.emplace(*path, nullptr);
            pathSlot_ = slot.first;
            addedPath_ = slot.second;
            previous_ = slot.second ? nullptr : slot.first->second;
            hasPath_ = true;
        } catch (...) {
            t.holds.erase(holdSlot_);
            throw;
        }
    }
    ~Room() {
        if (filled_) return;
        t_.holds.erase(holdSlot_);
        if (addedPath_) {
            t_.byPath.erase(pathSlot_);
        } else if (hasPath_) {
            pathSlot_->second = previous_;
        }
    }
    Room(const Room &) = delete;
    Room &operator=(const Room &) = delete;

    void fill(Segment *segment, void **handle, uint32_t *serial) {
        if (hasPath_) pathSlot_->second = segment;
        holdSlot_->second = segment;
        segment->holds = 1;
        *handle = segment;
        *serial = serial_;
        filled_ = true;
    }

private:
    Table &t_;
    std::unordered_map<std::string, Segment *>::iterator pathSlot_;
    std::unordered_map<uint32_t, Segment *>::iterator holdSlot_;
    Segment *previous_ = nullptr;  // an inherited segment the path named
    uint32_t serial_ = 0;
    bool hasPath_ = false;
    bool addedPath_ = false;
    bool filled_ = false;
};

class Mapping {
public:
    Mapping(void *base, size_t size) : base_(base == MAP_FAILED ? nullptr : base), size_(size) {}
    ~Mapping() {
        if (base_) munmap(base_, size_);
    }
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;
    SegmentHeader *header() const { return static_cast<SegmentHeader *>(base_); }
    void *release() {
        void *base = base_;
        base_ = nullptr;
        return base;
    }

private:
    void *base_;
    size_t size_;
};

template <typename Done>
bool poll_until(const CancelOff &cancel, Done done) {
    for (int i = 0; i < kPublishPolls; ++i) {
        if (done()) return true;
        cancel.pause_a_millisecond();
    }
    return done();
}

// Sizes, commits and builds a segment this process has just created; the
// name is removed again when it cannot be.
bool build(Segment &segment, int fd, const SegmentKind &kind, size_t size, SegmentInit init,
           void *context) {
    const size_t total = page_size() + size;
    bool ok = ftruncate(fd, static_cast<off_t>(total)) == 0;
    if (ok) {
        // Commit the pages now, so running out of room fails here instead of
        // as a fault on first touch.  Not every file system can.
        const int rc = posix_fallocate(fd, 0, static_cast<off_t>(total));
        ok = rc == 0 || rc == EOPNOTSUPP || rc == EINVAL;
    }
    Mapping mapping(ok ? mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED,
                    total);
    SegmentHeader *header = mapping.header();
    if (!header || !shared_mutex_init(&header->guard, false) ||
        (init && !init(payload_of(header), context))) {
        shm_unlink(segment.path.c_str());
        return false;
    }
    header->magic = kind.magic;
    header->payloadSize = size;
    header->refs = 1;
    header->ready.store(1, std::memory_order_release);
    segment.header = static_cast<SegmentHeader *>(mapping.release());
    segment.mapped = total;
    segment.owner = getpid();
    return true;
}

enum class Join { Joined, Gone, TooSmall, Failed };

bool fits(const SegmentKind &kind, uint64_t existing, size_t asked) {
    return kind.exactSize ? existing == asked : asked <= existing;
}

// Joins the holders of a segment somebody else created, open as `fd`.
Join join(Segment &segment, int fd, const SegmentKind &kind, size_t size,
          const CancelOff &cancel) {
    const off_t page = static_cast<off_t>(page_size());
    struct stat st;
    if (!poll_until(cancel, [&] { return fstat(fd, &st) == 0 && st.st_size >= page; }))
        return Join::Failed;  // not built in time: its creator died or hangs
    const size_t total = static_cast<size_t>(st.st_size);
    Mapping mapping(mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), total);
    SegmentHeader *header = mapping.header();
    if (!header ||
        !poll_until(cancel, [&] { return header->ready.load(std::memory_order_acquire) != 0; }) ||
        header->magic != kind.magic || header->payloadSize != total - page_size())
        return Join::Failed;
    if (shared_mutex_lock(&header->guard, true) == SharedLock::Failed) return Join::Failed;
    Join result;
    if (header->dead) {
        remove_name_if_same(fd, segment.path.c_str());
        result = Join::Gone;
    } else if (!fits(kind, header->payloadSize, size)) {
        result = Join::TooSmall;  // never map past the object's end
    } else {
        ++header->refs;
        result = Join::Joined;
    }
    pthread_mutex_unlock(&header->guard);
    if (result == Join::Joined) {
        segment.header = static_cast<SegmentHeader *>(mapping.release());
        segment.mapped = total;
        segment.owner = getpid();
    }
    return result;
}

// Creates or joins the segment named by segment.path across processes.
SegmentResult attach(Segment &segment, const SegmentKind &kind, bool create, size_t size,
                     SegmentInit init, void *context, const CancelOff &cancel) {
    const char *path = segment.path.c_str();
    for (int round = 0; round < kStartOverLimit; ++round) {
        if (create) {
            Descriptor fresh(shm_open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kSegmentMode));
            if (fresh.get() >= 0)
                return build(segment, fresh.get(), kind, size, init, context)
                           ? SegmentResult::Created
                           : SegmentResult::Failed;
            if (errno != EEXIST) return SegmentResult::Failed;
        }
        Descriptor existing(shm_open(path, O_RDWR | O_CLOEXEC, 0));
        if (existing.get() < 0) {
            if (errno != ENOENT) return SegmentResult::Failed;
            if (!create) return SegmentResult::Missing;
            continue;  // its last holder removed it meanwhile: create it anew
        }
        switch (join(segment, existing.get(), kind, size, cancel)) {
        case Join::Joined:
            return SegmentResult::Joined;
        case Join::TooSmall:
            return SegmentResult::TooSmall;
        case Join::Failed:
            return SegmentResult::Failed;
        case Join::Gone:
            cancel.pause_a_millisecond();  // let its last holder finish
            break;
        }
    }
    return SegmentResult::Failed;
}

SegmentResult take(const SegmentKind &kind, const std::string &name, size_t size, bool create,
                   SegmentInit init, void *context, void **handle, uint32_t *serial) {
    CancelOff cancel;
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    const std::string path = segment_path(kind, name);
    auto known = t.byPath.find(path);
    if (known != t.byPath.end() && known->second->owner == getpid()) {
        Segment *segment = known->second;
        if (!fits(kind, segment->header->payloadSize, size)) return SegmentResult::TooSmall;
        add_hold(t, segment, handle, serial);
        return SegmentResult::Joined;
    }
    auto segment = std::make_unique<Segment>();
    segment->path = path;
    Room room(t, &path);
    const SegmentResult result = attach(*segment, kind, create, size, init, context, cancel);
    if (result != SegmentResult::Created && result != SegmentResult::Joined) return result;
    room.fill(segment.release(), handle, serial);
    return result;
}

}  // namespace

std::string segment_path(const SegmentKind &kind, const std::string &name) {
    std::string escaped;
    for (unsigned char c : name) {
        if (plain(c)) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    if (escaped.size() > kReadableMax) {
        // '#' never occurs in an escaped name, so no name maps onto a hashed one.
        const uint64_t hash = fnv1a(name);
        escaped.resize(kReadableKept);
        escaped += '#';
        for (int shift = 60; shift >= 0; shift -= 4) escaped += kHex[(hash >> shift) & 15];
    }
    return std::string("/vesko.") + kind.tag + "." + escaped;
}

SegmentResult segment_create(const SegmentKind &kind, const std::string &name, size_t size,
                             SegmentInit init, void *context, void **handle, uint32_t *serial) {
    return take(kind, name, size, true, init, context, handle, serial);
}

SegmentResult segment_open(const SegmentKind &kind, const std::string &name, size_t size,
                           void **handle, uint32_t *serial) {
    return take(kind, name, size, false, nullptr, nullptr, handle, serial);
}

SegmentResult segment_anonymous(size_t size, SegmentInit init, void *context, void **handle,
                                uint32_t *serial) {
    CancelOff cancel;
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    auto segment = std::make_unique<Segment>();
    Room room(t, nullptr);
    const size_t total = page_size() + size;
    Mapping mapping(
        mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0), total);
    SegmentHeader *header = mapping.header();
    if (!header || (init && !init(payload_of(header), context))) return SegmentResult::Failed;
    header->payloadSize = size;
    header->ready.store(1, std::memory_order_release);
    segment->header = static_cast<SegmentHeader *>(mapping.release());
    segment->mapped = total;
    room.fill(segment.release(), handle, serial);
    return SegmentResult::Created;
}

void segment_close(void **handle, uint32_t *serial) {
    CancelOff cancel;
    Table &t = table();
    {
        std::lock_guard<std::mutex> lock(t.lock);
        if (Segment *segment = held_segment(t, *handle, *serial)) {
            t.holds.erase(*serial);
            if (--segment->holds == 0 && segment->pins == 0) retire(t, segment);
        }
    }
    *handle = nullptr;
    *serial = 0;
}

SegmentUse::SegmentUse(void *handle, uint32_t serial) {
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    Segment *segment = held_segment(t, handle, serial);
    if (!segment) return;
    ++segment->pins;
    segment_ = segment;
    payload_ = payload_of(segment->header);
    size_ = static_cast<size_t>(segment->header->payloadSize);
}

SegmentUse::~SegmentUse() {
    if (!segment_) return;
    CancelOff cancel;
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    auto *segment = static_cast<Segment *>(segment_);
    if (--segment->pins == 0 && segment->holds == 0) retire(t, segment);
}

void SegmentUse::keep_mapped(bool keep) const {
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    auto *segment = static_cast<Segment *>(segment_);
    if (segment->kept == keep) return;
    segment->kept = keep;
    // This use pins it too, so the mapping cannot go here.
    keep ? ++segment->pins : --segment->pins;
}

bool SegmentUse::last_hold() const {
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    return static_cast<Segment *>(segment_)->holds == 1;
}

void remove_name_if_same(int fd, const char *path) {
    const int named = shm_open(path, O_RDONLY | O_CLOEXEC, 0);
    if (named < 0) return;
    struct stat mine, current;
    if (fstat(fd, &mine) == 0 && fstat(named, &current) == 0 && mine.st_dev == current.st_dev &&
        mine.st_ino == current.st_ino)
        shm_unlink(path);
    close(named);
}

}  // namespace gw
