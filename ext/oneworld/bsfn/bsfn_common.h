// What the business functions share: the call context with its error list,
// reading and writing parameter structure members by their member tables,
// and small database helpers. Every member is read with its size as bound.
#ifndef OW_BSFN_COMMON_H
#define OW_BSFN_COMMON_H

#include <cstdint>
#include <string>
#include <vector>

#include "krnl_internal.h"
#include "ow_bsfn.h"

namespace ow {

// One business function call.
struct BsfnCall {
    OwEnv *env = nullptr;
    JDE_ERRLIST *errors = nullptr;
    std::string action, job;  // for the trace
    sqlite3 *db() const { return env->db; }
    void error(const std::string &ddItem, const std::string &text, int level = 2);
    bool failed() const;      // an error record (level 2) was added
    int result() const;       // ER_ERROR, ER_WARNING or ER_SUCCESS from the list
};

using BsfnFunction = int (*)(BsfnCall &, uint8_t *params);

// The registry: null for an unknown name.
BsfnFunction find_bsfn(const std::string &name);

// ---- Members ----

const OW_MEMBER *member(const OW_STRUCT_INFO &s, const char *name);
const OW_MEMBER *member_by_column(const OW_STRUCT_INFO &s, const std::string &table, const std::string &alias);
const OW_STRUCT_INFO &struct_info(const char *name);

// A member whose bytes are all zero is "not given" (so is a MATH_NUMERIC of
// length 0 and a 0/0/0 date).
bool given(const uint8_t *p, const OW_MEMBER &m);

// A member's value as it would be stored in its column; false (with an error
// record "Invalid parameter <member>") when it cannot be read in that type.
// decimals: the column's data dictionary decimals for MATH_NUMERIC members.
bool read_member(BsfnCall &call, const uint8_t *p, const OW_MEMBER &m, int decimals, Bind *out);
std::string member_text(const uint8_t *p, const OW_MEMBER &m);  // trimmed; "" when unterminated
char member_char(const uint8_t *p, const OW_MEMBER &m);
void set_text(uint8_t *p, const OW_MEMBER &m, const std::string &text);
void set_number(uint8_t *p, const OW_MEMBER &m, int64_t scaled, int decimals);
// The member as a scaled integer at the given decimals; false when not given or malformed.
bool member_number(const uint8_t *p, const OW_MEMBER &m, int decimals, int64_t *out);

// Checks the members the connector sets: the action among `actions`, literal
// flags, a non-blank computer name. Adds "Invalid parameter <member>" records.
struct Flag { const char *member; char value; };
bool check_parms(BsfnCall &call, const OW_STRUCT_INFO &s, const uint8_t *p, const char *actions,
                 const std::vector<Flag> &flags, bool computerName);

// ---- Rows ----

// Column values of the given members of `s` that belong to `table`
// (every one read and checked; false after an error record).
struct ColumnValues {
    std::vector<std::string> names;
    std::vector<Bind> values;
    void set(const std::string &name, const Bind &v);
    const Bind *get(const std::string &name) const;
};
bool collect(BsfnCall &call, const OW_STRUCT_INFO &s, const uint8_t *p, const std::string &table, ColumnValues *out);

Bind text_value(const std::string &t);
Bind int_value(int64_t v);
int dd_decimals(BsfnCall &call, const std::string &alias);

// SQL with ?NNN parameters; answers the first column of the first row as text
// ("" and false when there is none). Errors add a record.
bool query1(BsfnCall &call, const std::string &sql, const std::vector<Bind> &binds, std::string *out = nullptr);
bool exec_sql(BsfnCall &call, const std::string &sql, const std::vector<Bind> &binds);
bool insert_row(BsfnCall &call, const std::string &table, const ColumnValues &v);
// Updates the non-key columns of v in the row whose key columns hold key.
bool update_row(BsfnCall &call, const std::string &table, const ColumnValues &v, const ColumnValues &key);
bool next_number(BsfnCall &call, const char *kind, int64_t *out);
std::string today_iso();

// ---- The registered functions (one file per module) ----

int F4311FSBeginDoc(BsfnCall &, uint8_t *);
int F4311EditLine(BsfnCall &, uint8_t *);
int F4311EndDoc(BsfnCall &, uint8_t *);
int F4311ClearWorkFiles(BsfnCall &, uint8_t *);
int F4211FSBeginDoc(BsfnCall &, uint8_t *);
int F4211FSEditLine(BsfnCall &, uint8_t *);
int F4211FSEndDoc(BsfnCall &, uint8_t *);
int F4211ClearWorkFile(BsfnCall &, uint8_t *);
int AddressBookMasterMBF(BsfnCall &, uint8_t *);
int UpdateOrderAddress(BsfnCall &, uint8_t *);
int DeleteOrderAddress(BsfnCall &, uint8_t *);
int VerifyAndGetItemMaster(BsfnCall &, uint8_t *);

}  // namespace ow

#endif
