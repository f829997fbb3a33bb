// The session wrapper.
#include "session.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>

namespace gwsh {

namespace {

// Wraps the runtime's session and the one connection the shell works on. locate_configuration()
// comes first, then start(), then the rest; allocate() hands out a new connection, which adopt()
// makes the current one. Names, values and messages are converted to the terminal's character set
// on their way out, and the destructor frees the connection before the session.
std::string directory_of_program() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    // "/opt/bin/gwsh" gives "/opt/bin".
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

bool readable(const std::string &path) { return ::access(path.c_str(), R_OK) == 0; }

}  // namespace

void locate_configuration() {
    const char *set = std::getenv("VESKO_CONNECTOR_INIT");
    // A setting from the user wins; an empty one counts as unset and may be replaced.
    if (set && *set) return;
    const std::string dir = directory_of_program();
    if (dir.empty()) return;
    // Tried in order, the first readable one being used: a lib directory next to the program's
    // own, then a subdirectory beside the program. From "/opt/bin" the first is
    // "/opt/bin/../lib/vesko/qar.ini".
    for (const char *relative : {"/../lib/vesko/qar.ini", "/vesko/qar.ini"}) {
        const std::string candidate = dir + relative;
        if (readable(candidate)) {
            ::setenv("VESKO_CONNECTOR_INIT", candidate.c_str(), 1);
            return;
        }
    }
}

Session::~Session() {
    close();
    // Only a session that was allocated is freed.
    if (started_) GWSessionFree();
}

GWSTATUS Session::start() {
    const GWSTATUS rc = GWSessionAlloc(0);
    if (rc != 0) return rc;
    started_ = true;
    charsets_.terminal = locale_charset();
    charsets_.files = charset_format("UTF8");
    // 0 means the name gave no format, so files fall back to the native one.
    if (!charsets_.files) charsets_.files = GWSTREAMFMT_NATIVE;
    return 0;
}

bool Session::set_terminal_charset(const std::string &name) {
    const uint32_t format = charset_format(name);
    // An unknown name leaves the earlier character set in force.
    if (!format) return false;
    charsets_.terminal = format;
    return true;
}

// Does not touch handle_, so the current connection survives a failed attempt. The caller owns the
// new handle until it passes it to adopt().
GWSTATUS Session::allocate(const std::string &connector, GWCONNECTION &handle) const {
    Stream name(connector, charsets_.terminal);
    handle = 0;
    const GWSTATUS rc = GWConnectionAlloc(&handle, name.get(), 0);
    // A handle may be set even on failure; it is freed here, so a failed call leaves the caller
    // with 0 and nothing to release.
    if (rc != 0 && handle) {
        GWConnectionFree(handle);
        handle = 0;
    }
    return rc;
}

void Session::adopt(GWCONNECTION handle, const std::string &connector) {
    // Frees the connection being replaced, whose handle would otherwise be lost.
    close();
    handle_ = handle;
    connector_ = connector;
}

void Session::close() {
    if (handle_) GWConnectionFree(handle_);
    // Zeroing the handle lets close() be called again, as the destructor does.
    handle_ = 0;
    connector_.clear();
}

GWSTATUS Session::connect() { return GWConnectionConnect(handle_); }
GWSTATUS Session::disconnect() { return GWConnectionDisconnect(handle_); }

bool Session::is_connected() const {
    // Without a connection the answer is false and the runtime is not asked.
    return handle_ && GWConnectionGetPropertyBoolean(handle_, GWPROP_ISCONNECTED, 0);
}

std::vector<PropertyInfo> Session::properties(GWCONNECTION handle) const {
    std::vector<PropertyInfo> list;
    if (!handle) return list;
    Stream name;
    // The first call starts the listing and later ones advance it; any nonzero status ends it, and
    // the properties gathered so far are returned.
    for (int direction = GWLIST_FIRST;; direction = GWLIST_NEXT) {
        PropertyInfo p;
        if (GWConnectionListProperty(handle, direction, &p.id, &p.type, &p.flags, name.get()) != 0)
            break;
        Stream converted;
        // If the conversion fails, the name is kept in the runtime's own form rather than lost.
        if (GWStreamConvert(converted.get(), name.get(), 0, charsets_.terminal, nullptr, nullptr) == 0)
            p.name = converted.str();
        else
            p.name = name.str();
        list.push_back(std::move(p));
    }
    return list;
}

bool Session::find_property(GWCONNECTION handle, const std::string &name,
                            PropertyInfo &info) const {
    // Case is ignored and the first match wins; without one `info` stays unchanged.
    for (PropertyInfo &p : properties(handle))
        if (strcasecmp(p.name.c_str(), name.c_str()) == 0) {
            info = std::move(p);
            return true;
        }
    return false;
}

GWSTATUS Session::set_property(GWPROPID id, const std::string &value, bool null) {
    // A null pointer sets NULL, which keeps it distinct from empty text.
    if (null) return GWConnectionSetPropertyStream(handle_, id, nullptr);
    Stream text(value, charsets_.terminal);
    return GWConnectionSetPropertyStream(handle_, id, text.get());
}

GWSTATUS Session::get_property(GWPROPID id, std::string &value, bool &null) const {
    value.clear();
    // Stays true when a call below fails before the value is read, so callers then see NULL and
    // empty text.
    null = true;
    GWFIELD field = 0;
    // A temporary text field with room for one record receives the value, whatever the property's
    // type; past this point both outcomes reach the GWFieldFree below.
    GWSTATUS rc = GWFieldAlloc(&field, GWTYPE_TEXT, 1);
    if (rc != 0) return rc;
    rc = GWConnectionGetProperty(handle_, id, field);
    if (rc == 0) {
        int isNull = 1;
        Stream text;
        rc = GWFieldGetStream(field, 1, charsets_.terminal, text.get(), &isNull);
        null = isNull != 0;
        value = text.str();
    }
    GWFieldFree(field);
    return rc;
}

StatusReport Session::status() const {
    StatusReport report;
    Stream message, external;
    report.code = GWSessionGetStatus(message.get(), &report.externalCode, external.get());
    Stream converted;
    if (GWStreamConvert(converted.get(), message.get(), 0, charsets_.terminal, nullptr, nullptr) == 0)
        report.message = converted.str();
    else
        report.message = message.str();
    // Empty external text skips the conversion and stays empty.
    if (external.view().size() &&
        GWStreamConvert(converted.get(), external.get(), 0, charsets_.terminal, nullptr, nullptr) == 0)
        report.externalText = converted.str();
    else
        report.externalText = external.str();
    return report;
}

std::string Session::failure_message(GWSTATUS code) const {
    StatusReport report = status();
    // The session's last status is used only if it belongs to `code`, as it may describe another
    // failure. Otherwise the runtime's general text for the code is taken, and failing that the
    // bare number, such as "status 7".
    if (report.code == code && !report.message.empty()) {
        // The external text is added in brackets only if the message does not already contain it.
        if (!report.externalText.empty() &&
            report.message.find(report.externalText) == std::string::npos)
            report.message += " (" + report.externalText + ")";
        return report.message;
    }
    Stream text;
    if (GWSessionGetStatusStream(code, text.get()) != 0) return "status " + std::to_string(code);
    Stream converted;
    if (GWStreamConvert(converted.get(), text.get(), 0, charsets_.terminal, nullptr, nullptr) == 0)
        return converted.str();
    return text.str();
}

GWSTATUS Session::list_connectors(std::vector<ConnectorEntry> &out) const {
    out.clear();
    for (int direction = GWLIST_FIRST;; direction = GWLIST_NEXT) {
        Stream name, labels;
        const GWSTATUS rc = GWSessionListConnector(direction, name.get(), nullptr, nullptr, labels.get());
        // This status ends the listing as a success; any other nonzero one is returned, with the
        // entries found so far left in `out`.
        if (rc == 12290) return 0;
        if (rc != 0) return rc;
        ConnectorEntry entry;
        Stream converted;
        entry.name = GWStreamConvert(converted.get(), name.get(), 0, charsets_.terminal, nullptr,
                                     nullptr) == 0 ? converted.str() : name.str();
        Stream label;
        // Only the first label is taken; a connector without one gets an empty label.
        if (GWTextListGetCount(labels.get()) >= 1 &&
            GWTextListFetch(labels.get(), 1, charsets_.terminal, label.get(), nullptr, nullptr) == 0)
            entry.label = label.str();
        out.push_back(std::move(entry));
    }
}

}  // namespace gwsh
