// Environments (one SQLite database each), users and sign-on, and faults.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "krnl_internal.h"

namespace ow {

namespace {

// These limits are passed to read_text and do not count the terminating NUL.
constexpr size_t kMaxEnvName = 10;
constexpr size_t kMaxUser = 10;
constexpr size_t kMaxPassword = 64;

bool make_dirs(const std::string &path) {
    // Starting at 1 skips the leading slash of an absolute path. For /a/b the loop creates /a and
    // then /a/b, and a directory that already exists is accepted.
    for (size_t i = 1; i <= path.size(); i++) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST is also reported when a plain file has the name, so the final path is checked to be a
    // directory.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first variable that is set and not empty wins; an empty one counts as unset. The last
// fallback includes the user id so that users do not share a directory.
std::string home_dir() {
    if (const char *h = getenv("OW_STANDIN_HOME"); h && *h) return h;
    if (const char *x = getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/ow-standin";
    if (const char *h = getenv("HOME"); h && *h) return std::string(h) + "/.local/share/ow-standin";
    return "/tmp/ow-standin-" + std::to_string(getuid());
}

// Only [A-Za-z0-9_], 1-10 characters, folded to upper case, ever reaches a path.
bool env_name(const char *text, std::string *out) {
    std::string s;
    // Because of the folding below, dv7333 and DV7333 name the same environment and the same file.
    if (!read_text(text, kMaxEnvName, &s) || s.empty()) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    *out = upper(s);
    return true;
}

// Runs a whole script of statements and stops at the first error. SQLite allocates the message, so
// it has to be released with sqlite3_free, which accepts null.
bool exec(sqlite3 *db, const char *sql, std::string *why) {
    char *msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    *why = msg ? msg : "SQL error";
    sqlite3_free(msg);
    return false;
}

// Numbers are stored as scaled integers and dates as ISO text. Both may be NULL, while text
// columns hold '' instead, so text comparisons need no null handling.
std::string column_type(const DDItem &dd) {
    if (dd.type == OWTYPE_MATH_NUMERIC) return "INTEGER";
    if (dd.type == OWTYPE_JDEDATE) return "TEXT";
    return "TEXT NOT NULL DEFAULT ''";
}

// Creates the data tables and views that the layout rows describe.
bool create_objects(sqlite3 *db, std::string *why) {
    // The catalog is read through the same connection, which sees the metadata rows although
    // create_seeded has not committed them yet.
    Catalog cat;
    if (!load_catalog(db, &cat, why)) return false;
    std::string sql;
    for (auto &[name, obj] : cat.objects) {
        // Views are skipped here because their joins are described in OWS_VIEW, read below.
        if (obj.isView) continue;
        sql += "CREATE TABLE " + quote_ident(name) + "(";
        for (auto &c : obj.columns) sql += quote_ident(c.sqlName) + " " + column_type(c.dd) + ", ";
        sql += "PRIMARY KEY(";
        for (size_t i = 0; i < obj.keySql.size(); i++) sql += (i ? "," : "") + quote_ident(obj.keySql[i]);
        sql += "));\n";
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT VIEW, BASE, JOINED, JOINKEY FROM OWS_VIEW", -1, &st, nullptr) != SQLITE_OK) {
        *why = sqlite3_errmsg(db);
        return false;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string view = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        std::string base = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
        std::string joined = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
        std::string key = reinterpret_cast<const char *>(sqlite3_column_text(st, 3));
        const ObjectSpec *v = cat.find(view);
        // A view row without an object in the catalog has no columns to select and is passed over.
        if (!v) continue;
        sql += "CREATE VIEW " + quote_ident(view) + " AS SELECT ";
        for (size_t i = 0; i < v->columns.size(); i++) {
            const Column &c = v->columns[i];
            // The column's own table picks the side of the join, b for the base and j for the
            // joined table. The result is renamed to the SQL name the catalog uses for the view.
            sql += (i ? ", " : "") + std::string(c.table == base ? "b." : "j.") + quote_ident(c.alias) + " AS " +
                   quote_ident(c.sqlName);
        }
        sql += " FROM " + quote_ident(base) + " b JOIN " + quote_ident(joined) + " j ON ";
        size_t start = 0, n = 0;
        // Splits the comma-separated join key and compares each column on both sides: "DOCO,DCTO"
        // gives b."DOCO" = j."DOCO" AND b."DCTO" = j."DCTO".
        while (start <= key.size()) {
            size_t end = key.find(',', start);
            if (end == std::string::npos) end = key.size();
            std::string k = key.substr(start, end - start);
            sql += (n++ ? " AND b." : "b.") + quote_ident(k) + " = j." + quote_ident(k);
            start = end + 1;
        }
        sql += ";\n";
    }
    sqlite3_finalize(st);
    // All statements run only now, after the query on OWS_VIEW has been finalized, so no reader is
    // open while the schema changes.
    return exec(db, sql.c_str(), why);
}

// Builds a seeded environment into a private file, then links it into place;
// a concurrent creator that loses the race uses the winner's file.
bool create_seeded(const std::string &path, std::string *why) {
    std::string tmp = path + "." + std::to_string(getpid()) + ".tmp";
    // Removes a leftover from an earlier process that had the same process id; otherwise its
    // tables would clash with the new ones.
    unlink(tmp.c_str());
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (!ok) *why = "cannot create " + tmp;
    ok = ok && exec(db, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; BEGIN;", why) &&
         exec(db, ow_sql_metadata, why) && create_objects(db, why) && exec(db, ow_sql_seed, why) &&
         exec(db, "PRAGMA user_version=1; COMMIT;", why);
    sqlite3_close(db);
    if (ok) {
        int fd = open(tmp.c_str(), O_RDONLY);
        if (fd >= 0) {
            // Synchronous writes were off during the build, so the content is flushed here, before
            // the file gets its final name.
            fsync(fd);
            close(fd);
        }
        // Unlike rename, link does not replace an existing file, so a database that another
        // process has already opened stays in place. EEXIST therefore counts as success.
        if (link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
            *why = "cannot link " + path + ": " + strerror(errno);
            ok = false;
        }
    }
    // Drops only the temporary name; after a successful link the data stays reachable under the
    // final path.
    unlink(tmp.c_str());
    return ok;
}

// On success the caller owns the connection in out. Each failure after the open closes it here and
// leaves out unset.
bool open_env_db(const std::string &name, const std::string &path, sqlite3 **out, std::string *why) {
    if (access(path.c_str(), F_OK) != 0) {
        // Only these two environments are created on demand; others must already have a database
        // file.
        if (name != "DV7333" && name != "PY7333") {
            *why = "Environment " + name + " does not exist.";
            return false;
        }
        if (!create_seeded(path, why)) return false;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        *why = "cannot open " + path;
        // SQLite can return a handle even when opening fails, and that handle must still be
        // closed.
        sqlite3_close(db);
        return false;
    }
    // Waits up to 5000 ms for another connection's lock before an operation reports busy.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *st = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (version != 1) {
        *why = "Environment " + name + " is not a stand-in database of the current schema.";
        sqlite3_close(db);
        return false;
    }
    // The foreign key setting belongs to the connection and not to the file, so it is repeated at
    // each open.
    if (!exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", why)) {
        sqlite3_close(db);
        return false;
    }
    *out = db;
    return true;
}

// Process-wide faults from OW_STANDIN_FAULTS, re-parsed when the text changes.
std::vector<Fault> &env_faults() {
    static auto *faults = new std::vector<Fault>();
    static auto *seen = new std::string();
    static bool parsed = false;
    const char *text = getenv("OW_STANDIN_FAULTS");
    if (!text) text = "";
    // Parsing again restores every skip and count to its written value. While the text stays the
    // same, the used-up counts are kept between calls.
    if (!parsed || *seen != text) {
        *faults = parse_faults(text);
        *seen = text;
        parsed = true;
    }
    return *faults;
}

void reload_db_faults(OwEnv *env) {
    if (!env->db || env->lost) return;
    // Prepared once per environment and then only stepped and reset; env_lost and JDB_FreeEnv
    // finalize it.
    if (!env->dataVersionStmt &&
        sqlite3_prepare_v2(env->db, "PRAGMA data_version", -1, &env->dataVersionStmt, nullptr) != SQLITE_OK)
        return;
    int version = -1;
    if (sqlite3_step(env->dataVersionStmt) == SQLITE_ROW) version = sqlite3_column_int(env->dataVersionStmt, 0);
    sqlite3_reset(env->dataVersionStmt);
    // data_version changes when another connection commits to the database. An unchanged value
    // means the faults in memory are current, with their counts as already used up.
    if (version == env->dataVersion) return;
    sqlite3_stmt *st = nullptr;
    env->dataVersion = version;
    // A reload replaces the whole list, so partly used faults start again with the skip and count
    // stored in the table.
    env->dbFaults.clear();
    if (sqlite3_prepare_v2(env->db, "SELECT POINT, ARG, SKIP, COUNT FROM OWS_FAULT", -1, &st, nullptr) != SQLITE_OK)
        return;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Fault f;
        f.point = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        const unsigned char *arg = sqlite3_column_text(st, 1);
        f.arg = arg ? reinterpret_cast<const char *>(arg) : "";
        f.skip = sqlite3_column_int(st, 2);
        f.count = sqlite3_column_int(st, 3);
        env->dbFaults.push_back(f);
    }
    sqlite3_finalize(st);
}

// Takes the first matching entry that is ready and uses up one of its counts. An entry with skip 2
// and count 1 lets two matching checks pass, fires on the third and is spent afterwards.
bool fires(std::vector<Fault> &faults, const std::string &point, const std::string &object, std::string *argOut) {
    for (Fault &f : faults) {
        if (f.point != point) continue;
        // An empty argument matches any object. Otherwise only the part before a colon is
        // compared, ignoring case, so "F4311:5" matches object f4311.
        if (!f.arg.empty() && upper(f.arg.substr(0, f.arg.find(':'))) != upper(object)) continue;
        if (f.skip > 0) {
            // A skipped entry does not end the search; a later entry for the same point may still
            // fire in this check.
            f.skip--;
            continue;
        }
        if (f.count == 0) continue;
        // A negative count is not decremented, so such a fault keeps firing.
        if (f.count > 0) f.count--;
        if (argOut) *argOut = f.arg;
        return true;
    }
    return false;
}

}  // namespace

bool fault_fires(OwEnv *env, const std::string &point, const std::string &object, std::string *argOut) {
    // Process-wide faults are tried first, and when one fires the database faults are not
    // consulted or used up. Without an environment, as during sign-on, only the process-wide ones
    // apply.
    bool hit = fires(env_faults(), point, object, argOut);
    if (env && !hit) {
        reload_db_faults(env);
        hit = fires(env->dbFaults, point, object, argOut);
    }
    if (hit) trace("fault " + point + (object.empty() ? "" : "=" + object) + " fired");
    return hit;
}

// Once lost, an environment stays lost: db is null from then on, and each later check records the
// failure again. Callers must test this before using env->db.
bool env_lost(OwEnv *env, const std::string &func) {
    if (!env->lost && fault_fires(env, "lost", "")) {
        sqlite3_finalize(env->dataVersionStmt);
        env->dataVersionStmt = nullptr;
        // The v2 close tolerates statements that are still open and frees the connection when the
        // last one is finalized.
        sqlite3_close_v2(env->db);
        env->db = nullptr;
        env->lost = true;
    }
    if (env->lost) fail(func, "Connection to environment " + env->name + " lost.");
    return env->lost;
}

void free_user(OwUser *u) {
    // Iterates over a copy, so that closing a request may change u->requests without invalidating
    // the loop.
    for (OwRequest *r : std::set<OwRequest *>(u->requests)) {
        trace("leak: request still open at JDB_FreeUser #" + std::to_string(u->serial));
        close_request(r);
    }
    // The user is unlinked from its environment and the registry before it is deleted, so neither
    // keeps a dangling pointer. A caller looping over env->users needs its own copy of the set.
    u->env->users.erase(u);
    live_remove(u);
    delete u;
}

}  // namespace ow

using namespace ow;

namespace {

// Shared by both user entry points, with func naming the one to report in errors and traces. The
// caller must hold the API lock.
int init_user(const char *func, JDB_HENV env, JDB_HUSER *out, const char *app) {
    // Cleared first, so every failure below leaves the caller with a null handle.
    if (out) *out = nullptr;
    if (!out) return fail(func, "no place for the user handle");
    // This must come before any access through env, which may be a stale or foreign pointer.
    if (!live_has(env, Kind::Env)) return fail(func, "unknown environment handle");
    std::string appName;
    if (app && !read_text(app, 64, &appName)) return fail(func, "application name too long");
    if (env_lost(env, func)) return 0;
    if (fault_fires(env, "inituser", "")) return fail(func, "injected fault inituser");
    sqlite3_stmt *st = nullptr;
    // Starts as locked, so a missing user row or a failed query refuses the user instead of
    // admitting it.
    int locked = 1;
    if (sqlite3_prepare_v2(env->db, "SELECT LOCKED FROM OWS_USER WHERE USER = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, env->user.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) locked = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    if (locked) return fail(func, "User " + env->user + " is locked for applications.");
    auto *u = new OwUser();
    u->serial = next_serial();
    u->env = env;
    u->app = appName;
    // The environment keeps track of its users so that JDB_FreeEnv can release those still signed
    // on.
    env->users.insert(u);
    live_add(u, Kind::User);
    *out = u;
    trace(std::string(func) + " env=#" + std::to_string(env->serial) + " user=#" + std::to_string(u->serial) +
          " app=" + appName + " -> 1");
    return 1;
}

}  // namespace

extern "C" {

// Arguments are checked before the disk is touched, then the database is opened, the user verified
// and the metadata loaded. The handle is registered and handed out only when all of this has
// succeeded.
int JDB_InitEnvOvr(JDB_HENV *out, const char *env, const char *user, const char *pwd) try {
    OW_API_GUARD;
    static const char *func = "JDB_InitEnvOvr";
    if (out) *out = nullptr;
    if (!out) return fail(func, "no place for the environment handle");
    std::string name, userName, password;
    if (!env_name(env, &name)) return fail(func, "invalid environment name");
    if (!read_text(user, kMaxUser, &userName) || userName.empty()) return fail(func, "invalid user name");
    if (!read_text(pwd, kMaxPassword, &password)) return fail(func, "invalid password");
    userName = upper(userName);
    // No environment exists yet, hence the null; this fault can only come from the process-wide
    // list.
    if (fault_fires(nullptr, "signon", name)) return fail(func, "injected fault signon");
    std::string home = home_dir();
    if (!make_dirs(home)) return fail(func, "cannot create the home directory " + home);
    std::string why;
    sqlite3 *db = nullptr;
    if (!open_env_db(name, home + "/" + name + ".db", &db, &why)) return fail(func, why);
    sqlite3_stmt *st = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db, "SELECT PASSWORD, ENVS FROM OWS_USER WHERE USER = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, userName.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            std::string stored = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            // Commas around both the list and the name force whole-name matches: ",DV7333,PY7333,"
            // contains ",PY7333," but not ",PY73,".
            std::string envs = "," + std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))) + ",";
            ok = password_matches(stored, password) && envs.find("," + name + ",") != std::string::npos;
        }
    }
    sqlite3_finalize(st);
    std::fill(password.begin(), password.end(), '\0');
    // An unknown user, a wrong password and an environment not granted to the user all end in the
    // same message.
    if (!ok) {
        sqlite3_close(db);
        return fail(func, "User " + userName + " cannot sign on to " + name + ".");
    }
    auto *e = new OwEnv();
    e->serial = next_serial();
    e->name = name;
    e->db = db;
    e->user = userName;
    // From here the environment would own the connection, but it is not registered yet, so both
    // are released by hand on failure.
    if (!load_catalog(db, &e->catalog, &why)) {
        sqlite3_close(db);
        delete e;
        return fail(func, why);
    }
    live_add(e, Kind::Env);
    *out = e;
    trace(std::string(func) + " env=#" + std::to_string(e->serial) + " " + name + " user=" + userName + " -> 1");
    return 1;
} catch (...) {
    // A C caller cannot handle C++ exceptions, so they end here as a 0 return. Locals of the body
    // are out of scope in this handler, so the name is written out.
    return fail("JDB_InitEnvOvr", "out of memory");
}

