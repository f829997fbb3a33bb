// Status reports and the message composer that turns a report into one line
// of text: prefix, catalog template with its arguments, then the connector,
// the method that was running and the back end's own error.
#pragma once

#include <string>
#include <string_view>

#include "core/connection.h"
#include "gwapi.h"

namespace gw {

// One report as the log functions hand it to the recorder and the composer.
struct Report {
    const Connection *connection = nullptr;  // the connection concerned, or none
    uint32_t method = 0;                     // entry point running on it (1-19), 0 for none
    uint32_t methodSubCode = 0;              // action code (method 16) or object type
    GWINT externalCode = 0;                  // the back end's error number, 0 for none
    const GWSTREAM *externalText = nullptr;  // the back end's message, or none
    GWINT args[3] = {};                      // for the I, O, P and T tokens
    const GWSTREAM *texts[3] = {};           // for the S tokens
    GWSTATUS code = 0;
};

// True when an EventError or IgnoreError setting covers a code: it equals
// the code or is 0xFFFF (every code).
bool error_setting_covers(GWINT setting, GWSTATUS code);

// True when the session's EventError or that of the report's connection
// covers the report's code, so that it is recorded as an event.
bool report_event_error(const Report &report);

// Composes the message of a report into `text` (replacing its contents).
// Answers 0, 258 when memory runs out, or a text translation failure; on
// failure `text` is unchanged.
GWSTATUS message_compose(const Report &report, std::string &text);

// The same, stored into a stream in GWSTREAMFMT_VMBCS.  On failure the
// stream is unchanged.
GWSTATUS message_compose(const Report &report, GWSTREAM *out);

// Expands the tokens of a template with the report's arguments, appending
// to `out`.  The building block of message_compose, open for tests and for
// callers that bring a template of their own.  May throw std::bad_alloc.
GWSTATUS message_expand(std::string_view templ, const Report &report, std::string &out);

// Appends a number as messages show it: decimal within -0xFFFF..0xFFFF,
// else "0x" and upper-case hexadecimal of its 32-bit pattern.
void message_append_number(GWINT value, std::string &out);

}  // namespace gw
