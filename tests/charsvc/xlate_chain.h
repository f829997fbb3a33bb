// Range record chains written by hand for tests of the lookups: records one
// after another, their data after the last record.
#pragma once

#include <cstdint>
#include <vector>

#include "tlb_format.h"

namespace tlbtest {

struct Rec {
    uint8_t type = 0;
    uint8_t entryByte = 1;
    uint32_t low = 0, high = 0;   // types 0, 2, 3
    uint8_t operation = 0;        // type 3
    std::vector<uint8_t> data;
    // Type 1: keys are little-endian u32 at the start of each slot, the
    // entry right after.
    uint16_t keyCount = 0;
    uint8_t keySlot = 0;
};

inline Rec sorted_list(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> &items, uint8_t entrySize) {
    Rec r;
    r.type = gw::tlb::kSortedList;
    r.entryByte = entrySize;
    r.keyCount = static_cast<uint16_t>(items.size());
    r.keySlot = static_cast<uint8_t>(4 + entrySize);
    for (const auto &[key, entry] : items) {
        uint8_t k[4];
        gw::tlb::wr32(k, key);
        r.data.insert(r.data.end(), k, k + 4);
        std::vector<uint8_t> e = entry;
        e.resize(entrySize, 0);
        r.data.insert(r.data.end(), e.begin(), e.end());
    }
    return r;
}

inline std::vector<uint8_t> chain_bytes(const std::vector<Rec> &records) {
    using namespace gw::tlb;
    std::vector<uint8_t> out(records.size() * rr::kSize, 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Rec &r = records[i];
        uint8_t *rec = &out[i * rr::kSize];
        const std::size_t at = out.size();
        rec = &out[i * rr::kSize];
        rec[rr::kType] = r.type;
        rec[rr::kEntry] = r.entryByte;
        if (i + 1 < records.size()) wr16(rec + rr::kNext, rr::kSize);
        wr32(rec + rr::kData, static_cast<uint32_t>(at - i * rr::kSize));
        if (r.type == kSortedList) {
            wr16(rec + rr::kKeyCount, r.keyCount);
            wr32(rec + rr::kEntryOffset, 4);
            rec[rr::kKeySlot] = r.keySlot;
        } else {
            wr32(rec + rr::kLow, r.low);
            wr32(rec + rr::kHigh, r.high);
            rec[rr::kOperation] = r.operation;
        }
        out.insert(out.end(), r.data.begin(), r.data.end());
        while (out.size() % 4) out.push_back(0);
    }
    return out;
}

}  // namespace tlbtest
