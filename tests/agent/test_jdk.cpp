// The agent in the machine's JDK (java -agentpath): a small program records
// exactly the methods of its own package that it called, each once.
#ifdef USETRACK_JAVA

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "agent_run.h"

using agenttest::records_of;

namespace {

// Every method of the sample package (tests/agent/java) that main calls.
const std::set<std::string> kCalled = {
    "usetrack/sample/Main#<clinit>#()V",
    "usetrack/sample/Main#table#(I)[I",
    "usetrack/sample/Main#main#([Ljava/lang/String;)V",
    "usetrack/sample/Shape#label#()Ljava/lang/String;",
    "usetrack/sample/Circle#<init>#(D)V",
    "usetrack/sample/Circle#area#()D",
    "usetrack/sample/Square#<init>#(D)V",
    "usetrack/sample/Square#area#()D",
    "usetrack/sample/Counter#<init>#()V",
    "usetrack/sample/Counter#add#(I)V",
    "usetrack/sample/Counter#value#()J",
    "usetrack/sample/Worker#<init>#(Lusetrack/sample/Counter;)V",
    "usetrack/sample/Worker#run#()V",
};

// The "#" closes the class name, so a class whose name merely begins the same way is kept. Leaving
// out usetrack/sample/Square drops its constructor and area, which leaves 11 of the 13 records.
std::set<std::string> without_class(const std::string &class_name) {
    std::set<std::string> kept;
    for (const std::string &record : kCalled)
        if (record.rfind(class_name + "#", 0) != 0)
            kept.insert(record);
    return kept;
}

// Runs the sample with the agent; answers the exit status.
int run_sample(const gwtest::TempDir &dir, const std::string &include, const char *exclude) {
    // The child gets these variables and nothing else, so Java options set in the environment of
    // the test process, such as JAVA_TOOL_OPTIONS, cannot change the run.
    std::map<std::string, std::string> env{{"usetrack_output", dir.file("out.txt")},
                                           {"usetrack_include", include},
                                           {"PATH", "/usr/bin:/bin"}};
    if (exclude != nullptr)
        env["usetrack_exclude"] = exclude;
    // The program's own output goes to java.out, apart from the agent's records, and the tests
    // print it when a run fails. A java that cannot be started or is ended by a signal answers -1,
    // so comparing with 0 covers those cases too.
    return agenttest::run({USETRACK_JAVA, std::string("-agentpath:") + USETRACK_AGENT, "-cp",
                           USETRACK_SAMPLE_CLASSES, "usetrack.sample.Main"},
                          env, dir.file("java.out"));
}

// The first loop finds missing and repeated records, the second finds records nobody expected.
// Order is not checked, unlike in the scripted host tests.
void expect_each_once(const std::vector<std::string> &records, const std::set<std::string> &expected) {
    std::multiset<std::string> got(records.begin(), records.end());
    for (const std::string &record : expected)
        EXPECT_EQ(got.count(record), 1u) << record;
    for (const std::string &record : got)
        EXPECT_EQ(expected.count(record), 1u) << "unexpected " << record;
}

}  // namespace

TEST(AgentInJdk, RecordsTheCalledMethodsOfItsPackageOnceAndAppendsASecondRun) {
    gwtest::TempDir dir;
    ASSERT_EQ(run_sample(dir, "usetrack/sample/", nullptr), 0) << dir.read("java.out");
    std::string first = dir.read("out.txt");
    expect_each_once(records_of(first), kCalled);

    ASSERT_EQ(run_sample(dir, "usetrack/sample/", nullptr), 0) << dir.read("java.out");
    std::string both = dir.read("out.txt");
    // Stops the test on failure, because the next line cuts the file at the length of the first
    // run. Without a matching start the cut would fall at a meaningless place, and in a shorter
    // file substr would throw.
    ASSERT_EQ(both.rfind(first, 0), 0u) << "the second run did not append";
    expect_each_once(records_of(both.substr(first.size())), kCalled);
}

TEST(AgentInJdk, Filters) {
    struct Case {
        const char *include;
        const char *exclude;
        std::set<std::string> expected;
    };
    // The excluded "Square" is matched against class names, so only that class's records go.
    // "usetrack/sample/W" shows that an include may stop in the middle of a name: of the called
    // classes only Worker contains it. The Helper method is called by the same program but is
    // absent from kCalled, since that list covers the sample package alone.
    const Case cases[] = {
        {"usetrack/sample/", "Square", without_class("usetrack/sample/Square")},
        {"usetrack/sample/W", nullptr, {"usetrack/sample/Worker#<init>#(Lusetrack/sample/Counter;)V",
                                        "usetrack/sample/Worker#run#()V"}},
        {"usetrack/other/", nullptr, {"usetrack/other/Helper#describe#(D)Ljava/lang/String;"}},
        {"usetrack/nothing/", nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.include);
        gwtest::TempDir dir;
        ASSERT_EQ(run_sample(dir, c.include, c.exclude), 0) << dir.read("java.out");
        expect_each_once(records_of(dir.read("out.txt")), c.expected);
    }
}

// Thread is loaded before the VM is live, when breakpoints cannot be set
// yet; the agent takes it up once the VM is live.
TEST(AgentInJdk, TracksClassesLoadedBeforeTheVmIsLive) {
    gwtest::TempDir dir;
    // The include also matches longer names such as java/lang/ThreadGroup, which is why the check
    // below asks only how a record begins. The exclude "$" drops nested classes.
    ASSERT_EQ(run_sample(dir, "java/lang/Thread", "$"), 0) << dir.read("java.out");
    std::vector<std::string> records = records_of(dir.read("out.txt"));
    std::multiset<std::string> got(records.begin(), records.end());
    // Only two methods are asked for by name; whatever else is recorded for these classes has to
    // pass just the general checks in the loop.
    EXPECT_EQ(got.count("java/lang/Thread#start#()V"), 1u);
    EXPECT_EQ(got.count("java/lang/Thread#join#()V"), 1u);
    for (const std::string &record : got) {
        EXPECT_EQ(got.count(record), 1u) << record;
        EXPECT_EQ(record.rfind("java/lang/Thread", 0), 0u) << record;
        // Only the part before the first "#", the class name, is searched, because a method name
        // may itself contain "$", as lambda$x does.
        EXPECT_EQ(record.substr(0, record.find('#')).find('$'), std::string::npos) << record;
    }
}

TEST(AgentInJdk, InactiveWithoutAnInclude) {
    gwtest::TempDir dir;
    std::map<std::string, std::string> env{{"usetrack_output", dir.file("out.txt")}};
    // The output is set and only the include is missing. The sample must still run to a normal end
    // with the agent loaded, and the agent must not create the output file.
    ASSERT_EQ(agenttest::run({USETRACK_JAVA, std::string("-agentpath:") + USETRACK_AGENT, "-cp",
                              USETRACK_SAMPLE_CLASSES, "usetrack.sample.Main"},
                             env, dir.file("java.out")),
              0)
        << dir.read("java.out");
    EXPECT_FALSE(dir.exists("out.txt"));
}

#endif  // USETRACK_JAVA
