// The command table: every command's name, usage, one-line help and
// handler.  Handlers answer false when the command failed, after printing
// why.
#pragma once

#include <cstddef>

#include "shell.h"

namespace gwsh {

using Handler = bool (*)(ShellState &, const Invocation &);

struct Command {
    const char *name;
    const char *usage;
    const char *help;
    Handler handler;
};

// The commands in the order help lists them; `count` receives their number.
const Command *commands(size_t &count);
const Command *find_command(std::string_view name);

// Connects the session: with a connector name, a new connection of it;
// the PROPERTY=VALUE words are set first (all names checked before any is).
bool connect_with(ShellState &s, const std::string *connector, const std::vector<Word> &words);

// Handlers, by concern.
bool cmd_help(ShellState &, const Invocation &);
bool cmd_quit(ShellState &, const Invocation &);
bool cmd_format(ShellState &, const Invocation &);
bool cmd_pagesize(ShellState &, const Invocation &);
bool cmd_autocommit(ShellState &, const Invocation &);

bool cmd_connectors(ShellState &, const Invocation &);
bool cmd_connect(ShellState &, const Invocation &);
bool cmd_disconnect(ShellState &, const Invocation &);
bool cmd_properties(ShellState &, const Invocation &);
bool cmd_set(ShellState &, const Invocation &);
bool cmd_status(ShellState &, const Invocation &);

bool cmd_tables(ShellState &, const Invocation &);
bool cmd_fields(ShellState &, const Invocation &);
bool cmd_indexes(ShellState &, const Invocation &);
bool cmd_select(ShellState &, const Invocation &);
bool cmd_fetch(ShellState &, const Invocation &);
bool cmd_execute(ShellState &, const Invocation &);
bool cmd_insert(ShellState &, const Invocation &);
bool cmd_update(ShellState &, const Invocation &);
bool cmd_remove(ShellState &, const Invocation &);
bool cmd_commit(ShellState &, const Invocation &);
bool cmd_rollback(ShellState &, const Invocation &);

bool cmd_load(ShellState &, const Invocation &);
bool cmd_export(ShellState &, const Invocation &);

}  // namespace gwsh
