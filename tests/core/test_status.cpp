/*
 * Checks what the recording calls answer and what they leave in the session's status slot. The
 * slot holds the last report, events included, and is read back with last_status();
 * GWActivityGetStatus gives the session error status, which events leave alone. On its way to the
 * slot a report can be dropped by an ignoreError setting, turned into an event by eventError, or
 * skipped as a repeat of the one before. Because of that last rule the order of calls within a
 * test matters. Many tests first record 12307 as a marker, so that an untouched slot can be told
 * from a changed one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/status.h"
#include "session_fixture.h"

namespace {

using gwtest::SessionTest;
using gwtest::Stream;
using gwtest::TestSession;

struct Last {
    GWSTATUS code;
    std::string message;
    GWINT externalCode;
    std::string externalText;
};

// Fetches code, message, external code and external text in a single call, so that they can be
// judged as one report. The external code starts at -1, so a 0 in the result was written by the
// call.
Last last_status() {
    Stream message, externalText;
    GWINT externalCode = -1;
    const GWSTATUS code = GWSessionGetStatus(message.get(), &externalCode, externalText.get());
    return {code, message.str(), externalCode, externalText.str()};
}

TEST(Status, WithoutSessionEverythingAnswers12321) {
    Stream text("t");
    // The handle 1 used here names no connection, yet the answer is 12321 and not 12308: the
    // session is checked before the handle.
    const std::function<GWSTATUS()> calls[] = {
        [] { return GWSessionSetStatus(12308); },
        [] { return GWActivityLog(12308); },
        [&] { return GWActivityLogEx(12545, 0, 0, 0, text.get(), nullptr, nullptr); },
        [&] { return GWActivityLogStream(0, text.get(), 1); },
        [&] { return GWActivityLogStreamEx(1, text.get(), 1, 0, 0, 0, nullptr, nullptr, nullptr); },
        [] { return GWConnectionLog(1, 12308); },
        [&] { return GWConnectionLogEx(1, 12545, 0, 0, 0, text.get(), nullptr, nullptr); },
        [&] { return GWConnectionLogStream(1, 0, text.get(), 1); },
        [&] {
            return GWConnectionLogStreamEx(1, 0, text.get(), 1, 0, 0, 0, nullptr, nullptr, nullptr);
        },
        [] { return GWSessionGetStatus(nullptr, nullptr, nullptr); },
        [] { return GWActivityGetLogLast(nullptr, nullptr, nullptr); },
        [] { return GWActivityGetStatus(); },
        [&] { return GWSessionGetStatusStream(12308, text.get()); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) EXPECT_EQ(calls[i](), 12321u) << "call " << i;

    // The out arguments start with stale values because even a refused call has to reset them.
    Stream message("stale"), external("stale");
    GWINT code = 7;
    EXPECT_EQ(GWSessionGetStatus(message.get(), &code, external.get()), 12321u);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(message.str(), "");
    EXPECT_EQ(external.str(), "");

    GWSessionClearStatus();  // not initialised: nothing to do
    // Inside the runtime a failure without a session is answered, not recorded.
    EXPECT_EQ(gw::record_failure(12308), 12308u);
}

TEST_F(SessionTest, GenericRecording) {
    EXPECT_EQ(GWSessionSetStatus(12308), 12308u);
    Last last = last_status();
    EXPECT_EQ(last.code, 12308u);
    EXPECT_EQ(last.message, "Error: Invalid connection");
    EXPECT_EQ(last.externalCode, 0);
    EXPECT_EQ(GWActivityGetStatus(), 12308u);

    // There is one slot, so the second report replaces the first in both the message and the error
    // status.
    EXPECT_EQ(GWActivityLog(12307), 12307u);
    EXPECT_EQ(last_status().message, "Error: Invalid fieldlist");
    EXPECT_EQ(GWActivityGetStatus(), 12307u);
}

// Each case must leave the 12307 marker in place. An unknown connection handle takes precedence
// over the code passed in: GWConnectionLogEx(99, 12545, ...) answers 12308. A bare 12325, the code
// that external reports are recorded under, is handed back without touching the slot.
TEST_F(SessionTest, CodesThatAreAnsweredButNotRecorded) {
    gw::Connection &demo = session().add_connection("demo");
    ASSERT_EQ(GWSessionSetStatus(12307), 12307u);
    const struct {
        std::function<GWSTATUS()> call;
        GWSTATUS answer;
    } cases[] = {
        {[] { return GWSessionSetStatus(0); }, 0},
        {[] { return GWActivityLogEx(0, 1, 2, 3, nullptr, nullptr, nullptr); }, 0},
        {[] { return GWSessionSetStatus(1542); }, 1542},
        {[] { return GWActivityLog(1543); }, 1543},
        {[] { return GWSessionSetStatus(12325); }, 12325},
        {[&] { return GWConnectionLog(demo.handle, 12325); }, 12325},
        {[] { return GWConnectionLog(99, 12308); }, 12308},
        {[] { return GWConnectionLog(-5, 12308); }, 12308},
        {[] { return GWConnectionLogEx(99, 12545, 0, 0, 0, nullptr, nullptr, nullptr); }, 12308},
        {[] { return GWConnectionLogStream(99, 0, nullptr, 1); }, 12308},
        {[] {
             return GWConnectionLogStreamEx(99, 1, nullptr, 1, 0, 0, 0, nullptr, nullptr, nullptr);
         },
         12308},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].call(), cases[i].answer) << "case " << i;
        const Last last = last_status();
        EXPECT_EQ(last.code, 12307u) << "case " << i;
        EXPECT_EQ(last.message, "Error: Invalid fieldlist") << "case " << i;
        EXPECT_EQ(GWActivityGetStatus(), 12307u) << "case " << i;
    }
}

// An ignored report is answered with 0, so its caller sees success. The setting can sit on the
// session or on the connection and name one code or GWERROR_ALL; the last case shows that the
// session's setting also covers reports made for a connection.
TEST_F(SessionTest, IgnoreErrorDropsReports) {
    gw::Connection &demo = session().add_connection("demo");
    const struct {
        GWINT sessionIgnore, connectionIgnore;
        std::function<GWSTATUS()> call;
    } cases[] = {
        {12308, 0, [] { return GWSessionSetStatus(12308); }},
        {GWERROR_ALL, 0, [] { return GWSessionSetStatus(12309); }},
        {GWERROR_ALL, 0,
         [] { return GWActivityLogEx(12545, 0, 0, 0, nullptr, nullptr, nullptr); }},
        {0, 12308, [&] { return GWConnectionLog(demo.handle, 12308); }},
        {0, GWERROR_ALL, [&] { return GWConnectionLogStream(demo.handle, 0, nullptr, 5); }},
        {12545, 0,
         [&] { return GWConnectionLogEx(demo.handle, 12545, 0, 0, 0, nullptr, nullptr, nullptr); }},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Both settings are cleared before the marker is recorded; a GWERROR_ALL left from the
        // previous case would drop the marker itself and answer 0.
        state().ignoreError = 0;
        demo.ignoreError = 0;
        ASSERT_EQ(GWSessionSetStatus(12307), 12307u);
        state().ignoreError = cases[i].sessionIgnore;
        demo.ignoreError = cases[i].connectionIgnore;
        EXPECT_EQ(cases[i].call(), 0u) << "case " << i;
        EXPECT_EQ(last_status().code, 12307u) << "case " << i;
        EXPECT_EQ(GWActivityGetStatus(), 12307u) << "case " << i;
        GWSessionClearStatus();
    }

    // Another code is still recorded.
    state().ignoreError = 12308;
    demo.ignoreError = 0;
    EXPECT_EQ(GWSessionSetStatus(12309), 12309u);
    EXPECT_EQ(last_status().code, 12309u);
}

// A code matched by eventError still goes back to the caller, but it is stored as an event: the
// message has no "Error: " prefix and the error status stays at the 12307 marker.
TEST_F(SessionTest, EventErrorRecordsAnEventButAnswersTheCode) {
    ASSERT_EQ(GWSessionSetStatus(12307), 12307u);
    state().eventError = 12308;
    EXPECT_EQ(GWSessionSetStatus(12308), 12308u);
    const Last last = last_status();
    EXPECT_EQ(last.code, 12308u);
    EXPECT_EQ(last.message, "Invalid connection");
    EXPECT_EQ(GWActivityGetStatus(), 12307u);

    // The 10 is the connection's current method, which messages show as -Select-; 12 appears as
    // -Fetch- in later tests.
    gw::Connection &demo = session().add_connection("demo", 10);
    // Cleared so that only the connection's own setting can turn the next report into an event.
    state().eventError = 0;
    demo.eventError = GWERROR_ALL;
    EXPECT_EQ(GWConnectionLog(demo.handle, 12304), 12304u);
    EXPECT_EQ(last_status().message,
              "The supplied flags are invalid, possibly due to a conflict,  Connector 'demo',  "
              "Method -Select-");
    EXPECT_EQ(GWActivityGetStatus(), 12307u);
}

// In contrast to eventError, where the code is answered, a code that is an event by itself is
// answered with 0. The slot still keeps the full 0x10003305.
TEST_F(SessionTest, EventCodesAnswerZero) {
    ASSERT_EQ(GWSessionSetStatus(12307), 12307u);
    EXPECT_EQ(GWActivityLogEx(0x10003305, 0, 0, 0, nullptr, nullptr, nullptr), 0u);
    const Last last = last_status();
    EXPECT_EQ(last.code, 0x10003305u);
    EXPECT_EQ(last.message, "The connection has been reestablished");
    EXPECT_EQ(GWActivityGetStatus(), 12307u);
}

// The detailed report comes first and names 'PO'. The generic one that follows has the same code
// and the same connection, so it is skipped; recording it would lose the name.
TEST_F(SessionTest, DetailedReportOfTheConnectorIsNotReplaced) {
    gw::Connection &demo = session().add_connection("demo", 10);
    Stream name("PO");
    EXPECT_EQ(GWConnectionLogEx(demo.handle, 12545, 0, 0, 0, name.get(), nullptr, nullptr),
              12545u);
    // The runtime then records the connector's answer for the connection.
    EXPECT_EQ(gw::record_failure(12545, &demo), 12545u);
    const Last last = last_status();
    EXPECT_EQ(last.code, 12545u);
    EXPECT_EQ(last.message,
              "Error: Metadata object 'PO' does not exist,  Connector 'demo',  Method -Select-");
}

// Here the detailed report belongs to no connection, so the generic one for demo does not count as
// a repeat. It is recorded, which adds the connector and method but loses 'PO'.
TEST_F(SessionTest, DetailedReportWithoutConnectionIsReplacedByGenericOne) {
    gw::Connection &demo = session().add_connection("demo", 10);
    Stream name("PO");
    EXPECT_EQ(GWActivityLogEx(12545, 0, 0, 0, name.get(), nullptr, nullptr), 12545u);
    EXPECT_EQ(last_status().message, "Error: Metadata object 'PO' does not exist");
    EXPECT_EQ(gw::record_failure(12545, &demo), 12545u);
    EXPECT_EQ(last_status().message,
              "Error: Metadata object does not exist,  Connector 'demo',  Method -Select-");
}

// Neither report belongs to a connection and the codes agree, so the generic one counts as a
// repeat and the name survives.
TEST_F(SessionTest, GenericReportWithoutConnectionKeepsDetailedOne) {
    Stream name("PO");
    EXPECT_EQ(GWActivityLogEx(12545, 0, 0, 0, name.get(), nullptr, nullptr), 12545u);
    EXPECT_EQ(GWSessionSetStatus(12545), 12545u);
    EXPECT_EQ(last_status().message, "Error: Metadata object 'PO' does not exist");
}

TEST_F(SessionTest, RepeatedGenericReportIsSkippedOnlyForTheSameConnection) {
    gw::Connection &one = session().add_connection("one", 10);
    gw::Connection &two = session().add_connection("two", 10);
    EXPECT_EQ(GWConnectionLog(one.handle, 12307), 12307u);
    // The code is the same as in the call before but the connection differs, so this is recorded
    // and the message names 'two'.
    EXPECT_EQ(GWConnectionLog(two.handle, 12307), 12307u);
    EXPECT_EQ(last_status().message,
              "Error: Invalid fieldlist,  Connector 'two',  Method -Select-");

    // The same report again is skipped: the method seen is still Select.
    two.currentMethod = 12;
    // The changed method number is what makes a skip visible, since the code and the connector
    // name would read the same either way.
    EXPECT_EQ(GWConnectionLog(two.handle, 12307), 12307u);
    EXPECT_EQ(last_status().message,
              "Error: Invalid fieldlist,  Connector 'two',  Method -Select-");

    // A freed connection is forgotten, so one at its place is recorded.
    gw::status_forget_connection(state(), &two);
    EXPECT_EQ(GWConnectionLog(two.handle, 12307), 12307u);
    EXPECT_EQ(last_status().message,
              "Error: Invalid fieldlist,  Connector 'two',  Method -Fetch-");
}

// The external code is appended to the message in a form that depends on its value: 42 and -5
// appear in decimal, 70000 as 0x11170, and 0 adds nothing.
TEST_F(SessionTest, ExternalReports) {
    gw::Connection &demo = session().add_connection("demo", 12);
    Stream text("db down");
    EXPECT_EQ(GWActivityLogStream(0, text.get(), 70000), 12325u);
    Last last = last_status();
    EXPECT_EQ(last.code, 12325u);
    EXPECT_EQ(last.message, "Error: db down  (0x11170)");
    EXPECT_EQ(last.externalCode, 70000);
    EXPECT_EQ(last.externalText, "db down");
    EXPECT_EQ(GWActivityGetStatus(), 12325u);

    Stream note("note");
    // GWLOGF_EVENT makes this an event: the answer is 0, the slot gets 0x10003301 without the
    // "Error: " prefix, and the error status keeps the 12325 of the first report.
    EXPECT_EQ(GWConnectionLogStream(demo.handle, GWLOGF_EVENT, note.get(), -5), 0u);
    last = last_status();
    EXPECT_EQ(last.code, 0x10003301u);
    EXPECT_EQ(last.message, "note,  Connector 'demo',  Method -Fetch-  (-5)");
    EXPECT_EQ(last.externalCode, -5);
    EXPECT_EQ(last.externalText, "note");
    EXPECT_EQ(GWActivityGetStatus(), 12325u);

    Stream field("F");
    // The numbers 1, 2, 3 and the text "F" are accepted but do not show in the message.
    EXPECT_EQ(GWConnectionLogStreamEx(demo.handle, 0, text.get(), 42, 1, 2, 3, field.get(),
                                      nullptr, nullptr),
              12325u);
    EXPECT_EQ(last_status().message, "Error: db down,  Connector 'demo',  Method -Fetch-  (42)");
    EXPECT_EQ(GWActivityLogStreamEx(GWLOGF_EVENT, text.get(), 0, 1, 2, 3, nullptr, nullptr,
                                    nullptr),
              0u);
    EXPECT_EQ(last_status().message, "db down");
}

TEST_F(SessionTest, GetStatusOutArgumentsAreOptional) {
    Stream note("note");
    ASSERT_EQ(GWActivityLogStream(GWLOGF_EVENT, note.get(), 0), 0u);
    EXPECT_EQ(GWSessionGetStatus(nullptr, nullptr, nullptr), 0x10003301u);
    EXPECT_EQ(GWActivityGetLogLast(nullptr, nullptr, nullptr), 0x10003301u);

    // With external code 0 the external text is not handed out.
    Stream message, external("stale");
    GWINT code = 9;
    EXPECT_EQ(GWActivityGetLogLast(message.get(), &code, external.get()), 0x10003301u);
    EXPECT_EQ(message.str(), "note");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(external.str(), "");

    ASSERT_EQ(GWActivityLogStream(0, note.get(), 3), 12325u);
    // The external text is handed out although the external code is not asked for, so what decides
    // is the recorded code, here 3, and not the arguments passed.
    EXPECT_EQ(GWSessionGetStatus(nullptr, nullptr, external.get()), 12325u);
    EXPECT_EQ(external.str(), "note");
}

TEST_F(SessionTest, ClearStatusEmptiesTheSlot) {
    gw::Connection &demo = session().add_connection("demo", 10);
    Stream text("db down");
    ASSERT_EQ(GWConnectionLogStream(demo.handle, 0, text.get(), 5), 12325u);
    GWSessionClearStatus();
    Last last = last_status();
    EXPECT_EQ(last.code, 0u);
    EXPECT_EQ(last.message, "");
    EXPECT_EQ(last.externalCode, 0);
    EXPECT_EQ(GWActivityGetStatus(), 0u);

    // The duplicate test starts afresh too.
    ASSERT_EQ(GWConnectionLog(demo.handle, 12307), 12307u);
    GWActivityClearStatus();
    ASSERT_EQ(GWConnectionLog(demo.handle, 12307), 12307u);
    // Had the repeat check survived the clearing, the second report would have been skipped and
    // the slot would still read 0.
    EXPECT_EQ(last_status().code, 12307u);

    // Clearing needs only an initialised runtime, not a session.
    state().sessionRefs = 0;
    GWSessionClearStatus();
    // The count is put back before the read, because GWSessionGetStatus answers 12321 without a
    // session and the check for 0 would fail.
    state().sessionRefs = 1;
    EXPECT_EQ(last_status().code, 0u);
}

// Fills a gw::Report directly instead of going through an API call; texts[0] supplies the name
// quoted in the message.
TEST_F(SessionTest, DetailedRecordingFromInsideTheRuntime) {
    Stream library("nxyz.gwx");
    gw::Report report;
    report.code = 12559;
    report.texts[0] = library.get();
    EXPECT_EQ(gw::record_detailed(report), 12559u);
    EXPECT_EQ(last_status().message, "Error: Cannot load Connector GWX Library 'nxyz.gwx'");
}

// Threads record reports while others read the slot and compose messages.
// Every read must see one whole report: a message, an external code and an
// external text that belong together, never parts of two.
TEST_F(SessionTest, ConcurrentRecordingAndReadingSeeWholeReports) {
    constexpr int kWriters = 4;
    constexpr int kReaders = 3;
    constexpr int kReports = 400;
    const GWSTATUS kGeneric[] = {12307, 12308};

    // The messages of the generic codes, as one thread records them.
    std::string genericMessage[2];
    // Besides collecting the expected messages, this loop fills the slot before the readers start.
    // An empty slot with code 0 would be counted as wrong by their check.
    for (int g = 0; g < 2; ++g) {
        ASSERT_EQ(GWSessionSetStatus(kGeneric[g]), kGeneric[g]);
        genericMessage[g] = last_status().message;
        ASSERT_FALSE(genericMessage[g].empty());
    }
    Stream statusText;
    ASSERT_EQ(GWSessionGetStatusStream(12308, statusText.get()), 0u);
    const std::string statusMessage = statusText.str();

    // External report n of writer w: code w * 100000 + n, text "w<w>-<n>".
    auto external_text = [](GWINT code) {
        // For example, 300017 gives "w3-17". Report numbers stay below 100000, so the writer and
        // the number can be taken apart again.
        return "w" + std::to_string(code / 100000) + "-" + std::to_string(code % 100000);
    };
    auto external_message = [&](GWINT code) {
        char hex[16];
        // The codes used here start at 100000, which the message shows in hexadecimal: the first
        // report of writer 1 reads "Error: w1-0  (0x186A0)".
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(code));
        return "Error: " + external_text(code) + "  (0x" + hex + ")";
    };

    // Set to the full count before a thread starts, so a reader cannot see 0 and stop while
    // writers are still to come.
    std::atomic<int> writing{kWriters};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> threads;
    for (int w = 1; w <= kWriters; ++w)
        threads.emplace_back([&, w] {
            for (int n = 0; n < kReports; ++n) {
                // Every fourth report is generic, alternating between the two codes: n = 3 picks
                // kGeneric[1], 12308, and n = 7 picks kGeneric[0], 12307. The switching matters
                // because a generic report must also reset the external fields of the one before.
                // No events are recorded, which is why the error status and the slot can be
                // compared at the end.
                if (n % 4 == 3) {
                    const GWSTATUS code = kGeneric[n % 8 == 3];
                    // The comparison adds 1 for a wrong answer. Threads only count, and the main
                    // thread judges the total after the joins.
                    wrong += GWSessionSetStatus(code) != code;
                    continue;
                }
                const GWINT code = w * 100000 + n;
                Stream text(external_text(code));
                wrong += GWActivityLogStream(0, text.get(), code) != 12325u;
            }
            --writing;
        });
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&] {
            // The body runs before the condition is tested, so each reader reads at least once
            // even if the writers have already finished. The check on reads after the joins
            // depends on this.
            do {
                const Last last = last_status();
                bool whole;
                // For an external report the text and message are rebuilt from the external code
                // alone, so pieces of two reports cannot match. A generic report must have code 0
                // and no external text; a leftover from an earlier report counts as wrong.
                if (last.code == 12325u)
                    whole = last.externalText == external_text(last.externalCode) &&
                            last.message == external_message(last.externalCode);
                else
                    whole = last.externalCode == 0 && last.externalText.empty() &&
                            ((last.code == kGeneric[0] && last.message == genericMessage[0]) ||
                             (last.code == kGeneric[1] && last.message == genericMessage[1]));
                // Composing the message of 12308 while writers run must give the same text as
                // before the threads started. It is tried only if the slot was read whole.
                Stream composed;
                whole = whole && GWSessionGetStatusStream(12308, composed.get()) == 0u &&
                        composed.str() == statusMessage;
                wrong += !whole;
                ++reads;
            } while (writing > 0);
        });
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(reads.load(), kReaders);
    // The session error status comes from the same report as the slot.
    EXPECT_EQ(GWActivityGetStatus(), last_status().code);
}

// With a null statusLock, recording and reading have to work without taking a lock and give the
// same message as in a session with locks.
TEST(Status, SingleThreadedSessionRecordsWithoutLocks) {
    TestSession session(true);
    ASSERT_EQ(session.state().statusLock, nullptr);
    gw::Connection &demo = session.add_connection("demo", 10);
    EXPECT_EQ(GWConnectionLog(demo.handle, 12307), 12307u);
    EXPECT_EQ(last_status().message,
              "Error: Invalid fieldlist,  Connector 'demo',  Method -Select-");
}

}  // namespace
