// libFuzzer target over what the stand-in reads from its callers: selection
// criteria (column references, codes and value buffers sized exactly to their
// column), the parameter structures of every business function (random bytes
// in every member), and the MATH_NUMERIC parser and formatter.
//
// Input: byte 0 picks the path; the rest feeds it.
#include <ftw.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jdekrnl.h"
#include "ow_bsfn.h"

namespace {

// Hands out the input front to back. Once it runs dry, byte() returns 0 and bytes() zero-fills the
// remainder, so the paths below need no length checks and short inputs stay deterministic. With 3
// bytes left, bytes(dest, 8) copies 3 and clears 5.
struct Source {
    const uint8_t *p;
    size_t n;
    uint8_t byte() { return n ? (n--, *p++) : 0; }
    void bytes(void *dest, size_t size) {
        size_t k = size < n ? size : n;
        memcpy(dest, p, k);
        memset(static_cast<char *>(dest) + k, 0, size - k);
        p += k;
        n -= k;
    }
};

// An object criteria() can query. LLVMFuzzerInitialize fills cols and req, choosing the view or
// table calls by the view flag.
struct Object {
    const char *name;
    bool view;
    std::vector<JDB_COLSPEC> cols;
    JDB_HREQUEST req = nullptr;
};

// Set up once by LLVMFuzzerInitialize and reused by every input, so state kept behind these
// handles can carry over from one input to the next.
std::string home;
JDB_HENV env;
JDB_HUSER user;
JDE_BFCALL *call;
JDE_BFENV *benv;
JDE_ERRLIST *errs;
JDE_CALL_OPTIONS options;
std::vector<Object> objects = {{"V4301JB", true, {}}, {"V4201C", true, {}}, {"F0101", false, {}}, {"F4311", false, {}}};

const char *kFunctions[] = {"F4311FSBeginDoc", "F4311EditLine", "F4311EndDoc", "F4311ClearWorkFiles",
                            "F4211FSBeginDoc", "F4211FSEditLine", "F4211FSEndDoc", "F4211ClearWorkFile",
                            "AddressBookMasterMBF", "UpdateOrderAddress", "DeleteOrderAddress",
                            "VerifyAndGetItemMaster"};
// Parallel to kFunctions: UpdateOrderAddress and DeleteOrderAddress share entry 9. Adding a
// function means extending both arrays and the modulus in business_function().
const int kStructOf[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10};  // index into OW_BSFN_STRUCTS

// Builds 0 to 8 selection terms, sets them on the object's open request, then counts and fetches
// under them. The bits of each term's "how" byte choose its shape independently.
void criteria(Source &in) {
    Object &o = objects[in.byte() % objects.size()];
    int n = in.byte() % 9;
    std::vector<JDB_SELECT> terms(n);
    // Sized up front and alive until the fetches end, because the terms hold raw pointers into
    // these buffers.
    std::vector<std::vector<uint8_t>> values(n);
    for (int i = 0; i < n; i++) {
        JDB_SELECT &t = terms[i];
        memset(&t, 0, sizeof t);
        uint8_t how = in.byte();
        // Kept when the reference is raw bytes, as there is then no known column to take a length
        // from.
        size_t length = 49;
        if (how & 1) {  // raw bytes as the column reference
            in.bytes(&t.item1, sizeof t.item1);
        } else {
            const JDB_COLSPEC &c = o.cols[in.byte() % o.cols.size()];
            t.item1 = c.ref;
            length = static_cast<size_t>(c.nLength);
        }
        if (how & 2) in.bytes(&t.item2, sizeof t.item2);
        t.nCmp = in.byte() % 12;
        t.nAndOr = in.byte() % 3;
        t.nValues = (how & 4) ? in.byte() % 3 : 1;
        values[i].resize(length);  // exactly the column's buffer: reading past it is a bug
        in.bytes(values[i].data(), length);
        t.lpValue = (how & 8) ? nullptr : values[i].data();
    }
    if (JDB_SetSelection(o.req, terms.data(), static_cast<uint16_t>(n), 0) != 1) return;
    JDB_SelectKeyedGetCount(o.req, 0, nullptr, 0);
    // Two rows at most, which keeps each input quick.
    if (JDB_SelectKeyed(o.req, 0, nullptr, 0) == 1)
        for (int i = 0; i < 2 && JDB_Fetch(o.req, nullptr, 0) == 1; i++) {
        }
}

void business_function(Source &in) {
    int f = in.byte() % 12;
    const OW_STRUCT_INFO &s = OW_BSFN_STRUCTS[kStructOf[f]];
    std::vector<uint8_t> params(s.size);  // exactly the structure
    in.bytes(params.data(), s.size);
    // Read after the structure, so an input too short to fill it yields 0 and leaves the members
    // alone. With fix = 5, actionCode becomes 'D' (5 % 3 = 2), flag members become '2' (5 >> 2 =
    // 1), and jobNumber keeps its input bytes because bit 1 is clear.
    uint8_t fix = in.byte();
    // Often set the members the connector sets, so calls get past the first checks.
    for (size_t i = 0; (fix & 1) && i < s.nMembers; i++) {
        const OW_MEMBER &m = s.members[i];
        uint8_t *b = params.data() + m.place;
        std::string name = m.name;
        if (name == "actionCode") *b = "ACD"[fix % 3];
        else if (name.rfind("flag", 0) == 0) *b = static_cast<uint8_t>("12 0"[(fix >> 2) % 4]);
        else if (name == "computerName") memcpy(b, "FUZZHOST", 9);
        else if (name == "jobNumber" && (fix & 2)) LongToMathNumeric(fix % 4, reinterpret_cast<MATH_NUMERIC *>(b));
    }
    jdeCallObject(kFunctions[f], nullptr, call, benv, params.data(), nullptr, 0, nullptr, nullptr, 0);
    int32_t e, w;
    // Whatever the call returned, its error list is counted and walked to the end, so that code is
    // exercised too.
    jdeErrorGetCountEx(call, &e, &w, benv);
    jdeErrorSetToFirstEx(call, benv);
    while (jdeErrorGetNextDDItemNameInfoEx(call, benv)) {
    }
}

// Formats and converts a structure made of raw input bytes, then parses the remaining input as
// text and formats that result.
void numbers(Source &in) {
    MATH_NUMERIC m;
    in.bytes(&m, sizeof m);
    char text[MN_TEXT_MAX];
    int32_t v;
    FormatMathNumeric(text, &m);
    MathNumericToLong(&m, &v);
    // The copy supplies the terminator the input lacks; a zero byte inside the input ends the
    // parsed text early.
    std::string s(reinterpret_cast<const char *>(in.p), in.n);
    ParseNumericString(&m, s.c_str());
    FormatMathNumeric(text, &m);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // On tmpfs when there is one: commits then cost no disk flush.
    char shm[] = "/dev/shm/owfuzz.XXXXXX", tmp[] = "/tmp/owfuzz.XXXXXX";
    // mkdtemp rewrites the pattern in place, hence the writable arrays rather than string
    // literals.
    char *pattern = mkdtemp(shm);
    if (!pattern) pattern = mkdtemp(tmp);
    if (!pattern) abort();
    home = pattern;
    setenv("OW_STANDIN_HOME", pattern, 1);
    atexit([] {
        // Depth-first order empties each directory before removing it, and FTW_PHYS removes
        // symbolic links without following them. The lambda captures nothing, so it reads the path
        // from the global home, which is destroyed only after this handler has run.
        nftw(home.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 8,
             FTW_DEPTH | FTW_PHYS);
    });
    unsetenv("OW_STANDIN_TRACE");
    unsetenv("OW_STANDIN_FAULTS");
    if (JDB_InitEnvOvr(&env, "DV7333", "JDE", "JDE") != 1 || JDB_InitUser(env, &user, "fuzz", 0) != 1) abort();
    for (Object &o : objects) {
        if (o.view) {
            JDB_BOBSPECS *s = nullptr;
            JDBRS_GetBOBSpecs(user, o.name, &s, 'Y', 0);
            // Copied out because the specs are freed on the next line.
            o.cols.assign(s->lpColumns, s->lpColumns + s->nColumns);
            JDBRS_FreeBOBSpecs(s);
            JDB_OpenView(user, o.name, nullptr, &o.req);
        } else {
            JDB_TABLESPECS *s = nullptr;
            JDBRS_GetTableSpecs(user, o.name, &s, 'Y', 0);
            o.cols.assign(s->lpColumns, s->lpColumns + s->nColumns);
            JDBRS_FreeTableSpecs(s);
            JDB_OpenTable(user, o.name, 0, nullptr, 0, nullptr, &o.req);
        }
        // criteria() takes a remainder by cols.size() and uses req unchecked, so neither may be
        // empty.
        if (!o.req || o.cols.empty()) abort();
    }
    if (jdeCreateBusinessFunctionParms(user, &call, &benv) != 1) abort();
    errs = jdeErrorInitializeEx();
    options.nVersion = 1;
    // Both structures share one error list and point at globals, which stay valid between inputs.
    call->lpErrList = benv->lpErrList = errs;
    benv->lpOptions = &options;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Source in{data, size};
    // An empty input reads as zeros: it takes criteria() with the first object and no terms.
    switch (in.byte() % 3) {
    case 0: criteria(in); break;
    case 1: business_function(in); break;
    default: numbers(in); break;
    }
    return 0;
}
