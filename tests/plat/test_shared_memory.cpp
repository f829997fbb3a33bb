#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/codes.h"
#include "plat/named_segment.h"
#include "support/child_process.h"
#include "support/descriptors.h"

namespace {

// Allocation failures on demand, for this thread: the allocation that many
// allocations from now fails (0: the next one); -1 for none.  Once it has
// failed the count stays below 0.
thread_local long t_failIn = -1;

}  // namespace

// Stands in front of the operator new the process has (the sanitizers' or
// the standard library's), which still allocates and frees everything.
void *operator new(std::size_t size) {
    if (t_failIn >= 0 && t_failIn-- == 0) throw std::bad_alloc();
    using New = void *(*)(std::size_t);
    static const New next = reinterpret_cast<New>(dlsym(RTLD_NEXT, "_Znwm"));
    return next(size);
}

namespace {

using gwtest::Channel;
using gwtest::Child;

// Names are made unique per test process with its process id as the number,
// so parallel test runs never meet.  Taken once, so that the children of a
// test use the same number.
uint32_t unique() {
    static const uint32_t id = static_cast<uint32_t>(getpid());
    return id;
}

bool object_exists(const std::string &name) {
    return access(("/dev/shm" + gw::segment_path(gw::kShmemSegment, name)).c_str(), F_OK) == 0;
}

std::string name_of(const char *text) { return text + std::to_string(unique()); }

bool is_clear(const GWSHMEM &m) {
    return !m.handle && m.size == 0 && !m.address && m.reserved == 0;
}

using ShmemFn = GWSTATUS (*)(uint32_t, const char *, uint32_t, GWSHMEM *);

// Creates the object in a child that then dies on its way out as its last
// holder: the count taken to 0 and the segment marked dead, the name not
// yet removed, and the header's lock held by a process that has ended.
bool abandon_on_its_way_out(const std::string &name, const char *text) {
    Child child([&] {
        GWSHMEM m;
        if (GWProcShmemCreate(64, text, unique(), &m) != gw::GW_OK) return 1;
        auto *bytes = static_cast<char *>(GWProcShmemMap(1, 1, nullptr, &m));
        if (!bytes) return 2;
        std::strcpy(bytes, "old");
        auto *header = reinterpret_cast<gw::SegmentHeader *>(bytes - getpagesize());
        if (pthread_mutex_lock(&header->guard) != 0 || header->refs != 1) return 3;
        header->refs = 0;
        header->dead = 1;
        _exit(0);
    });
    return child.wait() == 0 && object_exists(name);
}

TEST(SharedMemory, BytesTravelBetweenProcessesAndTheObjectLivesWhileHeld) {
    const uint32_t size = 3 * 4096 + 100;  // not a whole number of pages
    const std::string name = name_of("Sa");
    Channel created, released;
    Child child([&] {
        released.close_sender();  // so a parent that gives up ends the wait
        GWSHMEM m;
        if (GWProcShmemCreate(size, "Sa", unique(), &m) != gw::GW_OK) return 1;
        auto *bytes = static_cast<unsigned char *>(GWProcShmemMap(1, 1, nullptr, &m));
        if (!bytes) return 2;
        for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
        created.send('c');
        if (released.receive() != 'r') return 3;
        if (bytes[size - 1] != 0xEE) return 4;  // the parent's answer
        return GWProcShmemDestroy(&m) == gw::GW_OK ? 0 : 5;
    });
    ASSERT_TRUE(child.started());
    created.close_sender();  // so a child that gives up ends the wait
    ASSERT_EQ(created.receive(), 'c');

    GWSHMEM m;
    ASSERT_EQ(GWProcShmemOpen(size, "Sa", unique(), &m), gw::GW_OK);
    EXPECT_EQ(GWProcShmemGetSize(&m), size);
    EXPECT_EQ(m.address, nullptr);  // nothing to use before it is mapped
    auto *bytes = static_cast<unsigned char *>(GWProcShmemMap(1, 1, nullptr, &m));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(m.address, bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % static_cast<uintptr_t>(getpagesize()), 0u);
    uint32_t mismatches = 0;
    for (uint32_t i = 0; i < size; ++i) mismatches += bytes[i] != static_cast<unsigned char>(i * 7);
    EXPECT_EQ(mismatches, 0u);
    bytes[size - 1] = 0xEE;
    released.send('r');
    ASSERT_EQ(child.wait(), 0);

    // The creator is gone; this record still holds the object and its name.
    EXPECT_TRUE(object_exists(name));
    EXPECT_EQ(bytes[1], 7);
    ASSERT_EQ(GWProcShmemDestroy(&m), gw::GW_OK);
    EXPECT_TRUE(is_clear(m));
    EXPECT_FALSE(object_exists(name));
}

TEST(SharedMemory, SecondCreateAnswersExistsAndMapsTheSameMemory) {
    const std::string name = name_of("Sb");
    GWSHMEM first, second;
    ASSERT_EQ(GWProcShmemCreate(8192, "Sb", unique(), &first), gw::GW_OK);
    ASSERT_EQ(GWProcShmemCreate(8192, "Sb", unique(), &second), gw::GWE_SHMEM_EXISTS);
    EXPECT_EQ(GWProcShmemGetSize(&second), 8192u);
    auto *a = static_cast<char *>(GWProcShmemMap(1, 1, nullptr, &first));
    auto *b = static_cast<char *>(GWProcShmemMap(1, 1, nullptr, &second));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::strcpy(a + 8000, "via the first");
    EXPECT_STREQ(b + 8000, "via the first");

    // Another process creating it too meets the same bytes, also when it
    // asks for fewer of them.
    std::strcpy(a, "at the start");
    Child child([&] {
        GWSHMEM m;
        if (GWProcShmemCreate(100, "Sb", unique(), &m) != gw::GWE_SHMEM_EXISTS) return 1;
        char *c = static_cast<char *>(GWProcShmemMap(1, 1, nullptr, &m));
        if (!c || std::strcmp(c, "at the start") != 0) return 2;
        std::strcpy(c, "via the child");
        return GWProcShmemDestroy(&m) == gw::GW_OK ? 0 : 3;
    });
    ASSERT_EQ(child.wait(), 0);
    EXPECT_STREQ(a, "via the child");

    // Each record is a holder of its own: the name goes with the last one.
    ASSERT_EQ(GWProcShmemDestroy(&first), gw::GW_OK);
    EXPECT_TRUE(object_exists(name));
    EXPECT_STREQ(b, "via the child");
    ASSERT_EQ(GWProcShmemDestroy(&second), gw::GW_OK);
    EXPECT_FALSE(object_exists(name));
}

TEST(SharedMemory, CreatorsRacingInManyProcessesShareOneObject) {
    constexpr int kChildren = 8;
    const std::string name = name_of("Sc");
    Channel results, finish;
    std::vector<std::unique_ptr<Child>> children;
    for (int i = 0; i < kChildren; ++i) {
        children.push_back(std::make_unique<Child>([&] {
            finish.close_sender();
            GWSHMEM m;
            GWSTATUS status = GWProcShmemCreate(64, "Sc", unique(), &m);
            auto *count = static_cast<std::atomic<uint32_t> *>(GWProcShmemMap(1, 1, nullptr, &m));
            if (!count) return 1;
            count->fetch_add(1);
            results.send(status == gw::GW_OK ? 'c' : status == gw::GWE_SHMEM_EXISTS ? 'e' : '?');
            finish.receive();  // hold the object until the parent has counted
            return GWProcShmemDestroy(&m) == gw::GW_OK ? 0 : 2;
        }));
        ASSERT_TRUE(children.back()->started());
    }
    results.close_sender();
    int created = 0, existed = 0;
    for (int i = 0; i < kChildren; ++i) {
        const char r = results.receive();
        ASSERT_NE(r, 0);
        created += r == 'c';
        existed += r == 'e';
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(existed, kChildren - 1);

    GWSHMEM m;
    ASSERT_EQ(GWProcShmemOpen(64, "Sc", unique(), &m), gw::GW_OK);
    auto *count = static_cast<std::atomic<uint32_t> *>(GWProcShmemMap(1, 1, nullptr, &m));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->load(), static_cast<uint32_t>(kChildren));
    finish.close_sender();
    for (auto &child : children) EXPECT_EQ(child->wait(), 0);
    EXPECT_TRUE(object_exists(name));
    ASSERT_EQ(GWProcShmemDestroy(&m), gw::GW_OK);
    EXPECT_FALSE(object_exists(name));
}

TEST(SharedMemory, CreateAndOpenCheckNamesSizesAndArguments) {
    // An object of 4096 bytes named "Sd<pid>" is there throughout.
    GWSHMEM held;
    ASSERT_EQ(GWProcShmemCreate(4096, "Sd", unique(), &held), gw::GW_OK);
    char nine[16];
    std::snprintf(nine, sizeof nine, "N%08u", unique() % 100000000u);
    ASSERT_EQ(std::strlen(nine), 9u);

    using Fn = GWSTATUS (*)(uint32_t, const char *, uint32_t, GWSHMEM *);
    struct Case {
        const char *what;
        Fn fn;
        uint32_t size;
        const char *text;
        uint32_t number;
        bool record;
        GWSTATUS expected;
    } cases[] = {
        {"create, 9 characters", GWProcShmemCreate, 16, nine, 0, true, gw::GW_OK},
        {"create, 10 characters", GWProcShmemCreate, 16, nine, 1, true, gw::GWE_SHMEM_CREATE},
        {"create, size 0", GWProcShmemCreate, 0, "Se", unique(), true, gw::GWE_SHMEM_CREATE},
        {"create, null name", GWProcShmemCreate, 16, nullptr, 0, true, gw::GWE_SHMEM_CREATE},
        {"create, empty name", GWProcShmemCreate, 16, "", 0, true, gw::GWE_SHMEM_CREATE},
        {"create, null record", GWProcShmemCreate, 16, "Se", unique(), false, gw::GWE_SHMEM_CREATE},
        {"create, larger than existing", GWProcShmemCreate, 4097, "Sd", unique(), true,
         gw::GWE_SHMEM_CREATE},
        {"open, existing", GWProcShmemOpen, 4096, "Sd", unique(), true, gw::GW_OK},
        {"open, smaller than existing", GWProcShmemOpen, 10, "Sd", unique(), true, gw::GW_OK},
        {"open, larger than existing", GWProcShmemOpen, 4097, "Sd", unique(), true,
         gw::GWE_SHMEM_OPEN},
        {"open, missing", GWProcShmemOpen, 16, "Sm", unique(), true, gw::GWE_SHMEM_OPEN},
        {"open, size 0", GWProcShmemOpen, 0, "Sd", unique(), true, gw::GWE_SHMEM_OPEN},
        {"open, null name", GWProcShmemOpen, 16, nullptr, 0, true, gw::GWE_SHMEM_OPEN},
        {"open, null record", GWProcShmemOpen, 16, "Sd", unique(), false, gw::GWE_SHMEM_OPEN},
        {"open, 10 characters", GWProcShmemOpen, 16, nine, 1, true, gw::GWE_SHMEM_CREATE},
    };
    for (const Case &c : cases) {
        GWSHMEM m;
        std::memset(&m, 0xA5, sizeof m);  // must be cleared, whatever the outcome
        EXPECT_EQ(c.fn(c.size, c.text, c.number, c.record ? &m : nullptr), c.expected) << c.what;
        if (!c.record) continue;
        if (c.expected != gw::GW_OK) {
            EXPECT_TRUE(is_clear(m)) << c.what;
            continue;
        }
        EXPECT_EQ(GWProcShmemGetSize(&m), c.size) << c.what;
        EXPECT_NE(GWProcShmemMap(1, 1, nullptr, &m), nullptr) << c.what;
        EXPECT_EQ(GWProcShmemDestroy(&m), gw::GW_OK) << c.what;
    }
    EXPECT_FALSE(object_exists(nine));
    EXPECT_FALSE(object_exists(name_of("Se")));
    EXPECT_TRUE(object_exists(name_of("Sd")));
    ASSERT_EQ(GWProcShmemDestroy(&held), gw::GW_OK);
    EXPECT_FALSE(object_exists(name_of("Sd")));
}

TEST(SharedMemory, NamesCannotLeaveTheNamespace) {
    struct Case {
        const char *name;
        const char *path;
    } cases[] = {
        {"Ab-9._z", "/vesko.shm.Ab-9._z"},
        {"../x", "/vesko.shm...%2Fx"},
        {"a/b", "/vesko.shm.a%2Fb"},
        {"a%2Fb", "/vesko.shm.a%252Fb"},  // distinct from "a/b"
        {"\\ \n\xff", "/vesko.shm.%5C%20%0A%FF"},
    };
    for (const Case &c : cases) EXPECT_EQ(gw::segment_path(gw::kShmemSegment, c.name), c.path) << c.name;

    // A name with '/' lands inside the namespace, encoded.
    GWSHMEM m;
    ASSERT_EQ(GWProcShmemCreate(16, "a/", unique(), &m), gw::GW_OK);
    EXPECT_EQ(access(("/dev/shm/vesko.shm.a%2F" + std::to_string(unique())).c_str(), F_OK), 0);
    ASSERT_EQ(GWProcShmemDestroy(&m), gw::GW_OK);
    EXPECT_FALSE(object_exists(name_of("a/")));
}

TEST(SharedMemory, NameLeftByALastHolderThatDiedIsTakenBack) {
    const std::string name = name_of("Sg");
    struct Case {
        const char *what;
        ShmemFn fn;
        GWSTATUS expected;
    } cases[] = {
        {"create", GWProcShmemCreate, gw::GW_OK},        // a new object under the name
        {"open", GWProcShmemOpen, gw::GWE_SHMEM_OPEN},  // nothing to open any more
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(abandon_on_its_way_out(name, "Sg")) << c.what;

        GWSHMEM m;
        EXPECT_EQ(c.fn(64, "Sg", unique(), &m), c.expected) << c.what;
        const bool created = c.expected == gw::GW_OK;
        EXPECT_EQ(object_exists(name), created) << c.what;
        if (created) {
            auto *fresh = static_cast<char *>(GWProcShmemMap(1, 1, nullptr, &m));
            ASSERT_NE(fresh, nullptr);
            EXPECT_STREQ(fresh, "") << c.what;  // not the old bytes
            ASSERT_EQ(GWProcShmemDestroy(&m), gw::GW_OK);
        }
        EXPECT_FALSE(object_exists(name)) << c.what;
    }
}

// Each allocation of a create or open fails in turn: the call answers its
// code instead of throwing, clears the record and holds nothing (no
// descriptor, no count in the object, no name of its own).
TEST(SharedMemory, RunningOutOfMemoryLeavesNothingHeld) {
    const std::string name = name_of("Sh");
    struct Case {
        const char *what;
        ShmemFn fn;
        bool existing;  // another record holds the object meanwhile
        GWSTATUS success, failure;
    } cases[] = {
        {"create, new", GWProcShmemCreate, false, gw::GW_OK, gw::GWE_SHMEM_CREATE},
        {"create, existing", GWProcShmemCreate, true, gw::GWE_SHMEM_EXISTS, gw::GWE_SHMEM_CREATE},
        {"open", GWProcShmemOpen, true, gw::GW_OK, gw::GWE_SHMEM_OPEN},
    };
    for (const Case &c : cases) {
        GWSHMEM first = {};
        if (c.existing) {
            ASSERT_EQ(GWProcShmemCreate(64, "Sh", unique(), &first), gw::GW_OK);
        }
        const size_t descriptors = gwtest::open_descriptors();
        int failures = 0;
        for (long n = 0;; ++n) {
            GWSHMEM m;
            t_failIn = n;
            const GWSTATUS status = c.fn(64, "Sh", unique(), &m);
            const bool failed = t_failIn < 0;
            t_failIn = -1;
            if (!failed) {
                EXPECT_EQ(status, c.success) << c.what;
                EXPECT_EQ(GWProcShmemDestroy(&m), gw::GW_OK) << c.what;
                break;
            }
            ++failures;
            EXPECT_EQ(status, c.failure) << c.what << ", allocation " << n;
            EXPECT_TRUE(is_clear(m)) << c.what << ", allocation " << n;
            EXPECT_EQ(gwtest::open_descriptors(), descriptors) << c.what << ", allocation " << n;
            EXPECT_EQ(object_exists(name), c.existing) << c.what << ", allocation " << n;
        }
        EXPECT_GT(failures, 0) << c.what;
        // The first record was the only holder left: the name goes with it.
        EXPECT_EQ(GWProcShmemDestroy(&first), gw::GW_OK);
        EXPECT_FALSE(object_exists(name)) << c.what;
    }
}

TEST(SharedMemory, MapUnmapAndDestroy) {
    const std::string name = name_of("Sf");
    GWSHMEM m;
    ASSERT_EQ(GWProcShmemCreate(100, "Sf", unique(), &m), gw::GW_OK);
    EXPECT_EQ(GWProcShmemMap(0, 1, nullptr, &m), nullptr);
    EXPECT_EQ(GWProcShmemMap(1, 0, nullptr, &m), nullptr);
    EXPECT_EQ(GWProcShmemMap(1, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(m.address, nullptr);
    EXPECT_EQ(GWProcShmemUnmap(&m), gw::GW_OK);  // not mapped: stays open
    void *view = GWProcShmemMap(2, 3, nullptr, &m);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GWProcShmemMap(1, 1, nullptr, &m), view);  // one view per record

    // A copy of the record outlives nothing: once the original is released
    // the copy is refused instead of touching freed state.
    GWSHMEM copy = m;
    ASSERT_EQ(GWProcShmemUnmap(&m), gw::GW_OK);
    EXPECT_EQ(m.handle, nullptr);
    EXPECT_EQ(m.address, nullptr);
    EXPECT_EQ(GWProcShmemGetSize(&m), 100u);
    EXPECT_FALSE(object_exists(name));  // it was the only holder
    EXPECT_EQ(GWProcShmemMap(1, 1, nullptr, &m), nullptr);
    EXPECT_EQ(GWProcShmemMap(1, 1, nullptr, &copy), nullptr);
    EXPECT_EQ(GWProcShmemDestroy(&copy), gw::GW_OK);
    EXPECT_TRUE(is_clear(copy));
    EXPECT_EQ(GWProcShmemDestroy(&m), gw::GW_OK);
    EXPECT_TRUE(is_clear(m));

    EXPECT_EQ(GWProcShmemUnmap(nullptr), gw::GWE_SHMEM_DESTROY);
    EXPECT_EQ(GWProcShmemDestroy(nullptr), gw::GWE_SHMEM_DESTROY);
    EXPECT_EQ(GWProcShmemGetSize(nullptr), 0u);
}

}  // namespace
