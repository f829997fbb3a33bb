#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gwapi.h"
#include "support/cancellation.h"
#include "support/child_process.h"
#include "support/memory_limit.h"
#include "support/temp_dir.h"

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = dir.file("config/registry");  // the directory does not exist yet
        setenv("VESKO_REGISTRY", store.c_str(), 1);
    }

    GWSTATUS get(const char *key, const char *name, std::string &value, uint32_t size = 256) {
        std::string buffer(size, '#');
        const GWSTATUS status = GWRegistryGetString(key, name, buffer.data(), size);
        value = buffer.c_str();
        return status;
    }

    gwtest::TempDir dir;
    std::string store;
};

TEST_F(RegistryTest, SetGetAndRemoveRoundTrip) {
    std::string value;
    EXPECT_EQ(get("App", "Name", value), 538u);  // no store, no key
    ASSERT_EQ(GWRegistrySetString("App", "Name", "first"), 0u);
    EXPECT_EQ(get("App", "Name", value), 0u);
    EXPECT_EQ(value, "first");
    ASSERT_EQ(GWRegistrySetString("App", "Name", "second"), 0u);
    EXPECT_EQ(get("App", "Name", value), 0u);
    EXPECT_EQ(value, "second");

    EXPECT_EQ(GWRegistryRemoveString("App", "Name"), 0u);
    EXPECT_EQ(get("App", "Name", value), 545u);  // the key stays
    EXPECT_EQ(value, "");
    EXPECT_EQ(GWRegistryRemoveString("App", "Name"), 539u);
}

TEST_F(RegistryTest, NullOrEmptyDataDeletesTheValue) {
    std::string value;
    for (const char *none : {static_cast<const char *>(nullptr), ""}) {
        ASSERT_EQ(GWRegistrySetString("App", "Name", "x"), 0u);
        EXPECT_EQ(GWRegistrySetString("App", "Name", none), 0u);
        EXPECT_EQ(get("App", "Name", value), 545u);
    }
}

