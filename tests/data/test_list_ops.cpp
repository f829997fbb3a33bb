// Number, datetime and text list operations on lists built byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "list_fixture.h"
#include "stream_fixture.h"

namespace {

using namespace listtest;
using streamtest::Stream;
using streamtest::StreamOps;

// Runs list calls in sequence and checks three things after them: the returned status, the output
// arguments and the bytes left in the stream. Number and datetime lists share one layout, a header
// of two 16-bit counts followed by 8-byte values and then 16-byte ranges, while a text list has a
// 16-bit count and a 16-bit length for each entry. Positions count from 1. Several tests keep
// editing the same list, so the expected bytes at a line depend on the successful edits above it
// and on the refused ones having changed nothing.
class ListOps : public StreamOps {};

TEST_F(ListOps, NumberListLayoutAndFirst) {
    Stream list(NL, number_list({3.5}, {{1, 2}}));
    uint32_t v = 9, r = 9;
    GWNumberListGetCount(&list.s, &v, &r);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(r, 1u);
    // 4 header bytes, one value of 8 and one range of 16 make 28.
    EXPECT_EQ(GWNumberListGetLength(&list.s), 28u);
    GWFLOAT f = 0;
    ASSERT_EQ(GWNumberListGetFirst(&list.s, &f), 0u);
    EXPECT_EQ(f, 3.5);
    GWFLOAT lo = 0, hi = 0;
    ASSERT_EQ(GWNumberListGetRange(&list.s, 1, &lo, &hi), 0u);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 2.0);
    // Position 2 is past the single range. The call also clears its outputs, so lo falls back from
    // 1.0 to 0.0 and a caller can't mistake the old bound for a result.
    EXPECT_EQ(GWNumberListGetRange(&list.s, 2, &lo, &hi), 12291u);
    EXPECT_EQ(lo, 0.0);
    // Position 0 has a status of its own for reading a range, 12297, apart from the 12291 for a
    // position past the end.
    EXPECT_EQ(GWNumberListGetRange(&list.s, 0, &lo, &hi), 12297u);
    EXPECT_EQ(GWNumberListGetRange(&list.s, 1, &lo, nullptr), 12804u);
    EXPECT_EQ(GWNumberListGetValue(&list.s, 1, nullptr), 12804u);
    EXPECT_EQ(GWNumberListGetValue(&list.s, 2, &f), 12291u);

    // Without single values the first number is the lower bound of the first range, here 7. With
    // neither values nor ranges there is no first number, which is 12291 and not a format error.
    Stream onlyRange(NL, number_list({}, {{7, 9}}));
    ASSERT_EQ(GWNumberListGetFirst(&onlyRange.s, &f), 0u);
    EXPECT_EQ(f, 7.0);
    Stream empty(NL, number_list({}, {}));
    EXPECT_EQ(GWNumberListGetFirst(&empty.s, &f), 12291u);
    EXPECT_EQ(GWNumberListGetFirst(nullptr, &f), 12295u);
    EXPECT_EQ(GWNumberListGetFirst(&list.s, nullptr), 12804u);
    Stream text(VM, "1");
    // A stream of another format gets the same status as a null stream, and its list length is 0.
    EXPECT_EQ(GWNumberListGetFirst(&text.s, &f), 12295u);
    EXPECT_EQ(GWNumberListGetLength(&text.s), 0u);
}

