/*
 * Holds the fixed list of character sets and finds one by its csid. The list is built once, on
 * first use, and is handed out by const reference. A row drives two things: read_charset opens the
 * named converter and enumerates codes by the row's form, while the identifier maps publish its
 * label, code pages and further names. Adding a set therefore changes both the mappings and the
 * lookup names.
 */
#include "charsets.h"

namespace gw {
namespace tlbc {

namespace {

// Code page numbers are Windows' identifiers of the same sets; the mapping
// data itself always comes from the converter named here.
std::vector<Charset> make_charsets() {
  using F = CodeForm;
  // Short names for the common case; the one row read through ICU instead is IBMCP720, and UTF8
  // has no converter name at all.
  const Source iconv = Source::kIconv;
  // Fields follow the order of Charset. Row 18, for example, is labelled IBMCP932, opened in iconv
  // as CP932, takes two bytes after a Japanese lead, is not EBCDIC, has code page 932 and also
  // answers to IBMCP942. The order of code pages matters: 20932 and 51932 both lead to csid 3301,
  // but 3301 leads back to 20932 only. An empty list, as for EUCT, means no code page entry. The
  // order of rows matters too: a name or code page claimed twice stays with the earlier row.
  return {
      {1, "IBMCP851", "IBM851", iconv, F::kSingleByte, false, {851}, {}},
      {2, "IBMCP852", "IBM852", iconv, F::kSingleByte, false, {852}, {}},
      {4, "IBMCP857", "IBM857", iconv, F::kSingleByte, false, {857}, {}},
      {5, "IBMCP862", "IBM862", iconv, F::kSingleByte, false, {862}, {}},
      {6, "IBMCP864", "IBM864", iconv, F::kSingleByte, false, {864}, {}},
      {7, "IBMCP866", "IBM866", iconv, F::kSingleByte, false, {866}, {}},
      {8, "IBMCP437", "IBM437", iconv, F::kSingleByte, false, {437}, {}},
      {9, "IBMCP850", "IBM850", iconv, F::kSingleByte, false, {850}, {}},
      {10, "IBMCP855", "IBM855", iconv, F::kSingleByte, false, {855}, {}},
      {11, "IBMCP860", "IBM860", iconv, F::kSingleByte, false, {860}, {}},
      {12, "IBMCP861", "IBM861", iconv, F::kSingleByte, false, {861}, {}},
      {13, "IBMCP863", "IBM863", iconv, F::kSingleByte, false, {863}, {}},
      {14, "IBMCP865", "IBM865", iconv, F::kSingleByte, false, {865}, {}},
      {15, "IBMCP869", "IBM869", iconv, F::kSingleByte, false, {869}, {}},
      {18, "IBMCP932", "CP932", iconv, F::kLeadJapanese, false, {932}, {"IBMCP942"}},
      {24, "KS", "CP949", iconv, F::kLeadFarEast, false, {949}, {"IBMCP949", "IBMCP1363"}},
      {26, "BIG5", "CP950", iconv, F::kLeadFarEast, false, {950}, {"IBMCP950"}},
      {27, "GB", "CP936", iconv, F::kLeadFarEast, false, {936},
       {"IBMCP936", "IBMCP1381", "IBMCP1383", "IBMCP1386"}},
      {31, "ASCII", "ANSI_X3.4-1968", iconv, F::kSingleByte, false, {20127}, {"ISO646"}},
      {32, "ISO88591", "ISO-8859-1", iconv, F::kSingleByte, false, {28591}, {"IBMCP819"}},
      {33, "ISO88592", "ISO-8859-2", iconv, F::kSingleByte, false, {28592}, {"IBMCP912"}},
      {34, "ISO88593", "ISO-8859-3", iconv, F::kSingleByte, false, {28593}, {}},
      {35, "ISO88594", "ISO-8859-4", iconv, F::kSingleByte, false, {28594}, {}},
      {36, "ISO88595", "ISO-8859-5", iconv, F::kSingleByte, false, {28595}, {"IBMCP915"}},
      {37, "ISO88596", "ISO-8859-6", iconv, F::kSingleByte, false, {28596}, {"IBMCP1008"}},
      {38, "ISO88597", "ISO-8859-7", iconv, F::kSingleByte, false, {28597}, {"IBMCP813"}},
      {39, "ISO88598", "ISO-8859-8", iconv, F::kSingleByte, false, {28598}, {"IBMCP916"}},
      {40, "ISO88599", "ISO-8859-9", iconv, F::kSingleByte, false, {28599}, {"IBMCP920"}},
      {64, "IBMCP37", "IBM037", iconv, F::kSingleByte, true, {37}, {"IBMCP28709"}},
      {65, "IBMCP273", "IBM273", iconv, F::kSingleByte, true, {20273}, {}},
      {66, "IBMCP278", "IBM278", iconv, F::kSingleByte, true, {20278}, {}},
      {67, "IBMCP280", "IBM280", iconv, F::kSingleByte, true, {20280}, {}},
      {68, "IBMCP284", "IBM284", iconv, F::kSingleByte, true, {20284}, {}},
      {69, "IBMCP285", "IBM285", iconv, F::kSingleByte, true, {20285}, {}},
      {71, "IBMCP297", "IBM297", iconv, F::kSingleByte, true, {20297}, {}},
      {72, "IBMCP500", "IBM500", iconv, F::kSingleByte, true, {500}, {}},
      {76, "IBMCP277", "IBM277", iconv, F::kSingleByte, true, {20277}, {}},
      {77, "IBMCP1047", "IBM1047", iconv, F::kSingleByte, true, {1047}, {}},
      {80, "IBMCP1250", "CP1250", iconv, F::kSingleByte, false, {1250}, {}},
      {81, "IBMCP1251", "CP1251", iconv, F::kSingleByte, false, {1251}, {}},
      {82, "IBMCP1252", "CP1252", iconv, F::kSingleByte, false, {1252}, {"ANSI"}},
      {83, "IBMCP1253", "CP1253", iconv, F::kSingleByte, false, {1253}, {}},
      {84, "IBMCP1254", "CP1254", iconv, F::kSingleByte, false, {1254}, {}},
      {85, "IBMCP1255", "CP1255", iconv, F::kSingleByte, false, {1255}, {}},
      {86, "IBMCP1256", "CP1256", iconv, F::kSingleByte, false, {1256}, {}},
      {87, "IBMCP1257", "CP1257", iconv, F::kSingleByte, false, {1257}, {}},
      {144, "THAI", "CP874", iconv, F::kSingleByte, false, {874},
       {"IBMCP874", "ISO885911", "TIS620"}},
      {171, "UTF8", nullptr, Source::kBuiltIn, F::kSingleByte, false, {65001}, {}},
      {3072, "IBMCP856", "IBM856", iconv, F::kSingleByte, false, {856}, {}},
      {3296, "IBMCP737", "CP737", iconv, F::kSingleByte, false, {737}, {}},
      {3297, "IBMCP775", "CP775", iconv, F::kSingleByte, false, {775}, {}},
      {3301, "EUCJ", "EUC-JP", iconv, F::kEucJapanese, false, {20932, 51932}, {}},
      {3302, "EUCT", "EUC-TW", iconv, F::kEucTaiwan, false, {}, {}},
      {3303, "EUCK", "EUC-KR", iconv, F::kTwoFrom40, false, {51949}, {"ISOKR"}},
      {3304, "EUCC", "EUC-CN", iconv, F::kTwoFrom40, false, {51936, 20936}, {}},
      {3308, "KOI8", "KOI8-R", iconv, F::kSingleByte, false, {20866}, {}},
      {3309, "IBMCP720", "ibm-720", Source::kIcu, F::kSingleByte, false, {720}, {}},
      {3310, "IBMCP1258", "CP1258", iconv, F::kSingleByte, false, {1258}, {}},
      {3311, "ISO885910", "ISO-8859-10", iconv, F::kSingleByte, false, {}, {}},
  };
}

}  // namespace

// The reference stays valid until the program exits, so callers may keep pointers into the list.
const std::vector<Charset> &charsets() {
  // A function-local static is initialised exactly once, even when several threads arrive
  // together, and does not depend on the start-up order of other files.
  static const std::vector<Charset> all = make_charsets();
  return all;
}

// A linear scan, which suits a list this short. The result points into the shared list, so the
// caller must not free it. If a csid were listed twice, the first row would be returned.
const Charset *find_charset(uint16_t csid) {
  for (const Charset &cs : charsets())
    if (cs.csid == csid) return &cs;
  // The two pivots are not in the list, so their csids end here as well and callers must be ready
  // for null.
  return nullptr;
}

}  // namespace tlbc
}  // namespace gw
