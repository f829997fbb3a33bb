// The composite reader.  Each record starts with a 16-bit signature word
// whose high byte selects the length form:
//   0xFF        a 16-bit record length follows at byte 2 (header 4 bytes)
//   0x01..0xFE  the high byte is the record length, the low byte the
//               signature (header 2 bytes)
//   0x00        a 32-bit record length follows at byte 2 (header 6 bytes)
// Lengths count the whole record; an odd length is followed by a pad byte.
// Records come from outside, so every length is checked against the data
// before anything is read, and a zero length can never stall the walk.
#include "data/composite.h"

#include "common/codes.h"
#include "data/list_layout.h"

namespace gw {
namespace {

constexpr uint8_t kParagraph = 129;      // low byte, byte or long form
constexpr uint16_t kTextRecord = 0xFF85;
constexpr uint32_t kTextOffset = 8;      // signature, length word, font word

}  // namespace

GWSTATUS composite_read(const char *data, uint32_t length, std::string *out) {
    uint32_t at = 0;
    while (at < length) {
        const uint32_t left = length - at;
        if (left < 2) return GWE_INVALID_CONVERSION;
        const char *record = data + at;
        const uint16_t word = load_u16(record);
        const uint8_t form = static_cast<uint8_t>(word >> 8);
        uint32_t header, size;
        if (form == 0xFF) {
            if (left < 4) return GWE_INVALID_CONVERSION;
            header = 4;
            size = load_u16(record + 2);
        } else if (form == 0x00) {
            if (left < 6) return GWE_INVALID_CONVERSION;
            header = 6;
            size = load_u32(record + 2);
        } else {
            header = 2;
            size = form;
        }
        if (size < header || size > left) return GWE_INVALID_CONVERSION;
        if (word == kTextRecord) {
            if (size < kTextOffset) return GWE_INVALID_CONVERSION;
            for (uint32_t i = kTextOffset; i < size; ++i) out->push_back(record[i] ? record[i] : '\n');
        } else if (form != 0xFF && static_cast<uint8_t>(word) == kParagraph) {
            out->push_back('\n');
        }
        at += size;
        if ((size & 1) && at < length) ++at;  // the pad byte; a last one may be missing
    }
    return GW_OK;
}

}  // namespace gw
