// What the connector needs to know about a table's columns: names,
// declared types (for affinity and runtime types) and primary key places.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "column_type.h"
#include "connection.h"

namespace nsqlite {

struct TableColumn {
    std::string name;
    std::string declared;
    Affinity affinity = Affinity::Blob;
    int keyPosition = 0;  // place in the primary key, 0 when not part of it
};

struct TableInfo {
    std::vector<TableColumn> columns;
    // The column of that name (SQLite's case rule), or null.
    const TableColumn *find(std::string_view name) const;
};

// Reads the columns of a table or view.  An unknown name answers 12545,
// logged with the name; a failing query 12325.
GWSTATUS read_table_info(Connection &c, std::string_view table, TableInfo *info);

}  // namespace nsqlite
