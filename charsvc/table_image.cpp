/*
 * Checks a table file's header and directory once and then hands out pointers into it. load_image
 * must succeed before catalog_list is used, since catalog_list trusts the offsets verified there.
 * Bodies and range records are reached through offsets stored deeper in the file, so body_of and
 * RecordChain check those on each use. Nothing is copied out but the header fields, so the mapped
 * bytes must stay in place while the image is in use.
 */
#include "table_image.h"

namespace xs {

using namespace gw::tlb;

namespace {

// A catalog entry must hold every field read from it (up to the sort key).
constexpr std::size_t kMinRecordSize = th::kRecordSize;

// Subtracting after the first comparison avoids overflow: with size 100, offset 90 allows length
// 10 but not 11, and offset 101 fails before 100 - 101 could wrap.
bool range_ok(std::size_t size, uint64_t offset, uint64_t length) {
    return offset <= size && length <= size - offset;
}

// Equal neighbouring keys are allowed, and an empty list counts as indexed. A false result does
// not reject the file; find_translation then walks the whole list.
bool indexed(const CatalogList &list) {
    for (uint32_t i = 0; i < list.count; ++i) {
        if (!is_signature(rd16(list.entry(i) + th::kSignature))) return false;
        if (i > 0 && rd16(list.entry(i - 1) + th::kSortKey) > rd16(list.entry(i) + th::kSortKey)) return false;
    }
    return true;
}

}  // namespace

Status load_image(const uint8_t *data, std::size_t size, TableImage &image) {
    image = TableImage();
    if (!data || size < file::kHeaderSize || !is_signature(rd16(data + file::kSignature)))
        return kBadTable;
    image.base = data;
    image.size = size;
    for (int i = 0; i < 4; ++i) image.version[i] = rd16(data + file::kVersionMajor + 2 * i);
    if (image.version[0] != file::kMajor) return kTableVersion;
    image.directory = rd32(data + file::kDirectory);
    image.rowLength = rd32(data + file::kRowLength);
    image.shiftB = rdi32(data + file::kColumnShiftB);
    image.shiftC = rd32(data + file::kColumnShiftC);
    image.dataArea = rd32(data + file::kDataArea);
    image.recordSize = rd16(data + file::kRecordSize);
    image.tableCount = static_cast<uint32_t>(rd16(data + file::kTableCount1)) + rd16(data + file::kTableCount2);

    // The stride comes from the file; a smaller one would let field reads on the last entry run
    // past the checked list.
    if (image.recordSize < kMinRecordSize) return kBadTable;
    const uint64_t cells = static_cast<uint64_t>(image.rowLength) * kRowCount;
    // Computed in 64 bits so that a huge row length cannot wrap; passing this check also bounds
    // the loop below by the file size.
    if (!range_ok(size, image.directory, cells * dir::kEntrySize)) return kBadTable;
    if (image.dataArea > size) return kBadTable;
    for (uint64_t cell = 0; cell < cells; ++cell) {
        const uint8_t *entry = data + image.directory + cell * dir::kEntrySize;
        const uint32_t count = rd32(entry + dir::kListCount);
        if (count == 0) continue;
        const int64_t start = static_cast<int64_t>(image.dataArea) + rdi32(entry + dir::kListOffset);
        // List offsets are signed and relative to the data area, so a list may lie before it; a
        // negative sum must be caught before the cast to unsigned.
        if (start < 0) return kBadTable;
        if (!range_ok(size, static_cast<uint64_t>(start), static_cast<uint64_t>(count) * image.recordSize))
            return kBadTable;
    }
    // This goes through catalog_list, so it has to follow the checks above.
    for (unsigned row = kRowUnicode; row <= kRowVmbcs; ++row)
        image.translationsIndexed[row] = indexed(catalog_list(image, row, cls::kTranslation));
    return kOk;
}

CatalogList catalog_list(const TableImage &image, unsigned row, unsigned tableClass) {
    CatalogList list;
    const long column = directory_column(tableClass, image.shiftB, image.shiftC, image.rowLength);
    if (column < 0 || row >= kRowCount) return list;
    const uint8_t *cell = image.base + image.directory +
                          directory_entry(row, static_cast<unsigned>(column), image.rowLength);
    list.count = rd32(cell + dir::kListCount);
    if (list.count == 0) return list;
    // load_image checked that the list lies in the file.
    list.first = image.base + (static_cast<int64_t>(image.dataArea) + rdi32(cell + dir::kListOffset));
    list.stride = image.recordSize;
    return list;
}

Status body_of(const TableImage &image, const uint8_t *entry, const uint8_t *&body) {
    body = nullptr;
    if (entry[th::kPresent] != th::kPresentMark) return kBadTable;
    const uint32_t offset = rd32(entry + th::kBodyOffset);
    // Unlike list offsets, a body offset counts from the start of the file. Only a header's worth
    // is verified; reads further into the body need their own check.
    if (!range_ok(image.size, offset, th::kRecordSize)) return kBadTable;
    body = image.base + offset;
    return kOk;
}

RecordChain::RecordChain(const TableImage &image, const uint8_t *descriptor)
    : image_(image), record_(nullptr) {
    const uint16_t first = rd16(descriptor + desc::kFirstRecord);
    // Offsets are relative: a descriptor at 1000 with first offset 24 leads to a record at 1024,
    // whose step of 32 leads to 1056. Zero ends the chain, and nothing is read from the record
    // until next() has checked it.
    record_ = first ? descriptor + first : nullptr;
}

const uint8_t *RecordChain::next() {
    if (!record_ || bad_) return nullptr;
    // The fixed fields of a record end with the byte at offset 16.
    if (!in_image(image_, record_, rr::kKeySlot + 1)) {
        bad_ = true;
        return nullptr;
    }
    const uint8_t *current = record_;
    const uint16_t step = rd16(current + rr::kNext);
    record_ = step ? current + step : nullptr;  // steps only forward: the walk ends
    return current;
}

}  // namespace xs
