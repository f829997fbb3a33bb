/*
 * Supplies a fixed table that ties Windows language abbreviations to ISO language and territory
 * codes. The single function hands out the same read-only vector on each call, and the strings in
 * it are literals, so pointers taken from a row stay valid for the life of the program.
 */
#include "windows_languages.h"

namespace gw {
namespace tlbc {

// Abbreviations are unique, but the other columns are not. ESN and ESP both name es and ES, and CH
// appears under German, French and Italian, so a search by language and territory can match two
// rows, and one by territory alone can match several.
const std::vector<WindowsLanguage> &windows_languages() {
  // Built on the first call, which C++ makes thread-safe for a local static. Each language has
  // exactly one primary row and it stands first among that language's rows, so "pt" leads to PTG
  // before PTB. Keep both properties when adding a row. nb and nn are separate languages here, so
  // NO has two primary rows.
  static const std::vector<WindowsLanguage> all = {
      {"ENU", "en", "US", true},  {"ENG", "en", "GB", false}, {"ENA", "en", "AU", false},
      {"ENC", "en", "CA", false}, {"ENZ", "en", "NZ", false}, {"ENI", "en", "IE", false},
      {"ENS", "en", "ZA", false}, {"ENJ", "en", "JM", false}, {"ENP", "en", "PH", false},
      {"DEU", "de", "DE", true},  {"DES", "de", "CH", false}, {"DEA", "de", "AT", false},
      {"DEL", "de", "LU", false}, {"DEC", "de", "LI", false},
      {"FRA", "fr", "FR", true},  {"FRB", "fr", "BE", false}, {"FRC", "fr", "CA", false},
      {"FRS", "fr", "CH", false}, {"FRL", "fr", "LU", false}, {"FRM", "fr", "MC", false},
      {"ESN", "es", "ES", true},  {"ESP", "es", "ES", false}, {"ESM", "es", "MX", false},
      {"ESG", "es", "GT", false}, {"ESC", "es", "CR", false}, {"ESA", "es", "PA", false},
      {"ESD", "es", "DO", false}, {"ESV", "es", "VE", false}, {"ESO", "es", "CO", false},
      {"ESR", "es", "PE", false}, {"ESS", "es", "AR", false}, {"ESF", "es", "EC", false},
      {"ESL", "es", "CL", false}, {"ESY", "es", "UY", false}, {"ESZ", "es", "PY", false},
      {"ESB", "es", "BO", false}, {"ESE", "es", "SV", false}, {"ESH", "es", "HN", false},
      {"ESI", "es", "NI", false}, {"ESU", "es", "PR", false},
      {"ITA", "it", "IT", true},  {"ITS", "it", "CH", false},
      {"NLD", "nl", "NL", true},  {"NLB", "nl", "BE", false},
      {"PTG", "pt", "PT", true},  {"PTB", "pt", "BR", false},
      {"SVE", "sv", "SE", true},  {"SVF", "sv", "FI", false},
      {"DAN", "da", "DK", true},  {"NOR", "nb", "NO", true},  {"NON", "nn", "NO", true},
      {"FIN", "fi", "FI", true},  {"ISL", "is", "IS", true},  {"PLK", "pl", "PL", true},
      {"CSY", "cs", "CZ", true},  {"SKY", "sk", "SK", true},  {"HUN", "hu", "HU", true},
      {"RUS", "ru", "RU", true},  {"UKR", "uk", "UA", true},  {"BEL", "be", "BY", true},
      {"BGR", "bg", "BG", true},  {"HRV", "hr", "HR", true},  {"SLV", "sl", "SI", true},
      {"ROM", "ro", "RO", true},  {"ELL", "el", "GR", true},  {"TRK", "tr", "TR", true},
      {"HEB", "he", "IL", true},  {"ARA", "ar", "SA", true},  {"ARE", "ar", "EG", false},
      {"ARI", "ar", "IQ", false}, {"ARJ", "ar", "JO", false}, {"ARM", "ar", "MA", false},
      {"JPN", "ja", "JP", true},  {"KOR", "ko", "KR", true},
      {"CHS", "zh", "CN", true},  {"CHT", "zh", "TW", false}, {"ZHH", "zh", "HK", false},
      {"ZHI", "zh", "SG", false}, {"ZHM", "zh", "MO", false},
      {"THA", "th", "TH", true},  {"VIT", "vi", "VN", true},  {"IND", "id", "ID", true},
      {"MSL", "ms", "MY", true},  {"HIN", "hi", "IN", true},  {"ETI", "et", "EE", true},
      {"LVI", "lv", "LV", true},  {"LTH", "lt", "LT", true},  {"FAR", "fa", "IR", true},
      {"CAT", "ca", "ES", true},  {"EUQ", "eu", "ES", true},  {"GLC", "gl", "ES", true},
  };
  return all;
}

}  // namespace tlbc
}  // namespace gw
