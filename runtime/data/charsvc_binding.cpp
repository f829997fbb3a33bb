#include "data/charsvc_binding.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string_view>
#include <vector>

#include "common/codes.h"

namespace gw {
namespace {

// Candidates in the order they are tried.  The first two come with their
// own table file and may also be found through the dynamic loader's
// search; the runtime's own library is taken from the program's
// directories only.
struct Candidate {
    const char *library;
    const char *table;
    bool systemSearch;
};

constexpr Candidate kCandidates[] = {
    {"ntollis.so", "vskci2.tlb", true},
    {"nlsxstxt.so", "vskci2.tlb", true},
    {"gwcmn2.so", "gwci2.tlb", false},
};

std::string directory_of(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

void add_directory(std::vector<std::string> &dirs, std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty()) return;
    for (const std::string &known : dirs)
        if (known == dir) return;
    dirs.push_back(std::move(dir));
}

// What "the program's directory" is on this platform, in this order: the
// install directory the platform layer found (qar.ini's Directory); the
// directory of the running executable; and the install directory beside
// the runtime library itself (<lib>/vesko in an installed SDK), so that a
// client that initialises the runtime without the platform layer still
// finds it.
std::vector<std::string> program_directories() {
    std::vector<std::string> dirs;
    if (const char *install = GWFileExeDir(); install && *install) add_directory(dirs, install);
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) add_directory(dirs, directory_of(std::string_view(exe, static_cast<size_t>(n))));
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&charsvc_bind), &info) && info.dli_fname) {
        const std::string own = directory_of(info.dli_fname);
        if (!own.empty()) add_directory(dirs, own + "/vesko");
    }
    return dirs;
}

// A library counts as found only when it exports xsTXTInit.
GWLIBRARY load_candidate(const std::string &path) {
    GWLIBRARY library = GWLibraryLoad(path.c_str(), GWLIBF_QUIET);
    if (library && !GWLibraryLoadProc(library, "xsTXTInit", 0)) {
        GWLibraryFree(library);
        library = nullptr;
    }
    return library;
}

// The table file for a library found by bare name: along PATH, else the
// bare name for the library to resolve.
std::string table_on_path(const char *table) {
    char dir[GW_PATH_MAX] = {};
    if (GWFindPath("PATH", dir, table, 1)) {
        std::string path(dir);
        if (!path.empty() && path.back() != '/') path += '/';
        return path + table;
    }
    return table;
}

template <typename Fn>
bool bind_entry(GWLIBRARY library, const char *name, Fn &slot) {
    slot = reinterpret_cast<Fn>(GWLibraryLoadProc(library, name, 0));
    return slot != nullptr;
}

}  // namespace

GWSTATUS charsvc_bind(CharServices &services) {
    services = CharServices{};
    const std::vector<std::string> dirs = program_directories();
    for (const Candidate &candidate : kCandidates) {
        for (const std::string &dir : dirs) {
            services.library = load_candidate(dir + '/' + candidate.library);
            if (services.library) {
                services.tablePath = dir + '/' + candidate.table;
                break;
            }
        }
        if (!services.library && candidate.systemSearch) {
            services.library = load_candidate(candidate.library);
            if (services.library) services.tablePath = table_on_path(candidate.table);
        }
        if (services.library) break;
    }
    if (!services.library) return GWE_TRANSLATION_LIBRARY;

    GWLIBRARY lib = services.library;
    const bool bound = bind_entry(lib, "xsTXTInit", services.init) &&
                       bind_entry(lib, "xsTXTExit", services.exit) &&
                       bind_entry(lib, "xsTXTCsidConv", services.csidConv) &&
                       bind_entry(lib, "xsTXTOpenStrSession", services.openSession) &&
                       bind_entry(lib, "xsTXTCloseStrSession", services.closeSession) &&
                       bind_entry(lib, "xsTXTSizeofNull", services.sizeofNull) &&
                       bind_entry(lib, "xsTXTLenBytes", services.lenBytes) &&
                       bind_entry(lib, "xsTXTEqual", services.equal) &&
                       bind_entry(lib, "xsTXTCpyXlateExt", services.cpyXlateExt) &&
                       bind_entry(lib, "xsTXTMemFree", services.memFree) &&
                       bind_entry(lib, "xsTXTConv", services.conv);
    if (!bound) {
        charsvc_unbind(services);
        return GWE_TRANSLATION_ENTRIES;
    }
    return GW_OK;
}

void charsvc_unbind(CharServices &services) {
    if (services.library) GWLibraryFree(services.library);
    services = CharServices{};
}

}  // namespace gw
