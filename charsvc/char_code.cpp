/*
 * Splits text into characters and gives each the code that table lookups expect. Setup comes
 * first: make_code_reader picks a form and, for sets with lead bytes, fills a 256-entry array from
 * a table or from the built-in rule. CodeReader::read then consults no table; the form, that array
 * and the session's group decide how many bytes to take. A reader left at its defaults treats each
 * byte as one character.
 */
#include "char_code.h"

#include "tlb_format.h"
#include "xlate_lookup.h"

namespace xs {

using namespace gw::tlb;

bool builtin_lead_byte(uint8_t group, uint8_t b) {
    if (group == 0x10) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (group >= 0x11 && group <= 0x13) return b >= 0x81 && b <= 0xFE;
    return false;
}

uint8_t lead_group_of_csid(uint16_t csid) {
    switch (csid) {
    case 18: case 97: return 0x10;
    case 24: case 0xF005: return 0x11;
    case 26: case 0xF001: case 0xF002: return 0x12;
    case 27: case 0xF003: case 0xF004: case 0xF006: return 0x13;
    default: return 0;
    }
}

void make_code_reader(uint16_t csid, uint8_t group, const uint8_t *leadTable, uint8_t tableFlags,
                      const TableImage &image, CodeReader &reader) {
    reader = CodeReader();
    uint8_t leadGroup = 0;
    if (csid == kCsidUnicode) {
        reader.form = CodeForm::kUnicode;
    } else if (csid == kCsidVmbcs || csid == 61447) {
        reader.form = CodeForm::kVmbcs;
        reader.group = group;
        // Groups 0x10 to 0x13 get their lead bytes from the table or built-in rule further down.
        // For 0x14 to 0x17 all bytes from 0x80 up are leads, and leadGroup stays 0 so that the
        // function returns before that step.
        if (group >= 0x10 && group <= 0x13) leadGroup = group;
        if (group >= 0x14 && group <= 0x17)
            for (unsigned b = 0x80; b < 256; ++b) reader.lead[b] = true;
    } else if ((leadGroup = lead_group_of_csid(csid)) != 0) {
        reader.form = CodeForm::kLead;
    } else if (csid == 3300) {
        reader.form = CodeForm::kTwo;
    } else if (csid == 3301) {
        reader.form = CodeForm::kEucJapanese;
    } else if (csid == 3302) {
        reader.form = CodeForm::kEucTaiwan;
    } else if (tableFlags & th::kFlagTwoByteFrom40) {
        reader.form = CodeForm::kTwoFrom40;
    }
    if (!leadGroup) return;
    if (leadTable && in_image(image, leadTable + th::kDescriptor, desc::kSize)) {
        const CompiledLookup lookup(image, leadTable + th::kDescriptor);
        for (unsigned b = 0x80; b < 256; ++b) {
            Match m;
            uint8_t out[kMaxEmit];
            // Group 0x10 and byte 0x81 are looked up as 0x1081. A miss leaves the byte a single
            // character, as does a match that emits nothing or a zero first byte.
            if (!lookup.find((static_cast<uint32_t>(leadGroup) << 8) | b, m)) continue;
            reader.lead[b] = emit(lookup.outputKind(), m, 0, out) > 0 && out[0] != 0;
        }
        // A readable table replaces the built-in rule outright, even for bytes it does not match.
        return;
    }
    for (unsigned b = 0x80; b < 256; ++b) reader.lead[b] = builtin_lead_byte(leadGroup, static_cast<uint8_t>(b));
}

uint32_t CodeReader::read(const uint8_t *p, size_t available, uint32_t &length) const {
    const uint8_t b = p[0];
    length = 1;
    switch (form) {
    case CodeForm::kSingle: return b;
    case CodeForm::kUnicode:
        length = 2;
        return rd16(p);
    case CodeForm::kLead:
        if (lead[b] && available >= 2) {
            length = 2;
            return (static_cast<uint32_t>(b) << 8) | p[1];
        }
        return b;
    case CodeForm::kTwo:
        if (available < 2) return b;
        length = 2;
        return (static_cast<uint32_t>(b) << 8) | p[1];
    case CodeForm::kEucJapanese:
        if ((b > 0xA0 || b == 0x8E) && available >= 2) {
            length = 2;
            return (static_cast<uint32_t>(b) << 8) | p[1];
        }
        return b;
    case CodeForm::kEucTaiwan: {
        if (available < 2) return b;
        const uint32_t pair = (static_cast<uint32_t>(b) << 8) | p[1];
        // 8E A2 A1 A1 gives 0x8EA2A1A1 with length 4; with two or three bytes left, the pair
        // 0x8EA2 is returned with length 2.
        if (((pair >= 0x8EA2 && pair <= 0x8EB0) || pair == 0x8FA1) && available >= 4) {
            length = 4;
            return (pair << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
        }
        length = 2;
        return pair;
    }
    case CodeForm::kTwoFrom40:
        if (b >= 0x40 && available >= 2) {
            length = 2;
            return (static_cast<uint32_t>(b) << 8) | p[1];
        }
        return b;
    case CodeForm::kVmbcs:
        if (vmbcs::is_ascii(b) || b == 0) return b;
        if (vmbcs::is_single_group(b)) {
            if (available < 2) return b;
            length = 2;
            return vmbcs::code_single(b, p[1]);
        }
        if (vmbcs::is_double_group(b)) {
            if (available < 3) return b;
            length = 3;
            return vmbcs::code_double(b, p[1], p[2]);
        }
        // A byte of the session's own group, written without its group byte.
        if ((group & 0x18) == 0x10 && lead[b] && available >= 2) {
            // The length counts bytes present in the text, so it is 2 although the code also
            // carries the group.
            length = 2;
            return vmbcs::code_double(group, b, p[1]);
        }
        // A lead byte with no trail byte left also ends up here.
        return vmbcs::code_single(group, b);
    }
    return b;
}

}  // namespace xs
