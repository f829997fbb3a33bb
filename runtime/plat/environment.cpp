// Environment variables of the process.  getenv/setenv are not
// thread-safe, and neither are these: change the environment at start-up.
#include "plat/environment.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "common/codes.h"
#include "gwapi.h"
#include "plat/descriptor.h"
#include "plat/guard.h"

namespace gw {
namespace {

// A readable file, judged with the process's effective ids; a directory
// does not count.
bool readable_file(const char *path) {
    struct stat st;
    return faccessat(AT_FDCWD, path, R_OK, AT_EACCESS) == 0 && stat(path, &st) == 0 &&
           !S_ISDIR(st.st_mode);
}

// True when opening the file for writing is refused for lack of
// permission (including a read-only file system).  The file is opened
// without truncation, and non-blocking so that a FIFO cannot stall us.
bool write_refused(const char *path) {
    const Descriptor fd(open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() >= 0) return false;
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

bool is_separator(char c) { return c == ':' || c == ';'; }

}  // namespace

// PATH-style variables use ':' here while the original lists use ';'; both
// separate entries so that either kind of list can be searched.
bool path_search(const char *variable, const char *file, bool readOnly,
                 std::string &directory) {
    directory.clear();
    if (!variable || !file || !*file) return false;
    const char *list = std::getenv(variable);
    if (!list) return false;

    std::string candidate;
    for (const char *entry = list; *entry;) {
        const char *end = entry;
        while (*end && !is_separator(*end)) ++end;
        const size_t length = size_t(end - entry);
        const bool slashed = length > 0 && entry[length - 1] == '/';
        const size_t dirLength = length + (slashed ? 0 : 1);
        if (length > 0 && dirLength < GW_PATH_MAX) {
            directory.assign(entry, length);
            if (!slashed) directory += '/';
            candidate = directory + file;
            if (readable_file(candidate.c_str()) &&
                (!readOnly || write_refused(candidate.c_str())))
                return true;
        }
        entry = *end ? end + 1 : end;
    }
    return false;
}

}  // namespace gw

extern "C" {

GWAPI GWSTATUS GWPlatGetEnv(const char *name, char *buffer, uint32_t *length) {
    if (!buffer || !length) return gw::GWE_NULL_BUFFER;
    const char *value = name ? std::getenv(name) : nullptr;
    if (!value) {
        buffer[0] = '\0';
        *length = 0;
        return gw::GWE_ENV_READ;
    }
    const size_t available = std::strlen(value);
    const uint32_t copied = available < *length ? uint32_t(available) : *length;
    std::memcpy(buffer, value, copied);
    buffer[copied] = '\0';
    *length = copied;
    return gw::GW_OK;
}

// The value is stored enclosed in double quotes; a null value counts as
// empty.  Names the system refuses (empty, or holding '=') answer 531.
GWAPI GWSTATUS GWPlatPutEnv(const char *name, const char *value) {
    if (!name) return gw::GWE_ENV_WRITE;
    return gw::guarded(gw::GWE_MEMORY, [&] {
        std::string quoted;
        quoted.reserve(std::strlen(value ? value : "") + 2);
        quoted += '"';
        quoted += value ? value : "";
        quoted += '"';
        if (setenv(name, quoted.c_str(), 1) == 0) return gw::GW_OK;
        return errno == ENOMEM ? gw::GWE_MEMORY : gw::GWE_ENV_WRITE;
    });
}

// The out directory is written only when the file is found.  A null out
// directory just answers whether the file is there.
GWAPI int GWFindPath(const char *variable, char *directory, const char *file, int readOnly) {
    return gw::guarded(0, [&] {
        std::string found;
        if (!gw::path_search(variable, file, readOnly != 0, found)) return 0;
        if (directory) std::memcpy(directory, found.c_str(), found.size() + 1);
        return 1;
    });
}

}  // extern "C"
