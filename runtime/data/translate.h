// Text translation: the runtime's side of character sets.
//
// Everything the stream layer needs from the character services goes
// through this interface: the translation level and the native character
// set that format resolution reads, measuring a terminated text,
// translating bytes between character sets, and the two string services
// run over UCS-2 text (equality test and case conversion).
//
// The character services library is bound at system start-up
// (data/charsvc_binding.h) and translates through three string sessions
// kept open (VMBCS, native, UCS-2) and one more per other character set,
// opened on first use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gwapi.h"

namespace gw {

// ---- Translation settings ------------------------------------------------

// Start-up and shut-down, run by system start-up and the last termination.
// Start-up binds the library, reads "Translation" and "NativeText" and opens
// the sessions: 12331 no library, 12332 an entry point missing, 12319 the
// library cannot start or open a session, 12311 "NativeText" names no
// character set.  A failing start-up leaves nothing loaded.
GWSTATUS translation_start(bool singleThreaded);
void translation_stop();

// Translation level: 0 disabled (all text but UCS-2 is native), 1 VMBCS
// only, 2 enabled.
int translation_level();

// Sets the level; values other than 0, 1 and 2 are ignored, and so is any
// call while translation is not started.
void translation_set_level(int level);

// The character set identifier GWSTREAMFMT_NATIVE stands for; 0 before
// start-up.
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
// must not fail on text that cannot be translated (or before translation
// has started): such 8-bit text passes unchanged, and UCS-2 text shows '?'
// for every character outside printable ASCII.

// Text format of IBM code page 850, the character set of catalog texts.
constexpr uint32_t kTextFormatIbm850 = 9;

// Appends the text of a stream (any text format) in VMBCS.  A null or
// empty stream appends nothing.
GWSTATUS text_append_vmbcs(const GWSTREAM *source, std::string &out);

// Appends 8-bit text of a given text format in VMBCS, translating even
// where the formats are thought to agree (catalog texts).
GWSTATUS text_append_vmbcs_forced(uint32_t format, std::string_view text, std::string &out);

}  // namespace gw
