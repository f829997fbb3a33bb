// gwsh: opens the session, connects when a connector is named, then runs
// the commands of -c, of a script file, or of standard input.  The exit
// status is 1 when any command failed.
#include <unistd.h>

#include <clocale>
#include <cstdio>

#include "commands.h"
#include "line_input.h"
#include "options.h"
#include "shell.h"

using namespace gwsh;

namespace {

// Command-line properties as the words of a connect command.
std::vector<Word> property_words(const std::vector<std::string> &properties) {
    std::vector<Word> words;
    for (const std::string &p : properties) {
        Word w;
        w.text = p;
        // Position of the first '=', so in `A=b=c` it is 1 and the value may itself contain '=';
        // npos when there is none.
        w.equals = p.find('=');
        words.push_back(std::move(w));
    }
    return words;
}

// quit() is tested before next(), so after a quitting command no further line is read or prompted
// for.
int run_input(Shell &shell, LineInput &input) {
    std::string line;
    while (!shell.quit() && input.next(line)) shell.run(line);
    return shell.failures();
}

}  // namespace

int main(int argc, char **argv) {
    // Must precede anything that depends on the locale: display_width() decodes text with mbrtowc,
    // which stays in the "C" locale without this call.
    std::setlocale(LC_ALL, "");
    Options options;
    if (const int status = parse_options(argc, argv, options); status >= 0) return status;

    // Comes before start(), as it sets the environment variable that names the configuration.
    locate_configuration();
    ShellState state;
    if (const GWSTATUS rc = state.session.start(); rc != 0) {
        Stream text;
        GWSessionGetStatusStream(rc, text.get());
        std::fprintf(stderr, "gwsh: the runtime does not start: %s (status %u)\n",
                     text.str().c_str(), rc);
        return 1;
    }
    if (!options.charset.empty() && !state.session.set_terminal_charset(options.charset)) {
        std::fprintf(stderr, "gwsh: unknown character set '%s'\n", options.charset.c_str());
        return 2;
    }
    // The result can be ignored because parse_options() admits only the three names parse_format()
    // knows.
    parse_format(options.format, state.format);
    // A negative size means the option was not given: 50 records on a terminal, otherwise 0 for
    // all.
    state.pageSize = options.pageSize >= 0 ? static_cast<uint64_t>(options.pageSize)
                                           : (::isatty(fileno(stdout)) ? 50 : 0);

    Shell shell(state);
    int failures = 0;
    if (options.list) {
        if (!shell.run("connectors")) return 1;
        return 0;
    }
    // A failed connect adds one failure but does not stop the commands that follow; they run and
    // the exit status is 1 in the end.
    if (!options.connector.empty() &&
        !connect_with(state, &options.connector, property_words(options.properties)))
        ++failures;

    if (!options.commands.empty()) {
        for (const std::string &command : options.commands) {
            shell.run(command);
            if (shell.quit()) break;
        }
        failures += shell.failures();
    } else if (!options.script.empty()) {
        std::FILE *file = std::fopen(options.script.c_str(), "r");
        if (!file) {
            std::fprintf(stderr, "gwsh: %s cannot be read\n", options.script.c_str());
            return 1;
        }
        // The reader only borrows `file`, so the file is closed here, after the last read.
        auto input = make_line_input(file);
        failures += run_input(shell, *input);
        std::fclose(file);
    } else {
        auto input = make_line_input(stdin);
        failures += run_input(shell, *input);
    }
    // The count is reduced to 0 or 1, since an exit status keeps only its low eight bits and 256
    // failures would otherwise look like success.
    return failures ? 1 : 0;
}
