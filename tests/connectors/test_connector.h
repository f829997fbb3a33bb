// The connector the tests drive the runtime against.  It records every
// entry-point call with its arguments, and the tests steer it through the
// control block it exports as testconn_control(): what GWXIdentify
// reports, which entry points fail and with what, whether GWXConnect
// answers GWX_SINGLETHREADED, and which calls back into the runtime it
// makes from inside its entry points.  Data-operation entry points can
// be given a sequence of answers and the record count they report.
//
// Builds: ntestconn.gwx (every entry point), ntestmin.gwx (only the eight
// required ones), ntestbroken.gwx (GWXDisconnect missing).  A test copies
// a build into its install directory under the connector name it wants,
// and reaches that copy's control block through load_control() below.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "gwx.h"

namespace testconn {

// One entry-point call.
struct Call {
    int method = 0;
    GWCONNECTION handle = 0;  // the handle GWXInitialize received (0 for Identify)
    GWINT arg = 0;            // first / last / session status / action / object type
    GWPROPID id = 0;          // property calls
    int fieldType = 0;        // property calls: the field's type
    bool fieldNull = true;    // property calls: the field's value was null on entry
    std::string value;        // SetProperty: the field's value bytes (text/binary) or number text
    uint32_t valueFormat = 0; // SetProperty of a text or binary field: its stream format
    // Data operations: the records / keys / parameters / definition list,
    // the result list, and the record index and count.
    GWFIELDLIST fieldlist = 0;
    GWFIELDLIST result = 0;
    GWINT index = 0;
    GWINT count = 0;
};

// Calls the connector makes into the runtime from its entry points.
enum Callback : uint32_t {
    kConnectReadsPassword = 0x1,   // GWXConnect: GWConnectionGetPropertyStream(Password)
                                   // of the protected value it was given -> passwordSeen
    kInitializeReadsCode = 0x2,    // GWXInitialize: ConnectionCode -> codeSeen
    kConnectLogsDetail = 0x4,      // GWXConnect: GWConnectionLogEx(12545, "ORDERS") and 12545
    kConnectLogsActivity = 0x8,    // GWXConnect: GWActivityLogEx(12545, "ORDERS") and 12545
    kGetPropertyNested = 0x10,     // GWXGetProperty of id 1: reads IsConnected through the runtime
};

struct Control {
    // Reported by GWXIdentify.
    uint32_t version = GWX_INTERFACE_VERSION;
    uint32_t kind = GWXKIND_CONNECTOR;
    uint32_t libraryVersion = 0x00010002;
    uint32_t contextSize = 64;
    uint32_t flags = 0x20;
    uint32_t numbers[4] = {11, 22, 33, 44};
    GWSTATUS identifyAnswer = 0;

    // Non-zero: the entry point with that method code answers this
    // instead of doing its work.
    GWSTATUS fail[GWXMETHOD_COUNT] = {};
    // Data-operation entry points answer these first, one per call, before
    // fail[] applies again (guarded by mutex).
    std::deque<GWSTATUS> answers[GWXMETHOD_COUNT];
    // The record count a data-operation entry point reports.
    GWINT reportCount[GWXMETHOD_COUNT] = {};
    // What a successful GWXConnect answers (0 or GWX_SINGLETHREADED).
    GWSTATUS connectAnswer = 0;
    // What GWXGetProperty answers for TextFormat when no value was set:
    // -1 leaves the field null.
    GWINT textFormat = -1;
    std::atomic<uint32_t> callbacks{0};
    std::atomic<bool> recording{true};
    // Microseconds every GWXConnect spends inside the entry point, so that
    // threads meet there.
    std::atomic<uint32_t> dwellMicros{0};

    // What the callbacks saw.
    std::string passwordSeen;
    GWINT codeSeen = 0;
    GWSTATUS callbackStatus = 0;

    // Threads inside an entry point at the same time, at most.
    std::atomic<int> threadsInside{0};
    std::atomic<int> maxThreadsInside{0};
    // Entries of one connection from two threads at once.
    std::atomic<int> connectionOverlaps{0};

    // GWXConnect and GWXDisconnect calls, counted even with recording off.
    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};

    std::mutex mutex;  // guards calls
    std::vector<Call> calls;

    std::vector<Call> snapshot() {
        std::lock_guard<std::mutex> guard(mutex);
        return calls;
    }
    std::vector<Call> calls_of(int method) {
        std::vector<Call> out;
        for (const Call &c : snapshot())
            if (c.method == method) out.push_back(c);
        return out;
    }
    // The next answer of a data-operation entry point.
    GWSTATUS next_answer(int method) {
        std::lock_guard<std::mutex> guard(mutex);
        std::deque<GWSTATUS> &queue = answers[method];
        if (queue.empty()) return fail[method];
        const GWSTATUS answer = queue.front();
        queue.pop_front();
        return answer;
    }
    void clear() {
        std::lock_guard<std::mutex> guard(mutex);
        calls.clear();
    }
};

}  // namespace testconn

extern "C" testconn::Control *testconn_control(void);
