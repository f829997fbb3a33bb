// Which classes are tracked, and the class names taken from JVMTI signatures.
#include <gtest/gtest.h>

#include "filter.h"

using usetrack::ClassFilter;

namespace {

struct FilterCase {
    const char *include;
    const char *exclude;
    const char *class_name;
    bool tracked;
};

// The pattern is looked for inside the class name, not the other way round: the include
// usetrack/sample/Main$Inner is longer than usetrack/sample/Main, so it misses although one text
// begins with the other.
const FilterCase kFilterCases[] = {
    {"usetrack/sample/", "", "usetrack/sample/Main", true},
    {"usetrack/sample/", "", "usetrack/other/Helper", false},
    {"sample", "", "usetrack/sample/Main", true},  // anywhere in the name
    {"Main", "", "usetrack/sample/Main", true},
    {"usetrack/sample/", "Main", "usetrack/sample/Main", false},  // both match: not tracked
    {"usetrack/sample/", "Main", "usetrack/sample/Square", true},
    {"usetrack/sample/", "usetrack/sample/", "usetrack/sample/Main", false},
    {"", "", "java/lang/String", true},  // an empty include matches all
    {"", "java/", "java/lang/String", false},
    {"java.lang", "", "java/lang/String", false},  // internal form only
    {"usetrack/sample/Main$Inner", "", "usetrack/sample/Main", false},
    {"a", "", "", false},
    {"", "", "", true},
};

struct SignatureCase {
    const char *signature;
    const char *name;
};

// Only a text that both starts with L and ends with a semicolon loses those two characters, so
// "LA;" gives "A". The one-character rows "L" and ";" hold the length rule: a single character
// cannot serve as both ends and must come back unchanged.
const SignatureCase kSignatureCases[] = {
    {"Ljava/lang/String;", "java/lang/String"},
    {"Lusetrack/sample/Main$Inner;", "usetrack/sample/Main$Inner"},
    {"LA;", "A"},
    {"L;", ""},
    {"[Ljava/lang/String;", "[Ljava/lang/String;"},  // arrays stay as they are
    {"I", "I"},
    {"L", "L"},
    {";", ";"},
    {"", ""},
};

}  // namespace

TEST(ClassFilter, IncludeAndExclude) {
    for (const FilterCase &c : kFilterCases) {
        ClassFilter filter(c.include, c.exclude);
        // The rows share one assertion, so the streamed text is what tells which of them failed; a
        // failure does not stop the later rows.
        EXPECT_EQ(filter.tracks(c.class_name), c.tracked)
            << "include '" << c.include << "' exclude '" << c.exclude << "' class '"
            << c.class_name << "'";
    }
}

// A null name is refused even by the filter that accepts an empty name in the table above.
TEST(ClassFilter, NoClassNameIsNotTracked) {
    EXPECT_FALSE(ClassFilter("", "").tracks(nullptr));
}

TEST(ClassNameFromSignature, Shapes) {
    for (const SignatureCase &c : kSignatureCases)
        EXPECT_EQ(usetrack::class_name_from_signature(c.signature), c.name) << c.signature;
    // A null signature cannot sit in the table, whose rows are also streamed as the failure text.
    EXPECT_EQ(usetrack::class_name_from_signature(nullptr), "");
}
