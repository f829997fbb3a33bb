// Member access, error records and row helpers of the business functions.
#include "bsfn_common.h"

#include <cstring>

#include "mn_text.h"

namespace ow {

// Keeps the error list of a business function call and moves values between raw parameter
// structures, column values and SQLite rows. A member table gives the offset, size and type by
// which bytes are read; collect turns the given members of one table into ColumnValues, which
// insert_row and update_row turn into SQL with numbered parameters. Failures are added as records
// to the error list, from which failed and result derive the outcome, so callers can run several
// checks before they stop.
void BsfnCall::error(const std::string &ddItem, const std::string &text, int level) {
    if (!errors) return;
    // The result goes to a separate pointer because a failed realloc leaves the old block valid:
    // the list then stays as it was and the new record is dropped.
    auto *grown = static_cast<JDE_ERROR_RECORD *>(
        realloc(errors->lpRecords, sizeof(JDE_ERROR_RECORD) * static_cast<size_t>(errors->nCount + 1)));
    if (!grown) return;
    errors->lpRecords = grown;
    JDE_ERROR_RECORD &r = grown[errors->nCount++];
    memset(&r, 0, sizeof r);
    snprintf(r.szDDItem, sizeof r.szDDItem, "%s", ddItem.c_str());
    snprintf(r.szText, sizeof r.szText, "%s", text.c_str());
    r.nLevel = level;
}

bool BsfnCall::failed() const {
    // Records below level 2 are passed over, so a call with nothing but warnings has not failed. A
    // null list answers false.
    for (int32_t i = 0; errors && i < errors->nCount; i++)
        if (errors->lpRecords[i].nLevel >= 2) return true;
    return false;
}

int BsfnCall::result() const {
    if (failed()) return ER_ERROR;
    return errors && errors->nCount > 0 ? ER_WARNING : ER_SUCCESS;
}

const OW_MEMBER *member(const OW_STRUCT_INFO &s, const char *name) {
    for (size_t i = 0; i < s.nMembers; i++)
        if (strcmp(s.members[i].name, name) == 0) return &s.members[i];
    return nullptr;
}

const OW_MEMBER *member_by_column(const OW_STRUCT_INFO &s, const std::string &table, const std::string &alias) {
    for (size_t i = 0; i < s.nMembers; i++)
        if (table == s.members[i].table && alias == s.members[i].alias) return &s.members[i];
    return nullptr;
}

const OW_STRUCT_INFO &struct_info(const char *name) {
    for (const OW_STRUCT_INFO &s : OW_BSFN_STRUCTS)
        if (strcmp(s.name, name) == 0) return s;
    abort();  // a name from our own code: cannot happen
}

bool given(const uint8_t *p, const OW_MEMBER &m) {
    const uint8_t *b = p + m.place;
    if (m.owType == OWTYPE_MATH_NUMERIC) {
        // Copied out first because its place in the byte buffer need not be aligned for the type.
        // Length alone decides, whatever the other bytes hold.
        MATH_NUMERIC n;
        memcpy(&n, b, sizeof n);
        return n.length != 0;
    }
    // One nonzero byte is enough, so a text of blanks counts as given even though member_text
    // trims it to an empty string.
    for (int i = 0; i < m.size; i++)
        if (b[i]) return true;
    return false;
}

std::string member_text(const uint8_t *p, const OW_MEMBER &m) {
    const char *b = reinterpret_cast<const char *>(p + m.place);
    if (m.owType == OWTYPE_CHAR) return b[0] && b[0] != ' ' ? std::string(1, b[0]) : std::string();
    size_t n = strnlen(b, static_cast<size_t>(m.size));
    if (n == static_cast<size_t>(m.size)) return std::string();
    return trim_right(std::string(b, n));
}

char member_char(const uint8_t *p, const OW_MEMBER &m) { return static_cast<char>(p[m.place]); }

bool member_number(const uint8_t *p, const OW_MEMBER &m, int decimals, int64_t *out) {
    if (m.owType != OWTYPE_MATH_NUMERIC || !given(p, m)) return false;
    MATH_NUMERIC n;
    memcpy(&n, p + m.place, sizeof n);
    return mn_to_scaled(&n, decimals, out);
}

bool read_member(BsfnCall &call, const uint8_t *p, const OW_MEMBER &m, int decimals, Bind *out) {
    const uint8_t *b = p + m.place;
    bool ok = true;
    switch (m.owType) {
    case OWTYPE_CHAR:
        *out = text_value(member_text(p, m));
        break;
    case OWTYPE_STRING:
        // member_text answers an empty string for an unterminated field, so this check tells that
        // case from a blank one. A field of size 4 holding ABCD gives strnlen 4, which is not
        // below 4, and is refused.
        ok = strnlen(reinterpret_cast<const char *>(b), static_cast<size_t>(m.size)) < static_cast<size_t>(m.size);
        *out = text_value(member_text(p, m));
        break;
    case OWTYPE_MATH_NUMERIC: {
        MATH_NUMERIC n;
        memcpy(&n, b, sizeof n);
        *out = int_value(0);
        ok = mn_to_scaled(&n, decimals, &out->number);
        break;
    }
    case OWTYPE_JDEDATE: {
        JDEDATE d;
        memcpy(&d, b, sizeof d);
        *out = text_value("");
        ok = date_to_iso(&d, &out->text);
        break;
    }
    default:
        ok = false;
    }
    if (!ok) call.error(*m.alias ? m.alias : "PARM", std::string("Invalid parameter ") + m.name);
    return ok;
}

void set_text(uint8_t *p, const OW_MEMBER &m, const std::string &text) {
    char *b = reinterpret_cast<char *>(p + m.place);
    if (m.owType == OWTYPE_CHAR) {
        b[0] = text.empty() ? ' ' : text[0];
        return;
    }
    memset(b, 0, static_cast<size_t>(m.size));
    // At most size - 1 bytes are copied into the cleared field, so the last byte stays zero and
    // ends the text. With size 4, ABCDE is stored as ABC.
    memcpy(b, text.data(), std::min(text.size(), static_cast<size_t>(m.size - 1)));
}

void set_number(uint8_t *p, const OW_MEMBER &m, int64_t scaled, int decimals) {
    MATH_NUMERIC n;
    scaled_to_mn(scaled, decimals, &n);
    memcpy(p + m.place, &n, sizeof n);
}

bool check_parms(BsfnCall &call, const OW_STRUCT_INFO &s, const uint8_t *p, const char *actions,
                 const std::vector<Flag> &flags, bool computerName) {
    bool ok = true;
    auto bad = [&](const char *name) {
        call.error("PARM", std::string("Invalid parameter ") + name);
        ok = false;
    };
    if (actions) {
        const OW_MEMBER *a = member(s, "actionCode");
        char c = member_char(p, *a);
        // strchr also finds the terminating zero of its string, so a zero action must be ruled out
        // first or it would pass.
        if (!c || !strchr(actions, c)) bad("actionCode");
        call.action = std::string(1, c ? c : '?');
    }
    for (const Flag &f : flags)
        if (member_char(p, *member(s, f.member)) != f.value) bad(f.member);
    if (computerName) {
        const OW_MEMBER *m = member(s, "computerName");
        if (member_text(p, *m).empty()) bad("computerName");
    }
    return ok;
}

void ColumnValues::set(const std::string &name, const Bind &v) {
    // Replacing in place keeps names unique and the two vectors in step; new names go to the end.
    // The SQL builders and address_key rely on that order.
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] == name) {
            values[i] = v;
            return;
        }
    names.push_back(name);
    values.push_back(v);
}

