// Connectors for benchmarks: a temporary install directory holding the
// connector modules and the qar.ini that names it, which the runtime finds
// through VESKO_CONNECTOR_INIT.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench_install {

// Puts `module` into `dir` as n<name>.gwx: a link, or a copy when `copy`.
// One module under two names needs copies, because the loader answers a
// second path to a file it has loaded with the module already loaded.
inline bool stage(const std::string &dir, const std::string &name, const char *module,
                  bool copy = false) {
    const std::string path = dir + "/n" + name + ".gwx";
    if (!copy) return symlink(module, path.c_str()) == 0;
    std::error_code error;
    std::filesystem::copy_file(module, path, std::filesystem::copy_options::overwrite_existing,
                               error);
    return !error;
}

// Writes dir/qar.ini naming `dir` as the install directory, with `extra`
// (whole lines) added to its Configuration section, and points the runtime
// at it.  Call before the runtime starts.
inline bool configure(const std::string &dir, const std::string &extra = {}) {
    const std::string ini = dir + "/qar.ini";
    FILE *file = std::fopen(ini.c_str(), "w");
    if (!file) return false;
    std::fprintf(file, "[Configuration]\nDirectory=%s/\n%s", dir.c_str(), extra.c_str());
    const bool written = std::fclose(file) == 0;
    return written && setenv("VESKO_CONNECTOR_INIT", ini.c_str(), 1) == 0;
}

}  // namespace bench_install
