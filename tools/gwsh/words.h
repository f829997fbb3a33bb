// The words of a gwsh command line and the `field=value` assignments among
// them.  Blanks separate words; "..." and '...' group, and inside double
// quotes a backslash takes the next character as it is.  A value written
// unquoted as NULL (any case) is the null value; quoted, it is the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gwsh {

struct Word {
    std::string text;
    // Where the word began in the line, and whether any of it was quoted.
    size_t offset = 0;
    bool quoted = false;
    // Offset within `text` of the first '=' written outside quotes, or npos.
    size_t equals = std::string::npos;
};

// Splits a line; false with a message for an unclosed quote or a backslash
// at the end of the line.
bool split_words(std::string_view line, std::vector<Word> &words, std::string &error);

struct Assignment {
    std::string name;
    std::string value;
    bool null = false;
};

// `name=value`; false with a message when the word has no '=' outside
// quotes or an empty name.
bool parse_assignment(const Word &word, Assignment &out, std::string &error);

// The text of the line after the first `count` words (leading blanks
// dropped), for commands that take the rest of the line as it is written.
std::string_view rest_of_line(std::string_view line, const std::vector<Word> &words, size_t count);

}  // namespace gwsh
