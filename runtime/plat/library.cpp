// Dynamic libraries: connector libraries (n<name>.gwx) and activity
// libraries (n<name>.qar) from the install directory, and any other shared
// object through the system's search.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "gwapi.h"
#include "plat/guard.h"

namespace {

// The file GWLibraryLoad opens for a name and its flags.  With no install
// directory set (platform not initialised) the bare file name is left to
// the system's search, as the name alone would be.
std::string library_file(const char *name, uint32_t flags) {
    if (flags & GWLIBF_CONNECTOR) return std::string(GWFileExeDir()) + "n" + name + ".gwx";
    if (flags & GWLIBF_ACTIVITY) return std::string(GWFileExeDir()) + "n" + name + ".qar";
    return name;
}

}  // namespace

extern "C" {

// There are no loader dialogs to suppress here; GWLIBF_QUIET keeps the
// loader's reason for a failure off stderr instead.  Callers that probe for
// an optional library use it.
GWAPI GWLIBRARY GWLibraryLoad(const char *name, uint32_t flags) {
    if (!name || !*name) return nullptr;
    std::string file;
    if (!gw::guarded(false, [&] {
            file = library_file(name, flags);
            return true;
        }))
        return nullptr;
    void *handle = dlopen(file.c_str(), RTLD_NOW);
    const char *reason = dlerror();  // also clears the loader's error state
    if (!handle && !(flags & GWLIBF_QUIET))
        std::fprintf(stderr, "ngwapi: cannot load library %s: %s\n", file.c_str(),
                     reason ? reason : "unknown error");
    return handle;
}

// ELF objects export by name only, so an ordinal cannot be resolved: a null
// name answers null.  A null handle answers null too (dlsym would read it
// as "search every loaded object").
GWAPI void *GWLibraryLoadProc(GWLIBRARY library, const char *name, uint32_t ordinal) {
    (void)ordinal;
    if (!library || !name) return nullptr;
    void *address = dlsym(library, name);
    dlerror();
    return address;
}

GWAPI int GWLibraryFree(GWLIBRARY library) {
    if (!library) return 0;
    const int failed = dlclose(library);
    dlerror();
    return failed ? 0 : 1;
}

}  // extern "C"
