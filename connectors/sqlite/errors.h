// Failures of the SQLite connector, logged for the connection before the
// status is answered, so that GWSessionGetStatus shows the detail.
#pragma once

#include <sqlite3.h>

#include <new>
#include <string_view>

#include "connection.h"

namespace nsqlite {

// Status codes the connector answers.
constexpr GWSTATUS kMemory = 258;
constexpr GWSTATUS kUnavailable = 12289;       // operation or object type not offered
constexpr GWSTATUS kEndOfData = 12290;
constexpr GWSTATUS kInvalidFieldlist = 12307;
constexpr GWSTATUS kNotConnected = 12323;
constexpr GWSTATUS kExternal = 12325;
constexpr GWSTATUS kNoResultSet = 12316;
constexpr GWSTATUS kNotScrollable = 12328;
constexpr GWSTATUS kNoKeyField = 12333;
constexpr GWSTATUS kNoSuchObject = 12545;
constexpr GWSTATUS kTypeMismatch = 12546;
constexpr GWSTATUS kDuplicateObject = 12547;
constexpr GWSTATUS kMissingField = 12552;
constexpr GWSTATUS kNoValue = 12553;
constexpr GWSTATUS kBadProperty = 12555;
constexpr GWSTATUS kBadPropertyValue = 12556;
constexpr GWSTATUS kInvalidKeyField = 12811;
constexpr GWSTATUS kBadFieldName = 12814;
constexpr GWSTATUS kBadOrderField = 12817;

// The back end's failure: SQLite's extended code and message text, logged
// as an external error; answers 12325.
GWSTATUS report_sqlite(Connection &c, int code);
GWSTATUS report_sqlite_text(Connection &c, int code, std::string_view message);
// A runtime code with an integer and a text argument (the catalog's
// [[GWP1]]/[[GWI1]] and [[GWS1]]); answers the code.
GWSTATUS report(Connection &c, GWSTATUS code, GWINT arg1, std::string_view text1);
// A code about a field, named in the connection's text format.
GWSTATUS report_field(Connection &c, GWSTATUS code, std::string_view name);

// Runs an entry point's work; no exception leaves the connector (memory
// running out answers 258).
template <class F>
GWSTATUS guarded(F &&work) {
    try {
        return work();
    } catch (const std::bad_alloc &) {
        return kMemory;
    }
}

// Runs a statement that takes no parameters and returns no rows.
GWSTATUS exec(Connection &c, const char *sql);

}  // namespace nsqlite
