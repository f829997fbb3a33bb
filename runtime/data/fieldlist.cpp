// Fieldlists as a whole: allocation, freeing, counts and sequence numbers.
#include "common/codes.h"
#include "data/data_state.h"
#include "data/fieldlist_store.h"

using namespace gw;

extern "C" {

// The output is zeroed before any check, so a caller never keeps a stale handle after a failure.
GWAPI GWSTATUS GWFieldlistAlloc(GWFIELDLIST *fieldlist, GWINT recordCount,
                                uint32_t defaultFlags) {
    if (fieldlist) *fieldlist = 0;
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (!fieldlist) return GWE_NO_RETURN;
    // A negative count would pass for a list with fields and become a huge
    // value count for every field the list creates.
    if (recordCount < 0) return GWE_ZERO_COUNT;
    FieldList *l = fieldlist_new(recordCount, defaultFlags);
    if (!l) return GWE_MEMORY;
    // The list is linked before its handle is given out, so later lookups by that handle can find
    // it.
    fieldlist_link(l);
    *fieldlist = l->handle;
    return GW_OK;
}

GWAPI GWSTATUS GWFieldlistFree(GWFIELDLIST fieldlist) {
    const GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    return fieldlist_destroy(fieldlist);
}

GWAPI GWINT GWFieldlistGetCount(GWFIELDLIST fieldlist) {
    FieldList *l;
    if (fieldlist_get(fieldlist, &l) != GW_OK) return 0;
    // Empty slots are not counted: 5 slots with 2 missing give 3.
    return static_cast<GWINT>(l->slotCount - l->missing);
}

GWAPI GWINT GWFieldlistGetRecordCount(GWFIELDLIST fieldlist) {
    FieldList *l;
    const GWSTATUS rc = fieldlist_get(fieldlist, &l);
    // Only the not-initialised code is passed on, as a number; other failures give 0. Testing l
    // instead of rc needs fieldlist_get to set it to null when it fails.
    if (rc == GWE_NOT_INITIALISED) return static_cast<GWINT>(rc);
    return l && l->hasFields ? l->recordCount : 0;
}

GWAPI uint32_t GWFieldlistGetSequence(GWFIELDLIST fieldlist) {
    FieldList *l;
    const GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc == GWE_NOT_INITIALISED) return rc;
    if (!l) return 0;
    // Numbers are drawn lazily. After three changes and two reads, the first read takes one new
    // number and the second returns the same one.
    if (l->changed.exchange(false, std::memory_order_relaxed)) l->sequence = fieldlist_next_sequence();
    return l->sequence;
}

GWAPI GWSTATUS GWFieldlistGetDefinition(GWFIELDLIST, GWSTREAM *) { return GW_OK; }

GWAPI GWSTATUS GWFieldlistSetDefinition(GWFIELDLIST, const GWSTREAM *) { return GW_OK; }

GWAPI GWSTATUS GWFieldlistGetStream(GWFIELDLIST, GWSTREAM *) { return GW_OK; }

}  // extern "C"
