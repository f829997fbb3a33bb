// Currency text parser: arbitrary bytes under several sets of marks.  The
// result stays in range, failures deliver 0, and an accepted amount that is
// written back out and read again keeps its value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/codes.h"
#include "data/number_text.h"

namespace {
const gw::NumberMarks kMarks[] = {
    {"$", ",", "."}, {"EUR", ".", ","}, {"", "", "."}, {"", "", ""}, {"<", "'", "<.>"}, {".", ".", "."},
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const gw::NumberMarks &marks = kMarks[data[0] % (sizeof kMarks / sizeof kMarks[0])];
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    GWCURRENCY value = 1;
    const GWSTATUS rc = gw::currency_parse(text, marks, &value);
    if (value == INT64_MIN) std::abort();
    if (rc == gw::GWE_INVALID_CURRENCY && value != 0) std::abort();
    if (rc != gw::GW_OK && rc != gw::GWE_OVERFLOW && rc != gw::GWE_INVALID_CURRENCY) std::abort();
    if (rc == gw::GW_OK) {
        char written[gw::kCurrencyTextMax];
        const std::size_t length = gw::currency_format(value, written);
        GWCURRENCY back = 1;
        if (gw::currency_parse({written, length}, kMarks[0], &back) != gw::GW_OK || back != value) std::abort();
    }
    return 0;
}
