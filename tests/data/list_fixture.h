// Helpers for the value list tests: lists built byte by byte, so that the
// layouts are checked independently of the operations that write them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "stream_fixture.h"

namespace listtest {

using streamtest::Stream;

constexpr uint32_t TL = GWSTREAMFMT_TEXTLIST;
constexpr uint32_t NL = GWSTREAMFMT_NUMBERLIST;
constexpr uint32_t DL = GWSTREAMFMT_DATETIMELIST;
constexpr uint32_t VM = GWSTREAMFMT_VMBCS;

inline std::string u16(uint32_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    return std::string(b, 2);
}
inline std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
inline std::string f64(double d) {
    std::string s(8, '\0');
    std::memcpy(&s[0], &d, 8);
    return s;
}

struct Range {
    double lower, upper;
};

inline std::string number_list(const std::vector<double> &values, const std::vector<Range> &ranges) {
    std::string s = u16(static_cast<uint32_t>(values.size())) + u16(static_cast<uint32_t>(ranges.size()));
    for (double v : values) s += f64(v);
    for (const Range &r : ranges) s += f64(r.lower) + f64(r.upper);
    return s;
}

inline std::string text_list(const std::vector<std::string> &entries) {
    std::string s = u16(static_cast<uint32_t>(entries.size()));
    for (const std::string &e : entries) s += u16(static_cast<uint32_t>(e.size()));
    for (const std::string &e : entries) s += e;
    return s;
}

// Converts VMBCS text into a list of `format`; the status, and the bytes
// in *out.
inline GWSTATUS parse(const std::string &text, uint32_t format, std::string *out) {
    Stream source(VM, text), d;
    const GWSTATUS rc = GWStreamConvert(&d.s, &source.s, 0, format, nullptr, nullptr);
    *out = d.bytes();
    return rc;
}

inline GWSTATUS render(uint32_t format, const std::string &bytes, std::string *out) {
    Stream source(format, bytes), d;
    const GWSTATUS rc = GWStreamConvert(&d.s, &source.s, 0, VM, nullptr, nullptr);
    *out = d.bytes();
    return rc;
}

}  // namespace listtest
