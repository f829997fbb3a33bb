// Test helper: makes memory run out on purpose by limiting the address
// space of the test process, so that the failure paths of allocations and
// of getline can be exercised with real files.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace gwtest {

// Sanitizer runtimes reserve huge shadow mappings and abort when they
// cannot allocate, so an address space limit is of no use under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimitUsable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kAddressSpaceLimitUsable = false;
#else
constexpr bool kAddressSpaceLimitUsable = true;
#endif
#else
constexpr bool kAddressSpaceLimitUsable = true;
#endif

// While it exists, the process may map only extraBytes more than it did
// when the limit was set; the previous limit is restored afterwards.  Keep
// the scope short: anything allocating inside it (test assertions too)
// may fail.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::size_t extraBytes) {
        std::size_t pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "re")) {
            if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        if (pages == 0 || getrlimit(RLIMIT_AS, &saved_) != 0) return;
        struct rlimit lowered = saved_;
        lowered.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + extraBytes;
        active_ = setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressSpaceLimit() {
        if (active_) setrlimit(RLIMIT_AS, &saved_);
    }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

    bool active() const { return active_; }

private:
    struct rlimit saved_ {};
    bool active_ = false;
};

}  // namespace gwtest
