/*
 * Decides which tables the file holds and feeds them one by one to an image builder. The charsets
 * with mapping data are read first, because the VMBCS model is built from all of them together.
 * Each such charset then gets one table against Unicode and one against VMBCS, while a built-in
 * one gets only a Unicode table. The pivot, class and identifier tables complete the set.
 */
#include "table_set.h"

#include <map>
#include <string>

#include "../tlb_format.h"
#include "charset_map.h"
#include "charsets.h"
#include "class_tables.h"
#include "identifier_maps.h"
#include "tlb_image.h"
#include "translation_lookups.h"
#include "vmbcs_model.h"

namespace gw {
namespace tlbc {

namespace {

const char *const kUnicodeName = "UNICODE";
const char *const kVmbcsName = "VMBCS";

TableInfo translation_info(unsigned row, uint16_t csid, const std::string &name,
                           uint16_t second_csid, const std::string &second_name,
                           uint16_t sort_key) {
  TableInfo info;
  info.row = row;
  info.table_class = tlb::cls::kTranslation;
  info.csid = csid;
  info.name = name;
  info.second_csid = second_csid;
  info.second_name = second_name;
  info.sort_key = sort_key;
  return info;
}

// Keeps the manifest and the image in step by adding to both in one call. Manifest lines stay in
// the order of the calls, whereas the image sorts its tables by row and directory column.
class Assembler {
 public:
  void add(const TableInfo &info, std::vector<uint8_t> body) {
    // The line is made before the body is moved into the image, as its size is needed here.
    std::string line = "row " + std::to_string(info.row) + " class " +
                       std::to_string(info.table_class) + " csid " + std::to_string(info.csid);
    if (info.table_class == tlb::cls::kTranslation)
      line += " <-> " + std::to_string(info.second_csid);
    line += " " + info.name + " " + std::to_string(body.size());
    manifest_.push_back(line);
    image_.add(info, std::move(body));
  }
  CompiledFile finish() { return {image_.finish(), manifest_}; }

 private:
  ImageBuilder image_;
  std::vector<std::string> manifest_;
};

void add_codepage_tables(Assembler &out, const Charset &cs, const CharsetMap &map,
                         const VmbcsModel &vmbcs) {
  TranslationOptions opt;
  opt.flags = translation_flags(cs);
  // The charset's csid doubles as the sort key. It must be unique among the translation tables of
  // a row, or ImageBuilder::finish() throws.
  out.add(translation_info(tlb::kRowUnicode, cs.csid, cs.label, tlb::kCsidUnicode, kUnicodeName, cs.csid),
          translation_body(codepage_to_unicode(map), unicode_to_codepage(map), opt));
  out.add(translation_info(tlb::kRowVmbcs, cs.csid, cs.label, tlb::kCsidVmbcs, kVmbcsName, cs.csid),
          translation_body(codepage_to_vmbcs(map, vmbcs), vmbcs_to_codepage(map, vmbcs), opt));
}

// UTF-8 cannot be written as lookups: its table names the built-in module
// and carries empty chains.
void add_utf8_table(Assembler &out, const Charset &cs) {
  TranslationOptions opt;
  opt.module = tlb::module::kUtf8;
  // An empty map still yields a placeholder record in each direction, so both descriptors point at
  // a valid chain.
  Lookup none;
  out.add(translation_info(tlb::kRowUnicode, cs.csid, cs.label, tlb::kCsidUnicode, kUnicodeName, cs.csid),
          translation_body(none, none, opt));
}

void add_pivot_tables(Assembler &out, const VmbcsModel &vmbcs) {
  // Here the first set is the row's own, so the key is the csid of the second set, VMBCS. Using
  // the Unicode csid would break the pattern of keying on the row's partner.
  out.add(translation_info(tlb::kRowUnicode, tlb::kCsidUnicode, kUnicodeName, tlb::kCsidVmbcs,
                           kVmbcsName, tlb::kCsidVmbcs),
          translation_body(unicode_to_vmbcs(vmbcs), vmbcs_to_unicode(vmbcs), {}));
  // One lookup serves both directions, and the body carries its chain twice.
  const Lookup same = vmbcs_to_vmbcs(vmbcs);
  out.add(translation_info(tlb::kRowVmbcs, tlb::kCsidVmbcs, kVmbcsName, tlb::kCsidVmbcs,
                           kVmbcsName, tlb::kCsidVmbcs),
          translation_body(same, same, {}));
}

void add_class_tables(Assembler &out, unsigned row, uint16_t csid,
                      const std::vector<ClassTable> &tables) {
  for (const ClassTable &t : tables) {
    TableInfo info;
    info.row = row;
    info.table_class = t.table_class;
    info.csid = csid;
    info.name = t.name;
    out.add(info, t.body);
  }
}

}  // namespace

CompiledFile compile_table_file() {
  std::map<uint16_t, CharsetMap> maps;
  // Built-in sets are skipped here and again in the loop below, which is why maps.at() finds an
  // entry for each remaining set.
  for (const Charset &cs : charsets())
    if (cs.source != Source::kBuiltIn) maps.emplace(cs.csid, read_charset(cs));
  const VmbcsModel vmbcs = build_vmbcs(maps);

  Assembler out;
  add_pivot_tables(out, vmbcs);
  for (const Charset &cs : charsets()) {
    // Every built-in set takes the UTF-8 path, so a different built-in module would need a branch
    // of its own.
    if (cs.source == Source::kBuiltIn)
      add_utf8_table(out, cs);
    else
      add_codepage_tables(out, cs, maps.at(cs.csid), vmbcs);
  }
  add_class_tables(out, tlb::kRowUnicode, tlb::kCsidUnicode, unicode_class_tables());
  add_class_tables(out, tlb::kRowVmbcs, tlb::kCsidVmbcs, vmbcs_class_tables(vmbcs));

  TableInfo ids;
  ids.row = tlb::kRowUnicode;
  ids.table_class = tlb::cls::kIdentifierMaps;
  ids.name = "IDENTIFIER MAPS";
  out.add(ids, identifier_maps_body());
  return out.finish();
}

}  // namespace tlbc
}  // namespace gw
