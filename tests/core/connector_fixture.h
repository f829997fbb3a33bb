// Sessions with test connectors installed: builds of tests/connectors
// copied into the session's install directory under the names a test
// wants, each copy a library of its own with its own control block.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "connectors/test_connector.h"
#include "core/session_fixture.h"

namespace gwtest {

inline std::string test_connector_build(const std::string &build) {
    return std::string(GW_TEST_CONNECTORS) + "/" + build;
}

class ConnectorTest : public ::testing::Test {
protected:
    void SetUp() override { session_ = std::make_unique<TestSession>(); }
    void TearDown() override {
        session_.reset();
        for (void *handle : handles_) dlclose(handle);
    }

    // Installs a build of the test connector as n<name>.gwx and answers
    // the control block of that copy.  The copy is loaded here first, so
    // that the runtime's later load finds the same instance.
    testconn::Control &install(const std::string &name,
                               const std::string &build = "ntestconn.gwx") {
        const std::string path = session_->install().file("n" + name + ".gwx");
        std::filesystem::copy_file(test_connector_build(build), path,
                                   std::filesystem::copy_options::overwrite_existing);
        void *handle = dlopen(path.c_str(), RTLD_NOW);
        EXPECT_NE(handle, nullptr) << dlerror();
        handles_.push_back(handle);
        auto control = reinterpret_cast<testconn::Control *(*)()>(dlsym(handle, "testconn_control"));
        EXPECT_NE(control, nullptr);
        return *control();
    }

    // A connection of a connector; fails the test when it cannot be made.
    GWCONNECTION alloc(const std::string &connector, uint32_t flags = 0) {
        Stream name(connector);
        GWCONNECTION handle = 0;
        EXPECT_EQ(GWConnectionAlloc(&handle, name.get(), flags), 0u) << connector;
        return handle;
    }

    // The last recorded message.
    static std::string last_message() {
        Stream text;
        GWSessionGetStatus(text.get(), nullptr, nullptr);
        return text.str();
    }

    gw::GlobalState &state() { return session_->state(); }
    const InstallDir &install_dir() const { return session_->install(); }

    std::unique_ptr<TestSession> session_;
    std::vector<void *> handles_;
};

// A property read as text through GWConnectionGetPropertyStream.
inline std::string property_text(GWCONNECTION c, GWPROPID id, GWSTATUS *status = nullptr) {
    Stream value;
    const GWSTATUS rc = GWConnectionGetPropertyStream(c, id, GWSTREAMFMT_NATIVE, value.get());
    if (status) *status = rc;
    return value.str();
}

inline GWINT property_int(GWCONNECTION c, GWPROPID id, GWSTATUS *status = nullptr) {
    GWINT value = -12345;
    const GWSTATUS rc = GWConnectionGetPropertyInt(c, id, &value);
    if (status) *status = rc;
    return value;
}

}  // namespace gwtest