TEST_F(ListOps, NumberListInsertAndRemove) {
    Stream list(NL, number_list({1}, {}));
    const GWFLOAT two = 2, three = 3, lo = 10, hi = 20;
    // With v values the accepted insert positions run from 1 to v + 1, the last of which appends.
    // Here v is 1, so 3 is one too far and 0 is below the start.
    EXPECT_EQ(GWNumberListInsertValue(&list.s, 3, &two), 12291u);  // v + 2
    EXPECT_EQ(GWNumberListInsertValue(&list.s, 0, &two), 12291u);
    EXPECT_EQ(GWNumberListInsertValue(&list.s, 1, nullptr), 12804u);
    EXPECT_EQ(GWNumberListInsertRange(&list.s, 1, &lo, nullptr), 12804u);
    // None of the four refused calls may have touched the counts or the data.
    EXPECT_EQ(list.bytes(), number_list({1}, {}));
    // Position 2 appends, giving 1, 3. The next insert at 2 goes in front of the 3, giving 1, 2,
    // 3. Ranges have positions of their own, so the second range put at 1 pushes 10 - 20 to
    // position 2.
    ASSERT_EQ(GWNumberListInsertValue(&list.s, 2, &three), 0u);
    ASSERT_EQ(GWNumberListInsertValue(&list.s, 2, &two), 0u);
    ASSERT_EQ(GWNumberListInsertRange(&list.s, 1, &lo, &hi), 0u);
    ASSERT_EQ(GWNumberListInsertRange(&list.s, 1, &two, &three), 0u);
    EXPECT_EQ(list.bytes(), number_list({1, 2, 3}, {{2, 3}, {10, 20}}));
    ASSERT_EQ(GWNumberListRemoveRange(&list.s, 1), 0u);
    ASSERT_EQ(GWNumberListRemoveValue(&list.s, 2), 0u);
    EXPECT_EQ(list.bytes(), number_list({1, 3}, {{10, 20}}));
    // Removal needs an existing element, so the upper limit is v and not v + 1: with two values
    // left, 3 is refused here although an insert at 3 would append.
    EXPECT_EQ(GWNumberListRemoveValue(&list.s, 3), 12291u);
    EXPECT_EQ(GWNumberListRemoveValue(&list.s, 0), 12291u);
    EXPECT_EQ(GWNumberListRemoveRange(&list.s, 2), 12291u);
    ASSERT_EQ(GWNumberListRemoveRange(&list.s, 1), 0u);
    // The remaining values move down after a removal, so removing position 1 twice empties a list
    // of two.
    ASSERT_EQ(GWNumberListRemoveValue(&list.s, 1), 0u);
    ASSERT_EQ(GWNumberListRemoveValue(&list.s, 1), 0u);
    // An emptied list keeps its 4-byte header with both counts at 0.
    EXPECT_EQ(list.s.length, 4u);
    uint32_t v = 9, r = 9;
    GWNumberListGetCount(&list.s, &v, &r);
    EXPECT_EQ(v + r, 0u);
    GWFLOAT f;
    EXPECT_EQ(GWNumberListGetFirst(&list.s, &f), 12291u);
}

TEST_F(ListOps, NumberListInsertChecksTheStream) {
    const GWFLOAT one = 1;
    EXPECT_EQ(GWNumberListInsertValue(nullptr, 1, &one), 12295u);
    Stream text(VM, "x");
    EXPECT_EQ(GWNumberListInsertValue(&text.s, 1, &one), 12295u);
    EXPECT_EQ(GWNumberListRemoveValue(&text.s, 1), 12295u);
    // A stream of the list format under the header size starts afresh.
    for (const std::string &start : {std::string(), std::string("\x05", 1), std::string("abc")}) {
        // The starts are 0, 1 and 3 bytes long, all below the 4 bytes of the two counts. The old
        // bytes must not show up in the result.
        Stream s(NL, start);
        ASSERT_EQ(GWNumberListInsertValue(&s.s, 1, &one), 0u);
        EXPECT_EQ(s.bytes(), number_list({1}, {}));
    }
    Stream s(NL, "");
    // Both bounds come from the same variable: a range whose ends are equal is accepted and stays
    // a range, it does not turn into a single value.
    ASSERT_EQ(GWNumberListInsertRange(&s.s, 1, &one, &one), 0u);
    EXPECT_EQ(s.bytes(), number_list({}, {{1, 1}}));
    // A maximum length too small for the result: 12801, unchanged.
    Stream limited;
    // 12 bytes hold the header and exactly one value, 4 + 8. A second value would need 20.
    ASSERT_EQ(GWStreamCreate(&limited.s, 12, 0, NL), 0u);
    ASSERT_EQ(GWNumberListInsertValue(&limited.s, 1, &one), 0u);
    EXPECT_EQ(GWNumberListInsertValue(&limited.s, 1, &one), 12801u);
    EXPECT_EQ(limited.bytes(), number_list({1}, {}));
}

