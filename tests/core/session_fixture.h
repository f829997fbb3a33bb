// A session for the core tests.  Until the session functions are in place
// it is opened directly through the runtime's internals: a global state
// with one session reference, the session locks (or none in single-threaded
// mode), published the way the system initialisation publishes it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/connection.h"
#include "core/global.h"
#include "core/lock.h"
#include "core/status.h"
#include "gwapi.h"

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

class TestSession {
public:
    explicit TestSession(bool singleThreaded = false) {
        state_ = new gw::GlobalState;
        state_->systemRefs = 1;
        state_->singleThreaded = singleThreaded;
        state_->sessionRefs = 1;
        state_->sessionKind = gw::kSessionOpened | gw::kSessionNoDefinition | gw::kSessionNoStore;
        state_->connectionHandleCounter = 1;
        state_->poolHandleCounter = 0x80000001u;
        if (!singleThreaded) {
            for (gw::Lock **lock : session_locks()) EXPECT_EQ(gw::lock_create(lock), 0u);
        }
        gw::g_state.store(state_);
    }

    ~TestSession() {
        for (auto &c : connections_) {
            gw::connection_unlink(c.get());
            GWStreamFreeBuffer(&c->name);
        }
        gw::status_slot_empty(*state_);
        gw::g_state.store(nullptr);
        for (gw::Lock **lock : session_locks()) gw::lock_destroy(*lock);
        delete state_;
    }

    TestSession(const TestSession &) = delete;
    TestSession &operator=(const TestSession &) = delete;

    gw::GlobalState &state() { return *state_; }

    // A connection named `name` with the given current method, linked into
    // the session's connection table.
    gw::Connection &add_connection(const std::string &name, uint32_t method = 0,
                                   uint32_t subCode = 0) {
        auto c = std::make_unique<gw::Connection>();
        c->handle = static_cast<GWCONNECTION>(state_->connectionHandleCounter++);
        GWStreamSet(&c->name, GWSTREAMFMT_VMBCS, name.data(), static_cast<uint32_t>(name.size()));
        c->currentMethod = method;
        c->methodSubCode = subCode;
        gw::connection_link(c.get());
        connections_.push_back(std::move(c));
        return *connections_.back();
    }

private:
    std::vector<gw::Lock **> session_locks() {
        return {&state_->libraryLock, &state_->connectionTableLock, &state_->propertyLock,
                &state_->statusLock, &state_->poolLock};
    }

    gw::GlobalState *state_ = nullptr;
    std::vector<std::unique_ptr<gw::Connection>> connections_;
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
