// A new slot with a field built after another field's definition.
#include "common/codes.h"
#include "data/field_registry.h"
#include "data/fieldlist_slots.h"
#include "data/fieldlist_store.h"
#include "data/stream.h"

using namespace gw;

namespace {

GWSTATUS copy_codes(GWFIELD from, GWFIELD to) {
    GWINT code = 0;
    for (int type = 1; GWFieldListVirtualCode(from, type, &code) == GW_OK; type = 2)
        if (GWFieldSetVirtualCode(to, code) != GW_OK) return GWE_MEMORY;
    return GW_OK;
}

GWSTATUS copy_properties(GWFIELD from, GWFIELD to) {
    for (int type = 1;; type = 2) {
        ScopedStream name;
        GWFIELD value = 0;
        GWSTATUS rc = GWFieldListProperty(from, type, &name.s, &value);
        if (rc == GWE_LAST_VALUE) return GW_OK;
        if (rc == GW_OK) rc = GWFieldSetProperty(to, &name.s, value);
        GWFieldFree(value);
        if (rc != GW_OK) return rc;
    }
}

// The format words.  The new field's values are all null already.
GWSTATUS copy_format(GWFIELD from, GWFIELD to, GWINT type) {
    Field *source = field_find(from), *target = field_find(to);
    if (!source || !target) return GWE_INVALID_FIELD;
    for (int w = 0; w < 4; ++w) target->format[w] = source->format[w];
    GWSTATUS rc = GW_OK;
    for (uint32_t i = 1; rc == GW_OK && i <= target->count; ++i) {
        if (type == GWTYPE_NUMERIC) {
            rc = GWNumericCreate(static_cast<GWNUMERIC *>(value_at(target, i)),
                                 static_cast<GWINT>(source->format[kFormatPrecision]),
                                 static_cast<GWINT>(source->format[kFormatScale]));
        } else if (type_is_stream(type)) {
            uint32_t flags = source->format[kStreamFlagsWord];
            if (target->flags & GWFIELDF_TRUNCATE) flags |= GWSTREAMF_TRUNCATE;
            GWSTREAM *value = stream_at(target, i);
            GWStreamFreeBuffer(value);
            rc = GWStreamCreate(value, source->format[kStreamMaxWord], flags,
                                source->format[kStreamFormatWord]);
        }
    }
    return rc;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWFieldlistCopyField(GWFIELDLIST fieldlist, uint32_t index, GWFIELD source,
                                    const GWSTREAM *name, GWFIELD *field) {
    if (field) *field = 0;
    FieldList *l;
    GWSTATUS rc = fieldlist_get(fieldlist, &l);
    if (rc != GW_OK) return rc;
    if (!name) return GWE_NULL_NAME;
    const GWINT type = GWFieldGetType(source);
    if (type == GWTYPE_INVALID) return GWE_INVALID_FIELD;
    rc = slot_index_check(index, l->slotCount + 1);
    if (rc != GW_OK) return rc;
    GWFIELD made;
    rc = slot_place(*l, index - 1, name, type, 0, &made);
    if (rc != GW_OK || !made) return rc;
    rc = GWFieldSetFlags(made, GWFieldGetFlags(source));
    if (rc == GW_OK) rc = copy_codes(source, made);
    if (rc == GW_OK) rc = copy_properties(source, made);
    if (rc == GW_OK) rc = copy_format(source, made, type);
    if (rc != GW_OK) {
        slot_remove(*l, index - 1);
        return rc;
    }
    if (field) *field = made;
    return GW_OK;
}

}  // extern "C"
