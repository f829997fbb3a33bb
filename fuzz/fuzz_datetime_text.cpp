// Datetime text parser: any bytes, under several international settings
// (the first input byte picks them).  Where the settings leave no local time
// ambiguous (an AM string, no daylight saving), a parsed value must format
// and read back to the same datetime.
#include <cstdint>
#include <cstring>

#include "gwapi.h"

namespace {

uint32_t set_text(char *field, const char *text) {
    std::memset(field, 0, 11);
    std::strncpy(field, text, 10);
    return static_cast<uint32_t>(std::strlen(field));
}

void settings(uint8_t pick) {
    GWINTLFORMAT intl{};
    intl.dateOrder = 1 + pick % 4;  // 4 is out of range on purpose
    intl.flags = (pick & 0x10) ? 0x8 : 0;
    intl.timeZone = (pick & 0x20) ? -(5 + 2 * 1500) : 0;
    if (pick & 0x40) intl.flags |= 0x10;
    intl.amLength = set_text(intl.amString, (pick & 0x80) ? "" : "am");
    intl.pmLength = set_text(intl.pmString, "pm");
    intl.dateSeparatorLength = set_text(intl.dateSeparator, (pick & 0x4) ? "." : "/");
    intl.timeSeparatorLength = set_text(intl.timeSeparator, (pick & 0x8) ? "h" : ":");
    intl.decimalSeparatorLength = set_text(intl.decimalSeparator, ",");
    GWPlatSetIntlFormat(&intl);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool started = GWSystemInit(0) == 0;
    if (!started || size == 0) return 0;
    settings(data[0]);
    GWSTREAM text{};
    if (GWStreamSet(&text, GWSTREAMFMT_VMBCS, data + 1, static_cast<uint32_t>(size - 1)) != 0)
        return 0;
    GWDATETIME value;
    if (GWDatetimeFromStream(&value, &text) == 0 && (data[0] & 0xC0) == 0) {
        GWSTREAM written{};
        GWDATETIME again;
        if (GWStreamFromDatetime(&written, &value, GWSTREAMFMT_VMBCS) != 0 ||
            GWDatetimeFromStream(&again, &written) != 0)
            __builtin_trap();
        GWINT order = 1;
        GWDatetimeCompare(&value, &again, &order);
        if (order != 0) __builtin_trap();
        GWStreamFreeBuffer(&written);
    }
    GWStreamFreeBuffer(&text);
    return 0;
}
