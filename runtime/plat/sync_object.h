// Creating and opening the records of mutexes and events, which differ only
// in their kind, their state and their codes.  A null or empty text names
// no object: create makes one shared only with the processes forked
// afterwards, and open has nothing to open.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gwapi.h"
#include "plat/named_segment.h"

namespace gw {

struct SyncObjectType {
    const SegmentKind &kind;
    size_t stateSize;
    SegmentInit init;  // builds a new object's state from the create call's context
    GWSTATUS createFailure;  // also a name that is too long, on open too
    GWSTATUS openFailure;
};

// The record words are cleared first and hold the object on success.
GWSTATUS sync_object_create(const SyncObjectType &type, const char *text, uint32_t number,
                            void *context, void **handle, uint32_t *serial);
GWSTATUS sync_object_open(const SyncObjectType &type, const char *text, uint32_t number,
                          void **handle, uint32_t *serial);

}  // namespace gw
