// Integer text parser: failures deliver 0, overflow delivers a bound, and
// an accepted value written back out reads the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/codes.h"
#include "data/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    GWINT value = 1;
    const GWSTATUS rc = gw::int_parse(text, &value);
    if (rc == gw::GWE_INVALID_INT && value != 0) std::abort();
    if (rc == gw::GWE_OVERFLOW && value != INT32_MAX && value != INT32_MIN) std::abort();
    if (rc != gw::GW_OK && rc != gw::GWE_OVERFLOW && rc != gw::GWE_INVALID_INT) std::abort();
    char written[gw::kIntTextMax];
    const std::size_t length = gw::int_format(value, written);
    GWINT back = 1;
    if (gw::int_parse({written, length}, &back) != gw::GW_OK || back != value) std::abort();
    return 0;
}
