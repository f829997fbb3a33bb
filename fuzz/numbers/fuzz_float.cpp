// Float text parser: failures deliver 0, only an infinity overflows, and
// the 15-digit text of what was read reads back within its rounding.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/codes.h"
#include "data/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    GWFLOAT value = 1;
    const GWSTATUS rc = gw::float_parse(text, &value);
    if (rc == gw::GWE_INVALID_FLOAT && value != 0) std::abort();
    if (rc == gw::GWE_OVERFLOW && !std::isinf(value)) std::abort();
    if (rc == gw::GW_OK && !std::isfinite(value)) std::abort();
    if (rc != gw::GW_OK && rc != gw::GWE_OVERFLOW && rc != gw::GWE_INVALID_FLOAT) std::abort();
    char written[gw::kFloatTextMax];
    const std::size_t length = gw::float_format(value, written);
    if (rc == gw::GW_OK) {
        GWFLOAT back = 0;
        if (gw::float_parse({written, length}, &back) != gw::GW_OK) std::abort();
        // Subnormals carry fewer digits than the text: allow their spacing.
        if (std::fabs(back - value) > std::fabs(value) * 1e-14 + 1e-320) std::abort();
    }
    return 0;
}
