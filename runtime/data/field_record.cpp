// Building, copying and freeing field records.
#include "data/field_record.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace gw {
namespace {

// Builds, deep-copies and frees field records so that one routine, field_destroy, can take a
// record apart at any stage of construction. field_create sizes and allocates the two arrays, and
// field_clone starts from its result and adds codes, properties and values. When an allocation or
// copy fails after the record exists, both pass the half-built record to field_destroy and return
// null. That relies on counts and pointers never claiming memory that is not yet there. The table
// below is indexed by type code, so its order must match the codes.
constexpr uint32_t kValueSizes[kFieldTypeCount] = {
    0,                   // invalid
    sizeof(GWINT),       // integer
    sizeof(GWFLOAT),     // float
    sizeof(GWCURRENCY),  // currency
    sizeof(GWNUMERIC),   // numeric
    sizeof(GWDATETIME),  // datetime
    sizeof(GWSTREAM),    // text
    sizeof(GWSTREAM),    // binary
    sizeof(GWFIELDLIST), // fieldlist
    sizeof(GWCONNECTION) // connection
};

// Null means either an empty source or no memory, so callers must test the count first. The copy
// is bytewise and fits only element types that own nothing.
template <typename T>
T *copy_array(const T *from, uint32_t count) {
    if (count == 0) return nullptr;
    T *to = static_cast<T *>(std::malloc(sizeof(T) * count));
    if (to) std::memcpy(to, from, sizeof(T) * count);
    return to;
}

}  // namespace

uint32_t type_value_size(int type) { return type_valid(type) ? kValueSizes[type] : 0; }

bool field_array_bytes(uint64_t count, uint64_t size, std::size_t *valueBytes,
                       std::size_t *nullBytes) {
    std::size_t v = 0, n = 0;
    // On a platform with a 32-bit size_t the casts below would drop high bits and hide an
    // overflow, so oversized inputs are refused first.
    if (count > SIZE_MAX || size > SIZE_MAX) return false;
    if (__builtin_mul_overflow(static_cast<std::size_t>(count), static_cast<std::size_t>(size), &v))
        return false;
    if (__builtin_mul_overflow(static_cast<std::size_t>(count), sizeof(uint32_t), &n)) return false;
    // The two arrays together must also be addressable.
    std::size_t total;
    // The outputs are written only after this last test, so a false result leaves them unset. For
    // 10 values of 4 bytes they are 40 and 40.
    if (__builtin_add_overflow(v, n, &total) || total > static_cast<std::size_t>(PTRDIFF_MAX))
        return false;
    *valueBytes = v;
    *nullBytes = n;
    return true;
}

Field *field_create(int type, uint32_t count) {
    const uint32_t size = type_value_size(type);
    std::size_t valueBytes, nullBytes;
    if (size == 0 || count == 0 || !field_array_bytes(count, size, &valueBytes, &nullBytes))
        return nullptr;
    Field *f = new (std::nothrow) Field;
    if (!f) return nullptr;
    // Type and count are set before the arrays are allocated because field_destroy reads them if
    // either allocation fails.
    f->type = type;
    f->count = count;
    f->valueSize = size;
    // Zeroed memory matters for stream types: field_destroy frees the buffer of every value,
    // including those never set.
    f->values = static_cast<unsigned char *>(std::calloc(1, valueBytes));
    f->nulls = static_cast<uint32_t *>(std::malloc(nullBytes));
    if (!f->values || !f->nulls) {
        field_destroy(f);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) f->nulls[i] = 1;
    return f;
}

// Accepts null, which lets a clone that failed inside a property be cleaned up. Stream buffers and
// property contents go before the arrays that hold them, and property fields are freed by
// recursion.
void field_destroy(Field *f) {
    if (!f) return;
    if (type_is_stream(f->type) && f->values)
        for (uint32_t i = 1; i <= f->count; ++i) GWStreamFreeBuffer(stream_at(f, i));
    for (uint32_t i = 0; i < f->propCount; ++i) {
        GWStreamFreeBuffer(&f->propNames[i]);
        field_destroy(f->propValues[i]);
    }
    std::free(f->propNames);
    std::free(f->propValues);
    std::free(f->codes);
    std::free(f->holders);
    std::free(f->values);
    std::free(f->nulls);
    delete f;
}

// The handle, holders, reference count and cursors keep their defaults, so the copy starts
// unlinked and unheld. Properties are cloned recursively, along with any properties of their own.
Field *field_clone(const Field *from) {
    Field *f = field_create(from->type, from->count);
    if (!f) return nullptr;
    f->flags = from->flags;
    std::memcpy(f->format, from->format, sizeof f->format);
    std::memcpy(f->nulls, from->nulls, sizeof(uint32_t) * from->count);
    if (from->codeCount) {
        f->codes = copy_array(from->codes, from->codeCount);
        if (!f->codes) {
            field_destroy(f);
            return nullptr;
        }
        f->codeCount = f->codeCapacity = from->codeCount;
    }
    if (from->propCount) {
        // Zeroed arrays keep a slot harmless until it is filled. If slot 2 fails, propCount is 3
        // and field_destroy meets a null value or an empty name there.
        f->propNames = static_cast<GWSTREAM *>(std::calloc(from->propCount, sizeof(GWSTREAM)));
        f->propValues = static_cast<Field **>(std::calloc(from->propCount, sizeof(Field *)));
        if (!f->propNames || !f->propValues) {
            field_destroy(f);
            return nullptr;
        }
        f->propCapacity = from->propCount;
        for (uint32_t i = 0; i < from->propCount; ++i) {
            f->propCount = i + 1;  // what is built so far is freed on failure
            f->propValues[i] = field_clone(from->propValues[i]);
            if (!f->propValues[i] || GWStreamCopy(&f->propNames[i], &from->propNames[i]) != 0) {
                field_destroy(f);
                return nullptr;
            }
        }
    }
    // Streams own their buffers, so copying the records bytewise would leave two fields freeing
    // the same memory.
    if (type_is_stream(from->type)) {
        for (uint32_t i = 1; i <= from->count; ++i) {
            const GWSTREAM *src = stream_at(from, i);
            // A zero-filled value stays zero-filled: it was never created.
            if (src->buffer == nullptr && src->maxLength == 0 && src->flags == 0 &&
                src->format == 0)
                continue;
            if (GWStreamCopy(stream_at(f, i), src) != 0) {
                field_destroy(f);
                return nullptr;
            }
        }
    } else {
        // Fieldlist and connection values are copied as handles, so both fields then refer to the
        // same object.
        std::memcpy(f->values, from->values, static_cast<std::size_t>(from->count) * from->valueSize);
    }
    return f;
}

}  // namespace gw
