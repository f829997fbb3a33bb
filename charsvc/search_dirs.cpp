/*
 * Builds a fresh list of candidate directories from the registry store, the program's location and
 * the environment, in search order. Sources that yield nothing are skipped, and duplicates are
 * kept.
 */
#include "search_dirs.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "registry_values.h"

namespace xs {
namespace {

void add(std::vector<std::string> &dirs, std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    // The limit counts the added slash, so a 260-character path without one is dropped, not cut.
    if (dir.size() > kMaxDirLength || dirs.size() >= kMaxSearchDirs) return;
    dirs.push_back(std::move(dir));
}

bool program_directory(std::string &dir) {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the text is taken by its length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return false;
    dir.assign(path, static_cast<std::size_t>(length));
    const std::size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return false;
    dir.resize(slash + 1);
    return true;
}

}  // namespace

std::vector<std::string> search_directory_list() {
    std::vector<std::string> dirs;
    std::string value;
    for (const char *name : {"LocalPath", "NetworkPath"})
        if (read_components_value(name, value) && !value.empty()) add(dirs, value);
    if (program_directory(value)) add(dirs, value);
    add(dirs, "./");
    if (const char *cls = getenv("VESKO_CLS")) add(dirs, cls);
    return dirs;
}

}  // namespace xs
