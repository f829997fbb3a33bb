// The test connector (see test_connector.h).  TESTCONN_MINIMAL leaves out
// every optional entry point, TESTCONN_BROKEN also GWXDisconnect.
#include "connectors/test_connector.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>

namespace {

using testconn::Call;
using testconn::Control;

// Static storage gives each loaded copy of the module its own block, so steering one copy leaves
// the others alone. The pointer from testconn_control() is good only while that copy stays loaded.
Control g_control;

constexpr GWSTATUS kNoMetadata = 12545;
constexpr GWSTATUS kInvalidProperty = 12555;

// The row with id 0 ends the table; declared() walks until it meets that row, so a new property
// has to go above it.
const GWXPROPDEF kConnectorProperties[] = {
    {GWPROP_SERVER, GWTYPE_TEXT, GWPROPF_BACKEND, nullptr, 0},
    {GWPROP_USERID, GWTYPE_TEXT, GWPROPF_BACKEND, nullptr, 0},
    {GWPROP_PASSWORD, GWTYPE_TEXT, GWPROPF_BACKEND, nullptr, 0},
    {GWPROP_METADATA, GWTYPE_TEXT, 0, nullptr, 0},
    {GWPROP_TEXTFORMAT, GWTYPE_INT, 0, nullptr, 0},
    {GWPROP_WRITEBACK, GWTYPE_INT, 0, nullptr, 0},
    {1, GWTYPE_INT, 0, "Retries", 7},
    {2, GWTYPE_TEXT, GWPROPF_NOCOPY, "Scratch", 7},
    {0, 0, 0, nullptr, 0},
};

// A metaconnector: its own mode, the sub-connection, and TextFormat.
const GWXPROPDEF kMetaconnectorProperties[] = {
    {3, GWTYPE_TEXT, 0, "Mode", 4},
    {0x40001, GWTYPE_CONNECTION, 0, "Target", 6},
    {GWPROP_TEXTFORMAT, GWTYPE_INT, 0, nullptr, 0},
    {0, 0, 0, nullptr, 0},
};

// The lengths leave out the terminating zero ("TST" is 3), and the row with id 0 closes the list.
// The ids jump from 3 to 12, so they can't be used as array positions.
const GWXLABEL kLabels[] = {
    {1, "Test connector", 14},
    {2, "TST", 3},
    {3, "Tests", 5},
    {12, "Twelfth", 7},
    {0, nullptr, 0},
};

// The table is chosen from the control block on each call, so what GWXIdentify reports and what
// the property calls accept agree only while a test leaves kind unchanged.
const GWXPROPDEF *properties() {
    return g_control.kind == GWXKIND_METACONNECTOR ? kMetaconnectorProperties
                                                   : kConnectorProperties;
}

// Id 0 is never found, because the loop stops at the terminating row before comparing.
bool declared(GWPROPID id) {
    for (const GWXPROPDEF *p = properties(); p->id; ++p)
        if (p->id == id) return true;
    return false;
}

// No thread_local in this module: LeakSanitizer's scan of dynamic TLS at
// exit trips over the slots of modules that were unloaded, and tests load
// and unload several copies of this one.
uintptr_t thread_token() { return static_cast<uintptr_t>(pthread_self()); }

// Entry points of any connection running on each thread.
std::mutex g_depthMutex;
std::unordered_map<uintptr_t, int> g_depth;

// Returns the depth before this entry, so 0 means the thread was outside until now. The map
// operator creates a missing counter as 0.
int enter_thread() {
    std::lock_guard<std::mutex> guard(g_depthMutex);
    return g_depth[thread_token()]++;
}

// Returns the depth that remains. Two nested entries get 0 and 1 from enter_thread(), and their
// exits get 1 and 0 here. Each call needs an earlier enter_thread() on the same thread, since the
// lookup result is used unchecked.
int leave_thread() {
    std::lock_guard<std::mutex> guard(g_depthMutex);
    const auto it = g_depth.find(thread_token());
    const int left = --it->second;
    // Dropping the counter at zero keeps the map down to threads that are inside right now.
    if (left == 0) g_depth.erase(it);
    return left;
}

// What one connection keeps; the context block holds a pointer to it,
// allocated in GWXInitialize and freed in GWXTerminate.
struct Connection {
    GWCONNECTION handle = 0;
    // Owns its fields: GWXSetProperty stores copies and frees the one it replaces, and
    // GWXTerminate frees the rest.
    std::map<GWPROPID, GWFIELD> values;
    // Token of the thread that is inside this connection, 0 when there is none.
    std::atomic<uintptr_t> holder{0};
    // A plain int is enough because only the thread named in holder touches it, and handing over
    // goes through the atomic holder.
    int depth = 0;  // entries of the holding thread
};

struct Context {
    Connection *connection;
};

// Usable from a successful GWXInitialize until GWXTerminate; ctx itself must not be null.
Connection *of(void *ctx) { return static_cast<Context *>(ctx)->connection; }

// Notes who is inside an entry point: threads across the library, and
// threads per connection.
class Entry {
public:
    explicit Entry(Connection *c) : c_(c) {
        // Only a thread's outermost entry counts, so an entry point reached again through a
        // runtime callback does not look like a second thread.
        if (enter_thread() == 0) {
            const int n = ++g_control.threadsInside;
            int max = g_control.maxThreadsInside.load();
            // A failed exchange reloads max, so the loop ends once n is stored or another thread
            // has recorded a value at least as high.
            while (n > max && !g_control.maxThreadsInside.compare_exchange_weak(max, n)) {
            }
        }
        // GWXIdentify and GWXInitialize pass null: they take part in the thread count but have no
        // connection to claim.
        if (!c_) return;
        const uintptr_t me = thread_token();
        uintptr_t holder = c_->holder.load();
        if (holder == me) {
            // Re-entry by the holding thread is legitimate nesting and is not an overlap.
            ++c_->depth;
            owned_ = true;
        } else if (holder == 0 && c_->holder.compare_exchange_strong(holder, me)) {
            c_->depth = 1;
            owned_ = true;
        } else {
            // The second thread is counted, not blocked. owned_ stays false, so its destructor
            // leaves the holder's depth alone.
            ++g_control.connectionOverlaps;
        }
    }
    ~Entry() {
        // The depth must reach zero before holder is cleared, because from that store on another
        // thread may claim the connection and write depth itself.
        if (c_ && owned_ && --c_->depth == 0) c_->holder.store(0);
        if (leave_thread() == 0) --g_control.threadsInside;
    }
    Entry(const Entry &) = delete;
    Entry &operator=(const Entry &) = delete;

private:
    Connection *c_;
    bool owned_ = false;
};

void dwell() {
    if (uint32_t us = g_control.dwellMicros.load()) usleep(us);
}

void record(const Call &call) {
    // Entry points record before they look at fail[], so calls told to fail show up in the list
    // too.
    if (!g_control.recording) return;
    std::lock_guard<std::mutex> guard(g_control.mutex);
    g_control.calls.push_back(call);
}

Call call_of(int method, void *ctx, GWINT arg = 0) {
    Call call;
    call.method = method;
    // Without a context the handle is 0; GWXInitialize passes null because its context has no
    // Connection yet, and fills in the handle itself.
    call.handle = ctx ? of(ctx)->handle : 0;
    call.arg = arg;
    return call;
}

// The field's value as bytes (text and binary) or as decimal text.
void describe(GWFIELD field, Call &call) {
    call.fieldType = GWFieldGetType(field);
    call.fieldNull = GWFieldIsNull(field, 1) != 0;
    // A null field leaves value empty. An empty text also does, so fieldNull is what tells the two
    // apart.
    if (call.fieldNull) return;
    if (call.fieldType == GWTYPE_TEXT || call.fieldType == GWTYPE_BINARY) {
        void *value = nullptr;
        uint32_t *null = nullptr;
        if (GWFieldGetBuffer(field, 1, &value, &null) != 0) return;
        const GWSTREAM *s = static_cast<const GWSTREAM *>(value);
        // Copied by length, so zero bytes inside the value survive; a stream without a buffer
        // becomes an empty string.
        call.value.assign(s->buffer ? s->buffer : "", s->buffer ? s->length : 0);
        call.valueFormat = s->format;
    } else if (call.fieldType == GWTYPE_CONNECTION) {
        GWCONNECTION h = 0;
        GWFieldGetConnection(field, 1, &h, nullptr);
        call.value = std::to_string(h);
    } else {
        GWINT v = 0;
        GWFieldGetInt(field, 1, &v, nullptr);
        call.value = std::to_string(v);
    }
}

GWSTREAM text_of(const char *text) {
    GWSTREAM s;
    // The local stream starts uninitialised and has to be cleared before it is set. The caller
    // releases the result with GWStreamFreeBuffer.
    GWStreamClear(&s);
    GWStreamSet(&s, GWSTREAMFMT_NATIVE, text, static_cast<uint32_t>(std::strlen(text)));
    return s;
}

// The protected password the runtime handed over, read back in clear.
void read_password(Connection *c) {
    auto stored = c->values.find(GWPROP_PASSWORD);
    GWSTREAM value;
    GWStreamClear(&value);
    // The same stream carries the stored value in and the answer out. With no password stored it
    // goes in cleared.
    if (stored != c->values.end()) GWFieldGetStream(stored->second, 1, 0, &value, nullptr);
    g_control.callbackStatus =
        GWConnectionGetPropertyStream(c->handle, GWPROP_PASSWORD, GWSTREAMFMT_NATIVE, &value);
    // The bytes are copied into the control block before the stream's buffer is freed.
    g_control.passwordSeen.assign(value.buffer ? value.buffer : "", value.buffer ? value.length : 0);
    GWStreamFreeBuffer(&value);
}

#if !defined(TESTCONN_MINIMAL) && !defined(TESTCONN_BROKEN)
GWSTATUS data_operation(const Call &call, void *ctx, GWINT *count) {
    Entry entry(of(ctx));
    record(call);
    // Written before the answer is known, so a failing call reports its count as well. Action,
    // create and drop pass null here.
    if (count) *count = g_control.reportCount[call.method];
    // With two answers queued for a method, its first two calls take them in order and the third
    // gets fail[method].
    return g_control.next_answer(call.method);
}

// A data-operation call with its lists and record window.
Call data_call(int method, void *ctx, GWFIELDLIST fieldlist, GWINT index = 0, GWINT count = 0,
               GWFIELDLIST result = 0, GWINT arg = 0) {
    Call call = call_of(method, ctx, arg);
    call.fieldlist = fieldlist;
    call.index = index;
    call.count = count;
    call.result = result;
    return call;
}
#endif

}  // namespace

