// GWXSelect, GWXExecute and GWXFetch: statements that produce rows, and
// the fetching of those rows.
//
// Select reads the Metadata table: the columns of FieldNames, else those
// of the result fieldlist's fields, else all; the rows whose key columns
// match the key fieldlist's record (its 0x400 fields, or every field when
// none carries the flag; the modifier flags choose the comparison); and
// Condition, OrderNames, Index (INDEXED BY) and RecordLimit.  An empty
// result fieldlist gets a field per column.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "errors.h"
#include "field_slots.h"
#include "result_set.h"
#include "sql_text.h"
#include "table_info.h"
#include "transaction.h"
#include "value_bind.h"

namespace nsqlite {
namespace {

// A key value waiting for its parameter. It is located before the statement exists and bound once
// that is prepared; the affinity is that of the table column and the name serves error reports.
struct KeyValue {
    FieldSlots slots;
    Affinity affinity;
    std::string name;
};

// The names of a fieldlist's fields (in the text format), with their flags.
GWSTATUS field_names(Connection &c, GWFIELDLIST fieldlist, std::vector<std::string> *names,
                     std::vector<GWFIELD> *fields) {
    // Names and handles are appended in pairs, so the same index in both vectors means the same
    // field. After a failure both may hold only the fields before it.
    const GWINT count = GWFieldlistGetCount(fieldlist);
    for (GWINT i = 1; i <= count; ++i) {
        GWFIELD field = 0;
        const GWSTREAM *name = nullptr;
        const GWSTATUS rc = GWFieldlistGetField(fieldlist, uint32_t(i), c.text_format(), &field, &name);
        if (rc != 0) return rc;
        names->emplace_back(name && name->buffer ? name->buffer : "", name ? name->length : 0);
        fields->push_back(field);
    }
    return 0;
}

// Picks the column list from the first source that yields one. The names written out are the
// table's own spelling, not the caller's.
GWSTATUS select_columns(Connection &c, const TableInfo &info, GWFIELDLIST result,
                        std::vector<std::string> *columns) {
    const std::string list = c.properties.text(GWPROP_FIELDNAMES, c.text_format());
    if (!list.empty()) {
        for (const std::string &name : split_names(list)) {
            const TableColumn *column = info.find(name);
            // A name listed explicitly must exist, whereas an unknown name in the result fieldlist
            // below is passed over.
            if (!column) return report_field(c, kBadFieldName, name);
            columns->push_back(column->name);
        }
        return 0;
    }
    if (result && GWFieldlistGetCount(result) > 0) {
        std::vector<std::string> names;
        std::vector<GWFIELD> fields;
        const GWSTATUS rc = field_names(c, result, &names, &fields);
        if (rc != 0) return rc;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (GWFieldGetFlags(fields[i]) & GWFIELDF_NOSELECT) continue;
            // A field that is no column of the table is left alone by fetches.
            if (const TableColumn *column = info.find(names[i])) columns->push_back(column->name);
        }
        // When no field of the result matched a column, the selection falls through to all columns
        // of the table.
        if (!columns->empty()) return 0;
    }
    for (const TableColumn &column : info.columns) columns->push_back(column.name);
    return 0;
}

// Builds two lists: terms gets an entry for each key field used, values only for those whose term
// takes a parameter. Both keep the field order, so the nth value belongs to ?n. With a null and b
// = 5, both compared with "=", the terms are "a" IS NULL and "b" = ?1, and values holds b alone.
GWSTATUS key_terms(Connection &c, const TableInfo &info, GWFIELDLIST keys, GWINT index,
                   std::vector<KeyTerm> *terms, std::vector<KeyValue> *values) {
    std::vector<std::string> names;
    std::vector<GWFIELD> fields;
    GWSTATUS rc = field_names(c, keys, &names, &fields);
    if (rc != 0) return rc;
    bool anyKey = false;
    for (GWFIELD f : fields) anyKey = anyKey || (GWFieldGetFlags(f) & GWFIELDF_KEY);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const uint32_t flags = GWFieldGetFlags(fields[i]);
        // As soon as one field carries the key flag, only flagged fields count and
        // GWFIELDF_NOSELECT is not looked at. Without such a flag all fields are keys except those
        // marked GWFIELDF_NOSELECT.
        if (anyKey ? !(flags & GWFIELDF_KEY) : (flags & GWFIELDF_NOSELECT)) continue;
        const TableColumn *column = info.find(names[i]);
        if (!column) return report_field(c, kInvalidKeyField, names[i]);
        KeyValue v;
        if ((rc = v.slots.locate(fields[i], uint32_t(index))) != 0) return rc;
        v.affinity = column->affinity;
        v.name = names[i];
        KeyTerm term;
        term.column = column->name;
        term.op = key_operator(flags);
        // Read before v is moved into values below.
        term.nullValue = *v.slots.null(0) != 0;
        if (key_takes_parameter(term)) values->push_back(std::move(v));
        terms->push_back(std::move(term));
    }
    return 0;
}

