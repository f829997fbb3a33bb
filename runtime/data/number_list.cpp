// Number lists and datetime lists: one family of operations over the
// shared layout (list_layout.h), told apart only by the traits below.
#include <cstring>

#include "common/codes.h"
#include "data/list_layout.h"
#include "data/stream.h"

namespace gw {

// Reads and edits number and datetime lists directly in a stream's buffer. The exported functions
// are thin wrappers that choose a traits type for the element and a Kind for single values or
// ranges, then call a shared template. Each template checks the format and the header before it
// touches an element. Edits work out byte offsets from the old counts, shift the tail, and store
// the new counts in the header. Item indexes are 1-based and count values and ranges separately.
GWSTATUS list_invalid_status(uint32_t format) {
    switch (format) {
    case GWSTREAMFMT_TEXTLIST: return GWE_INVALID_TEXTLIST;
    case GWSTREAMFMT_NUMBERLIST: return GWE_INVALID_NUMBERLIST;
    default: return GWE_INVALID_DATETIMELIST;
    }
}

}  // namespace gw

using namespace gw;

namespace {

// Supplies at compile time what differs for doubles: the format to insist on, the statuses to
// answer and how an output is reset.
struct NumberTraits {
    using Value = GWFLOAT;
    static constexpr uint32_t kFormat = GWSTREAMFMT_NUMBERLIST;
    static constexpr GWSTATUS kInvalidList = GWE_INVALID_NUMBERLIST;
    // The status for a null element pointer passed by the caller, not a stored value.
    static constexpr GWSTATUS kNullValue = GWE_INVALID_FLOAT;
    static void clear(Value *v) { *v = 0.0; }
};

// The datetime counterpart must offer the same member names, since the templates reach them
// through T. Resetting is left to GWDatetimeClear.
struct DatetimeTraits {
    using Value = GWDATETIME;
    static constexpr uint32_t kFormat = GWSTREAMFMT_DATETIMELIST;
    static constexpr GWSTATUS kInvalidList = GWE_INVALID_DATETIMELIST;
    static constexpr GWSTATUS kNullValue = GWE_INVALID_DATETIME;
    static void clear(Value *v) { GWDatetimeClear(v); }
};

// Where the elements of one kind start, and how many 8-byte slots each
// takes: values one, ranges two.
struct Kind {
    // Chooses both the section of the list and the item width, so the two cannot disagree.
    bool range;
    uint32_t slots() const { return range ? 2 : 1; }
    uint32_t count(const ValueListView &v) const { return range ? v.ranges : v.values; }
    // Byte offset of item `i` (0-based) of this kind.
    uint32_t offset(const ValueListView &v, uint32_t i) const {
        // Ranges lie behind all values. With 3 values, the range at i = 1 starts at 4 + 8 * (3 +
        // 2) = 44. An i equal to the count gives the end of the section, which insertion uses to
        // append.
        return kValueListHeader + kElementSize * (range ? v.values + 2 * i : i);
    }
};

// Null outputs are skipped, so the getters can reset their outputs before checking any argument.
template <typename T>
void clear_all(typename T::Value *a, typename T::Value *b = nullptr) {
    if (a) T::clear(a);
    if (b) T::clear(b);
}

// A null list, another format or a malformed header all report zero counts. Either output may be
// null.
template <typename T>
void get_count(const GWSTREAM *list, uint32_t *values, uint32_t *ranges) {
    ValueListView v;
    if (!value_list_of(list, T::kFormat, &v)) v = ValueListView{};
    if (values) *values = v.values;
    if (ranges) *ranges = v.ranges;
}

template <typename T>
uint32_t get_length(const GWSTREAM *list) {
    ValueListView v;
    // A stream without bytes passes as an empty list, for which size() would still answer the 4
    // header bytes; the length test makes it 0. Otherwise the answer is the size the header
    // implies, which can be less than the stream's length.
    if (!value_list_of(list, T::kFormat, &v) || stream_data_length(list) < kValueListHeader) return 0;
    return v.size();
}

template <typename T>
GWSTATUS get_first(const GWSTREAM *list, typename T::Value *out) {
    // The output is reset first, so a failing call does not leave an old value in it.
    clear_all<T>(out);
    ValueListView v;
    if (!value_list_of(list, T::kFormat, &v)) return T::kInvalidList;
    if (!out) return T::kNullValue;
    if (v.elements() == 0) return GWE_NO_ELEMENT;
    // Element 0 is the first value or, when the list holds only ranges, the lower bound of the
    // first range.
    std::memcpy(out, v.element(0), kElementSize);
    return GW_OK;
}

// Single value or range `index`; for a value `upper` stays null.
template <typename T>
GWSTATUS get_item(const GWSTREAM *list, uint32_t index, Kind kind, typename T::Value *lower,
                  typename T::Value *upper) {
    clear_all<T>(lower, upper);
    ValueListView v;
    // The list is checked before the output pointers, so a bad list wins over a null pointer.
    if (!value_list_of(list, T::kFormat, &v)) return T::kInvalidList;
    if (!lower || (kind.range && !upper)) return T::kNullValue;
    // Index 0 has its own status here, while insertion and removal answer GWE_NO_ELEMENT for it.
    if (index == 0) return GWE_ZERO_INDEX;
    if (index > kind.count(v)) return GWE_NO_ELEMENT;
    const char *at = v.data + kind.offset(v, index - 1);
    std::memcpy(lower, at, kElementSize);
    // The upper bound directly follows the lower one in the buffer.
    if (kind.range) std::memcpy(upper, at + kElementSize, kElementSize);
    return GW_OK;
}

// The casts lose nothing: an insertion keeps the list within 65535 bytes, at most 8191 elements,
// and a removal only lowers counts that were read from 16 bits.
void store_counts(char *p, uint32_t values, uint32_t ranges) {
    store_u16(p, static_cast<uint16_t>(values));
    store_u16(p + 2, static_cast<uint16_t>(ranges));
}

template <typename T>
GWSTATUS insert_item(GWSTREAM *list, uint32_t index, Kind kind, const typename T::Value *lower,
                     const typename T::Value *upper) {
    if (!list || list->format != T::kFormat) return T::kInvalidList;
    if (index == 0) return GWE_NO_ELEMENT;
    if (!lower || (kind.range && !upper)) return T::kNullValue;
    ValueListView v;  // a stream under the header size starts afresh
    // Streams of 0 to 3 bytes skip the check and leave the view at zero counts, so the insertion
    // builds a new list.
    if (stream_data_length(list) >= kValueListHeader &&
        !value_list_view(stream_data(list), stream_data_length(list), &v))
        return T::kInvalidList;
    // One past the last item is allowed and appends to that kind.
    if (index > kind.count(v) + 1) return GWE_NO_ELEMENT;

    // The new element may lie in the list's own buffer: copy it first.
    char element[2 * kElementSize];
    std::memcpy(element, lower, kElementSize);
    if (kind.range) std::memcpy(element + kElementSize, upper, kElementSize);
    const uint32_t added = kElementSize * kind.slots();
    // For a fresh list this is already 4, the header still to be written, so a first value gives a
    // new size of 12.
    const uint32_t oldSize = v.size();
    const uint32_t newSize = oldSize + added;
    // Checked before the buffer is touched, so a list that is full stays as it was.
    if (newSize > kListMaxSize) return GWE_OVERFLOW;
    const uint32_t at = kind.offset(v, index - 1);
    const uint32_t values = v.values + (kind.range ? 0 : 1);
    const uint32_t ranges = v.ranges + (kind.range ? 1 : 0);

    GWSTATUS rc = stream_realloc(list, newSize);
    if (rc != GW_OK) return rc;
    // The pointer is taken only now because reallocation may move the buffer; up to here the
    // position is kept as an offset.
    char *p = list->buffer;
    // The regions can overlap, hence memmove. Inserting value 2 into a list of 2 values and 1
    // range moves the 24 bytes at 12 to 20, which carries the range along.
    std::memmove(p + at + added, p + at, oldSize - at);
    std::memcpy(p + at, element, added);
    store_counts(p, values, ranges);
    return GW_OK;
}

template <typename T>
GWSTATUS remove_item(GWSTREAM *list, uint32_t index, Kind kind) {
    if (!list || list->format != T::kFormat) return T::kInvalidList;
    if (index == 0) return GWE_NO_ELEMENT;
    ValueListView v;
    // Unlike insertion, a stream of 1 to 3 bytes is malformed here. One without bytes passes as
    // empty and then fails the index check.
    if (!value_list_view(stream_data(list), stream_data_length(list), &v)) return T::kInvalidList;
    if (index > kind.count(v)) return GWE_NO_ELEMENT;
    // This must come before the shift below, which writes straight into the buffer.
    if (list->flags & kStreamBorrowed) return GWE_OVERFLOW;  // not ours to change

    const uint32_t removed = kElementSize * kind.slots();
    const uint32_t oldSize = v.size();
    const uint32_t at = kind.offset(v, index - 1);
    char *p = list->buffer;
    // The tail closes the gap before the stream shrinks, while all its bytes are still there.
    // Removing the first of 3 values moves 16 bytes from 12 to 4, and the size drops from 28 to
    // 20.
    std::memmove(p + at, p + at + removed, oldSize - at - removed);
    store_counts(p, v.values - (kind.range ? 0 : 1), v.ranges - (kind.range ? 1 : 0));
    return stream_realloc(list, oldSize - removed);
}

constexpr Kind kValue{false};
constexpr Kind kRange{true};

}  // namespace

