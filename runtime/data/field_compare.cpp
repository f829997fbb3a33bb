// Comparing runs of values of two fields.  The field of the dominant type
// goes first and the other's values are brought to its type; a null sorts
// after every value.
#include <cmath>
#include <cstring>

#include "common/codes.h"
#include "data/data_state.h"
#include "data/datetime_calc.h"
#include "data/field_matrix.h"
#include "data/field_registry.h"
#include "data/stream.h"

using namespace gw;

namespace {

inline int sign_of(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Whether `a` dominates `b`: between two non-stream types the higher code,
// a non-stream type over a stream type, Binary over Text.
bool dominates(int a, int b) {
    const bool sa = type_is_stream(a), sb = type_is_stream(b);
    if (sa != sb) return sb;
    return a >= b;
}

int compare_floats(double a, double b, uint32_t flags) {
    // NaN sorts after every number; two NaNs are equal.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) - std::isnan(b);
    if (flags & GWCOMPAREF_APPROX) {
        const bool sameSign = (a >= 0 && b >= 0) || (a <= 0 && b <= 0);
        const double tolerance = a == 0 ? 1e-25 : std::fabs(a) * 1e-9;
        if (sameSign && std::fabs(a - b) < tolerance) return 0;
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Equal instants that differ only in zone or hundredths, compared by the
// wall-clock parts each value carries.
int compare_local(const GWDATETIME &a, const GWDATETIME &b, uint32_t flags, int exact) {
    GWDATETIMEPARTS pa, pb;
    if (datetime_parts_in_own_zone(a, &pa) != GW_OK || datetime_parts_in_own_zone(b, &pb) != GW_OK)
        return exact;
    const int32_t ka[] = {pa.gwYear, pa.gwMonth, pa.gwDay, pa.gwHour, pa.gwMinute, pa.gwSecond,
                          pa.gwHundredth};
    const int32_t kb[] = {pb.gwYear, pb.gwMonth, pb.gwDay, pb.gwHour, pb.gwMinute, pb.gwSecond,
                          pb.gwHundredth};
    const int parts = (flags & GWCOMPAREF_NOHUNDREDTHS) ? 6 : 7;
    for (int i = 0; i < parts; ++i)
        if (ka[i] != kb[i]) return ka[i] < kb[i] ? -1 : 1;
    return 0;
}

// Compares value a of type `type` with value b of type `otherType`.
GWSTATUS compare_pair(int type, const void *a, int otherType, const void *b, uint32_t flags,
                      const GWSTREAM *firstStream, int *result) {
    *result = 0;
    const uint32_t size = type_value_size(type);
    if (type == otherType && !type_is_stream(type) && std::memcmp(a, b, size) == 0) return GW_OK;

    // The second value in the first one's type.
    union {
        GWINT i;
        GWFLOAT f;
        GWCURRENCY c;
        GWNUMERIC n;
        GWDATETIME d;
        int32_t h;
    } converted{};
    ScopedStream convertedStream;
    const void *second = b;
    GWSTATUS rc = GW_OK;
    if (type == GWTYPE_NUMERIC) {
        // Into the first one's precision and scale.
        std::memcpy(&converted.n, a, sizeof converted.n);
        // (A second numeric is copied as it is: the numeric comparison
        // works across precisions and scales.)
        rc = matrix_convert(otherType, b, type, &converted.n, 0);
        if (rc == GWE_OVERFLOW) {
            // Too large for the first one's places: larger in magnitude.
            double d = 0;
            matrix_convert(otherType, b, GWTYPE_FLOAT, &d, 0);
            *result = d < 0 ? 1 : -1;
            return GW_OK;
        }
        if (rc != GW_OK) return rc;
        second = &converted.n;
    } else if (type_is_stream(type)) {
        if (type != otherType) {
            convertedStream.s.format = firstStream->format;
            rc = matrix_convert(otherType, b, type, &convertedStream.s, firstStream->format);
            if (rc != GW_OK) return rc;
            second = &convertedStream.s;
        }
    } else if (type != otherType) {
        rc = matrix_convert(otherType, b, type, &converted, 0);
        if (rc != GW_OK && rc != GWE_OVERFLOW) return rc;
        second = &converted;
    }

    GWINT r = 0;
    switch (type) {
    case GWTYPE_INT: {
        GWINT x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, second, sizeof y);
        r = x < y ? -1 : (x > y ? 1 : 0);
        break;
    }
    case GWTYPE_FLOAT: {
        GWFLOAT x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, second, sizeof y);
        r = compare_floats(x, y, flags);
        break;
    }
    case GWTYPE_CURRENCY:
        rc = GWCurrencyCompare(static_cast<const GWCURRENCY *>(a),
                               static_cast<const GWCURRENCY *>(second), &r);
        break;
    case GWTYPE_NUMERIC: {
        GWNUMERIC x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, second, sizeof y);
        rc = GWNumericCompare(&x, &y, &r);
        break;
    }
    case GWTYPE_DATETIME: {
        GWDATETIME x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, second, sizeof y);
        rc = GWDatetimeCompare(&x, &y, &r);
        if (rc == GW_OK && r != 0 && (flags & (GWCOMPAREF_LOCALTIME | GWCOMPAREF_NOHUNDREDTHS)))
            r = compare_local(x, y, flags, r);
        break;
    }
    case GWTYPE_TEXT:
    case GWTYPE_BINARY:
        rc = GWStreamCompare(static_cast<const GWSTREAM *>(a),
                             static_cast<const GWSTREAM *>(second), &r);
        break;
    default: {
        // Fieldlist and connection handles: numerically.
        int32_t x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, second, sizeof y);
        r = x < y ? -1 : (x > y ? 1 : 0);
        break;
    }
    }
    *result = r < 0 ? -1 : (r > 0 ? 1 : 0);
    return rc;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWFieldCompare(GWFIELD first, uint32_t firstIndex, GWFIELD second,
                              uint32_t secondIndex, uint32_t count, uint32_t flags,
                              GWINT *result) {
    if (result) *result = 0;
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (!result) return GWE_NO_RETURN;
    Field *a, *b;
    if ((rc = field_get_value(first, firstIndex, &a)) != GW_OK) return rc;
    if ((rc = field_get_value(second, secondIndex, &b)) != GW_OK) return rc;

    uint32_t ia = firstIndex, ib = secondIndex;
    int negate = 1;
    if (!dominates(a->type, b->type)) {
        std::swap(a, b);
        std::swap(ia, ib);
        negate = -1;
    }
    const uint32_t leftA = a->count - ia + 1, leftB = b->count - ib + 1;
    uint32_t n = count;
    if (leftA < n) n = leftA;
    if (leftB < n) n = leftB;

    int r = 0;
    for (uint32_t k = 0; k < n && r == 0; ++k) {
        const bool nullA = a->nulls[ia + k - 1] != 0, nullB = b->nulls[ib + k - 1] != 0;
        if (nullA || nullB) {
            r = nullA == nullB ? 0 : (nullA ? 1 : -1);
            continue;
        }
        const void *va = value_at(a, ia + k), *vb = value_at(b, ib + k);
        rc = compare_pair(a->type, va, b->type, vb, flags,
                          type_is_stream(a->type) ? static_cast<const GWSTREAM *>(va) : nullptr,
                          &r);
        if (rc != GW_OK) return rc;
    }
    // All equal: a field that ran out while the other goes on is less.
    if (r == 0 && n < count) {
        const bool aOut = leftA == n, bOut = leftB == n;
        if (aOut != bOut) r = aOut ? -1 : 1;
    }
    *result = r * negate;
    return GW_OK;
}

}  // extern "C"
