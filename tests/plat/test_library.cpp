/*
 * Loads a small fixture library through the GWLibrary calls and runs a function from it to prove
 * that the handle works. The tests cover a full path, the short names that the connector and
 * activity flags turn into file names in the install directory, and the reporting of failed loads.
 * The library's location comes from the environment variable GW_TEST_FIXTURES.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gwapi.h"
#include "plat/plat_state.h"
#include "support/temp_dir.h"

namespace {

using AnswerFn = int (*)(int);

// Empty when the variable is unset, which the first test reports as a failure of its own.
std::string fixture_library() {
    const char *dir = std::getenv("GW_TEST_FIXTURES");
    return dir ? std::string(dir) + "/sample_library.so" : std::string();
}

// Calls the fixture's function through a loaded handle; -1 when absent.
int call_answer(GWLIBRARY library, int value) {
    auto fn = reinterpret_cast<AnswerFn>(GWLibraryLoadProc(library, "gw_sample_answer", 0));
    return fn ? fn(value) : -1;
}

TEST(Library, LoadsByPathAndResolvesEntriesByName) {
    const std::string path = fixture_library();
    ASSERT_FALSE(path.empty()) << "GW_TEST_FIXTURES is not set";
    GWLIBRARY library = GWLibraryLoad(path.c_str(), 0);
    ASSERT_NE(library, nullptr);
    // The fixture answers 2 * value + 1: 20 gives 41, and further down 1 gives 3 and 5 gives 11.
    EXPECT_EQ(call_answer(library, 20), 41);
    EXPECT_EQ(GWLibraryLoadProc(library, "gw_no_such_entry", 0), nullptr);
    EXPECT_EQ(GWLibraryLoadProc(library, nullptr, 1), nullptr);  // no ordinals
    EXPECT_EQ(GWLibraryLoadProc(nullptr, "gw_sample_answer", 0), nullptr);
    EXPECT_NE(GWLibraryFree(library), 0);
    EXPECT_EQ(GWLibraryFree(nullptr), 0);
}

TEST(Library, ConnectorAndActivityFlagsNameTheFileInTheInstallDirectory) {
    gwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    namespace fs = std::filesystem;
    fs::copy_file(fixture_library(), dir.file("nsample.gwx"));
    // The directory is stored with its trailing slash.
    ASSERT_TRUE(gw::plat().installDir.assign(dir.path() + "/"));

    // "sample" becomes nsample.gwx with this flag and nsample.qar with GWLIBF_ACTIVITY.
    GWLIBRARY connector = GWLibraryLoad("sample", GWLIBF_CONNECTOR);
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(call_answer(connector, 1), 3);
    EXPECT_NE(GWLibraryFree(connector), 0);

    // Only the .gwx is there: the activity name does not find it, nor does
    // the bare name through the system's search.
    EXPECT_EQ(GWLibraryLoad("sample", GWLIBF_ACTIVITY | GWLIBF_QUIET), nullptr);
    EXPECT_EQ(GWLibraryLoad("sample", GWLIBF_QUIET), nullptr);

    // The same file under its other name: now the activity flag finds it and the connector flag no
    // longer does.
    fs::rename(dir.file("nsample.gwx"), dir.file("nsample.qar"));
    GWLIBRARY activity = GWLibraryLoad("sample", GWLIBF_ACTIVITY);
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(call_answer(activity, 5), 11);
    EXPECT_NE(GWLibraryFree(activity), 0);
    EXPECT_EQ(GWLibraryLoad("sample", GWLIBF_CONNECTOR | GWLIBF_QUIET), nullptr);
}

TEST(Library, QuietFlagKeepsLoadFailuresOffStderr) {
    const std::string missing = "/nonexistent/gw_missing_library.so";
    testing::internal::CaptureStderr();
    EXPECT_EQ(GWLibraryLoad(missing.c_str(), GWLIBF_QUIET), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    EXPECT_EQ(GWLibraryLoad(missing.c_str(), 0), nullptr);
    // Without the quiet flag the message must name the file that could not be loaded.
    EXPECT_NE(testing::internal::GetCapturedStderr().find(missing), std::string::npos);

    EXPECT_EQ(GWLibraryLoad(nullptr, GWLIBF_QUIET), nullptr);
}

}  // namespace
