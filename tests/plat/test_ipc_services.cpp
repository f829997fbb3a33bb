#include <gtest/gtest.h>
#include <netdb.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/codes.h"
#include "gwapi.h"
#include "plat/services_fixture.h"
#include "support/cancellation.h"
#include "support/child_process.h"

namespace {

TEST(IpcServices, OverrideFileGivesTheChannelPorts) {
    struct Case {
        const char *file;
        uint16_t rorez;  // port of "GWCSMP"
        uint16_t snmp;   // port of "GWSNMP_PIPE"
    } cases[] = {
        {"gw_rorez 47001/tcp\ngw_snmp 47002/tcp\n", 47001, 47002},
        {"# gw_rorez 1/tcp\ngw_rorez\t47001/tcp  # control store\n", 47001, 0},
        {"gw_rorez 47001/udp\ngw_snmp 47002\n", 0, 0},
        {"csmgr 47001/tcp gw_rorez\n", 47001, 0},
        {"gw_rorez 70000/tcp\ngw_rorez 0/tcp\ngw_rorez 4x/tcp\ngw_rorez 47003/tcp\n", 47003, 0},
        {"gw_rorez 47001/tcp\ngw_rorez 47009/tcp\n", 47001, 0},
        {"gw_rorezz 47001/tcp\ngw_snm 47002/tcp\n", 0, 0},
        {"", 0, 0},
    };
    gwtest::ServicesFile services;
    for (const Case &c : cases) {
        services.write(c.file);
        EXPECT_EQ(gw::ipc_service_port("GWCSMP"), c.rorez) << c.file;
        EXPECT_EQ(gw::ipc_service_port("GWSNMP_PIPE"), c.snmp) << c.file;
    }
}

TEST(IpcServices, OverlongLinesAreSkippedAndReadingStopsAfterOneMiB) {
    const std::string entry = "gw_rorez 47001/tcp";
    struct Case {
        std::string file;
        uint16_t rorez;
    } cases[] = {
        {std::string(1024 - entry.size(), ' ') + entry + "\n", 47001},  // 1024 bytes: read
        {std::string(1025 - entry.size(), ' ') + entry + "\n", 0},      // 1025 bytes: skipped
        {std::string(5000, 'x') + "\n" + entry + "\n", 47001},         // the next line counts
        {"gw_snmp 47002/tcp\n" + entry, 47001},  // a last line without a newline counts
        {std::string((1 << 20) - entry.size() - 1, '\n') + entry + "\n", 47001},
        {std::string(1 << 20, '\n') + entry + "\n", 0},  // beyond the first MiB
    };
    gwtest::ServicesFile services;
    for (const Case &c : cases) {
        services.write(c.file);
        EXPECT_EQ(gw::ipc_service_port("GWCSMP"), c.rorez) << c.file.size() << " bytes";
    }
}

// /dev/zero is one line without end: the channels answer "no port" at once
// instead of reading it into memory until the process dies.  A child runs
// it, so a lookup that never ends fails the test instead of hanging it.
TEST(IpcServices, EndlessServicesFileMeansNoPort) {
    gwtest::Child child([] {
        setenv(gw::kServicesOverrideVariable, "/dev/zero", 1);
        gw::ipc_services_reset();
        if (GWIPCStartup() != gw::GWE_IPC_NO_PORT) return 1;
        if (GWIPCExists("GWCSMP", 0) != 0 || GWIPCOpen("GWSNMP_PIPE", 0) != 0) return 2;
        return GWIPCCreate("GWCSMP") == 0 ? 0 : 3;
    });
    EXPECT_EQ(child.wait(), 0);
}

// A lookup reads the override file and the system database, both
// cancellation points: killing the looking thread must end the thread, not
// the process.
TEST(IpcServices, KillingTheLookingThreadLeavesTheProcessRunning) {
    gwtest::ServicesFile services;
    services.write("gw_snmp 47002/tcp\n");
    EXPECT_EQ(gwtest::cancel_inside([] { gw::ipc_service_port("GWCSMP"); }), 0)
        << "134: the process aborted";
}

TEST(IpcServices, OnlyTheTwoChannelNamesHavePorts) {
    gwtest::ServicesFile services;
    services.write("gw_rorez 47001/tcp\ngw_snmp 47002/tcp\nGWOTHER 47003/tcp\n");
    for (const char *name : {"GWOTHER", "gw_rorez", "gwcsmp", "GWCSMP ", ""})
        EXPECT_EQ(gw::ipc_service_port(name), 0) << name;
    EXPECT_EQ(gw::ipc_service_port(nullptr), 0);
}

TEST(IpcServices, OverrideComesBeforeTheSystemDatabase) {
    servent record;
    servent *found = nullptr;
    char buffer[1024];
    getservbyname_r("http", "tcp", &record, buffer, sizeof buffer, &found);
    if (!found) GTEST_SKIP() << "the system services database has no http entry";
    const uint16_t systemPort = ntohs(static_cast<uint16_t>(found->s_port));

    gwtest::ServicesFile services;
    EXPECT_EQ(gw::ipc_lookup_port("http"), systemPort);
    services.write("http 47080/tcp\n");
    EXPECT_EQ(gw::ipc_lookup_port("http"), 47080);
    services.write("gw_rorez 47001/tcp\n");  // no http line: the system answers
    EXPECT_EQ(gw::ipc_lookup_port("http"), systemPort);
    setenv(gw::kServicesOverrideVariable, (services.path() + ".missing").c_str(), 1);
    EXPECT_EQ(gw::ipc_lookup_port("http"), systemPort);
}

TEST(IpcServices, PortIsCachedOnceFoundAndLookedUpAgainWhileMissing) {
    gwtest::ServicesFile services;
    services.write("");
    EXPECT_EQ(gw::ipc_service_port("GWCSMP"), 0);
    services.rewrite("gw_rorez 47001/tcp\n");
    EXPECT_EQ(gw::ipc_service_port("GWCSMP"), 47001);  // missing was not cached
    services.rewrite("gw_rorez 47002/tcp\n");
    EXPECT_EQ(gw::ipc_service_port("GWCSMP"), 47001);  // found is cached
    gw::ipc_services_reset();
    EXPECT_EQ(gw::ipc_service_port("GWCSMP"), 47002);
}

TEST(IpcServices, TwoThreadsFillTheCacheTogether) {
    gwtest::ServicesFile services;
    services.write("gw_rorez 47001/tcp\ngw_snmp 47002/tcp\n");
    std::atomic<int> ready{0};
    uint16_t seen[2][2] = {};
    auto fill = [&](int i) {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        seen[i][0] = gw::ipc_service_port("GWCSMP");
        seen[i][1] = gw::ipc_service_port("GWSNMP_PIPE");
    };
    std::thread a(fill, 0), b(fill, 1);
    a.join();
    b.join();
    for (auto &ports : seen) {
        EXPECT_EQ(ports[0], 47001);
        EXPECT_EQ(ports[1], 47002);
    }
}

}  // namespace