TEST_F(ListOps, NumberListInsertTakesAValueFromItsOwnBuffer) {
    Stream list(NL, number_list({5, 6}, {}));
    // The last value, which the insertion moves and may reallocate away.
    for (int i = 0; i < 20; ++i) {
        // The pointer is worked out again on each turn, because the insertion before it changed
        // the length and may have moved the buffer. It names the last 8 bytes, the value 6.
        const char *last = list.s.buffer + list.s.length - 8;
        ASSERT_EQ(GWNumberListInsertValue(&list.s, 1, reinterpret_cast<const GWFLOAT *>(last)), 0u);
    }
    // Each insertion puts another 6 in front, so the original 5 and 6 end up behind twenty of
    // them. A value read after the data had moved would show up here as a different number.
    std::vector<double> expected(20, 6.0);
    expected.push_back(5);
    expected.push_back(6);
    EXPECT_EQ(list.bytes(), number_list(expected, {}));
}

TEST_F(ListOps, DatetimeListSharesTheFamily) {
    GWDATETIME a{100, 2451545}, b{200, 2451546};
    Stream list(DL, "");
    ASSERT_EQ(GWDatetimeListInsertValue(&list.s, 1, &a), 0u);
    ASSERT_EQ(GWDatetimeListInsertRange(&list.s, 1, &a, &b), 0u);
    // A datetime takes 8 bytes like a number, so one value and one range again give 4 + 8 + 16 =
    // 28.
    EXPECT_EQ(GWDatetimeListGetLength(&list.s), 28u);
    GWDATETIME lo{}, hi{};
    ASSERT_EQ(GWDatetimeListGetRange(&list.s, 1, &lo, &hi), 0u);
    // One field is checked from each bound: ticks 100 can come only from a, and day 2451546 only
    // from b, so swapped bounds would fail.
    EXPECT_EQ(lo.ticks, 100u);
    EXPECT_EQ(hi.date, 2451546u);
    EXPECT_EQ(GWDatetimeListGetValue(&list.s, 2, &lo), 12291u);
    // The datetime calls follow the same rules with their own statuses, 12807 for a null value
    // pointer and 12296 for a stream of another format. The number calls give 12804 and 12295.
    EXPECT_EQ(GWDatetimeListGetValue(&list.s, 1, nullptr), 12807u);
    EXPECT_EQ(GWDatetimeListInsertValue(&list.s, 1, nullptr), 12807u);
    Stream numbers(NL, number_list({1}, {}));
    EXPECT_EQ(GWDatetimeListGetFirst(&numbers.s, &lo), 12296u);
    EXPECT_EQ(GWDatetimeListInsertValue(&numbers.s, 1, &a), 12296u);
    // The shared layout does not make the formats interchangeable: to the number call a datetime
    // list has length 0.
    EXPECT_EQ(GWNumberListGetLength(&list.s), 0u);
    ASSERT_EQ(GWDatetimeListRemoveValue(&list.s, 1), 0u);
    ASSERT_EQ(GWDatetimeListRemoveRange(&list.s, 1), 0u);
    EXPECT_EQ(list.s.length, 4u);
}

