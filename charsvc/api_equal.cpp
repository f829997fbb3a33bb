// Exports: the collation comparison of two strings.
#include "collate.h"
#include "guard.h"
#include "session.h"
#include "table_library.h"
#include "xstxt.h"

using namespace xs;

namespace {

// The order matters: each test guards the pointer that the next one follows.
bool usable(const xsTXTStrSession *session) {
    return session && anchor_valid(session->anchor) && session->anchor->library;
}

// Zeroes the result before the other checks, so a refused call leaves 0 there; the status has to
// be read to tell that from a real comparison result.
Status equal(xsTXTStrSession *session, const void *first, const void *second, int32_t firstLength,
             int32_t secondLength, uint32_t flags, int16_t *result) {
    return guarded([&]() -> Status {
        if (!result) return kArgument;
        *result = 0;
        if (!usable(session)) return kArgument;
        // A null text passes only with length 0. A length of -1 with a null text is refused, as
        // there is no terminator to look for.
        if ((!first && firstLength != 0) || (!second && secondLength != 0)) return kArgument;
        return collate(session, first, second, firstLength, secondLength, flags, *result);
    });
}

}  // namespace

extern "C" {

XSTXTSTATUS xsTXTEqual(xsTXTStrSession *session, const void *first, const void *second, uint32_t flags,
                       int16_t *result) {
    // With no lengths given, only the terminators mark the ends, so the flag to ignore them is
    // removed.
    return equal(session, first, second, -1, -1, flags & ~cmpflag::kIgnoreTerminator, result);
}

XSTXTSTATUS xsTXTnEqual(xsTXTStrSession *session, const void *first, const void *second, int32_t firstLength,
                        int32_t secondLength, uint32_t flags, int16_t *result) {
    return equal(session, first, second, firstLength, secondLength, flags, result);
}

XSTXTSTATUS xsTXTnEqualExt(xsTXTStrSession *session, const void *first, const void *second, int32_t firstLength,
                           int32_t secondLength, uint32_t flags, int16_t *result) {
    return equal(session, first, second, firstLength, secondLength, flags, result);
}

}  // extern "C"