// Collects the query from the properties and fieldlists, prepares it, binds the keys and then the
// limit, and hands the statement to the connection as its last step. The previous result set is
// dropped at the start, so a failed selection leaves the connection without one.
GWSTATUS select(Connection &c, GWFIELDLIST keys, GWINT index, GWFIELDLIST result, GWINT *count) {
    *count = 0;
    c.result.reset();
    const uint32_t format = c.text_format();
    const std::string table = c.properties.text(GWPROP_METADATA, format);
    if (table.empty()) return report(c, kNoValue, GWINT(GWPROP_METADATA), {});
    TableInfo info;
    GWSTATUS rc = read_table_info(c, table, &info);
    if (rc != 0) return rc;

    SelectQuery query;
    query.table = table;
    if ((rc = select_columns(c, info, result, &query.columns)) != 0) return rc;
    std::vector<KeyValue> values;
    if (keys && (rc = key_terms(c, info, keys, index, &query.keys, &values)) != 0) return rc;
    const std::string condition = c.properties.text(GWPROP_CONDITION, format);
    // The query holds only views of the table, condition and index texts, so these are kept in
    // named locals that outlive build_select.
    query.condition = condition;
    for (const std::string &term : split_names(c.properties.text(GWPROP_ORDERNAMES, format))) {
        OrderTerm order = parse_order_term(term);
        const TableColumn *column = info.find(order.column);
        // The ordering column must exist in the table, and its spelling there replaces the
        // caller's. An expression therefore does not work as an ordering term.
        if (!column) return report_field(c, kBadOrderField, order.column);
        order.column = column->name;
        query.order.push_back(std::move(order));
    }
    const std::string indexName = c.properties.text(GWPROP_INDEX, format);
    query.index = indexName;
    // Zero, a negative number or an unset property means no limit, and then the LIMIT clause is
    // left out.
    const int limit = c.properties.integer(GWPROP_RECORDLIMIT, 0);
    query.limit = limit > 0;

    const std::string sql = build_select(query);
    sqlite3_stmt *st = nullptr;
    const int prc = sqlite3_prepare_v2(c.db, sql.c_str(), int(sql.size()), &st, nullptr);
    if (prc != SQLITE_OK) return report_sqlite(c, prc);
    // From here the result set owns the statement, so each early return below finalizes it.
    auto set = std::make_unique<ResultSet>(st, c.properties.integer(GWPROP_SCROLLABLE, 0) != 0);
    int parameter = 0;
    // Numbers are handed out in the order build_select wrote them: the values of the keys first,
    // then the limit. Two keys with parameters take ?1 and ?2, and the limit is ?3.
    for (const KeyValue &v : values) {
        rc = bind_value(c, st, ++parameter, v.slots.type, v.slots.value(0), *v.slots.null(0) != 0,
                        v.affinity);
        // kExternal is passed on unchanged; other codes are reported together with the key field's
        // name.
        if (rc != 0) return rc == kExternal ? rc : report_field(c, rc, v.name);
    }
    if (query.limit && sqlite3_bind_int(st, ++parameter, limit) != SQLITE_OK)
        return report_sqlite(c, SQLITE_ERROR);
    // This has to follow the binding: describe may step the statement to learn the type of an
    // expression, and SQLite refuses to bind to a statement that is already running.
    if (result && GWFieldlistGetCount(result) == 0 && (rc = set->describe(c, result, &info)) != 0)
        return rc;
    c.result = std::move(set);
    *count = -1;  // SQLite knows the rows only once they are stepped through
    return 0;
}

