// A progress bar on standard error for long work: records done, rate and
// time left.  It appears only once the work has run for about a second,
// and never when standard error is not a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace gwsh {

class Progress {
public:
    // `what` names the work ("loading orders").
    Progress(std::string what, std::FILE *out = stderr);
    ~Progress() { finish(); }

    // `done` records so far; `fraction` of the whole (0 to 1), or negative
    // when the whole is not known.
    void update(uint64_t done, double fraction);
    // Clears the bar.
    void finish();

    // The bar's text: "loading orders [#####     ]  52% 120000 records
    // 40000/s 1s left", fitting `width` columns.
    static std::string line(const std::string &what, uint64_t done, double fraction,
                            double seconds, size_t width);

private:
    using Clock = std::chrono::steady_clock;
    std::string what_;
    std::FILE *out_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point last_;
};

}  // namespace gwsh
