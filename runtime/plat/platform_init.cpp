// Platform set-up: finds the install directory and the configuration file,
// loads the international settings.  Reference counted; only the first
// successful GWPlatInit does the work and the last GWPlatTerm undoes it.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/codes.h"
#include "plat/environment.h"
#include "plat/guard.h"
#include "plat/plat_state.h"

using namespace gw;

namespace {

const char kConfigFile[] = "qar.ini";
const char kGroupwareLibrary[] = "ntollis.so";
const char kTempDir[] = "/tmp/";

std::string with_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string base_name(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty when it cannot be read or, with its '/', would not fit a directory text.
std::string current_dir() {
    char buffer[GW_PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return std::string();
    std::string dir = with_slash(buffer);
    return dir.size() < GW_PATH_MAX ? dir : std::string();
}

bool readable(const std::string &path) { return ::access(path.c_str(), R_OK) == 0; }

bool is_file(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The directory of a program path (made absolute) or, without a path, the
// current directory; located only when it holds a readable `marker` (any
// directory will do without a marker).
bool locate_directory(const std::string &programPath, const std::string &marker,
                      std::string &dir) {
    if (programPath.empty() && marker.empty()) return false;
    std::string candidate;
    if (!programPath.empty()) {
        if (!readable(programPath)) return false;
        size_t slash = programPath.rfind('/');
        if (slash == std::string::npos) {
            candidate = current_dir();
        } else {
            std::string part = slash == 0 ? std::string("/") : programPath.substr(0, slash);
            char *absolute = ::realpath(part.c_str(), nullptr);
            if (!absolute) return false;
            candidate = with_slash(absolute);
            std::free(absolute);
        }
    } else {
        candidate = current_dir();
    }
    if (candidate.empty() || candidate.size() >= GW_PATH_MAX) return false;
    if (!marker.empty() && !readable(candidate + marker)) return false;
    dir = candidate;
    return true;
}

// Undoes the count of a failing GWPlatInit.  The set-up is not marked done,
// so the next GWPlatInit tries again instead of trusting a bad directory.
GWSTATUS fail(PlatState &p, uint32_t flagsBefore, GWSTATUS rc) {
    --p.refs;
    p.flags = flagsBefore;
    if (p.refs == 0) intl_free();
    return rc;
}

// The directories of a finished set-up; false when one does not fit.
bool set_directories(PlatState &p, const std::string &install, const std::string &config) {
    return p.installDir.assign(install) && p.configDir.assign(config) &&
           p.tempDir.assign(kTempDir);
}

// The set-up itself.  `counted` tells the caller whether the reference was
// taken (and must be given back should the set-up end in an exception).
GWSTATUS platform_init(const char *programPath, uint32_t mode, PlatState &p,
                       uint32_t &flagsBefore, bool &counted) {
    std::string path = programPath ? programPath : "";

    std::string explicitFile;
    const char *init = std::getenv("VESKO_CONNECTOR_INIT");
    if (init && *init && std::strlen(init) < GW_PATH_MAX && is_file(init)) {
        explicitFile = init;
        if (strcasecmp(base_name(explicitFile).c_str(), kConfigFile) == 0) mode = GWPLAT_QARINI;
        path = explicitFile;
    }

    flagsBefore = p.flags;
    ++p.refs;
    p.flags |= mode;
    counted = true;
    if (p.ready) return GW_OK;

    if ((mode & GWPLAT_EXPLICIT) && !explicitFile.empty()) {
        p.flags |= GWPLAT_SECTION;
        char *absolute = ::realpath(explicitFile.c_str(), nullptr);
        p.explicitFile = absolute ? absolute : explicitFile;
        std::free(absolute);
        path = p.explicitFile;
    }

    GWSTATUS rc = intl_load();
    if (rc != GW_OK) return fail(p, flagsBefore, rc);

    std::string marker;
    if (mode & GWPLAT_QARINI) marker = kConfigFile;
    else if (p.flags & GWPLAT_SECTION) marker = base_name(p.explicitFile);
    else marker = kGroupwareLibrary;

    // Without a match, the PATH search leaves the last directory it tried.
    std::string dir;
    bool found = locate_directory(path, marker, dir) ||
                 path_search("PATH", marker.c_str(), false, dir);

    if (found || path.empty()) {
        if (!found && dir.empty()) dir = current_dir();
        if (!p.configDir.assign(dir)) return fail(p, flagsBefore, GWE_INI_INVALID_VALUE);
        const bool fromGroupware = (mode & (GWPLAT_GROUPWARE | GWPLAT_EXPLICIT)) &&
                                   !(p.flags & GWPLAT_SECTION);
        if (!fromGroupware) {
            // One byte more than a directory may hold tells a value that was cut.
            char value[GW_PATH_MAX + 1];
            rc = GWINIGetString("Configuration", "Directory", value, sizeof value,
                                (p.flags & GWPLAT_SECTION) ? nullptr : kConfigFile);
            if (rc != GW_OK) return fail(p, flagsBefore, rc);
            dir = value;
        }
        dir = with_slash(dir);
        if (!set_directories(p, dir, dir)) return fail(p, flagsBefore, GWE_INI_INVALID_VALUE);
        struct stat st;
        if (::stat((dir + ".").c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return fail(p, flagsBefore, GWE_INI_DIRECTORY);
        p.ready = true;
        return GW_OK;
    }

    if (!locate_directory(path, std::string(), dir) &&
        !path_search("PATH", base_name(path).c_str(), false, dir))
        return fail(p, flagsBefore, GWE_INI_READ_UPDATE);
    if (!set_directories(p, dir, dir)) return fail(p, flagsBefore, GWE_INI_INVALID_VALUE);
    p.ready = true;
    return GW_OK;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWPlatInit(const char *programPath, uint32_t mode) {
    std::lock_guard<std::recursive_mutex> setup(plat_setup_lock());
    PlatState &p = plat();
    uint32_t flagsBefore = p.flags;
    bool counted = false;
    bool finished = false;
    GWSTATUS rc = guarded(GWE_MEMORY, [&] {
        GWSTATUS result = platform_init(programPath, mode, p, flagsBefore, counted);
        finished = true;
        return result;
    });
    // Out of memory half-way: give back what this call took.
    if (!finished && counted) return fail(p, flagsBefore, rc);
    return rc;
}

GWAPI GWSTATUS GWPlatTerm(void) {
    std::lock_guard<std::recursive_mutex> setup(plat_setup_lock());
    PlatState &p = plat();
    if (p.refs <= 0) return GWE_INI_DIRECTORY;
    if (--p.refs > 0) return GW_OK;
    intl_free();
    groupware_unload();
    p = PlatState();
    return GW_OK;
}

GWAPI uint32_t GWPlatInitTestFlags(uint32_t bits) { return plat().flags & bits; }

}  // extern "C"
