// Splitting a command line into the arguments of a program.
#pragma once

#include <string>
#include <vector>

namespace gw {

// White space as the C locale has it, whatever the host's locale says.
inline bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Arguments are separated by blanks and tabs (and other white space);
// double quotes group, so a quoted part may hold white space; the quotes
// themselves are removed and "" gives an empty argument.  There is no escape
// character: a backslash is an ordinary character, and a quote left open
// runs to the end of the line.
std::vector<std::string> split_command_line(const char *line);

}  // namespace gw