TEST_F(ListOps, TextStreamIsAListOfOne) {
    Stream abc(VM, "abc"), empty(VM, "");
    EXPECT_EQ(GWTextListGetCount(&abc.s), 1u);
    EXPECT_EQ(GWTextListGetCount(&empty.s), 0u);
    EXPECT_EQ(GWTextListGetCount(nullptr), 0u);
    // Position 0 asks for the size of the whole list. Plain text is measured as if it were stored
    // as a list with one entry: 2 bytes of count, 2 of length and 3 of text. Position 1 asks for
    // the entry alone, 3 bytes.
    EXPECT_EQ(GWTextListGetLength(&abc.s, 0), 7u);
    EXPECT_EQ(GWTextListGetLength(&abc.s, 1), 3u);
    EXPECT_EQ(GWTextListGetLength(&abc.s, 2), 0u);
    Stream out;
    char *buffer = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(GWTextListFetch(&abc.s, 1, VM, &out.s, &buffer, &length), 0u);
    EXPECT_EQ(std::string(buffer, length), "abc");
    // A failed fetch resets buffer and length, which still held the "abc" of the fetch before.
    EXPECT_EQ(GWTextListFetch(&abc.s, 2, VM, &out.s, &buffer, &length), 12291u);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(GWTextListFetch(&abc.s, 0, VM, &out.s, &buffer, &length), 12297u);
    EXPECT_EQ(GWTextListFetch(nullptr, 1, VM, &out.s, &buffer, &length), 12294u);
    EXPECT_EQ(GWTextListFetch(&abc.s, 1, VM, nullptr, &buffer, &length), 12808u);
    // The entry is converted to the requested format on the way out. The buffer and length outputs
    // are optional, but the destination stream is not, as the 12808 above shows.
    ASSERT_EQ(GWTextListFetch(&abc.s, 1, GWSTREAMFMT_UNICODE, &out.s, nullptr, nullptr), 0u);
    EXPECT_EQ(out.bytes(), streamtest::ucs2("abc"));
    Stream blob(GWSTREAMFMT_BLOB, "abc");
    EXPECT_EQ(GWTextListGetCount(&blob.s), 0u);
    EXPECT_EQ(GWTextListGetLength(&blob.s, 0), 0u);
    EXPECT_EQ(GWTextListFetch(&blob.s, 1, VM, &out.s, nullptr, nullptr), 12294u);
}

TEST_F(ListOps, TextListFetchInsertRemove) {
    Stream list(TL, text_list({"a", "b"})), x(VM, "x"), tail(VM, "tail");
    // 2 for the count, then 2 + 1 for each of the two entries.
    EXPECT_EQ(GWTextListGetLength(&list.s, 0), 8u);
    ASSERT_EQ(GWTextListInsert(&list.s, 1, &x.s), 0u);
    EXPECT_EQ(list.bytes(), text_list({"x", "a", "b"}));
    ASSERT_EQ(GWTextListRemove(&list.s, 2), 0u);
    EXPECT_EQ(list.bytes(), text_list({"x", "b"}));
    // Position 3 is one past the two entries and appends, giving x, b, tail. The insert at 2 then
    // puts another tail before the b.
    ASSERT_EQ(GWTextListInsert(&list.s, 3, &tail.s), 0u);
    ASSERT_EQ(GWTextListInsert(&list.s, 2, &tail.s), 0u);
    EXPECT_EQ(list.bytes(), text_list({"x", "tail", "b", "tail"}));
    // The list has four entries now, so 5 would append and 6 is refused.
    EXPECT_EQ(GWTextListInsert(&list.s, 6, &x.s), 12291u);
    EXPECT_EQ(GWTextListInsert(&list.s, 0, &x.s), 12291u);
    EXPECT_EQ(GWTextListInsert(&list.s, 1, nullptr), 12808u);
    EXPECT_EQ(GWTextListInsert(nullptr, 1, &x.s), 12294u);
    // Plain text can be read as a list of one but not edited as a list: insert and remove both
    // answer 12294 for it.
    EXPECT_EQ(GWTextListInsert(&x.s, 1, &x.s), 12294u);
    EXPECT_EQ(GWTextListRemove(&list.s, 5), 12291u);
    EXPECT_EQ(GWTextListRemove(&list.s, 0), 12291u);
    EXPECT_EQ(GWTextListRemove(&x.s, 1), 12294u);
    Stream out;
    char *buffer = nullptr;
    uint32_t length = 0;
    // Given 0 as the format, the fetch leaves the entry in VM.
    ASSERT_EQ(GWTextListFetch(&list.s, 3, 0, &out.s, &buffer, &length), 0u);
    EXPECT_EQ(std::string(buffer, length), "b");
    EXPECT_EQ(out.s.format, VM);
    EXPECT_EQ(GWTextListFetch(&list.s, 5, VM, &out.s, &buffer, &length), 12291u);
    ASSERT_EQ(GWTextListFetch(&list.s, 2, GWSTREAMFMT_UNICODE, &out.s, nullptr, nullptr), 0u);
    EXPECT_EQ(out.bytes(), streamtest::ucs2("tail"));
    // Fetching into the list itself.
    ASSERT_EQ(GWTextListFetch(&list.s, 2, VM, &list.s, nullptr, nullptr), 0u);
    // The whole list is replaced by the text of its second entry, without count or lengths. The
    // entry has to be taken out before the old contents go, since source and destination are one
    // stream.
    EXPECT_EQ(list.bytes(), "tail");
}

}  // namespace

