// Fields as a whole: allocation, copying and freeing, what a field is
// (type, value count, value size) and its flags.
#include "common/codes.h"
#include "data/data_state.h"
#include "data/field_registry.h"

using namespace gw;

namespace {

// 0x1000 with 0x2000, or 0x8000 with any of 0x1000, 0x2000, 0x4000.
bool flags_conflict(uint32_t flags) {
    // A conflict is a key modifier paired with another bit that rules it out. For example 0x9000
    // fails on the last test, while 0x3000 already fails on the first.
    const uint32_t modifiers = GWFIELDF_KEYMOD1 | GWFIELDF_KEYMOD2 | GWFIELDF_KEYMOD3;
    if ((flags & GWFIELDF_KEYMOD1) && (flags & GWFIELDF_KEYMOD2)) return true;
    return (flags & 0x8000u) && (flags & modifiers);
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWFieldAlloc(GWFIELD *field, int type, GWINT count) {
    // The handle is cleared before any check, so a caller that ignores the status holds 0 rather
    // than a stale handle.
    if (field) *field = 0;
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (!field) return GWE_NO_RETURN;
    if (count <= 0) return GWE_ZERO_COUNT;
    if (!type_valid(type)) return GWE_INVALID_TYPE;
    // The cast cannot wrap, because counts of zero or less were refused above.
    Field *f = field_create(type, static_cast<uint32_t>(count));
    if (!f) return GWE_MEMORY;
    field_link(f);
    *field = f->handle;
    return GW_OK;
}

GWAPI GWSTATUS GWFieldFree(GWFIELD field) {
    const GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    // The caller gets GW_OK whatever becomes of the handle, so success here does not prove that a
    // field was freed.
    field_free_unheld(field);
    return GW_OK;
}

GWAPI GWSTATUS GWFieldCopy(GWFIELD *copy, GWFIELD field) {
    if (copy) *copy = 0;
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (!copy) return GWE_NO_RETURN;
    Field *f;
    if ((rc = field_get(field, &f)) != GW_OK) return rc;
    Field *c = field_clone(f);
    if (!c) return GWE_MEMORY;
    field_link(c);
    *copy = c->handle;
    return GW_OK;
}

GWAPI int GWFieldGetType(GWFIELD field) {
    Field *f;
    return field_get(field, &f) == GW_OK ? f->type : 0;
}

GWAPI uint32_t GWFieldGetValueCount(GWFIELD field) {
    Field *f;
    // GWFieldAlloc refuses a count below 1, so for a field made there 0 can only mean that the
    // handle was refused.
    return field_get(field, &f) == GW_OK ? f->count : 0;
}

GWAPI uint32_t GWFieldGetTypeSize(GWFIELD field) {
    Field *f;
    return field_get(field, &f) == GW_OK ? f->valueSize : 0;
}

GWAPI uint32_t GWFieldGetFlags(GWFIELD field) {
    Field *f;
    // Internal bits are masked out. A result of 0 means either no public flag or a refused handle.
    return field_get(field, &f) == GW_OK ? f->flags & kFieldPublicFlags : 0;
}

GWAPI GWSTATUS GWFieldSetFlags(GWFIELD field, uint32_t flags) {
    Field *f;
    GWSTATUS rc = field_get(field, &f);
    if (rc != GW_OK) return rc;
    // The whole argument is tested before anything is stored, so a refused combination leaves the
    // old flags in place.
    if (flags_conflict(flags)) return GWE_BAD_FLAGS;
    // Only the public bits are replaced. Internal state kept in the same word survives, and
    // non-public bits passed by the caller are dropped without an error.
    f->flags = (f->flags & ~kFieldPublicFlags) | (flags & kFieldPublicFlags);
    field_mark_changed(f);
    return GW_OK;
}

}  // extern "C"
