// One translation pass: the working slot's conversion module when it has a
// main routine, else the table engine.
#pragma once

#include <cstdint>

#include "xlate_types.h"

namespace xs {

struct PassInput {
    xsTXTStrSession *destination = nullptr;
    xsTXTStrSession *source = nullptr;
    const WorkSlot *work = nullptr;
    uint8_t *output = nullptr;      // may be null: the pass only measures
    uint32_t outputSize = 0;        // kUnbounded: the caller guarantees the room
    const uint8_t *text = nullptr;
    uint32_t length = kToTerminator;
    uint32_t engineFlags = 0;
    bool mainEngine = true;         // what a module is told (long form without 0x2000)
};

// Runs the pass and fills `result`.  0, or 1537 when the output needed more
// room than it had (result.needed says how much; with kEngStopWhenFull the
// pass stopped there and set the filled flag), or a module's failure.
Status run_pass(const PassInput &in, PassResult &result);

// The engine alone (what run_pass runs without a module).
Status run_engine(const PassInput &in, PassResult &result);

}  // namespace xs
