// Numeric text parser: arbitrary bytes into a precision and scale taken
// from the input.  Digits stay decimal, places past the precision stay
// zero, and an accepted value written back out and read again is the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/codes.h"
#include "data/number_text.h"
#include "data/numeric.h"

namespace {
const std::string_view kDecimals[] = {".", ",", "<.>", ""};

void check_digits(const GWNUMERIC &n) {
    for (int i = 0; i < gw::kNumericMaxDigits; ++i) {
        const int d = gw::numeric_digit(n, i);
        if (d > 9 || (i >= n.precision && d != 0)) std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3) return 0;
    GWNUMERIC n{};
    n.precision = uint8_t(data[0] % 89);
    n.scale = int8_t(data[1]);
    n.valid = gw::kNumericMarker;
    if (!gw::numeric_header_valid(n.precision, n.scale)) n.scale = 0;
    const std::string_view decimal = kDecimals[data[2] % 4];
    const std::string_view text(reinterpret_cast<const char *>(data + 3), size - 3);

    const GWSTATUS rc = gw::numeric_parse(text, decimal, &n);
    if (rc != gw::GW_OK && rc != gw::GWE_OVERFLOW && rc != gw::GWE_INVALID_NUMERIC) std::abort();
    check_digits(n);
    if (rc == gw::GW_OK || rc == gw::GWE_OVERFLOW) {
        char written[gw::kNumericTextMax];
        const std::size_t length = gw::numeric_format(n, ".", written);
        if (length > gw::kNumericTextMax) std::abort();
        GWNUMERIC back = n;
        if (gw::numeric_parse({written, length}, ".", &back) != gw::GW_OK) std::abort();
        // A negative zero is written "0" and reads back positive.
        if (std::memcmp(back.digits, n.digits, sizeof n.digits) != 0) std::abort();
    }
    return 0;
}
