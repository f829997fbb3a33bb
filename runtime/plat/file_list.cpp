// Directory listings: the entries of one directory whose names match a
// shell pattern (fnmatch), one name per call.
//
// "." and ".." are never listed: they name no entry of the directory, and
// a Linux caller walking a listing would otherwise have to step over them.
// Every other entry, including hidden ones and subdirectories, is.
#include <dirent.h>
#include <fnmatch.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/codes.h"
#include "gwapi.h"
#include "plat/cancel.h"
#include "plat/guard.h"

struct GWFileListContext {
    DIR *dir = nullptr;
    std::string pattern;
};

namespace {

bool is_dot_entry(const char *name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Moves to the next matching entry and copies its name; false at the end.
bool next_match(GWFileListContext *context, char *name) {
    while (const dirent *entry = readdir(context->dir)) {
        if (is_dot_entry(entry->d_name)) continue;
        if (fnmatch(context->pattern.c_str(), entry->d_name, 0) != 0) continue;
        const size_t length = std::strlen(entry->d_name);
        if (length >= GW_NAME_MAX) continue;  // cannot be handed out whole
        std::memcpy(name, entry->d_name, length + 1);
        return true;
    }
    return false;
}

void destroy(GWFileListContext *context) {
    if (context->dir) closedir(context->dir);
    delete context;
}

struct ContextDestroyer {
    void operator()(GWFileListContext *context) const {
        gw::CancelOff off;
        destroy(context);
    }
};

}  // namespace

extern "C" {

// An empty or null directory lists the install directory (nothing matches
// while none is set, rather than listing "/"); an empty or null pattern
// matches every name.  A directory that cannot be read has no matching
// entries.  A null name buffer answers 12302 like a null context.
GWAPI GWSTATUS GWFileListFirst(const char *directory, const char *pattern, char *name,
                               GWFILELIST *context) {
    if (name) name[0] = '\0';
    if (!context) return gw::GWE_NO_RETURN;
    *context = nullptr;
    if (!name) return gw::GWE_NO_RETURN;

    return gw::guarded(gw::GWE_MEMORY, [&] {
        std::unique_ptr<GWFileListContext, ContextDestroyer> list(new GWFileListContext);
        std::string path = directory && *directory ? directory : GWFileExeDir();
        if (!path.empty() && path.back() != '/') path += '/';
        list->pattern = pattern && *pattern ? pattern : "*";
        if (!path.empty()) list->dir = opendir(path.c_str());
        if (!list->dir || !next_match(list.get(), name)) return gw::GWE_LAST_VALUE;
        *context = list.release();
        return gw::GW_OK;
    });
}

GWAPI GWSTATUS GWFileListNext(char *name, GWFILELIST context) {
    if (name) name[0] = '\0';
    if (!context) return gw::GWE_FILELIST_CONTEXT;
    if (!name) return gw::GWE_NO_RETURN;
    return next_match(context, name) ? gw::GW_OK : gw::GWE_LAST_VALUE;
}

GWAPI GWSTATUS GWFileListClose(GWFILELIST context) {
    if (!context) return gw::GWE_FILELIST_CONTEXT;
    destroy(context);
    return gw::GW_OK;
}

}  // extern "C"
