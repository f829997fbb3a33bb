// Memory of the runtime and of connectors.  Blocks come from the C heap, so
// a block from GWMemAlloc may be released with free() and the other way
// round; that is what lets connectors and clients hand blocks across.
#include <cstdlib>

#include "gwapi.h"

namespace {

// A request for nothing still yields a distinct, freeable block.
size_t at_least_one(size_t size) { return size ? size : 1; }

}  // namespace

extern "C" {

GWAPI void *GWMemAlloc(size_t size) { return std::malloc(at_least_one(size)); }

GWAPI void *GWMemCalloc(size_t size) { return std::calloc(1, at_least_one(size)); }

// realloc() already grows in place where it can and otherwise moves the
// first min(old, new) bytes to a new block, so the old size is not needed
// here; it stays in the interface for callers written against it.  On
// failure the old block is left untouched and still belongs to the caller.
GWAPI void *GWMemRealloc(void *block, size_t oldSize, size_t newSize) {
    (void)oldSize;
    if (!block) return nullptr;
    return std::realloc(block, at_least_one(newSize));
}

GWAPI void GWMemFree(void *block) { std::free(block); }

}  // extern "C"
