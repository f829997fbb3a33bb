/*
 * Turns a chain of table records into an in-memory lookup and writes the bytes that a matched code
 * translates to. The constructor checks each record against the image, keeps its pointers and
 * operand, and builds the index that find uses for codes; find fills a Match, which emit then
 * formats according to an output kind. Matches and stored records point into the image instead of
 * copying it, so the image must outlive them. When several records cover a code, the earliest in
 * the chain that yields a result wins.
 */
#include "xlate_lookup.h"

#include <algorithm>
#include <cstring>

#include "tlb_format.h"

namespace xs {

using namespace gw::tlb;

// Zero counts as a control here; tab, line feed and carriage return do not.
bool is_control(uint8_t b) { return b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D; }

// Each read is preceded by its own bounds check. An unlisted format or a short image returns false
// with x untouched, and the constructor then stops loading the chain.
bool read_operand(const TableImage &image, const uint8_t *data, uint8_t format, uint32_t &x) {
    switch (format) {
    case fmt::kNone: x = 0; return true;
    case fmt::kByte:
        if (!in_image(image, data, 1)) return false;
        x = data[0];
        return true;
    case fmt::kUnit16:
        if (!in_image(image, data, 2)) return false;
        x = rd16(data);
        return true;
    case fmt::kWord32:
        if (!in_image(image, data, 4)) return false;
        x = rd32(data);
        return true;
    default: return false;
    }
}

namespace {

// The new code of a computed range; false when it cannot be formed.
bool compute(uint8_t operation, uint32_t c, uint32_t x, uint32_t &out, uint8_t &kindOverride) {
    const uint32_t second = (c >> 8) & 0xFF;
    kindOverride = 0;
    switch (operation) {
    // A control second byte is dropped before the shift: 0x0141 gives 0x00410000, while 0x8140
    // gives 0x81400000.
    case op::kShift16Ctl: out = (is_control(static_cast<uint8_t>(second)) ? (c & 0xFF) : c) << 16; return true;
    case op::kAdd: out = c + x; return true;
    case op::kSub: out = c - x; return true;
    case op::kMul: out = c * x; return true;
    // A zero operand makes the match fail instead of dividing; in the linear search, later records
    // still get their turn.
    case op::kDiv:
        if (x == 0) return false;
        out = c / x;
        return true;
    // The shift count is reduced modulo 32 because shifting a 32-bit value by 32 or more is
    // undefined in C++.
    case op::kShl: out = c << (x % 32); return true;
    case op::kShr: out = c >> (x % 32); return true;
    case op::kAnd: out = c & x; return true;
    case op::kOr: out = c | x; return true;
    // A code with an empty second byte gets the operand twice. With x = 0x10, 0x41 becomes
    // 0x101041 and 0x8140 becomes 0x108140.
    case op::kOrGroup: out = c | (x << 16) | (second == 0 ? x << 8 : 0); return true;
    case op::kLowByteOrUnit:
        out = second <= 0x20 ? (c & 0xFF) : (c & 0xFFFF);
        kindOverride = out::kNonZeroBytes;
        return true;
    case op::kGroupShift: out = ((x << 16) | (c & 0xFFFF)) << 8; return true;
    case op::kShift16Add: out = (c << 16) + x; return true;
    case op::kShift16Sub: out = (c << 16) - x; return true;
    case op::kDoubleGroup:
        // For x = 8 and c = 0x8140 the sum is 0x108140, and the shift leaves 0x10814000. The
        // override makes emit write it as a full word whatever kind was requested.
        out = (x * 0x20000 + (second > 0x20 ? (c & 0xFFFF) : (c & 0xFF))) << 8;
        kindOverride = out::kWord32;
        return true;
    default: out = c; return true;
    }
}

// Bytes of an entry, zero beyond its size (so that kinds reading a fixed
// width never read past a short entry).
struct EntryBytes {
    uint8_t b[36] = {};  // room for a character read past the last entry byte
    unsigned size = 0;
};

// A computed code is laid out high byte first, so 0x00108140 becomes 00 10 81 40 and the
// byte-oriented kinds can treat it like a stored entry.
EntryBytes entry_bytes(const Match &m) {
    EntryBytes e;
    if (m.kind == Match::kEntry) {
        e.size = fmt::entry_size(m.entryByte);
        memcpy(e.b, m.entry, e.size);
    } else {
        e.size = 4;
        for (int i = 0; i < 4; ++i) e.b[i] = static_cast<uint8_t>(m.code >> (8 * (3 - i)));
    }
    return e;
}

// Copies up to maxChars characters and returns the bytes written. Zero bytes between characters
// are skipped without being counted, and a group byte equal to the session's own group is dropped
// where the rest stays unambiguous.
int vmbcs_chars(const EntryBytes &e, unsigned maxChars, uint8_t group, uint8_t *out) {
    unsigned n = 0, chars = 0, i = 0;
    while (chars < maxChars && i < e.size) {
        const uint8_t b = e.b[i];
        if (b == 0) {
            ++i;
            continue;
        }
        if (vmbcs::is_single_group(b)) {
            const uint8_t t = e.b[i + 1];
            // A trailing byte below 0x80 keeps its group byte, since alone it would read as a
            // plain character.
            if (b == group && t >= 0x80) {
                out[n++] = t;
            } else {
                out[n++] = b;
                out[n++] = t;
            }
            i += 2;
        } else if (vmbcs::is_double_group(b)) {
            const uint8_t l = e.b[i + 1], t = e.b[i + 2];
            // Without its group byte a character must still read back as
            // two bytes in a session of the group.
            if (b != group || !vmbcs_double_start(group, l)) out[n++] = b;
            out[n++] = l;
            out[n++] = t;
            i += 3;
        } else {
            out[n++] = b;
            ++i;
        }
        ++chars;
    }
    return static_cast<int>(n);
}

}  // namespace

// Tells whether b can open a two-byte character in the group. For 0x10 the values 0xA0 to 0xDF are
// excluded, so 10 81 40 shrinks to 81 40 but 10 A1 40 keeps its group byte. Unlisted groups return
// false and keep theirs too.
bool vmbcs_double_start(uint8_t group, uint8_t b) {
    if (b < 0x80) return false;
    if (group >= 0x14 && group <= 0x17) return true;
    if (group == 0x10) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (group >= 0x11 && group <= 0x13) return b >= 0x81 && b <= 0xFE;
    return false;
}

CompiledLookup::CompiledLookup(const TableImage &image, const uint8_t *descriptor) : descriptor_(descriptor) {
    kind_ = descriptor[desc::kOutputKind];
    action_ = descriptor[desc::kAction];
    RecordChain chain(image, descriptor);
    while (const uint8_t *rec = chain.next()) {
        Record r = {};
        r.type = rec[rr::kType];
        r.entryByte = rec[rr::kEntry];
        if (r.type == kPlaceholder) continue;
        if (r.type > kComputed) break;  // an unknown record makes the rest of the chain unreadable
        // The offset is signed and counted from the record itself, so data may lie before it;
        // hence the check against the image base.
        const int32_t dataOffset = rdi32(rec + rr::kData);
        r.data = rec + dataOffset;
        const unsigned size = fmt::entry_size(r.entryByte);
        bool ok = r.data >= image.base;
        if (r.type == kSortedList) {
            r.count = rd16(rec + rr::kKeyCount);
            r.entryOffset = rd32(rec + rr::kEntryOffset);
            r.slot = rec[rr::kKeySlot];
            r.keyBytes = r.slot < 4 ? r.slot : 4;
            // The last entry starts at (count - 1) * slot + entryOffset: with 10 keys, slot 3,
            // offset 30 and size 2 it ends at byte 59. An empty list skips this test because count
            // - 1 would wrap.
            ok = ok && r.slot > 0 && r.entryOffset <= 0xFFFF &&
                 (r.count == 0 ||
                  in_image(image, r.data, static_cast<size_t>(r.count - 1) * r.slot + r.entryOffset + size)) &&
                 in_image(image, r.data, static_cast<size_t>(r.count) * r.slot);
        } else {
            r.low = rd32(rec + rr::kLow);
            r.high = rd32(rec + rr::kHigh);
            // Widening to size_t before adding 1 keeps a full 32-bit range from wrapping to zero
            // where size_t is 64 bits.
            if (r.type == kArray)
                ok = ok && size > 0 && r.high >= r.low &&
                     in_image(image, r.data, (static_cast<size_t>(r.high) - r.low + 1) * size);
            else if (r.type == kConstant)
                ok = ok && size > 0 && in_image(image, r.data, size);
            else
                ok = ok && read_operand(image, r.data, r.entryByte, r.operand);
            r.operation = rec[rr::kOperation];
        }
        // A bad record ends loading, but those accepted before it stay usable.
        if (!ok) break;
        records_.push_back(r);
    }
    for (uint32_t i = 0; i < records_.size(); ++i) {
        // Both index lists hold positions in the chain, which find compares to settle precedence.
        // Ranges with high below low can match nothing and are left out.
        if (records_[i].type == kSortedList) lists_.push_back(i);
        else if (records_[i].high >= records_[i].low) byLow_.push_back(i);
    }
    std::sort(byLow_.begin(), byLow_.end(),
              [&](uint32_t a, uint32_t b) { return records_[a].low < records_[b].low; });
    indexed_ = true;
    // Comparing sorted neighbours is enough to prove all ranges disjoint. One shared code, as in
    // 0x20-0x7F and 0x7F-0xFF, forces the linear search, because chain order then decides the
    // winner.
    for (size_t i = 1; i < byLow_.size(); ++i)
        if (records_[byLow_[i]].low <= records_[byLow_[i - 1]].high) indexed_ = false;
}

uint32_t CompiledLookup::key_at(const Record &r, uint32_t i) const {
    const uint8_t *p = r.data + static_cast<size_t>(i) * r.slot;
    uint32_t key = 0;
    // Keys are stored low byte first, and at most the first four bytes of a slot count.
    for (uint32_t k = 0; k < r.keyBytes; ++k) key |= static_cast<uint32_t>(p[k]) << (8 * k);
    return key;
}

// Binary search, so the keys must ascend as unsigned numbers; the constructor does not verify
// that.
bool CompiledLookup::find_key(const Record &r, uint32_t code, const uint8_t *&entry) const {
    uint32_t lo = 0, hi = r.count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint32_t key = key_at(r, mid);
        if (key == code) {
            entry = r.data + static_cast<size_t>(mid) * r.slot + r.entryOffset;
            return true;
        }
        if (key < code) lo = mid + 1;
        else hi = mid;
    }
    return false;
}

