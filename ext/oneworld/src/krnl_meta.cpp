// Metadata: the data dictionary, the column layouts of tables and views,
// and the JDBRS_* calls that hand them out.
#include <cstdio>
#include <cstring>
#include <functional>

#include "krnl_internal.h"

namespace ow {

namespace {

// SQLite gives a null pointer for a NULL column, which std::string must not be built from, so NULL
// reads here as an empty string.
std::string col_text(sqlite3_stmt *st, int i) {
    const unsigned char *t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char *>(t) : "";
}

// Empty pieces are kept and spaces are not trimmed: "A,,B" gives "A", "" and "B", "A," gives "A"
// and "", and an empty input gives one empty string.
std::vector<std::string> split_commas(const std::string &s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos) end = s.size();
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Runs a statement and hands its rows to the callback one at a time. A callback that returns false
// stops the reading and must have set *why itself, since here it is filled in just when the
// statement does not prepare.
bool query(sqlite3 *db, const char *sql, std::string *why, const std::function<bool(sqlite3_stmt *)> &row) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        *why = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    bool ok = true;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) ok = row(st);
    sqlite3_finalize(st);
    return ok;
}

}  // namespace

// Linear search for the first match, or -1. An empty table name matches columns of whichever
// table: with T1.X and T2.X in that order, find("", "X") gives 0 and find("T2", "X") gives 1. The
// comparison is case-sensitive, so the request calls upper-case their input first.
int ObjectSpec::find(const std::string &table, const std::string &alias) const {
    for (size_t i = 0; i < columns.size(); i++)
        if (columns[i].alias == alias && (table.empty() || columns[i].table == table)) return static_cast<int>(i);
    return -1;
}

// Returns a pointer into the map itself. load_catalog clears that map, so a pointer taken before a
// reload must not be used after it; open requests hold such pointers.
const ObjectSpec *Catalog::find(const std::string &name) const {
    auto it = objects.find(name);
    return it == objects.end() ? nullptr : &it->second;
}

// Loads in dependency order: dictionary, tables, table columns, views, view columns. The first
// failure skips the later steps through ok &&, and the catalog is then left partly filled, as the
// old content was cleared at the start.
bool load_catalog(sqlite3 *db, Catalog *cat, std::string *why) {
    cat->dd.clear();
    cat->objects.clear();
    std::map<std::string, std::string> prefixes;
    bool ok = query(db, "SELECT DTAI, OWTP, DTAS, CDEC, LNAM FROM OWS_DD", why, [&](sqlite3_stmt *st) {
        DDItem d;
        d.type = sqlite3_column_int(st, 1);
        d.length = sqlite3_column_int(st, 2);
        d.decimals = sqlite3_column_int(st, 3);
        d.longName = col_text(st, 4);
        cat->dd[col_text(st, 0)] = d;
        return true;
    });
    // Builds one column record from the dictionary, which must be loaded by then. For table T1
    // with prefix AB and alias X, name is ABX in both cases, while sqlName is X in a table and
    // T1_X in a view.
    auto column = [&](const std::string &table, const std::string &alias, bool inView, Column *c) {
        auto it = cat->dd.find(alias);
        if (it == cat->dd.end()) {
            *why = "alias " + alias + " is not in the data dictionary";
            return false;
        }
        c->table = table;
        c->alias = alias;
        c->sqlName = inView ? table + "_" + alias : alias;
        c->name = prefixes[table] + alias;
        c->dd = it->second;
        return true;
    };
    ok = ok && query(db, "SELECT OBNM, PREFIX, PKEY FROM OWS_TABLE", why, [&](sqlite3_stmt *st) {
        ObjectSpec &o = cat->objects[col_text(st, 0)];
        o.name = col_text(st, 0);
        o.prefix = col_text(st, 1);
        o.keySql = split_commas(col_text(st, 2));
        // View columns take their name prefix from the table they come from, so the prefixes are
        // gathered before either column query runs.
        prefixes[o.name] = o.prefix;
        return true;
    });
    // SEQ fixes the order of push_back and with it the column indexes that requests and layout
    // records use.
    ok = ok && query(db, "SELECT OBNM, DTAI FROM OWS_TABLECOL ORDER BY OBNM, SEQ", why, [&](sqlite3_stmt *st) {
        std::string t = col_text(st, 0);
        Column c;
        if (!column(t, col_text(st, 1), false, &c)) return false;
        cat->objects[t].columns.push_back(c);
        return true;
    });
    ok = ok && query(db, "SELECT VIEW, BASE FROM OWS_VIEW", why, [&](sqlite3_stmt *st) {
        ObjectSpec &o = cat->objects[col_text(st, 0)];
        o.name = col_text(st, 0);
        o.isView = true;
        const ObjectSpec *base = cat->find(col_text(st, 1));
        if (!base) {
            *why = "view " + o.name + " has no base table";
            return false;
        }
        // The keys take the same T1_X form as the sqlName of view columns, because order_clause
        // puts them into SQL run against the view.
        for (auto &k : base->keySql) o.keySql.push_back(base->name + "_" + k);
        return true;
    });
    ok = ok && query(db, "SELECT VIEW, TBLE, DTAI FROM OWS_VIEWCOL ORDER BY VIEW, SEQ", why, [&](sqlite3_stmt *st) {
        Column c;
        if (!column(col_text(st, 1), col_text(st, 2), true, &c)) return false;
        cat->objects[col_text(st, 0)].columns.push_back(c);
        return true;
    });
    return ok;
}

