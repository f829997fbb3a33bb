/*
 * Turns class loads and first method entries into output records. Activation opens the file and
 * sets the filter; a class load then fills the two tables, and a method entry looks up its
 * identifier, writes the record and drops it, so that a later entry finds nothing. The tables,
 * filter and descriptor sit in one State behind one mutex. The functions that take the lock hand
 * over to the _locked helpers, which expect it held and must not take it again, since std::mutex
 * is not recursive.
 */
#include "recorder.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "filter.h"
#include "tables.h"

namespace usetrack {

namespace {

struct State {
    std::mutex lock;
    // Stays set after shutdown, so a second activation is refused; output alone tells whether
    // records can be written.
    bool active = false;
    int output = -1;  // closed at shutdown
    ClassFilter filter;
    ClassTable classes;
    MethodTable methods;
};

// Never destroyed: events may still arrive while the process exits.
State &state() {
    static State *s = new State;
    return *s;
}

// Each record goes out in one write on a file opened for appending, so a
// VM that ends without its shutdown event loses nothing and two processes
// sharing the file do not cut into each other's records.
bool write_all(int fd, const std::string &text) {
    const char *p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may accept only part of the text, so the next one starts at the first byte not
        // yet taken.
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

jint add_class_locked(State &s, const char *class_name) {
    if (class_name == nullptr)
        return -1;
    try {
        return s.classes.add(class_name);
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

jint add_method_locked(State &s, jvmpi_method_id id, const char *name, const char *signature,
                       jint class_index) {
    // The index is checked here because method_entry_locked later uses it on the class table
    // unchecked. With two classes, 0 and 1 pass and 2 is refused.
    if (name == nullptr || signature == nullptr || class_index < 0 ||
        static_cast<size_t>(class_index) >= s.classes.size())
        return -1;
    try {
        s.methods.insert(id, name, signature, class_index);
        return 0;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

bool method_entry_locked(State &s, jvmpi_method_id id) {
    if (s.output < 0)
        return false;
    size_t index = s.methods.find(id);
    if (index == MethodTable::npos)
        return false;
    const MethodRecord &r = s.methods.at(index);
    bool written = false;
    try {
        written = write_all(s.output, format_record(s.classes.name(static_cast<size_t>(r.class_index)),
                                                    r.name, r.signature));
    } catch (const std::bad_alloc &) {
        return false;  // keep the record: a later entry may succeed
    }
    // Also reached after a failed write, so that method is not tried again. The reference r is
    // invalid from here on.
    s.methods.remove(index);
    return written;
}

}  // namespace

Settings settings_from_environment() {
    Settings settings;
    settings.output = std::getenv("usetrack_output");
    settings.include = std::getenv("usetrack_include");
    settings.exclude = std::getenv("usetrack_exclude");
    return settings;
}

bool activate(const Settings &settings) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // An include variable set to an empty string is not null, so it passes and tracks every class.
    if (s.active || settings.output == nullptr || settings.include == nullptr)
        return false;
    int fd = ::open(settings.output, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // The filter keeps its own copies of the strings. A null exclude becomes "" because a
    // std::string cannot be built from a null pointer.
    s.filter = ClassFilter(settings.include, settings.exclude ? settings.exclude : "");
    s.output = fd;
    s.active = true;
    return true;
}

bool tracks(const char *class_name) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.active && s.filter.tracks(class_name);
}

void on_class_load(const char *class_name, const JVMPI_Method *methods, jint count) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.active || !s.filter.tracks(class_name))
        return;
    jint class_index = add_class_locked(s, class_name);
    if (class_index < 0 || methods == nullptr)
        return;
    for (jint i = 0; i < count; ++i)
        add_method_locked(s, methods[i].method_id, methods[i].method_name,
                          methods[i].method_signature, class_index);
}

bool on_method_entry(jvmpi_method_id id) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return method_entry_locked(s, id);
}

void on_shutdown() {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.output >= 0) {
        ::close(s.output);
        // Makes a repeated shutdown do nothing and keeps late entries from writing to a descriptor
        // number the process may have reused.
        s.output = -1;
    }
}

jint add_class(const char *class_name) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return add_class_locked(s, class_name);
}

jint add_method(jvmpi_method_id id, const char *name, const char *signature, jint class_index) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return add_method_locked(s, id, name, signature, class_index);
}

std::string format_record(const std::string &class_name, const std::string &method_name,
                          const std::string &signature) {
    std::string record;
    // The 3 covers two '#' and the blank: "a/B", "run" and "()V" give "a/B#run#()V ", 12
    // characters.
    record.reserve(class_name.size() + method_name.size() + signature.size() + 3);
    record += class_name;
    record += '#';
    record += method_name;
    record += '#';
    record += signature;
    record += ' ';
    return record;
}

}  // namespace usetrack
