// Text translation: the runtime's side of character sets.
//
// Everything the stream layer needs from the character services goes
// through this interface: the translation level and the native character
// set that format resolution reads, measuring a terminated text,
// translating bytes between character sets, and the two string services
// run over UCS-2 text (equality test and case conversion).
//
// The character services are not bound yet.  Until they are, these
// functions are stand-ins that are exact where no character set tables are
// needed and answer 12327 where they are:
// - the level is 2 and the native set is ASCII (31), the value given when
//   the platform's set cannot be resolved;
// - translation between equal formats is a plain copy; between ASCII,
//   VMBCS (256) and UCS-2 (160) it translates 7-bit text: the characters
//   that mean the same in both sets (ASCII 0x00-0x7F; in VMBCS only tab,
//   line feed, carriage return, 0x20-0x7F and zero, its other control
//   bytes being group bytes) pass as bytes or as the code units of the
//   same value; any other character, and any other pair of sets, answers
//   12327, and UCS-2 of odd byte length 12305;
// - measuring knows the 2-byte terminator of UCS-2 and the 1-byte
//   terminator of everything else;
// - the equality test compares code units, folding ASCII letters for
//   option 1; case conversion maps ASCII letters only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gwapi.h"

namespace gw {

// ---- Translation settings ------------------------------------------------

// Start-up and shut-down, run by system start-up and the last termination.
// Each start begins at level 2.
GWSTATUS translation_start();
void translation_stop();

// Translation level: 0 disabled (all text but UCS-2 is native), 1 VMBCS
// only, 2 enabled.
int translation_level();

// Sets the level; values other than 0, 1 and 2 are ignored, and so is any
// call while translation is not started.
void translation_set_level(int level);

// The character set identifier GWSTREAMFMT_NATIVE stands for.
uint32_t native_format();

// ---- Text services --------------------------------------------------------

// Byte length of a terminated text of the given format, without its
// terminator; 0 for null data or format 0.
uint32_t text_measure(uint32_t format, const void *data);

// Translates `length` bytes of text from one text format to another.
// With a `buffer`, at most `capacity` bytes are written there; longer
// output answers 12801 with *produced set to the bytes that fit (callers
// accept that under GWSTREAMF_TRUNCATE).  Without a buffer the service
// allocates the output and hands it out in *allocated; the caller releases
// it with text_release.  Failures: 12327 no translation tables for the
// character set, 12305 translation failure, 258 out of memory.
GWSTATUS text_translate(const char *source, uint32_t length, uint32_t sourceFormat,
                        uint32_t targetFormat, char *buffer, uint32_t capacity,
                        uint32_t *produced, char **allocated);
void text_release(char *allocated);

// The equality test over two UCS-2 texts (byte lengths): *result < 0, 0 or
// > 0.  Option 0 tells every character apart, option 1 disregards letter
// case.  Failure answers 12305.
GWSTATUS text_compare_ucs2(const char *a, uint32_t aBytes, const char *b, uint32_t bBytes,
                           int option, int *result);

// Case conversion of a UCS-2 text in place: option 1 upper case, option 2
// lower case.  Failure answers 12305.
GWSTATUS text_case_ucs2(char *text, uint32_t bytes, int option);

// ---- Text into VMBCS for messages ----------------------------------------

// Both append functions may throw std::bad_alloc from the string; callers
// that build text this way catch it once around the whole job.  A message
// must not fail on text the stand-in cannot translate, so until the
// character services are bound 8-bit text passes through unchanged (exact
// for 7-bit text) and UCS-2 text goes through the translation above, its
// untranslatable characters shown as '?'.

// Text format of IBM code page 850, the character set of catalog texts.
constexpr uint32_t kTextFormatIbm850 = 9;

// Appends the text of a stream (any text format) in VMBCS.  A null or
// empty stream appends nothing.
GWSTATUS text_append_vmbcs(const GWSTREAM *source, std::string &out);

// Appends 8-bit text of a given text format in VMBCS, translating even
// where the formats are thought to agree (catalog texts).
GWSTATUS text_append_vmbcs_forced(uint32_t format, std::string_view text, std::string &out);

}  // namespace gw
