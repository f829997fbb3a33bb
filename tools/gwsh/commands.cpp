// The command table, help, and the settings commands.
#include "commands.h"

#include <strings.h>

#include <string>

namespace gwsh {

namespace {

// Maps command names to handlers and answers the commands that concern the shell itself.
// find_command turns a typed name, alias or not, into an entry of this table, whose handler takes
// the shell state and the split words. Help and the usage messages of writes draw on the same
// entries, so an entry's texts and its handler must change together. The settings handlers print
// the current value when given no argument and otherwise check the argument and store it in
// ShellState, where the data commands read it.
const Command kCommands[] = {
    {"help", "help [COMMAND]", "list the commands, or tell about one", cmd_help},
    {"connectors", "connectors", "list the installed connectors", cmd_connectors},
    {"connect", "connect [CONNECTOR] [PROPERTY=VALUE ...]",
     "set properties and connect (a connector name opens a new connection)", cmd_connect},
    {"disconnect", "disconnect", "disconnect the connection", cmd_disconnect},
    {"properties", "properties", "list the connection's properties and their values", cmd_properties},
    {"set", "set PROPERTY=VALUE ...", "set properties (NULL unquoted sets a null value)", cmd_set},
    {"status", "status", "the last status: code, composed message, the back end's code and text",
     cmd_status},
    {"tables", "tables", "catalog: the tables (metadata) of the connection", cmd_tables},
    {"fields", "fields TABLE", "catalog: the fields of a table", cmd_fields},
    {"indexes", "indexes [TABLE]", "catalog: the indexes (of a table)", cmd_indexes},
    {"select", "select TABLE [FIELD=VALUE ...]", "select records, by key values when given",
     cmd_select},
    {"fetch", "fetch [COUNT]", "the next records of the open result set", cmd_fetch},
    {"execute", "execute STATEMENT", "execute a statement (the rest of the line as written)",
     cmd_execute},
    {"insert", "insert TABLE FIELD=VALUE ... | insert TABLE from FILE.csv", "insert records",
     cmd_insert},
    {"update", "update TABLE FIELD=VALUE ... where KEY=VALUE ... | update TABLE from FILE.csv key "
               "KEY[,KEY...]",
     "update records by key", cmd_update},
    {"remove", "remove TABLE KEY=VALUE ... | remove TABLE from FILE.csv", "remove records by key",
     cmd_remove},
    {"load", "load TABLE FILE.csv", "insert the records of a CSV file (header: field names)",
     cmd_load},
    {"export", "export TABLE FILE.csv [KEY=VALUE ...]", "write selected records to a CSV file",
     cmd_export},
    {"commit", "commit", "commit the transaction", cmd_commit},
    {"rollback", "rollback", "roll the transaction back", cmd_rollback},
    {"autocommit", "autocommit [on|off]", "commit after every command that writes (default on)",
     cmd_autocommit},
    {"format", "format [table|csv|json]", "how results are written", cmd_format},
    {"pagesize", "pagesize [COUNT]", "records a select shows before `fetch` (0: all)", cmd_pagesize},
    {"quit", "quit", "leave gwsh (also: exit, end of input)", cmd_quit},
};

// Other names of commands.
struct Alias {
    const char *alias, *name;
};
// Each target must be a name in kCommands, or the alias finds nothing. Keep targets from being
// aliases themselves: the lookup replaces its key while walking this list, so a later entry could
// match the replaced name.
const Alias kAliases[] = {{"exit", "quit"}, {"sql", "execute"}, {"delete", "remove"},
                          {"catalog", "tables"}, {"?", "help"}};

}  // namespace

const Command *commands(size_t &count) {
    // Derived from the array, so a new entry is counted without another edit.
    count = sizeof kCommands / sizeof kCommands[0];
    return kCommands;
}

const Command *find_command(std::string_view name) {
    // Copied because strcasecmp needs a terminating zero, which a string_view does not promise.
    std::string key(name);
    for (const Alias &a : kAliases)
        if (strcasecmp(a.alias, key.c_str()) == 0) key = a.name;
    // The key is by now a main name or the text as typed: `SQL` became `execute`, while `Select`
    // is matched here regardless of case. The pointer leads into the static table, so callers need
    // not free it.
    for (const Command &c : kCommands)
        if (strcasecmp(c.name, key.c_str()) == 0) return &c;
    return nullptr;
}

bool cmd_help(ShellState &s, const Invocation &in) {
    if (in.words.size() > 1) {
        // Goes through find_command, so help on an alias shows the main command's entry: `help
        // delete` prints the usage of remove.
        const Command *c = find_command(in.words[1].text);
        if (!c) return fail_usage(s, "no command '" + in.words[1].text + "'");
        std::fprintf(s.out, "%s\n  %s\n", c->usage, c->help);
        return true;
    }
    size_t count = 0;
    const Command *list = commands(count);
    // Names are padded to 12 columns; a longer name would push its help text out of line.
    for (size_t i = 0; i < count; ++i) std::fprintf(s.out, "  %-12s %s\n", list[i].name, list[i].help);
    std::fputs("Values: FIELD=VALUE, quoted with \"...\" or '...'; NULL unquoted is the null value.\n",
               s.out);
    return true;
}

bool cmd_quit(ShellState &s, const Invocation &) {
    // Just raises the flag. The connection and an open cursor are not touched here.
    s.quit = true;
    return true;
}

bool cmd_format(ShellState &s, const Invocation &in) {
    if (in.words.size() < 2) {
        static const char *const kNames[] = {"table", "csv", "json"};
        // The format's number indexes kNames, so the names must stay in the order of the format
        // values, and a new format needs a name here.
        std::fprintf(s.out, "%s\n", kNames[static_cast<int>(s.format)]);
        return true;
    }
    if (!parse_format(in.words[1].text, s.format))
        return fail_usage(s, "format '" + in.words[1].text + "' is not table, csv or json");
    return true;
}

bool cmd_pagesize(ShellState &s, const Invocation &in) {
    if (in.words.size() < 2) {
        std::fprintf(s.out, "%llu\n", static_cast<unsigned long long>(s.pageSize));
        return true;
    }
    const std::string &text = in.words[1].text;
    // Accepts digits alone, so signs and blanks are refused. The limit of 18 digits keeps the
    // value below 10^18, well inside 64 bits, so stoull below cannot throw.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
        return fail_usage(s, "page size '" + text + "' is not a count");
    // Takes effect for the next select's list capacity. An open result keeps the capacity it was
    // prepared with, though a plain `fetch` already uses the new size as its limit.
    s.pageSize = std::stoull(text);
    return true;
}

bool cmd_autocommit(ShellState &s, const Invocation &in) {
    if (in.words.size() < 2) {
        std::fprintf(s.out, "%s\n", s.autocommit ? "on" : "off");
        return true;
    }
    const std::string &v = in.words[1].text;
    // Changes the flag alone; switching it on does not itself commit work that is pending.
    if (strcasecmp(v.c_str(), "on") == 0) s.autocommit = true;
    else if (strcasecmp(v.c_str(), "off") == 0) s.autocommit = false;
    else return fail_usage(s, "autocommit takes on or off");
    return true;
}

}  // namespace gwsh
