// Ordering two streams: text by the character services' equality test over
// UCS-2, lists element by element, everything else byte by byte.
#include <algorithm>
#include <cstring>
#include <utility>

#include "common/codes.h"
#include "data/data_state.h"
#include "data/list_text.h"
#include "data/stream.h"
#include "data/stream_convert.h"
#include "data/translate.h"

using namespace gw;

namespace {

// Orders two streams as -1, 0 or 1. A missing buffer is settled by lengths alone; otherwise the
// resolved formats choose the path. Two texts are both brought to UCS-2 and compared there, while
// a pair with a binary side is first brought to one format where conversion applies, then compared
// as lists or bytes. Conversions go into scoped temporaries, so the operands stay unchanged.
int sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Bytes of a UCS-2 text up to its terminator.
uint32_t terminated_bytes(const GWSTREAM *s) {
    const char *p = stream_data(s);
    uint32_t n = 0;
    while (n + 1 < s->length && (p[n] || p[n + 1])) n += 2;
    // For the units 'A', 0, 'B' (6 bytes) this is 2: what follows the zero unit does not count.
    return n;
}

GWSTATUS compare_text(const GWSTREAM *a, const GWSTREAM *b, int *result) {
    // KEEPDEST keeps the temporaries unlimited instead of taking over the operand's maximum
    // length, which the UCS-2 form could exceed.
    constexpr uint32_t kOptions = GWCONVF_SHARE | GWCONVF_KEEPDEST | GWCONVF_FORCE;
    ScopedStream ua, ub;
    GWSTATUS rc = stream_convert(&ua.s, a, GWSTREAMFMT_UNICODE, kOptions);
    if (rc == GW_OK) rc = stream_convert(&ub.s, b, GWSTREAMFMT_UNICODE, kOptions);
    if (rc != GW_OK) return rc;
    const int option = ((a->flags | b->flags) & GWSTREAMF_NOCASE) ? 1 : 0;
    int order = 0;
    if (text_compare_ucs2(stream_data(&ua.s), ua.s.length, stream_data(&ub.s), ub.s.length,
                          option, &order) != GW_OK)
        return GWE_TRANSLATION;
    // Breaks a tie by length: 4 bytes against 6 gives -1. The widening matters, as an unsigned 4 -
    // 6 would wrap to a large positive number.
    if (order == 0) order = sign(static_cast<long long>(terminated_bytes(&ua.s)) - terminated_bytes(&ub.s));
    *result = sign(order);
    return GW_OK;
}

int compare_bytes(const GWSTREAM *a, const GWSTREAM *b) {
    const uint32_t common = std::min(a->length, b->length);
    const int order = common ? std::memcmp(stream_data(a), stream_data(b), common) : 0;
    if (order != 0) return sign(order);
    return sign(static_cast<long long>(a->length) - b->length);
}

// At least one side binary.  A composite first operand cannot be the
// target of a conversion, so the operands change places.
GWSTATUS compare_binary(const GWSTREAM *a, const GWSTREAM *b, uint32_t fa, uint32_t fb,
                        int *result) {
    bool swapped = false;
    ScopedStream converted;
    // With equal formats, translation level 0 or a blob on either side, the operands are compared
    // as they stand.
    if (fa != fb && translation_level() != 0 && fa != GWSTREAMFMT_BLOB &&
        fb != GWSTREAMFMT_BLOB) {
        if (fa == GWSTREAMFMT_COMPOSITE) {
            std::swap(a, b);
            std::swap(fa, fb);
            // Remembered so that the sign is turned back at the end: -1 for the exchanged pair is
            // answered as 1.
            swapped = true;
        }
        GWSTATUS rc = stream_convert(&converted.s, b, a->format, GWCONVF_SHARE | GWCONVF_KEEPDEST);
        if (rc != GW_OK) return rc;
        // The view stays valid for the comparison because the temporary lives until the function
        // returns.
        b = &converted.s;
        fb = fa;
    }
    int order;
    if (fa == fb && format_is_list(fa)) {
        GWSTATUS rc = list_compare(a, b, &order);
        if (rc != GW_OK) return rc;
    } else {
        order = compare_bytes(a, b);
    }
    *result = swapped ? -sign(order) : sign(order);
    return GW_OK;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWStreamCompare(const GWSTREAM *first, const GWSTREAM *second, GWINT *result) {
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (!result) return GWE_NO_RETURN;
    *result = 0;
    if (!first || !second) return GWE_INVALID_STREAM;
    // Formats play no part here: an empty stream with a buffer equals one without.
    if (!first->buffer || !second->buffer) {
        *result = first->length ? 1 : (second->length ? -1 : 0);
        return GW_OK;
    }
    const uint32_t fa = format_resolve(first->format, 0);
    const uint32_t fb = format_resolve(second->format, 0);
    int order = 0;
    rc = (!format_is_binary(fa) && !format_is_binary(fb)) ? compare_text(first, second, &order)
                                                         : compare_binary(first, second, fa, fb, &order);
    // On failure the result stays 0, which also means equal, so callers must check the status
    // first.
    if (rc == GW_OK) *result = order;
    return rc;
}

}  // extern "C"
