// Where command lines come from: a terminal (libedit: editing, history
// kept in ~/.gwsh_history, a prompt) or a file or pipe (no prompt).  A line
// ending in a backslash continues on the next.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace gwsh {

class LineInput {
public:
    virtual ~LineInput() = default;
    // The next command line; false at the end of input.
    bool next(std::string &line);

protected:
    // One physical line without its line end.
    virtual bool read(std::string &line, bool continuation) = 0;
};

// The terminal when `in` is one, else plain reading of `in`.
std::unique_ptr<LineInput> make_line_input(std::FILE *in);

}  // namespace gwsh
