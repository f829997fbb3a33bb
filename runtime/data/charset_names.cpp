/*
 * Translates between character-set names and format numbers by walking one constant table from the
 * top, in either direction. Both lookups stop at the first matching entry, so table order decides
 * which name represents a number that several names share. A round trip can therefore change the
 * name: "ibmcp942" gives 18, and 18 gives back "IBMCP932". The number 0 doubles as the answer for
 * an unknown name. The table is constant and nothing else is kept between calls, so lookups need
 * no lock or start-up step.
 */
#include "data/charset_names.h"

#include <cstddef>

namespace gw {
namespace {

// One name and number pair. Appending an alias for a number already in the table leaves the
// reverse lookup unchanged, while placing it ahead of the existing entry changes the name callers
// get back.
struct CharsetName {
    // Must be written in upper case, because same_name folds only the caller's text; an entry with
    // a lower-case letter could never match.
    const char *name;
    uint32_t format;
};

// In table order: a format maps back to the first name listed with it, and
// several names may share one format.
constexpr CharsetName kNames[] = {
    {"NATIVE", 65535}, {"VICS", 0}, {"IBMCP851", 1}, {"IBMCP852", 2}, {"IBMCP853", 3}, {"IBMCP857", 4},
    {"IBMCP862", 5}, {"IBMCP864", 6}, {"IBMCP866", 7}, {"IBMCP437", 8}, {"IBMCP850", 9}, {"IBMCP855", 10},
    {"IBMCP860", 11}, {"IBMCP861", 12}, {"IBMCP863", 13}, {"IBMCP865", 14}, {"IBMCP869", 15},
    {"IBMCP899", 17}, {"IBMCP932", 18}, {"IBMCP942", 18}, {"IBMCP891", 19}, {"DECMCS", 20}, {"EUC", 23},
    {"KS", 24}, {"IBMCP949", 24}, {"TCA", 25}, {"BIG5", 26}, {"IBMCP950", 26}, {"GB", 27}, {"IBMCP936", 27},
    {"NECESJIS", 28}, {"ISO646", 31}, {"ASCII", 31}, {"ISO88591", 32}, {"IBMCP819", 32}, {"ISO88592", 33},
    {"IBMCP912", 33}, {"ISO88593", 34}, {"ISO88594", 35}, {"ISO88595", 36}, {"IBMCP915", 36},
    {"ISO88596", 37}, {"IBMCP1008", 37}, {"ISO88597", 38}, {"IBMCP813", 38}, {"ISO88598", 39},
    {"IBMCP916", 39}, {"ISO88599", 40}, {"IBMCP920", 40}, {"HPROMAN", 48}, {"HPGREEK", 49}, {"HPTURKISH", 50},
    {"HPHEBREW", 52}, {"HPARABIC", 53}, {"HPTHAI", 54}, {"HPJAPAN", 55}, {"HPKANA", 56}, {"HPKOREA", 57},
    {"HPPRC", 58}, {"HPROC", 59}, {"IBMCP37", 64}, {"IBMCP28709", 64}, {"IBMCP273", 65}, {"IBMCP278", 66},
    {"IBMCP280", 67}, {"IBMCP284", 68}, {"IBMCP285", 69}, {"IBMCP290", 70}, {"IBMCP297", 71},
    {"IBMCP500", 72}, {"IBMCP277", 76}, {"IBMCP1047", 77}, {"IBMCP1250", 80}, {"IBMCP1251", 81},
    {"IBMCP1252", 82}, {"ANSI", 82}, {"IBMCP1253", 83}, {"IBMCP1254", 84}, {"IBMCP1255", 85},
    {"IBMCP1256", 86}, {"IBMCP1257", 87}, {"IBMCP1363", 24}, {"MACSCRIPT0", 96}, {"MACSCRIPT1", 18},
    {"MACSCRIPT2", 27}, {"MACSCRIPT3", 24}, {"MACSCRIPT4", 37}, {"MACSCRIPT5", 39}, {"MACSCRIPT6", 38},
    {"MACSCRIPT7", 36}, {"MACSCRIPT8", 104}, {"MACSCRIPT9", 105}, {"MACSCRIPT10", 106}, {"MACSCRIPT11", 107},
    {"MACSCRIPT12", 108}, {"MACSCRIPT13", 109}, {"MACSCRIPT14", 110}, {"MACSCRIPT15", 111},
    {"MACSCRIPT16", 112}, {"MACSCRIPT17", 113}, {"MACSCRIPT18", 114}, {"MACSCRIPT19", 115},
    {"MACSCRIPT20", 116}, {"MACSCRIPT21", 117}, {"MACSCRIPT22", 118}, {"MACSCRIPT23", 119},
    {"MACSCRIPT24", 120}, {"MACSCRIPT25", 121}, {"MACSCRIPT26", 122}, {"MACSCRIPT27", 123},
    {"MACSCRIPT28", 124}, {"MACSCRIPT29", 125}, {"MACSCRIPT30", 126}, {"MACSCRIPT31", 127},
    {"MACSCRIPT32", 128}, {"MACSCRIPT0CROATIAN", 129}, {"MACSCRIPT0GREEK", 130}, {"MACSCRIPT0ICELANDIC", 131},
    {"MACSCRIPT0ROMANIAN", 132}, {"MACSCRIPT0TURKISH", 133}, {"THAI", 144}, {"IBMCP874", 144},
    {"ISO885911", 144}, {"TIS620", 144}, {"UNICODE", 160}, {"IBMCP1200", 160}, {"ISO10646", 160},
    {"UTF7", 170}, {"UTF8", 171}, {"VMBCS", 256}, {"DECNRCUK", 2560}, {"DECNRCDUTCH", 2561},
    {"DECNRCFINNISH", 2562}, {"DECNRCFRENCH", 2563}, {"DECNRCFRENCHCANADIAN", 2564}, {"DECNRCGERMAN", 2565},
    {"DECNRCITALIAN", 2566}, {"DECNRCNORWEGIANDANISH", 2567}, {"DECNRCPORTUGUESE", 2568},
    {"DECNRCSPANISH", 2569}, {"DECNRCSWEDISH", 2570}, {"DECNRCSWISS", 2571}, {"T61", 2816}, {"T50", 2817},
    {"ASN1", 2832}, {"IBMCP856", 3072}, {"IBMCP1004", 3073}, {"IBMCP1002", 3232}, {"IBMCP1003", 3233},
    {"IBMCP1025", 3234}, {"IBMCP1026", 3235}, {"IBMCP1028", 3236}, {"IBMCP256", 3237}, {"IBMCP259", 3238},
    {"IBMCP274", 3239}, {"IBMCP275", 3240}, {"IBMCP281", 3241}, {"IBMCP282", 3242}, {"IBMCP361", 3243},
    {"IBMCP382", 3245}, {"IBMCP383", 3246}, {"IBMCP384", 3247}, {"IBMCP385", 3248}, {"IBMCP386", 3249},
    {"IBMCP387", 3250}, {"IBMCP388", 3251}, {"IBMCP389", 3252}, {"IBMCP390", 3253}, {"IBMCP391", 3254},
    {"IBMCP392", 3255}, {"IBMCP393", 3256}, {"IBMCP394", 3257}, {"IBMCP395", 3258}, {"IBMCP423", 3259},
    {"IBMCP424", 3260}, {"IBMCP803", 3261}, {"IBMCP870", 3262}, {"IBMCP871", 3263}, {"IBMCP875", 3264},
    {"IBMCP880", 3265}, {"IBMCP905", 3266}, {"IBMCP948", 3268}, {"IBMCP938", 3269}, {"IBMCP1381", 27},
    {"IBMCP1383", 27}, {"IBMCP1386", 27}, {"EACC", 3275}, {"JIS", 3277}, {"CCCII", 3278}, {"XEROXCJK", 3279},
    {"IBMCP944", 3281}, {"IBMCP934", 3282}, {"IBMCP737", 3296}, {"IBMCP775", 3297}, {"ISO6937", 3298},
    {"BASE64", 3299}, {"JIS2", 3300}, {"EUCJ", 3301}, {"EUCT", 3302}, {"EUCK", 3303}, {"ISOKR", 3303},
    {"EUCC", 3304}, {"IBMCP921", 3306}, {"IBMCP922", 3307}, {"KOI8", 3308}, {"IBMCP720", 3309},
    {"IBMCP1258", 3310}, {"ISO885910", 3311}, {"JP1TEXT", 3312}, {"VIQRI", 3313}, {"VISCII", 3314},
    {"VISCII1", 3315}, {"VISCII2", 3316}, {"IBMCP838", 3317}, {"IBMCP9030", 3317}, {"IBMCP833", 3319},
    {"IBMCP836", 3322}, {"IBMCP1027", 3325}, {"IBMCP420", 3326}, {"IBMCP918", 3327}, {"IBMCP1097", 3328},
    {"IBMCP1112", 3329}, {"IBMCP1122", 3330}, {"IBMCP1123", 3331}, {"IBMCP1129", 3332}, {"IBMCP1130", 3333},
    {"IBMCP1132", 3334}, {"IBMCP1133", 3335}, {"IBMCP806", 3336}, {"IBMCP1137", 3337}, {"VISCII3", 3316},
    {"TCVN3", 3316}, {"IBMCP930", 3584}, {"IBMCP933", 3585}, {"IBMCP935", 3586}, {"IBMCP937", 3587},
    {"IBMCP939", 3588}, {"IBMCP931", 3589}, {"IBMCP1388", 3586}, {"IBMCP5026", 3584}, {"IBMCP5035", 3588},
    {"IBMCP300", 3712}, {"IBMCP834", 3713}, {"IBMCP835", 3714}, {"IBMCP837", 3715}, {"IBMCP930X", 3716},
    {"IBMCP933X", 3717}, {"IBMCP935X", 3718}, {"IBMCP937X", 3719}, {"IBMCP939X", 3720}, {"IBMCP931X", 3721},
    {"IBMCP1388X", 3718},
};

// Folds a to z only and leaves other bytes as they are, so the result does not depend on the
// locale and bytes above 127 are harmless.
char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares a view that need not be zero-terminated with a terminated table name.
bool same_name(std::string_view text, const char *name) {
    std::size_t i = 0;
    // Testing for the terminator first keeps the index inside the table name when the text is
    // longer: "UTF80" stops at index 4 of "UTF8".
    for (; i < text.size(); ++i)
        if (name[i] == '\0' || upper_ascii(text[i]) != name[i]) return false;
    // The text is used up here, so the table name must end too; otherwise "UTF" would match
    // "UTF7". Empty text fails here against each entry.
    return name[i] == '\0';
}

}  // namespace

// The whole name has to match: blanks are not trimmed and prefixes are not accepted.
uint32_t charset_format(std::string_view name) {
    for (const CharsetName &entry : kNames)
        if (same_name(name, entry.name)) return entry.format;
    // Callers cannot tell this from a match on "VICS", so 0 has to be treated as no format.
    return 0;
}

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char *charset_name(uint32_t format) {
    // Without this test the scan would find the "VICS" entry and return its name for 0.
    if (format == 0) return nullptr;
    for (const CharsetName &entry : kNames)
        if (entry.format == format) return entry.name;
    // Reached for gaps in the numbering, such as 16.
    return nullptr;
}

}  // namespace gw
