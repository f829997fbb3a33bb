// Converting a run of values from one field into another.  Within one
// field the run is copied as memmove would copy it: an overlapping run
// moving to higher indexes goes backwards, so every value is read before
// it is overwritten.
#include <cstring>

#include "common/codes.h"
#include "data/data_state.h"
#include "data/field_matrix.h"
#include "data/field_registry.h"
#include "data/stream.h"

using namespace gw;

namespace {

// Converts source value `si` into destination value `di`; the destination
// changes only when the conversion delivers a value.
GWSTATUS convert_one(Field *d, uint32_t di, const Field *s, uint32_t si) {
    if (s->nulls[si - 1] != 0) {
        d->nulls[di - 1] = 1;
        return GW_OK;
    }
    const void *from = value_at(s, si);
    void *slot = value_at(d, di);
    if (type_is_stream(d->type)) {
        GWSTREAM *to = static_cast<GWSTREAM *>(slot);
        GWSTREAM converted{};
        converted.maxLength = to->maxLength;
        converted.flags = to->flags & kStreamPublicMask;
        converted.format = to->format;
        const GWSTATUS rc =
            matrix_convert(s->type, from, d->type, &converted, d->format[kStreamFormatWord]);
        if (rc != GW_OK) {
            GWStreamFreeBuffer(&converted);
            return rc;
        }
        GWStreamFreeBuffer(to);
        *to = converted;
        d->nulls[di - 1] = 0;
        return GW_OK;
    }
    unsigned char converted[sizeof(GWNUMERIC)];
    std::memcpy(converted, slot, d->valueSize);
    const GWSTATUS rc = matrix_convert(s->type, from, d->type, converted, 0);
    if (rc != GW_OK && rc != GWE_OVERFLOW) return rc;
    std::memcpy(slot, converted, d->valueSize);
    d->nulls[di - 1] = 0;
    return rc;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWFieldConvert(GWFIELD destination, uint32_t destinationIndex, GWFIELD source,
                              uint32_t sourceIndex, uint32_t count) {
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    Field *d, *s;
    if ((rc = field_get(destination, &d)) != GW_OK) return rc;
    if ((rc = field_get(source, &s)) != GW_OK) return rc;
    if ((rc = field_check_index(s, sourceIndex)) != GW_OK) return rc;
    if ((rc = field_check_index(d, destinationIndex)) != GW_OK) return rc;
    if (d == s && destinationIndex == sourceIndex) return GW_OK;

    uint32_t n = count;
    if (s->count - sourceIndex + 1 < n) n = s->count - sourceIndex + 1;
    if (d->count - destinationIndex + 1 < n) n = d->count - destinationIndex + 1;

    const bool backwards = d == s && destinationIndex > sourceIndex;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t step = backwards ? n - 1 - k : k;
        rc = convert_one(d, destinationIndex + step, s, sourceIndex + step);
        // A saturated value is delivered, and ends the run like a failure.
        if (rc != GW_OK) return rc;
    }
    return GW_OK;
}

}  // extern "C"
