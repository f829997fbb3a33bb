// Shared helpers of the translation tests: the compiler's table file,
// sessions on it, and one call of xsTXTCpyXlateExt that returns what it
// wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "charsvc_fixture.h"
#include "xstxt.h"

namespace tlbtest {

using Bytes = std::vector<uint8_t>;

inline Bytes units_of(const std::vector<uint16_t> &units) {
    Bytes out;
    for (uint16_t u : units) {
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    return out;
}

inline Bytes bytes_of(const char *s) { return Bytes(s, s + strlen(s)); }

struct Outcome {
    XSTXTSTATUS status = 0;
    Bytes output;  // result.outputBytes bytes of the output
    xsTXTXlateResult result = {};
};

// One translation of `source` (given by length, not terminated in memory
// unless the caller put a terminator in) into an output of `size` bytes,
// followed by a guard region that must stay untouched.
inline Outcome translate(xsTXTStrSession *destination, xsTXTStrSession *source, const Bytes &text, uint32_t options,
                         uint32_t size = 0, bool byLength = true) {
    Outcome o;
    const uint32_t length = byLength ? static_cast<uint32_t>(text.size()) : 0xFFFFFFFFu;
    if (size == 0 && !(options & (XSTXT_XLATE_ALLOCATE | XSTXT_XLATE_DESTFILE)))
        size = static_cast<uint32_t>(4 * text.size() + 16);
    Bytes buffer(size + 64, 0xA5);
    Bytes terminated = text;
    terminated.insert(terminated.end(), {0, 0});
    const xsTXTXlateOptions opts = {options, 0, nullptr, nullptr, nullptr};
    const bool allocate = options & XSTXT_XLATE_ALLOCATE;
    o.status = xsTXTCpyXlateExt(destination, source, allocate ? nullptr : buffer.data(), allocate ? 0 : size,
                                terminated.data(), &length, &opts, nullptr, &o.result);
    const uint8_t *out = allocate ? static_cast<const uint8_t *>(o.result.output) : buffer.data();
    if (out && o.status == 0) o.output.assign(out, out + o.result.outputBytes);
    if (allocate) xsTXTMemFree(o.result.output);
    for (std::size_t i = size; i < buffer.size() && !allocate; ++i)
        if (buffer[i] != 0xA5) ADD_FAILURE() << "written past the output at " << i;
    return o;
}

class RealTableXlate : public ::testing::Test {
protected:
    static xsTXTAnchorBlock *anchor_;
    static std::map<std::string, xsTXTStrSession *> *sessions_;

    static void SetUpTestSuite() {
        sessions_ = new std::map<std::string, xsTXTStrSession *>();
        ASSERT_EQ(init_path(XSTXT_REAL_TABLE, anchor_), 0u);
    }
    static void TearDownTestSuite() {
        for (auto &s : *sessions_) xsTXTCloseStrSession(s.second);
        delete sessions_;
        sessions_ = nullptr;
        if (anchor_) xsTXTExit(&anchor_);
    }
    // A session kept for the whole suite.
    static xsTXTStrSession *session(uint16_t csid, uint8_t group = 1, const char *locale = "****",
                                    const void *substitution = nullptr) {
        const std::string key = std::to_string(csid) + "/" + std::to_string(group) + "/" + locale + "/" +
                                std::to_string(reinterpret_cast<uintptr_t>(substitution));
        auto it = sessions_->find(key);
        if (it != sessions_->end()) return it->second;
        xsTXTStrSession *s = nullptr;
        const XSTXTSTATUS status = xsTXTOpenStrSession(&s, XSTXT_LOCALE_PAIR, locale, csid, group, substitution, anchor_);
        EXPECT_EQ(status, 0u) << "csid " << csid;
        (*sessions_)[key] = s;
        return s;
    }
};

inline xsTXTAnchorBlock *RealTableXlate::anchor_ = nullptr;
inline std::map<std::string, xsTXTStrSession *> *RealTableXlate::sessions_ = nullptr;

}  // namespace tlbtest
