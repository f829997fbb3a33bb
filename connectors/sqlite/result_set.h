// A result set: the prepared statement of a selection, a catalog or an
// executed query, and the cursor GWXFetch moves through it.
//
// SQLite statements only step forward.  The cursor stands between rows
// (position = rows delivered before it); a forward fetch delivers the rows
// after it, a backward fetch (Scrollable) the rows before it, nearest
// first, and moves it back.  Going back re-runs the statement and steps
// to the first row wanted, so its cost grows with the position.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "column_type.h"
#include "connection.h"
#include "field_slots.h"
#include "value_read.h"

namespace nsqlite {

struct TableInfo;

class ResultSet {
public:
    ResultSet(sqlite3_stmt *statement, bool scrollable);
    ~ResultSet();
    ResultSet(const ResultSet &) = delete;
    ResultSet &operator=(const ResultSet &) = delete;

    // Types for the columns of a catalog, instead of the declared ones.
    void set_column_types(std::vector<ColumnType> types) { columnTypes_ = std::move(types); }

    // Appends a field per column to the fieldlist: the column's name, its
    // runtime type (from the declared type, else from the first row's
    // storage class), the key flag for the table's primary key columns.
    GWSTATUS describe(Connection &c, GWFIELDLIST fieldlist, const TableInfo *table);

    // GWXFetch: up to |count| rows into the fieldlist's records from
    // `index`; 12290 when no row is left in that direction.
    GWSTATUS fetch(Connection &c, GWFIELDLIST fieldlist, GWINT index, GWINT count, GWINT *fetched);

    // Steps through every row to count them; the cursor stays at the start.
    GWSTATUS count_rows(Connection &c, GWINT *count);

private:
    struct Binding {
        FieldSlots slots;
        int column = 0;
        std::string name;
    };

    // Makes the statement hold row `row` (1-based): 1 when it does, 0 past
    // the last row, -1 on a SQLite failure (its code in error_).
    int go_to(int64_t row);
    GWSTATUS map(Connection &c, GWFIELDLIST fieldlist);
    GWSTATUS read_row(Connection &c, uint32_t offset);
    ColumnType column_type(int column);

    sqlite3_stmt *statement_;
    bool scrollable_;
    int64_t position_ = 0;  // rows before the cursor
    int64_t stepped_ = 0;   // rows the statement has stepped through since its reset
    bool haveRow_ = false, done_ = false;
    int error_ = 0;
    std::vector<ColumnType> columnTypes_;

    GWFIELDLIST mappedList_ = 0;
    uint32_t mappedSequence_ = 0;
    std::vector<Binding> bindings_;
    // What the row loop touches, one compact entry per binding, set up for
    // each fetch call.
    struct Slot {
        int column;
        uint32_t size;
        ReadTarget target;
        unsigned char *values;
        uint32_t *nulls;
    };
    std::vector<Slot> slots_;
};

}  // namespace nsqlite
