/*
 * Walks a directory list from the environment and stops at the first entry whose file passes the
 * access tests.
 */
#include "plat/path_search.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace gw {
namespace {

bool refuses_writing(const std::string &path) {
    // Opened without O_CREAT or O_TRUNC, so the probe neither creates nor empties the file.
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    // Other failures, such as a missing file, do not count as a refusal.
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

}  // namespace

bool path_search(const char *variable, const char *file, bool readOnly, std::string &dir,
                 std::string *lastTried) {
    const char *list = variable ? std::getenv(variable) : nullptr;
    if (!list || !file || !*file) return false;
    std::string entries(list);
    size_t start = 0;
    // With "a:b", start goes 0, 2, 4; 4 exceeds the size 3 and ends the loop.
    while (start <= entries.size()) {
        size_t end = entries.find_first_of(":;", start);
        if (end == std::string::npos) end = entries.size();
        std::string entry = entries.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        if (entry.back() != '/') entry += '/';
        if (lastTried) *lastTried = entry;
        const std::string path = entry + file;
        if (::access(path.c_str(), R_OK) != 0) continue;
        if (readOnly && !refuses_writing(path)) continue;
        dir = entry;
        return true;
    }
    return false;
}

}  // namespace gw
