// Objects shared between processes by name (mutexes, events): one POSIX
// shared memory segment per object, holding a small header that counts the
// references of all processes, then the object's own state (its payload).
//
// The segment of object N of kind K is "/vesko.K.N" with every byte of N
// outside [A-Za-z0-9._-] written as %XX, so a caller's name can never
// leave the shared memory namespace; names too long for a file name keep
// their first 160 escaped characters followed by '#' and a 64-bit hash of
// the whole name.  The last reference to close removes the name, as a
// Windows object vanishes with its last handle.  See docs/locks.md.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace gw {

struct SharedObject;

struct SegmentName {
    char text[NAME_MAX + 2];  // "/" and a file name
};

// Composes the segment name of the object named by the text and the number
// (see object_name.h); false when the text is null or the object name is
// longer than 260 characters.
bool segment_name(const char *kind, const char *text, uint32_t number, SegmentName &name) noexcept;

// Builds the object's state in a fresh, zero-filled payload; false when it
// cannot.  Runs before any other process can see the object.
using SharedInit = bool (*)(void *payload, void *context);

// Creates the named object, or joins it when it exists (`created` tells
// which; `init` runs only for a new one).  Null on failure.
SharedObject *shared_object_create(const SegmentName &name, size_t payloadSize, SharedInit init,
                                   void *context, bool *created) noexcept;
// Joins an existing object; null when there is none or on failure.
SharedObject *shared_object_open(const SegmentName &name, size_t payloadSize) noexcept;
// An object without a name: shared with the processes forked afterwards.
SharedObject *shared_object_anonymous(size_t payloadSize, SharedInit init, void *context) noexcept;

void *shared_object_payload(const SharedObject *object) noexcept;

// Unmaps the object and drops the reference; the last reference of all
// processes removes the name.  A forked child that closes a handle it
// inherited only unmaps: the reference belongs to the process that took it.
void shared_object_close(SharedObject *object) noexcept;

// Removes the name (a POSIX shared memory name) when it still names the
// segment open as `fd`.  For a segment found on its way out whose closer
// ended before it removed the name: only safe for a caller that holds the
// lock under which closers remove the name, so nobody else can meanwhile
// have removed it and given it to a new segment.
void remove_name_if_same(int fd, const char *name) noexcept;

}  // namespace gw