TEST_F(RegistryTest, PathsBelowComponentsUnlessTheyStartWithABackslash) {
    std::string value;
    ASSERT_EQ(GWRegistrySetString("App\\Sub", "v", "under components"), 0u);
    EXPECT_EQ(get("\\Software\\Vesko\\Components\\App\\Sub", "v", value), 0u);
    EXPECT_EQ(value, "under components");
    EXPECT_EQ(get("\\SOFTWARE\\vesko\\COMPONENTS\\app\\SUB", "V", value), 0u);
    EXPECT_EQ(get("App", "v", value), 545u);        // the parent key exists
    EXPECT_EQ(get("\\App\\Sub", "v", value), 538u); // not at the root

    ASSERT_EQ(GWRegistrySetString("\\Other\\Key", "v", "at the root"), 0u);
    EXPECT_EQ(get("\\other\\key", "v", value), 0u);
    EXPECT_EQ(value, "at the root");
    EXPECT_EQ(get("Other\\Key", "v", value), 538u);

    const std::string text = dir.read("config/registry");
    EXPECT_NE(text.find("[Software\\Vesko\\Components\\App\\Sub]\n\"v\"=sz:\"under components\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[Other\\Key]\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, AnyBytesInNamesAndDataSurvive) {
    const std::string data = "line one\nline \"two\"\r\n\tC:\\dir\\ 100% \x01\x7f \xc3\xa9 [x]";
    const std::string name = "odd \"name\" \\ =:";
    ASSERT_EQ(GWRegistrySetString("Key\x02%]", name.c_str(), data.c_str()), 0u);
    ASSERT_EQ(GWRegistrySetString("Key\x02%]", "next", "after"), 0u);
    std::string value;
    EXPECT_EQ(get("key\x02%]", name.c_str(), value), 0u);
    EXPECT_EQ(value, data);
    EXPECT_EQ(get("key\x02%]", "NEXT", value), 0u);
    EXPECT_EQ(value, "after");

    // The comment, a blank line, the key and its two values: nothing broke a line.
    const std::string text = dir.read("config/registry");
    int lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 1 + 2 + 2) << text;
}

TEST_F(RegistryTest, ExistingValueKeepsItsType) {
    std::filesystem::create_directory(dir.file("config"));
    dir.write("config/registry",
              "# written by hand\n[Software\\Vesko\\Components\\App]\n\"Path\"=expand_sz:\"old\"\n");
    ASSERT_EQ(GWRegistrySetString("App", "path", "new"), 0u);
    ASSERT_EQ(GWRegistrySetString("App", "Other", "text"), 0u);
    const std::string text = dir.read("config/registry");
    EXPECT_NE(text.find("\"Path\"=expand_sz:\"new\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Other\"=sz:\"text\"\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, BufferTooSmallAnswers539WithAnEmptyBuffer) {
    ASSERT_EQ(GWRegistrySetString("App", "Name", "12345"), 0u);
    std::string value;
    EXPECT_EQ(get("App", "Name", value, 5), 539u);
    EXPECT_EQ(value, "");
    EXPECT_EQ(get("App", "Name", value, 6), 0u);
    EXPECT_EQ(value, "12345");
    EXPECT_EQ(GWRegistryGetString("App", "Name", nullptr, 6), 539u);
}

TEST_F(RegistryTest, RemovingFromAMissingKeyCreatesTheKey) {
    std::string value;
    EXPECT_EQ(GWRegistryRemoveString("New", "v"), 539u);
    EXPECT_EQ(get("New", "v", value), 545u);
}

TEST_F(RegistryTest, StoreThatCannotBeUsedAnswers538) {
    std::string value;
    setenv("VESKO_REGISTRY", "/dev/null/registry", 1);
    EXPECT_EQ(GWRegistrySetString("App", "Name", "x"), 538u);
    EXPECT_EQ(get("App", "Name", value), 538u);

    setenv("VESKO_REGISTRY", store.c_str(), 1);
    std::filesystem::create_directory(dir.file("config"));
    const std::string broken = "[Software\\Vesko\\Components\\App]\nName=unquoted\n";
    dir.write("config/registry", broken);
    EXPECT_EQ(get("App", "Name", value), 538u);
    EXPECT_EQ(GWRegistrySetString("App", "Name", "x"), 538u);
    EXPECT_EQ(dir.read("config/registry"), broken);

    EXPECT_EQ(GWRegistrySetString(nullptr, "Name", "x"), 538u);
    EXPECT_EQ(get(nullptr, "Name", value), 538u);
}

// The store is read no further than its bound of 4 MiB: a bigger store (or
// a device that never ends) answers 538, and a write that would take the
// store past the bound answers 539; either way the store stays as it was.
TEST_F(RegistryTest, StoreIsBoundedTo4MiB) {
    constexpr std::size_t kStoreMax = std::size_t(4) << 20;
    const std::string entry = "[Software\\Vesko\\Components\\App]\n\"Name\"=sz:\"v\"\n";
    auto store_of = [&](std::size_t size) {  // a comment line, then the entry
        return "#" + std::string(size - entry.size() - 2, ' ') + "\n" + entry;
    };
    std::filesystem::create_directory(dir.file("config"));
    std::string value;

    dir.write("config/registry", store_of(kStoreMax));
    EXPECT_EQ(get("App", "Name", value), 0u);
    EXPECT_EQ(value, "v");

    const std::string over = store_of(kStoreMax + 1);
    dir.write("config/registry", over);
    EXPECT_EQ(get("App", "Name", value), 538u);
    EXPECT_EQ(GWRegistrySetString("App", "Other", "x"), 538u);
    EXPECT_TRUE(dir.read("config/registry") == over) << "the store was changed";

    dir.write("config/registry", entry);
    const std::string big(kStoreMax, 'd');
    EXPECT_EQ(GWRegistrySetString("App", "Big", big.c_str()), 539u);
    EXPECT_EQ(dir.read("config/registry"), entry);
    const std::string fits(kStoreMax - 200, 'd');
    EXPECT_EQ(GWRegistrySetString("App", "Big", fits.c_str()), 0u);
    EXPECT_EQ(get("App", "Big", value, kStoreMax), 0u);
    EXPECT_TRUE(value == fits) << "a value of " << value.size() << " bytes";

    // In a child, so that reading without end fails the test instead of
    // hanging it; the address space is limited where that is possible.
    gwtest::Child child([] {
        setenv("VESKO_REGISTRY", "/dev/zero", 1);
        gwtest::AddressSpaceLimit limit(256 << 20);
        char buffer[16];
        return GWRegistryGetString("App", "Name", buffer, sizeof buffer) == 538u ? 0 : 1;
    });
    EXPECT_EQ(child.wait(), 0);
}

TEST_F(RegistryTest, DefaultStoreLivesUnderHome) {
    unsetenv("VESKO_REGISTRY");
    setenv("HOME", dir.dir().c_str(), 1);
    ASSERT_EQ(GWRegistrySetString("App", "Name", "home"), 0u);
    EXPECT_NE(dir.read(".config/vesko/registry").find("\"Name\"=sz:\"home\""), std::string::npos);
}

// Without HOME the store lives in a directory only the user can reach:
// XDG_RUNTIME_DIR when that is private, else "vesko-<uid>" in TMPDIR (or
// /tmp), created with mode 0700.
TEST_F(RegistryTest, WithoutHomeTheStoreLivesInAPrivateDirectory) {
    unsetenv("VESKO_REGISTRY");
    unsetenv("HOME");
    const std::string own = "vesko-" + std::to_string(geteuid());
    std::string value;

    gwtest::TempDir runtime;  // made by mkdtemp: mode 0700
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("TMPDIR", dir.path().c_str(), 1);
    ASSERT_EQ(GWRegistrySetString("App", "Name", "runtime"), 0u);
    EXPECT_NE(runtime.read("vesko/registry").find("\"Name\"=sz:\"runtime\""), std::string::npos);

    ASSERT_EQ(chmod(runtime.path().c_str(), 0755), 0);  // not private: not used
    ASSERT_EQ(GWRegistrySetString("App", "Name", "temporary"), 0u);
    EXPECT_NE(dir.read(own + "/registry").find("\"Name\"=sz:\"temporary\""), std::string::npos);
    struct stat st;
    ASSERT_EQ(lstat(dir.file(own).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(get("App", "Name", value), 0u);
    EXPECT_EQ(value, "temporary");
}

// A directory of that name that another user could have planted, or could
// reach, is not used: reading and writing answer 538.
TEST_F(RegistryTest, WithoutHomeAPlantedDirectoryIsRefused) {
    unsetenv("VESKO_REGISTRY");
    unsetenv("HOME");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", dir.path().c_str(), 1);
    const std::string own = dir.file("vesko-" + std::to_string(geteuid()));
    const std::string planted = "[Software\\Vesko\\Components\\App]\n\"Name\"=sz:\"planted\"\n";
    gwtest::TempDir elsewhere;
    elsewhere.write("registry", planted);

    const struct {
        const char *name;
        std::function<bool()> plant;  // false when it cannot be done here
    } cases[] = {
        {"open to others", [&] { return mkdir(own.c_str(), 0777) == 0 && chmod(own.c_str(), 0777) == 0; }},
        {"a symbolic link", [&] { return symlink(elsewhere.path().c_str(), own.c_str()) == 0; }},
        {"owned by another user", [&] {
             return geteuid() == 0 && mkdir(own.c_str(), 0700) == 0 && chown(own.c_str(), 65534, 65534) == 0;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(own);
        if (!c.plant()) continue;
        if (::access((own + "/registry").c_str(), F_OK) != 0) gwtest::write_file(own + "/registry", planted);
        std::string value;
        EXPECT_EQ(get("App", "Name", value), 538u);
        EXPECT_EQ(value, "");
        EXPECT_EQ(GWRegistrySetString("App", "Name", "mine"), 538u);
        EXPECT_EQ(gwtest::read_file(own + "/registry"), planted);
    }
}

// A store owned by another user (other than the administrator) could hold
// planted values: it is not read (538) and not written.
TEST_F(RegistryTest, StoreOwnedByAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only the administrator can give a file away";
    const std::string planted = "[Software\\Vesko\\Components\\App]\n\"Name\"=sz:\"planted\"\n";
    std::filesystem::create_directory(dir.file("config"));
    dir.write("config/registry", planted);
    ASSERT_EQ(chown(store.c_str(), 65534, 65534), 0);
    std::string value;
    EXPECT_EQ(get("App", "Name", value), 538u);
    EXPECT_EQ(value, "");
    EXPECT_EQ(GWRegistrySetString("App", "Name", "mine"), 538u);
    EXPECT_EQ(dir.read("config/registry"), planted);

    ASSERT_EQ(chown(store.c_str(), 0, 0), 0);  // the administrator's store is read
    EXPECT_EQ(get("App", "Name", value), 0u);
    EXPECT_EQ(value, "planted");
}

// Neither the store nor its lock file is reached through a symbolic link,
// which another user could point at a file of ours.
TEST_F(RegistryTest, SymbolicLinksAreNotFollowed) {
    std::filesystem::create_directory(dir.file("config"));
    const std::string planted = "[Software\\Vesko\\Components\\App]\n\"Name\"=sz:\"planted\"\n";
    dir.write("elsewhere", planted);
    std::string value;

    ASSERT_EQ(symlink(dir.file("victim").c_str(), (store + ".lock").c_str()), 0);
    EXPECT_EQ(GWRegistrySetString("App", "Name", "mine"), 538u);
    EXPECT_FALSE(dir.exists("victim"));
    ASSERT_EQ(unlink((store + ".lock").c_str()), 0);

    ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), store.c_str()), 0);
    EXPECT_EQ(get("App", "Name", value), 538u);
    EXPECT_EQ(GWRegistrySetString("App", "Name", "mine"), 538u);
    EXPECT_EQ(dir.read("elsewhere"), planted);
}

// The store's new text needs more memory than is left: the store stays as
// it was and no temporary file is left beside it.
TEST_F(RegistryTest, RunningOutOfMemoryAnswers258AndLeavesTheStoreAlone) {
    if (!gwtest::kAddressSpaceLimitUsable) GTEST_SKIP() << "no address space limit here";
    ASSERT_EQ(GWRegistrySetString("App", "Name", "kept"), 0u);
    const std::string before = gwtest::read_file(store);
    const std::string huge(32 << 20, 'd');  // fits once more, not in the text as well

    GWSTATUS set = 0;
    {
        gwtest::AddressSpaceLimit limit(48 << 20);
        ASSERT_TRUE(limit.active());
        set = GWRegistrySetString("App", "Big", huge.c_str());
    }
    EXPECT_EQ(set, 258u);
    EXPECT_EQ(gwtest::read_file(store), before);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.file("config")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry", "registry.lock"}));
}

// Reading a store that is a FIFO nobody writes to blocks in its open:
// killing the reading thread there must end the thread, not the process.
TEST_F(RegistryTest, KillingAThreadBlockedOnTheStoreLeavesTheProcessRunning) {
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    setenv("VESKO_REGISTRY", dir.file("fifo").c_str(), 1);
    EXPECT_EQ(gwtest::cancel_inside([] {
                  char value[16];
                  GWRegistryGetString("App", "Name", value, sizeof value);
              }),
              0)
        << "134: the process aborted";
}

TEST_F(RegistryTest, WritersInSeveralProcessesLoseNoUpdate) {
    constexpr int kProcesses = 4;
    constexpr int kValues = 25;
    ASSERT_EQ(GWRegistrySetString("Shared", "start", "1"), 0u);
    std::vector<std::unique_ptr<gwtest::Child>> writers;
    for (int p = 0; p < kProcesses; ++p) {
        writers.push_back(std::make_unique<gwtest::Child>([p] {
            int failures = 0;
            for (int v = 0; v < kValues; ++v) {
                const std::string name = std::to_string(p) + "." + std::to_string(v);
                failures += GWRegistrySetString("Shared", name.c_str(), name.c_str()) != 0;
            }
            return failures;
        }));
        ASSERT_TRUE(writers.back()->started());
    }
    for (auto &writer : writers) EXPECT_EQ(writer->wait(), 0);
    std::string value;
    for (int p = 0; p < kProcesses; ++p)
        for (int v = 0; v < kValues; ++v) {
            const std::string name = std::to_string(p) + "." + std::to_string(v);
            EXPECT_EQ(get("Shared", name.c_str(), value), 0u) << name;
            EXPECT_EQ(value, name);
        }
}

}  // namespace
