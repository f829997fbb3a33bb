/*
 * Collects finished table bodies and writes them as one image: file header, directory, catalog
 * records, then bodies. add() checks each table and stamps its identity into the body; finish()
 * sorts the tables and lays them out. A directory cell covers one row and column and holds only a
 * start offset and a count. The sort is therefore essential, as it puts the records of a cell next
 * to each other.
 */
#include "tlb_image.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "../tlb_format.h"

namespace gw {
namespace tlbc {

namespace {

void put_text(uint8_t *at, size_t room, const std::string &text) {
  // A name as long as the field is refused too, so at least one zero byte follows the text. This
  // relies on the target being zero-filled beforehand.
  if (text.size() >= room) throw std::runtime_error("name too long: " + text);
  std::memcpy(at, text.data(), text.size());
}

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
size_t align8(size_t n) { return (n + 7) & ~size_t{7}; }

}  // namespace

void write_shared_header(uint8_t *rec, const TableInfo &info) {
  using namespace tlb;
  wr16(rec + th::kSignature, kSignature);
  put_text(rec + th::kName, th::kNameSize, info.name);
  wr16(rec + th::kCsid, info.csid);
  wr16(rec + th::kClass, info.table_class);
  wr16(rec + th::kVersion, info.version);
  if (info.locales.size() > th::kLocaleSlots) throw std::runtime_error("too many locales");
  for (size_t i = 0; i < info.locales.size(); ++i) {
    put_text(rec + th::kCountries + i * th::kLocaleSlotSize, th::kLocaleSlotSize,
             info.locales[i].country);
    put_text(rec + th::kLanguages + i * th::kLocaleSlotSize, th::kLocaleSlotSize,
             info.locales[i].language);
  }
  if (info.table_class == cls::kTranslation) {
    put_text(rec + th::kSecondName, th::kNameSize, info.second_name);
    wr16(rec + th::kSecondCsid, info.second_csid);
  }
}

void ImageBuilder::add(const TableInfo &info, std::vector<uint8_t> body) {
  if (body.size() < tlb::th::kRecordSize) throw std::runtime_error("body too short");
  if (info.row >= tlb::kRowCount) throw std::runtime_error("bad row");
  // finish() casts the column to unsigned without checking it again, so a class with no column has
  // to be stopped here.
  if (tlb::directory_column(info.table_class, kColumnShiftB, kColumnShiftC, kRowLength) < 0)
    throw std::runtime_error("class outside the directory");
  // The body keeps its own data at 108 and beyond; only the leading
  // identity fields and, for translation tables, the second set are shared.
  std::vector<uint8_t> shared(tlb::th::kRecordSize, 0);
  write_shared_header(shared.data(), info);
  // The copy stops just before the flags byte, which translation_body() has already set, along
  // with everything behind it.
  std::memcpy(body.data(), shared.data(), tlb::th::kNoAsciiCopy);
  if (info.table_class == tlb::cls::kTranslation) {
    std::memcpy(&body[tlb::th::kSecondName], &shared[tlb::th::kSecondName], tlb::th::kNameSize);
    tlb::wr16(&body[tlb::th::kSecondCsid], info.second_csid);
  }
  tables_.push_back({info, std::move(body)});
}

std::vector<uint8_t> ImageBuilder::finish() const {
  using namespace tlb;
  // Catalog order: by row, then directory column, then as added (sorted by
  // key for the binary-searched translation lists).
  std::vector<const Table *> order;
  for (const Table &t : tables_) order.push_back(&t);
  const auto column = [](const Table *t) {
    return directory_column(t->info.table_class, kColumnShiftB, kColumnShiftC, kRowLength);
  };
  // The sort is stable, so tables that compare equal, such as several of one class in a row, keep
  // the order in which they were added.
  std::stable_sort(order.begin(), order.end(), [&](const Table *a, const Table *b) {
    if (a->info.row != b->info.row) return a->info.row < b->info.row;
    if (column(a) != column(b)) return column(a) < column(b);
    const bool keyed = a->info.table_class == cls::kTranslation && a->info.row != kRowOther;
    return keyed && a->info.sort_key < b->info.sort_key;
  });
  // After the sort equal keys are neighbours, so comparing adjacent tables finds every duplicate.
  // A binary search could not tell two such tables apart.
  for (size_t i = 1; i < order.size(); ++i) {
    const TableInfo &a = order[i - 1]->info, &b = order[i]->info;
    if (a.row == b.row && a.table_class == cls::kTranslation &&
        b.table_class == cls::kTranslation && a.row != kRowOther && a.sort_key == b.sort_key)
      throw std::runtime_error("two translation tables share a sort key: " + b.name);
  }

  const size_t directory = align8(file::kHeaderSize);
  const size_t directory_size = kRowCount * kRowLength * dir::kEntrySize;
  const size_t data_area = align8(directory + directory_size);
  // The number of records is known by now, so the first body can be placed directly behind the
  // catalog.
  size_t body_at = align8(data_area + order.size() * th::kRecordSize);

  std::vector<uint8_t> out(body_at, 0);
  // Copies the 24 characters without the terminating zero.
  std::memcpy(out.data(), "gwci2 translation tables", 24);
  wr16(&out[file::kSignature], kSignature);
  wr16(&out[file::kVersionMajor], file::kMajor);
  wr16(&out[file::kVersionMinor], file::kMinor);
  wr16(&out[file::kVersion3], 0);
  wr16(&out[file::kVersion4], 1);
  wr32(&out[file::kDirectory], static_cast<uint32_t>(directory));
  wr32(&out[file::kRowLength], kRowLength);
  wri32(&out[file::kColumnShiftB], kColumnShiftB);
  wr32(&out[file::kColumnShiftC], kColumnShiftC);
  wr32(&out[file::kDataArea], static_cast<uint32_t>(data_area));
  wr16(&out[file::kRecordSize], th::kRecordSize);
  const size_t total = order.size();
  // The count is split over two 16-bit fields: the first takes up to 65535 and the second the
  // rest, so 70000 tables give 65535 and 4465.
  wr16(&out[file::kTableCount1], static_cast<uint16_t>(std::min<size_t>(total, 0xFFFF)));
  wr16(&out[file::kTableCount2], static_cast<uint16_t>(total - std::min<size_t>(total, 0xFFFF)));

  for (size_t i = 0; i < order.size(); ++i) {
    const Table &t = *order[i];
    const size_t entry = data_area + i * th::kRecordSize;
    write_shared_header(&out[entry], t.info);
    out[entry + th::kPresent] = th::kPresentMark;
    // Body offsets count from the start of the image, unlike the list offsets in the directory,
    // which count from the data area.
    wr32(&out[entry + th::kBodyOffset], static_cast<uint32_t>(body_at));
    wr16(&out[entry + th::kSortKey], t.info.sort_key);

    const size_t cell = directory + directory_entry(t.info.row, static_cast<unsigned>(column(&t)), kRowLength);
    // The first table to reach a cell sets the list's start and later ones only raise the count.
    // The very first record has offset 0, so an empty cell is told apart by its count of 0, not by
    // its offset.
    if (rd32(&out[cell + dir::kListCount]) == 0)
      wri32(&out[cell + dir::kListOffset], static_cast<int32_t>(entry - data_area));
    wr32(&out[cell + dir::kListCount], rd32(&out[cell + dir::kListCount]) + 1);

    // Pads up to the aligned offset already stored in the record; the body has to land exactly
    // there.
    out.resize(body_at, 0);
    out.insert(out.end(), t.body.begin(), t.body.end());
    body_at = align8(out.size());
  }
  // Pads the end of the last body, so the image size is a multiple of 8 as well.
  out.resize(body_at, 0);
  return out;
}

}  // namespace tlbc
}  // namespace gw
