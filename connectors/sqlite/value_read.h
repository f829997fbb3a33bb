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
#include "decimal_text.h"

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

// The fetch loop's path: the common pairs of field type and storage class
// read in place, everything else through read_value.
[[gnu::always_inline]] inline GWSTATUS read_value_quick(Connection &c, sqlite3_stmt *statement, int column,
                                 const ReadTarget &target, void *value, uint32_t *null) {
    sqlite3_value *v = sqlite3_column_value(statement, column);
    const int storage = sqlite3_value_type(v);
    switch (storage * 16 + target.type) {
    case SQLITE_NULL * 16 + GWTYPE_INT:
    case SQLITE_NULL * 16 + GWTYPE_FLOAT:
    case SQLITE_NULL * 16 + GWTYPE_NUMERIC:
    case SQLITE_NULL * 16 + GWTYPE_TEXT:
        *null = 1;
        return 0;
    case SQLITE_INTEGER * 16 + GWTYPE_INT: {
        const int64_t whole = sqlite3_value_int64(v);
        if (whole < INT32_MIN || whole > INT32_MAX) break;
        *static_cast<GWINT *>(value) = GWINT(whole);
        *null = 0;
        return 0;
    }
    case SQLITE_FLOAT * 16 + GWTYPE_FLOAT:
        *static_cast<GWFLOAT *>(value) = sqlite3_value_double(v);
        *null = 0;
        return 0;
    case SQLITE_INTEGER * 16 + GWTYPE_NUMERIC:
        numeric_from_int64(sqlite3_value_int64(v), static_cast<GWNUMERIC *>(value));
        *null = 0;
        return 0;
    case SQLITE_FLOAT * 16 + GWTYPE_NUMERIC:
        if (!numeric_from_short_double(sqlite3_value_double(v), static_cast<GWNUMERIC *>(value))) break;
        *null = 0;
        return 0;
    case SQLITE_TEXT * 16 + GWTYPE_TEXT: {
        if (!target.direct) break;
        const unsigned char *text = sqlite3_value_text(v);
        const GWSTATUS rc = GWStreamSet(static_cast<GWSTREAM *>(value), target.format,
                                        text ? text : reinterpret_cast<const unsigned char *>(""),
                                        uint32_t(sqlite3_value_bytes(v)));
        if (rc == 0) *null = 0;
        return rc;
    }
    default: break;
    }
    return read_value(c, statement, column, target, value, null);
}

}  // namespace nsqlite
