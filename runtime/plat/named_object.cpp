// Segment life cycle.  Creation is race-free between processes: the one
// whose O_CREAT|O_EXCL succeeds sizes and builds the segment and publishes
// it by setting `ready` last; the others wait for that flag before they
// touch anything else.  References are counted under a robust mutex in the
// header; the closer that takes the count to zero marks the segment dead
// and removes the name while still holding that mutex, so a process that
// opened the name just before sees `dead` and starts over.
#include "plat/named_object.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "plat/object_name.h"
#include "plat/shared_mutex.h"

namespace gw {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr size_t kReadableMax = 200;   // escaped name kept whole up to this length
constexpr size_t kReadableKept = 160;  // and cut to this before the hash beyond it
constexpr mode_t kSegmentMode = 0660;  // owner and group (the umask applies)
constexpr int kPublishPolls = 2000;    // 1 ms apart: how long a creator may take
constexpr int kAttempts = 100;         // rounds against closers removing the name

struct SegmentHeader {
    uint32_t ready;  // 1 once built; stored last, with release order
    uint32_t refs;   // references of all processes (guarded)
    uint32_t dead;   // the name is being removed; joiners start over (guarded)
    pthread_mutex_t guard;
};

constexpr size_t kPayloadOffset = (sizeof(SegmentHeader) + 63) / 64 * 64;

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

void pause_briefly() {
    const timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
}

void *payload_of(SegmentHeader *header) {
    return reinterpret_cast<char *>(header) + kPayloadOffset;
}

}  // namespace

struct SharedObject {
    SegmentHeader *header = nullptr;
    size_t size = 0;
    pid_t owner = 0;  // process holding the reference; 0 for an anonymous object
    SegmentName name = {};
};

namespace {

// Sizes, maps and builds a segment this process has just created.
SegmentHeader *build(int fd, size_t size, SharedInit init, void *context) {
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) return nullptr;
    void *base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) return nullptr;
    auto *header = static_cast<SegmentHeader *>(base);
    if (!shared_mutex_init(&header->guard, false) || (init && !init(payload_of(header), context))) {
        munmap(base, size);
        return nullptr;
    }
    header->refs = 1;
    __atomic_store_n(&header->ready, 1u, __ATOMIC_RELEASE);
    return header;
}

// Maps a segment another process created, once its creator has published it.
SegmentHeader *map_published(int fd, size_t size) {
    struct stat info;
    int polls = 0;
    for (;;) {
        if (fstat(fd, &info) != 0) return nullptr;
        if (static_cast<size_t>(info.st_size) == size) break;
        if (info.st_size != 0 || ++polls > kPublishPolls) return nullptr;  // not ours, or abandoned
        pause_briefly();
    }
    void *base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) return nullptr;
    auto *header = static_cast<SegmentHeader *>(base);
    while (__atomic_load_n(&header->ready, __ATOMIC_ACQUIRE) == 0) {
        if (++polls > kPublishPolls) {
            munmap(base, size);
            return nullptr;
        }
        pause_briefly();
    }
    return header;
}

enum class Join { Joined, Missing, Retry, Failed };

// Maps the existing segment of the name and takes a reference.
Join join(const char *name, size_t size, SegmentHeader **out) {
    const int fd = shm_open(name, O_RDWR, 0);
    if (fd < 0) return errno == ENOENT ? Join::Missing : Join::Failed;
    Join result = Join::Failed;
    SegmentHeader *header = map_published(fd, size);
    if (header && shared_mutex_lock(&header->guard, true) != SharedLock::Failed) {
        if (header->dead) {
            // Its closer ended between marking it dead and removing the
            // name, or the name is gone already (or names a newer segment).
            remove_name_if_same(fd, name);
            result = Join::Retry;
        } else {
            ++header->refs;
            result = Join::Joined;
        }
        pthread_mutex_unlock(&header->guard);
    }
    close(fd);
    if (result == Join::Joined) {
        *out = header;
    } else if (header) {
        munmap(header, size);
    }
    return result;
}

