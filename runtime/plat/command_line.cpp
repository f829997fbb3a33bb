/*
 * Splits a line in one pass, building each argument in current and storing it at unquoted white
 * space or at the end.
 */
#include "plat/command_line.h"

namespace gw {

std::vector<std::string> split_command_line(const char *line) {
    std::vector<std::string> arguments;
    if (!line) return arguments;
    std::string current;
    bool inArgument = false;  // also true for an argument that is only ""
    bool quoted = false;
    for (const char *p = line; *p; ++p) {
        if (*p == '"') {
            // Quotes may open inside a word: a"b c"d is the one argument ab cd.
            quoted = !quoted;
            inArgument = true;
        } else if (is_white_space(*p) && !quoted) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += *p;
            inArgument = true;
        }
    }
    if (inArgument) arguments.push_back(current);
    return arguments;
}

}  // namespace gw
