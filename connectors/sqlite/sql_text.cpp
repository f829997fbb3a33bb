// Statement text (see sql_text.h).
#include "sql_text.h"

#include "gwapi.h"

namespace nsqlite {
namespace {

inline bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Changes only a to z, whatever the locale; the bytes of a multi-byte UTF-8 character pass through
// unchanged.
inline char fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

void append_list(std::string &sql, const std::vector<std::string> &names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) sql += ", ";
        append_identifier(sql, names[i]);
    }
}

// Parameters are numbered explicitly, so the caller can bind by position without parsing the text.
void append_parameter(std::string &sql, std::size_t number) {
    sql += '?';
    sql += std::to_string(number);
}

// "a" IS ?n AND "b" IS ?n+1 ...: IS, so that a null key matches a null.
void append_key_match(std::string &sql, const std::vector<std::string> &keys, std::size_t first) {
    sql += " WHERE ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i) sql += " AND ";
        append_identifier(sql, keys[i]);
        sql += " IS ";
        append_parameter(sql, first + i);
    }
}

}  // namespace

void append_identifier(std::string &sql, std::string_view name) {
    sql += '"';
    for (char c : name) {
        // A quote inside the name is written twice, so a"b becomes "a""b" and cannot end the
        // identifier early.
        if (c == '"') sql += '"';
        sql += c;
    }
    sql += '"';
}

std::string quoted(std::string_view name) {
    std::string out;
    append_identifier(out, name);
    return out;
}

// The text " a, ,b," gives a and b: each part is trimmed, and the empty ones between or after
// commas are dropped.
std::vector<std::string> split_names(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view part = trim(list.substr(0, comma));
        if (!part.empty()) names.emplace_back(part);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return names;
}

// Only the last word can be a direction. "unit price DESC" gives the column unit price,
// descending, while "unit price" stays whole because price is neither ASC nor DESC. A lone "desc"
// has no blank before it and is taken as a column name.
OrderTerm parse_order_term(std::string_view term) {
    OrderTerm out;
    term = trim(term);
    const auto space = term.find_last_of(" \t");
    if (space != std::string_view::npos) {
        const std::string_view word = term.substr(space + 1);
        if (same_identifier(word, "DESC") || same_identifier(word, "ASC")) {
            out.descending = same_identifier(word, "DESC");
            term = trim(term.substr(0, space));
        }
    }
    out.column = std::string(term);
    return out;
}

// The greater flag is tested first, so it wins when both direction flags are set.
const char *key_operator(uint32_t flags) {
    const bool greater = flags & GWFIELDF_KEYMOD1;
    const bool less = flags & GWFIELDF_KEYMOD2;
    const bool strict = flags & GWFIELDF_KEYMOD3;
    if (greater) return strict ? ">" : ">=";
    if (less) return strict ? "<" : "<=";
    return strict ? "<>" : "=";
}

// Used by build_select when it writes the text and by the code that collects the values. Both must
// decide alike, or the values would be bound to the wrong numbers.
bool key_takes_parameter(const KeyTerm &key) {
    const std::string_view op = key.op;
    return !(key.nullValue && (op == "=" || op == "<>"));
}

std::string build_select(const SelectQuery &query) {
    std::string sql = "SELECT ";
    if (query.columns.empty()) sql += '*';
    else append_list(sql, query.columns);
    sql += " FROM ";
    append_identifier(sql, query.table);
    if (!query.index.empty()) {
        sql += " INDEXED BY ";
        append_identifier(sql, query.index);
    }
    // Counts parameters written, not keys. With a null "a" and a set "b", both compared with "=",
    // plus a limit, the text ends in WHERE "a" IS NULL AND "b" = ?1 LIMIT ?2.
    std::size_t parameter = 0;
    bool where = false;
    // The first term of either kind opens the WHERE clause and later ones are joined with AND, so
    // a condition works with or without keys.
    auto conjunction = [&] {
        sql += where ? " AND " : " WHERE ";
        where = true;
    };
    for (const KeyTerm &key : query.keys) {
        conjunction();
        append_identifier(sql, key.column);
        if (!key_takes_parameter(key)) {
            sql += std::string_view(key.op) == "=" ? " IS NULL" : " IS NOT NULL";
        } else {
            sql += ' ';
            sql += key.op;
            sql += ' ';
            append_parameter(sql, ++parameter);
        }
    }
    if (!trim(query.condition).empty()) {
        conjunction();
        // The parentheses keep an OR in the condition from weakening the key terms: "k" = ?1 AND
        // (x OR y).
        sql += '(';
        sql += query.condition;
        sql += ')';
    }
    if (!query.order.empty()) {
        sql += " ORDER BY ";
        for (std::size_t i = 0; i < query.order.size(); ++i) {
            if (i) sql += ", ";
            append_identifier(sql, query.order[i].column);
            if (query.order[i].descending) sql += " DESC";
        }
    }
    if (query.limit) {
        sql += " LIMIT ";
        append_parameter(sql, ++parameter);
    }
    return sql;
}

std::string build_insert(std::string_view table, const std::vector<std::string> &columns) {
    std::string sql = "INSERT INTO ";
    append_identifier(sql, table);
    sql += " (";
    append_list(sql, columns);
    sql += ") VALUES (";
    // Column i takes parameter i + 1, so values are bound in the order of the column list.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        append_parameter(sql, i + 1);
    }
    sql += ')';
    return sql;
}

std::string build_update(std::string_view table, const std::vector<std::string> &columns,
                         const std::vector<std::string> &keys) {
    std::string sql = "UPDATE ";
    append_identifier(sql, table);
    sql += " SET ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        append_identifier(sql, columns[i]);
        sql += " = ";
        append_parameter(sql, i + 1);
    }
    // The key parameters follow those of the new values: with two columns and one key, the values
    // are ?1 and ?2 and the key is ?3.
    append_key_match(sql, keys, columns.size() + 1);
    return sql;
}

std::string build_delete(std::string_view table, const std::vector<std::string> &keys) {
    std::string sql = "DELETE FROM ";
    append_identifier(sql, table);
    // There are no other values in this statement, so the keys start at ?1.
    append_key_match(sql, keys, 1);
    return sql;
}

std::string build_create_table(std::string_view table, const std::vector<ColumnDefinition> &columns) {
    std::string sql = "CREATE TABLE ";
    append_identifier(sql, table);
    sql += " (";
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        append_identifier(sql, columns[i].name);
        sql += ' ';
        // The declaration goes in as plain SQL, since a type such as DECIMAL(10,2) cannot be
        // quoted like a name.
        sql += columns[i].declaration;
        if (columns[i].key) keys.push_back(columns[i].name);
    }
    // The key is a clause of the table and not of a column, so it can span several columns, in the
    // order they are defined. A single key column declared INTEGER becomes SQLite's rowid.
    if (!keys.empty()) {
        sql += ", PRIMARY KEY (";
        append_list(sql, keys);
        sql += ')';
    }
    sql += ')';
    return sql;
}

std::string build_create_index(std::string_view index, std::string_view table,
                               const std::vector<std::string> &columns, bool unique) {
    std::string sql = unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    append_identifier(sql, index);
    sql += " ON ";
    append_identifier(sql, table);
    sql += " (";
    append_list(sql, columns);
    sql += ')';
    return sql;
}

bool same_identifier(std::string_view a, std::string_view b) {
    // Folding never changes the length, so names of different size cannot match, and the loop may
    // index both with i.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

}  // namespace nsqlite
