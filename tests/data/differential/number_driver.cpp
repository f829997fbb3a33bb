// Reads number cases from standard input, one per line, runs them through
// the runtime's exported functions and writes one result line per case.
// check_numbers.py generates the cases and judges the answers against
// Python's decimal module and integers.
//
//   NP P S hex            numeric parse        -> status sign digits
//   NN a b P S            numeric pair, where a and b are "P,S,sign,digits"
//                         -> add, subtract (status sign digits each),
//                            compare, text of a, float of a (%a)
//   CP hex                currency parse       -> status value
//   CC a b                currency pair        -> add, subtract (status
//                            value each), compare, text of a, float of a
//   CF bits               currency from float  -> status value
//   FT bits               float text           -> text
//   IP hex                integer parse        -> status value
//   FP hex                float parse          -> status %a
//
// Text goes as hex so that blanks survive; an empty digit string is "-".
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "gwapi.h"

namespace {

std::string unhex(const std::string &hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string digits_of(const GWNUMERIC &n) {
    std::string out;
    for (int i = 0; i < n.precision; ++i) {
        const int b = n.digits[i / 2];
        out += char('0' + (i % 2 ? b & 0xF : b >> 4));
    }
    return out.empty() ? "-" : out;
}

GWNUMERIC make(int precision, int scale) {
    GWNUMERIC n{};
    GWNumericCreate(&n, precision, scale);
    return n;
}

// "P,S,sign,digits"
GWNUMERIC numeric_of(const std::string &fields) {
    int p = 0, s = 0, sign = 0;
    char digits[100] = {};
    std::sscanf(fields.c_str(), "%d,%d,%d,%99s", &p, &s, &sign, digits);
    GWNUMERIC n = make(p, s);
    for (int i = 0; i < p; ++i) {
        const int d = digits[i] - '0';
        n.digits[i / 2] |= uint8_t(i % 2 ? d : d << 4);
    }
    n.sign = uint8_t(sign);
    return n;
}


struct Stream {
    GWSTREAM s{};
    explicit Stream(const std::string &text, uint32_t format = GWSTREAMFMT_VMBCS) {
        GWStreamSet(&s, format, text.data(), uint32_t(text.size()));
    }
    Stream() = default;
    ~Stream() { GWStreamFreeBuffer(&s); }
    std::string bytes() const { return std::string(s.buffer ? s.buffer : "", s.length); }
};

std::string hexfloat(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

double from_bits(const std::string &hex) {
    const uint64_t bits = std::stoull(hex, nullptr, 16);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void run(const std::string &line, std::ostream &out) {
    std::istringstream in(line);
    std::string op;
    in >> op;
    if (op == "NP") {
        int p, s;
        std::string hex;
        in >> p >> s >> hex;
        GWNUMERIC n = make(p, s);
        Stream text(unhex(hex));
        const GWSTATUS rc = GWNumericFromStream(&n, &text.s);
        out << rc << ' ' << int(n.sign) << ' ' << digits_of(n);
    } else if (op == "NN") {
        std::string sa, sb;
        int p, s;
        in >> sa >> sb >> p >> s;
        GWNUMERIC a = numeric_of(sa), b = numeric_of(sb);
        GWNUMERIC sum = make(p, s), difference = make(p, s);
        const GWSTATUS add = GWNumericAdd(&sum, &a, &b);
        const GWSTATUS sub = GWNumericSubtract(&difference, &a, &b);
        GWINT order = 0;
        GWNumericCompare(&a, &b, &order);
        Stream text;
        GWStreamFromNumeric(&text.s, &a, GWSTREAMFMT_VMBCS);
        double f = 0;
        GWFloatFromNumeric(&f, &a);
        out << add << ' ' << int(sum.sign) << ' ' << digits_of(sum) << ' ' << sub << ' '
            << int(difference.sign) << ' ' << digits_of(difference) << ' ' << order << ' '
            << text.bytes() << ' ' << hexfloat(f);
    } else if (op == "CP") {
        std::string hex;
        in >> hex;
        Stream text(unhex(hex));
        GWCURRENCY c = 0;
        const GWSTATUS rc = GWCurrencyFromStream(&c, &text.s);
        out << rc << ' ' << c;
    } else if (op == "CC") {
        GWCURRENCY a, b, sum, difference;
        in >> a >> b;
        const GWSTATUS add = GWCurrencyAdd(&sum, &a, &b);
        const GWSTATUS sub = GWCurrencySubtract(&difference, &a, &b);
        GWINT order = 0;
        GWCurrencyCompare(&a, &b, &order);
        Stream text;
        GWStreamFromCurrency(&text.s, &a, GWSTREAMFMT_VMBCS);
        double f = 0;
        GWFloatFromCurrency(&f, &a);
        out << add << ' ' << sum << ' ' << sub << ' ' << difference << ' ' << order << ' '
            << text.bytes() << ' ' << hexfloat(f);
    } else if (op == "CF") {
        std::string bits;
        in >> bits;
        const double v = from_bits(bits);
        GWCURRENCY c = 0;
        const GWSTATUS rc = GWCurrencyFromFloat(&c, &v);
        out << rc << ' ' << c;
    } else if (op == "FT") {
        std::string bits;
        in >> bits;
        const double v = from_bits(bits);
        Stream text;
        GWStreamFromFloat(&text.s, &v, GWSTREAMFMT_NATIVE);
        out << text.bytes();
    } else if (op == "IP") {
        std::string hex;
        in >> hex;
        Stream text(unhex(hex), GWSTREAMFMT_NATIVE);
        GWINT v = 0;
        const GWSTATUS rc = GWIntFromStream(&v, &text.s);
        out << rc << ' ' << v;
    } else if (op == "FP") {
        std::string hex;
        in >> hex;
        Stream text(unhex(hex), GWSTREAMFMT_NATIVE);
        double v = 0;
        const GWSTATUS rc = GWFloatFromStream(&v, &text.s);
        out << rc << ' ' << hexfloat(v);
    } else {
        out << "?";
    }
    out << '\n';
}

}  // namespace

int main() {
    GWINTLFORMAT marks{};
    std::strcpy(marks.currencySymbol, "$");
    std::strcpy(marks.thousandSeparator, ",");
    std::strcpy(marks.decimalSeparator, ".");
    if (GWPlatSetIntlFormat(&marks) != 0) return 2;
    std::ios::sync_with_stdio(false);
    std::ostringstream out;
    std::string line;
    while (std::getline(std::cin, line)) run(line, out);
    std::cout << out.str();
    return 0;
}
