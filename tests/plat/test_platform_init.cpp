/*
 * Drives GWPlatInit and GWPlatTerm through the ways an install directory is found: a file named by
 * the environment, qar.ini in the current directory or along PATH, the program's own location, or
 * a PATH entry. The outcome is state of the whole process, read back through the directory
 * getters, the mode flags and the format record. A reference count governs it: the first
 * successful init sets it up, later ones only count, and the last term clears it. A failed init
 * leaves no reference, so a term after it answers 541.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gwapi.h"
#include "support/temp_dir.h"

namespace {

// Each test runs in a process of its own; this fixture only keeps the
// environment the platform set-up reads under control.
class PlatformInitTest : public ::testing::Test {
protected:
    // Otherwise a variable or a qar.ini along the caller's PATH could decide the result.
    void SetUp() override {
        unsetenv("VESKO_CONNECTOR_INIT");
        setenv("PATH", "", 1);
    }

    // Writes the same file at each call, so a test can change the configuration behind a path it
    // has already put in the environment.
    std::string qar_ini(const gwtest::TempDir &where, const std::string &directory) {
        where.write("qar.ini", "[Configuration]\nDirectory=" + directory + "\n");
        return where.file("qar.ini");
    }

    // Two directories, so that the place where the configuration lies cannot pass for the
    // directory it names.
    gwtest::TempDir config_;
    gwtest::TempDir install_;
};

TEST_F(PlatformInitTest, ConfigurationFileNamedByTheEnvironmentGivesTheInstallDirectory) {
    setenv("VESKO_CONNECTOR_INIT", qar_ini(config_, install_.path()).c_str(), 1);
    ASSERT_EQ(GWPlatInit(nullptr, GWPLAT_GROUPWARE), 0u);  // a qar.ini file selects mode 2
    EXPECT_EQ(std::string(GWFileExeDir()), install_.dir());
    EXPECT_EQ(std::string(GWFileIniDir()), install_.dir());
    EXPECT_EQ(std::string(GWFilePipeDir()), "/tmp/");
    EXPECT_EQ(GWPlatInitTestFlags(0xF), GWPLAT_QARINI);
    EXPECT_NE(GWPlatGetIntlFormat(), nullptr);
}

TEST_F(PlatformInitTest, ReferenceCountedWithModesAddedUp) {
    setenv("VESKO_CONNECTOR_INIT", qar_ini(config_, install_.dir()).c_str(), 1);
    ASSERT_EQ(GWPlatInit(nullptr, GWPLAT_QARINI), 0u);
    // With the variable gone and PATH empty, a second real set-up would have no qar.ini to find;
    // the unchanged directory below shows that none was tried.
    unsetenv("VESKO_CONNECTOR_INIT");
    ASSERT_EQ(GWPlatInit(nullptr, GWPLAT_GROUPWARE), 0u);  // counted only, no new set-up
    // A counted call adds the mode it asks for, whereas a first set-up that finds qar.ini reports
    // GWPLAT_QARINI alone, even when asked for GWPLAT_GROUPWARE.
    EXPECT_EQ(GWPlatInitTestFlags(0xF), GWPLAT_QARINI | GWPLAT_GROUPWARE);
    EXPECT_EQ(std::string(GWFileExeDir()), install_.dir());

    // Two inits need two terms: the count goes from 2 to 1 with the directories kept, then to 0,
    // which clears them. The third call finds nothing to drop.
    EXPECT_EQ(GWPlatTerm(), 0u);
    EXPECT_EQ(std::string(GWFileExeDir()), install_.dir());
    EXPECT_EQ(GWPlatTerm(), 0u);
    EXPECT_EQ(std::string(GWFileExeDir()), "");
    EXPECT_EQ(GWPlatInitTestFlags(0xF), 0u);
    EXPECT_EQ(GWPlatGetIntlFormat(), nullptr);
    EXPECT_EQ(GWPlatTerm(), 541u);
}

TEST_F(PlatformInitTest, ConfigurationFailuresGiveBackTheReference) {
    const std::string file = config_.file("qar.ini");
    setenv("VESKO_CONNECTOR_INIT", file.c_str(), 1);

    // The file is found but names no directory, which has a code of its own, apart from the 541
    // for a directory that does not exist.
    config_.write("qar.ini", "[Configuration]\nKitType=1\n");
    EXPECT_EQ(GWPlatInit(nullptr, GWPLAT_QARINI), 534u);
    EXPECT_EQ(GWPlatInitTestFlags(0xF), 0u);

    qar_ini(config_, install_.file("missing"));
    EXPECT_EQ(GWPlatInit(nullptr, GWPLAT_QARINI), 541u);
    EXPECT_EQ(std::string(GWFileExeDir()), install_.file("missing") + "/");  // kept for diagnosis
    EXPECT_EQ(GWPlatTerm(), 541u);  // the failed call holds no reference

    // Once the file is mended, the next set-up finds the right directory.
    qar_ini(config_, install_.path());
    EXPECT_EQ(GWPlatInit(nullptr, GWPLAT_QARINI), 0u);
    EXPECT_EQ(std::string(GWFileExeDir()), install_.dir());
    EXPECT_EQ(GWPlatTerm(), 0u);
}

// Clients keep the directory texts.  A pointer kept across the platform's
// tear-down and a new set-up (a session closed and another opened) stays in
// place and shows the new directories.  The new install directory is longer,
// so that a text given new storage would not land where the old one was.
TEST_F(PlatformInitTest, KeptDirectoryTextsStayInPlaceAcrossTearDownAndSetUp) {
    setenv("VESKO_CONNECTOR_INIT", qar_ini(config_, install_.path()).c_str(), 1);
    ASSERT_EQ(GWPlatInit(nullptr, GWPLAT_QARINI), 0u);
    const char *const kept[] = {GWFileExeDir(), GWFileIniDir(), GWFilePipeDir()};
    ASSERT_EQ(GWPlatTerm(), 0u);

    // 200 characters stay below the usual limit of 255 for one path component, so mkdir accepts
    // the name.
    const std::string longer = install_.file(std::string(200, 'n'));
    ASSERT_EQ(mkdir(longer.c_str(), 0700), 0);
    qar_ini(config_, longer);
    ASSERT_EQ(GWPlatInit(nullptr, GWPLAT_QARINI), 0u);
    const char *const now[] = {GWFileExeDir(), GWFileIniDir(), GWFilePipeDir()};
    // The configuration gives the directory without a closing slash and the getters show it with
    // one; the pipe directory does not follow the configuration.
    const std::string expected[] = {longer + "/", longer + "/", "/tmp/"};
    for (int i = 0; i < 3; ++i) {
        // Addresses are compared first and texts second: a pointer still in place but showing the
        // old directory would pass only the first check.
        EXPECT_EQ(now[i], kept[i]) << i;
        EXPECT_EQ(std::string(kept[i]), expected[i]) << i;
    }
    EXPECT_EQ(GWPlatTerm(), 0u);
}

// A thread asking for the install directory while another opens the first
// session sees either no directory or the whole one, never a part.
TEST_F(PlatformInitTest, DirectoryTextsReadDuringSetUpAreWhole) {
    const std::string longer = install_.file(std::string(200, 'n'));
    ASSERT_EQ(mkdir(longer.c_str(), 0700), 0);
    setenv("VESKO_CONNECTOR_INIT", qar_ini(config_, longer).c_str(), 1);
    std::atomic<bool> reading{false};
    // Filled by the reader alone and looked at only after the join, so it needs no lock.
    std::vector<std::string> wrong;
    std::thread reader([&] {
        reading = true;
        for (;;) {
            const std::string seen[] = {GWFileExeDir(), GWFileIniDir(), GWFilePipeDir()};
            // The install directory is read first and acts as the gate. Once it shows, the other
            // two count as wrong if they are still empty, so set-up has to publish it no earlier
            // than them.
            if (seen[0].empty()) continue;
            for (const std::string &text : seen)
                if (text != longer + "/" && text != "/tmp/") wrong.push_back(text);
            return;
        }
    });
    // Set-up waits until the reader is running; otherwise it could be over before the first read,
    // and the two would not overlap.
    while (!reading) {
    }
    const GWSTATUS status = GWPlatInit(nullptr, GWPLAT_QARINI);
    reader.join();
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(wrong, std::vector<std::string>());
}

TEST_F(PlatformInitTest, DirectoryTooLongForThePlatformIsRefused) {
    setenv("VESKO_CONNECTOR_INIT", qar_ini(config_, "/" + std::string(GW_PATH_MAX, 'd')).c_str(), 1);
    EXPECT_EQ(GWPlatInit(nullptr, GWPLAT_QARINI), 540u);
    EXPECT_EQ(GWPlatTerm(), 541u);  // no reference was kept
    // The slash in front, GW_PATH_MAX - 3 letters, the closing slash and the terminator add up to
    // exactly GW_PATH_MAX. The answer changes from 540 to 541 because the length check is now
    // passed.
    setenv("VESKO_CONNECTOR_INIT", qar_ini(config_, "/" + std::string(GW_PATH_MAX - 3, 'd')).c_str(), 1);
    EXPECT_EQ(GWPlatInit(nullptr, GWPLAT_QARINI), 541u);  // fits, but does not exist
}

TEST_F(PlatformInitTest, QarIniIsFoundInTheCurrentDirectoryThenAlongPath) {
    qar_ini(config_, install_.path());
    char cwd[GW_PATH_MAX];
    // The current directory belongs to the whole process, so it is kept here and put back at the
    // end.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);

    ASSERT_EQ(chdir(config_.path().c_str()), 0);
    EXPECT_EQ(GWPlatInit(nullptr, GWPLAT_QARINI), 0u);
    EXPECT_EQ(std::string(GWFileExeDir()), install_.dir());
    EXPECT_EQ(GWPlatTerm(), 0u);

    ASSERT_EQ(chdir(install_.path().c_str()), 0);  // no qar.ini here
    EXPECT_EQ(GWPlatInit(nullptr, GWPLAT_QARINI), 535u);
    // The search has to get past a directory that does not exist and an empty entry before it
    // reaches the one holding qar.ini.
    setenv("PATH", ("/nonexistent::" + config_.path()).c_str(), 1);
    EXPECT_EQ(GWPlatInit(nullptr, GWPLAT_QARINI), 0u);
    EXPECT_EQ(std::string(GWFileExeDir()), install_.dir());
    EXPECT_EQ(GWPlatTerm(), 0u);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(PlatformInitTest, ProgramPathWithoutConfigurationGivesItsOwnDirectory) {
    // The file is only located, not run. It has to exist, though: the absent program below gives
    // 535, the same as finding no configuration.
    install_.write("program", "#!/bin/sh\n");
    EXPECT_EQ(GWPlatInit(install_.file("program").c_str(), GWPLAT_QARINI), 0u);
    EXPECT_EQ(std::string(GWFileExeDir()), install_.dir());
    EXPECT_EQ(std::string(GWFileIniDir()), install_.dir());
    EXPECT_EQ(GWPlatTerm(), 0u);

    EXPECT_EQ(GWPlatInit(install_.file("absent").c_str(), GWPLAT_QARINI), 535u);
}

TEST_F(PlatformInitTest, ExplicitFileModesReadTheVeskoConnectorSection) {
    // The /wrong entry is a decoy: reading the section that qar.ini uses would give that directory
    // instead.
    config_.write("site.cfg", "[Configuration]\nDirectory=/wrong\n\n[VeskoConnector]\nDirectory=" +
                                  install_.path() + "\nDateOrder=3\n");
    setenv("VESKO_CONNECTOR_INIT", config_.file("site.cfg").c_str(), 1);

    for (uint32_t mode : {GWPLAT_EXPLICIT, GWPLAT_EXPLICIT | GWPLAT_SECTION}) {
        ASSERT_EQ(GWPlatInit(nullptr, mode), 0u) << mode;
        // Holds in both rounds, so GWPLAT_EXPLICIT alone gains the section mode once its file is
        // found.
        EXPECT_EQ(GWPlatInitTestFlags(GWPLAT_SECTION), GWPLAT_SECTION);
        EXPECT_EQ(std::string(GWFileExeDir()), install_.dir());
        ASSERT_NE(GWPlatGetIntlFormat(), nullptr);
        EXPECT_EQ(GWPlatGetIntlFormat()->dateOrder, 3u);
        char value[64];
        // DateOrder stands only under [VeskoConnector], so this lookup succeeds only if a request
        // for Configuration is answered from that section.
        EXPECT_EQ(GWINIGetString("Configuration", "DateOrder", value, sizeof value, nullptr), 0u);
        EXPECT_STREQ(value, "3");
        EXPECT_EQ(GWPlatTerm(), 0u);
    }
}

TEST_F(PlatformInitTest, SectionModeWithoutAnExplicitFileHasNothingToRead) {
    EXPECT_EQ(GWPlatInit(nullptr, GWPLAT_EXPLICIT | GWPLAT_SECTION), 535u);
}

TEST_F(PlatformInitTest, GroupwareModeWithoutMarkerTakesTheLastPathDirectory) {
    // Both directories are empty, so nothing stops the search early and the second entry wins over
    // the first.
    setenv("PATH", (config_.path() + ":" + install_.path()).c_str(), 1);
    ASSERT_EQ(GWPlatInit(nullptr, GWPLAT_EXPLICIT), 0u);
    EXPECT_EQ(GWPlatInitTestFlags(0xF), GWPLAT_EXPLICIT);
    EXPECT_EQ(std::string(GWFileExeDir()), install_.dir());
    EXPECT_EQ(GWPlatTerm(), 0u);
}

}  // namespace
