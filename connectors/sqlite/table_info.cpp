// Table columns (see table_info.h).
#include "table_info.h"

#include "errors.h"
#include "sql_text.h"

namespace nsqlite {

const TableColumn *TableInfo::find(std::string_view name) const {
    for (const TableColumn &column : columns)
        if (same_identifier(column.name, name)) return &column;
    return nullptr;
}

GWSTATUS read_table_info(Connection &c, std::string_view table, TableInfo *info) {
    info->columns.clear();
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(c.db, "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid",
                                -1, &st, nullptr);
    if (rc != SQLITE_OK) return report_sqlite(c, rc);
    // STATIC makes no copy, so the characters of table must stay in place until the statement is
    // finalized below.
    sqlite3_bind_text(st, 1, table.data(), int(table.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        TableColumn column;
        const auto text = [&](int i) {
            const unsigned char *t = sqlite3_column_text(st, i);
            return std::string(t ? reinterpret_cast<const char *>(t) : "",
                               std::size_t(sqlite3_column_bytes(st, i)));
        };
        column.name = text(0);
        column.declared = text(1);
        column.affinity = affinity_of(column.declared);
        column.keyPosition = sqlite3_column_int(st, 2);
        info->columns.push_back(std::move(column));
    }
    GWSTATUS status = 0;
    if (rc != SQLITE_DONE) status = report_sqlite(c, rc);
    sqlite3_finalize(st);
    if (status == 0 && info->columns.empty()) status = report(c, kNoSuchObject, 0, table);
    return status;
}

}  // namespace nsqlite
