// Reading command lines.
#include "line_input.h"

#include <editline/readline.h>
#include <unistd.h>

#include <cstdlib>

namespace gwsh {

// Assembles one command from one or more physical lines. next() calls the virtual read() until a
// line does not end in a backslash, and passes the continuation flag so that a terminal can change
// its prompt. StreamInput reads characters from a FILE it does not close; TerminalInput uses
// readline and keeps the history.
bool LineInput::next(std::string &line) {
    line.clear();
    std::string part;
    bool continuation = false;
    while (read(part, continuation)) {
        if (!part.empty() && part.back() == '\\') {
            part.pop_back();
            line += part;
            // The backslash becomes a newline: `a\` followed by `b` gives "a\nb".
            line.push_back('\n');
            continuation = true;
            continue;
        }
        line += part;
        return true;
    }
    // When input ends after a continued line, the text gathered so far still counts as a command;
    // the following call then returns false.
    return continuation;
}

namespace {

class StreamInput : public LineInput {
public:
    explicit StreamInput(std::FILE *in) : in_(in) {}

protected:
    bool read(std::string &line, bool) override {
        line.clear();
        int c;
        bool any = false;
        while ((c = std::getc(in_)) != EOF) {
            any = true;
            if (c == '\n') break;
            line.push_back(static_cast<char>(c));
        }
        // Lines ending in CR LF lose the CR as well.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A blank line answers true with empty text; only reaching the end without reading a
        // character answers false.
        return any;
    }

private:
    std::FILE *in_;
};

class TerminalInput : public LineInput {
public:
    TerminalInput() {
        rl_readline_name = "gwsh";
        using_history();
        if (const char *home = std::getenv("HOME"); home && *home) {
            history_ = std::string(home) + "/.gwsh_history";
            read_history(history_.c_str());
        }
    }
    ~TerminalInput() override {
        if (!history_.empty()) {
            write_history(history_.c_str());
            history_truncate_file(history_.c_str(), 1000);
        }
    }

protected:
    bool read(std::string &line, bool continuation) override {
        char *text = readline(continuation ? "  ...> " : "gwsh> ");
        if (!text) {
            std::fputc('\n', stdout);
            return false;
        }
        line = text;
        // readline allocates the text with malloc and leaves it to the caller to free.
        std::free(text);
        // Blank lines and immediate repeats stay out of the history.
        if (!line.empty() && line != last_) {
            add_history(line.c_str());
            last_ = line;
        }
        return true;
    }

private:
    std::string history_;
    std::string last_;
};

}  // namespace

std::unique_ptr<LineInput> make_line_input(std::FILE *in) {
    // Output must be a terminal too, otherwise prompts would mix with redirected results.
    if (in == stdin && ::isatty(fileno(stdin)) && ::isatty(fileno(stdout)))
        return std::make_unique<TerminalInput>();
    return std::make_unique<StreamInput>(in);
}

}  // namespace gwsh
