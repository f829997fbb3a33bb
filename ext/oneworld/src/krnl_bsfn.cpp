// Business function calls: parameter blocks, error lists, jdeCallObject and
// the registry of functions by name.
#include <cstring>

#include "../bsfn/bsfn_common.h"

using namespace ow;

namespace ow {

// Looks a name up by exact, case-sensitive match. A function without an entry here cannot be
// reached through jdeCallObject, which refuses the null result.
BsfnFunction find_bsfn(const std::string &name) {
    static const struct { const char *name; BsfnFunction fn; } registry[] = {
        {"F4311FSBeginDoc", F4311FSBeginDoc},   {"F4311EditLine", F4311EditLine},
        {"F4311EndDoc", F4311EndDoc},           {"F4311ClearWorkFiles", F4311ClearWorkFiles},
        {"F4211FSBeginDoc", F4211FSBeginDoc},   {"F4211FSEditLine", F4211FSEditLine},
        {"F4211FSEndDoc", F4211FSEndDoc},       {"F4211ClearWorkFile", F4211ClearWorkFile},
        {"AddressBookMasterMBF", AddressBookMasterMBF}, {"UpdateOrderAddress", UpdateOrderAddress},
        {"DeleteOrderAddress", DeleteOrderAddress},     {"VerifyAndGetItemMaster", VerifyAndGetItemMaster},
    };
    for (auto &r : registry)
        if (name == r.name) return r.fn;
    return nullptr;
}

}  // namespace ow

