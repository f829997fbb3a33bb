// Statement text of the SQLite connector.  Names of tables, columns and
// indexes are always written as quoted identifiers; values never appear
// in the text: every value is a "?n" parameter bound by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nsqlite {

// Appends the name as a quoted identifier: "name", with every '"' doubled.
void append_identifier(std::string &sql, std::string_view name);
std::string quoted(std::string_view name);

// Names from a property such as FieldNames: separated by commas, blanks
// around each name dropped, empty entries left out.
std::vector<std::string> split_names(std::string_view list);

// An ordering term: "name", "name ASC" or "name DESC" (any letter case).
struct OrderTerm {
    std::string column;
    bool descending = false;
};
OrderTerm parse_order_term(std::string_view term);

// The comparison a key field asks for through its modifier flags
// (0x1000 greater, 0x2000 less, 0x4000 strict / not):
//   none "="   0x4000 "<>"   0x1000 ">="   0x1000|0x4000 ">"
//   0x2000 "<="   0x2000|0x4000 "<"
const char *key_operator(uint32_t fieldFlags);

// One term of a WHERE clause over a key column.  With nullValue the value
// is NULL: "=" becomes IS NULL and "<>" IS NOT NULL without a parameter;
// the ordering comparisons still take one (bound NULL, they match nothing).
struct KeyTerm {
    std::string column;
    const char *op = "=";
    bool nullValue = false;
};
bool key_takes_parameter(const KeyTerm &key);

struct SelectQuery {
    std::string_view table;
    std::vector<std::string> columns;  // empty: every column
    std::vector<KeyTerm> keys;         // parameters ?1 .. ?n for those that take one
    std::string_view condition;        // SQL of the client's own, ANDed
    std::vector<OrderTerm> order;
    std::string_view index;            // INDEXED BY
    bool limit = false;                // LIMIT ?(keys + 1)
};
std::string build_select(const SelectQuery &query);

// INSERT INTO "t" ("a", "b") VALUES (?1, ?2)
std::string build_insert(std::string_view table, const std::vector<std::string> &columns);
// UPDATE "t" SET "a" = ?1, "b" = ?2 WHERE "k" IS ?3
std::string build_update(std::string_view table, const std::vector<std::string> &columns,
                         const std::vector<std::string> &keys);
// DELETE FROM "t" WHERE "k" IS ?1 AND ...
std::string build_delete(std::string_view table, const std::vector<std::string> &keys);

// A column of a new table.
struct ColumnDefinition {
    std::string name;
    std::string declaration;
    bool key = false;
};
// CREATE TABLE "t" ("a" INTEGER, ..., PRIMARY KEY ("a"))
std::string build_create_table(std::string_view table, const std::vector<ColumnDefinition> &columns);
// CREATE [UNIQUE] INDEX "i" ON "t" ("a", "b")
std::string build_create_index(std::string_view index, std::string_view table,
                               const std::vector<std::string> &columns, bool unique);

// True when two identifiers name the same object: SQLite folds ASCII
// letters only.
bool same_identifier(std::string_view a, std::string_view b);

}  // namespace nsqlite