// The pointer leads into values, so a later set that adds a column may move the storage and leave
// it dangling; fetch it again after such a call.
const Bind *ColumnValues::get(const std::string &name) const {
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] == name) return &values[i];
    return nullptr;
}

int dd_decimals(BsfnCall &call, const std::string &alias) {
    auto it = call.env->catalog.dd.find(alias);
    return it == call.env->catalog.dd.end() ? 0 : it->second.decimals;
}

bool collect(BsfnCall &call, const OW_STRUCT_INFO &s, const uint8_t *p, const std::string &table,
             ColumnValues *out) {
    bool ok = true;
    for (size_t i = 0; i < s.nMembers; i++) {
        const OW_MEMBER &m = s.members[i];
        // Members not given are left out altogether, so a caller can tell absent from blank, and
        // update_row leaves their columns alone.
        if (table != m.table || !given(p, m)) continue;
        Bind v;
        // A bad member does not end the loop, so the others are still checked and reported. If two
        // members name the same column, the later one wins.
        if (read_member(call, p, m, dd_decimals(call, m.alias), &v))
            out->set(m.alias, v);
        else
            ok = false;
    }
    return ok;
}

Bind text_value(const std::string &t) {
    Bind b;
    b.isText = true;
    b.text = t;
    return b;
}

