/*
 * Resolves a character code through a class table's chain of range records. The lookup functions
 * find the descriptor in the table body, let chain_lookup walk the records, and convert the
 * resulting entry or computed code into a word, Unicode units or VMBCS bytes. chain_lookup tells a
 * miss from a damaged table, but the three converters return 0 for both. Bounds are checked
 * against the image before an entry is handed back, so the converters read it without further
 * checks.
 */
#include "class_lookup.h"

#include "tlb_format.h"
#include "xlate_lookup.h"

namespace xs {

using namespace gw::tlb;

namespace {

// Binary search of a sorted list: keys are little-endian numbers at the
// start of each slot, as wide as the slot allows (at most four bytes).
const uint8_t *find_key(const uint8_t *keys, uint32_t count, unsigned slot, uint32_t code) {
    // A slot may be wider than its key; the bytes past the key width take no part in the
    // comparison.
    const unsigned width = slot < kSortedKeyWidth ? slot : kSortedKeyWidth;
    uint32_t low = 0, high = count;
    // The candidates are the slots from low up to but not including high, so an empty range means
    // the key is absent.
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        const uint8_t *at = keys + static_cast<std::size_t>(middle) * slot;
        uint32_t key = 0;
        for (unsigned i = 0; i < width; ++i) key |= static_cast<uint32_t>(at[i]) << (8 * i);
        if (key == code) return at;
        if (key < code) low = middle + 1;
        else high = middle;
    }
    return nullptr;
}

const uint8_t *descriptor_of(const TableImage &image, const uint8_t *body) {
    const uint8_t *d = body + th::kDescriptor;
    return in_image(image, d, desc::kSize) ? d : nullptr;
}

// Length of the VMBCS character that starts with `b` when written with its
// group byte.
unsigned grouped_length(uint8_t b) {
    if (vmbcs::is_double_group(b)) return 3;
    if (vmbcs::is_single_group(b)) return 2;
    return 1;
}

}  // namespace

uint32_t computed_code(uint8_t operation, uint32_t c, uint32_t x) {
    // Bits 8 to 15 of the code; several operations use them to tell a one-byte code from a
    // two-byte one.
    const uint8_t second = static_cast<uint8_t>(c >> 8);
    switch (operation) {
        case op::kShift16Ctl: return is_control(second) ? (c & 0xFF) : c << 16;
        case op::kAdd: return c + x;
        case op::kSub: return c - x;
        case op::kMul: return c * x;
        // chain_lookup rejects a zero divisor before calling, so the fallback serves direct
        // callers.
        case op::kDiv: return x ? c / x : c;
        // Shifting a 32-bit value by 32 or more is undefined in C++, so the count wraps: 33 shifts
        // by 1.
        case op::kShl: return c << (x % 32);
        case op::kShr: return c >> (x % 32);
        case op::kAnd: return c & x;
        case op::kOr: return c | x;
        // With x 0x10, code 0x8140 becomes 0x108140. With x 0x0F, code 0x41 has an empty second
        // byte and gets the group twice: 0x0F0F41.
        case op::kOrGroup: return c | (x << 16) | (second == 0 ? x << 8 : 0);
        case op::kLowByteOrUnit: return second <= 0x20 ? (c & 0xFF) : (c & 0xFFFF);
        case op::kGroupShift: return ((x << 16) | (c & 0xFFFF)) << 8;
        case op::kShift16Add: return (c << 16) + x;
        case op::kShift16Sub: return (c << 16) - x;
        // Multiplying by 0x20000 puts twice x in the group position: x 8 and code 0x3042 give
        // 0x103042, then 0x10304200 after the shift.
        case op::kDoubleGroup: return (x * 0x20000 + (second > 0x20 ? (c & 0xFFFF) : (c & 0xFF))) << 8;
        default: return c;
    }
}

