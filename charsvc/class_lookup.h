// One lookup in the range record chain of a class table (collation and
// property words, case, width and accent maps): finds the record that
// matches a code and hands back its entry, or the code a computed record
// makes of it.  Every byte read is checked to lie in the mapped file.
#pragma once

#include <cstdint>

#include "table_image.h"

namespace xs {

struct LookupHit {
    bool computed = false;      // a type 3 record: `code` holds the new code
    uint32_t code = 0;
    const uint8_t *entry = nullptr;  // otherwise: the matching entry
    unsigned entrySize = 0;
    uint8_t entryFormat = 0;    // the record's byte 1 (size and format flags)
};

// Searches the chain of the lookup descriptor at `descriptor` (which must
// lie in the image with its 4 bytes) for `code`.  0 with `hit` filled, 1544
// when no record matches, 1548 for a record of an unknown type, one whose
// data lies outside the file, or a chain that leaves the file.
Status chain_lookup(const TableImage &image, const uint8_t *descriptor, uint32_t code, LookupHit &hit);

// The new code of a computed record (operation `operation`, operand `x`).
uint32_t computed_code(uint8_t operation, uint32_t code, uint32_t x);

// Entry of a class table body other than a translation table: descriptor at
// body offset 108.  A word (output kind 0x84) for `code`; 0 when nothing
// matches or the table is damaged.
uint32_t lookup_word(const TableImage &image, const uint8_t *body, uint32_t code);

// A Unicode map (output kind 0x82): the one or two units `code` maps to.
// Returns the number of units (0 when nothing matches: the caller keeps the
// character, as the maps' copy action says).
unsigned lookup_units(const TableImage &image, const uint8_t *body, uint32_t code, uint16_t out[2]);

// A VMBCS map (output kinds 0x43 to 0x45): the bytes of the characters
// `code` maps to, each with its group byte (at most three characters of
// three bytes).  Returns the byte count, 0 when nothing matches.
unsigned lookup_vmbcs(const TableImage &image, const uint8_t *body, uint32_t code, uint8_t out[9]);

}  // namespace xs
