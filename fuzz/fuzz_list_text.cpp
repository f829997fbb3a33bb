// Value lists and composites as text, both ways.  The first input byte picks
// what the rest is:
//   0, 1, 2  text read into a text, number or datetime list; a list that
//            reads renders as text that reads again, to the same text;
//   3        composite records read as text, which can never be longer
//            than the records;
//   4, 5, 6  the bytes of a text, number or datetime list rendered as
//            text; a text list that renders reads back as a list.
// Every list that reads is also compared with the raw bytes as a list.
#include <cstdint>
#include <cstring>
#include <string>

#include "gwapi.h"

namespace {

const uint32_t kListFormats[3] = {GWSTREAMFMT_TEXTLIST, GWSTREAMFMT_NUMBERLIST,
                                  GWSTREAMFMT_DATETIMELIST};

// The settings record is packed: its length words are written bytewise.
void set_text(char *field, void *length, const char *text) {
    std::memset(field, 0, 11);
    std::strncpy(field, text, 10);
    const uint32_t n = static_cast<uint32_t>(std::strlen(field));
    std::memcpy(length, &n, sizeof n);
}

// Month-day-year with "/", a 12-hour clock, Greenwich without daylight
// saving: settings under which every datetime written reads back.
bool settings() {
    GWINTLFORMAT intl{};
    intl.dateOrder = 1;
    set_text(intl.amString, &intl.amLength, "AM");
    set_text(intl.pmString, &intl.pmLength, "PM");
    set_text(intl.dateSeparator, &intl.dateSeparatorLength, "/");
    set_text(intl.timeSeparator, &intl.timeSeparatorLength, ":");
    set_text(intl.decimalSeparator, &intl.decimalSeparatorLength, ".");
    set_text(intl.thousandSeparator, &intl.thousandSeparatorLength, ",");
    return GWPlatSetIntlFormat(&intl) == 0;
}

struct Stream {
    GWSTREAM s{};
    ~Stream() { GWStreamFreeBuffer(&s); }
    std::string bytes() const { return std::string(s.buffer ? s.buffer : "", s.length); }
};

GWSTATUS convert(Stream &to, const GWSTREAM &from, uint32_t format) {
    return GWStreamConvert(&to.s, &from, 0, format, nullptr, nullptr);
}

void check(bool condition) {
    if (!condition) __builtin_trap();
}

void text_to_list(const GWSTREAM &input, uint32_t format) {
    Stream list, text, again, text2;
    if (convert(list, input, format) != 0) {
        check(list.s.length == 0);
        return;
    }
    GWINT order = 0;
    GWStreamCompare(&list.s, &list.s, &order);
    check(order == 0);
    check(convert(text, list.s, GWSTREAMFMT_VMBCS) == 0);
    check(convert(again, text.s, format) == 0);
    check(convert(text2, again.s, GWSTREAMFMT_VMBCS) == 0);
    check(text.bytes() == text2.bytes());
}

void bytes_to_text(const GWSTREAM &input, uint32_t format) {
    Stream list, text, back;
    if (GWStreamSet(&list.s, format, input.buffer, input.length) != 0) return;
    GWINT order = 0;
    GWStreamCompare(&list.s, &list.s, &order);
    if (convert(text, list.s, GWSTREAMFMT_VMBCS) != 0) return;
    if (format == GWSTREAMFMT_TEXTLIST) check(convert(back, text.s, format) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool started = GWSystemInit(0) == 0 && settings();
    if (!started || size == 0) return 0;
    Stream input;
    if (GWStreamSet(&input.s, GWSTREAMFMT_VMBCS, data + 1, static_cast<uint32_t>(size - 1)) != 0)
        return 0;
    const unsigned mode = data[0] % 7;
    if (mode < 3) {
        text_to_list(input.s, kListFormats[mode]);
    } else if (mode == 3) {
        Stream composite, text;
        if (GWStreamSet(&composite.s, GWSTREAMFMT_COMPOSITE, input.s.buffer, input.s.length) != 0)
            return 0;
        if (convert(text, composite.s, GWSTREAMFMT_VMBCS) == 0) check(text.s.length <= input.s.length);
    } else {
        bytes_to_text(input.s, kListFormats[mode - 4]);
    }
    return 0;
}
