// Exports: translation between character sets, the terminator size and the
// byte length of a text.
#include <cstring>

#include "guard.h"
#include "session.h"
#include "tlb_format.h"
#include "xlate_call.h"
#include "xstxt.h"

using namespace xs;

extern "C" {

// Gathers the arguments into a CallInput for translate(). Only the result, both sessions and the
// options are checked here; the output, text and handlers go through as given, null included.
XSTXTSTATUS xsTXTCpyXlateExt(xsTXTStrSession *destination, xsTXTStrSession *source, void *output,
                             uint32_t outputSize, const void *text, const uint32_t *sourceLength,
                             const xsTXTXlateOptions *options, const xsTXTXlateHandlers *handlers,
                             xsTXTXlateResult *result) {
    return guarded([&]() -> Status {
        if (!result) return kArgument;
        // Cleared ahead of the remaining checks, so a refused call returns an all-zero result.
        memset(result, 0, sizeof *result);
        if (!destination || !source || !options) return kArgument;
        CallInput in;
        in.destination = destination;
        in.source = source;
        in.output = output;
        in.outputSize = outputSize;
        in.text = text;
        // A null length pointer means the text runs to its terminator, unlike a pointer to 0,
        // which passes on a length of zero.
        in.length = sourceLength ? *sourceLength : kToTerminator;
        in.options = options->flags;
        in.sourceFile = options->sourceFile;
        in.destinationFile = options->destinationFile;
        in.handlers = handlers;
        return translate(in, *result);
    });
}

// Passes the caller's engine flags unchanged, so kEngTerminate is set only if the caller asks for
// it; xsTXTCpyXlate always adds it.
XSTXTSTATUS xsTXTnCpyXlate(xsTXTStrSession *destination, xsTXTStrSession *source, void *output, const void *text,
                           uint32_t sourceLength, uint32_t engineFlags) {
    return guarded([&]() -> Status {
        return translate_short(destination, source, output, text, sourceLength, engineFlags);
    });
}

XSTXTSTATUS xsTXTCpyXlate(xsTXTStrSession *destination, xsTXTStrSession *source, void *output, const void *text,
                          uint32_t engineFlags) {
    return guarded([&]() -> Status {
        return translate_short(destination, source, output, text, kToTerminator, engineFlags | kEngTerminate);
    });
}

// Unicode text ends in a two-byte zero unit, all other sets in one zero byte.
XSTXTSTATUS xsTXTSizeofNull(const xsTXTStrSession *session, uint16_t *size) {
    if (!size) return kArgument;
    *size = 0;
    if (!session) return kArgument;
    *size = session->csid == gw::tlb::kCsidUnicode ? 2 : 1;
    return kOk;
}

// The length includes the terminator, so it is never 0 on success, and a length beyond 32 bits is
// capped and not wrapped.
XSTXTSTATUS xsTXTLenBytes(const xsTXTStrSession *session, const void *text, uint32_t *length) {
    if (!length) return kArgument;
    *length = 0;
    if (!session || !text) return kArgument;
    const uint8_t *p = static_cast<const uint8_t *>(text);
    size_t n;
    if (session->csid == gw::tlb::kCsidUnicode) {
        // Steps by whole units and stops only when both bytes are zero, since one zero byte is
        // common inside a unit. The bytes 41 00 00 00 stop the loop at n = 2, and the terminator
        // makes it 4.
        n = 0;
        while (p[n] | p[n + 1]) n += 2;
        n += 2;
    } else {
        n = strlen(reinterpret_cast<const char *>(p)) + 1;
    }
    *length = n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
    return kOk;
}

}  // extern "C"
