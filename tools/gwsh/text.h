// Streams as gwsh uses them, and the character sets of its text: the
// terminal's (commands typed and results shown) and UTF-8 (CSV files).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gwapi.h"

namespace gwsh {

// A stream record that frees its buffer.
class Stream {
public:
    Stream() { GWStreamClear(&s_); }
    Stream(std::string_view text, uint32_t format) : Stream() { set(text, format); }
    ~Stream() { GWStreamFreeBuffer(&s_); }
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    GWSTATUS set(std::string_view text, uint32_t format) {
        return GWStreamSet(&s_, format, text.data(), static_cast<uint32_t>(text.size()));
    }
    std::string_view view() const {
        return s_.buffer ? std::string_view(s_.buffer, s_.length) : std::string_view();
    }
    std::string str() const { return std::string(view()); }
    GWSTREAM *get() { return &s_; }
    const GWSTREAM *get() const { return &s_; }

private:
    GWSTREAM s_;
};

// Format numbers of the text gwsh reads and writes, resolved once the
// runtime runs.
struct Charsets {
    uint32_t terminal = GWSTREAMFMT_NATIVE;  // commands and results
    uint32_t files = GWSTREAMFMT_NATIVE;     // CSV files: UTF-8
};

// The runtime's format for a character-set name as the C library or a
// user writes it ("UTF-8", "ISO-8859-5", "CP1251", "ANSI_X3.4-1968");
// 0 when the runtime knows no such set.
uint32_t charset_format(std::string_view name);

// The locale's character set (LC_CTYPE) as a runtime format, or NATIVE.
uint32_t locale_charset();

}  // namespace gwsh
