// A hash index over one name column, so that finding a slot by name does
// not walk the whole list.
//
// The key of a name is a hash of its text as the comparison sees it: the
// name in UCS-2 up to its terminator, upper-cased by the character
// services.  Names that compare equal without regard to case therefore
// share a key; the index only proposes candidate slots, and the caller
// confirms each with the comparison itself, so the result is exactly that
// of a scan in slot order.  A name that cannot be keyed leaves the index
// invalid (the caller scans instead).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gwapi.h"

namespace gw {

// The key of a name; false when the name cannot be brought to UCS-2.
bool name_key(const GWSTREAM *name, uint64_t *key);

class NameIndex {
public:
    bool valid() const { return valid_; }

    // Forgets everything; the next build starts afresh.
    void invalidate();

    // Indexes names[0 .. count); false (and invalid) when one has no key or
    // memory runs out.
    bool build(const GWSTREAM *names, uint32_t count);

    // Keeps a valid index in step after slot `slot` got a new name, or, for
    // slot == the indexed count, after a slot was added at the end.  Any
    // other change invalidates.
    void set(uint32_t slot, const GWSTREAM *name);

    // Keeps a valid index in step after the last slot went away.
    void drop_last();

    // The slots whose names share `key`, in ascending order, into `out`.
    // False when memory runs out (the caller scans instead).
    bool candidates(uint64_t key, std::vector<uint32_t> &out) const;

private:
    void erase(uint64_t key, uint32_t slot);

    bool valid_ = false;
    std::vector<uint64_t> keys_;                        // key of each slot's name
    std::unordered_multimap<uint64_t, uint32_t> slots_;  // key -> slot
};

}  // namespace gw
