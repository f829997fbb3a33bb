// Files and directories.  File handles are the C library's stream files,
// so clients may use them with stdio directly.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/codes.h"
#include "gwapi.h"
#include "plat/guard.h"
#include "plat/plat_state.h"

namespace {

// The stdio mode for the read/write/create/append bits of GWFileOpen; null
// for combinations that have none.
const char *stdio_mode(uint32_t bits) {
    switch (bits) {
    case GWFILE_READ: return "r";
    case GWFILE_READ | GWFILE_WRITE:
    case GWFILE_WRITE | GWFILE_APPEND:
    case GWFILE_READ | GWFILE_WRITE | GWFILE_APPEND: return "r+";
    case GWFILE_WRITE | GWFILE_CREATE: return "w";
    case GWFILE_READ | GWFILE_WRITE | GWFILE_CREATE: return "w+";
    case GWFILE_WRITE | GWFILE_CREATE | GWFILE_APPEND: return "a";
    case GWFILE_READ | GWFILE_WRITE | GWFILE_CREATE | GWFILE_APPEND: return "a+";
    default: return nullptr;
    }
}

bool is_directory(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir that also accepts a directory that is already there.
bool ensure_directory(const char *path) {
    if (mkdir(path, 0777) == 0) return true;
    return errno == EEXIST && is_directory(path);
}

}  // namespace

extern "C" {

// Files are opened close-on-exec so that they do not leak into processes
// the runtime starts.
GWAPI GWSTATUS GWFileOpen(const char *path, uint32_t mode, FILE **file) {
    if (!file) return gw::GWE_NULL_BUFFER;
    *file = nullptr;
    const char *base = stdio_mode(mode & 0xF);
    if (!base) return gw::GW_OK;
    if (!path) return gw::GWE_FILE_OPEN;
    char full[8];
    std::snprintf(full, sizeof full, "%s%se", base, (mode & GWFILE_BINARY) ? "b" : "");
    *file = std::fopen(path, full);
    return *file ? gw::GW_OK : gw::GWE_FILE_OPEN;
}

GWAPI int GWFileClose(FILE *file) { return file ? std::fclose(file) : EOF; }

GWAPI uint32_t GWFileRead(FILE *file, uint32_t count, void *buffer) {
    if (!file || !buffer) return 0;
    return static_cast<uint32_t>(std::fread(buffer, 1, count, file));
}

GWAPI uint32_t GWFileWrite(FILE *file, uint32_t count, const void *buffer) {
    if (!file || !buffer) return 0;
    return static_cast<uint32_t>(std::fwrite(buffer, 1, count, file));
}

// Answers -1 (as ftell does) for a null file or a seek the system refuses.
GWAPI long GWFileSeek(FILE *file, int origin, long offset) {
    int whence;
    switch (origin) {
    case GWSEEK_START: whence = SEEK_SET; break;
    case GWSEEK_CURRENT: whence = SEEK_CUR; break;
    case GWSEEK_END: whence = SEEK_END; break;
    default: return 0;
    }
    if (!file || std::fseek(file, offset, whence) != 0) return -1;
    return std::ftell(file);
}

// A null file flushes every output stream, as fflush(NULL) does.
GWAPI int GWFileFlush(FILE *file) { return std::fflush(file); }

GWAPI int GWFileExist(const char *path) {
    struct stat st;
    return path && stat(path, &st) == 0 ? 1 : 0;
}

// Deletes files only; a directory stays, as with the original's file
// deletion.
GWAPI int GWFileDelete(const char *path) { return path && unlink(path) == 0 ? 1 : 0; }

// Answers 0, with an empty buffer, when the current directory does not fit.
GWAPI int GWFileGetDir(char *buffer, uint32_t size) {
    if (!buffer || size == 0) return 0;
    if (getcwd(buffer, size)) return 1;
    buffer[0] = '\0';
    return 0;
}

GWAPI int GWFileSetDir(const char *path) {
    if (!path || !*path) return 0;
    return chdir(path) == 0 ? 1 : 0;
}

GWAPI const char *GWFileExeDir(void) { return gw::plat_dir_text(&gw::PlatState::installDir); }
GWAPI const char *GWFileIniDir(void) { return gw::plat_dir_text(&gw::PlatState::configDir); }
GWAPI const char *GWFilePipeDir(void) { return gw::plat_dir_text(&gw::PlatState::tempDir); }

// Creates each missing directory from the root down; stops at the first
// one that cannot be made (or exists as something other than a directory).
GWAPI int GWMkDir(const char *path) {
    if (!path || !*path) return 0;
    return gw::guarded(0, [&] {
        std::string prefix(path);
        for (size_t slash = prefix.find('/', 1); slash != std::string::npos;
             slash = prefix.find('/', slash + 1)) {
            if (prefix[slash - 1] == '/') continue;  // "a//b"
            prefix[slash] = '\0';
            const bool made = ensure_directory(prefix.c_str());
            prefix[slash] = '/';
            if (!made) return 0;
        }
        return prefix.back() == '/' || ensure_directory(prefix.c_str()) ? 1 : 0;
    });
}

}  // extern "C"
