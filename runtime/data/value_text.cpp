/*
 * Reads a stream's text in a wanted format, writes built text back into a stream and fetches the
 * marks for number text. Reading and writing both skip conversion when the formats already agree.
 * A view from read() owns no bytes, so the source stream and the StreamText must both outlive it.
 */
#include "data/value_text.h"

#include <algorithm>

#include "common/codes.h"
#include "data/stream_convert.h"
#include "plat/intl.h"

namespace gw {

GWSTATUS StreamText::read(const GWSTREAM *stream, uint32_t format) {
    const GWSTREAM *source = stream;
    if (stream->format != format) {
        GWSTATUS rc = stream_convert(&converted_.s, stream, format, GWCONVF_SHARE | GWCONVF_KEEPDEST);
        if (rc != GW_OK) return rc;
        source = &converted_.s;
    }
    view_ = std::string_view(stream_data(source), stream_data_length(source));
    return GW_OK;
}

GWSTATUS write_text(GWSTREAM *stream, uint32_t format, uint32_t builtFormat,
                    std::string_view text) {
    const auto length = static_cast<uint32_t>(text.size());
    if (format == builtFormat) return stream_assign(stream, format, text.data(), length);
    // Number text is short; the copy gives it the terminator streams carry.
    char terminated[kNumericTextMax + 4] = {};
    // Checked before the copy, which would otherwise overrun the array. Text of exactly
    // kNumericTextMax bytes still leaves four zero bytes behind it.
    if (text.size() > kNumericTextMax) return GWE_INTERNAL;
    std::copy(text.begin(), text.end(), terminated);
    GWSTREAM built{};
    built.format = builtFormat;
    // The buffer is this function's own array, so the stream must not own it.
    built.flags = kStreamBorrowed;
    built.buffer = terminated;
    built.length = length;
    return stream_convert(stream, &built, format, GWCONVF_KEEPDEST);
}

namespace {
std::string_view intl_text(const char *field, uint32_t length) {
    // A longer recorded length is cut to kIntlTextMax.
    return std::string_view(field, std::min<uint32_t>(length, kIntlTextMax));
}
}  // namespace

bool intl_marks(NumberMarks *marks) {
    const GWINTLFORMAT *intl = GWPlatGetIntlFormat();
    if (!intl) return false;
    marks->symbol = intl_text(intl->currencySymbol, intl->currencySymbolLength);
    marks->thousands = intl_text(intl->thousandSeparator, intl->thousandSeparatorLength);
    marks->decimal = intl_text(intl->decimalSeparator, intl->decimalSeparatorLength);
    return true;
}

}  // namespace gw
