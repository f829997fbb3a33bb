// Requests: an open table or view with its column buffers, criteria, sort
// and running statement.
#include <cstring>

#include "krnl_internal.h"

using namespace ow;

// cols, values and infos run in parallel: entry i of each belongs to the same requested column.
// infos[i].lpValue points into values[i], so once open_object has set them up the buffers must not
// be resized.
struct OwRequest {
    int serial = 0;
    OwUser *user = nullptr;
    // Points into the environment's catalog; the request does not own it.
    const ObjectSpec *obj = nullptr;
    std::vector<int> cols;                 // indexes into obj->columns, in request order
    std::vector<std::vector<char>> values; // one buffer per column
    std::vector<JDB_COLINFO> infos;        // spec, null flag and value of each column
    std::vector<Term> terms;
    std::vector<std::pair<int, int>> sort; // column index, direction
    sqlite3_stmt *stmt = nullptr;
    // Idle has no statement to fetch from, Selected may still have rows, Done has reached the end.
    // A new selection or sort goes back to Idle.
    enum { Idle, Selected, Done } state = Idle;
};

namespace ow {

// The statement goes first, then the entries in the user's set and the live registry, and the
// memory last, so neither is left with a pointer to a deleted request.
void close_request(OwRequest *r) {
    if (r->stmt) sqlite3_finalize(r->stmt);
    r->user->requests.erase(r);
    live_remove(r);
    delete r;
}

}  // namespace ow

