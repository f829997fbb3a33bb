// Running one command line.
#include "shell.h"

#include "commands.h"

namespace gwsh {

// Returns false in every case, so a caller can print and fail in one return statement. The text
// depends on the session's status slot still holding `code`, so call this before another runtime
// call can change the slot.
bool fail_runtime(ShellState &s, GWSTATUS code) {
    std::fprintf(s.err, "%s\n", s.session.failure_message(code).c_str());
    std::fflush(s.err);
    return false;
}

bool fail_usage(ShellState &s, const std::string &message) {
    std::fprintf(s.err, "gwsh: %s\n", message.c_str());
    std::fflush(s.err);
    return false;
}

bool need_connection(ShellState &s) {
    if (s.session.has_connection()) return true;
    return fail_usage(s, "no connection (connect CONNECTOR first)");
}

// Silent in the other formats, so that counts and hints do not mix with the records written to the
// same stream.
void note(ShellState &s, const std::string &message) {
    if (s.format != Format::Table) return;
    std::fprintf(s.out, "%s\n", message.c_str());
    std::fflush(s.out);
}

bool Shell::run(const std::string &line) {
    Invocation in;
    in.line = line;
    std::string error;
    if (!split_words(line, in.words, error)) {
        ++failures_;
        return fail_usage(state_, error);
    }
    // Quotes are already stripped here, so a quoted "#x" is skipped as well. An empty quoted first
    // word reads the string's terminating null at index 0 and goes on to the command lookup.
    if (in.words.empty() || in.words[0].text[0] == '#' || in.words[0].text.compare(0, 2, "--") == 0)
        return true;
    const Command *command = find_command(in.words[0].text);
    if (!command) {
        ++failures_;
        return fail_usage(state_, "no command '" + in.words[0].text + "' (try help)");
    }
    // Each command's failures are its own: the slot starts empty, except
    // for the command that shows it.
    if (command->handler != cmd_status && state_.session.started()) GWSessionClearStatus();
    const bool ok = command->handler(state_, in);
    std::fflush(state_.out);
    if (!ok) ++failures_;
    return ok;
}

}  // namespace gwsh