// The statement's text in the connection's text format.
GWSTATUS statement_text(Connection &c, const GWSTREAM *statement, std::string *sql) {
    // A missing statement becomes empty text, for which execute runs nothing and returns success
    // with a count of 0.
    if (!statement || !statement->buffer) {
        sql->clear();
        return 0;
    }
    // A format of 0 is taken to be in the connection's text format already.
    if (statement->format == c.text_format() || statement->format == 0) {
        sql->assign(statement->buffer, statement->length);
        return 0;
    }
    // The converted text is copied out of the connection's scratch stream, so later use of that
    // stream cannot change the SQL.
    const GWSTATUS rc = GWStreamConvert(&c.scratch, statement, GWCONVF_FORCE, c.text_format(), nullptr, nullptr);
    if (rc != 0) return rc;
    sql->assign(c.scratch.buffer ? c.scratch.buffer : "", c.scratch.length);
    return 0;
}

// Parameters of an executed statement come from the fieldlist's first
// record: "?" and "?NNN" by the field's place, ":name", "@name" and "$name"
// by the field's name.
GWSTATUS bind_parameters(Connection &c, sqlite3_stmt *st, GWFIELDLIST fieldlist) {
    // SQLite returns the highest parameter number, not how many are written: a statement with only
    // ?3 gives 3, and fields 1 to 3 are all fetched. Numbers that do not occur have no name and go
    // by place like a plain "?".
    const int count = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= count; ++i) {
        const char *name = sqlite3_bind_parameter_name(st, i);
        GWFIELD field = 0;
        std::string fieldName;
        // Starts as a failure, so that a parameter without any fieldlist is reported as a missing
        // field.
        GWSTATUS rc = 12309;
        if (fieldlist && (!name || name[0] == '?')) {
            const GWSTREAM *slotName = nullptr;
            rc = GWFieldlistGetField(fieldlist, uint32_t(i), c.text_format(), &field, &slotName);
            if (slotName && slotName->buffer) fieldName.assign(slotName->buffer, slotName->length);
        } else if (fieldlist) {
            // Skips the leading ':', '@' or '$', which SQLite counts as part of the parameter's
            // name.
            fieldName = name + 1;
            GWSTREAM probe;
            GWStreamClear(&probe);
            GWStreamSet(&probe, c.text_format(), fieldName.data(), uint32_t(fieldName.size()));
            GWINT at = 0;
            rc = GWFieldlistLookup(fieldlist, &probe, &field, &at);
            GWStreamFreeBuffer(&probe);
        }
        if (rc != 0) return report_field(c, kMissingField, name ? name : std::to_string(i));
        FieldSlots slots;
        if ((rc = slots.locate(field, 1)) != 0) return rc;
        // No table column is known for a free parameter, so Blob is passed as the affinity.
        rc = bind_value(c, st, i, slots.type, slots.value(0), *slots.null(0) != 0, Affinity::Blob);
        if (rc != 0) return rc == kExternal ? rc : report_field(c, rc, fieldName);
    }
    return 0;
}

// Statements that cannot run inside a transaction, or manage it themselves.
bool outside_transaction(sqlite3_stmt *st) {
    // SQLite also calls plain BEGIN, COMMIT and ROLLBACK read-only, so they do not cause a
    // transaction to be started here.
    if (sqlite3_stmt_readonly(st)) return true;
    const char *sql = sqlite3_sql(st);
    while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r') ++sql;
    std::string word;
    while (std::isalpha(static_cast<unsigned char>(*sql))) word += *sql++;
    return same_identifier(word, "VACUUM") || same_identifier(word, "PRAGMA");
}