namespace {

std::string req_name(OwRequest *r) { return "#" + std::to_string(r->serial) + " " + r->obj->name; }

// A request that may be used: live, its environment not lost.
bool usable(const char *func, OwRequest *r) {
    if (!live_has(r, Kind::Request)) return fail(func, "unknown request handle");
    return !env_lost(r->user->env, func);
}

// Writes in place and keeps the buffer sizes, since callers may hold lpValue pointers.
void clear_values(OwRequest *r) {
    for (size_t i = 0; i < r->cols.size(); i++) {
        std::fill(r->values[i].begin(), r->values[i].end(), 0);
        r->infos[i].bNull = 1;
    }
}

// Criteria and sort stay, so the next JDB_SelectKeyed can build from them. The pointer is nulled
// so that close_request does not finalize the statement a second time.
void reset_statement(OwRequest *r) {
    if (r->stmt) sqlite3_finalize(r->stmt);
    r->stmt = nullptr;
    r->state = OwRequest::Idle;
}

// Shared by JDB_OpenTable and JDB_OpenView. The handle is checked first, then name, environment
// and catalog, and the request is created after these have passed. A null cols means the object's
// full column list in catalog order.
int open_object(const char *func, JDB_HUSER user, const char *name, bool view, const JDB_COLREF *cols,
                uint16_t nCols, JDB_HREQUEST *out) {
    if (out) *out = nullptr;
    if (!out) return fail(func, "no place for the request handle");
    if (!live_has(user, Kind::User)) return fail(func, "unknown user handle");
    std::string n;
    if (!read_text(name, 10, &n)) return fail(func, "invalid object name");
    n = upper(n);
    if (env_lost(user->env, func)) return 0;
    const ObjectSpec *o = user->env->catalog.find(n);
    if (!o || o->isView != view) return fail(func, "no " + std::string(view ? "view " : "table ") + n);
    if (fault_fires(user->env, "open", n)) return fail(func, "injected fault open=" + n);
    auto *r = new OwRequest();
    r->user = user;
    r->obj = o;
    if (cols) {
        for (uint16_t i = 0; i < nCols; i++) {
            std::string t(cols[i].szTable, strnlen(cols[i].szTable, sizeof cols[i].szTable));
            std::string a(cols[i].szAlias, strnlen(cols[i].szAlias, sizeof cols[i].szAlias));
            int c = o->find(upper(trim_right(t)), upper(trim_right(a)));
            // A field whose strnlen equals its size has no terminator and is refused, even when
            // its text matches a column. The table name may be empty, in which case find() takes
            // the first column with that alias.
            if (c < 0 || t.size() == sizeof cols[i].szTable || a.size() == sizeof cols[i].szAlias) {
                delete r;
                return fail(func, "no column " + t + "." + a + " in " + n);
            }
            // A column listed twice gets two buffers; JDB_GetTableColInfo then finds the first.
            r->cols.push_back(c);
        }
    } else {
        for (size_t c = 0; c < o->columns.size(); c++) r->cols.push_back(static_cast<int>(c));
    }
    // Both vectors get their final size before the loop stores pointers to the buffers.
    r->values.resize(r->cols.size());
    r->infos.resize(r->cols.size());
    for (size_t i = 0; i < r->cols.size(); i++) {
        const Column &c = o->columns[r->cols[i]];
        r->values[i].assign(static_cast<size_t>(c.dd.length), 0);
        fill_colspec(c, &r->infos[i].spec);
        r->infos[i].bNull = 1;
        r->infos[i].lpValue = r->values[i].data();
    }
    r->serial = next_serial();
    user->requests.insert(r);
    live_add(r, Kind::Request);
    *out = r;
    trace(std::string(func) + " req=" + req_name(r) + " user=#" + std::to_string(user->serial) +
          " columns=" + std::to_string(r->cols.size()) + " -> 1");
    return 1;
}

// Tests liveness but not env_lost, so a request can still be closed after its environment is lost.
int close_object(const char *func, JDB_HREQUEST r, bool view) {
    if (!live_has(r, Kind::Request)) return fail(func, "unknown request handle");
    if (r->obj->isView != view)
        return fail(func, std::string("request ") + req_name(r) + " is a " + (view ? "table" : "view"));
    // Traced before closing, because req_name reads the request that close_request deletes.
    trace(std::string(func) + " req=" + req_name(r) + " -> 1");
    close_request(r);
    return 1;
}

// sel_of extracts the JDB_SELECT from the caller's entry type and check validates what that type
// adds, so the plain and X calls share this body. Replace mode with n = 0 removes the criteria.
template <typename Select>
int set_selection(const char *func, JDB_HREQUEST r, const Select *c, uint16_t n, int mode,
                  const JDB_SELECT &(*sel_of)(const Select &), bool (*check)(const Select &)) {
    if (!usable(func, r)) return 0;
    if (mode != JDEDB_SEL_REPLACE && mode != JDEDB_SEL_APPEND) return fail(func, "unknown selection mode");
    if (n > 0 && !c) return fail(func, "no criteria");
    if (fault_fires(r->user->env, "select", r->obj->name)) return fail(func, "injected fault select");
    // Terms are gathered here first, so that one bad entry fails the call with the request's
    // criteria unchanged.
    std::vector<Term> read;
    for (uint16_t i = 0; i < n; i++) {
        Term t;
        std::string why;
        if (!check(c[i])) return fail(func, "negative group number");
        if (!read_term(*r->obj, sel_of(c[i]), &t, &why)) return fail(func, why);
        read.push_back(t);
    }
    if (mode == JDEDB_SEL_REPLACE) r->terms.clear();
    r->terms.insert(r->terms.end(), read.begin(), read.end());
    // The prepared statement was built from the old terms; from here JDB_Fetch fails until
    // JDB_SelectKeyed has run again.
    reset_statement(r);
    trace(std::string(func) + " req=" + req_name(r) + " terms=" + std::to_string(n) + " mode=" +
          std::to_string(mode) + " [" + terms_text(*r->obj, read) + "] -> 1");
    return 1;
}

const JDB_SELECT &plain_sel(const JDB_SELECT &s) { return s; }
bool plain_ok(const JDB_SELECT &) { return true; }
const JDB_SELECT &x_sel(const JDB_SELECTX &s) { return s.sel; }
bool x_ok(const JDB_SELECTX &s) { return s.nGroup >= 0; }

// SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it copy the text, which is
// needed because the binds are locals of JDB_SelectKeyed and are gone when JDB_Fetch steps the
// statement.
bool bind_all(sqlite3_stmt *st, const std::vector<Bind> &binds) {
    for (size_t i = 0; i < binds.size(); i++) {
        int rc = binds[i].isText ? sqlite3_bind_text(st, static_cast<int>(i + 1), binds[i].text.c_str(),
                                                     static_cast<int>(binds[i].text.size()), SQLITE_TRANSIENT)
                                 : sqlite3_bind_int64(st, static_cast<int>(i + 1), binds[i].number);
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

bool check_keys(int16_t index, const void *keys, int16_t nKeys) { return index == 0 && !keys && nKeys == 0; }

// Fills a MATH_NUMERIC from a scaled integer without allocating (the fetch path).
void fill_number(int64_t v, int decimals, MATH_NUMERIC *m) {
    memset(m, 0, sizeof *m);
    // Negated as unsigned, because -v would overflow for the smallest int64_t.
    uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char tmp[24];
    int n = 0;
    // Digits come out lowest first and the next loop turns them round. For v = -1250 with 2
    // decimals tmp holds 0521, digits 1250, length 4 and sign '-', which stands for -12.50. The do
    // loop gives zero its one digit.
    do {
        tmp[n++] = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag);
    for (int i = 0; i < n; i++) m->digits[i] = tmp[n - 1 - i];
    m->decimals = static_cast<int16_t>(decimals);
    m->length = static_cast<int16_t>(n);
    m->sign = v < 0 ? '-' : 0;
}

// Statement column i is cols[i], as JDB_SelectKeyed writes the select list in that order. On
// false, the columns before the bad one already hold the new row.
bool fill_row(OwRequest *r) {
    for (size_t i = 0; i < r->cols.size(); i++) {
        const Column &c = r->obj->columns[r->cols[i]];
        char *buf = r->values[i].data();
        const int col = static_cast<int>(i);
        int type = sqlite3_column_type(r->stmt, col);
        if (type == SQLITE_NULL) {
            // A null column's buffer is zeroed; it still is when the last row had it null too.
            if (!r->infos[i].bNull) memset(buf, 0, r->values[i].size());
            r->infos[i].bNull = 1;
            continue;
        }
        r->infos[i].bNull = 0;
        switch (c.dd.type) {
        case OWTYPE_STRING:
        case OWTYPE_CHAR: {
            const unsigned char *t = sqlite3_column_text(r->stmt, col);
            // Asked after sqlite3_column_text, so that the byte count is that of the text form.
            size_t len = static_cast<size_t>(sqlite3_column_bytes(r->stmt, col));
            if (c.dd.type == OWTYPE_CHAR) {
                buf[0] = len ? static_cast<char>(t[0]) : ' ';
                break;
            }
            // The last byte is kept for the terminator and the rest is padded with blanks. In a
            // 5-byte buffer "AB" becomes AB, two blanks and a NUL, while "ABCDEF" is cut to ABCD
            // and a NUL.
            size_t room = r->values[i].size() - 1;
            if (len > room) len = room;
            memcpy(buf, t, len);
            memset(buf + len, ' ', room - len);
            buf[room] = 0;
            break;
        }
        case OWTYPE_MATH_NUMERIC:
            fill_number(sqlite3_column_int64(r->stmt, col), c.dd.decimals, reinterpret_cast<MATH_NUMERIC *>(buf));
            break;
        case OWTYPE_JDEDATE: {
            // Converted in a local and then copied, so a date that does not parse leaves the
            // buffer as it was.
            JDEDATE d{};
            if (!iso_to_date(reinterpret_cast<const char *>(sqlite3_column_text(r->stmt, col)), &d)) return false;
            memcpy(buf, &d, sizeof d);
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// The key columns follow the caller's sort as tie-breakers, so rows with equal sort values come in
// key order. With a descending sort on B and key A the clause is ORDER BY B DESC, A; without a
// sort it is the key alone.
std::string order_clause(OwRequest *r) {
    std::string sql;
    for (auto &[col, dir] : r->sort)
        sql += (sql.empty() ? " ORDER BY " : ", ") + quote_ident(r->obj->columns[col].sqlName) + (dir ? " DESC" : "");
    for (auto &k : r->obj->keySql) sql += (sql.empty() ? " ORDER BY " : ", ") + quote_ident(k);
    return sql;
}

}  // namespace

extern "C" {

int JDB_OpenTable(JDB_HUSER user, const char *table, int16_t index, const JDB_COLREF *cols, uint16_t nCols,
                  const char *reserved, JDB_HREQUEST *out) try {
    OW_API_GUARD;
    // out is cleared here as well, because these refusals return before open_object would do it.
    if (index != 0 || reserved) {
        if (out) *out = nullptr;
        return fail("JDB_OpenTable", "index and reserved must be 0");
    }
    return open_object("JDB_OpenTable", user, table, false, cols, nCols, out);
} catch (...) {
    return fail("JDB_OpenTable", "out of memory");
}

int JDB_OpenView(JDB_HUSER user, const char *view, const char *reserved, JDB_HREQUEST *out) try {
    OW_API_GUARD;
    if (reserved) {
        if (out) *out = nullptr;
        return fail("JDB_OpenView", "reserved must be 0");
    }
    return open_object("JDB_OpenView", user, view, true, nullptr, 0, out);
} catch (...) {
    return fail("JDB_OpenView", "out of memory");
}

int JDB_CloseTable(JDB_HREQUEST r) {
    OW_API_GUARD;
    return close_object("JDB_CloseTable", r, false);
}

int JDB_CloseView(JDB_HREQUEST r) {
    OW_API_GUARD;
    return close_object("JDB_CloseView", r, true);
}

int JDB_SetSelection(JDB_HREQUEST r, const JDB_SELECT *c, uint16_t n, int mode) try {
    OW_API_GUARD;
    return set_selection<JDB_SELECT>("JDB_SetSelection", r, c, n, mode, plain_sel, plain_ok);
} catch (...) {
    return fail("JDB_SetSelection", "out of memory");
}

int JDB_SetSelectionX(JDB_HREQUEST r, const JDB_SELECTX *c, uint16_t n, int mode) try {
    OW_API_GUARD;
    return set_selection<JDB_SELECTX>("JDB_SetSelectionX", r, c, n, mode, x_sel, x_ok);
} catch (...) {
    return fail("JDB_SetSelectionX", "out of memory");
}

// Replaces the whole sort, and n = 0 goes back to key order. Direction is 0 for ascending and 1
// for descending.
int JDB_SetSequencing(JDB_HREQUEST r, const JDB_SORT *s, uint16_t n, int mode) try {
    OW_API_GUARD;
    static const char *func = "JDB_SetSequencing";
    if (!usable(func, r)) return 0;
    if (mode != 0) return fail(func, "mode must be 0");
    if (n > 0 && !s) return fail(func, "no sort entries");
    if (fault_fires(r->user->env, "select", r->obj->name)) return fail(func, "injected fault select");
    // Built aside, so that a refused entry leaves the earlier sort and the running statement in
    // place.
    std::vector<std::pair<int, int>> sort;
    std::string text;
    for (uint16_t i = 0; i < n; i++) {
        std::string t(s[i].col.szTable, strnlen(s[i].col.szTable, sizeof s[i].col.szTable));
        std::string a(s[i].col.szAlias, strnlen(s[i].col.szAlias, sizeof s[i].col.szAlias));
        int c = r->obj->find(upper(trim_right(t)), upper(trim_right(a)));
        if (c < 0 || (s[i].nDirection != 0 && s[i].nDirection != 1))
            return fail(func, "invalid sort entry " + t + "." + a);
        sort.emplace_back(c, s[i].nDirection);
        text += (i ? ", " : "") + t + "." + a + (s[i].nDirection ? " DESC" : "");
    }
    r->sort = sort;
    reset_statement(r);
    trace(std::string(func) + " req=" + req_name(r) + " [" + text + "] -> 1");
    return 1;
} catch (...) {
    return fail("JDB_SetSequencing", "out of memory");
}

// Counts with a statement of its own, so the rows being fetched and the column buffers are not
// touched. The sort is left out since it cannot change a count. Failure is -1, because 0 is a
// valid count.
int32_t JDB_SelectKeyedGetCount(JDB_HREQUEST r, int16_t index, const void *keys, int16_t nKeys) try {
    OW_API_GUARD;
    static const char *func = "JDB_SelectKeyedGetCount";
    if (!usable(func, r)) return -1;
    if (!check_keys(index, keys, nKeys)) return fail(func, "index, keys and key count must be 0"), -1;
    if (fault_fires(r->user->env, "select", r->obj->name)) return fail(func, "injected fault select"), -1;
    std::string where;
    std::vector<Bind> binds;
    build_where(*r->obj, r->terms, &where, &binds);
    std::string sql = "SELECT count(*) FROM " + quote_ident(r->obj->name) + (where.empty() ? "" : " WHERE " + where);
    sqlite3_stmt *st = nullptr;
    int32_t count = -1;
    if (sqlite3_prepare_v2(r->user->env->db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && bind_all(st, binds) &&
        sqlite3_step(st) == SQLITE_ROW)
        count = static_cast<int32_t>(sqlite3_column_int64(st, 0));
    // Read before sqlite3_finalize, a further SQLite call that could replace the connection's
    // message.
    std::string err = sqlite3_errmsg(r->user->env->db);
    sqlite3_finalize(st);
    if (count < 0) return fail(func, "database error: " + err), -1;
    trace(std::string(func) + " req=" + req_name(r) + " count=" + std::to_string(count));
    return count;
} catch (...) {
    return fail("JDB_SelectKeyedGetCount", "out of memory"), -1;
}

int JDB_SelectKeyed(JDB_HREQUEST r, int16_t index, const void *keys, int16_t nKeys) try {
    OW_API_GUARD;
    static const char *func = "JDB_SelectKeyed";
    if (!usable(func, r)) return 0;
    if (!check_keys(index, keys, nKeys)) return fail(func, "index, keys and key count must be 0");
    if (fault_fires(r->user->env, "select", r->obj->name)) return fail(func, "injected fault select");
    // Dropped before the new statement is built, so that a failure below leaves the request Idle
    // rather than with its old rows.
    reset_statement(r);
    std::string where;
    std::vector<Bind> binds;
    build_where(*r->obj, r->terms, &where, &binds);
    std::string sql = "SELECT ";
    for (size_t i = 0; i < r->cols.size(); i++)
        sql += (i ? ", " : "") + quote_ident(r->obj->columns[r->cols[i]].sqlName);
    sql += " FROM " + quote_ident(r->obj->name) + (where.empty() ? "" : " WHERE " + where) + order_clause(r);
    if (sqlite3_prepare_v2(r->user->env->db, sql.c_str(), -1, &r->stmt, nullptr) != SQLITE_OK ||
        !bind_all(r->stmt, binds)) {
        std::string err = sqlite3_errmsg(r->user->env->db);
        reset_statement(r);
        return fail(func, "database error: " + err);
    }
    r->state = OwRequest::Selected;
    // Wipes the values of an earlier row. The statement has not been stepped yet; the first
    // JDB_Fetch reads the first row.
    clear_values(r);
    trace(std::string(func) + " req=" + req_name(r) + " -> 1");
    return 1;
} catch (...) {
    return fail("JDB_SelectKeyed", "out of memory");
}

// Returns 1 with the column buffers filled, JDEDB_NO_MORE_DATA at the end of the rows, and the
// result of fail() on an error.
int JDB_Fetch(JDB_HREQUEST r, void *row, int lock) {
    OW_API_GUARD;
    static const char *func = "JDB_Fetch";
    if (!usable(func, r)) return 0;
    if (row || lock != 0) return fail(func, "row buffer and lock must be 0");
    if (r->state == OwRequest::Idle) return fail(func, "nothing selected");
    // Stepping a finished SQLite statement again could run it from the first row, so the end is
    // remembered in state.
    if (r->state == OwRequest::Done) return JDEDB_NO_MORE_DATA;
    if (fault_fires(r->user->env, "fetch", r->obj->name)) return fail(func, "injected fault fetch");
    int rc = sqlite3_step(r->stmt);
    if (rc == SQLITE_DONE) {
        r->state = OwRequest::Done;
        clear_values(r);
        return JDEDB_NO_MORE_DATA;
    }
    if (rc != SQLITE_ROW) return fail(func, std::string("database error: ") + sqlite3_errmsg(r->user->env->db));
    if (!fill_row(r)) return fail(func, "a stored value cannot be read in its column's type");
    return 1;
}

// The pointer stays good until the request is closed, and later fetches change the values behind
// it. An empty table name gives the first requested column with that alias. Failures return null
// without calling fail().
JDB_COLINFO *JDB_GetTableColInfo(JDB_HREQUEST r, const JDB_COLREF *ref) {
    OW_API_GUARD;
    if (!live_has(r, Kind::Request) || !ref) return nullptr;
    size_t tn = strnlen(ref->szTable, sizeof ref->szTable), an = strnlen(ref->szAlias, sizeof ref->szAlias);
    if (tn == sizeof ref->szTable || an == sizeof ref->szAlias) return nullptr;
    std::string t = upper(trim_right(std::string(ref->szTable, tn)));
    std::string a = upper(trim_right(std::string(ref->szAlias, an)));
    for (size_t i = 0; i < r->cols.size(); i++) {
        const Column &c = r->obj->columns[r->cols[i]];
        if (c.alias == a && (t.empty() || c.table == t)) return &r->infos[i];
    }
    return nullptr;
}

// An unknown handle gives 0, with no message.
uint16_t JDB_GetNumColumns(JDB_HREQUEST r) {
    OW_API_GUARD;
    if (!live_has(r, Kind::Request)) return 0;
    return static_cast<uint16_t>(r->cols.size());
}

}  // extern "C"
