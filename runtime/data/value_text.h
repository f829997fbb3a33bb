// Moving number text in and out of streams, and the settings it needs.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/number_text.h"
#include "data/stream.h"
#include "gwapi.h"

namespace gw {

// The text of a stream in a given text format: the stream's own bytes when
// it is in that format already, else those of a converted temporary.
class StreamText {
public:
    // Converts when needed (GWCONVF_SHARE, GWCONVF_KEEPDEST); a failing
    // conversion answers its status.
    GWSTATUS read(const GWSTREAM *stream, uint32_t format);
    std::string_view view() const { return view_; }

private:
    ScopedStream converted_;
    std::string_view view_;
};

// Writes `text`, built in `builtFormat`, into `stream` in `format`:
// directly when they agree, else through a conversion that keeps the
// stream's maximum length and flags.  Too long text is cut under
// GWSTREAMF_TRUNCATE, else answers 12801.
GWSTATUS write_text(GWSTREAM *stream, uint32_t format, uint32_t builtFormat,
                    std::string_view text);

// The marks of the international settings; false when the settings are
// not available (the caller answers 532).
bool intl_marks(NumberMarks *marks);

}  // namespace gw
