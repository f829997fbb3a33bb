// The agent loaded by the stand-in VM (ext/jvmpi): loading, the events it
// enables, and what it records for scripted events.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "agent_run.h"

using agenttest::records_of;
using agenttest::run_host;

namespace {

// The head of the report after a successful load. Tests compare it as text, so the order of the
// enable lines matters as much as their numbers.
const char kEnabledInOrder[] = "onload 0\nenable 42\nenable 1\nenable 47\n";

// A null exclude leaves usetrack_exclude out of the environment, while an empty text sets it to
// nothing; the script table has a case for either. The output path is out.txt in the test's own
// directory, the name under which the tests read the records back.
std::map<std::string, std::string> tracking(const gwtest::TempDir &dir, const std::string &include,
                                            const char *exclude = nullptr) {
    std::map<std::string, std::string> env{{"usetrack_output", dir.file("out.txt")},
                                           {"usetrack_include", include}};
    if (exclude != nullptr)
        env["usetrack_exclude"] = exclude;
    return env;
}

}  // namespace

TEST(AgentInHost, EnablesClassLoadMethodEntryAndShutdownInThatOrder) {
    gwtest::TempDir dir;
    auto run = run_host(dir, "", tracking(dir, "a/"));
    EXPECT_EQ(run.status, 0);
    // With an empty script the whole report is known, so a further enable line or any delivered
    // event fails here. ScriptedEvents checks only the head and would let a fourth enable line
    // pass.
    EXPECT_EQ(run.report, std::string(kEnabledInOrder) + "delivered 0\n");
}

// The status of 0 is the host's own; the agent's refusal shows as "onload -1". The two scripted
// events are then not delivered, and the text written beforehand proves that a failed load neither
// truncates nor extends the output file.
TEST(AgentInHost, FailsToLoadWithoutTheProfilerInterface) {
    gwtest::TempDir dir;
    dir.write("out.txt", "before ");
    auto run = run_host(dir, "load a/B 1 m ()V\nenter 1\n", tracking(dir, "a/"), false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.report, "onload -1\ndelivered 0\n");
    EXPECT_EQ(dir.read("out.txt"), "before ");
}

// Missing configuration leaves the agent loaded and inactive: nothing is
// enabled and the output file stays as it was, absent or not.
TEST(AgentInHost, InactiveWithoutItsConfiguration) {
    // The first two flags choose which variables enter the environment. The third points the
    // output at the temporary directory itself, which exists but cannot be opened for writing, so
    // the configuration is complete and only the open fails.
    struct Case {
        const char *what;
        bool output_set;
        bool include_set;
        bool output_is_a_directory;
    };
    const Case cases[] = {
        {"include unset", true, false, false},
        {"output unset", false, true, false},
        {"neither set", false, false, false},
        {"output cannot be opened", true, true, true},
    };
    for (const Case &c : cases) {
        for (bool file_existed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (file_existed ? ", file existed" : ", no file"));
            gwtest::TempDir dir;
            // Even when the output names the directory, out.txt inside it stays the file that is
            // checked below.
            std::string output = c.output_is_a_directory ? dir.path() : dir.file("out.txt");
            if (file_existed)
                dir.write("out.txt", "earlier#run#()V ");
            std::map<std::string, std::string> env;
            if (c.output_set)
                env["usetrack_output"] = output;
            if (c.include_set)
                env["usetrack_include"] = "a/";
            auto run = run_host(dir, "load a/B 1 m ()V\nenter 1\nshutdown\n", env);
            // The load itself succeeds, but no enable line follows, and none of the three scripted
            // events is delivered.
            EXPECT_EQ(run.report, "onload 0\ndelivered 0\n");
            // An inactive agent must not leave an empty file behind either, so existence is
            // checked apart from the content.
            EXPECT_EQ(dir.exists("out.txt"), file_existed);
            if (file_existed) {
                EXPECT_EQ(dir.read("out.txt"), "earlier#run#()V ");
            }
        }
    }
}

struct ScriptCase {
    const char *what;
    const char *include;
    const char *exclude;  // nullptr: unset
    const char *script;
    const char *output;
};

