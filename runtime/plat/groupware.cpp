// Binding of the optional groupware runtime library.  Its absence is
// normal: configuration then comes from the configuration file only.
#include <dlfcn.h>

#include "plat/plat_state.h"

namespace gw {
namespace {

// One cached attempt to load the library; without a handle both function pointers stay null, and
// callers then turn to the configuration file or system settings.
struct Groupware {
    bool tried = false;
    void *handle = nullptr;
    OSGetEnvironmentStringFn environment = nullptr;
    OSGetIntlSettingsFn intl = nullptr;
};

Groupware g_groupware;

Groupware &bind() {
    if (!g_groupware.tried) {
        // Set before the load, so a missing library is searched for once and not again on each
        // lookup.
        g_groupware.tried = true;
        g_groupware.handle = GWLibraryLoad("ntollis.so", GWLIBF_QUIET);
        if (g_groupware.handle) {
            g_groupware.environment = reinterpret_cast<OSGetEnvironmentStringFn>(
                GWLibraryLoadProc(g_groupware.handle, "OSGetEnvironmentString", 0));
            g_groupware.intl = reinterpret_cast<OSGetIntlSettingsFn>(
                GWLibraryLoadProc(g_groupware.handle, "OSGetIntlSettings", 0));
        }
    }
    return g_groupware;
}

}  // namespace

OSGetEnvironmentStringFn groupware_environment() { return bind().environment; }
OSGetIntlSettingsFn groupware_intl() { return bind().intl; }

void groupware_unload() {
    if (g_groupware.handle) GWLibraryFree(g_groupware.handle);
    // Resetting tried too makes the next lookup load the library afresh instead of returning
    // pointers into the freed one.
    g_groupware = Groupware();
}

}  // namespace gw
