// Windows' three-letter language abbreviations (the "sLanguage" value of
// the international settings) and the language and territory each names.
#pragma once

#include <vector>

namespace gw {
namespace tlbc {

struct WindowsLanguage {
  const char *abbreviation;  // upper case, as Windows writes it
  const char *language;      // ISO 639-1
  const char *territory;     // ISO 3166-1
  bool primary;              // the abbreviation the language is known by
};

const std::vector<WindowsLanguage> &windows_languages();

}  // namespace tlbc
}  // namespace gw