// In a script, "load" takes a class and then an identifier, name and signature for each method,
// and "enter" takes an identifier. A record is class#method#signature and a blank. Entering 3, 1,
// 2 after loading m, n, o as 1, 2, 3 therefore writes o, m, n: the order of entry decides, not the
// order of loading. The identifiers 0 and 0xFFFFFFFF are ordinary ones, so neither can mark an
// empty slot in the agent's tables. Three entries of the shared identifier 5 still give one record
// for each class.
const ScriptCase kScriptCases[] = {
    {"a tracked method", "a/", nullptr, "load a/B 1 m ()V\nenter 1\n", "a/B#m#()V "},
    {"records in order of first entry", "a/", nullptr,
     "load a/B 1 m ()V 2 n (I)I 3 o ([Ljava/lang/String;)V\nenter 3\nenter 1\nenter 2\n",
     "a/B#o#([Ljava/lang/String;)V a/B#m#()V a/B#n#(I)I "},
    {"a method entered twice appears once", "a/", nullptr,
     "load a/B 1 m ()V 2 n ()V\nenter 1\nenter 2\nenter 1\nenter 2\nenter 1\n", "a/B#m#()V a/B#n#()V "},
    {"a method never entered is not recorded", "a/", nullptr, "load a/B 1 m ()V 2 n ()V\nenter 2\n",
     "a/B#n#()V "},
    {"an entry before the class load is not recorded", "a/", nullptr,
     "enter 1\nload a/B 1 m ()V 2 n ()V\nenter 2\n", "a/B#n#()V "},
    {"a method entered before and after its class load is recorded at the later entry", "a/", nullptr,
     "enter 1\nload a/B 1 m ()V\nenter 1\n", "a/B#m#()V "},
    {"a class outside the include is not tracked", "a/", nullptr,
     "load b/C 1 m ()V\nload a/B 2 n ()V\nenter 1\nenter 2\n", "a/B#n#()V "},
    {"include matches anywhere in the name", "B", nullptr, "load a/B 1 m ()V\nenter 1\n", "a/B#m#()V "},
    {"include and exclude both matching", "a/", "Internal",
     "load a/Internal 1 m ()V\nload a/Public 2 n ()V\nenter 1\nenter 2\n", "a/Public#n#()V "},
    {"an empty exclude excludes nothing", "a/", "", "load a/B 1 m ()V\nenter 1\n", "a/B#m#()V "},
    {"an empty include tracks every class", "", nullptr, "load x/Y 1 m ()V\nenter 1\n", "x/Y#m#()V "},
    {"identifiers over the whole unsigned range", "a/", nullptr,
     "load a/B 0 zero ()V 0xFFFFFFFF top ()V 0x80000000 half ()V 0x7FFFFFFF below ()V\n"
     "enter 0x80000000\nenter 0xFFFFFFFF\nenter 0\nenter 0x7FFFFFFF\n",
     "a/B#half#()V a/B#top#()V a/B#zero#()V a/B#below#()V "},
    {"an identifier delivered by two classes is recorded for each, first loaded first", "a/", nullptr,
     "load a/A 5 m ()V\nload a/B 5 n ()V\nenter 5\nenter 5\nenter 5\n", "a/A#m#()V a/B#n#()V "},
    {"events after shutdown write nothing", "a/", nullptr,
     "load a/B 1 m ()V 2 n ()V\nenter 1\nshutdown\nenter 2\nload a/C 3 o ()V\nenter 3\n", "a/B#m#()V "},
    {"a faulty class load without names is ignored", "a/", nullptr,
     "broken-load 3\nload a/B 1 m ()V\nenter 1\nenter 0\n", "a/B#m#()V "},
    {"a class without methods", "a/", nullptr, "load a/B\nload a/C 1 m ()V\nenter 1\n", "a/C#m#()V "},
    {"names with the record's separators are written as delivered", "a/", nullptr,
     "load a/B$1 1 lambda$x ()La/B$1;\nenter 1\n", "a/B$1#lambda$x#()La/B$1; "},
};

