// Named shared memory between processes: the caller's bytes are the payload
// of a named segment (see named_segment.h), page-aligned after its header.
//
// Create and Open hold the object; Map answers the address of its bytes in
// this process (one mapping per object per process, however many records
// hold it); Unmap of a mapped record, and Destroy, give the hold up.  The
// object goes when the last record holding it, in any process, lets go.
#include <cstring>
#include <string>

#include "common/codes.h"
#include "plat/guard.h"
#include "plat/named_segment.h"
#include "plat/object_name.h"

namespace gw {
namespace {

enum class Mode { Create, Open };

// Create and Open share everything but who may create and the codes.
GWSTATUS get_object(Mode mode, uint32_t size, const char *text, uint32_t number,
                    GWSHMEM *memory) {
    const GWSTATUS failure = mode == Mode::Create ? GWE_SHMEM_CREATE : GWE_SHMEM_OPEN;
    if (memory) std::memset(memory, 0, sizeof *memory);
    if (!memory || !text || size == 0) return failure;
    return guarded(failure, [&] {
        std::string name;
        if (!object_name(text, number, kShmemNameMax, name)) return GWE_SHMEM_CREATE;
        // An empty name would be one object shared by every caller that meant "no name".
        if (name.empty()) return failure;
        const SegmentResult result =
            mode == Mode::Create
                ? segment_create(kShmemSegment, name, size, nullptr, nullptr, &memory->handle,
                                 &memory->reserved)
                : segment_open(kShmemSegment, name, size, &memory->handle, &memory->reserved);
        switch (result) {
        case SegmentResult::Created:
            break;
        case SegmentResult::Joined:
            if (mode == Mode::Create) {
                memory->size = size;
                return GWE_SHMEM_EXISTS;  // the record holds the existing object
            }
            break;
        default:
            return failure;
        }
        memory->size = size;
        return GW_OK;
    });
}

}  // namespace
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
    SegmentUse use(memory->handle, memory->reserved);
    if (!use) return nullptr;
    // The record holds the object, and with it the mapping, until it lets go.
    memory->address = use.payload();
    return memory->address;
}

GWAPI GWSTATUS GWProcShmemUnmap(GWSHMEM *memory) {
    if (!memory) return GWE_SHMEM_DESTROY;
    if (!memory->address) return GW_OK;  // open but not mapped: nothing to undo
    segment_close(&memory->handle, &memory->reserved);
    memory->address = nullptr;
    return GW_OK;
}

GWAPI GWSTATUS GWProcShmemDestroy(GWSHMEM *memory) {
    if (!memory) return GWE_SHMEM_DESTROY;
    segment_close(&memory->handle, &memory->reserved);
    std::memset(memory, 0, sizeof *memory);
    return GW_OK;
}

GWAPI uint32_t GWProcShmemGetSize(const GWSHMEM *memory) {
    return memory ? memory->size : 0;
}

}  // extern "C"
