// The progress bar.
#include "progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>

namespace gwsh {

namespace {

// Draws a progress line that is rewritten in place. update() decides whether it is time to draw,
// line() composes the text from its arguments alone, and finish(), also called by the destructor,
// erases what was drawn. Nothing is written unless the output is a terminal.
constexpr double kDelaySeconds = 1.0;
constexpr double kRedrawSeconds = 0.1;

std::string duration(double seconds) {
    const long s = std::lround(seconds);
    char text[32];
    // Only the two largest units are shown: 3725 seconds give "1h02m", 90 give "1m30s".
    if (s >= 3600) std::snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, (s / 60) % 60);
    else if (s >= 60) std::snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
    else std::snprintf(text, sizeof text, "%lds", s);
    return text;
}

size_t terminal_width(std::FILE *out) {
    struct winsize ws {};
    // Falls back to 80 when the size is unknown or 20 columns or fewer.
    if (::ioctl(fileno(out), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 20) return ws.ws_col;
    return 80;
}

}  // namespace

Progress::Progress(std::string what, std::FILE *out)
    : what_(std::move(what)), out_(out), enabled_(::isatty(fileno(out)) != 0),
      start_(Clock::now()), last_(start_) {}

std::string Progress::line(const std::string &what, uint64_t done, double fraction,
                           double seconds, size_t width) {
    char numbers[96];
    const double rate = seconds > 0 ? done / seconds : 0;
    std::string tail;
    if (fraction >= 0) {
        if (fraction > 1) fraction = 1;
        // The percentage is cut, not rounded, so 0.996 shows 99% and 100% appears only at the full
        // count.
        std::snprintf(numbers, sizeof numbers, " %3d%% %llu records %.0f/s", int(fraction * 100),
                      static_cast<unsigned long long>(done), rate);
        tail = numbers;
        // Assumes a steady pace: 30 seconds at 0.25 leave 30 * 0.75 / 0.25 = 90. A fraction of 0
        // has no estimate and would divide by zero.
        if (fraction > 0) tail += " " + duration(seconds * (1 - fraction) / fraction) + " left";
    } else {
        std::snprintf(numbers, sizeof numbers, " %llu records %.0f/s",
                      static_cast<unsigned long long>(done), rate);
        tail = numbers;
    }
    std::string text = what;
    // The bar takes what the words leave, between 10 and 40 columns.
    // Room for the words, " [", "]" and the cursor's last column.
    const size_t used = what.size() + tail.size() + 4;
    if (fraction >= 0 && width > used + 10) {
        // With width 80 and 43 columns used the bar gets 37; at 0.5, 18 of them are filled.
        const size_t bar = std::min<size_t>(40, width - used);
        const size_t full = static_cast<size_t>(fraction * bar);
        text += " [" + std::string(full, '#') + std::string(bar - full, ' ') + "]";
    }
    text += tail;
    // Keeps the last column free so that the terminal does not wrap; `width` must be at least 1.
    if (text.size() >= width) text.resize(width - 1);
    return text;
}

void Progress::update(uint64_t done, double fraction) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    if (seconds < kDelaySeconds) return;
    // The first drawing is not held back, as shown_ is still false.
    if (shown_ && std::chrono::duration<double>(now - last_).count() < kRedrawSeconds) return;
    last_ = now;
    shown_ = true;
    const std::string text = line(what_, done, fraction, seconds, terminal_width(out_));
    // Returns to the line's start, and after the text erases what a longer earlier one left.
    std::fprintf(out_, "\r%s\x1b[K", text.c_str());
    std::fflush(out_);
}

void Progress::finish() {
    // Makes a second call, such as the destructor's, do nothing.
    if (!shown_) return;
    std::fputs("\r\x1b[K", out_);
    std::fflush(out_);
    shown_ = false;
}

}  // namespace gwsh