namespace {

// A view made by a shared conversion belongs to its source: the list
// operations refuse to change it.
TEST_F(ListOps, BorrowedListsAreNotChanged) {
    const GWFLOAT one = 1;
    struct Case {
        uint32_t format;
        std::string bytes;
    };
    // Position 1 exists in both lists and is used for each edit below, so the refusal can't come
    // from a bad position.
    const Case cases[] = {{NL, number_list({1, 2}, {{3, 4}})}, {TL, text_list({"a", "b"})}};
    for (const Case &c : cases) {
        Stream list(c.format, c.bytes), view;
        // Source and target have the same format, so with GWCONVF_SHARE nothing needs converting
        // and the view can use the bytes of list.
        ASSERT_EQ(GWStreamConvert(&view.s, &list.s, GWCONVF_SHARE, c.format, nullptr, nullptr), 0u);
        // The statuses below mean something only for a view that borrows. If the conversion had
        // made a copy, the edits would be expected to succeed.
        ASSERT_TRUE(view.borrowed());
        Stream x(VM, "x");
        if (c.format == NL) {
            // 12801 is also the answer when a result does not fit the stream. A caller can't tell
            // the two cases apart by the status.
            EXPECT_EQ(GWNumberListRemoveValue(&view.s, 1), 12801u);
            EXPECT_EQ(GWNumberListRemoveRange(&view.s, 1), 12801u);
            EXPECT_EQ(GWNumberListInsertValue(&view.s, 1, &one), 12801u);
        } else {
            EXPECT_EQ(GWTextListRemove(&view.s, 1), 12801u);
            EXPECT_EQ(GWTextListInsert(&view.s, 1, &x.s), 12801u);
        }
        // The view uses the source's bytes, so an edit that slipped through would show in list.
        EXPECT_EQ(list.bytes(), c.bytes);
    }
}

// Bytes after the size the header implies are no part of the list.
TEST_F(ListOps, BytesAfterTheListAreIgnored) {
    Stream numbers(NL, number_list({1}, {}) + "junk");
    // The header promises one value, 4 + 8 = 12 bytes, although the stream holds 16.
    EXPECT_EQ(GWNumberListGetLength(&numbers.s), 12u);
    const GWFLOAT two = 2;
    ASSERT_EQ(GWNumberListInsertValue(&numbers.s, 2, &two), 0u);
    // The edit drops the extra bytes too: they are neither moved behind the new value nor counted
    // as data.
    EXPECT_EQ(numbers.bytes(), number_list({1, 2}, {}));
    Stream texts(TL, text_list({"a"}) + "junk");
    // 2 + 2 + 1 for the single entry, without the four extra bytes.
    EXPECT_EQ(GWTextListGetLength(&texts.s, 0), 5u);
    EXPECT_EQ(GWTextListGetCount(&texts.s), 1u);
    ASSERT_EQ(GWTextListRemove(&texts.s, 1), 0u);
    EXPECT_EQ(texts.bytes(), text_list({}));
}

}  // namespace