// The first record that matches in chain order wins, so where ranges overlap the earlier record
// decides.
Status chain_lookup(const TableImage &image, const uint8_t *descriptor, uint32_t code, LookupHit &hit) {
    hit = LookupHit();
    RecordChain chain(image, descriptor);
    while (const uint8_t *record = chain.next()) {
        const uint8_t type = record[rr::kType];
        if (type == kPlaceholder) continue;
        if (type > kComputed) return kBadTable;
        const uint8_t entryByte = record[rr::kEntry];
        const unsigned size = fmt::entry_size(entryByte);
        // The data offset counts from the record itself, not from the start of the table.
        const uint8_t *data = record + rdi32(record + rr::kData);
        if (type == kSortedList) {
            const uint32_t count = rd16(record + rr::kKeyCount);
            const unsigned slot = record[rr::kKeySlot];
            if (count == 0 || slot == 0) continue;
            // Checking the whole key array here is what lets find_key read slots without checks of
            // its own.
            if (!in_image(image, data, static_cast<std::size_t>(count) * slot)) return kBadTable;
            const uint8_t *key = find_key(data, count, slot, code);
            if (!key) continue;
            // The offset counts from the matched key, so entries lie one slot apart, just as the
            // keys do.
            const uint8_t *entry = key + rd32(record + rr::kEntryOffset);
            if (!in_image(image, entry, size)) return kBadTable;
            hit.entry = entry;
            hit.entrySize = size;
            hit.entryFormat = entryByte;
            return kOk;
        }
        const uint32_t low = rd32(record + rr::kLow), high = rd32(record + rr::kHigh);
        if (code < low || code > high) continue;
        if (type == kComputed) {
            uint32_t x = 0;
            const uint8_t operation = record[rr::kOperation];
            if (!read_operand(image, data, entryByte, x)) return kBadTable;
            if (operation == op::kDiv && x == 0) return kBadTable;
            hit.computed = true;
            hit.code = computed_code(operation, code, x);
            hit.entryFormat = entryByte;
            return kOk;
        }
        // An array has one entry per code: with low 0x41 and size 2, code 0x43 reads at data + 4.
        // Otherwise the whole range shares a single entry.
        const uint8_t *entry = type == kArray ? data + static_cast<std::size_t>(code - low) * size : data;
        if (!in_image(image, entry, size)) return kBadTable;
        hit.entry = entry;
        hit.entrySize = size;
        hit.entryFormat = entryByte;
        return kOk;
    }
    // The walk also ends when the chain is broken, so a miss is reported only after asking the
    // chain.
    return chain.bad() ? kBadTable : kNotFound;
}

// A matching entry whose word is 0 looks the same to the caller as no match.
uint32_t lookup_word(const TableImage &image, const uint8_t *body, uint32_t code) {
    const uint8_t *descriptor = descriptor_of(image, body);
    LookupHit hit;
    if (!descriptor || chain_lookup(image, descriptor, code, hit) != kOk) return 0;
    if (hit.computed) return hit.code;
    if (hit.entryFormat == fmt::kUnitHigh && hit.entrySize >= 2) return static_cast<uint32_t>(rd16(hit.entry)) << 16;
    uint32_t word = 0;
    // Little-endian, with missing high bytes left zero: the entry 34 12 gives 0x1234.
    for (unsigned i = 0; i < hit.entrySize && i < 4; ++i) word |= static_cast<uint32_t>(hit.entry[i]) << (8 * i);
    return word;
}

unsigned lookup_units(const TableImage &image, const uint8_t *body, uint32_t code, uint16_t out[2]) {
    const uint8_t *descriptor = descriptor_of(image, body);
    LookupHit hit;
    if (!descriptor || chain_lookup(image, descriptor, code, hit) != kOk) return 0;
    if (hit.computed) {
        out[0] = static_cast<uint16_t>(hit.code);
        return 1;
    }
    if (hit.entryFormat == fmt::kTwoUnits && hit.entrySize >= 4) {
        const uint16_t first = rd16(hit.entry), second = rd16(hit.entry + 2);
        // A zero first unit marks a mapping to one unit, held in the second place.
        if (first == 0) {
            out[0] = second;
            return 1;
        }
        out[0] = first;
        out[1] = second;
        return 2;
    }
    if (hit.entrySize < 2) {
        if (hit.entrySize == 0) return 0;
        // A one-byte entry is widened to a unit.
        out[0] = hit.entry[0];
        return 1;
    }
    out[0] = rd16(hit.entry);
    return 1;
}

unsigned lookup_vmbcs(const TableImage &image, const uint8_t *body, uint32_t code, uint8_t out[9]) {
    const uint8_t *descriptor = descriptor_of(image, body);
    LookupHit hit;
    if (!descriptor || chain_lookup(image, descriptor, code, hit) != kOk) return 0;
    const uint8_t kind = descriptor[desc::kOutputKind];
    // The output kind sets how many characters may be written, three when it is outside the VMBCS
    // kinds. Three characters of at most three bytes fit the nine bytes of out.
    const unsigned maxChars = kind >= out::kVmbcs1 && kind <= out::kVmbcs3 ? kind - out::kVmbcs1 + 1u : 3u;
    uint8_t bytes[32];
    unsigned count = 0;
    if (hit.computed) {
        // High byte first, so that the group byte leads: 0x10814000 becomes 10 81 40 00, and the
        // last zero is skipped below.
        for (int shift = 24; shift >= 0; shift -= 8) bytes[count++] = static_cast<uint8_t>(hit.code >> shift);
    } else {
        count = hit.entrySize < sizeof bytes ? hit.entrySize : sizeof bytes;
        for (unsigned i = 0; i < count; ++i) bytes[i] = hit.entry[i];
    }
    unsigned written = 0, chars = 0;
    for (unsigned i = 0; i < count && chars < maxChars;) {
        if (bytes[i] == 0) {  // zero bytes are skipped where a character starts
            ++i;
            continue;
        }
        const unsigned length = grouped_length(bytes[i]);
        // Characters already copied are kept; only the incomplete one is dropped.
        if (i + length > count) break;  // a character cut short by the entry
        for (unsigned k = 0; k < length; ++k) out[written++] = bytes[i + k];
        i += length;
        ++chars;
    }
    return written;
}

}  // namespace xs
