// The agent's state and its event handling: configuration, the two tables,
// the output file and the one lock that serialises every handler (the VM
// delivers events on several threads at once).
#pragma once

#include <string>

#include "jvmpi.h"

namespace usetrack {

struct Settings {
    const char *output = nullptr;   // usetrack_output
    const char *include = nullptr;  // usetrack_include
    const char *exclude = nullptr;  // usetrack_exclude
};

Settings settings_from_environment();

// Sets the filter and opens the output for appending.  Answers false, and
// leaves the agent inactive with the output untouched, when the output or
// the include variable is missing or the file cannot be opened.
bool activate(const Settings &settings);

// Whether a class of this name would be tracked (false while inactive).
bool tracks(const char *class_name);

// Event handlers; each takes the lock.
void on_class_load(const char *class_name, const JVMPI_Method *methods, jint count);
bool on_method_entry(jvmpi_method_id id);
void on_shutdown();

// Table operations; each takes the lock.
jint add_class(const char *class_name);
jint add_method(jvmpi_method_id id, const char *name, const char *signature, jint class_index);

// One output record: "class#method#signature ".
std::string format_record(const std::string &class_name, const std::string &method_name,
                          const std::string &signature);

}  // namespace usetrack