bool CompiledLookup::match_record(const Record &r, uint32_t code, Match &m) const {
    switch (r.type) {
    case kArray:
        if (code < r.low || code > r.high) return false;
        m.kind = Match::kEntry;
        m.entryByte = r.entryByte;
        m.entry = r.data + static_cast<size_t>(code - r.low) * fmt::entry_size(r.entryByte);
        return true;
    case kConstant:
        if (code < r.low || code > r.high) return false;
        m.kind = Match::kEntry;
        m.entryByte = r.entryByte;
        m.entry = r.data;
        return true;
    case kComputed:
        if (code < r.low || code > r.high) return false;
        if (!compute(r.operation, code, r.operand, m.code, m.kindOverride)) return false;
        m.kind = Match::kComputed;
        m.entryByte = r.entryByte;
        return true;
    case kSortedList:
        if (!find_key(r, code, m.entry)) return false;
        m.kind = Match::kEntry;
        m.entryByte = r.entryByte;
        return true;
    default: return false;
    }
}

bool CompiledLookup::find(uint32_t code, Match &m) const {
    m = Match();
    if (!indexed_) {
        for (const Record &r : records_)
            if (match_record(r, code, m)) return true;
        m = Match();
        return false;
    }
    // The range record that holds the code, if any; then the sorted lists
    // before it in the chain, which take precedence.
    uint32_t candidate = static_cast<uint32_t>(records_.size());
    // Finds the first range starting above the code; only the one before it can hold the code.
    // With lows 0x20 and 0x80, code 0x50 tests the range at 0x20.
    auto it = std::upper_bound(byLow_.begin(), byLow_.end(), code,
                               [&](uint32_t c, uint32_t i) { return c < records_[i].low; });
    if (it != byLow_.begin()) {
        const uint32_t i = *(it - 1);
        if (code <= records_[i].high) candidate = i;
    }
    for (uint32_t i : lists_) {
        // With no candidate range, candidate equals the record count and every list is tried.
        if (i > candidate) break;
        if (match_record(records_[i], code, m)) return true;
    }
    if (candidate < records_.size() && match_record(records_[candidate], code, m)) return true;
    m = Match();
    return false;
}

