// Logging failures (see errors.h).
#include "errors.h"

#include <string>

namespace nsqlite {
namespace {

// A stream borrowing the bytes of a text for the log call.
struct TextStream {
    GWSTREAM s{};
    TextStream(std::string_view text, uint32_t format) {
        // The text must outlive this object, since the stream points into it.
        GWStreamSet(&s, format, text.data(), uint32_t(text.size()));
    }
    ~TextStream() { GWStreamFreeBuffer(&s); }
};

}  // namespace

GWSTATUS report_sqlite_text(Connection &c, int code, std::string_view message) {
    // SQLite's messages are UTF-8 whatever the connection's text format.
    TextStream text(message, kDefaultTextFormat);
    // SQLite's own code travels as the detail of the log entry, while the caller gets the general
    // kExternal.
    GWConnectionLogStreamEx(c.handle, 0, &text.s, code, 0, 0, 0, nullptr, nullptr, nullptr);
    return kExternal;
}

GWSTATUS report_sqlite(Connection &c, int code) {
    // Reads the last error of the connection, so it must run before another SQLite call on c.db
    // replaces that error. The passed code counts only without a handle or when the extended code
    // is 0.
    const char *message = c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(code);
    const int extended = c.db ? sqlite3_extended_errcode(c.db) : code;
    return report_sqlite_text(c, extended ? extended : code, message ? message : "");
}

GWSTATUS report(Connection &c, GWSTATUS code, GWINT arg1, std::string_view text1) {
    if (text1.empty()) {
        GWConnectionLogEx(c.handle, code, arg1, 0, 0, nullptr, nullptr, nullptr);
    } else {
        TextStream text(text1, c.text_format());
        GWConnectionLogEx(c.handle, code, arg1, 0, 0, &text.s, nullptr, nullptr);
    }
    return code;
}

GWSTATUS report_field(Connection &c, GWSTATUS code, std::string_view name) {
    return report(c, code, 0, name);
}

GWSTATUS exec(Connection &c, const char *sql) {
    char *message = nullptr;
    const int rc = sqlite3_exec(c.db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return 0;
    // The message belongs to SQLite and is copied before it is freed; freeing null is harmless.
    const std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return report_sqlite_text(c, sqlite3_extended_errcode(c.db), text);
}

}  // namespace nsqlite