Bind int_value(int64_t v) {
    Bind b;
    b.isText = false;
    b.number = v;
    return b;
}

namespace {

// The caller owns the statement and must finalize it; null means the preparation failed and was
// reported here.
sqlite3_stmt *prepare(BsfnCall &call, const std::string &sql, const std::vector<Bind> &binds) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(call.db(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        call.error("SQL", std::string("Database error: ") + sqlite3_errmsg(call.db()));
        return nullptr;
    }
    for (size_t i = 0; i < binds.size(); i++) {
        int idx = static_cast<int>(i + 1);
        if (binds[i].isText)
            sqlite3_bind_text(st, idx, binds[i].text.c_str(), static_cast<int>(binds[i].text.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(st, idx, binds[i].number);
    }
    return st;
}

}  // namespace

bool query1(BsfnCall &call, const std::string &sql, const std::vector<Bind> &binds, std::string *out) {
    sqlite3_stmt *st = prepare(call, sql, binds);
    if (!st) return false;
    int rc = sqlite3_step(st);
    bool row = rc == SQLITE_ROW;
    if (row && out) {
        const unsigned char *t = sqlite3_column_text(st, 0);
        *out = t ? reinterpret_cast<const char *>(t) : "";
    } else if (out) {
        out->clear();
    }
    // Finding no row is not an error: the answer is false without a record, and callers word their
    // own message.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        call.error("SQL", std::string("Database error: ") + sqlite3_errmsg(call.db()));
    sqlite3_finalize(st);
    return row;
}

bool exec_sql(BsfnCall &call, const std::string &sql, const std::vector<Bind> &binds) {
    sqlite3_stmt *st = prepare(call, sql, binds);
    if (!st) return false;
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        call.error("SQL", std::string("Database error: ") + sqlite3_errmsg(call.db()));
    sqlite3_finalize(st);
    // A change that matches no rows also ends with SQLITE_DONE and counts as success, so callers
    // that care look for the row first.
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

bool insert_row(BsfnCall &call, const std::string &table, const ColumnValues &v) {
    std::string cols, params;
    for (size_t i = 0; i < v.names.size(); i++) {
        cols += (i ? ", " : "") + quote_ident(v.names[i]);
        // Parameters are numbered from 1 in column order to match v.values: DOCO and DCTO give
        // VALUES(?1, ?2).
        params += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    return exec_sql(call, "INSERT INTO " + quote_ident(table) + "(" + cols + ") VALUES(" + params + ")", v.values);
}

bool update_row(BsfnCall &call, const std::string &table, const ColumnValues &v, const ColumnValues &key) {
    std::string set, where;
    std::vector<Bind> binds;
    for (size_t i = 0; i < v.names.size(); i++) {
        // Key columns are skipped, so parameter numbers come from binds.size() and not from i.
        // With v holding DOCO and AN8 and a key of DOCO and DCTO, AN8 gets ?1 and the key parts
        // get ?2 and ?3.
        if (key.get(v.names[i])) continue;
        binds.push_back(v.values[i]);
        set += (set.empty() ? "" : ", ") + quote_ident(v.names[i]) + " = ?" + std::to_string(binds.size());
    }
    // With nothing to set besides the key, the SET list would be empty and the SQL invalid, so
    // this counts as done.
    if (set.empty()) return true;
    for (size_t i = 0; i < key.names.size(); i++) {
        binds.push_back(key.values[i]);
        where += (where.empty() ? "" : " AND ") + quote_ident(key.names[i]) + " = ?" + std::to_string(binds.size());
    }
    return exec_sql(call, "UPDATE " + quote_ident(table) + " SET " + set + " WHERE " + where, binds);
}

bool next_number(BsfnCall &call, const char *kind, int64_t *out) {
    std::string v;
    // Adding and reading happen in one statement, so no other call can read the same value in
    // between. With NEXT at 100 the row becomes 101 and the caller gets 100.
    if (!query1(call, "UPDATE OWS_NEXTNUM SET NEXT = NEXT + 1 WHERE KIND = ?1 RETURNING NEXT - 1",
                {text_value(kind)}, &v)) {
        if (!call.failed()) call.error("PARM", std::string("No next number of kind ") + kind);
        return false;
    }
    *out = strtoll(v.c_str(), nullptr, 10);
    return true;
}

std::string today_iso() {
    JDEDATE d;
    JDEDATEToday(&d);
    std::string iso;
    date_to_iso(&d, &iso);
    return iso;
}

}  // namespace ow
