#include "langid_table.h"

namespace xs {
namespace {

constexpr int kPrimaries = 64;
constexpr int kSublanguages = 8;

// Row: primary language; column: sublanguage (0 = the language's main
// locale).  Null where the identifier names no locale.
const char *const kLocales[kPrimaries][kSublanguages] = {
    /* 0x00 neutral    */ {"USen"},
    /* 0x01 Arabic     */ {"SAar", "SAar", "IQar", "EGar", "LYar", "DZar", "MAar", "TNar"},
    /* 0x02 Bulgarian  */ {"BGbg", "BGbg"},
    /* 0x03 Catalan    */ {"ESca", "ESca"},
    /* 0x04 Chinese    */ {"CNzh", "TWzh", "CNzh", "HKzh", "SGzh", "MOzh"},
    /* 0x05 Czech      */ {"CZcs", "CZcs"},
    /* 0x06 Danish     */ {"DKda", "DKda"},
    /* 0x07 German     */ {"DEde", "DEde", "CHde", "ATde", "LUde", "LIde"},
    /* 0x08 Greek      */ {"GRel", "GRel"},
    /* 0x09 English    */ {"USen", "USen", "GBen", "AUen", "CAen", "NZen", "IEen", "ZAen"},
    /* 0x0A Spanish    */ {"ESes", "ESes", "MXes", "ESes", "GTes", "CRes", "PAes", "DOes"},
    /* 0x0B Finnish    */ {"FIfi", "FIfi"},
    /* 0x0C French     */ {"FRfr", "FRfr", "BEfr", "CAfr", "CHfr", "LUfr", "MCfr"},
    /* 0x0D Hebrew     */ {"ILhe", "ILhe"},
    /* 0x0E Hungarian  */ {"HUhu", "HUhu"},
    /* 0x0F Icelandic  */ {"ISis", "ISis"},
    /* 0x10 Italian    */ {"ITit", "ITit", "CHit"},
    /* 0x11 Japanese   */ {"JPja", "JPja"},
    /* 0x12 Korean     */ {"KRko", "KRko"},
    /* 0x13 Dutch      */ {"NLnl", "NLnl", "BEnl"},
    /* 0x14 Norwegian  */ {"NOno", "NOno", "NOnn"},
    /* 0x15 Polish     */ {"PLpl", "PLpl"},
    /* 0x16 Portuguese */ {"PTpt", "BRpt", "PTpt"},
    /* 0x17 Romansh    */ {"CHrm", "CHrm"},
    /* 0x18 Romanian   */ {"ROro", "ROro"},
    /* 0x19 Russian    */ {"RUru", "RUru"},
    /* 0x1A Croatian   */ {"HRhr", "HRhr", "RSsr", "RSsr", "BAbs"},
    /* 0x1B Slovak     */ {"SKsk", "SKsk"},
    /* 0x1C Albanian   */ {"ALsq", "ALsq"},
    /* 0x1D Swedish    */ {"SEsv", "SEsv", "FIsv"},
    /* 0x1E Thai       */ {"THth", "THth"},
    /* 0x1F Turkish    */ {"TRtr", "TRtr"},
    /* 0x20 Urdu       */ {"PKur", "PKur", "INur"},
    /* 0x21 Indonesian */ {"IDid", "IDid"},
    /* 0x22 Ukrainian  */ {"UAuk", "UAuk"},
    /* 0x23 Belarusian */ {"BYbe", "BYbe"},
    /* 0x24 Slovenian  */ {"SIsl", "SIsl"},
    /* 0x25 Estonian   */ {"EEet", "EEet"},
    /* 0x26 Latvian    */ {"LVlv", "LVlv"},
    /* 0x27 Lithuanian */ {"LTlt", "LTlt"},
    /* 0x28 Tajik      */ {"TJtg", "TJtg"},
    /* 0x29 Farsi      */ {"IRfa", "IRfa"},
    /* 0x2A Vietnamese */ {"VNvi", "VNvi"},
    /* 0x2B Armenian   */ {"AMhy", "AMhy"},
    /* 0x2C Azeri      */ {"AZaz", "AZaz", "AZaz"},
    /* 0x2D Basque     */ {"ESeu", "ESeu"},
    /* 0x2E Sorbian    */ {"DEhb", "DEhb"},
    /* 0x2F Macedonian */ {"MKmk", "MKmk"},
    /* 0x30 Sutu       */ {"ZAst", "ZAst"},
    /* 0x31 Tsonga     */ {"ZAts", "ZAts"},
    /* 0x32 Tswana     */ {"ZAtn", "ZAtn"},
    /* 0x33 Venda      */ {"ZAve", "ZAve"},
    /* 0x34 Xhosa      */ {"ZAxh", "ZAxh"},
    /* 0x35 Zulu       */ {"ZAzu", "ZAzu"},
    /* 0x36 Afrikaans  */ {"ZAaf", "ZAaf"},
    /* 0x37 Georgian   */ {"GEka", "GEka"},
    /* 0x38 Faeroese   */ {"FOfo", "FOfo"},
    /* 0x39 Hindi      */ {"INhi", "INhi"},
    /* 0x3A Maltese    */ {"MTmt", "MTmt"},
    /* 0x3B Sami       */ {"NOse", "NOse", "SEse", "FIse"},
    /* 0x3C Gaelic     */ {"IEga", "GBgd", "IEga"},
    /* 0x3D Yiddish    */ {"ILyi", "ILyi"},
    /* 0x3E Malay      */ {"MYms", "MYms", "BNms"},
    /* 0x3F Kazakh     */ {"KZkk", "KZkk"},
};

}  // namespace

const char *langid_locale(uint32_t langid) {
    const uint32_t primary = langid & 0x3F;
    const uint32_t sub = langid < 8192 ? (langid >> 10) : kSublanguages;
    const char *const *row = kLocales[primary];
    if (sub < kSublanguages && row[sub]) return row[sub];
    if (row[0]) return row[0];
    return kLocales[0][0];
}

}  // namespace xs
