/*
 * Turns names into case-blind hash keys and keeps, for one name column, a map from key to slots
 * beside a list of each slot's key. Both structures must agree: the key list tells which map entry
 * to remove when a slot is renamed or dropped. Any step that cannot keep them in step, for want of
 * a key or of memory, empties the index and marks it invalid until the next build.
 */
#include "data/fieldlist_index.h"

#include <algorithm>
#include <new>
#include <string>

#include "common/codes.h"
#include "data/stream.h"
#include "data/stream_convert.h"
#include "data/translate.h"

namespace gw {

bool name_key(const GWSTREAM *name, uint64_t *key) {
    constexpr uint32_t kOptions = GWCONVF_SHARE | GWCONVF_KEEPDEST | GWCONVF_FORCE;
    ScopedStream ucs2;
    if (stream_convert(&ucs2.s, name, GWSTREAMFMT_UNICODE, kOptions) != GW_OK) return false;
    const char *p = stream_data(&ucs2.s);
    // Counts whole two-byte units up to the first zero unit; an odd last byte is ignored, so a
    // length of 5 gives at most 4 bytes.
    uint32_t bytes = 0;
    while (bytes + 1 < ucs2.s.length && (p[bytes] || p[bytes + 1])) bytes += 2;
    try {
        // Case folding works on a copy, so the converted stream is not altered. An empty name
        // skips it and gets the hash's starting value as its key.
        std::string folded(p, bytes);
        if (bytes && text_case_ucs2(&folded[0], bytes, GWCASE_UPPER) != GW_OK) return false;
        uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
        for (unsigned char c : folded) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
        *key = h;
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

void NameIndex::invalidate() {
    valid_ = false;
    keys_.clear();
    slots_.clear();
}

bool NameIndex::build(const GWSTREAM *names, uint32_t count) {
    invalidate();
    try {
        keys_.reserve(count);
        slots_.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t key;
            if (!name_key(&names[i], &key)) {
                invalidate();
                return false;
            }
            keys_.push_back(key);
            slots_.emplace(key, i);
        }
    } catch (const std::bad_alloc &) {
        invalidate();
        return false;
    }
    valid_ = true;
    return true;
}

// Removes the single pair for this slot; other slots with the same key keep theirs.
void NameIndex::erase(uint64_t key, uint32_t slot) {
    auto range = slots_.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == slot) {
            slots_.erase(it);
            return;
        }
    }
}

void NameIndex::set(uint32_t slot, const GWSTREAM *name) {
    if (!valid_) return;
    uint64_t key;
    if (slot > keys_.size() || !name_key(name, &key)) {
        invalidate();
        return;
    }
    try {
        if (slot == keys_.size()) {
            keys_.push_back(key);
        } else {
            // Uses the old key, so it must run before that key is overwritten.
            erase(keys_[slot], slot);
            keys_[slot] = key;
        }
        slots_.emplace(key, slot);
    } catch (const std::bad_alloc &) {
        invalidate();
    }
}

void NameIndex::drop_last() {
    if (!valid_ || keys_.empty()) {
        invalidate();
        return;
    }
    const uint32_t slot = static_cast<uint32_t>(keys_.size() - 1);
    erase(keys_[slot], slot);
    keys_.pop_back();
}

bool NameIndex::candidates(uint64_t key, std::vector<uint32_t> &out) const {
    out.clear();
    try {
        auto range = slots_.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // The hash map keeps equal keys in no promised order, so sorting restores slot order.
    std::sort(out.begin(), out.end());
    return true;
}

}  // namespace gw
