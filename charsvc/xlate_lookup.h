// Lookups through a descriptor's chain of range records: finding a code
// (arrays, sorted lists, constants, computed ranges), and turning what was
// found into output bytes by the descriptor's output kind.
//
// A CompiledLookup checks every record of the chain against the file once
// (records whose data would lie outside it end the chain) and keeps the
// range records ordered by their lowest code, so that finding a code is a
// binary search rather than a walk of the chain.
#pragma once

#include <cstdint>
#include <vector>

#include "table_image.h"

namespace xs {

// A control byte of a code other than tab, line feed and carriage return
// (computed records treat such a second byte specially).
bool is_control(uint8_t b);

// The operand of a computed record by its entry format (none, byte, 16-bit
// unit, 32-bit word), read within the image; false for any other format or
// an operand outside the file.
bool read_operand(const TableImage &image, const uint8_t *data, uint8_t format, uint32_t &x);

// What a code matched.
struct Match {
    enum Kind : uint8_t { kNone, kEntry, kComputed };
    Kind kind = kNone;
    uint8_t entryByte = 0;   // the record's entry size and format
    uint8_t kindOverride = 0;  // output kind a computed operation imposes, 0 for none
    const uint8_t *entry = nullptr;
    uint32_t code = 0;       // computed code
};

// Room an emitted character may take at most.
constexpr unsigned kMaxEmit = 32;

class CompiledLookup {
public:
    // `descriptor` must lie in the image with its four bytes.
    CompiledLookup(const TableImage &image, const uint8_t *descriptor);

    const uint8_t *descriptor() const { return descriptor_; }
    uint8_t outputKind() const { return kind_; }
    uint8_t action() const { return action_; }
    // The room the descriptor asks for before it writes a character.
    unsigned maxOutput() const { return kind_ & 0x1F; }
    bool empty() const { return records_.empty(); }

    // The first record of the chain that matches; false when none does.
    bool find(uint32_t code, Match &match) const;

    // Calls visit(code, match) for every code in [low, high] that the chain
    // matches, later records first, so that a visitor that overwrites ends
    // with what find() answers.
    template <typename Visit>
    void for_each(uint32_t low, uint32_t high, Visit visit) const;

private:
    struct Record {
        const uint8_t *data;
        uint32_t low, high;   // types 0, 2, 3
        uint32_t count;       // type 1: keys
        uint32_t slot;        // type 1: bytes per key slot
        uint32_t entryOffset; // type 1: key slot -> entry
        uint32_t keyBytes;    // type 1: bytes of the key compared
        uint8_t type;
        uint8_t entryByte;
        uint8_t operation;
        uint32_t operand;     // type 3
    };
    bool match_record(const Record &r, uint32_t code, Match &match) const;
    bool find_key(const Record &r, uint32_t code, const uint8_t *&entry) const;
    uint32_t key_at(const Record &r, uint32_t i) const;

    const uint8_t *descriptor_;
    uint8_t kind_ = 0;
    uint8_t action_ = 0;
    std::vector<Record> records_;          // chain order
    std::vector<uint32_t> byLow_;          // range records by lowest code
    std::vector<uint32_t> lists_;          // sorted-list records, chain order
    bool indexed_ = false;                 // ranges do not overlap: byLow_ is usable
};

// Writes the output of a match under `kind` into `out` (kMaxEmit bytes of
// room); `group` is the destination's OptimizationGroup for the VMBCS kinds.
// Returns the bytes written, or -1 when the kind cannot be written.
int emit(uint8_t kind, const Match &match, uint8_t group, uint8_t *out);

// Whether byte `b` starts a two-byte character in a VMBCS session of group
// `group` (the built-in lead-byte rows).
bool vmbcs_double_start(uint8_t group, uint8_t b);

// ---------------------------------------------------------------------------

template <typename Visit>
void CompiledLookup::for_each(uint32_t low, uint32_t high, Visit visit) const {
    for (size_t i = records_.size(); i-- > 0;) {
        const Record &r = records_[i];
        Match m;
        if (r.type == 1) {
            for (uint32_t k = 0; k < r.count; ++k) {
                const uint32_t key = key_at(r, k);
                if (key < low || key > high) continue;
                m.kind = Match::kEntry;
                m.entryByte = r.entryByte;
                m.entry = r.data + static_cast<size_t>(k) * r.slot + r.entryOffset;
                visit(key, m);
            }
            continue;
        }
        const uint32_t from = r.low > low ? r.low : low;
        const uint32_t to = r.high < high ? r.high : high;
        for (uint64_t c = from; c <= to; ++c)
            if (match_record(r, static_cast<uint32_t>(c), m)) visit(static_cast<uint32_t>(c), m);
    }
}

}  // namespace xs
