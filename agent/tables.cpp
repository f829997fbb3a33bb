#include "tables.h"

#include <algorithm>

namespace usetrack {

int32_t ClassTable::add(const char *name) {
    names_.emplace_back(name);
    return static_cast<int32_t>(names_.size() - 1);
}

void MethodTable::insert(uint32_t id, const char *name, const char *signature,
                         int32_t class_index) {
    auto place = std::upper_bound(records_.begin(), records_.end(), id,
                                  [](uint32_t key, const MethodRecord &r) { return key < r.id; });
    records_.insert(place, MethodRecord{id, name, signature, class_index});
}

// Narrows [lower, upper] while the identifier lies strictly between the
// identifiers at both ends; a hit on the middle ends the search at once.
// Since both ends are checked first, the first and last records are found
// without entering the loop, and a run of equal identifiers answers one of
// its records.
size_t MethodTable::find(uint32_t id) const {
    if (records_.empty())
        return npos;
    size_t lower = 0;
    size_t upper = records_.size() - 1;
    uint32_t lowerId = records_[lower].id;
    uint32_t upperId = records_[upper].id;
    while (lowerId < id && id < upperId && upper - lower > 1) {
        size_t middle = lower + (upper - lower) / 2;
        uint32_t middleId = records_[middle].id;
        if (id < middleId) {
            upper = middle;
            upperId = middleId;
        } else if (id > middleId) {
            lower = middle;
            lowerId = middleId;
        } else {
            upper = middle;
            upperId = middleId;
            break;
        }
    }
    if (id == lowerId)
        return lower;
    if (id == upperId)
        return upper;
    return npos;
}

void MethodTable::remove(size_t index) {
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace usetrack
