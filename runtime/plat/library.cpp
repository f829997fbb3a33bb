// Dynamic libraries: connector (.gwx) and activity (.qar) libraries are
// taken from the install directory, any other name goes through the
// system's library search.
#include <dlfcn.h>

#include <string>

#include "plat/plat_state.h"

extern "C" {

GWAPI GWLIBRARY GWLibraryLoad(const char *name, uint32_t flags) {
    if (!name) return nullptr;
    std::string file;
    if (flags & GWLIBF_CONNECTOR)
        file = gw::plat().installDir + "n" + name + ".gwx";
    else if (flags & GWLIBF_ACTIVITY)
        file = gw::plat().installDir + "n" + name + ".qar";
    else
        file = name;
    // GWLIBF_QUIET needs nothing here: dlopen reports through dlerror only.
    return dlopen(file.c_str(), RTLD_NOW);
}

GWAPI void *GWLibraryLoadProc(GWLIBRARY library, const char *name, uint32_t ordinal) {
    (void)ordinal;  // ELF objects have no entry ordinals
    if (!library || !name) return nullptr;
    return dlsym(library, name);
}

GWAPI int GWLibraryFree(GWLIBRARY library) {
    if (!library) return 0;
    return dlclose(library) == 0 ? 1 : 0;
}

}  // extern "C"