int JDB_InitUser(JDB_HENV env, JDB_HUSER *out, const char *app, int commitMode) try {
    OW_API_GUARD;
    if (commitMode != 0) {
        // This path does not reach init_user, so the handle is cleared here as well.
        if (out) *out = nullptr;
        return fail("JDB_InitUser", "commit mode must be 0");
    }
    return init_user("JDB_InitUser", env, out, app);
} catch (...) {
    return fail("JDB_InitUser", "out of memory");
}

int JDEDBInitUser(JDB_HENV env, JDB_HUSER *out) try {
    OW_API_GUARD;
    // The same sign-on without an application name, which is then recorded as empty.
    return init_user("JDEDBInitUser", env, out, nullptr);
} catch (...) {
    return fail("JDEDBInitUser", "out of memory");
}

int JDB_FreeUser(JDB_HUSER user) {
    OW_API_GUARD;
    if (!live_has(user, Kind::User)) return fail("JDB_FreeUser", "unknown user handle");
    // Traced before the release because the serial number is read from the object.
    trace("JDB_FreeUser user=#" + std::to_string(user->serial) + " -> 1");
    free_user(user);
    return 1;
}

int JDB_FreeEnv(JDB_HENV env) {
    OW_API_GUARD;
    if (!live_has(env, Kind::Env)) return fail("JDB_FreeEnv", "unknown environment handle");
    // free_user erases each user from env->users, so the loop runs over a copy.
    for (OwUser *u : std::set<OwUser *>(env->users)) {
        trace("leak: user #" + std::to_string(u->serial) + " still signed on at JDB_FreeEnv");
        free_user(u);
    }
    trace("JDB_FreeEnv env=#" + std::to_string(env->serial) + " -> 1");
    // The cached statement is finalized before the connection is closed. After a lost connection
    // both pointers are null; finalizing null does nothing.
    sqlite3_finalize(env->dataVersionStmt);
    if (env->db) sqlite3_close_v2(env->db);
    live_remove(env);
    delete env;
    return 1;
}

}  // extern "C"
