// Version texts compared as floating-point numbers, so "2.10" is below
// "2.9".  The texts are read with the C locale's decimal point whatever the
// process locale says, since version texts are written that way.
#include <locale.h>
#include <stdlib.h>

#include "gwapi.h"

namespace {

// A null text, or one that does not start with a number, reads as 0.
double version_number(const char *text) {
    if (!text) return 0.0;
    static const locale_t c_numeric = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    if (!c_numeric) return strtod(text, nullptr);
    return strtod_l(text, nullptr, c_numeric);
}

}  // namespace

extern "C" {

GWAPI int GWCmpVerStr(const char *first, const char *second) {
    const double a = version_number(first);
    const double b = version_number(second);
    if (a < b) return -1;
    return a > b ? 1 : 0;
}

}  // extern "C"