void fill_colspec(const Column &c, JDB_COLSPEC *s) {
    memset(s, 0, sizeof *s);
    snprintf(s->ref.szTable, sizeof s->ref.szTable, "%s", c.table.c_str());
    snprintf(s->ref.szAlias, sizeof s->ref.szAlias, "%s", c.alias.c_str());
    snprintf(s->szName, sizeof s->szName, "%s", c.name.c_str());
    snprintf(s->szLongName, sizeof s->szLongName, "%s", c.dd.longName.c_str());
    s->nType = c.dd.type;
    s->nLength = c.dd.length;
    s->nDecimals = static_cast<int16_t>(c.dd.decimals);
}

}  // namespace ow

using namespace ow;

namespace {

// Looks up an object of the wanted kind for a layout call.
const ObjectSpec *spec_object(const char *func, JDB_HUSER user, const char *name, bool view) {
    if (!live_has(user, Kind::User)) return fail(func, "unknown user handle"), nullptr;
    std::string n;
    if (!read_text(name, 10, &n)) return fail(func, "invalid object name"), nullptr;
    if (env_lost(user->env, func)) return nullptr;
    const ObjectSpec *o = user->env->catalog.find(upper(n));
    if (!o || o->isView != view) return fail(func, "no " + std::string(view ? "view" : "table") + " " + n), nullptr;
    return o;
}

// With yn 'N' the result is null and the count 0. Otherwise the array comes from new[] and belongs
// to the layout record, whose free call deletes it.
JDB_COLSPEC *copy_columns(const ObjectSpec *o, char yn, uint16_t *n) {
    *n = 0;
    if (yn != 'Y' || o->columns.empty()) return nullptr;
    auto *cols = new JDB_COLSPEC[o->columns.size()];
    for (size_t i = 0; i < o->columns.size(); i++) fill_colspec(o->columns[i], &cols[i]);
    *n = static_cast<uint16_t>(o->columns.size());
    return cols;
}

}  // namespace

extern "C" {

int JDBRS_GetTableSpecs(JDB_HUSER user, const char *table, JDB_TABLESPECS **out, char yn, int reserved) try {
    OW_API_GUARD;
    // Cleared before the checks so that a refused call leaves the caller with null instead of a
    // stale pointer.
    if (out) *out = nullptr;
    if (!out || reserved != 0 || (yn != 'Y' && yn != 'N')) return fail("JDBRS_GetTableSpecs", "invalid arguments");
    const ObjectSpec *o = spec_object("JDBRS_GetTableSpecs", user, table, false);
    if (!o) return 0;
    auto *s = new JDB_TABLESPECS();
    snprintf(s->szTable, sizeof s->szTable, "%s", o->name.c_str());
    snprintf(s->szPrefix, sizeof s->szPrefix, "%s", o->prefix.c_str());
    s->lpColumns = copy_columns(o, yn, &s->nColumns);
    // JDBRS_FreeTableSpecs refuses records that are not registered under this kind, so without
    // this line the caller could not release the result.
    live_add(s, Kind::TableSpecs);
    *out = s;
    trace("JDBRS_GetTableSpecs " + o->name + " columns=" + std::to_string(s->nColumns) + " -> 1");
    return 1;
} catch (...) {
    return fail("JDBRS_GetTableSpecs", "out of memory");
}

int JDBRS_GetBOBSpecs(JDB_HUSER user, const char *view, JDB_BOBSPECS **out, char yn, int reserved) try {
    OW_API_GUARD;
    if (out) *out = nullptr;
    if (!out || reserved != 0 || (yn != 'Y' && yn != 'N')) return fail("JDBRS_GetBOBSpecs", "invalid arguments");
    const ObjectSpec *o = spec_object("JDBRS_GetBOBSpecs", user, view, true);
    if (!o) return 0;
    auto *s = new JDB_BOBSPECS();
    snprintf(s->szView, sizeof s->szView, "%s", o->name.c_str());
    s->lpColumns = copy_columns(o, yn, &s->nColumns);
    live_add(s, Kind::BobSpecs);
    *out = s;
    trace("JDBRS_GetBOBSpecs " + o->name + " columns=" + std::to_string(s->nColumns) + " -> 1");
    return 1;
} catch (...) {
    return fail("JDBRS_GetBOBSpecs", "out of memory");
}

int JDBRS_FreeTableSpecs(JDB_TABLESPECS *specs) {
    OW_API_GUARD;
    // The registry lookup comes before the record is read, and it asks for the kind too, so a view
    // layout passed here is refused.
    if (!live_has(specs, Kind::TableSpecs)) return fail("JDBRS_FreeTableSpecs", "unknown layout record");
    live_remove(specs);
    delete[] specs->lpColumns;
    delete specs;
    return 1;
}

int JDBRS_FreeBOBSpecs(JDB_BOBSPECS *specs) {
    OW_API_GUARD;
    if (!live_has(specs, Kind::BobSpecs)) return fail("JDBRS_FreeBOBSpecs", "unknown layout record");
    live_remove(specs);
    // lpColumns is null for a record requested with 'N', and delete[] on null does nothing.
    delete[] specs->lpColumns;
    delete specs;
    return 1;
}

}  // extern "C"
