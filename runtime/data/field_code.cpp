// Virtual codes: the signed numbers by which a connector marks a field as
// computed or special.  Code 0 is no code; in lookups and clearing it
// stands for every code.
#include <cstdlib>

#include "common/codes.h"
#include "data/field_registry.h"

using namespace gw;

namespace {

bool has_code(const Field *f, GWINT code) {
    for (uint32_t i = 0; i < f->codeCount; ++i)
        if (f->codes[i] == code) return true;
    return false;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWFieldSetVirtualCode(GWFIELD field, GWINT code) {
    Field *f;
    GWSTATUS rc = field_get(field, &f);
    if (rc != GW_OK) return rc;
    // Code 0 cannot be stored, since lookup and clearing give it the meaning of every code.
    if (code == 0) return GWE_BAD_FLAGS;
    // Each code is held once. Setting it again succeeds without marking the field as changed.
    if (has_code(f, code)) return GW_OK;
    if (f->codeCount == f->codeCapacity) {
        // Capacity grows 1, 2, 4, 8 and so on. Doubling 0x80000000 wraps to 0, which the next test
        // catches.
        const uint32_t capacity = f->codeCapacity ? f->codeCapacity * 2 : 1;
        if (capacity < f->codeCapacity) return GWE_MEMORY;
        // The result goes into a local first, so when memory runs out the field still owns its old
        // array and codes.
        void *p = std::realloc(f->codes, sizeof(int32_t) * capacity);
        if (!p) return GWE_MEMORY;
        f->codes = static_cast<int32_t *>(p);
        f->codeCapacity = capacity;
    }
    f->codes[f->codeCount++] = code;
    field_mark_changed(f);
    return GW_OK;
}

GWAPI GWSTATUS GWFieldClearVirtualCode(GWFIELD field, GWINT code) {
    Field *f;
    GWSTATUS rc = field_get(field, &f);
    if (rc != GW_OK) return rc;
    const uint32_t before = f->codeCount;
    if (code == 0) {
        // Only the count drops; the array and its capacity stay for later codes.
        f->codeCount = 0;
    } else {
        // Compacts in place and keeps the order. Because kept never passes i, no code is
        // overwritten before it is read.
        uint32_t kept = 0;
        for (uint32_t i = 0; i < f->codeCount; ++i)
            if (f->codes[i] != code) f->codes[kept++] = f->codes[i];
        f->codeCount = kept;
    }
    // The listing cursor must not lie beyond the end. With three codes all listed, clearing one
    // moves the cursor from 3 to 2, so a code added next is still listed instead of skipped.
    if (f->codeCursor > f->codeCount) f->codeCursor = f->codeCount;
    if (f->codeCount != before) field_mark_changed(f);
    return GW_OK;
}

GWAPI int GWFieldLookupVirtualCode(GWFIELD field, GWINT code) {
    Field *f;
    if (field_get(field, &f) != GW_OK) return 0;
    if (code == 0) return f->codeCount ? 1 : 0;
    return has_code(f, code) ? 1 : 0;
}

GWAPI GWSTATUS GWFieldListVirtualCode(GWFIELD field, int listType, GWINT *code) {
    if (code) *code = 0;
    Field *f;
    GWSTATUS rc = field_get(field, &f);
    if (rc != GW_OK) return rc;
    // Type 1 rewinds and then delivers the first code in the same call; type 2 goes on from the
    // cursor.
    if (listType == 1) f->codeCursor = 0;
    else if (listType != 2) return GWE_BAD_DIRECTION;
    // This comes before the cursor moves, so a call without an output does not use up a code.
    if (!code) return GWE_NO_RETURN;
    if (f->codeCursor >= f->codeCount) return GWE_LAST_VALUE;
    *code = f->codes[f->codeCursor++];
    return GW_OK;
}

}  // extern "C"
