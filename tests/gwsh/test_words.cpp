// Command lines: words, quoting, and FIELD=VALUE assignments with NULL.
#include <gtest/gtest.h>

#include "words.h"

namespace {

std::vector<std::string> texts(const std::string &line) {
    std::vector<gwsh::Word> words;
    std::string error;
    // Not fatal, as the function returns a value; a refused line is reported together with its
    // error.
    EXPECT_TRUE(gwsh::split_words(line, words, error)) << line << ": " << error;
    std::vector<std::string> out;
    for (const auto &w : words) out.push_back(w.text);
    return out;
}

// Quotes may open in the middle of a word and do not split it. Double quotes let a backslash
// escape a quote or another backslash, single quotes keep double quotes as they are, and an empty
// pair adds nothing to its word.
TEST(Words, SplitAtBlanksWithQuotesGrouping) {
    const struct {
        const char *line;
        std::vector<std::string> words;
    } cases[] = {
        {"  select   orders ", {"select", "orders"}},
        {"set Name=\"two words\"", {"set", "Name=two words"}},
        {"x='single \"inside\"'", {"x=single \"inside\""}},
        {"a=\"q\\\"q\\\\\"", {"a=q\"q\\"}},
        {"a=\"\" b", {"a=", "b"}},
        {"name=Иван city=東京", {"name=Иван", "city=東京"}},
        {"\t", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(texts(c.line), c.words) << c.line;
}

TEST(Words, RefuseUnclosedQuotesAndTrailingBackslash) {
    std::vector<gwsh::Word> words;
    std::string error;
    EXPECT_FALSE(gwsh::split_words("a=\"open", words, error));
    // Columns count from 1: a, =, then the quote.
    EXPECT_EQ(error, "a quote at column 3 is not closed");
    EXPECT_FALSE(gwsh::split_words("a=\"x\\", words, error));
    EXPECT_EQ(error, "a backslash ends the line");
}

TEST(Words, AssignmentsTellNullFromText) {
    // Only an unquoted NULL, in either case, means null; quoted it is plain text, and nothing
    // after the equals sign is empty text. The first equals sign divides the word, so a=b=c gives
    // the value b=c.
    const struct {
        const char *word;
        const char *name;
        const char *value;
        bool null;
    } cases[] = {
        {"a=1", "a", "1", false},          {"a=", "a", "", false},
        {"a=NULL", "a", "", true},         {"a=null", "a", "", true},
        {"a=\"NULL\"", "a", "NULL", false}, {"\"my field\"=NULL", "my field", "", true},
        {"a=b=c", "a", "b=c", false},      {"a=\"x=y\"", "a", "x=y", false},
    };
    for (const auto &c : cases) {
        std::vector<gwsh::Word> words;
        std::string error;
        ASSERT_TRUE(gwsh::split_words(c.word, words, error));
        ASSERT_EQ(words.size(), 1u);
        gwsh::Assignment a;
        ASSERT_TRUE(gwsh::parse_assignment(words[0], a, error)) << c.word << ": " << error;
        EXPECT_EQ(a.name, c.name) << c.word;
        EXPECT_EQ(a.value, c.value) << c.word;
        EXPECT_EQ(a.null, c.null) << c.word;
    }
}

TEST(Words, AssignmentsNeedANameAndAnEqualsSign) {
    // All three split into words without trouble and fail only as assignments. In the last one the
    // equals sign is inside the quotes and does not count as a separator.
    for (const char *bad : {"plain", "=value", "\"a=b\""}) {
        std::vector<gwsh::Word> words;
        std::string error;
        ASSERT_TRUE(gwsh::split_words(bad, words, error));
        gwsh::Assignment a;
        EXPECT_FALSE(gwsh::parse_assignment(words[0], a, error)) << bad;
        EXPECT_NE(error, "") << bad;
    }
}

TEST(Words, RestOfLineKeepsTheStatementAsWritten) {
    const std::string line = "execute  UPDATE t SET a = 'x  y' ";
    std::vector<gwsh::Word> words;
    std::string error;
    ASSERT_TRUE(gwsh::split_words(line, words, error));
    // The text comes from the line and not from the words, so the quotes and the double blank
    // inside them survive. Blanks around the statement are dropped.
    EXPECT_EQ(gwsh::rest_of_line(line, words, 1), "UPDATE t SET a = 'x  y'");
    // An index past the last word gives empty text.
    EXPECT_EQ(gwsh::rest_of_line(line, words, 99), "");
}

}  // namespace
