// Process-wide state of the platform layer, set up by GWPlatInit and reset
// by the last GWPlatTerm.  Set-up and tear-down hold plat_setup_lock(), so
// two threads opening sessions at once do not both write the state.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "gwapi.h"

namespace gw {

// A directory text handed out by GWFileExeDir and its siblings.  Clients
// keep those pointers, so the text has a fixed place for the life of the
// process: set-up and tear-down change what it says, never where it is.
class PlatText {
public:
    // False, and the text unchanged, when the text does not fit.
    bool assign(std::string_view text);
    void clear() { text_[0] = '\0'; }
    const char *c_str() const { return text_; }
    bool empty() const { return text_[0] == '\0'; }

private:
    char text_[GW_PATH_MAX] = {};
};

struct PlatState {
    int refs = 0;
    bool ready = false;          // set-up done by a successful GWPlatInit
    uint32_t flags = 0;
    PlatText installDir;         // ends in '/' once set; empty = not initialised
    PlatText configDir;          // where a file named without a directory is looked for
    PlatText tempDir;            // "/tmp/"
    std::string explicitFile;    // from VESKO_CONNECTOR_INIT (flag 0x8)
    GWINTLFORMAT *intl = nullptr;
};

PlatState &plat();

// Held by the platform set-up and tear-down, and by readers of the
// directory texts, which thus never see a text half written.
std::recursive_mutex &plat_setup_lock();

// The text of one of the directories, as the GWFile*Dir functions answer
// it: a platform that has none answers a constant empty text, so that a
// pointer taken before the set-up is not written to while it is read.
const char *plat_dir_text(const PlatText PlatState::*dir);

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
