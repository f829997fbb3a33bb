// Reading one character of a session's character set: how many bytes it
// takes and the lookup code the tables know it by (a VMBCS character with
// its group, a double-byte pair as lead x 0x100 + trail, a Unicode unit).
// Shared by the translation engine and the string operations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "table_image.h"

namespace xs {

enum class CodeForm : uint8_t {
    kSingle,      // one byte
    kUnicode,     // one 16-bit unit (little-endian)
    kVmbcs,       // group bytes, ASCII, bytes of the session's group
    kLead,        // two bytes after a lead byte of the set's group
    kTwo,         // always two bytes (3300)
    kEucJapanese, // one byte, two when the first is above 0xA0 or is 0x8E (3301)
    kEucTaiwan,   // two bytes, four after 0x8EA2-0x8EB0 or 0x8FA1 (3302)
    kTwoFrom40,   // one byte, two for a first byte from 0x40 up
};

struct CodeReader {
    CodeForm form = CodeForm::kSingle;
    uint8_t group = 0;        // kVmbcs: the session's OptimizationGroup
    bool lead[256] = {};      // kLead, and kVmbcs with a double-byte group: lead bytes

    // Reads the character at `p` with `available` bytes left (at least 1;
    // 2 for Unicode).  A character cut short by the end is read as its
    // first byte alone (Unicode: its unit).
    uint32_t read(const uint8_t *p, size_t available, uint32_t &length) const;
};

// The reader for a character set: `csid`, the session's group and its
// class 2 (lead-byte) table, and the translation table's byte 88 flags.
// `leadTable` may be null: the built-in lead-byte rows answer then.
void make_code_reader(uint16_t csid, uint8_t group, const uint8_t *leadTable, uint8_t tableFlags,
                      const TableImage &image, CodeReader &reader);

// The VMBCS group whose lead-byte rule a double-byte code page follows
// (18 and 97 Japanese 0x10, ...); 0 for the other sets.
uint8_t lead_group_of_csid(uint16_t csid);

// The built-in lead-byte rule of a VMBCS double-byte group.
bool builtin_lead_byte(uint8_t group, uint8_t b);

}  // namespace xs
