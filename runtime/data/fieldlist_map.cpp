// Mapping: a new fieldlist of chosen fields of another, under new names.
#include "common/codes.h"
#include "data/data_state.h"
#include "data/fieldlist_store.h"
#include "data/stream.h"

using namespace gw;

extern "C" {

// Looks each source name up and includes the found field in a new list under the target name at
// the same position. The fields are shared with the source list, not copied.
GWAPI GWSTATUS GWFieldlistMapName(GWFIELDLIST *mapped, GWFIELDLIST source,
                                  const GWSTREAM *sourceNames, const GWSTREAM *targetNames) {
    if (mapped) *mapped = 0;
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (!mapped) return GWE_NO_RETURN;
    FieldList *l;
    if ((rc = fieldlist_get(source, &l)) != GW_OK) return rc;
    if (!l->hasFields) return GWE_NAME_ONLY;
    if (!sourceNames || !targetNames) return GWE_NULL_NAME;
    ScopedStream from, to;
    // Both names are brought to text list form so that single names and lists are counted and
    // fetched alike.
    rc = GWStreamConvert(&from.s, sourceNames, GWCONVF_SHARE, GWSTREAMFMT_TEXTLIST, nullptr, nullptr);
    if (rc == GW_OK)
        rc = GWStreamConvert(&to.s, targetNames, GWCONVF_SHARE, GWSTREAMFMT_TEXTLIST, nullptr, nullptr);
    if (rc != GW_OK) return rc;
    const uint32_t count = GWTextListGetCount(&from.s);
    // Names pair up by position, so two source names with one target name are refused before
    // anything is allocated.
    if (count != GWTextListGetCount(&to.s)) return GWE_NAME_COUNTS;
    if (count == 0) return GWE_NULL_NAME;
    GWFIELDLIST result = 0;
    // The new list takes the source's record count, but its default flags are 0.
    if ((rc = GWFieldlistAlloc(&result, l->recordCount, 0)) != GW_OK) return rc;
    for (uint32_t i = 1; i <= count && rc == GW_OK; ++i) {
        ScopedStream sourceName, targetName;
        GWFIELD field = 0;
        rc = GWTextListFetch(&from.s, i, GWSTREAMFMT_NATIVE, &sourceName.s, nullptr, nullptr);
        if (rc == GW_OK)
            rc = GWTextListFetch(&to.s, i, GWSTREAMFMT_NATIVE, &targetName.s, nullptr, nullptr);
        if (rc == GW_OK) rc = GWFieldlistLookup(source, &sourceName.s, &field, nullptr);
        // The result holds i - 1 slots at this point, so index i appends.
        if (rc == GW_OK) rc = GWFieldlistIncludeField(result, i, field, &targetName.s);
    }
    if (rc != GW_OK) {
        // One name that cannot be found fails the whole map, and the partial list is freed with
        // what it holds.
        GWFieldlistFree(result);
        return rc;
    }
    *mapped = result;
    return GW_OK;
}

GWAPI GWSTATUS GWFieldlistMap(GWFIELDLIST *mapped, GWFIELDLIST source, const GWSTREAM *names) {
    return GWFieldlistMapName(mapped, source, names, names);
}

}  // extern "C"