// Returns the number of bytes written, possibly 0 for an all-zero entry, or -1 for no match or an
// unknown kind. Nothing here checks the room in out, so the caller must provide it.
int emit(uint8_t kind, const Match &m, uint8_t group, uint8_t *out) {
    if (m.kind == Match::kNone) return -1;
    // Must precede the computed shortcuts below, which test the final kind.
    if (m.kindOverride) kind = m.kindOverride;
    if (m.kind == Match::kComputed) {
        if (kind == out::kBySize || kind == out::kUnit16) {
            wr16(out, static_cast<uint16_t>(m.code));
            return 2;
        }
        if (kind == out::kWord32) {
            wr32(out, m.code);
            return 4;
        }
    }
    const EntryBytes e = entry_bytes(m);
    if (kind == out::kBySize && m.kind == Match::kEntry) {
        if (e.size == 1 || e.size == 2 || e.size == 4) {
            // The size doubles as the kind number for 1, 2 and 4; other sizes are copied whole,
            // zeros included.
            kind = static_cast<uint8_t>(e.size);
        } else {
            memcpy(out, e.b, e.size);
            return static_cast<int>(e.size);
        }
    }
    switch (kind) {
    case out::kNonZeroBytes: {
        int n = 0;
        for (unsigned i = 0; i < e.size; ++i)
            if (e.b[i]) out[n++] = e.b[i];
        return n;
    }
    case out::kTwoBytes:
        memcpy(out, e.b, 2);
        return 2;
    case out::kFourBytes:
        memcpy(out, e.b, 4);
        return 4;
    case out::kUpToZero: {
        int n = 0;
        while (static_cast<unsigned>(n) < e.size && e.b[n]) {
            out[n] = e.b[n];
            ++n;
        }
        return n;
    }
    case out::kWholeEntry:
        memcpy(out, e.b, e.size);
        return static_cast<int>(e.size);
    case out::kUnit16:
        // A two-unit entry with a zero first unit yields just its second unit.
        if (m.kind == Match::kEntry && m.entryByte == fmt::kTwoUnits && rd16(e.b) != 0) {
            memcpy(out, e.b, 4);
            return 4;
        }
        if (m.kind == Match::kEntry && m.entryByte == fmt::kTwoUnits) {
            memcpy(out, e.b + 2, 2);
            return 2;
        }
        memcpy(out, e.b, 2);
        return 2;
    case out::kWord32:
        if (m.kind == Match::kEntry && m.entryByte == fmt::kUnitHigh) wr32(out, static_cast<uint32_t>(rd16(e.b)) << 16);
        else memcpy(out, e.b, 4);
        return 4;
    case out::kVmbcs1:
    case out::kVmbcs2:
    // The three kinds are consecutive values, so the subtraction gives a limit of 1, 2 or 3
    // characters.
    case out::kVmbcs3: return vmbcs_chars(e, kind - out::kVmbcs1 + 1u, group, out);
    default: return -1;
    }
}

}  // namespace xs
