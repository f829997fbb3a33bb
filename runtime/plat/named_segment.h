// Named segments: the one way objects are shared between processes by name
// (mutexes, events, read/write locks, shared memory).
//
// A segment is a POSIX shared memory object: one header page that counts
// the processes holding it, then the object's own bytes (its payload),
// page-aligned.  A process maps each segment once, however many records it
// opens on it; the mapping counts those records (holds) and the uses in
// progress (pins), and goes only when both are 0, so no thread can be left
// waiting or holding a lock in memory that was unmapped under it.  The last
// process to let go removes the name, as a Windows object vanishes with its
// last handle.  See docs/locks.md.
//
// A record refers to its hold through two words: the process's segment
// (`handle`) and a serial number (`serial`) that ties the record to the hold,
// so a stale or copied record is refused instead of touching freed state.
//
// Thread cancellation: the calls here keep it off while they keep books and
// act on it only while they wait for another process's creator, unwinding
// everything they took.  They are not noexcept for that reason; entry points
// run them under guarded().
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace gw {

// What kind of object a segment holds; each kind has a name space of its own.
struct SegmentKind {
    const char *tag;  // "mtx", "evt", "shm": the segment is "/vesko.<tag>.<name>"
    uint32_t magic;   // marks a built segment of this kind
    bool exactSize;   // joiners ask for the creator's size (else for at most that)
};

extern const SegmentKind kMutexSegment;
extern const SegmentKind kEventSegment;
extern const SegmentKind kShmemSegment;

// The header page of a segment.  Only the creator writes it before `ready`;
// afterwards `refs` and `dead` are read and written under `guard` alone.
struct SegmentHeader {
    uint32_t magic;
    std::atomic<uint32_t> ready;  // set last by the creator
    uint32_t refs;                // processes holding the segment
    uint32_t dead;                // the name is being removed: joiners start over
    uint64_t payloadSize;         // bytes after the header page
    pthread_mutex_t guard;        // robust: a process that ends holding it leaves it to the next
};

// The shared memory name of the object: "/vesko.<tag>." followed by the
// object name with every byte outside [A-Za-z0-9._-] written as %XX, so a
// name can never leave the namespace and distinct names stay distinct.  An
// escaped name longer than 200 characters keeps its first 160, then '#' and
// a 64-bit hash of the whole name.
std::string segment_path(const SegmentKind &kind, const std::string &name);

// Builds the object's state in a fresh, zero-filled payload before anybody
// else can see it; false when it cannot.
using SegmentInit = bool (*)(void *payload, void *context);

enum class SegmentResult {
    Created,  // a new object
    Joined,   // an existing one
    Missing,  // (open) no object of that name
    TooSmall, // the existing object is smaller than asked for (or of another size)
    Failed,
};

// Creates the named object, or joins it when it exists (`init` runs only for
// a new one).  On Created or Joined the record words hold the new hold;
// otherwise they are left alone.
SegmentResult segment_create(const SegmentKind &kind, const std::string &name, size_t size,
                             SegmentInit init, void *context, void **handle, uint32_t *serial);
// Joins an existing object.
SegmentResult segment_open(const SegmentKind &kind, const std::string &name, size_t size,
                           void **handle, uint32_t *serial);
// An object without a name, shared with the processes forked afterwards.
SegmentResult segment_anonymous(size_t size, SegmentInit init, void *context, void **handle,
                                uint32_t *serial);

// Gives up the record's hold and clears both words; a record that holds
// nothing (cleared, closed already, a stale copy) is only cleared.  The
// mapping goes with the process's last hold, once nothing pins it.
void segment_close(void **handle, uint32_t *serial);

// The record's object while it is in use: the mapping stays in place while
// this lives.  Empty when the record holds nothing.
class SegmentUse {
public:
    SegmentUse(void *handle, uint32_t serial);
    ~SegmentUse();
    SegmentUse(const SegmentUse &) = delete;
    SegmentUse &operator=(const SegmentUse &) = delete;

    explicit operator bool() const { return payload_ != nullptr; }
    void *payload() const { return payload_; }
    size_t size() const { return size_; }

    // Keeps the mapping in place beyond this use, or lets it go again: for
    // state the system keeps by address, such as a robust mutex a thread of
    // this process holds.  One such keep per segment; setting it twice is
    // the same as once.
    void keep_mapped(bool keep) const;
    // Whether closing this record gives up the process's last hold.
    bool last_hold() const;

private:
    void *segment_ = nullptr;
    void *payload_ = nullptr;
    size_t size_ = 0;
};

// Removes the name when it still names the segment open as `fd`: for a
// segment whose last holder ended between marking it dead and removing the
// name.  Only safe under the segment's guard (only its holder removes names).
void remove_name_if_same(int fd, const char *path);

}  // namespace gw
