// GWXCatalog: the database's objects as a result set, read with GWXFetch
// like any other.  The result fieldlist (when it has no fields yet) gets
// the catalog's columns; the out count is the number of rows.
//
//   3 metadata  OBJ_CATEGORY (name), OBJ_TYPE ("table" or "view"),
//               DEFINITION (the CREATE statement)
//   6 field     the columns of Metadata: COLUMN_NAME, GWTYPE (the runtime
//               type the connector maps the column to), DECLARED_TYPE,
//               NOT_NULL, PRIMARY_KEY (place in the key, 0 when none),
//               DEFAULT_VALUE
//   5 index     INDEX_NAME, TABLE_NAME, IS_UNIQUE, ORIGIN ("c" created,
//               "u" unique constraint, "pk" primary key), COLUMNS ("a, b");
//               of Metadata's table, or of every table while it is empty
//   2 database  DATABASE_NAME ("main", "temp", attached), FILE_NAME
// Other object types answer 12289.
#include <memory>
#include <string>
#include <vector>

#include "catalog.h"
#include "column_type.h"
#include "errors.h"
#include "result_set.h"
#include "table_info.h"

namespace nsqlite {
namespace {

// The SQL function the field catalog maps declared types with.
void gwtype_function(sqlite3_context *context, int, sqlite3_value **arguments) {
    const unsigned char *declared = sqlite3_value_text(arguments[0]);
    const std::string text(declared ? reinterpret_cast<const char *>(declared) : "");
    sqlite3_result_int(context, column_type_of(text).type);
}

struct CatalogQuery {
    int objectType;
    const char *sql;
    std::vector<ColumnType> types;
    bool needsTable;  // ?1 is the Metadata table
};

ColumnType of(int type) {
    ColumnType t;
    t.type = type;
    return t;
}

const std::vector<CatalogQuery> &queries() {
    static const std::vector<CatalogQuery> table = {
        {GWOBJECT_METADATA,
         "SELECT name AS OBJ_CATEGORY, type AS OBJ_TYPE, sql AS DEFINITION FROM sqlite_schema "
         "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
         {of(GWTYPE_TEXT), of(GWTYPE_TEXT), of(GWTYPE_TEXT)},
         false},
        {GWOBJECT_FIELD,
         "SELECT name AS COLUMN_NAME, nsqlite_gwtype(type) AS GWTYPE, type AS DECLARED_TYPE, "
         "\"notnull\" AS NOT_NULL, pk AS PRIMARY_KEY, dflt_value AS DEFAULT_VALUE "
         "FROM pragma_table_info(?1) ORDER BY cid",
         {of(GWTYPE_TEXT), of(GWTYPE_INT), of(GWTYPE_TEXT), of(GWTYPE_INT), of(GWTYPE_INT),
          of(GWTYPE_TEXT)},
         true},
        {GWOBJECT_INDEX,
         "SELECT il.name AS INDEX_NAME, m.name AS TABLE_NAME, il.\"unique\" AS IS_UNIQUE, "
         "il.origin AS ORIGIN, (SELECT group_concat(ii.name, ', ') FROM "
         "(SELECT name FROM pragma_index_info(il.name) ORDER BY seqno) AS ii) AS COLUMNS "
         "FROM sqlite_schema AS m, pragma_index_list(m.name) AS il "
         "WHERE m.type = 'table' AND (?1 IS NULL OR m.name = ?1 COLLATE NOCASE) "
         "ORDER BY m.name, il.name",
         {of(GWTYPE_TEXT), of(GWTYPE_TEXT), of(GWTYPE_INT), of(GWTYPE_TEXT), of(GWTYPE_TEXT)},
         false},
        {GWOBJECT_DATABASE,
         "SELECT name AS DATABASE_NAME, file AS FILE_NAME FROM pragma_database_list ORDER BY seq",
         {of(GWTYPE_TEXT), of(GWTYPE_TEXT)},
         false},
    };
    return table;
}

GWSTATUS catalog(Connection &c, GWINT objectType, GWFIELDLIST result, GWINT *count) {
    *count = 0;
    const CatalogQuery *query = nullptr;
    for (const CatalogQuery &q : queries())
        if (q.objectType == objectType) query = &q;
    if (!query) return kUnavailable;
    if (!c.db) return kNotConnected;
    c.result.reset();
    const std::string table = c.properties.text(GWPROP_METADATA, c.text_format());
    if (query->needsTable) {
        if (table.empty()) return report(c, kNoValue, GWINT(GWPROP_METADATA), {});
        TableInfo info;
        const GWSTATUS rc = read_table_info(c, table, &info);
        if (rc != 0) return rc;
    }
    sqlite3_stmt *st = nullptr;
    const int prc = sqlite3_prepare_v2(c.db, query->sql, -1, &st, nullptr);
    if (prc != SQLITE_OK) return report_sqlite(c, prc);
    auto set = std::make_unique<ResultSet>(st, c.properties.integer(GWPROP_SCROLLABLE, 0) != 0);
    if (sqlite3_bind_parameter_count(st) > 0 && !table.empty())
        sqlite3_bind_text(st, 1, table.c_str(), int(table.size()), SQLITE_TRANSIENT);
    set->set_column_types(query->types);
    GWSTATUS rc = set->count_rows(c, count);
    if (rc == 0 && result && GWFieldlistGetCount(result) == 0) rc = set->describe(c, result, nullptr);
    if (rc != 0) return rc;
    c.result = std::move(set);
    return 0;
}

}  // namespace

int register_catalog_functions(sqlite3 *db) {
    return sqlite3_create_function_v2(db, "nsqlite_gwtype", 1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, gwtype_function, nullptr, nullptr, nullptr);
}

}  // namespace nsqlite

using namespace nsqlite;

extern "C" GWXEXPORT GWSTATUS GWXCatalog(void *ctx, GWINT objectType, GWFIELDLIST result,
                                         GWINT *count) {
    return guarded([&] { return catalog(connection_of(ctx), objectType, result, count); });
}