TEST(AgentInHost, ScriptedEvents) {
    for (const ScriptCase &c : kScriptCases) {
        SCOPED_TRACE(c.what);
        // Runs append to their output file, so a directory shared between cases would carry
        // records from one into the next.
        gwtest::TempDir dir;
        auto run = run_host(dir, c.script, tracking(dir, c.include, c.exclude));
        EXPECT_EQ(run.status, 0);
        // Searching backwards from position 0 can only match at the very start, so this means
        // "begins with". The rest of the report is left open because the number of delivered
        // events differs from script to script.
        EXPECT_EQ(run.report.rfind(kEnabledInOrder, 0), 0u) << run.report;
        // The file is compared as a whole, so order, repeats and the closing blank all count.
        EXPECT_EQ(dir.read("out.txt"), c.output);
    }
}

// The exported table operations, called directly, share the tables with
// the events.
TEST(AgentInHost, ExportedTableOperations) {
    gwtest::TempDir dir;
    // Class numbers are given out in one sequence by direct calls and load events: x/Direct gets
    // 0, the loaded a/B gets 1, and x/After gets 2 even after the shutdown. A method may refer
    // only to a number already given out, so class 1 is refused before the load and accepted after
    // it. x/Direct does not contain the include "a/" and is recorded all the same, so the direct
    // calls bypass the filter.
    auto run = run_host(dir,
                        "addClassref x/Direct\n"                 // class 0
                        "addMethodref 7 direct (J)V 0\n"
                        "addMethodref 8 nowhere ()V 1\n"         // no class 1 yet
                        "addMethodref 9 negative ()V -1\n"
                        "load a/B 3 m ()V\n"                     // class 1
                        "addMethodref 4 late (I)V 1\n"
                        "addMethodID 7\n"
                        "addMethodID 7\n"
                        "addMethodID 8\n"
                        "enter 4\n"
                        "addMethodID 3\n"
                        "shutdown\n"
                        "addClassref x/After\n",
                        tracking(dir, "a/"));
    EXPECT_EQ(run.status, 0);
    // addMethodID answers 1 when it records the method and 0 otherwise: the second call for 7 is a
    // repeat, and 8 was never added because its addMethodref failed. The final count covers the
    // load, the enter and the shutdown, not the calls.
    EXPECT_EQ(run.report, std::string(kEnabledInOrder) +
                              "call addClassref 0\n"
                              "call addMethodref 0\n"
                              "call addMethodref -1\n"
                              "call addMethodref -1\n"
                              "call addMethodref 0\n"
                              "call addMethodID 1\n"
                              "call addMethodID 0\n"
                              "call addMethodID 0\n"
                              "call addMethodID 1\n"
                              "call addClassref 2\n"
                              "delivered 3\n");
    // Methods 7, 4 and 3 appear in the order they were first recorded. Method 4 was added by a
    // call and entered by an event, method 3 the reverse, so both routes must reach the same
    // tables.
    EXPECT_EQ(dir.read("out.txt"), "x/Direct#direct#(J)V a/B#late#(I)V a/B#m#()V ");
}

