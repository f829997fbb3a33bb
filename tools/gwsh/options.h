// gwsh's command line:
//   gwsh [options] [CONNECTOR [PROPERTY=VALUE ...]]
//   gwsh --list
#pragma once

#include <string>
#include <vector>

namespace gwsh {

struct Options {
    bool list = false;
    std::vector<std::string> commands;  // -c, in order
    std::string script;                 // -f
    std::string format = "table";
    std::string charset;
    long long pageSize = -1;            // -1: by whether output is a terminal
    std::string connector;
    std::vector<std::string> properties;
};

// Reads the arguments.  Answers -1 to go on, else the exit status to end
// with (0 after --help or --version, 2 for a usage error, whose message
// has been printed).
int parse_options(int argc, char **argv, Options &options);

}  // namespace gwsh
