// The field record: a typed column of values with its null indicators,
// format words, flags, virtual codes, properties and the fieldlists that
// hold it.  The store (field_registry.h) links records into its chains;
// the operations here build, copy and take records apart without touching
// the store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/codes.h"
#include "gwapi.h"

namespace gw {

constexpr uint32_t kFieldPublicFlags = 0x00FFFFFFu;
constexpr int kFieldTypeCount = 10;  // codes 0..9

// The format words: number types use flags, length, precision, scale;
// datetimes the first two; text and binary flags, maximum length, format.
enum FormatWord { kFormatFlags = 0, kFormatLength = 1, kFormatPrecision = 2, kFormatScale = 3 };
enum StreamFormatWord { kStreamFlagsWord = 0, kStreamMaxWord = 1, kStreamFormatWord = 2 };

struct Field {
    GWFIELD handle = 0;
    int type = GWTYPE_INVALID;
    uint32_t count = 0;  // values, at least 1
    uint32_t flags = 0;
    uint32_t format[4] = {};
    uint32_t valueSize = 0;

    // Virtual codes.
    uint32_t codeCount = 0, codeCapacity = 0, codeCursor = 0;
    int32_t *codes = nullptr;

    // Properties: a name stream and a value field each.  The value fields
    // belong to this field and are not linked into the store, so no handle
    // reaches them from outside.
    uint32_t propCount = 0, propCapacity = 0, propCursor = 0;
    Field **propValues = nullptr;
    GWSTREAM *propNames = nullptr;

    // The fieldlists that hold the field, one entry per reference.
    uint32_t refs = 0;
    uint32_t holderCount = 0, holderCapacity = 0;
    GWFIELDLIST *holders = nullptr;

    unsigned char *values = nullptr;  // count x valueSize bytes
    uint32_t *nulls = nullptr;        // one word per value, non-zero = null

    Field *next = nullptr;  // hash chain
};

inline bool type_valid(int type) { return type >= GWTYPE_INT && type <= GWTYPE_CONNECTION; }
inline bool type_is_stream(int type) { return type == GWTYPE_TEXT || type == GWTYPE_BINARY; }
inline bool type_is_number(int type) { return type >= GWTYPE_INT && type <= GWTYPE_NUMERIC; }

// Size of one value of a type (sizeof of its record); 0 for an invalid type.
uint32_t type_value_size(int type);

// Bytes of the value array and of the null indicators for `count` values
// of `size` bytes; false when the product does not fit a size_t.
bool field_array_bytes(uint64_t count, uint64_t size, std::size_t *valueBytes,
                       std::size_t *nullBytes);

inline void *value_at(const Field *f, uint32_t index) {
    return f->values + static_cast<std::size_t>(index - 1) * f->valueSize;
}
inline GWSTREAM *stream_at(const Field *f, uint32_t index) {
    return static_cast<GWSTREAM *>(value_at(f, index));
}

// A new unlinked record of a valid type and count with every value null
// and zero-filled; null when memory runs out or the arrays would not fit.
Field *field_create(int type, uint32_t count);

// Frees the record, its values' buffers, codes and properties (their
// value fields too).  Holders are not consulted.
void field_destroy(Field *f);

// A new unlinked record with the same type, count, flags, format, codes,
// properties and values (streams copied into buffers of their own); no
// holders.  Null when memory runs out.
Field *field_clone(const Field *f);

// The store's status for an index: 12297 for 0, 12291 above the count.
inline GWSTATUS field_check_index(const Field *f, uint32_t index) {
    if (index == 0) return GWE_ZERO_INDEX;
    if (index > f->count) return GWE_NO_ELEMENT;
    return GW_OK;
}

}  // namespace gw
