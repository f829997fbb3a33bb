// The fieldlist store under threads: lists allocated, searched and freed in
// several threads at once, all holding one shared field whose definition
// another thread keeps changing.  Run under ThreadSanitizer by the test
// command.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fieldlist_fixture.h"

using namespace fltest;

using FieldlistThreads = FieldlistTest;

TEST_F(FieldlistThreads, ListsComeAndGoWhileOthersAreUsed) {
    List keeper(1);
    const GWFIELD shared = append(keeper, {"shared"})[0];
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};

    // Changing the shared field's flags marks every list holding it, which
    // looks the holders up while other threads free theirs.
    std::thread marker([&] {
        for (uint32_t i = 0; !stop.load(); ++i)
            if (GWFieldSetFlags(shared, (i & 1) ? GWFIELDF_KEY : 0) != 0) ++failures;
    });
    auto worker = [&](int id) {
        for (int round = 0; round < 200; ++round) {
            GWFIELDLIST l = 0;
            if (GWFieldlistAlloc(&l, 1, 0) != 0) {
                ++failures;
                continue;
            }
            for (int i = 0; i < 20; ++i) {
                const std::string n = "T" + std::to_string(id) + "_" + std::to_string(i);
                if (GWFieldlistAppend(l, Name(n).get(), GWTYPE_INT, nullptr) != 0) ++failures;
            }
            if (GWFieldlistIncludeField(l, 1, shared, Name("shared").get()) != 0) ++failures;
            GWINT slot = 0;
            if (GWFieldlistLookup(l, Name("T" + std::to_string(id) + "_7").get(), nullptr, &slot) != 0 ||
                slot != 9)
                ++failures;
            GWFieldlistGetSequence(l);
            if (GWFieldlistFree(l) != 0) ++failures;
            if (GWFieldlistGetCount(l) != 0) ++failures;  // gone, whatever others do
        }
    };
    std::thread a(worker, 1), b(worker, 2), c(worker, 3);
    a.join();
    b.join();
    c.join();
    stop = true;
    marker.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(refs(shared), 1);
}
