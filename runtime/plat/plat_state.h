// Process-wide state of the platform layer, set up by GWPlatInit and reset
// by the last GWPlatTerm.  Not locked: set-up and tear-down happen at
// session opening and closing.
#pragma once

#include <string>

#include "gwapi.h"

namespace gw {

struct PlatState {
    int refs = 0;
    bool ready = false;          // set-up done by a successful GWPlatInit
    uint32_t flags = 0;
    std::string installDir;      // ends in '/' once set; empty = not initialised
    std::string configDir;       // where a file named without a directory is looked for
    std::string tempDir;         // "/tmp/"
    std::string explicitFile;    // from VESKO_CONNECTOR_INIT (flag 0x8)
    GWINTLFORMAT *intl = nullptr;
};

PlatState &plat();

// Resolves a configuration file argument: a name without '/' is taken in
// the configuration directory.
std::string plat_config_path(const char *file);

// The optional groupware runtime (ntollis.so): its two entry points, bound
// on first use; null when it is not there.
using OSGetEnvironmentStringFn = int (*)(const char *key, char *value, int size);
using OSGetIntlSettingsFn = int (*)(void *record, int size);
OSGetEnvironmentStringFn groupware_environment();
OSGetIntlSettingsFn groupware_intl();
void groupware_unload();

// Loads the international settings (GWPlatSetIntlFormat with null).
GWSTATUS intl_load();
void intl_free();

}  // namespace gw
