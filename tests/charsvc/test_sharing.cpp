// Sharing table libraries within a process and table images between
// processes.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "charsvc_fixture.h"
#include "named_mutex.h"
#include "shared_registry.h"
#include "table_library.h"

namespace tlbtest {
namespace {

Builder small_file() {
    Builder b;
    b.add_pivots();
    return b;
}

bool shm_exists(const std::string &name) {
    const int fd = shm_open(("/" + name).c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Whether this process maps the file (by its path in the maps listing).
bool maps_file(const std::string &path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0)
            return true;
    return false;
}

TEST_F(TableFileTest, TwoInitsShareOneLibrary) {
    ASSERT_EQ(load(small_file()), 0u);
    const int before = xs::library_count();
    xsTXTAnchorBlock *second = nullptr;
    ASSERT_EQ(init_path(path_, second), 0u);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, anchor_);
    EXPECT_EQ(second->library, anchor_->library);
    EXPECT_EQ(xs::library_count(), before);
    EXPECT_EQ(anchor_->library->references, 2u);

    // Releasing the first leaves the second usable.
    ASSERT_EQ(xsTXTExit(&anchor_), 0u);
    EXPECT_EQ(anchor_, nullptr);
    xsTXTStrSession *session = nullptr;
    EXPECT_EQ(xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, "****", 9, 1, nullptr, second), 0u);
    xsTXTCloseStrSession(session);
    const std::string registry = second->library->registry.name;
    EXPECT_TRUE(shm_exists(registry));
    ASSERT_EQ(xsTXTExit(&second), 0u);
    EXPECT_EQ(xs::library_count(), before - 1);
    EXPECT_FALSE(shm_exists(registry)) << "the last holder removes the registry entry";
    EXPECT_FALSE(maps_file(path_)) << "the last holder unmaps the file";
}

TEST_F(TableFileTest, DifferentPathsGetDifferentLibraries) {
    ASSERT_EQ(load(small_file()), 0u);
    const std::string other = dir_.file("other.tlb");
    write_bytes(other, small_file().build());
    xsTXTAnchorBlock *second = nullptr;
    ASSERT_EQ(init_path(other, second), 0u);
    EXPECT_NE(second->library, anchor_->library);
    EXPECT_NE(second->library->registry.name, anchor_->library->registry.name);
    xsTXTExit(&second);
}

// Runs the load probe on the path in a new process; its output.
std::string run_probe(const std::string &path, int &exitCode) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        execl(XSTXT_LOAD_PROBE, XSTXT_LOAD_PROBE, path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[256];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST_F(TableFileTest, TwoProcessesShareOneMapping) {
    ASSERT_EQ(load(small_file()), 0u);
    const xs::RegistryEntry &mine = anchor_->library->registry;
    EXPECT_FALSE(mine.existed) << "the first process registers the file";
    ASSERT_TRUE(maps_file(path_));

    // A second process loads the same file on its own: it finds this
    // process's registry entry in the same slot and maps the same file.
    int code = -1;
    const std::string probe = run_probe(path_, code);
    ASSERT_EQ(code, 0) << probe;
    EXPECT_EQ(probe, mine.name + " existed mapped\n");
    EXPECT_TRUE(shm_exists(mine.name)) << "the other process's exit leaves this one's entry";
}

TEST_F(TableFileTest, ForkedChildLeavesTheParentsEntry) {
    ASSERT_EQ(load(small_file()), 0u);
    const std::string name = anchor_->library->registry.name;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child inherits the library; loading again shares it, and
        // releasing everything must not count the parent out.
        xsTXTAnchorBlock *again = nullptr;
        const bool shared = init_path(path_, again) == 0 && again->library == anchor_->library;
        if (again) xsTXTExit(&again);
        xsTXTExit(&anchor_);
        _exit(shared ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(shm_exists(name));
}

TEST_F(TableFileTest, SlotTakenByAnotherFileIsSkipped) {
    write_bytes(path_, small_file().build());
    // Another file's entry sits in the path's first slot.
    const uint32_t hash = xs::path_hash(path_.c_str());
    const std::string first = xs::registry_name(hash, 0);
    const std::string object = "/" + first;
    shm_unlink(object.c_str());
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 512), 0);
    const char other[] = "/some/other/file.tlb";
    ASSERT_EQ(pwrite(fd, other, sizeof other, 0), static_cast<ssize_t>(sizeof other));
    close(fd);

    ASSERT_EQ(init_path(path_, anchor_), 0u);
    EXPECT_EQ(anchor_->library->registry.slot, 1);
    EXPECT_EQ(anchor_->library->registry.name, xs::registry_name(hash, 1));
    xsTXTExit(&anchor_);
    EXPECT_TRUE(shm_exists(first)) << "another file's entry is left alone";
    shm_unlink(object.c_str());
}

// Threads that load, use and release the same file at once: the process
// list and the reference counts stay whole (the sanitizer builds watch the
// races), and the last release removes the registry entry.
TEST_F(TableFileTest, ThreadsLoadAndReleaseTogether) {
    write_bytes(path_, small_file().build());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                xsTXTAnchorBlock *anchor = nullptr;
                if (init_path(path_, anchor) != 0) {
                    ++failures;
                    continue;
                }
                xsTXTStrSession *session = nullptr;
                if (xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, "****", 9, 1, nullptr, anchor) != 0) ++failures;
                xsTXTCloseStrSession(session);
                if (xsTXTExit(&anchor) != 0) ++failures;
            }
        });
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    const std::string name = xs::registry_name(xs::path_hash(path_.c_str()), 0);
    EXPECT_FALSE(shm_exists(name));
}

struct HashCase {
    const char *path;
    uint32_t hash;
};

TEST(RegistryNames, HashAndNames) {
    // h starts as the first byte, then h = h * 511 + c for every byte.
    const HashCase cases[] = {
        {"", 0},
        {"a", 97u * 511u + 97u},
        {"ab", (97u * 511u + 97u) * 511u + 98u},
    };
    for (const HashCase &c : cases) EXPECT_EQ(xs::path_hash(c.path), c.hash) << c.path;
    EXPECT_EQ(xs::registry_name(0xABCDEF00u, 1), "-VSKCS-ABCDEF01-MEM9");
    EXPECT_EQ(xs::registry_name(0xFFFFFFFFu, 1), "-VSKCS-00000000-MEM9");
    EXPECT_EQ(xs::registry_mutex_name("-VSKCS-00000001-MEM9"), "XSTXT9-VSKCS-00000001-MEM9");
    EXPECT_EQ(xs::data_name("-VSKCS-00000001-MEM9"), "-VSKCS-00000001-TLB9");
}

}  // namespace
}  // namespace tlbtest

namespace tlbtest {
namespace {

// A mutex object whose creator ended before sizing it is started afresh.
TEST(NamedMutexObjects, StaleObjectIsReplaced) {
    const std::string name = "gwtest" + std::to_string(getpid()) + "_stale_mutex";
    const int fd = shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    xs::NamedMutex mutex;
    EXPECT_EQ(mutex.open(name), 0u);
    EXPECT_EQ(mutex.lock(), 0u);
    EXPECT_EQ(mutex.unlock(), 0u);
    xs::NamedMutex again;
    EXPECT_EQ(again.open(name), 0u) << "the renewed object opens at once";
    EXPECT_EQ(again.lock(), 0u);
    EXPECT_EQ(again.unlock(), 0u);
    shm_unlink(("/" + name).c_str());
}

}  // namespace
}  // namespace tlbtest
