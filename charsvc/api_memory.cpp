// Exports: the library's memory blocks.
#include <cstdlib>

#include "status.h"
#include "xstxt.h"

extern "C" {

// The block comes zeroed. calloc may return null for size 0, which would pass for lack of memory.
XSTXTSTATUS xsTXTMemAllocate(uint32_t size, int32_t, void **block) {
    if (!block) return xs::kArgument;
    *block = calloc(1, size ? size : 1);
    return *block ? xs::kOk : xs::kNoMemory;
}

XSTXTSTATUS xsTXTMemFree(void *block) {
    free(block);
    return xs::kOk;
}

}  // extern "C"
