// Helpers for the stream tests: an initialised runtime, stream records that
// release themselves, and UCS-2 text from ASCII.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/stream.h"
#include "data/translate.h"
#include "gwapi.h"

namespace streamtest {

// A stream record released at the end of its scope.
struct Stream {
    GWSTREAM s{};
    Stream() = default;
    Stream(uint32_t format, const std::string &data) {
        EXPECT_EQ(GWStreamSet(&s, format, data.data(), static_cast<uint32_t>(data.size())), 0u);
    }
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;
    ~Stream() { GWStreamFreeBuffer(&s); }
    GWSTREAM *get() { return &s; }
    std::string bytes() const { return std::string(s.buffer ? s.buffer : "", s.length); }
    bool borrowed() const { return (s.flags & gw::kStreamBorrowed) != 0; }
};

// UCS-2 little-endian text of an ASCII string.
inline std::string ucs2(const std::string &ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The data is followed by four zero bytes.
inline bool terminated(const GWSTREAM &s) {
    if (!s.buffer) return false;
    for (int i = 0; i < 4; ++i)
        if (s.buffer[s.length + i] != 0) return false;
    return true;
}

inline bool zero_filled(const GWSTREAM &s) {
    return s.maxLength == 0 && s.length == 0 && s.flags == 0 && s.format == 0 && !s.buffer;
}

// Tests of the operations that need an initialised runtime.  The process
// runs in the C locale, so the native character set is ASCII whatever the
// machine's locale: expectations about native text hold everywhere.
class StreamOps : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("LC_ALL", "C", 1);
        ASSERT_EQ(GWSystemInit(0), 0u);
        ASSERT_EQ(gw::native_format(), 31u);
    }
    void TearDown() override { GWSystemTerm(); }
};

}  // namespace streamtest