// Names are copied whole, however long.
TEST(AgentInHost, LongNamesAreRecordedWhole) {
    gwtest::TempDir dir;
    // The class and method names are each longer than 65535, the most a 16-bit length can hold, so
    // a length kept in 16 bits would cut them short.
    std::string class_name = "a/" + std::string(70000, 'C');
    std::string method = std::string(66000, 'm');
    std::string signature = "(" + std::string(5000, 'I') + ")V";
    auto run = run_host(dir, "load " + class_name + " 1 " + method + " " + signature + "\nenter 1\n",
                        tracking(dir, "a/"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("out.txt"), class_name + "#" + method + "#" + signature + " ");
}

// What has been recorded is remembered for one process only. The second run writes n again
// although the file already holds it, and puts it after m because m is entered first this time.
TEST(AgentInHost, SecondRunAppendsAfterTheFirst) {
    gwtest::TempDir dir;
    dir.write("out.txt", "x/Y#old#()V ");
    run_host(dir, "load a/B 1 m ()V 2 n ()V\nenter 2\nshutdown\n", tracking(dir, "a/"));
    EXPECT_EQ(dir.read("out.txt"), "x/Y#old#()V a/B#n#()V ");
    run_host(dir, "load a/B 1 m ()V 2 n ()V\nenter 1\nenter 2\nshutdown\n", tracking(dir, "a/"));
    EXPECT_EQ(dir.read("out.txt"), "x/Y#old#()V a/B#n#()V a/B#m#()V a/B#n#()V ");
}

// Eight threads load classes at once, then all of them enter every method at
// once, then each loads and enters classes of its own while the others do
// the same: every method must be recorded exactly once.
TEST(AgentInHost, EightThreadsAtOnceLoseAndRepeatNothing) {
    const int kThreads = 8;
    const int kClassesPerThread = 100;
    const int kMethodsPerClass = 6;
    std::string script;
    // Filled by method_list while the script is built, so script and expectation cannot drift
    // apart. It ends with 8 x 100 x 6 = 4800 shared records and as many from the threads' own
    // classes, 9600 in all.
    std::set<std::string> expected;
    uint32_t next_id = 1;
    // Returns the method part of one load line. It also appends the new identifiers to ids for the
    // later enter lines and adds the records to expected.
    auto method_list = [&](const std::string &class_name, std::vector<uint32_t> &ids) {
        std::string text;
        for (int m = 0; m < kMethodsPerClass; ++m) {
            // Multiplying by an odd number modulo 2^32 maps different inputs to different results,
            // so the identifiers stay unique: 1 gives 2654435761 and 2 wraps round to 1013904226.
            // The counter runs on through both sets of classes, so shared and own methods never
            // collide.
            uint32_t id = next_id * 2654435761u;  // scattered, unique
            ++next_id;
            ids.push_back(id);
            std::string name = "m" + std::to_string(m);
            text += " " + std::to_string(id) + " " + name + " (I)V";
            expected.insert(class_name + "#" + name + "#(I)V");
        }
        return text;
    };

    std::vector<uint32_t> shared_ids;
    for (int t = 0; t < kThreads; ++t)
        for (int c = 0; c < kClassesPerThread; ++c) {
            std::string name = "a/Shared" + std::to_string(t) + "_" + std::to_string(c);
            script += "@" + std::to_string(t) + " load " + name + method_list(name, shared_ids) + "\n";
        }
    script += "# all loaded\n";
    // The step of 7 shares no factor with the 4800 identifiers, so each thread visits every one
    // exactly once. Thread 0 goes 0, 7, 14 and thread 1 starts at 131, 138. If the constants above
    // made the total a multiple of 7, a thread would reach only a seventh of them.
    for (int t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < shared_ids.size(); ++i)  // each thread in its own order
            script += "@" + std::to_string(t) + " enter " +
                      std::to_string(shared_ids[(i * 7 + static_cast<size_t>(t) * 131) % shared_ids.size()]) +
                      "\n";
    script += "# all entered\n";
    for (int t = 0; t < kThreads; ++t)
        for (int c = 0; c < kClassesPerThread; ++c) {
            std::vector<uint32_t> ids;
            std::string name = "a/Own" + std::to_string(t) + "_" + std::to_string(c);
            script += "@" + std::to_string(t) + " load " + name + method_list(name, ids) + "\n";
            // The second round enters methods that already have their record and must add nothing.
            for (int round = 0; round < 2; ++round)
                for (uint32_t id : ids)
                    script += "@" + std::to_string(t) + " enter " + std::to_string(id) + "\n";
        }
    script += "shutdown\n";

    gwtest::TempDir dir;
    auto run = run_host(dir, script, tracking(dir, "a/"));
    ASSERT_EQ(run.status, 0) << run.report;
    std::vector<std::string> records = records_of(dir.read("out.txt"));
    // A multiset keeps repeats, so a record written twice counts 2 and fails below, where a set
    // would hide it.
    std::multiset<std::string> got(records.begin(), records.end());
    EXPECT_EQ(records.size(), expected.size());
    for (const std::string &record : expected)
        EXPECT_EQ(got.count(record), 1u) << record;
    // Catches records that were never expected, such as two names run together by interleaved
    // writes.
    EXPECT_EQ(std::set<std::string>(records.begin(), records.end()), expected);
}
