// Result sets and fetching (see result_set.h).
#include "result_set.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "sql_text.h"
#include "table_info.h"

namespace nsqlite {
namespace {

// A stream borrowing a name for GWFieldlistAppend.
struct NameStream {
    GWSTREAM s{};
    NameStream(const char *text, uint32_t format) {
        GWStreamSet(&s, format, text, uint32_t(std::strlen(text)));
    }
    ~NameStream() { GWStreamFreeBuffer(&s); }
};

}  // namespace

// Takes ownership of the statement, which must not have been stepped yet: stepped_ starts at 0 and
// go_to counts from there. The destructor finalizes it.
ResultSet::ResultSet(sqlite3_stmt *statement, bool scrollable)
    : statement_(statement), scrollable_(scrollable) {}

ResultSet::~ResultSet() { sqlite3_finalize(statement_); }

// Row reads, type probing and counting all step the statement through here, which keeps stepped_,
// haveRow_ and done_ true to its state. Moving ahead costs one step per row; moving back costs a
// reset and a step for each row up to the one wanted.
int ResultSet::go_to(int64_t row) {
    if (row < 1) return 0;
    if (haveRow_ && stepped_ == row) return 1;
    // Equality matters as well: with three rows, go_to(4) ends with stepped_ at 3 but no row held,
    // so a following go_to(3) has to reset and step three times.
    if (stepped_ >= row) {
        sqlite3_reset(statement_);
        stepped_ = 0;
        haveRow_ = done_ = false;
    }
    // SQLite would start a finished statement over on its next step, so the end is remembered
    // until a reset.
    if (done_) return 0;
    while (stepped_ < row) {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) {
            ++stepped_;
            haveRow_ = true;
        } else if (rc == SQLITE_DONE) {
            done_ = true;
            haveRow_ = false;
            return 0;
        } else {
            haveRow_ = false;
            error_ = rc;
            return -1;
        }
    }
    return 1;
}

ColumnType ResultSet::column_type(int column) {
    // Types given through set_column_types win; a column beyond that list falls back to its
    // declared type.
    if (std::size_t(column) < columnTypes_.size()) return columnTypes_[std::size_t(column)];
    if (const char *declared = sqlite3_column_decltype(statement_, column))
        return column_type_of(declared);
    // An expression: the storage class of its first value tells.
    ColumnType t;
    t.type = GWTYPE_TEXT;
    // Stepping here leaves position_ alone, and a first fetch finds row 1 already held. With no
    // row, a failure or a null value the type stays text.
    if (go_to(1) == 1) {
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER: t.type = GWTYPE_INT; break;
        case SQLITE_FLOAT: t.type = GWTYPE_FLOAT; break;
        case SQLITE_BLOB: t.type = GWTYPE_BINARY; break;
        default: break;
        }
    }
    return t;
}

GWSTATUS ResultSet::describe(Connection &c, GWFIELDLIST fieldlist, const TableInfo *table) {
    const int columns = sqlite3_column_count(statement_);
    const uint32_t format = c.text_format();
    for (int i = 0; i < columns; ++i) {
        const char *name = sqlite3_column_name(statement_, i);
        const ColumnType type = column_type(i);
        NameStream stream(name ? name : "", format);
        GWFIELD field = 0;
        GWSTATUS rc = GWFieldlistAppend(fieldlist, &stream.s, type.type, &field);
        if (rc != 0) return rc;
        if (type.type == GWTYPE_NUMERIC && type.precision > 0)
            GWFieldSetFormatNumber(field, 0, 0, type.precision, type.scale);
        // Looked up by name, as a query may order its columns differently from the table. Without
        // a table no field gets the key flag.
        const TableColumn *column = table ? table->find(name ? name : "") : nullptr;
        if (column && column->keyPosition > 0)
            GWFieldSetFlags(field, GWFieldGetFlags(field) | GWFIELDF_KEY);
    }
    return 0;
}

