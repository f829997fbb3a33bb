#include "core/record_window.h"

#include <cstdint>

#include "common/codes.h"

namespace gw {
namespace {

constexpr ArgumentCheck kGoOn{};
constexpr ArgumentCheck kNothingToDo{GW_OK, false};

bool single_first_record(GWINT index, GWINT count) { return index == 1 && count == 1; }

// A window of `size` records from `index` on: 12312 for index 0 or a size
// larger than the list, 12313 for a window running past its end.  The end
// is summed in 64 bits so that a huge index cannot wrap back into range.
ArgumentCheck window(GWFIELDLIST list, GWINT index, uint32_t size) {
    const uint32_t first = static_cast<uint32_t>(index);
    if (first == 0) return {GWE_RECORD_INDEX};
    const uint32_t capacity = static_cast<uint32_t>(GWFieldlistGetRecordCount(list));
    if (uint64_t{size} + first - 1 <= capacity) return kGoOn;
    return {size > capacity ? GWE_RECORD_INDEX : GWE_RECORD_WINDOW};
}

}  // namespace

ArgumentCheck check_start_record(GWFIELDLIST list, GWINT index) {
    if (!list || index == 1) return kGoOn;
    const uint32_t first = static_cast<uint32_t>(index);
    const uint32_t capacity = static_cast<uint32_t>(GWFieldlistGetRecordCount(list));
    return first == 0 || first > capacity ? ArgumentCheck{GWE_RECORD_INDEX} : kGoOn;
}

ArgumentCheck check_fetch_window(GWFIELDLIST list, GWINT index, GWINT count) {
    if (!list || single_first_record(index, count)) return kGoOn;
    if (count == 0) return kNothingToDo;
    const uint32_t bits = static_cast<uint32_t>(count);
    return window(list, index, count < 0 ? 0u - bits : bits);
}

ArgumentCheck check_write_window(GWFIELDLIST list, GWINT index, GWINT count) {
    if (list && single_first_record(index, count)) return kGoOn;
    if (count == 0) return kNothingToDo;
    if (!list) return {GWE_INVALID_FIELDLIST};
    return window(list, index, static_cast<uint32_t>(count));
}

ArgumentCheck check_remove_window(GWFIELDLIST list, GWINT index, GWINT count) {
    if (!list || single_first_record(index, count)) return kGoOn;
    if (count == 0) return kNothingToDo;
    return window(list, index, static_cast<uint32_t>(count));
}

}  // namespace gw
