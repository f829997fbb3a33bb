// The header and directory of a mapped table file, checked once when the
// file is loaded so that every later read stays inside the file: the
// directory and every catalog list it names lie in the file, and catalog
// entries are large enough for every field read from them.  Bodies and
// range record chains are checked where they are reached (body_of,
// RecordChain).
#pragma once

#include <cstddef>
#include <cstdint>

#include "status.h"
#include "tlb_format.h"

namespace xs {

struct TableImage {
    const uint8_t *base = nullptr;
    std::size_t size = 0;
    uint16_t version[4] = {};
    uint32_t directory = 0;   // offset of the directory
    uint32_t rowLength = 0;   // A
    int32_t shiftB = 0;       // B
    uint32_t shiftC = 0;      // C
    uint32_t dataArea = 0;    // offset of the table data area
    uint16_t recordSize = 0;  // catalog entry stride
    uint32_t tableCount = 0;
    // The translation lists of the Unicode and VMBCS rows are whole and in
    // sort-key order, so that they can be searched by halving.
    bool translationsIndexed[2] = {};
};

// Reads and checks the header and directory.  1548 for a file without the
// signature at byte 32 or whose directory or lists lie outside it, 1566 for
// another major version.  The minor version is not checked here.
Status load_image(const uint8_t *data, std::size_t size, TableImage &image);

// The catalog list of a directory cell: `count` entries `stride` bytes
// apart from `first`; count 0 when the class has no column in the row.
struct CatalogList {
    const uint8_t *first = nullptr;
    uint32_t count = 0;
    uint32_t stride = 0;
    const uint8_t *entry(uint32_t i) const { return first + static_cast<std::size_t>(i) * stride; }
};
CatalogList catalog_list(const TableImage &image, unsigned row, unsigned tableClass);

// The body of a catalog entry: 1548 unless the entry is marked present and
// its body (at least a header's worth) lies in the file.
Status body_of(const TableImage &image, const uint8_t *entry, const uint8_t *&body);

// Whether `p` .. `p + length` lies inside the image.
inline bool in_image(const TableImage &image, const uint8_t *p, std::size_t length) {
    if (p < image.base) return false;
    const std::size_t at = static_cast<std::size_t>(p - image.base);
    return at <= image.size && length <= image.size - at;
}

// Walks a chain of range records from a lookup descriptor; every record
// handed out lies in the file with all its fixed fields.
class RecordChain {
public:
    // `descriptor` must lie in the image with its 4 bytes.
    RecordChain(const TableImage &image, const uint8_t *descriptor);
    // The next record, or null at the end; sets bad() when the chain leaves
    // the file.
    const uint8_t *next();
    bool bad() const { return bad_; }

private:
    const TableImage &image_;
    const uint8_t *record_;
    bool bad_ = false;
};

}  // namespace xs
