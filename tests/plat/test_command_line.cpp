/*
 * Splits a table of command lines and compares the whole argument vector, so a lost, extra or
 * wrongly joined argument fails.
 */
#include <gtest/gtest.h>

#include "plat/command_line.h"

namespace {

TEST(CommandLine, WhiteSpaceSeparatesAndDoubleQuotesGroup) {
    using Args = std::vector<std::string>;
    struct Case {
        const char *line;
        Args arguments;
    } cases[] = {
        {"prog", {"prog"}},
        {"  prog  a\tb \n", {"prog", "a", "b"}},
        {"\"/opt/my dir/prog\" -x", {"/opt/my dir/prog", "-x"}},
        {"prog \"\" end", {"prog", "", "end"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog C:\\dir\\ \"open", {"prog", "C:\\dir\\", "open"}},
        {"prog \"runs to the end  ", {"prog", "runs to the end  "}},
        {"", {}},
        {" \t ", {}},
        {nullptr, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gw::split_command_line(c.line), c.arguments) << (c.line ? c.line : "(null)");
    }
}

}  // namespace
