/*
 * Looks up names and codes in the tables of an identifier mapping body that lies inside a file
 * image. Each lookup first has id_table find the slot's table and check its bounds, then runs a
 * binary search, so entries must be in ascending key order. Names and values handed back by
 * pointer point into the image and last only as long as it does.
 */
#include "id_maps.h"

#include <cstring>

namespace xs {

using namespace gw::tlb;

namespace {

struct IdTable {
    const uint8_t *entries = nullptr;
    uint32_t count = 0;
    uint32_t size = 0;
    // The index is widened before multiplying so that the product does not wrap at 32 bits on a
    // 64-bit build.
    const uint8_t *entry(uint32_t i) const { return entries + static_cast<std::size_t>(i) * size; }
};

// The table of a slot, checked to lie in the file with entries of at least
// `minSize` bytes.
Status id_table(const TableImage &image, const uint8_t *idmapBody, unsigned slot, std::size_t minSize,
                IdTable &t) {
    if (!idmapBody || slot >= idmap::kSlotCount) return kNoTable;
    if (!in_image(image, idmapBody, idmap::kSlotsEnd)) return kBadTable;
    // Slots hold four-byte offsets counted from the start of the mapping body, and 0 marks a table
    // that is absent.
    const uint32_t offset = rd32(idmapBody + idmap::kSlots + 4 * slot);
    if (offset == 0) return kNoTable;
    const uint8_t *table = idmapBody + offset;
    if (offset > image.size || !in_image(image, table, idmap::kTableEntries)) return kBadTable;
    t.count = rd32(table + idmap::kTableCount);
    t.size = rd32(table + idmap::kTableEntrySize);
    // Entries may be larger than the fields read here; the table's own size is the stride.
    if (t.size < minSize) return kBadTable;
    t.entries = table + idmap::kTableEntries;
    // Count and size both come from the file, so their product is formed in 64 bits.
    if (!in_image(image, t.entries, static_cast<uint64_t>(t.count) * t.size)) return kBadTable;
    return kOk;
}

// Index of the first entry whose u16 key at `keyAt` is not below `code`.
uint32_t lower_bound(const IdTable &t, std::size_t keyAt, uint16_t code) {
    // With keys 10, 20 and 30, code 25 gives index 2 and code 31 gives 3, which is t.count and no
    // entry. Callers must therefore test the index and then compare the key.
    uint32_t low = 0, high = t.count;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (rd16(t.entry(middle) + keyAt) < code) low = middle + 1;
        else high = middle;
    }
    return low;
}

}  // namespace

Status lookup_name(const TableImage &image, const uint8_t *idmapBody, unsigned slot, const char *name,
                   const uint8_t *&value) {
    value = nullptr;
    IdTable t;
    const Status status = id_table(image, idmapBody, slot, idmap::name_entry::kSize, t);
    if (status != kOk) return status;

    // The key as the table holds names: lower case, zero-padded to 48 bytes.
    uint8_t key[idmap::name_entry::kNameSize] = {};
    const std::size_t length = strlen(name);
    // At least one padding zero must remain, so longer names cannot match.
    if (length >= idmap::name_entry::kNameSize) return kNotFound;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = name[i];
        key[i] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    uint32_t low = 0, high = t.count;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        const uint8_t *entry = t.entry(middle);
        // The whole padded field is compared, so "ab" does not match "abc" but sorts before it.
        const int order = memcmp(entry + idmap::name_entry::kName, key, sizeof key);
        if (order == 0) {
            value = entry + idmap::name_entry::kValue;
            return kOk;
        }
        if (order < 0) low = middle + 1;
        else high = middle;
    }
    return kNotFound;
}

Status lookup_code(const TableImage &image, const uint8_t *idmapBody, unsigned slot, uint16_t code,
                   uint16_t &value) {
    value = 0;
    IdTable t;
    const Status status = id_table(image, idmapBody, slot, idmap::code_entry::kSize, t);
    if (status != kOk) return status;
    const uint32_t at = lower_bound(t, idmap::code_entry::kKey, code);
    // The index is tested first because an entry at t.count would lie past the table.
    if (at == t.count || rd16(t.entry(at) + idmap::code_entry::kKey) != code) return kNotFound;
    value = rd16(t.entry(at) + idmap::code_entry::kValue);
    return kOk;
}

Status lookup_code_name(const TableImage &image, const uint8_t *idmapBody, unsigned slot, uint16_t code,
                        const uint8_t *&name, uint16_t &flags) {
    name = nullptr;
    flags = 0;
    IdTable t;
    const Status status = id_table(image, idmapBody, slot, idmap::code_name_entry::kSize, t);
    if (status != kOk) return status;
    const uint32_t at = lower_bound(t, idmap::code_name_entry::kCode, code);
    if (at == t.count || rd16(t.entry(at) + idmap::code_name_entry::kCode) != code) return kNotFound;
    // The name is not copied, and its reader must stop at the field size, as put_name does.
    name = t.entry(at) + idmap::code_name_entry::kName;
    flags = rd16(t.entry(at) + idmap::code_name_entry::kFlags);
    return kOk;
}

}  // namespace xs
