// Exports: case, width and accent conversion.
#include <limits>

#include "case_conv.h"
#include "guard.h"
#include "session.h"
#include "table_library.h"
#include "xstxt.h"

using namespace xs;

namespace {

// Any negative size means no limit, not just the -1 that the short forms pass.
std::size_t size_of(int32_t value) { return value < 0 ? kUnbounded : static_cast<std::size_t>(value); }

// Caps the count where a plain cast would wrap: 4294967301 would come out as 5.
uint32_t clamp32(std::size_t n) {
    return n > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(n);
}

// Common body of the three exports. The result is cleared before the arguments are checked, so a
// refused call leaves zeros in it.
Status conv(xsTXTStrSession *session, void *output, int32_t outputSize, const void *source, int32_t length,
            uint32_t flags, xsTXTConvResult *result) {
    return guarded([&]() -> Status {
        if (result) *result = xsTXTConvResult{};
        if (!session || !anchor_valid(session->anchor) || !session->anchor->library) return kArgument;
        if (!source && length != 0) return kArgument;
        if (!output && outputSize != 0) return kArgument;
        // A null source is allowed with length 0 only. These two bytes then give the converter a
        // real address, wide enough for one Unicode unit.
        static const uint8_t kEmpty[2] = {0, 0};
        ConvReport report;
        convert_text(session, static_cast<uint8_t *>(output), size_of(outputSize),
                     source ? static_cast<const uint8_t *>(source) : kEmpty, size_of(length), flags, report);
        if (result) {
            // Too little room is not an error status: the call still returns kOk, and only this
            // flag tells. outputBytes then gives what the step that ran short would have needed,
            // terminator included.
            result->status = report.shortOfRoom ? XSTXT_CONV_OUTPUT_SHORT : 0;
            result->sourceBytes = clamp32(report.sourceBytes);
            result->outputBytes = clamp32(report.needed);
        }
        return kOk;
    });
}

}  // namespace

extern "C" {

XSTXTSTATUS xsTXTConv(xsTXTStrSession *session, void *output, const void *source, uint32_t flags) {
    return conv(session, output, -1, source, -1, flags | convflag::kShortForm, nullptr);
}

XSTXTSTATUS xsTXTnConv(xsTXTStrSession *session, void *output, const void *source, uint32_t flags, int32_t length) {
    return conv(session, output, -1, source, length, flags | convflag::kShortForm, nullptr);
}

XSTXTSTATUS xsTXTConvExt(xsTXTStrSession *session, void *output, int32_t outputSize, const void *source,
                         const int32_t *sourceLength, uint32_t flags, xsTXTConvResult *result) {
    // A null sourceLength means the text runs to its terminator.
    return conv(session, output, outputSize, source, sourceLength ? *sourceLength : -1, flags, result);
}

}  // extern "C"
