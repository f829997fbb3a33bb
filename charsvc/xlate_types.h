// What one translation pass takes and gives: the engine flags derived from a
// call's options, the working translation slot, and the pass's counters.
#pragma once

#include <cstdint>

#include "session.h"
#include "table_library.h"
#include "status.h"
#include "xstxt.h"

namespace xs {

// Engine flags (the UTF-8 module reads the same bits, utf8_module.h).
constexpr uint32_t kEngTerminate = 0x2;     // source ends at its terminator; terminate the output
constexpr uint32_t kEngDrop = 0x4;          // drop unmappable characters
constexpr uint32_t kEngPad = 0x8;           // terminated source, zeros after the output
constexpr uint32_t kEngExtended = 0x20;     // VMBCS characters of unknown groups go to the extended handler
constexpr uint32_t kEngStopWhenFull = 0x80; // stop when the output is full

// A source length meaning "up to the terminator".
constexpr uint32_t kToTerminator = 0xFFFFFFFF;
// An output size meaning "the caller guarantees the room".
constexpr uint32_t kUnbounded = 0xFFFFFFFF;

// The working copy of a translation slot for one call: the table, the
// direction's lookup descriptor, and what the destination session lends it.
struct WorkSlot {
    xsTXTTableLibrary *library = nullptr; // the table file the table lies in
    const uint8_t *table = nullptr;       // translation table body
    const uint8_t *descriptor = nullptr;  // lookup descriptor of the direction taken
    uint8_t group = 0;                    // OptimizationGroup of the VMBCS side
    const void *substitution = nullptr;   // destination's SubstitutionString
    xsTXTXlateSlot *slot = nullptr;       // the session slot (its module binding)
    xsTXTModuleMain moduleMain = nullptr;
    xsTXTModuleFallback moduleFallback = nullptr;
    uint32_t moduleValue = 0;
    xsTXTModuleFallback handler1 = nullptr;  // caller's, for this call only
    xsTXTModuleFallback handler2 = nullptr;
};

// Counters of one pass.  `produced` is what the output holds, `needed` what
// it would have needed (terminator included) when it did not fit.
struct PassResult {
    uint32_t sourceBytes = 0;
    uint32_t produced = 0;
    uint32_t needed = 0;
    uint32_t charsRead = 0;
    uint32_t charsTranslated = 0;
    uint32_t flags = 0;
};

}  // namespace xs
