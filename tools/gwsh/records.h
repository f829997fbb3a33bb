// Record buffers gwsh writes through: a fieldlist of Text fields, one per
// column name, holding `capacity` records whose values are set in place
// (the value streams and null indicators of each field are contiguous).
// The connector converts the text to the types of its columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gwapi.h"

namespace gwsh {

class RecordBuffer {
public:
    RecordBuffer() = default;
    ~RecordBuffer();
    RecordBuffer(const RecordBuffer &) = delete;
    RecordBuffer &operator=(const RecordBuffer &) = delete;

    // `flags[i]` (when given) become the field flags of column i, such as
    // GWFIELDF_KEY; names and values are text of `format`.
    GWSTATUS create(const std::vector<std::string> &names, GWINT capacity, uint32_t format,
                    const std::vector<uint32_t> &flags = {});
    // Record `record` is 0-based.
    GWSTATUS set(size_t column, size_t record, std::string_view text, bool null) {
        nulls_[column][record] = null ? 1u : 0u;
        if (null) return 0;
        return GWStreamSet(&values_[column][record], format_, text.data(),
                           static_cast<uint32_t>(text.size()));
    }
    GWFIELDLIST list() const { return list_; }
    size_t columns() const { return values_.size(); }
    GWINT capacity() const { return capacity_; }

private:
    GWFIELDLIST list_ = 0;
    GWINT capacity_ = 0;
    uint32_t format_ = 0;
    std::vector<GWSTREAM *> values_;
    std::vector<uint32_t *> nulls_;
};

}  // namespace gwsh
