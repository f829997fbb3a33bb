// Column values into field values, whatever storage class SQLite holds
// them in:
//   Int        INTEGER (12801 outside 32 bits), REAL truncated, number text
//   Float      INTEGER, REAL, number text
//   Currency   INTEGER, REAL (its 15 significant digits), decimal text or
//              BLOB; fraction digits beyond the fourth are dropped
//   Numeric    INTEGER exactly, REAL by its 15 significant digits, decimal
//              text or a BLOB of decimal text exactly
//   Datetime   ISO text, INTEGER Unix seconds, REAL Julian day
//   Text       the bytes, tagged with the connection's text format, or
//              turned into the field's own format when it names another
//   Binary     the bytes
// NULL sets the value's null indicator.
#pragma once

#include <sqlite3.h>

#include "connection.h"

namespace nsqlite {

// Where a column's values go: the field's type and, for text and binary
// fields, the format the value streams are written in (`direct` when the
// bytes need no translation).
struct ReadTarget {
    int type = 0;
    uint32_t format = 0;
    bool direct = true;
};

// The target of a field: its type and the format its stream values take.
ReadTarget read_target(Connection &c, GWFIELD field, int type);

// Reads column `column` of the current row into the value record at
// `value` and its null indicator.  Answers 0 or the value's error status
// (12801, 12803..12808) for the caller to log with the field's name.
GWSTATUS read_value(Connection &c, sqlite3_stmt *statement, int column, const ReadTarget &target,
                    void *value, uint32_t *null);

}  // namespace nsqlite
