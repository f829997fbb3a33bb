#include "id_maps.h"

#include <cstring>

namespace xs {

using namespace gw::tlb;

Status lookup_name(const TableImage &image, const uint8_t *idmapBody, unsigned slot, const char *name,
                   const uint8_t *&value) {
    value = nullptr;
    if (!idmapBody || slot >= idmap::kSlotCount) return kNoTable;
    if (!in_image(image, idmapBody, idmap::kSlotsEnd)) return kBadTable;
    const uint32_t offset = rd32(idmapBody + idmap::kSlots + 4 * slot);
    if (offset == 0) return kNoTable;
    const uint8_t *table = idmapBody + offset;
    if (offset > image.size || !in_image(image, table, idmap::kTableEntries)) return kBadTable;
    const uint32_t count = rd32(table + idmap::kTableCount);
    const uint32_t size = rd32(table + idmap::kTableEntrySize);
    if (size < idmap::name_entry::kSize) return kBadTable;
    if (!in_image(image, table + idmap::kTableEntries, static_cast<uint64_t>(count) * size)) return kBadTable;

    // The key as the table holds names: lower case, zero-padded to 48 bytes.
    uint8_t key[idmap::name_entry::kNameSize] = {};
    const std::size_t length = strlen(name);
    if (length >= idmap::name_entry::kNameSize) return kNotFound;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = name[i];
        key[i] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    const uint8_t *entries = table + idmap::kTableEntries;
    uint32_t low = 0, high = count;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        const uint8_t *entry = entries + static_cast<std::size_t>(middle) * size;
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

}  // namespace xs
