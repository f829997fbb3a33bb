// A session for the core tests, opened the way a client opens it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/connection.h"
#include "core/global.h"
#include "core/lock.h"
#include "core/status.h"
#include "gwapi.h"
#include "core/stand_in_connection.h"
#include "support/temp_dir.h"

namespace gwtest {

// A stream owned by a test, freed at scope end.
class Stream {
public:
    Stream() = default;
    explicit Stream(const std::string &text) {
        GWStreamSet(&s_, GWSTREAMFMT_VMBCS, text.data(), static_cast<uint32_t>(text.size()));
    }
    ~Stream() { GWStreamFreeBuffer(&s_); }
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    GWSTREAM *get() { return &s_; }
    std::string str() const { return s_.buffer ? std::string(s_.buffer, s_.length) : ""; }

private:
    GWSTREAM s_{};
};

// The session a client opens: an install directory with its qar.ini named
// by VESKO_CONNECTOR_INIT, the system (optionally single-threaded) and
// GWSessionAlloc.
class TestSession {
public:
    explicit TestSession(bool singleThreaded = false) {
        EXPECT_EQ(GWSystemInit(singleThreaded ? GWSYSF_SINGLETHREADED : 0), 0u);
        EXPECT_EQ(GWSessionAlloc(0), 0u);
        state_ = gw::session();
    }

    ~TestSession() {
        EXPECT_EQ(GWSessionFree(), 0u);
        EXPECT_EQ(GWSystemTerm(), 0u);
    }

    TestSession(const TestSession &) = delete;
    TestSession &operator=(const TestSession &) = delete;

    gw::GlobalState &state() { return *state_; }
    const InstallDir &install() const { return install_; }

    // A stand-in connection (stand_in_connection.h) in this session.
    gw::Connection &add_connection(const std::string &name, uint32_t method = 0,
                                   uint32_t subCode = 0) {
        return stand_in_connection(name, method, subCode);
    }

private:
    InstallDir install_;
    gw::GlobalState *state_ = nullptr;
};

// Fixture with an open session.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { session_ = std::make_unique<TestSession>(); }
    void TearDown() override { session_.reset(); }

    gw::GlobalState &state() { return session_->state(); }
    TestSession &session() { return *session_; }

    std::unique_ptr<TestSession> session_;
};

}  // namespace gwtest
