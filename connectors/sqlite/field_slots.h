// Direct access to the values of a field over a record window: one
// GWFieldGetBuffer call per field and call, then plain pointer steps
// (a field's values and null indicators are contiguous arrays).
#pragma once

#include <cstdint>

#include "gwapi.h"

namespace nsqlite {

struct FieldSlots {
    GWFIELD field = 0;
    int type = 0;
    uint32_t size = 0;
    unsigned char *values = nullptr;  // value of the window's first record
    uint32_t *nulls = nullptr;

    // Points at record `index`; the field must hold that many values.
    GWSTATUS locate(GWFIELD f, uint32_t index) {
        field = f;
        type = GWFieldGetType(f);
        size = GWFieldGetTypeSize(f);
        void *value = nullptr;
        const GWSTATUS rc = GWFieldGetBuffer(f, index, &value, &nulls);
        values = static_cast<unsigned char *>(value);
        return rc;
    }
    void *value(uint32_t offset) const { return values + std::size_t(offset) * size; }
    uint32_t *null(uint32_t offset) const { return nulls + offset; }
};

}  // namespace nsqlite
