// The shell: its state (session, connection, output settings, open result
// set) and the running of one command line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cursor.h"
#include "result.h"
#include "session.h"
#include "words.h"

namespace gwsh {

struct ShellState {
    Session session;
    Format format = Format::Table;
    std::FILE *out = stdout;
    std::FILE *err = stderr;
    // Records a select shows before it waits for `fetch`; 0 shows all.
    uint64_t pageSize = 0;
    // Records per call when moving data.
    GWINT window = 2000;
    // Commit after every command that writes.
    bool autocommit = true;
    Cursor cursor;
    bool quit = false;
};

// What a command handler is given.
struct Invocation {
    std::string_view line;
    std::vector<Word> words;  // words[0] is the command
};

class Shell {
public:
    explicit Shell(ShellState &state) : state_(state) {}

    // Runs one line (blank lines and comments do nothing); false when the
    // command failed, after its message has been printed.
    bool run(const std::string &line);
    int failures() const { return failures_; }
    bool quit() const { return state_.quit; }

private:
    ShellState &state_;
    int failures_ = 0;
};

// Messages of a failing command, on standard error.  A runtime failure
// prints its composed message; gwsh's own checks print theirs.
bool fail_runtime(ShellState &s, GWSTATUS code);
bool fail_usage(ShellState &s, const std::string &message);
// False with a message when the session has no connection.
bool need_connection(ShellState &s);
// A note for the user (counts, hints): standard output in table format.
void note(ShellState &s, const std::string &message);

}  // namespace gwsh
