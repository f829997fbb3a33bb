// Field properties: named values, each held in a field of its own that
// belongs to the field.  Names are streams compared with GWStreamCompare;
// a null or zero-filled name record means no name.  Callers only ever get
// copies of the value fields.
#include <cstdlib>
#include <cstring>

#include "common/codes.h"
#include "data/field_registry.h"

using namespace gw;

namespace {

constexpr uint32_t kPropertyCapacityLimit = 0x7FFF;

bool no_name(const GWSTREAM *name) {
    static const GWSTREAM zero{};
    return !name || std::memcmp(name, &zero, sizeof zero) == 0;
}

// Index of the first property whose name equals `name`, or -1.
int64_t find_property(const Field *f, const GWSTREAM *name) {
    for (uint32_t i = 0; i < f->propCount; ++i) {
        GWINT result = 1;
        if (GWStreamCompare(&f->propNames[i], name, &result) == GW_OK && result == 0) return i;
    }
    return -1;
}

// Hands out a copy of a property's value field under a new handle.
GWSTATUS hand_out(const Field *value, GWFIELD *out) {
    Field *copy = field_clone(value);
    if (!copy) return GWE_MEMORY;
    field_link(copy);
    *out = copy->handle;
    return GW_OK;
}

GWSTATUS grow_properties(Field *f) {
    if (f->propCount < f->propCapacity) return GW_OK;
    const uint32_t capacity = f->propCapacity ? f->propCapacity * 2 : 1;
    if (capacity >= kPropertyCapacityLimit) return GWE_MEMORY;
    void *names = std::realloc(f->propNames, sizeof(GWSTREAM) * capacity);
    if (!names) return GWE_MEMORY;
    f->propNames = static_cast<GWSTREAM *>(names);
    void *values = std::realloc(f->propValues, sizeof(Field *) * capacity);
    if (!values) return GWE_MEMORY;  // the larger names array is kept; harmless
    f->propValues = static_cast<Field **>(values);
    f->propCapacity = capacity;
    return GW_OK;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWFieldGetProperty(GWFIELD field, const GWSTREAM *name, GWFIELD *value) {
    if (value) *value = 0;
    Field *f;
    GWSTATUS rc = field_get(field, &f);
    if (rc != GW_OK) return rc;
    if (no_name(name)) return f->propCount ? GW_OK : GWE_INVALID_PROPERTY;
    const int64_t i = find_property(f, name);
    if (i < 0) return GWE_INVALID_PROPERTY;
    return value ? hand_out(f->propValues[i], value) : GW_OK;
}

GWAPI int GWFieldLookupProperty(GWFIELD field, const GWSTREAM *name, int *type) {
    if (type) *type = 0;
    Field *f;
    if (field_get(field, &f) != GW_OK) return 0;
    if (no_name(name)) return f->propCount ? 1 : 0;
    const int64_t i = find_property(f, name);
    if (i < 0) return 0;
    if (type) *type = f->propValues[i]->type;
    return 1;
}

GWAPI GWSTATUS GWFieldListProperty(GWFIELD field, int listType, GWSTREAM *name, GWFIELD *value) {
    if (value) *value = 0;
    Field *f;
    GWSTATUS rc = field_get(field, &f);
    if (rc != GW_OK) return rc;
    if (listType == 1) f->propCursor = 0;
    else if (listType != 2) return GWE_BAD_DIRECTION;
    if (f->propCursor >= f->propCount) {
        if (name) GWStreamFreeBuffer(name);
        return GWE_LAST_VALUE;
    }
    const uint32_t i = f->propCursor++;
    if (name && (rc = GWStreamCopy(name, &f->propNames[i])) != GW_OK) return rc;
    return value ? hand_out(f->propValues[i], value) : GW_OK;
}

GWAPI GWSTATUS GWFieldSetProperty(GWFIELD field, const GWSTREAM *name, GWFIELD value) {
    Field *f;
    GWSTATUS rc = field_get(field, &f);
    if (rc != GW_OK) return rc;
    if (no_name(name)) return GWE_INVALID_PROPERTY;
    Field *source;
    if ((rc = field_get(value, &source)) != GW_OK) return rc;
    // The new value is copied before anything changes, so a failure leaves
    // the old property in place (and a field may be its own property).
    Field *copy = field_clone(source);
    if (!copy) return GWE_MEMORY;
    const int64_t i = find_property(f, name);
    if (i >= 0) {
        field_destroy(f->propValues[i]);
        f->propValues[i] = copy;
    } else {
        GWSTREAM nameCopy{};
        if ((rc = grow_properties(f)) != GW_OK || (rc = GWStreamCopy(&nameCopy, name)) != GW_OK) {
            GWStreamFreeBuffer(&nameCopy);
            field_destroy(copy);
            return rc;
        }
        f->propNames[f->propCount] = nameCopy;
        f->propValues[f->propCount] = copy;
        ++f->propCount;
    }
    field_mark_changed(f);
    return GW_OK;
}

GWAPI GWSTATUS GWFieldClearProperty(GWFIELD field, const GWSTREAM *name) {
    Field *f;
    GWSTATUS rc = field_get(field, &f);
    if (rc != GW_OK) return rc;
    if (no_name(name)) return GWE_INVALID_PROPERTY;
    const int64_t found = find_property(f, name);
    if (found < 0) return GWE_INVALID_PROPERTY;
    const uint32_t i = static_cast<uint32_t>(found);
    GWStreamFreeBuffer(&f->propNames[i]);
    field_destroy(f->propValues[i]);
    for (uint32_t k = i + 1; k < f->propCount; ++k) {
        f->propNames[k - 1] = f->propNames[k];
        f->propValues[k - 1] = f->propValues[k];
    }
    --f->propCount;
    if (f->propCursor > i) --f->propCursor;
    field_mark_changed(f);
    return GW_OK;
}

}  // extern "C"
