// A whole translation call: choosing the table that joins two sessions,
// sizing and allocating the output, the source and destination files, and
// translating through Unicode when no table joins the sessions.
#pragma once

#include <cstdint>

#include "xlate_types.h"

namespace xs {

// The working slot for translating from `source` to `destination`: 1554
// when the slot that should hold the table is empty, 1548 when its table
// does not join the two character sets.
Status choose_slot(xsTXTStrSession *destination, xsTXTStrSession *source, WorkSlot &work);

// What a call reads: everything xsTXTCpyXlateExt takes.
struct CallInput {
    xsTXTStrSession *destination = nullptr;
    xsTXTStrSession *source = nullptr;
    void *output = nullptr;
    uint32_t outputSize = 0;
    const void *text = nullptr;
    uint32_t length = kToTerminator;
    uint32_t options = 0;
    const char *sourceFile = nullptr;
    const char *destinationFile = nullptr;
    const xsTXTXlateHandlers *handlers = nullptr;
    // Set once the call has taken over the caller's block (option 0x200):
    // from then on it is returned in the result or freed.
    mutable bool blockTaken = false;
};

// The long form.  `result` is filled (the caller cleared it).
Status translate(const CallInput &in, xsTXTXlateResult &result);

// The short forms: no pivot, unbounded output, the second engine.
Status translate_short(xsTXTStrSession *destination, xsTXTStrSession *source, void *output, const void *text,
                       uint32_t length, uint32_t engineFlags);

// The size the output of `bytes` source bytes is first given.
uint32_t estimate_output(uint16_t sourceCsid, uint16_t destinationCsid, uint32_t bytes);

}  // namespace xs
