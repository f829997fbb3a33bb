// GWXCreate and GWXDrop: tables (object type 3, named by Metadata) and
// indexes (type 5, named by Index, on the Metadata table).  A new table
// has a column per field of the definition fieldlist, declared for the
// field's type (column_type.h), with the key fields (0x400) as its primary
// key; a new index covers the definition's fields, and is UNIQUE when
// every one of them is a key field.  Both run in the connection's
// transaction, so they take effect with the next Commit.
#include <string>
#include <vector>

#include "column_type.h"
#include "errors.h"
#include "result_set.h"
#include "sql_text.h"
#include "transaction.h"

namespace nsqlite {
namespace {

// True when the schema holds an object of the kind ("table", "index").
GWSTATUS exists(Connection &c, const char *kind, const std::string &name, bool *found) {
    sqlite3_stmt *st = nullptr;
    // Tables and views share one namespace in SQLite, so the "table" kind also finds a view.
    // NOCASE matches how SQLite compares object names.
    const char *sql = std::string_view(kind) == "index"
                          ? "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?1 COLLATE NOCASE"
                          : "SELECT 1 FROM sqlite_schema WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE";
    int rc = sqlite3_prepare_v2(c.db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return report_sqlite(c, rc);
    // The name need not be copied: it outlives the statement, which is finalized before this
    // function returns.
    sqlite3_bind_text(st, 1, name.data(), int(name.size()), SQLITE_STATIC);
    rc = sqlite3_step(st);
    *found = rc == SQLITE_ROW;
    sqlite3_finalize(st);
    // A row means the object exists and SQLITE_DONE that it does not; both are success. Any other
    // code is an error, and found is then false.
    return (rc == SQLITE_ROW || rc == SQLITE_DONE) ? 0 : report_sqlite(c, rc);
}

// Runs one schema statement inside the connection's transaction.
GWSTATUS run_schema(Connection &c, const std::string &sql) {
    // The transaction comes first: when it cannot be started, the caller's open result set and
    // prepared statements are left as they were.
    GWSTATUS rc = begin_write(c);
    if (rc != 0) return rc;
    c.result.reset();
    // A statement still reading a table makes SQLite refuse to drop it as locked, and the kept
    // write statements were prepared against the old schema. Both have to go before the schema
    // changes.
    c.close_statements();
    return exec(c, sql.c_str());
}

GWSTATUS required(Connection &c, GWPROPID id, std::string *value) {
    *value = c.properties.text(id, c.text_format());
    // An unset property and an empty one are treated alike; the report carries the property's id
    // so that the caller learns which one is lacking.
    return value->empty() ? report(c, kNoValue, GWINT(id), {}) : 0;
}

// All checks and the whole column list are completed before run_schema, so a refused definition
// neither starts a transaction nor ends the open result set.
GWSTATUS create_table(Connection &c, GWFIELDLIST definition) {
    std::string table;
    GWSTATUS rc = required(c, GWPROP_METADATA, &table);
    if (rc != 0) return rc;
    bool found = false;
    if ((rc = exists(c, "table", table, &found)) != 0) return rc;
    if (found) return report(c, kDuplicateObject, 0, table);
    std::vector<ColumnDefinition> columns;
    const GWINT count = GWFieldlistGetCount(definition);
    // Fieldlist positions count from 1.
    for (GWINT i = 1; i <= count; ++i) {
        GWFIELD field = 0;
        const GWSTREAM *name = nullptr;
        if ((rc = GWFieldlistGetField(definition, uint32_t(i), c.text_format(), &field, &name)) != 0)
            return rc;
        ColumnDefinition column;
        column.name.assign(name && name->buffer ? name->buffer : "", name ? name->length : 0);
        const int type = GWFieldGetType(field);
        uint32_t flags = 0, length = 0, maxLength = 0, format = 0;
        GWINT precision = 0, scale = 0;
        // Only numeric and text fields have their format read; for other types the zeros stay, and
        // declaration_for does not look at them.
        if (type == GWTYPE_NUMERIC) GWFieldGetFormatNumber(field, &flags, &length, &precision, &scale);
        if (type == GWTYPE_TEXT) GWFieldGetFormatStream(field, &flags, &maxLength, &format);
        column.declaration = declaration_for(type, precision, scale, maxLength);
        // An empty declaration marks a type no column can hold, such as a nested fieldlist. One
        // such field refuses the whole table, and the report names it.
        if (column.declaration.empty()) return report_field(c, kTypeMismatch, column.name);
        column.key = GWFieldGetFlags(field) & GWFIELDF_KEY;
        columns.push_back(std::move(column));
    }
    if (columns.empty()) return 12309;
    return run_schema(c, build_create_table(table, columns));
}

// Only the index name is looked up in advance. A Metadata table that does not exist shows up when
// SQLite runs the CREATE INDEX.
GWSTATUS create_index(Connection &c, GWFIELDLIST definition) {
    std::string table, index;
    GWSTATUS rc = required(c, GWPROP_METADATA, &table);
    if (rc == 0) rc = required(c, GWPROP_INDEX, &index);
    if (rc != 0) return rc;
    bool found = false;
    if ((rc = exists(c, "index", index, &found)) != 0) return rc;
    if (found) return report(c, kDuplicateObject, 0, index);
    std::vector<std::string> columns;
    // One field without the key flag makes the index an ordinary one: key field a with plain field
    // b gives a non-unique index on both. The starting value true never stands for an empty list,
    // since that is refused below.
    bool unique = true;
    const GWINT count = GWFieldlistGetCount(definition);
    for (GWINT i = 1; i <= count; ++i) {
        GWFIELD field = 0;
        const GWSTREAM *name = nullptr;
        if ((rc = GWFieldlistGetField(definition, uint32_t(i), c.text_format(), &field, &name)) != 0)
            return rc;
        columns.emplace_back(name && name->buffer ? name->buffer : "", name ? name->length : 0);
        unique = unique && (GWFieldGetFlags(field) & GWFIELDF_KEY);
    }
    if (columns.empty()) return 12309;
    return run_schema(c, build_create_index(index, table, columns, unique));
}

// Tables and indexes take the same path and differ in the property that names them, the kind
// looked up and the SQL verb. The lookup comes first so that a missing object gets the connector's
// own status rather than an SQLite error.
GWSTATUS drop(Connection &c, GWINT objectType) {
    const bool isTable = objectType == GWOBJECT_METADATA;
    std::string name;
    GWSTATUS rc = required(c, isTable ? GWPROP_METADATA : GWPROP_INDEX, &name);
    if (rc != 0) return rc;
    bool found = false;
    if ((rc = exists(c, isTable ? "table" : "index", name, &found)) != 0) return rc;
    if (!found) return report(c, kNoSuchObject, 0, name);
    return run_schema(c, (isTable ? "DROP TABLE " : "DROP INDEX ") + quoted(name));
}

}  // namespace
}  // namespace nsqlite

using namespace nsqlite;

extern "C" {

// The object type is tested before the connection, so an unsupported type gets the same answer
// whether or not a database is open.
GWXEXPORT GWSTATUS GWXCreate(void *ctx, GWINT objectType, GWFIELDLIST definition) {
    return guarded([&] {
        Connection &c = connection_of(ctx);
        if (objectType != GWOBJECT_METADATA && objectType != GWOBJECT_INDEX) return kUnavailable;
        if (!c.db) return kNotConnected;
        if (!definition) return kInvalidFieldlist;
        return objectType == GWOBJECT_METADATA ? create_table(c, definition)
                                               : create_index(c, definition);
    });
}

GWXEXPORT GWSTATUS GWXDrop(void *ctx, GWINT objectType) {
    return guarded([&] {
        Connection &c = connection_of(ctx);
        if (objectType != GWOBJECT_METADATA && objectType != GWOBJECT_INDEX) return kUnavailable;
        if (!c.db) return kNotConnected;
        return drop(c, objectType);
    });
}

}  // extern "C"
