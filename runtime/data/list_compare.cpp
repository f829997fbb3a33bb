// Element-wise ordering of two lists of the same list format, behind
// GWStreamCompare.  The first unequal pair decides; when every compared
// pair is equal, the list with more elements is the greater.
#include <cstring>

#include "common/codes.h"
#include "data/list_layout.h"
#include "data/list_text.h"
#include "data/stream.h"

namespace gw {
namespace {

// Orders two lists by viewing both buffers in place and walking their elements in step.
// list_compare checks both buffers against the layout, then hands text lists to one loop and
// number or datetime lists to the other. Both loops stop at the first unequal pair and fall back
// on the element counts. The result is zeroed at the start, so it stays 0 when a call fails.
int order_of_counts(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Entries compare as native text by the stream text rule, case counting.
GWSTATUS compare_text_lists(const TextListView &a, const TextListView &b, int *result) {
    // No entries and one empty entry both stand for an empty text.
    const auto empty = [](const TextListView &v) {
        return v.count == 0 || (v.count == 1 && v.entry_length(0) == 0);
    };
    // Without this, zero entries against one empty entry would come out as -1 from the counts.
    // Returning here relies on the caller having set *result to 0.
    if (empty(a) && empty(b)) return GW_OK;
    // Running offsets spare entry_offset's sum over all earlier entries for each pair. With three
    // entries the first text starts at 2 + 2 * 3 = 8.
    uint32_t atA = kTextListHeader + 2 * a.count, atB = kTextListHeader + 2 * b.count;
    for (uint32_t i = 0; i < a.count && i < b.count; ++i) {
        ScopedStream ea, eb;
        bytes_view(ea, GWSTREAMFMT_NATIVE, a.data + atA, a.entry_length(i));
        bytes_view(eb, GWSTREAMFMT_NATIVE, b.data + atB, b.entry_length(i));
        GWINT order = 0;
        GWSTATUS rc = GWStreamCompare(&ea.s, &eb.s, &order);
        if (rc != GW_OK) return rc;
        if (order != 0) {
            *result = order;
            return GW_OK;
        }
        atA += a.entry_length(i);
        atB += b.entry_length(i);
    }
    *result = order_of_counts(a.count, b.count);
    return GW_OK;
}

// Elements may be unaligned, hence the copies. A NaN on either side makes both tests false and so
// counts as equal.
int compare_numbers(const char *a, const char *b) {
    GWFLOAT x, y;
    std::memcpy(&x, a, kElementSize);
    std::memcpy(&y, b, kElementSize);
    return x < y ? -1 : (x > y ? 1 : 0);
}

GWSTATUS compare_value_lists(const ValueListView &a, const ValueListView &b, bool numbers,
                             int *result) {
    // Elements run in stored order, values first and then the bounds of each range. A range takes
    // part as two plain elements: the values 1, 2 and the range 1 - 2 compare equal.
    for (uint32_t i = 0; i < a.elements() && i < b.elements(); ++i) {
        int order;
        if (numbers) {
            order = compare_numbers(a.element(i), b.element(i));
        } else {
            GWDATETIME x, y;
            std::memcpy(&x, a.element(i), kElementSize);
            std::memcpy(&y, b.element(i), kElementSize);
            GWINT o = 0;
            GWSTATUS rc = GWDatetimeCompare(&x, &y, &o);
            if (rc != GW_OK) return rc;
            order = o;
        }
        if (order != 0) {
            *result = order;
            return GW_OK;
        }
    }
    *result = order_of_counts(a.elements(), b.elements());
    return GW_OK;
}

}  // namespace

GWSTATUS list_compare(const GWSTREAM *first, const GWSTREAM *second, int *result) {
    *result = 0;
    // Only the first stream's format is read, so the caller must pass two lists of the same
    // format.
    const uint32_t format = first->format;
    const char *da = stream_data(first), *db = stream_data(second);
    const uint32_t la = stream_data_length(first), lb = stream_data_length(second);
    if (format == GWSTREAMFMT_TEXTLIST) {
        TextListView a, b;
        // Both views must pass before any entry is read, because entry_length does no bounds check
        // of its own. A stream without bytes passes as an empty list.
        if (!text_list_view(da, la, &a) || !text_list_view(db, lb, &b)) return GWE_INVALID_TEXTLIST;
        return compare_text_lists(a, b, result);
    }
    ValueListView a, b;
    if (!value_list_view(da, la, &a) || !value_list_view(db, lb, &b))
        return list_invalid_status(format);
    return compare_value_lists(a, b, format == GWSTREAMFMT_NUMBERLIST, result);
}

}  // namespace gw
