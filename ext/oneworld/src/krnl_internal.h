// Internals of libjdekrnl shared by its source files.
#ifndef OW_KRNL_INTERNAL_H
#define OW_KRNL_INTERNAL_H

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "jdekrnl.h"

extern "C" {
extern const char ow_sql_metadata[];
extern const char ow_sql_seed[];
}

namespace ow {

// ---- Metadata of one environment (read from the OWS_* tables at sign-on) ----

struct DDItem {
    int type = 0, length = 0, decimals = 0;
    std::string longName;
};

struct Column {
    std::string table, alias;  // OneWorld identity
    std::string sqlName;       // SQL column: the alias in a table, TABLE_ALIAS in a view
    std::string name;          // prefix + alias
    DDItem dd;
};

struct ObjectSpec {
    std::string name;
    bool isView = false;
    std::string prefix;               // tables only
    std::vector<Column> columns;      // layout order
    std::vector<std::string> keySql;  // order of index 0 (a view: its detail table's key)
    // -1 when the object has no such column.
    int find(const std::string &table, const std::string &alias) const;
};

struct Catalog {
    std::map<std::string, DDItem> dd;
    std::map<std::string, ObjectSpec> objects;
    const ObjectSpec *find(const std::string &name) const;
};

// Reads the metadata of an open database; false with a reason on failure.
bool load_catalog(sqlite3 *db, Catalog *out, std::string *why);

// ---- Faults ----

struct Fault {
    std::string point, arg;
    long skip = 0, count = 1;  // count -1: for ever
};
std::vector<Fault> parse_faults(const std::string &text);

// ---- Live objects ----

struct OwEnvImpl;

enum class Kind { Env, User, Request, TableSpecs, BobSpecs, Call, BfEnv, ErrList };

std::recursive_mutex &api_lock();
void live_add(const void *p, Kind k);
bool live_has(const void *p, Kind k);
void live_remove(const void *p);
int live_count();
int next_serial();

// ---- Trace and last error ----

void trace(const std::string &line);
// Records the reason of a failed call (trace and OWSI_LastError); returns 0.
int fail(const std::string &func, const std::string &why);
std::string &last_error();

// ---- Text helpers ----

// Reads a NUL-terminated text of at most max bytes; false when null or longer.
bool read_text(const char *s, size_t max, std::string *out);
std::string upper(std::string s);
std::string quote_ident(const std::string &name);
std::string trim_right(const std::string &s);

// Passwords as OWS_USER stores them (salted, iterated SHA-256).
std::string sha256_hex(const std::string &data);
bool password_matches(const std::string &stored, const std::string &password);

}  // namespace ow

// ---- Handles ----

struct OwEnv {
    int serial = 0;
    std::string name, path;
    sqlite3 *db = nullptr;
    bool lost = false;
    std::string user;  // signed-on user, upper case
    ow::Catalog catalog;
    std::set<OwUser *> users;
    std::vector<ow::Fault> dbFaults;  // armed from OWS_FAULT
    int dataVersion = -1;
    sqlite3_stmt *dataVersionStmt = nullptr;  // PRAGMA data_version, kept: it runs on every call
};

struct OwUser {
    int serial = 0;
    OwEnv *env = nullptr;
    std::string app;
    std::set<OwRequest *> requests;
};

namespace ow {

// A term of a selection, read and checked when it was set.
struct Term {
    int column = 0;  // index into the object's columns
    int cmp = 0, andOr = 0;
    enum { Text, Integer, Null } kind = Text;
    std::string text;  // Text: the value (also an ISO date)
    int64_t number = 0;
};

// Reads one criterion against an object; false with a reason.
bool read_term(const ObjectSpec &obj, const JDB_SELECT &sel, Term *out, std::string *why);
// The WHERE clause (without the keyword; empty for no terms) with ?NNN placeholders
// numbered from 1, and the values to bind in that order.
struct Bind {
    bool isText = true;
    std::string text;
    int64_t number = 0;
};
void build_where(const ObjectSpec &obj, const std::vector<Term> &terms, std::string *sql, std::vector<Bind> *binds);
// Criteria as trace text: F4311.NXTR <> '999' AND F4311.LITM <> ''.
std::string terms_text(const ObjectSpec &obj, const std::vector<Term> &terms);

// Scaled integer of a MATH_NUMERIC at the given decimals; false when malformed,
// too precise or outside int64.
bool mn_to_scaled(const MATH_NUMERIC *m, int decimals, int64_t *out);
void scaled_to_mn(int64_t v, int decimals, MATH_NUMERIC *m);
// ISO text of a date; false when invalid. Null dates are handled by callers.
bool date_to_iso(const JDEDATE *d, std::string *out);
bool iso_to_date(const char *iso, JDEDATE *d);

// Fault check for an environment: true when the point (with its object) fires now.
// An argument "OBJ:extra" matches OBJ; argOut receives the whole argument.
bool fault_fires(OwEnv *env, const std::string &point, const std::string &object, std::string *argOut = nullptr);
// Closes the environment's database when the lost fault fires; true when lost.
bool env_lost(OwEnv *env, const std::string &func);

// Frees a user and its requests (requests left open are traced as leaks).
void free_user(OwUser *u);
void close_request(OwRequest *r);
void fill_colspec(const Column &c, JDB_COLSPEC *s);

}  // namespace ow

#define OW_API_GUARD std::lock_guard<std::recursive_mutex> ow_guard_(ow::api_lock())

#endif