void drop_reference(SegmentHeader *header, const char *name) {
    if (shared_mutex_lock(&header->guard, true) == SharedLock::Failed) return;
    if (header->refs > 0 && --header->refs == 0) {
        header->dead = 1;
        shm_unlink(name);
    }
    pthread_mutex_unlock(&header->guard);
}

// Creates (create = true) or joins the segment; the object is filled on success.
bool attach(SharedObject &object, bool create, SharedInit init, void *context, bool *created) {
    const char *name = object.name.text;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (create) {
            const int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL, kSegmentMode);
            if (fd >= 0) {
                object.header = build(fd, object.size, init, context);
                close(fd);
                if (!object.header) shm_unlink(name);
                *created = true;
                return object.header != nullptr;
            }
            if (errno != EEXIST) return false;
        }
        switch (join(name, object.size, &object.header)) {
        case Join::Joined:
            if (created) *created = false;
            return true;
        case Join::Missing:
            if (!create) return false;
            break;  // its last user removed it meanwhile: create it anew
        case Join::Retry:
            break;
        case Join::Failed:
            return false;
        }
    }
    return false;
}

SharedObject *named(const SegmentName &name, size_t payloadSize, bool create, SharedInit init,
                    void *context, bool *created) {
    // The handle exists before the object does, so a built object never has
    // to be torn down for want of memory (its state may already be in use).
    auto *object = new (std::nothrow) SharedObject;
    if (!object) return nullptr;
    object->size = kPayloadOffset + payloadSize;
    object->owner = getpid();
    object->name = name;
    if (!attach(*object, create, init, context, created)) {
        delete object;
        return nullptr;
    }
    return object;
}

}  // namespace

bool segment_name(const char *kind, const char *text, uint32_t number, SegmentName &name) noexcept {
    try {
        std::string objectName;
        if (!object_name(text, number, kObjectNameMax, objectName)) return false;
        std::string escaped;
        for (unsigned char c : objectName) {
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
            const uint64_t hash = fnv1a(objectName);
            escaped.resize(kReadableKept);
            escaped += '#';
            for (int shift = 60; shift >= 0; shift -= 4) escaped += kHex[(hash >> shift) & 15];
        }
        const std::string segment = std::string("/vesko.") + kind + "." + escaped;
        if (segment.size() >= sizeof name.text) return false;
        std::memcpy(name.text, segment.c_str(), segment.size() + 1);
        return true;
    } catch (...) {
        return false;
    }
}

void remove_name_if_same(int fd, const char *name) noexcept {
    const int named = shm_open(name, O_RDONLY, 0);
    if (named < 0) return;
    struct stat mine, current;
    if (fstat(fd, &mine) == 0 && fstat(named, &current) == 0 && mine.st_dev == current.st_dev &&
        mine.st_ino == current.st_ino)
        shm_unlink(name);
    close(named);
}

SharedObject *shared_object_create(const SegmentName &name, size_t payloadSize, SharedInit init,
                                   void *context, bool *created) noexcept {
    bool ignored = false;
    return named(name, payloadSize, true, init, context, created ? created : &ignored);
}

SharedObject *shared_object_open(const SegmentName &name, size_t payloadSize) noexcept {
    return named(name, payloadSize, false, nullptr, nullptr, nullptr);
}

SharedObject *shared_object_anonymous(size_t payloadSize, SharedInit init, void *context) noexcept {
    auto *object = new (std::nothrow) SharedObject;
    if (!object) return nullptr;
    object->size = kPayloadOffset + payloadSize;
    void *base =
        mmap(nullptr, object->size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        delete object;
        return nullptr;
    }
    object->header = static_cast<SegmentHeader *>(base);
    if (init && !init(payload_of(object->header), context)) {
        munmap(base, object->size);
        delete object;
        return nullptr;
    }
    object->header->ready = 1;
    return object;
}

void *shared_object_payload(const SharedObject *object) noexcept {
    return object ? payload_of(object->header) : nullptr;
}

void shared_object_close(SharedObject *object) noexcept {
    if (!object) return;
    if (object->owner != 0 && object->owner == getpid())
        drop_reference(object->header, object->name.text);
    munmap(object->header, object->size);
    delete object;
}

}  // namespace gw