extern "C" {

// ---- Number lists -------------------------------------------------------

GWAPI void GWNumberListGetCount(const GWSTREAM *list, uint32_t *values, uint32_t *ranges) {
    get_count<NumberTraits>(list, values, ranges);
}
GWAPI uint32_t GWNumberListGetLength(const GWSTREAM *list) { return get_length<NumberTraits>(list); }
GWAPI GWSTATUS GWNumberListGetFirst(const GWSTREAM *list, GWFLOAT *value) {
    return get_first<NumberTraits>(list, value);
}
GWAPI GWSTATUS GWNumberListGetValue(const GWSTREAM *list, uint32_t index, GWFLOAT *value) {
    // The null upper bound is never dereferenced, because kValue turns off the range branches.
    return get_item<NumberTraits>(list, index, kValue, value, nullptr);
}
GWAPI GWSTATUS GWNumberListGetRange(const GWSTREAM *list, uint32_t index, GWFLOAT *lower,
                                    GWFLOAT *upper) {
    return get_item<NumberTraits>(list, index, kRange, lower, upper);
}
GWAPI GWSTATUS GWNumberListInsertValue(GWSTREAM *list, uint32_t index, const GWFLOAT *value) {
    return insert_item<NumberTraits>(list, index, kValue, value, nullptr);
}
GWAPI GWSTATUS GWNumberListInsertRange(GWSTREAM *list, uint32_t index, const GWFLOAT *lower,
                                       const GWFLOAT *upper) {
    // The bounds are stored as given; their order is not checked.
    return insert_item<NumberTraits>(list, index, kRange, lower, upper);
}
GWAPI GWSTATUS GWNumberListRemoveValue(GWSTREAM *list, uint32_t index) {
    return remove_item<NumberTraits>(list, index, kValue);
}
GWAPI GWSTATUS GWNumberListRemoveRange(GWSTREAM *list, uint32_t index) {
    // The index counts ranges alone, so 1 is the first range however many values precede it.
    return remove_item<NumberTraits>(list, index, kRange);
}

// ---- Datetime lists -----------------------------------------------------

GWAPI void GWDatetimeListGetCount(const GWSTREAM *list, uint32_t *values, uint32_t *ranges) {
    get_count<DatetimeTraits>(list, values, ranges);
}
GWAPI uint32_t GWDatetimeListGetLength(const GWSTREAM *list) {
    return get_length<DatetimeTraits>(list);
}
GWAPI GWSTATUS GWDatetimeListGetFirst(const GWSTREAM *list, GWDATETIME *value) {
    return get_first<DatetimeTraits>(list, value);
}
GWAPI GWSTATUS GWDatetimeListGetValue(const GWSTREAM *list, uint32_t index, GWDATETIME *value) {
    return get_item<DatetimeTraits>(list, index, kValue, value, nullptr);
}
GWAPI GWSTATUS GWDatetimeListGetRange(const GWSTREAM *list, uint32_t index, GWDATETIME *lower,
                                      GWDATETIME *upper) {
    // Both outputs are required; with a well-formed list, a null one answers GWE_INVALID_DATETIME.
    return get_item<DatetimeTraits>(list, index, kRange, lower, upper);
}
GWAPI GWSTATUS GWDatetimeListInsertValue(GWSTREAM *list, uint32_t index, const GWDATETIME *value) {
    return insert_item<DatetimeTraits>(list, index, kValue, value, nullptr);
}
GWAPI GWSTATUS GWDatetimeListInsertRange(GWSTREAM *list, uint32_t index, const GWDATETIME *lower,
                                         const GWDATETIME *upper) {
    // A new range lands behind all values, whatever its index.
    return insert_item<DatetimeTraits>(list, index, kRange, lower, upper);
}
GWAPI GWSTATUS GWDatetimeListRemoveValue(GWSTREAM *list, uint32_t index) {
    return remove_item<DatetimeTraits>(list, index, kValue);
}
GWAPI GWSTATUS GWDatetimeListRemoveRange(GWSTREAM *list, uint32_t index) {
    return remove_item<DatetimeTraits>(list, index, kRange);
}

}  // extern "C"
