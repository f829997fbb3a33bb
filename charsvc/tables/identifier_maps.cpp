/*
 * Builds the table body that translates identifiers: code pages to and from csids, character set
 * names to and from csids, and language and country names to and from their platform forms. Two
 * collectors gather the entries, one for character sets and one for languages, and BodyWriter
 * appends each collection as a sub-table whose offset goes into a slot at the front. Entries are
 * mostly added with emplace, so the first claim to a key stands and the order of the sources is
 * their precedence.
 */
#include "identifier_maps.h"

#include <unicode/ucnv.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "../tlb_format.h"
#include "charsets.h"
#include "windows_languages.h"

namespace gw {
namespace tlbc {

namespace {

namespace idmap = tlb::idmap;
using Value = std::array<char, 4>;
using NameTable = std::map<std::string, Value>;  // sorted bytewise

std::string lower(std::string s) {
  // The inner cast is needed because tolower is undefined for negative values other than EOF.
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The strict comparison leaves room for a terminating zero. The writer copies names without
// checking their length, so an overlong one would run past its field.
bool fits(const std::string &name) {
  return !name.empty() && name.size() < idmap::name_entry::kNameSize;
}

// Pads with zeros and cuts at four characters: "de" leaves two zero bytes, while "DEde" fills the
// value and has no terminator.
Value text_value(const std::string &text) {
  Value v{};
  std::memcpy(v.data(), text.data(), std::min<size_t>(text.size(), v.size()));
  return v;
}

// The csid takes the first two bytes and the other two stay zero.
Value csid_value(uint16_t csid) {
  Value v{};
  tlb::wr16(reinterpret_cast<uint8_t *>(v.data()), csid);
  return v;
}

// Appends {count, entry size, entries} and records its offset in `slot`.
class BodyWriter {
 public:
  // The body begins with the slot area, zeroed, so the first sub-table starts behind it.
  BodyWriter() : body_(idmap::kSlotsEnd, 0) {}

  // The map hands over its keys in ascending order without duplicates, and the entries are written
  // that way.
  void codes(unsigned slot, const std::map<uint16_t, uint16_t> &entries) {
    const size_t at = open(slot, entries.size(), idmap::code_entry::kSize);
    size_t e = at;
    for (const auto &[key, value] : entries) {
      tlb::wr16(&body_[e + idmap::code_entry::kKey], key);
      tlb::wr16(&body_[e + idmap::code_entry::kValue], value);
      e += idmap::code_entry::kSize;
    }
  }

  void names(unsigned slot, const NameTable &entries) {
    const size_t at = open(slot, entries.size(), idmap::name_entry::kSize);
    size_t e = at;
    for (const auto &[name, value] : entries) {
      // Only the name's characters are copied; the zeros that end it come from the resize in
      // open().
      std::memcpy(&body_[e + idmap::name_entry::kName], name.data(), name.size());
      std::memcpy(&body_[e + idmap::name_entry::kValue], value.data(), value.size());
      e += idmap::name_entry::kSize;
    }
  }

  // Takes a vector because a csid may have several names. The order is kept as given, so the
  // caller must sort first.
  void code_names(unsigned slot, const std::vector<std::pair<uint16_t, std::string>> &entries) {
    const size_t at = open(slot, entries.size(), idmap::code_name_entry::kSize);
    size_t e = at;
    for (const auto &[code, name] : entries) {
      tlb::wr16(&body_[e + idmap::code_name_entry::kCode], code);
      std::memcpy(&body_[e + idmap::code_name_entry::kName], name.data(), name.size());
      e += idmap::code_name_entry::kSize;
    }
  }

  // Moves the buffer out, so this must be the last call on the writer.
  std::vector<uint8_t> finish() { return std::move(body_); }

 private:
  // Pads to a multiple of four, so a body of 10 bytes puts the next sub-table at 12, then writes
  // the slot and the header and makes room for zeroed entries. It returns the position of the
  // first entry as an index, since a resize may move the buffer and leave pointers dangling.
  size_t open(unsigned slot, size_t count, size_t entry_size) {
    while (body_.size() % 4) body_.push_back(0);
    const size_t at = body_.size();
    tlb::wr32(&body_[idmap::kSlots + 4 * slot], static_cast<uint32_t>(at));
    body_.resize(at + idmap::kTableEntries + count * entry_size, 0);
    tlb::wr32(&body_[at + idmap::kTableCount], static_cast<uint32_t>(count));
    tlb::wr32(&body_[at + idmap::kTableEntrySize], static_cast<uint32_t>(entry_size));
    return at + idmap::kTableEntries;
  }

  std::vector<uint8_t> body_;
};

// Every alias ICU knows for a converter name (IANA, MIME, vendor, Java...).
std::vector<std::string> icu_aliases(const char *converter) {
  std::vector<std::string> out;
  UErrorCode status = U_ZERO_ERROR;
  const uint16_t n = ucnv_countAliases(converter, &status);
  // A name that ICU does not know yields an empty list, not an error.
  for (uint16_t i = 0; U_SUCCESS(status) && i < n; ++i) {
    const char *alias = ucnv_getAlias(converter, i, &status);
    if (U_SUCCESS(status) && alias) out.push_back(alias);
  }
  return out;
}

// Prefers the MIME name to the IANA one. The result is empty when ICU has neither, and the caller
// then falls back to the label.
std::string standard_name(const char *converter) {
  for (const char *standard : {"MIME", "IANA"}) {
    UErrorCode status = U_ZERO_ERROR;
    const char *name = ucnv_getStandardName(converter, standard, &status);
    if (U_SUCCESS(status) && name) return lower(name);
  }
  return {};
}

// The pivots are not in charsets(), so their names are supplied here.
struct PivotNames {
  uint16_t csid;
  const char *label;
  const char *converter;  // ICU name for aliases, may be null
  std::vector<const char *> names;
};

const std::vector<PivotNames> &pivot_names() {
  static const std::vector<PivotNames> all = {
      {tlb::kCsidUnicode, "unicode", "UTF-16LE", {"ibmcp1200", "iso10646", "ucs-2", "ucs2", "ucs-2le"}},
      {tlb::kCsidVmbcs, "vmbcs", nullptr, {}},
  };
  return all;
}

// The built-in set has a null converter name, which could not be turned into a string; ICU knows
// the same set as UTF-8.
const char *converter_for_aliases(const Charset &cs) {
  return cs.source == Source::kBuiltIn ? "UTF-8" : cs.converter;
}

void charset_tables(BodyWriter &w) {
  std::map<uint16_t, uint16_t> cp_to_csid, csid_to_cp;
  NameTable names;
  std::vector<std::pair<uint16_t, std::string>> csid_names;
  const auto add_name = [&](const std::string &name, uint16_t csid) {
    const std::string key = lower(name);
    // An insertion never replaces, so a name already taken keeps its csid; empty and overlong
    // names are dropped.
    if (fits(key)) names.emplace(key, csid_value(csid));
  };

  cp_to_csid[kCodePageUtf16] = tlb::kCsidUnicode;
  csid_to_cp[tlb::kCsidUnicode] = kCodePageUtf16;
  // The pivots go first so that no later set can take over one of their names.
  for (const PivotNames &p : pivot_names()) {
    add_name(p.label, p.csid);
    for (const char *n : p.names) add_name(n, p.csid);
    if (p.converter)
      for (const std::string &a : icu_aliases(p.converter)) add_name(a, p.csid);
    csid_names.emplace_back(p.csid, p.label);
  }
  for (const Charset &cs : charsets()) {
    // Each code page leads to the set, but only the front one is given for the way back.
    for (uint16_t cp : cs.code_pages) cp_to_csid.emplace(cp, cs.csid);
    if (!cs.code_pages.empty()) csid_to_cp.emplace(cs.csid, cs.code_pages.front());
    add_name(cs.label, cs.csid);
    for (const char *n : cs.names) add_name(n, cs.csid);
    const char *converter = converter_for_aliases(cs);
    add_name(converter, cs.csid);
    for (const std::string &a : icu_aliases(converter)) add_name(a, cs.csid);
    const std::string standard = standard_name(converter);
    // A set gets its standard name first and its lower-cased label second if the two differ:
    // ISO88591 yields "iso-8859-1", then "iso88591".
    csid_names.emplace_back(cs.csid, fits(standard) ? standard : lower(cs.label));
    if (fits(standard) && standard != lower(cs.label)) csid_names.emplace_back(cs.csid, lower(cs.label));
  }
  // The sort must be stable: it groups the names by csid while keeping the standard name ahead of
  // the label.
  std::stable_sort(csid_names.begin(), csid_names.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  w.codes(idmap::kCodePageToCsid, cp_to_csid);
  w.codes(idmap::kCsidToCodePage, csid_to_cp);
  w.names(idmap::kNameToCsid, names);
  w.code_names(idmap::kCsidToName, csid_names);
}

struct LocaleParts {
  std::string language;  // "de"
  std::string country;   // "DE"
};

// Language and country of an ICU locale, the country filled in with the
// likeliest one when the locale names none.
bool locale_parts(const char *locale, LocaleParts &out) {
  char full[ULOC_FULLNAME_CAPACITY], lang[ULOC_LANG_CAPACITY], country[ULOC_COUNTRY_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  // For "de" this gives "de_Latn_DE", from which DE is taken. ICU calls do nothing once the status
  // is a failure, so a single check after all three is enough.
  uloc_addLikelySubtags(locale, full, sizeof full, &status);
  uloc_getLanguage(full, lang, sizeof lang, &status);
  uloc_getCountry(full, country, sizeof country, &status);
  // The values have two characters for each part, so locales such as "fil" or "es_419" are passed
  // over.
  if (U_FAILURE(status) || std::strlen(lang) != 2 || std::strlen(country) != 2) return false;
  out.language = lang;
  out.country = country;
  return true;
}

std::string english_language(const char *locale) {
  UChar buf[128];
  UErrorCode status = U_ZERO_ERROR;
  // A name too long for the buffer sets a failure status; the loop then does not run and the
  // result is empty.
  const int32_t n = uloc_getDisplayLanguage(locale, "en", buf, 128, &status);
  std::string s;
  for (int32_t i = 0; U_SUCCESS(status) && i < n; ++i) {
    // A name that is not plain ASCII, such as the one with "Bokmål", is given up whole, and the
    // empty result is dropped by put().
    if (buf[i] > 0x7F) return {};
    s.push_back(static_cast<char>(buf[i]));
  }
  return lower(s);
}

// Works as english_language does, giving "germany" for "de_DE".
std::string english_country(const char *locale) {
  UChar buf[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = uloc_getDisplayCountry(locale, "en", buf, 128, &status);
  std::string s;
  for (int32_t i = 0; U_SUCCESS(status) && i < n; ++i) {
    if (buf[i] > 0x7F) return {};
    s.push_back(static_cast<char>(buf[i]));
  }
  return lower(s);
}

void language_tables(BodyWriter &w) {
  NameTable to_locale, to_language, to_country, language_to_platform, country_to_platform;
  const auto put = [](NameTable &t, const std::string &name, const std::string &value) {
    if (fits(name)) t.emplace(name, text_value(value));
  };
  // Windows abbreviations first: they win over names derived below.
  for (const WindowsLanguage &wl : windows_languages()) {
    const std::string key = lower(wl.abbreviation);
    put(to_locale, key, std::string(wl.territory) + wl.language);
    put(to_language, key, wl.language);
    put(to_country, key, wl.territory);
    // Several territories may share a language, so only the row marked primary supplies its
    // abbreviation. For a country the first row listed wins.
    if (wl.primary) put(language_to_platform, wl.language, wl.abbreviation);
    put(country_to_platform, lower(wl.territory), wl.abbreviation);
  }
  const int32_t count = uloc_countAvailable();
  for (int32_t i = 0; i < count; ++i) {
    const char *locale = uloc_getAvailable(i);
    LocaleParts parts;
    if (!locale_parts(locale, parts)) continue;
    const std::string value = parts.country + parts.language;
    const std::string tag = lower(parts.language + "-" + parts.country);
    char given_country[ULOC_COUNTRY_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    uloc_getCountry(locale, given_country, sizeof given_country, &status);
    // locale_parts fills in a likely country, so the locale itself is asked whether it names one.
    const bool has_country = U_SUCCESS(status) && given_country[0] != '\0';
    if (has_country) {
      // "de_AT" gives "de-at" and "de_at", both with the value "ATde".
      put(to_locale, tag, value);
      put(to_locale, lower(parts.language + "_" + parts.country), value);
      put(to_country, english_country(locale), parts.country);
      put(to_country, lower(parts.country), parts.country);
    } else {
      // "de" gives "de" and "german", both with the value "DEde". Locales that add only a script,
      // such as "zh_Hant", also come here, and the one ICU lists first keeps the key.
      put(to_locale, parts.language, value);
      put(to_locale, english_language(locale), value);
    }
    put(to_language, parts.language, parts.language);
    put(to_language, english_language(locale), parts.language);
  }
  w.names(idmap::kLanguageToLocale, to_locale);
  w.names(idmap::kPlatformLanguageToIso, to_language);
  w.names(idmap::kPlatformCountryToIso, to_country);
  w.names(idmap::kIsoLanguageToPlatform, language_to_platform);
  w.names(idmap::kIsoCountryToPlatform, country_to_platform);
}

}  // namespace

std::vector<uint8_t> identifier_maps_body() {
  BodyWriter w;
  charset_tables(w);
  language_tables(w);
  std::vector<uint8_t> body = w.finish();
  // Slots hold 32-bit offsets, which could not reach into a larger body.
  if (body.size() > 0xFFFFFFFFu) throw std::runtime_error("identifier maps too large");
  return body;
}

}  // namespace tlbc
}  // namespace gw
