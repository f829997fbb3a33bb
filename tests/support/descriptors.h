// How many descriptors the test process has open: a call that gives back
// what it took leaves the count as it was.
#pragma once

#include <dirent.h>

#include <cstddef>

namespace gwtest {

inline std::size_t open_descriptors() {
    std::size_t count = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

}  // namespace gwtest