namespace {

// Empties the list but keeps the list object, so blocks wired to it stay valid. Record pointers
// handed out earlier dangle afterwards. Position -1 means reading has not begun.
void clear_list(JDE_ERRLIST *l) {
    free(l->lpRecords);
    l->lpRecords = nullptr;
    l->nCount = 0;
    l->nPosition = -1;
}

// The list both blocks share, when the pair is live and wired to one list.
JDE_ERRLIST *list_of(JDE_BFCALL *call, JDE_BFENV *env) {
    if (!live_has(call, Kind::Call) || !live_has(env, Kind::BfEnv)) return nullptr;
    if (call->lpErrList != env->lpErrList || !live_has(call->lpErrList, Kind::ErrList)) return nullptr;
    return call->lpErrList;
}

// "bsfn=NAME:k": the name and the number of error records.
bool bsfn_fault(OwEnv *env, const std::string &name, int *records) {
    std::string arg;
    if (!fault_fires(env, "bsfn", name, &arg)) return false;
    size_t colon = arg.find(':');
    // Without a colon one record is made. Text that is not a number parses as 0 and is raised to
    // 1, and anything above 64 is lowered to 64.
    long k = colon == std::string::npos ? 1 : strtol(arg.c_str() + colon + 1, nullptr, 10);
    *records = k < 1 ? 1 : k > 64 ? 64 : static_cast<int>(k);
    return true;
}

// Runs one function inside a savepoint, so its database changes are kept or undone as a whole.
// Failures are added to the call's errors, from which the result is then taken.
int run(const std::string &name, BsfnFunction fn, BsfnCall &call, uint8_t *params) {
    sqlite3 *db = call.db();
    if (sqlite3_exec(db, "SAVEPOINT ow_bsfn", nullptr, nullptr, nullptr) != SQLITE_OK) {
        call.error("SQL", std::string("Database error: ") + sqlite3_errmsg(db));
        return ER_ERROR;
    }
    // The return value is ignored; only errors recorded in the call decide whether the work is
    // kept. A function that fails without recording one would have its changes committed.
    fn(call, params);
    bool keep = !call.failed();
    if (keep && fault_fires(call.env, "commit", name)) {
        call.error("SQL", "Commit failed");
        keep = false;
    }
    // Releasing the outermost savepoint is what commits in SQLite. When that fails the savepoint
    // is still open, so the rollback below must follow.
    if (keep && sqlite3_exec(db, "RELEASE ow_bsfn", nullptr, nullptr, nullptr) != SQLITE_OK) {
        call.error("SQL", "Commit failed");
        keep = false;
    }
    if (!keep) {
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack. Without the
        // RELEASE after it the transaction would stay open.
        sqlite3_exec(db, "ROLLBACK TO ow_bsfn", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE ow_bsfn", nullptr, nullptr, nullptr);
    }
    return call.result();
}

}  // namespace

extern "C" {

// Creates the pair of blocks one call needs. Both error list pointers and the options pointer
// start null; the caller must point both blocks at the same live list and set options with
// nVersion 1, or jdeCallObject refuses the call.
int jdeCreateBusinessFunctionParms(JDB_HUSER user, JDE_BFCALL **call, JDE_BFENV **env) try {
    OW_API_GUARD;
    static const char *func = "jdeCreateBusinessFunctionParms";
    // Cleared before any check, so a failed call leaves no stale pointers with the caller.
    if (call) *call = nullptr;
    if (env) *env = nullptr;
    if (!call || !env) return fail(func, "no place for the blocks");
    if (!live_has(user, Kind::User)) return fail(func, "unknown user handle");
    if (env_lost(user->env, func)) return 0;
    if (fault_fires(user->env, "create", "")) return fail(func, "injected fault create");
    auto *c = new JDE_BFCALL();
    auto *e = new JDE_BFENV();
    c->hUser = user;
    c->bOwnsOptions = 1;
    e->hUser = user;
    live_add(c, Kind::Call);
    live_add(e, Kind::BfEnv);
    *call = c;
    *env = e;
    trace(std::string(func) + " user=#" + std::to_string(user->serial) + " -> 1");
    return 1;
} catch (...) {
    // An exception must not cross the C interface, so it ends here as a failure.
    return fail("jdeCreateBusinessFunctionParms", "out of memory");
}

void jdeFreeBusinessFunctionParms(JDE_BFCALL *call, JDE_BFENV *env) {
    OW_API_GUARD;
    // Each block is checked on its own; the options block and the list stay the caller's.
    if (live_has(call, Kind::Call)) {
        // Unregistered before the delete, so a repeated free finds no entry and is reported
        // instead of deleting twice.
        live_remove(call);
        delete call;
    } else if (call) {
        fail("jdeFreeBusinessFunctionParms", "unknown call block");
    }
    // Handled even when the call block was unknown, so one bad pointer does not leak the other
    // block.
    if (live_has(env, Kind::BfEnv)) {
        live_remove(env);
        delete env;
    } else if (env) {
        fail("jdeFreeBusinessFunctionParms", "unknown environment block");
    }
}

JDE_ERRLIST *jdeErrorInitializeEx(void) try {
    OW_API_GUARD;
    auto *l = new JDE_ERRLIST();
    l->nPosition = -1;
    live_add(l, Kind::ErrList);
    return l;
} catch (...) {
    fail("jdeErrorInitializeEx", "out of memory");
    return nullptr;
}

// Frees the records together with the list, so any record pointer still held is invalid
// afterwards.
void jdeErrorTerminateEx(JDE_ERRLIST *list) {
    OW_API_GUARD;
    if (!live_has(list, Kind::ErrList)) {
        fail("jdeErrorTerminateEx", "unknown error list");
        return;
    }
    clear_list(list);
    live_remove(list);
    delete list;
}

// Checks the wiring, finds the function and runs it, then traces the outcome. The result is an ER_
// code, where 0 is success, unlike the 1 for passed used elsewhere in this library.
int jdeCallObject(const char *name, void *r1, JDE_BFCALL *call, JDE_BFENV *env, void *params, void *r5, int r6,
                  void *r7, void *r8, int r9) try {
    OW_API_GUARD;
    static const char *func = "jdeCallObject";
    JDE_ERRLIST *list = list_of(call, env);
    // Each call starts with an empty list, so a caller must read the records of one call before
    // making the next.
    if (list) clear_list(list);
    BsfnCall bc;
    bc.errors = list;
    std::string fname;
    // An unreadable name becomes "?", which the registry does not hold, so the call is refused
    // further down.
    if (!read_text(name, 64, &fname)) fname = "?";
    // Puts the reason both in the error list and in the library's own failure report, which still
    // works when no list is wired.
    auto refuse = [&](const std::string &why) {
        bc.error("PARM", why);
        fail(func, fname + ": " + why);
        return ER_ERROR;
    };
    // Must come first: a non-null list proves that both blocks are live, so the lines below may
    // dereference call, env and list.
    if (!list) return refuse("The call and environment blocks are not wired to one error list.");
    if (!env->lpOptions || env->lpOptions->nVersion != 1) return refuse("The call options are missing.");
    if (r1 || r5 || r6 || r7 || r8 || r9) return refuse("Reserved arguments must be zero.");
    if (call->hUser != env->hUser || !live_has(call->hUser, Kind::User)) return refuse("The blocks name no user.");
    if (!params) return refuse("No parameter structure.");
    BsfnFunction fn = find_bsfn(fname);
    if (!fn) return refuse("Business function " + fname + " does not exist.");
    OwEnv *e = call->hUser->env;
    bc.env = e;
    if (env_lost(e, func)) return refuse("Connection to environment " + e->name + " lost.");
    int rc;
    int records = 1;
    // Both injected failures skip the function, so the database is not touched. "bsfn" fills the
    // list with records, while "bsfnsilent" returns ER_ERROR with an empty list.
    if (bsfn_fault(e, fname, &records)) {
        for (int i = 1; i <= records; i++) bc.error("FAULT", "Injected error " + std::to_string(i) + " of " + fname);
        rc = ER_ERROR;
    } else if (fault_fires(e, "bsfnsilent", fname)) {
        rc = ER_ERROR;
    } else {
        rc = run(fname, fn, bc, static_cast<uint8_t *>(params));
        // Tested after run has finished, so the warning does not undo committed work. Only
        // ER_SUCCESS is changed to ER_WARNING; an error result stays.
        if (fault_fires(e, "bsfnwarn", fname)) {
            bc.error("FAULT", "Injected warning of " + fname, 1);
            if (rc == ER_SUCCESS) rc = ER_WARNING;
        }
    }
    std::string line = std::string(func) + " " + fname + " action=" + (bc.action.empty() ? "-" : bc.action) +
                       " job=" + (bc.job.empty() ? "-" : bc.job) + " -> " + std::to_string(rc);
    for (int32_t i = 0; i < list->nCount; i++)
        line += " [" + std::string(list->lpRecords[i].szDDItem) + " " + std::to_string(list->lpRecords[i].nLevel) +
                " " + list->lpRecords[i].szText + "]";
    trace(line);
    // The newest record becomes the last error. The fallback text serves failures without records,
    // such as "bsfnsilent".
    if (rc == ER_ERROR) last_error() = list->nCount ? list->lpRecords[list->nCount - 1].szText : fname + " failed";
    return rc;
} catch (...) {
    // The comma drops the result of fail, because its 0 for failed would read as ER_SUCCESS here.
    return fail("jdeCallObject", "out of memory"), ER_ERROR;
}

// Level 2 and above count as errors, the rest as warnings. Either output may be null. A pair that
// is not properly wired gives 0, the same as an empty list.
int jdeErrorGetCountEx(JDE_BFCALL *call, int32_t *errors, int32_t *warnings, JDE_BFENV *env) {
    OW_API_GUARD;
    int32_t e = 0, w = 0;
    if (JDE_ERRLIST *l = list_of(call, env)) {
        for (int32_t i = 0; i < l->nCount; i++) (l->lpRecords[i].nLevel >= 2 ? e : w)++;
    }
    if (errors) *errors = e;
    if (warnings) *warnings = w;
    return e + w;
}

void jdeErrorSetToFirstEx(JDE_BFCALL *call, JDE_BFENV *env) {
    OW_API_GUARD;
    if (JDE_ERRLIST *l = list_of(call, env)) l->nPosition = 0;
}

// Hands out the records one by one, then null until the list is rewound or refilled. The record
// belongs to the list and is valid only until the next jdeCallObject on it or its termination.
JDE_ERROR_RECORD *jdeErrorGetNextDDItemNameInfoEx(JDE_BFCALL *call, JDE_BFENV *env) {
    OW_API_GUARD;
    JDE_ERRLIST *l = list_of(call, env);
    if (!l) return nullptr;
    // A fresh list stands at -1, so reading works without calling jdeErrorSetToFirstEx first.
    if (l->nPosition < 0) l->nPosition = 0;
    if (l->nPosition >= l->nCount) return nullptr;
    JDE_ERROR_RECORD *r = &l->lpRecords[l->nPosition++];
    trace("jdeErrorGetNextDDItemNameInfoEx [" + std::string(r->szDDItem) + " " + r->szText + "]");
    return r;
}

}  // extern "C"
