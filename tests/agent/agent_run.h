// Runs the agent in a child process (the stand-in VM, or a real java) with
// an environment of its own, and reads what it wrote.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace agenttest {

// Runs PROGRAM with ARGS and exactly the environment ENV; standard output
// and error go to OUT_PATH.  Answers the exit status, or -1.
inline int run(const std::vector<std::string> &command, const std::map<std::string, std::string> &env,
               const std::string &out_path) {
    std::vector<std::string> env_text;
    for (const auto &entry : env)
        env_text.push_back(entry.first + "=" + entry.second);
    std::vector<char *> argv, envp;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : env_text)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The stand-in VM's report on a script.
struct HostRun {
    int status = -1;
    std::string report;  // onload, enable and delivered lines
};

inline HostRun run_host(const gwtest::TempDir &dir, const std::string &script,
                        const std::map<std::string, std::string> &env, bool offer_profiler = true) {
    dir.write("script.txt", script);
    std::vector<std::string> command{USETRACK_HOST};
    if (!offer_profiler)
        command.push_back("--no-profiler");
    command.push_back(USETRACK_AGENT);
    command.push_back(dir.file("script.txt"));
    HostRun result;
    result.status = run(command, env, dir.file("host.out"));
    result.report = dir.read("host.out");
    return result;
}

// The records of an output file: every record ends in one blank, and no
// newline appears anywhere.
inline std::vector<std::string> records_of(const std::string &text) {
    std::vector<std::string> records;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "newline in the output";
    if (!text.empty()) {
        EXPECT_EQ(text.back(), ' ') << "output does not end with a blank";
    }
    size_t start = 0;
    for (size_t blank; (blank = text.find(' ', start)) != std::string::npos; start = blank + 1)
        records.push_back(text.substr(start, blank - start));
    return records;
}

}  // namespace agenttest
