// Reads datetime cases from standard input, one per line, runs them through
// the runtime's exported functions (values in zone 0 without daylight
// saving) and writes one result line per case.  check_datetimes.py
// generates the cases and judges the answers against Python's datetime.
//
//   D j0 j1                 every julian day from j0 to j1 -> "y m d weekday" each
//   F j1 t1 j2 t2 unit      difference first - second      -> status value
//   A j t y mo d h mi s hu  adjustment by the amounts      -> status julian ticks
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "gwapi.h"

int main() {
    if (GWSystemInit(0) != 0) return 1;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string op;
        in >> op;
        if (op == "D") {
            long long first = 0, last = 0;
            in >> first >> last;
            for (long long j = first; j <= last; ++j) {
                GWDATETIME dt{4320000, static_cast<uint32_t>(j)};
                GWDATETIMEPARTS p;
                const GWSTATUS rc = GWDatetimeGetParts(&dt, 0, &p);
                std::printf("%u %d %d %d %d\n", rc, p.gwYear, p.gwMonth, p.gwDay, p.gwWeekday);
            }
        } else if (op == "F") {
            unsigned j1 = 0, t1 = 0, j2 = 0, t2 = 0;
            int unit = 0;
            in >> j1 >> t1 >> j2 >> t2 >> unit;
            const GWDATETIME a{t1, j1}, b{t2, j2};
            GWINT result = 0;
            const GWSTATUS rc = GWDatetimeGetDiff(&a, &b, unit, &result);
            std::printf("%u %d\n", rc, result);
        } else if (op == "A") {
            unsigned j = 0, t = 0;
            GWDATETIMEPARTS amount{};
            in >> j >> t >> amount.gwYear >> amount.gwMonth >> amount.gwDay >> amount.gwHour >>
                amount.gwMinute >> amount.gwSecond >> amount.gwHundredth;
            GWDATETIME dt{t, j};
            const GWSTATUS rc = GWDatetimeAdjust(&dt, &amount);
            std::printf("%u %u %u\n", rc, dt.date & 0xFFFFFFu, dt.ticks);
        } else {
            std::printf("? %s\n", op.c_str());
        }
    }
    GWSystemTerm();
    return 0;
}