GWSTATUS ResultSet::map(Connection &c, GWFIELDLIST fieldlist) {
    // An empty fieldlist gets its fields first, so that the pairing below finds one for each
    // column.
    if (GWFieldlistGetCount(fieldlist) == 0) {
        const GWSTATUS rc = describe(c, fieldlist, nullptr);
        if (rc != 0) return rc;
    }
    const uint32_t sequence = GWFieldlistGetSequence(fieldlist);
    // Pairing compares names field by field and column by column, so its outcome is kept until
    // another fieldlist or another sequence number arrives.
    if (fieldlist != mappedList_ || sequence != mappedSequence_) {
        bindings_.clear();
        // Cleared before the work and set only after it: a return midway leaves no list recorded,
        // and the next fetch pairs again.
        mappedList_ = 0;
        const uint32_t format = c.text_format();
        const int columns = sqlite3_column_count(statement_);
        const GWINT count = GWFieldlistGetCount(fieldlist);
        for (GWINT i = 1; i <= count; ++i) {
            GWFIELD field = 0;
            const GWSTREAM *name = nullptr;
            const GWSTATUS rc = GWFieldlistGetField(fieldlist, uint32_t(i), format, &field, &name);
            if (rc != 0) return rc;
            if (GWFieldGetFlags(field) & GWFIELDF_NOSELECT) continue;
            const std::string_view fieldName(name && name->buffer ? name->buffer : "",
                                             name ? name->length : 0);
            // The first column of that name wins, so the second "a" of SELECT a, b AS a is not
            // read. A field that matches no column gets no binding and keeps its content; its type
            // is not checked either.
            for (int column = 0; column < columns; ++column) {
                const char *columnName = sqlite3_column_name(statement_, column);
                if (!columnName || !same_identifier(fieldName, columnName)) continue;
                const int type = GWFieldGetType(field);
                if (type < GWTYPE_INT || type > GWTYPE_BINARY)
                    return report_field(c, kTypeMismatch, fieldName);
                Binding b;
                b.slots.field = field;
                b.slots.type = type;
                b.column = column;
                b.name = std::string(fieldName);
                bindings_.push_back(std::move(b));
                break;
            }
        }
        mappedList_ = fieldlist;
        mappedSequence_ = sequence;
    }
    return 0;
}

// slots_ and bindings_ run in parallel, so entry i supplies the name for an error. The offset
// counts records from the fetch's index: offset 2 writes at values + 2 * size and nulls + 2.
GWSTATUS ResultSet::read_row(Connection &c, uint32_t offset) {
    const Slot *slot = slots_.data();
    for (std::size_t i = 0, n = slots_.size(); i < n; ++i, ++slot) {
        const GWSTATUS rc = read_value_quick(c, statement_, slot->column, slot->target,
                                             slot->values + std::size_t(offset) * slot->size,
                                             slot->nulls + offset);
        if (rc != 0) return report_field(c, rc, bindings_[i].name);
    }
    return 0;
}

GWSTATUS ResultSet::fetch(Connection &c, GWFIELDLIST fieldlist, GWINT index, GWINT count,
                          GWINT *fetched) {
    *fetched = 0;
    if (count == 0) return 0;
    if (count < 0 && !scrollable_) return kNotScrollable;
    if (fieldlist) {
        GWSTATUS rc = map(c, fieldlist);
        if (rc != 0) return rc;
        slots_.clear();
        for (Binding &b : bindings_) {
            // The pairing is reused, but addresses depend on index and are located again for each
            // call.
            rc = b.slots.locate(b.slots.field, uint32_t(index));
            if (rc != 0) return rc;
            slots_.push_back({b.column, b.slots.size, read_target(c, b.slots.field, b.slots.type),
                              b.slots.values, b.slots.nulls});
        }
    } else {
        // Without a fieldlist the cursor still moves and rows are counted, but read_row finds no
        // slots and writes nothing.
        bindings_.clear();
        slots_.clear();
        mappedList_ = 0;
    }
    GWINT delivered = 0;
    GWSTATUS status = 0;
    if (count > 0) {
        for (; delivered < count; ++delivered) {
            const int at = go_to(position_ + 1);
            if (at < 0) {
                status = report_sqlite(c, error_);
                break;
            }
            if (at == 0) break;
            if ((status = read_row(c, uint32_t(delivered))) != 0) break;
            // Advanced only after the row was read: a row that fails is not counted, and the next
            // fetch tries it again.
            ++position_;
        }
    } else {
        // The rows before the cursor, nearest first.
        const int64_t first = std::max<int64_t>(position_ + count + 1, 1);
        for (int64_t row = first; row <= position_; ++row) {
            const int at = go_to(row);
            if (at <= 0) {
                if (at < 0) status = report_sqlite(c, error_);
                break;
            }
            if ((status = read_row(c, uint32_t(position_ - row))) != 0) break;
            ++delivered;
        }
        if (status == 0) position_ = first - 1;
    }
    *fetched = delivered;
    if (status != 0) return status;
    // A short delivery is a success: asking for 5 rows with 2 left returns 0 and 2 rows, and only
    // the call after it gets kEndOfData.
    return delivered == 0 ? kEndOfData : 0;
}

GWSTATUS ResultSet::count_rows(Connection &c, GWINT *count) {
    int64_t rows = 0;
    for (;;) {
        const int at = go_to(rows + 1);
        if (at < 0) return report_sqlite(c, error_);
        if (at == 0) break;
        ++rows;
    }
    // The statement now stands past its last row; the next forward fetch asks for row 1, which
    // makes go_to run it again.
    position_ = 0;
    *count = GWINT(std::min<int64_t>(rows, INT32_MAX));
    return 0;
}

}  // namespace nsqlite
