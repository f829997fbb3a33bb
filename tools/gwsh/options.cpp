// The command line, read with CLI11.
#include "options.h"

#include <CLI/CLI.hpp>

namespace gwsh {

// Declares the options to CLI11, parses the arguments into `o`, and then splits the positional
// words into a connector and its properties. Values not given keep the defaults of Options.
int parse_options(int argc, char **argv, Options &o) {
    CLI::App app{"gwsh: an interactive shell over any connector of the Vesko Connector runtime",
                 "gwsh"};
    app.set_version_flag("--version", "gwsh 3.1.0");
    app.add_flag("--list", o.list, "List the installed connectors and their labels, then exit");
    // Each -c takes exactly one value, so in `-c "a" NAME` the word NAME is still read as the
    // connector.
    app.add_option("-c,--command", o.commands, "Run a command and exit (may be repeated)")
        ->allow_extra_args(false);
    app.add_option("-f,--file", o.script, "Run the commands of a file and exit");
    app.add_option("--format", o.format, "Results as table, csv or json")
        ->check(CLI::IsMember({"table", "csv", "json"}));
    app.add_option("--charset", o.charset,
                   "Character set of commands and results (default: the locale's)");
    // Negative sizes are refused, so -1 in pageSize can only mean that the option was not given.
    app.add_option("--page-size", o.pageSize,
                   "Records a select shows before `fetch` (0: all; default 50 on a terminal, "
                   "else all)")
        ->check(CLI::NonNegativeNumber);
    std::vector<std::string> rest;
    app.add_option("connector", rest, "CONNECTOR [PROPERTY=VALUE ...]");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // exit() prints the help, version or error text; its various nonzero codes are all folded
        // into 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (!rest.empty()) {
        o.connector = rest.front();
        o.properties.assign(rest.begin() + 1, rest.end());
        // The first word must be the connector, so `A=1 NAME` is refused rather than taking `A=1`
        // as a connector name.
        if (o.connector.find('=') != std::string::npos) {
            std::fprintf(stderr, "gwsh: '%s' comes before a connector name\n", o.connector.c_str());
            return 2;
        }
    }
    return -1;
}

}  // namespace gwsh
