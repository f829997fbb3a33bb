#include "core/property_value.h"

#include "common/codes.h"
#include "data/field_registry.h"
#include "data/stream.h"

namespace gw {
namespace {

// Element 1 of a field, for writing.
GWSTATUS value_slot(GWFIELD handle, Field **out) { return field_get_value(handle, 1, out); }

uint32_t stream_format_of(const Field *f) {
    const uint32_t format = f->format[kStreamFormatWord];
    if (format) return format;
    return f->type == GWTYPE_BINARY ? GWSTREAMFMT_BLOB : GWSTREAMFMT_NATIVE;
}

}  // namespace

GWSTATUS property_field_alloc(int type, GWFIELD *field) { return GWFieldAlloc(field, type, 1); }

ScopedField::~ScopedField() {
    if (field_) GWFieldFree(field_);
}

GWSTATUS property_put_int(GWFIELD handle, GWINT value) {
    Field *f;
    GWSTATUS rc = value_slot(handle, &f);
    if (rc != GW_OK) return rc;
    switch (f->type) {
    case GWTYPE_INT:
        *static_cast<GWINT *>(value_at(f, 1)) = value;
        break;
    case GWTYPE_FLOAT:
        *static_cast<GWFLOAT *>(value_at(f, 1)) = value;
        break;
    case GWTYPE_TEXT:
        rc = GWStreamFromInt(stream_at(f, 1), &value, stream_format_of(f));
        break;
    default:
        rc = GWE_INVALID_CONVERSION;
    }
    if (rc == GW_OK) f->nulls[0] = 0;
    return rc;
}

GWSTATUS property_put_stream(GWFIELD handle, const GWSTREAM *value) {
    Field *f;
    GWSTATUS rc = value_slot(handle, &f);
    if (rc != GW_OK) return rc;
    switch (f->type) {
    case GWTYPE_TEXT:
    case GWTYPE_BINARY:
        rc = GWStreamConvert(stream_at(f, 1), value, GWCONVF_KEEPDEST, value->format, nullptr,
                             nullptr);
        break;
    case GWTYPE_INT:
        rc = GWIntFromStream(static_cast<GWINT *>(value_at(f, 1)), value);
        break;
    case GWTYPE_FLOAT:
        rc = GWFloatFromStream(static_cast<GWFLOAT *>(value_at(f, 1)), value);
        break;
    default:
        rc = GWE_INVALID_CONVERSION;
    }
    if (rc == GW_OK) f->nulls[0] = 0;
    return rc;
}

GWSTATUS property_put_text(GWFIELD field, const char *data, uint32_t length, uint32_t format) {
    GWSTREAM view{};
    view.length = length;
    view.format = format;
    view.buffer = const_cast<char *>(length ? data : stream_empty_value());
    view.flags = kStreamBorrowed;
    return property_put_stream(field, &view);
}

GWSTATUS property_put_connection(GWFIELD handle, GWCONNECTION value) {
    Field *f;
    GWSTATUS rc = value_slot(handle, &f);
    if (rc != GW_OK) return rc;
    if (f->type != GWTYPE_CONNECTION) return GWE_INVALID_CONVERSION;
    *static_cast<GWCONNECTION *>(value_at(f, 1)) = value;
    f->nulls[0] = 0;
    return GW_OK;
}

GWSTATUS property_put_null(GWFIELD handle) {
    Field *f;
    GWSTATUS rc = value_slot(handle, &f);
    if (rc != GW_OK) return rc;
    f->nulls[0] = 1;
    return GW_OK;
}

GWSTATUS property_take_int(GWFIELD handle, GWINT *value, bool *isNull) {
    *value = 0;
    *isNull = true;
    Field *f;
    GWSTATUS rc = value_slot(handle, &f);
    if (rc != GW_OK) return rc;
    if (f->nulls[0]) return GW_OK;
    *isNull = false;
    switch (f->type) {
    case GWTYPE_INT:
        *value = *static_cast<const GWINT *>(value_at(f, 1));
        return GW_OK;
    case GWTYPE_FLOAT:
        *value = static_cast<GWINT>(*static_cast<const GWFLOAT *>(value_at(f, 1)));
        return GW_OK;
    case GWTYPE_TEXT:
        return GWIntFromStream(value, stream_at(f, 1));
    default:
        return GWE_INVALID_CONVERSION;
    }
}

GWSTATUS property_take_connection(GWFIELD handle, GWCONNECTION *value, bool *isNull) {
    *value = 0;
    *isNull = true;
    Field *f;
    GWSTATUS rc = value_slot(handle, &f);
    if (rc != GW_OK) return rc;
    if (f->type != GWTYPE_CONNECTION) return GWE_INVALID_CONVERSION;
    if (f->nulls[0]) return GW_OK;
    *isNull = false;
    *value = *static_cast<const GWCONNECTION *>(value_at(f, 1));
    return GW_OK;
}

const GWSTREAM *property_stream(GWFIELD handle) {
    Field *f;
    if (value_slot(handle, &f) != GW_OK || !type_is_stream(f->type) || f->nulls[0]) return nullptr;
    return stream_at(f, 1);
}

}  // namespace gw
