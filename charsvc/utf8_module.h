// The built-in conversion module for UTF-8 (csid 171): it translates
// between UTF-8 and Unicode (csid 160, 16-bit units, little-endian) in
// place of the table engine.
#pragma once

#include "xstxt.h"

namespace xs {

// Engine flags a translation module is called with.
constexpr uint32_t kEngineTerminate = 0x2;   // terminate the output
constexpr uint32_t kEngineDrop = 0x4;        // drop unmappable characters
constexpr uint32_t kEnginePad = 0x8;         // fill the rest of the output with zeros
constexpr uint32_t kEngineStopWhenFull = 0x80;

// Result flags it sets.
constexpr uint32_t kResultDropped = 0x1;
constexpr uint32_t kResultSubstituted = 0x4;
constexpr uint32_t kResultFilled = 0x200;

// The module's main routine (kind 1).  Malformed UTF-8 and unpaired
// surrogates are unmappable: dropped with kEngineDrop or without a
// substitution string, else replaced by the destination session's
// substitution string.  A source length of 0xFFFFFFFF, or the terminate or
// pad flag, makes a zero character end the source.  Answers 1537 with the
// bytes needed in the result when the output is too small (and what the
// output holds in reserved[0], with reserved[1] set to 1), 1536 for a pair
// of sessions it does not serve.
XSTXTSTATUS utf8_translate(xsTXTStrSession *destination, xsTXTStrSession *source, xsTXTXlateSlot *slot,
                           uint8_t *output, uint32_t outputSize, const uint8_t *text, uint32_t textLength,
                           uint32_t mainEngine, uint32_t engineFlags, xsTXTXlateResult *result,
                           uint32_t moduleValue);

}  // namespace xs