// Runs the statements of the text one after the other. The last one becomes the result set if it
// has columns; otherwise the count is the sum of rows changed. A failure ends the run with a count
// of 0, without this function undoing the statements before it.
GWSTATUS execute(Connection &c, const GWSTREAM *statement, GWFIELDLIST fieldlist, GWINT *count) {
    *count = 0;
    c.result.reset();
    std::string sql;
    GWSTATUS rc = statement_text(c, statement, &sql);
    if (rc != 0) return rc;
    const char *tail = sql.c_str();
    const char *end = tail + sql.size();
    GWINT changed = 0;
    while (tail < end) {
        sqlite3_stmt *st = nullptr;
        // Each statement is compiled only after the ones before it ran, so an INSERT can use a
        // table that a CREATE TABLE in the same text made. The call moves tail to the next
        // statement.
        const int prc = sqlite3_prepare_v2(c.db, tail, int(end - tail), &st, &tail);
        if (prc != SQLITE_OK) return report_sqlite(c, prc);
        if (!st) break;  // only blanks or comments were left
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(st, sqlite3_finalize);
        // Numbering restarts with each statement, so the first "?" of every one takes field 1.
        // Binding precedes begin_write, so a missing field is reported before this statement
        // begins a transaction.
        if ((rc = bind_parameters(c, st, fieldlist)) != 0) return rc;
        if (!outside_transaction(st) && (rc = begin_write(c)) != 0) return rc;
        // Only blanks and semicolons may follow the last statement, so "SELECT 1;;" still yields a
        // result set.
        const bool last = std::string_view(tail).find_first_not_of(" \t\r\n;") == std::string_view::npos;
        if (sqlite3_column_count(st) > 0 && last) {
            c.result = std::make_unique<ResultSet>(guard.release(),
                                                   c.properties.integer(GWPROP_SCROLLABLE, 0) != 0);
            *count = -1;
            return 0;
        }
        // sqlite3_changes() keeps the count of the last INSERT, UPDATE or
        // DELETE across other statements (CREATE, DROP): count it only when
        // this statement changed rows.
        const sqlite3_int64 before = sqlite3_total_changes64(c.db);
        int step;
        // Rows of a statement that is not the last are stepped through and dropped.
        while ((step = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (step != SQLITE_DONE) return report_sqlite(c, step);
        // The total also counts rows changed by triggers, sqlite3_changes() only those changed
        // directly: a DELETE of 2 rows whose trigger removes 5 more adds 2.
        if (sqlite3_total_changes64(c.db) != before) changed += GWINT(sqlite3_changes(c.db));
    }
    *count = changed;
    return 0;
}

}  // namespace
}  // namespace nsqlite

using namespace nsqlite;

extern "C" {

GWXEXPORT GWSTATUS GWXSelect(void *ctx, GWFIELDLIST keys, GWINT index, GWFIELDLIST result,
                             GWINT *count) {
    return guarded([&] {
        Connection &c = connection_of(ctx);
        return c.db ? select(c, keys, index, result, count) : kNotConnected;
    });
}

GWXEXPORT GWSTATUS GWXExecute(void *ctx, const GWSTREAM *statement, GWFIELDLIST fieldlist,
                              GWINT *count) {
    return guarded([&] {
        Connection &c = connection_of(ctx);
        return c.db ? execute(c, statement, fieldlist, count) : kNotConnected;
    });
}

GWXEXPORT GWSTATUS GWXFetch(void *ctx, GWFIELDLIST fieldlist, GWINT index, GWINT count,
                            GWINT *fetched) {
    return guarded([&] {
        Connection &c = connection_of(ctx);
        *fetched = 0;
        // The result set is there only after a successful select, or an execute that ended in a
        // statement with columns.
        if (!c.result) return kNoResultSet;
        return c.result->fetch(c, fieldlist, index, count, fetched);
    });
}

}  // extern "C"
