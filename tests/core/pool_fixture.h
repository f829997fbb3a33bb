// Sessions with pooling switched on and a test connector installed under
// the name "pooled", with helpers for pool handles.
#pragma once

#include <string>

#include "core/connector_fixture.h"

namespace gwtest {

inline const char *kPooled = "pooled";

class PoolTest : public ConnectorTest {
protected:
    void SetUp() override {
        ConnectorTest::SetUp();
        control_ = &install(kPooled);
        control_->recording = false;
        EXPECT_EQ(GWPoolEnable(), 0u);
    }
    void TearDown() override {
        GWPoolDisable();
        ConnectorTest::TearDown();
    }

    // ConnectionPool in the session's configuration; read when the first
    // pool is made.
    static void configure(const std::string &value) {
        ASSERT_EQ(GWINISetString("Configuration", "ConnectionPool", value.c_str(), nullptr), 0u);
    }

    testconn::Control &control() { return *control_; }

    // A pool handle of the "pooled" connector.
    GWCONNECTION pool_handle() {
        const GWCONNECTION h = alloc(kPooled, GWCONNF_POOLED);
        EXPECT_LT(h, 0) << "a pool handle is negative";
        return h;
    }

    // A pool handle with Server and Userid set (and Password when given).
    GWCONNECTION pool_handle(const std::string &server, const std::string &user,
                             const std::string &password = std::string()) {
        const GWCONNECTION h = pool_handle();
        set_text(h, GWPROP_SERVER, server);
        set_text(h, GWPROP_USERID, user);
        if (!password.empty()) set_text(h, GWPROP_PASSWORD, password);
        return h;
    }

    static void set_text(GWCONNECTION h, GWPROPID id, const std::string &value) {
        Stream text(value);
        EXPECT_EQ(GWConnectionSetPropertyStream(h, id, text.get()), 0u) << std::hex << id;
    }

    static GWINT size() {
        Stream name(kPooled);
        return GWPoolGetSize(name.get());
    }
    static GWINT holding() {
        Stream name(kPooled);
        return GWPoolGetHolding(name.get());
    }

private:
    testconn::Control *control_ = nullptr;
};

}  // namespace gwtest
