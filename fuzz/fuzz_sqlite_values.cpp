// The SQLite connector's readers of values found in database files:
// decimal text (TEXT or BLOB columns of numeric type) and datetime text.
// The first byte picks the reader.  A decimal that reads must survive its
// canonical text and a packed decimal unchanged; a datetime that reads
// must write as text that reads back to the same value.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decimal_text.h"
#include "gwapi.h"
#include "iso_datetime.h"

namespace {

bool same(const nsqlite::Decimal &a, const nsqlite::Decimal &b) {
    return a.negative == b.negative && a.count == b.count && a.exponent == b.exponent &&
           std::memcmp(a.digit, b.digit, static_cast<size_t>(a.count)) == 0;
}

void decimal(const char *text, size_t length) {
    nsqlite::Decimal value;
    if (!nsqlite::decimal_from_text(text, length, &value)) return;
    const std::string canonical = nsqlite::decimal_to_text(value);
    nsqlite::Decimal again;
    if (!nsqlite::decimal_from_text(canonical.data(), canonical.size(), &again) || !same(value, again))
        std::abort();
    GWNUMERIC packed{};
    if (nsqlite::decimal_to_numeric(value, &packed)) {
        nsqlite::Decimal unpacked;
        if (!nsqlite::decimal_from_numeric(packed, &unpacked) || !same(value, unpacked)) std::abort();
    }
    double nearest = 0;
    if (nsqlite::decimal_to_double(value, &nearest)) {
        nsqlite::Decimal back;
        if (!nsqlite::decimal_from_double(nearest, &back) || !same(value, back)) std::abort();
    }
}

void datetime(const char *text, size_t length) {
    GWDATETIME value{};
    if (!nsqlite::datetime_from_text(text, length, &value)) return;
    std::string written;
    if (!nsqlite::datetime_to_text(value, &written)) return;  // outside what text can carry
    GWDATETIME again{};
    if (!nsqlite::datetime_from_text(written.data(), written.size(), &again) ||
        again.date != value.date || again.ticks != value.ticks)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool started = GWSystemInit(0) == 0;
    if (!started || size == 0) return 0;
    const char *text = reinterpret_cast<const char *>(data + 1);
    if (data[0] & 1) datetime(text, size - 1);
    else decimal(text, size - 1);
    return 0;
}
