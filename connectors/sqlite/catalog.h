// The catalog's helper SQL function, registered on every connection.
#pragma once

#include <sqlite3.h>

namespace nsqlite {

// nsqlite_gwtype(declared type): the runtime type code a column maps to.
int register_catalog_functions(sqlite3 *db);

}  // namespace nsqlite
