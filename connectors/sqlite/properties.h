// The SQLite connector's properties: the table it publishes, the values a
// connection holds, and typed reads of them.
#pragma once

#include <cstdint>
#include <string>

#include "gwx.h"

namespace nsqlite {

// The connector's own property: milliseconds a statement waits for a
// locked database before it fails (default 5000).
constexpr GWPROPID kPropBusyTimeout = 1;

constexpr uint32_t kDefaultTextFormat = 171;  // UTF-8
constexpr int kDefaultBusyTimeout = 5000;

extern const GWXPROPDEF kPropertyTable[];

// The values set on one connection, each a copy of the field the runtime
// handed over (0 while unset).
class Properties {
public:
    Properties() = default;
    Properties(const Properties &) = delete;
    Properties &operator=(const Properties &) = delete;
    ~Properties() { release(); }

    GWSTATUS set(GWPROPID id, GWFIELD field);
    // Writes the value (or null) into the runtime's field; false for an
    // id the connector does not publish.
    bool get(GWPROPID id, GWFIELD field, GWSTATUS *status) const;
    static bool known(GWPROPID id);
    void release();

    bool is_set(GWPROPID id) const;
    // The text of a property in a text format; empty when unset or null.
    std::string text(GWPROPID id, uint32_t format) const;
    // The value as an integer; the fallback when unset, null or not a number.
    int integer(GWPROPID id, int fallback) const;

    // TextFormat, UTF-8 while unset.
    uint32_t text_format() const;

private:
    GWFIELD *slot(GWPROPID id);
    const GWFIELD *slot(GWPROPID id) const;

    GWFIELD database_ = 0, userid_ = 0, password_ = 0, metadata_ = 0, index_ = 0;
    GWFIELD fieldNames_ = 0, orderNames_ = 0, condition_ = 0, textFormat_ = 0;
    GWFIELD scrollable_ = 0, recordLimit_ = 0, busyTimeout_ = 0;
};

}  // namespace nsqlite
