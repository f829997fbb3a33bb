// The field store under threads: eight threads allocate, use, copy and
// free fields of their own while sharing the store's chains, and hold and
// release one field that all of them share.  Run under ThreadSanitizer by
// the test command.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "data/field_store.h"
#include "gwapi.h"

namespace {

constexpr int kThreads = 8;
constexpr int kOperationsPerThread = 12500;  // 10^5 in all

std::atomic<int> g_changed{0};
void count_changed(GWFIELDLIST) { g_changed.fetch_add(1, std::memory_order_relaxed); }

// One thread's work; answers the number of mismatches it saw.
int work(int id, GWFIELD shared) {
    int errors = 0;
    std::vector<GWFIELD> live;
    uint32_t seed = 2654435761u * uint32_t(id + 1);
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    const GWFIELDLIST me = 1000 + id;
    for (int op = 0; op < kOperationsPerThread; ++op) {
        const uint32_t r = next();
        switch (live.empty() ? 0 : r % 8) {
        case 0: {  // allocate, tagging the first value with a known number
            GWFIELD f = 0;
            const int type = 1 + int(r >> 8) % 7;  // Int .. Binary
            if (GWFieldAlloc(&f, type, 1 + GWINT(r >> 16) % 4) != 0 || f <= 0) ++errors;
            const GWINT tag = id * 1000000 + op;
            if (type != GWTYPE_DATETIME && type != GWTYPE_BINARY &&
                GWFieldSetInt(f, 1, &tag) != 0)
                ++errors;
            live.push_back(f);
            break;
        }
        case 1:
        case 2: {  // read back what this thread wrote
            const GWFIELD f = live[r % live.size()];
            const int type = GWFieldGetType(f);
            if (type < GWTYPE_INT || type > GWTYPE_BINARY) ++errors;
            if (type != GWTYPE_DATETIME && type != GWTYPE_BINARY) {
                GWINT v = 0;
                GWFieldGetInt(f, 1, &v, nullptr);
                if (v / 1000000 != id) ++errors;  // another thread's value: a handle mix-up
            }
            break;
        }
        case 3: {  // copy and free the copy
            GWFIELD c = 0;
            if (GWFieldCopy(&c, live[r % live.size()]) != 0) ++errors;
            if (GWFieldFree(c) != 0) ++errors;
            break;
        }
        case 4: {  // a definition change with the shared field's holders moving
            if (GWFieldSetFlags(live[r % live.size()], GWFIELDF_NOSELECT) != 0) ++errors;
            break;
        }
        case 5: {  // hold and release the shared field like a fieldlist would
            if (gw::field_hold(shared, me) != 0) ++errors;
            gw::field_release(shared, me);
            break;
        }
        case 6: {  // unknown handles are looked up while others link and unlink
            if (GWFieldGetType(0x7FFF0000 + GWFIELD(r % 256)) != 0) ++errors;
            break;
        }
        default: {  // free one
            const size_t at = r % live.size();
            if (GWFieldFree(live[at]) != 0) ++errors;
            live[at] = live.back();
            live.pop_back();
            break;
        }
        }
    }
    for (GWFIELD f : live) GWFieldFree(f);
    return errors;
}

TEST(FieldThreads, EightThreadsShareTheStore) {
    ASSERT_EQ(GWSystemInit(0), 0u);
    gw::field_set_changed_hook(count_changed);
    GWFIELD shared = 0;
    ASSERT_EQ(GWFieldAlloc(&shared, GWTYPE_TEXT, 1), 0u);
    ASSERT_EQ(gw::field_hold(shared, 1), 0u);  // kept alive by the main thread's list

    std::atomic<int> errors{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id)
        threads.emplace_back([&, id] {
            while (!go.load()) std::this_thread::yield();
            errors += work(id, shared);
        });
    // Meanwhile the shared field's definition changes, walking its holders.
    std::thread changer([&] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 2000; ++i)
            if (GWFieldSetVirtualCode(shared, 1 + i % 2) != 0 || GWFieldClearVirtualCode(shared, 0) != 0)
                ++errors;
    });
    go = true;
    for (std::thread &t : threads) t.join();
    changer.join();
    EXPECT_EQ(errors.load(), 0);
    EXPECT_GE(g_changed.load(), 4000);  // at least the main list heard every change

    // Only the shared field is left: every other handle is unknown again.
    EXPECT_EQ(GWFieldGetType(shared), GWTYPE_TEXT);
    gw::field_release(shared, 1);
    EXPECT_EQ(GWFieldGetType(shared), 0);
    gw::field_set_changed_hook(nullptr);
    GWSystemTerm();
}

}  // namespace
