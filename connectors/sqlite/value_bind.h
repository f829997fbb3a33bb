// Field values into statement parameters.  A value is always bound, never
// written into the statement's text.
#pragma once

#include <sqlite3.h>

#include "column_type.h"
#include "connection.h"

namespace nsqlite {

// Binds one value of a field (`value` points at the value record of the
// field's type) as parameter `parameter`, stored the way the column's
// affinity keeps it exactly:
//   Int, Float            INTEGER, REAL
//   Numeric, Currency     into INTEGER and NUMERIC columns: an INTEGER when
//                         the value is a 64-bit integer, a REAL when it has
//                         at most 15 significant digits (a double holds
//                         those exactly and gives them back), else a BLOB
//                         of its decimal text, which no affinity converts;
//                         into REAL columns the nearest double; into every
//                         other column (and for Execute) its decimal text
//   Datetime              ISO text in Greenwich time
//   Text                  its bytes, turned into the connection's text
//                         format first when the value is in another
//   Binary                its bytes as a BLOB
// A null indicator binds NULL.  Answers 0 or the status of a value that
// cannot be bound (logged with the field's name by the caller).
GWSTATUS bind_value(Connection &c, sqlite3_stmt *statement, int parameter, int type,
                    const void *value, bool isNull, Affinity affinity);

}  // namespace nsqlite