extern "C" {

GWXEXPORT testconn::Control *testconn_control(void) { return &g_control; }

GWXEXPORT GWSTATUS GWXIdentify(GWXIDENTIFY *identify) {
    Entry entry(nullptr);
    record(call_of(GWXMETHOD_IDENTIFY, nullptr));
    // This answer leaves the caller's structure unfilled.
    if (g_control.identifyAnswer) return g_control.identifyAnswer;
    identify->version = g_control.version;
    identify->kind = g_control.kind;
    identify->libraryVersion = g_control.libraryVersion;
    identify->contextSize = g_control.contextSize;
    identify->flags = g_control.flags;
    for (int i = 0; i < 4; ++i) identify->numbers[i] = g_control.numbers[i];
    identify->textFormat = GWSTREAMFMT_NATIVE;
    identify->properties = properties();
    identify->labels = kLabels;
    return 0;
}

GWXEXPORT GWSTATUS GWXInitialize(void *ctx, GWCONNECTION handle, GWINT first) {
    Entry entry(nullptr);
    Call call = call_of(GWXMETHOD_INITIALIZE, nullptr, first);
    call.handle = handle;
    record(call);
    // Failing before the allocation means there is nothing to free and the context is not written.
    if (g_control.fail[GWXMETHOD_INITIALIZE]) return g_control.fail[GWXMETHOD_INITIALIZE];
    // The nothrow form turns an allocation failure into a status, so no exception crosses the C
    // interface.
    Connection *c = new (std::nothrow) Connection;
    if (!c) return 258;
    c->handle = handle;
    // Stored ahead of the callback below, so an entry point reached from inside it would find its
    // connection.
    static_cast<Context *>(ctx)->connection = c;
    if (g_control.callbacks & testconn::kInitializeReadsCode)
        g_control.callbackStatus =
            GWConnectionGetPropertyInt(handle, GWPROP_CONNECTIONCODE, &g_control.codeSeen);
    return 0;
}

GWXEXPORT GWSTATUS GWXTerminate(void *ctx, GWINT last) {
    Connection *c = of(ctx);
    {
        // The inner scope ends the Entry before the delete, as its destructor still writes to the
        // connection.
        Entry entry(c);
        record(call_of(GWXMETHOD_TERMINATE, ctx, last));
        for (auto &value : c->values) GWFieldFree(value.second);
    }
    delete c;
    static_cast<Context *>(ctx)->connection = nullptr;
    // Unlike in GWXInitialize, a configured failure is answered after the work, so the connection
    // is released either way.
    return g_control.fail[GWXMETHOD_TERMINATE];
}

GWXEXPORT GWSTATUS GWXGetProperty(void *ctx, GWPROPID id, GWFIELD field) {
    Connection *c = of(ctx);
    Entry entry(c);
    Call call = call_of(GWXMETHOD_GETPROPERTY, ctx);
    call.id = id;
    // Described before anything is written to it, so the record shows the field as it arrived.
    describe(field, call);
    record(call);
    if (g_control.fail[GWXMETHOD_GETPROPERTY]) return g_control.fail[GWXMETHOD_GETPROPERTY];
    if (!declared(id)) {
        GWConnectionLogEx(c->handle, kInvalidProperty, static_cast<GWINT>(id), 0, 0, nullptr,
                          nullptr, nullptr);
        return kInvalidProperty;
    }
    if (id == 1 && (g_control.callbacks & testconn::kGetPropertyNested)) {
        // The start value -1 lets a test tell a read that stored nothing from an answer of 0 or 1.
        // Whatever was read becomes the value of property 1.
        GWINT connected = -1;
        g_control.callbackStatus = GWConnectionGetPropertyInt(c->handle, GWPROP_ISCONNECTED, &connected);
        return GWFieldSetInt(field, 1, &connected);
    }
    // A stored value wins over the control block's textFormat, which counts only when it is 0 or
    // more; everything else declared comes back null.
    auto stored = c->values.find(id);
    if (stored != c->values.end()) return GWFieldConvert(field, 1, stored->second, 1, 1);
    if (id == GWPROP_TEXTFORMAT && g_control.textFormat >= 0)
        return GWFieldSetInt(field, 1, &g_control.textFormat);
    return GWFieldSetNull(field, 1, 1);
}

GWXEXPORT GWSTATUS GWXSetProperty(void *ctx, GWPROPID id, GWFIELD field) {
    Connection *c = of(ctx);
    Entry entry(c);
    Call call = call_of(GWXMETHOD_SETPROPERTY, ctx);
    call.id = id;
    describe(field, call);
    record(call);
    if (g_control.fail[GWXMETHOD_SETPROPERTY]) return g_control.fail[GWXMETHOD_SETPROPERTY];
    if (!declared(id)) {
        GWConnectionLogEx(c->handle, kInvalidProperty, static_cast<GWINT>(id), 0, 0, nullptr,
                          nullptr, nullptr);
        return kInvalidProperty;
    }
    GWFIELD copy = 0;
    // The copy is made first, so if it fails the previous value stays in place.
    GWSTATUS rc = GWFieldCopy(&copy, field);
    if (rc != 0) return rc;
    // A first set creates the slot as 0, which the next line takes as nothing to free.
    GWFIELD &slot = c->values[id];
    if (slot) GWFieldFree(slot);
    slot = copy;
    return 0;
}

GWXEXPORT GWSTATUS GWXConnect(void *ctx) {
    Connection *c = of(ctx);
    Entry entry(c);
    record(call_of(GWXMETHOD_CONNECT, ctx));
    // Counted ahead of the failure check, so refused attempts are included.
    ++g_control.connects;
    // The wait happens while the Entry is alive, which is what lets maxThreadsInside see several
    // threads at once.
    dwell();
    if (g_control.fail[GWXMETHOD_CONNECT]) return g_control.fail[GWXMETHOD_CONNECT];
    // Read once, so a test changing the bits meanwhile cannot split the decisions below.
    const uint32_t callbacks = g_control.callbacks;
    if (callbacks & testconn::kConnectReadsPassword) read_password(c);
    // If both log bits are set, only the connection log is used. Either way connectAnswer is
    // skipped.
    if (callbacks & (testconn::kConnectLogsDetail | testconn::kConnectLogsActivity)) {
        GWSTREAM name = text_of("ORDERS");
        if (callbacks & testconn::kConnectLogsDetail)
            GWConnectionLogEx(c->handle, kNoMetadata, 0, 0, 0, &name, nullptr, nullptr);
        else
            GWActivityLogEx(kNoMetadata, 0, 0, 0, &name, nullptr, nullptr);
        GWStreamFreeBuffer(&name);
        return kNoMetadata;
    }
    return g_control.connectAnswer;
}

#ifndef TESTCONN_BROKEN
GWXEXPORT GWSTATUS GWXDisconnect(void *ctx, GWSTATUS sessionStatus) {
    Entry entry(of(ctx));
    // The session status lands in Call::arg.
    record(call_of(GWXMETHOD_DISCONNECT, ctx, static_cast<GWINT>(sessionStatus)));
    ++g_control.disconnects;
    return g_control.fail[GWXMETHOD_DISCONNECT];
}
#endif

#if !defined(TESTCONN_MINIMAL) && !defined(TESTCONN_BROKEN)
// The statement stream is ignored and does not appear in the record.
GWXEXPORT GWSTATUS GWXExecute(void *ctx, const GWSTREAM *, GWFIELDLIST fieldlist, GWINT *count) {
    return data_operation(data_call(GWXMETHOD_EXECUTE, ctx, fieldlist), ctx, count);
}
// The keys are recorded as Call::fieldlist and the window count stays 0.
GWXEXPORT GWSTATUS GWXSelect(void *ctx, GWFIELDLIST keys, GWINT index, GWFIELDLIST result,
                             GWINT *count) {
    return data_operation(data_call(GWXMETHOD_SELECT, ctx, keys, index, 0, result), ctx, count);
}
GWXEXPORT GWSTATUS GWXCall(void *ctx, GWFIELDLIST parameters, GWINT index, GWFIELDLIST result,
                           GWINT *count) {
    return data_operation(data_call(GWXMETHOD_CALL, ctx, parameters, index, 0, result), ctx,
                          count);
}
// n is the requested window and goes into Call::count; *count receives the configured reportCount,
// with no check against n.
GWXEXPORT GWSTATUS GWXFetch(void *ctx, GWFIELDLIST list, GWINT index, GWINT n, GWINT *count) {
    return data_operation(data_call(GWXMETHOD_FETCH, ctx, list, index, n), ctx, count);
}
GWXEXPORT GWSTATUS GWXInsert(void *ctx, GWFIELDLIST list, GWINT index, GWINT n, GWINT *count) {
    return data_operation(data_call(GWXMETHOD_INSERT, ctx, list, index, n), ctx, count);
}
GWXEXPORT GWSTATUS GWXUpdate(void *ctx, GWFIELDLIST list, GWINT index, GWINT n, GWINT *count) {
    return data_operation(data_call(GWXMETHOD_UPDATE, ctx, list, index, n), ctx, count);
}
GWXEXPORT GWSTATUS GWXRemove(void *ctx, GWFIELDLIST list, GWINT index, GWINT n, GWINT *count) {
    return data_operation(data_call(GWXMETHOD_REMOVE, ctx, list, index, n), ctx, count);
}
// The zeros fill the list and window arguments so that action reaches Call::arg; catalog, create
// and drop pass the object type the same way.
GWXEXPORT GWSTATUS GWXAction(void *ctx, GWINT action) {
    return data_operation(data_call(GWXMETHOD_ACTION, ctx, 0, 0, 0, 0, action), ctx, nullptr);
}
GWXEXPORT GWSTATUS GWXCatalog(void *ctx, GWINT objectType, GWFIELDLIST result, GWINT *count) {
    return data_operation(data_call(GWXMETHOD_CATALOG, ctx, 0, 0, 0, result, objectType), ctx,
                          count);
}
// The definition list is recorded as Call::fieldlist, not as a result.
GWXEXPORT GWSTATUS GWXCreate(void *ctx, GWINT objectType, GWFIELDLIST definition) {
    return data_operation(data_call(GWXMETHOD_CREATE, ctx, definition, 0, 0, 0, objectType), ctx,
                          nullptr);
}
GWXEXPORT GWSTATUS GWXDrop(void *ctx, GWINT objectType) {
    return data_operation(data_call(GWXMETHOD_DROP, ctx, 0, 0, 0, 0, objectType), ctx, nullptr);
}
#endif

}  // extern "C"
