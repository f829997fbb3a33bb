/*
 * Splits VMBCS text into characters, forming each lookup code from the group byte, written or
 * implied, and the bytes after it.
 */
#include "vmbcs_reader.h"

#include "char_code.h"
#include "class_lookup.h"
#include "session.h"
#include "table_library.h"
#include "tlb_format.h"

namespace xs {

using namespace gw::tlb;

// The library's image and the lead byte table are held by pointer and must outlive the reader.
VmbcsReader::VmbcsReader(const xsTXTStrSession *session)
    : group_(session->group), image_(&session->anchor->library->image),
      leadTable_(static_cast<const uint8_t *>(session->tables[cls::kLeadBytes - kFirstSlotClass])) {}

VmbcsReader::VmbcsReader(uint8_t group, const TableImage *image, const uint8_t *leadTable)
    : group_(group), image_(image), leadTable_(leadTable) {}

bool VmbcsReader::lead_byte(uint8_t b) const {
    // The table is keyed by group and byte together: group 0x11 and byte 0x95 look up 0x1195.
    if (leadTable_ && image_) return lookup_word(*image_, leadTable_, (static_cast<uint32_t>(group_) << 8) | b) != 0;
    return builtin_lead_byte(group_, b);
}

unsigned VmbcsReader::read(const uint8_t *p, std::size_t available, uint32_t &code) const {
    const uint8_t b = p[0];
    unsigned length = 1;
    uint32_t head = b;  // the code's leading part, the group when there is one
    if (vmbcs::is_double_group(b)) {
        length = 3;
    } else if (vmbcs::is_single_group(b)) {
        length = 2;
    } else if (b >= 0x80) {
        head = group_;
        const bool doubleGroup = (group_ & 0x18) == 0x10;
        // Groups 0x14 to 0x17 take two bytes for any byte from 0x80; 0x10 to 0x13 depend on the
        // lead byte.
        const bool twoBytes = doubleGroup && (group_ >= 0x14 || lead_byte(b));
        if (!twoBytes) {
            code = (static_cast<uint32_t>(group_) << 8) | b;
            return 1;
        }
        // The group's two-byte character, written without its group byte.
        if (available < 2) {
            code = (static_cast<uint32_t>(group_) << 16) | (static_cast<uint32_t>(b) << 8);
            return 1;
        }
        code = (static_cast<uint32_t>(group_) << 16) | (static_cast<uint32_t>(b) << 8) | p[1];
        return 2;
    } else {
        code = b;
        return 1;
    }
    if (available < length) length = static_cast<unsigned>(available);
    code = head;
    // Missing bytes count as zero: a three-byte character cut after its second byte, 0x88, has
    // length 2 and a code ending in 0x8800.
    for (unsigned i = 1; i < (vmbcs::is_double_group(b) ? 3u : 2u); ++i)
        code = (code << 8) | (i < length ? p[i] : 0);
    return length;
}

}  // namespace xs
