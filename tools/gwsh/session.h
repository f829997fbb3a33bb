// The runtime session and the one connection gwsh works with: opening and
// closing them, properties by name, and the messages of failures.  Every
// call goes through the public interface (gwapi.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gwapi.h"
#include "text.h"

namespace gwsh {

struct PropertyInfo {
    GWPROPID id = 0;
    int type = 0;
    uint32_t flags = 0;
    std::string name;
};

// What the session's status slot holds.
struct StatusReport {
    GWSTATUS code = 0;
    std::string message;
    GWINT externalCode = 0;
    std::string externalText;
};

class Session {
public:
    Session() = default;
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Opens the runtime session; the text formats are resolved afterwards.
    GWSTATUS start();
    bool started() const { return started_; }
    const Charsets &charsets() const { return charsets_; }
    // A --charset override of the terminal's set; false for an unknown name.
    bool set_terminal_charset(const std::string &name);

    // A new connection of a connector, not yet the session's; adopt()
    // makes it the session's connection, freeing the one before.
    GWSTATUS allocate(const std::string &connector, GWCONNECTION &handle) const;
    void adopt(GWCONNECTION handle, const std::string &connector);
    void close();
    bool has_connection() const { return handle_ != 0; }
    GWCONNECTION handle() const { return handle_; }
    const std::string &connector() const { return connector_; }
    GWSTATUS connect();
    GWSTATUS disconnect();
    bool is_connected() const;

    // Of the session's connection, or of another one.
    std::vector<PropertyInfo> properties() const { return properties(handle_); }
    std::vector<PropertyInfo> properties(GWCONNECTION handle) const;
    // By name without regard to case; false when the connection has none.
    bool find_property(GWCONNECTION handle, const std::string &name, PropertyInfo &info) const;
    // Text in the terminal's set; null sets a null value.
    GWSTATUS set_property(GWPROPID id, const std::string &value, bool null);
    GWSTATUS get_property(GWPROPID id, std::string &value, bool &null) const;

    // The status slot (message and external text in the terminal's set).
    StatusReport status() const;
    // The message of a failing call: the one recorded for it when the slot
    // holds its code, else the catalog text of the code.
    std::string failure_message(GWSTATUS code) const;

    // Installed connectors: name and description (label 1).
    struct ConnectorEntry {
        std::string name, label;
    };
    GWSTATUS list_connectors(std::vector<ConnectorEntry> &out) const;

private:
    bool started_ = false;
    Charsets charsets_;
    GWCONNECTION handle_ = 0;
    std::string connector_;
};

// Finds the install directory's qar.ini for a gwsh that runs from an SDK
// (P/bin/gwsh beside P/lib/vesko) or from the build tree (vesko/ beside
// the program), and names it in VESKO_CONNECTOR_INIT unless that is set.
void locate_configuration();

}  // namespace gwsh
