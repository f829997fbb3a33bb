// GWXInsert, GWXUpdate, GWXRemove: a window of records through one
// prepared statement, kept for the next call while the table and the
// fieldlist stay the same.
//
//   Insert  every field without 0x20 (NOINSERT) is a column of the row
//   Update  key fields (0x400) name the row; the other fields without 0x40
//           (NOUPDATE) are set
//   Remove  key fields name the row
// Key fields always take part in the match, whatever their 0x40 / 0x80
// flags: leaving one out would widen the statement to rows the record
// does not name.  A window is written whole or not at all.
#include <string>
#include <vector>

#include "errors.h"
#include "field_slots.h"
#include "sql_text.h"
#include "table_info.h"
#include "transaction.h"
#include "value_bind.h"
#include "write_statement.h"

namespace nsqlite {

namespace {

struct NamedField {
    GWFIELD field;
    uint32_t flags;
    std::string name;
};

GWSTATUS fields_of(Connection &c, GWFIELDLIST fieldlist, std::vector<NamedField> *out) {
    const GWINT count = GWFieldlistGetCount(fieldlist);
    const uint32_t format = c.text_format();
    for (GWINT i = 1; i <= count; ++i) {
        NamedField f{};
        const GWSTREAM *name = nullptr;
        const GWSTATUS rc = GWFieldlistGetField(fieldlist, uint32_t(i), format, &f.field, &name);
        if (rc != 0) return rc;
        f.flags = GWFieldGetFlags(f.field);
        if (name && name->buffer) f.name.assign(name->buffer, name->length);
        out->push_back(std::move(f));
    }
    return 0;
}

// Builds and prepares the statement of a kind for the table and fieldlist.
GWSTATUS prepare(Connection &c, WriteKind kind, const std::string &table, GWFIELDLIST fieldlist,
                 WriteStatement *w) {
    TableInfo info;
    GWSTATUS rc = read_table_info(c, table, &info);
    if (rc != 0) return rc;
    std::vector<NamedField> fields;
    if ((rc = fields_of(c, fieldlist, &fields)) != 0) return rc;
    std::vector<const NamedField *> columns, keys;
    for (const NamedField &f : fields) {
        const bool key = f.flags & GWFIELDF_KEY;
        if (kind == kInsert && !(f.flags & GWFIELDF_NOINSERT)) columns.push_back(&f);
        if (kind == kUpdate && !key && !(f.flags & GWFIELDF_NOUPDATE)) columns.push_back(&f);
        if (kind != kInsert && key) keys.push_back(&f);
    }
    if (kind != kInsert && keys.empty()) return report(c, kNoKeyField, 0, {});
    if (kind != kRemove && columns.empty()) return 12309;  // nothing to write
    std::vector<std::string> columnNames, keyNames;
    for (const auto *list : {&columns, &keys}) {
        for (const NamedField *f : *list) {
            const TableColumn *column = info.find(f->name);
            if (!column)
                return report_field(c, list == &keys ? kInvalidKeyField : kBadFieldName, f->name);
            WriteStatement::Parameter p;
            p.slots.field = f->field;
            p.slots.type = GWFieldGetType(f->field);
            p.affinity = column->affinity;
            p.name = f->name;
            w->parameters.push_back(std::move(p));
            (list == &keys ? keyNames : columnNames).push_back(column->name);
        }
    }
    const std::string sql = kind == kInsert   ? build_insert(table, columnNames)
                            : kind == kUpdate ? build_update(table, columnNames, keyNames)
                                              : build_delete(table, keyNames);
    const int prc = sqlite3_prepare_v3(c.db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                       &w->statement, nullptr);
    if (prc != SQLITE_OK) return report_sqlite(c, prc);
    w->table = table;
    w->fieldlist = fieldlist;
    return 0;
}

// The kind's statement for this table and fieldlist, prepared again only
// when either changed.
GWSTATUS statement_for(Connection &c, WriteKind kind, GWFIELDLIST fieldlist, WriteStatement **out) {
    const std::string table = c.properties.text(GWPROP_METADATA, c.text_format());
    if (table.empty()) return report(c, kNoValue, GWINT(GWPROP_METADATA), {});
    const uint32_t sequence = GWFieldlistGetSequence(fieldlist);
    std::unique_ptr<WriteStatement> &slot = c.writes[kind];
    if (!slot || slot->table != table || slot->fieldlist != fieldlist || slot->sequence != sequence) {
        slot.reset();
        auto fresh = std::make_unique<WriteStatement>();
        const GWSTATUS rc = prepare(c, kind, table, fieldlist, fresh.get());
        if (rc != 0) return rc;
        fresh->sequence = sequence;
        slot = std::move(fresh);
    }
    *out = slot.get();
    return 0;
}

GWSTATUS write_window(Connection &c, WriteKind kind, GWFIELDLIST fieldlist, GWINT index,
                      GWINT count, GWINT *done) {
    *done = 0;
    if (!c.db) return kNotConnected;
    if (!fieldlist) return kind == kRemove ? report(c, kNoKeyField, 0, {}) : kInvalidFieldlist;
    if (count <= 0) return 0;
    WriteStatement *w = nullptr;
    GWSTATUS rc = statement_for(c, kind, fieldlist, &w);
    if (rc != 0) return rc;
    for (auto &p : w->parameters)
        if ((rc = p.slots.locate(p.slots.field, uint32_t(index))) != 0) return rc;
    if ((rc = begin_write(c)) != 0) return rc;
    WindowSavepoint savepoint(c);
    if ((rc = savepoint.open()) != 0) return rc;
    sqlite3_stmt *st = w->statement;
    GWINT total = 0;
    for (GWINT k = 0; k < count && rc == 0; ++k) {
        for (std::size_t i = 0; i < w->parameters.size() && rc == 0; ++i) {
            const auto &p = w->parameters[i];
            rc = bind_value(c, st, int(i + 1), p.slots.type, p.slots.value(uint32_t(k)),
                            *p.slots.null(uint32_t(k)) != 0, p.affinity);
            if (rc != 0 && rc != kExternal) rc = report_field(c, rc, p.name);
        }
        if (rc != 0) break;
        const int step = sqlite3_step(st);
        if (step != SQLITE_DONE) rc = report_sqlite(c, step);
        else total += kind == kInsert ? 1 : GWINT(sqlite3_changes(c.db));
        sqlite3_reset(st);
    }
    sqlite3_clear_bindings(st);
    if (rc != 0) return rc;  // the savepoint takes the window back
    if ((rc = savepoint.release()) != 0) return rc;
    *done = total;
    return 0;
}

}  // namespace
}  // namespace nsqlite

using namespace nsqlite;

extern "C" {

GWXEXPORT GWSTATUS GWXInsert(void *ctx, GWFIELDLIST fieldlist, GWINT index, GWINT count, GWINT *done) {
    return guarded([&] { return write_window(connection_of(ctx), kInsert, fieldlist, index, count, done); });
}

GWXEXPORT GWSTATUS GWXUpdate(void *ctx, GWFIELDLIST fieldlist, GWINT index, GWINT count, GWINT *done) {
    return guarded([&] { return write_window(connection_of(ctx), kUpdate, fieldlist, index, count, done); });
}

GWXEXPORT GWSTATUS GWXRemove(void *ctx, GWFIELDLIST fieldlist, GWINT index, GWINT count, GWINT *done) {
    return guarded([&] { return write_window(connection_of(ctx), kRemove, fieldlist, index, count, done); });
}

}  // extern "C"
