/*
 * Keeps one counted shared memory record per table path, so that processes loading the same file
 * agree on a name for it. The path's hash gives a run of candidate slots; acquiring first searches
 * all of them for the path and only then creates a record in a free one. Each look, creation or
 * count change runs under that slot's named mutex, which is released between slots and between the
 * two passes. Releasing lowers the count and unlinks the object when it reaches zero.
 */
#include "shared_registry.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "named_mutex.h"

namespace xs {
namespace {

// Content of a registry object.  The holder count is changed only under
// the slot's mutex.
struct Record {
    char path[kRegistryPathSize];
    uint32_t holders;
};

std::string object_name(const std::string &name) { return "/" + name; }

bool holds_path(const Record *record, const char *path) {
    return strncmp(record->path, path, kRegistryPathSize) == 0;
}

// Maps an existing registry object; kMappingMissing when there is none,
// kMappingOtherFile when it holds another path (or is not a whole record).
Status open_record(const std::string &name, const char *path, Record *&record) {
    record = nullptr;
    const int fd = shm_open(object_name(name).c_str(), O_RDWR | O_CLOEXEC, 0);
    // Only a missing object makes the slot free; any other failure, such as denied access, reports
    // it as taken so that the search moves on.
    if (fd < 0) return errno == ENOENT ? kMappingMissing : kMappingOtherFile;
    struct stat st;
    // The size is checked before mapping because touching a mapped page beyond the object's end
    // would raise SIGBUS.
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(Record))) {
        ::close(fd);
        return kMappingOtherFile;
    }
    void *view = mmap(nullptr, sizeof(Record), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) return kMappingOtherFile;
    Record *found = static_cast<Record *>(view);
    if (!holds_path(found, path)) {
        munmap(view, sizeof(Record));
        return kMappingOtherFile;
    }
    record = found;
    return kOk;
}

// Creates the registry object holding the path; kMappingCreated on success.
// An object that appeared meanwhile is opened instead.
Status create_record(const std::string &name, const char *path, Record *&record) {
    record = nullptr;
    const std::string object = object_name(name);
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return open_record(name, path, record);
        return kNoMemory;
    }
    // The mode given to shm_open is cut by the umask; setting it again lets processes of other
    // users open the object for writing.
    fchmod(fd, 0666);
    void *view = MAP_FAILED;
    // Growing the new object fills it with zeros, which gives a holder count of 0 and a terminator
    // after the longest path copied below.
    if (ftruncate(fd, sizeof(Record)) == 0)
        view = mmap(nullptr, sizeof(Record), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) {
        // Without the unlink, an empty object would stay behind and open_record would report the
        // slot as taken.
        shm_unlink(object.c_str());
        return kNoMemory;
    }
    record = static_cast<Record *>(view);
    strncpy(record->path, path, kRegistryPathSize - 1);
    return kMappingCreated;
}

// Runs one step of the protocol on a slot under the slot's mutex.
template <typename Step>
Status under_slot_mutex(const std::string &name, Step step) {
    NamedMutex mutex;
    Status status = mutex.open(registry_mutex_name(name));
    if (status != kOk) return status;
    // Declared after the mutex, so it is destroyed first: the lock is released before the mutex
    // object goes away, and after the step has run.
    NamedLock lock(mutex);
    if (lock.status() != kOk) return lock.status();
    return step();
}

}  // namespace

uint32_t path_hash(const char *path) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(path);
    if (!*p) return 0;
    uint32_t h = *p;
    // The first byte enters twice: "A" (65) gives 65 * 511 + 65 = 33280, or 8200 in hexadecimal.
    // Arithmetic wraps at 32 bits.
    for (; *p; ++p) h = h * 511u + *p;
    return h;
}

std::string registry_name(uint32_t hash, int slot) {
    char name[32];
    // The sum wraps as well, so slot 1 of hash FFFFFFFF is named with 00000000.
    snprintf(name, sizeof name, "-VSKCS-%08X-MEM9", static_cast<unsigned>(hash + slot));
    return name;
}

std::string registry_mutex_name(const std::string &registryName) { return "XSTXT9" + registryName; }

std::string data_name(const std::string &registryName) {
    const std::size_t suffix = registryName.rfind('-');
    return registryName.substr(0, suffix) + "-TLB9";
}

Status registry_acquire(const char *path, RegistryEntry &entry) {
    entry = RegistryEntry();
    if (strlen(path) >= kRegistryPathSize) return kNoMemory;
    const uint32_t hash = path_hash(path);
    // Filled for every slot by the time the second pass starts, since any other outcome of the
    // first pass returns.
    Status state[kRegistrySlots];

    // Look for the path's own entry.
    for (int slot = 0; slot < kRegistrySlots; ++slot) {
        const std::string name = registry_name(hash, slot);
        Record *record = nullptr;
        const Status status = under_slot_mutex(name, [&] {
            Status found = open_record(name, path, record);
            if (found == kOk) ++record->holders;
            return found;
        });
        if (status == kOk) {
            entry.name = name;
            entry.view = record;
            entry.slot = slot;
            entry.existed = true;
            entry.owner = getpid();
            return kOk;
        }
        if (status != kMappingMissing && status != kMappingOtherFile) return status;
        state[slot] = status;
    }

    // Register it in the first slot not taken by another file.
    for (int slot = 0; slot < kRegistrySlots; ++slot) {
        // All slots were searched first because the path may sit in slot 1 while slot 0 has since
        // become free; registering in slot 0 at once would give one file two names.
        if (state[slot] == kMappingOtherFile) continue;
        const std::string name = registry_name(hash, slot);
        Record *record = nullptr;
        const Status status = under_slot_mutex(name, [&] {
            Status made = create_record(name, path, record);
            // The record is set both when it was created here and when another process registered
            // the same path between the passes; either way this process must be counted.
            if (record) ++record->holders;
            return made;
        });
        if (status == kOk || status == kMappingCreated) {
            entry.name = name;
            entry.view = record;
            entry.slot = slot;
            entry.existed = status == kOk;
            entry.owner = getpid();
            return kOk;
        }
        // A slot taken meanwhile by another path, or one that could not be created, just leads to
        // the next slot; mutex failures end the search.
        if (status == kMutexCreate || status == kMutex) return status;
    }
    return kNoMemory;
}

Status registry_release(RegistryEntry &entry) {
    if (!entry.view) return kOk;
    Record *record = static_cast<Record *>(entry.view);
    const std::string name = entry.name;
    // After a fork the process id differs from the recorded owner, so the child drops its mapping
    // and leaves the parent's count alone.
    if (entry.owner != getpid()) {
        const bool unmapped = munmap(entry.view, sizeof(Record)) == 0;
        entry = RegistryEntry();
        return unmapped ? kOk : kUnmap;
    }
    const Status status = under_slot_mutex(name, [&] {
        // The guard keeps an unsigned count of 0 from wrapping to 4294967295, which would keep the
        // object forever.
        if (record->holders > 0) --record->holders;
        // Unlinking removes only the name; this mapping stays valid until the munmap below.
        if (record->holders == 0) shm_unlink(object_name(name).c_str());
        return kOk;
    });
    // The view is unmapped even when the mutex failed and the count could not be lowered; the
    // mutex status is then the one reported.
    const bool unmapped = munmap(entry.view, sizeof(Record)) == 0;
    entry = RegistryEntry();
    if (status != kOk) return status;
    return unmapped ? kOk : kUnmap;
}

}  // namespace xs
