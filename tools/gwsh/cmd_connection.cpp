// Commands of the connection: connectors, connect and disconnect,
// properties, the status slot.
#include <strings.h>

#include "commands.h"
#include "value_text.h"

namespace gwsh {

namespace {

// Carries out the shell commands that open, close and set up the session's current connection, and
// prints connectors, properties and the last status as tables. Settings pass through two steps:
// resolve_settings parses the words and looks up the properties, then apply_settings stores the
// values. connect_with puts these steps between allocating or reusing a connection and connecting
// it, while cmd_set uses them alone. The shell's cursor is closed before the connection under it
// is replaced, reconnected or disconnected.
struct Setting {
    PropertyInfo info;
    Assignment value;
};

// Reads every PROPERTY=VALUE word and finds each property of `handle`
// before anything is set, so that a bad name changes nothing.
bool resolve_settings(ShellState &s, GWCONNECTION handle, const std::string &connector,
                      const std::vector<Word> &words, std::vector<Setting> &settings) {
    for (const Word &word : words) {
        Setting setting;
        std::string error;
        if (!parse_assignment(word, setting.value, error)) return fail_usage(s, error);
        // Looks in the handle passed in, not in the session's connection, because connect_with
        // calls this for a new connection the session has not adopted yet.
        if (!s.session.find_property(handle, setting.value.name, setting.info))
            return fail_usage(s, "connector '" + connector + "' has no property '" +
                                     setting.value.name + "' (see: properties)");
        settings.push_back(std::move(setting));
    }
    return true;
}

// Works on the session's current connection, so a new handle must be adopted first. It stops at
// the first value that is refused and keeps those already set: if the second of three fails, the
// first stays changed and the third is not tried.
bool apply_settings(ShellState &s, const std::vector<Setting> &settings) {
    for (const Setting &setting : settings) {
        const GWSTATUS rc =
            s.session.set_property(setting.info.id, setting.value.value, setting.value.null);
        if (rc != 0) return fail_runtime(s, rc);
    }
    return true;
}

}  // namespace

// With a connector name this allocates a new connection; with nullptr it changes and reconnects
// the current one.
bool connect_with(ShellState &s, const std::string *connector, const std::vector<Word> &words) {
    std::vector<Setting> settings;
    if (connector) {
        // A new connection: the one before stays when this one cannot be
        // made or a property name is bad.
        GWCONNECTION handle = 0;
        const GWSTATUS rc = s.session.allocate(*connector, handle);
        if (rc != 0) return fail_runtime(s, rc);
        if (!resolve_settings(s, handle, *connector, words, settings)) {
            // The session does not own the handle until adopt(), so it has to be freed here or it
            // would leak.
            GWConnectionFree(handle);
            return false;
        }
        // The cursor goes with the connection that is about to be replaced, so it is closed while
        // that one is still current.
        s.cursor.close();
        s.session.adopt(handle, *connector);
    } else {
        if (!need_connection(s)) return false;
        if (!resolve_settings(s, s.session.handle(), s.session.connector(), words, settings))
            return false;
    }
    // From adopt() on, the new connection is the current one: a refused value or a failing connect
    // leaves it in place, and the earlier one does not come back.
    if (!apply_settings(s, settings)) return false;
    // Needed when the current connection is reused, where the cursor may still be open; it stays
    // open if a setting was refused.
    s.cursor.close();
    const GWSTATUS rc = s.session.connect();
    if (rc != 0) return fail_runtime(s, rc);
    return true;
}

bool cmd_connectors(ShellState &s, const Invocation &) {
    std::vector<Session::ConnectorEntry> list;
    const GWSTATUS rc = s.session.list_connectors(list);
    if (rc != 0) return fail_runtime(s, rc);
    auto out = make_formatter(s.format, s.out);
    out->begin({{"connector", GWTYPE_TEXT}, {"label", GWTYPE_TEXT}});
    for (const auto &entry : list)
        out->row({{entry.name, CellKind::Text}, {entry.label, CellKind::Text}});
    out->end();
    return true;
}

bool cmd_connect(ShellState &s, const Invocation &in) {
    // words[0] is the command itself. A second word without '=' names the connector, so "connect
    // NAME A=1" makes a new connection and "connect A=1" changes the current one.
    if (in.words.size() > 1 && in.words[1].equals == std::string::npos) {
        const std::vector<Word> words(in.words.begin() + 2, in.words.end());
        return connect_with(s, &in.words[1].text, words);
    }
    // A bare "connect" leaves this list empty and reconnects with the properties as they are.
    const std::vector<Word> words(in.words.begin() + 1, in.words.end());
    return connect_with(s, nullptr, words);
}

bool cmd_disconnect(ShellState &s, const Invocation &) {
    if (!need_connection(s)) return false;
    s.cursor.close();
    const GWSTATUS rc = s.session.disconnect();
    if (rc != 0) return fail_runtime(s, rc);
    return true;
}

bool cmd_properties(ShellState &s, const Invocation &) {
    if (!need_connection(s)) return false;
    auto out = make_formatter(s.format, s.out);
    out->begin({{"property", GWTYPE_TEXT}, {"type", GWTYPE_TEXT}, {"value", GWTYPE_TEXT}});
    for (const PropertyInfo &p : s.session.properties()) {
        std::string value;
        bool null = true;
        Cell cell;
        // The password is fetched only to see whether it is empty; the mask has a fixed width, so
        // it does not give away the length. A failed read looks the same as an unset password.
        if (p.id == GWPROP_PASSWORD) {
            // Shown only as set or not.
            Stream text;
            if (GWConnectionGetPropertyStream(s.session.handle(), p.id, GWSTREAMFMT_NATIVE,
                                              text.get()) == 0 && !text.view().empty())
                cell = {"********", CellKind::Text};
        } else if (s.session.get_property(p.id, value, null) == 0 && !null) {
            cell = {value, CellKind::Text};
        }
        out->row({{p.name, CellKind::Text}, {type_name(p.type), CellKind::Text}, cell});
    }
    out->end();
    return true;
}

bool cmd_set(ShellState &s, const Invocation &in) {
    if (!need_connection(s)) return false;
    if (in.words.size() < 2) return fail_usage(s, "set PROPERTY=VALUE ...");
    std::vector<Setting> settings;
    const std::vector<Word> words(in.words.begin() + 1, in.words.end());
    if (!resolve_settings(s, s.session.handle(), s.session.connector(), words, settings))
        return false;
    // Sets the values without reconnecting and leaves the cursor alone, unlike connect with the
    // same words.
    return apply_settings(s, settings);
}

bool cmd_status(ShellState &s, const Invocation &) {
    // Does not ask for a connection first, so a failed attempt to make one can still be looked up.
    const StatusReport report = s.session.status();
    auto out = make_formatter(s.format, s.out);
    out->begin({{"status", GWTYPE_INT},
                {"message", GWTYPE_TEXT},
                {"external code", GWTYPE_INT},
                {"external text", GWTYPE_TEXT}});
    out->row({{std::to_string(report.code), CellKind::Number},
              {report.message, CellKind::Text},
              {std::to_string(report.externalCode), CellKind::Number},
              {report.externalText, CellKind::Text}});
    out->end();
    return true;
}

}  // namespace gwsh
