// Shared helpers of the character services tests: a table file in a
// temporary directory, and loading it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tlb_builder.h"
#include "xstxt.h"

namespace tlbtest {

// The record starts zeroed and at most size - 1 bytes are copied, so the path stays terminated; a
// longer one is cut.
inline xsTXTTLBPath tlb_path(const std::string &path) {
    xsTXTTLBPath record = {};
    strncpy(record.path, path.c_str(), sizeof record.path - 1);
    return record;
}

// xsTXTInit on a path.
inline XSTXTSTATUS init_path(const std::string &path, xsTXTAnchorBlock *&anchor) {
    const xsTXTTLBPath record = tlb_path(path);
    const xsTXTInitBlock block = {&record, 0, 0};
    return xsTXTInit(&anchor, &block);
}

// The order of dir_ and path_ matters, because path_ is initialised from dir_. A test calls load
// first, which writes the bytes to path_ and fills anchor_; TearDown releases the anchor if it is
// set.
class TableFileTest : public ::testing::Test {
protected:
    gwtest::TempDir dir_;
    std::string path_ = dir_.file("test.tlb");
    xsTXTAnchorBlock *anchor_ = nullptr;

    void TearDown() override {
        if (anchor_) xsTXTExit(&anchor_);
    }

    XSTXTSTATUS load(const std::vector<uint8_t> &bytes) {
        write_bytes(path_, bytes);
        return init_path(path_, anchor_);
    }
    XSTXTSTATUS load(const Builder &builder) { return load(builder.build()); }

    // Needs a successful load before it. The fixture keeps no record of the session, so closing it
    // is up to the test.
    XSTXTSTATUS open(xsTXTStrSession *&session, uint16_t csid, uint8_t group = 1, const char *locale = "****") {
        return xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, locale, csid, group, nullptr, anchor_);
    }
};

}  // namespace tlbtest
