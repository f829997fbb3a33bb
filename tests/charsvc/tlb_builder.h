// Builds small translation table files for tests, with the layout of
// tlb_format.h: a header, a directory of three rows, catalog lists and
// bodies.  Every offset is right unless a test spoils it on purpose.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tlb_format.h"

namespace tlbtest {

using namespace gw::tlb;

struct TablePlan {
    unsigned row = kRowOther;
    uint16_t tableClass = 0;
    uint16_t csid = 0;
    uint16_t csid2 = 0;  // translation tables
    std::string name = "test table";
    std::vector<std::pair<std::string, std::string>> locales = {{"**", "**"}};
    uint16_t module = 0;
    uint16_t moduleValue = 0;
    bool present = true;
    // Range records placed after the body's header; the table's descriptor
    // points at the first.
    std::vector<uint8_t> chain;
    // Bytes for the body after the header (and chain); class 67 slots etc.
    std::vector<uint8_t> tail;
    std::vector<std::pair<std::size_t, uint8_t>> bodyPokes;  // body bytes to set
};

// A range record of 20 bytes whose data follows it.
inline std::vector<uint8_t> range_record(uint8_t type, const std::vector<uint8_t> &data, bool last = true) {
    std::vector<uint8_t> r(rr::kSize, 0);
    r[rr::kType] = type;
    r[rr::kEntry] = 1;
    wr16(&r[rr::kNext], last ? 0 : static_cast<uint16_t>(rr::kSize + data.size()));
    wr32(&r[rr::kData], rr::kSize);
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// A module record (type 4) naming an external library.
inline std::vector<uint8_t> module_record(const std::string &entry, const std::string &library,
                                          uint32_t ordinalBase = 0) {
    std::vector<uint8_t> r(modrec::kLibraryName + library.size() + 1, 0);
    r[rr::kType] = kPlaceholder;
    wr32(&r[modrec::kOrdinalBase], ordinalBase);
    std::copy(entry.begin(), entry.end(), r.begin() + modrec::kEntryName);
    std::copy(library.begin(), library.end(), r.begin() + modrec::kLibraryName);
    return r;
}

class Builder {
public:
    // Column layout: classes below C by number, class 67 right after 20.
    static constexpr uint32_t kRowLength = 22;
    static constexpr uint32_t kShiftC = 21;
    static constexpr int32_t kShiftB = 21 - 67 - 1 + 21;  // 67 -> column 21
    static constexpr uint32_t kDirectoryAt = 80;

    uint16_t major = 2, minor = 1;

    Builder &add(const TablePlan &table) {
        tables_.push_back(table);
        return *this;
    }

    // The tables every table library needs: between the two pivots, and
    // for csid 9, the native set of optimization group 1 that the VMBCS
    // pivot session's companion is opened on.
    Builder &add_pivots() {
        add(translation(kRowUnicode, 160, 256));
        add(translation(kRowVmbcs, 256, 160));
        add(translation(kRowUnicode, 9, 160));
        return *this;
    }

    static TablePlan translation(unsigned row, uint16_t a, uint16_t b) {
        TablePlan t;
        t.row = row;
        t.tableClass = cls::kTranslation;
        t.csid = a;
        t.csid2 = b;
        t.name = "xlate " + std::to_string(a) + "-" + std::to_string(b);
        return t;
    }

    static TablePlan of_class(unsigned row, uint16_t tableClass, uint16_t csid,
                              std::vector<std::pair<std::string, std::string>> locales = {{"**", "**"}}) {
        TablePlan t;
        t.row = row;
        t.tableClass = tableClass;
        t.csid = csid;
        t.locales = std::move(locales);
        t.name = "class " + std::to_string(tableClass);
        return t;
    }

    // The file; `entryOffsets` receives the file offset of each table's
    // catalog entry, in the order added.
    std::vector<uint8_t> build(std::vector<std::size_t> *entryOffsets = nullptr) const {
        std::vector<uint8_t> f(kDirectoryAt + kRowCount * kRowLength * dir::kEntrySize, 0);
        std::copy_n("test translation tables", 23, f.begin());
        wr16(&f[file::kSignature], kSignature);
        wr16(&f[file::kVersionMajor], major);
        wr16(&f[file::kVersionMinor], minor);
        wr16(&f[file::kVersion3], 7);
        wr16(&f[file::kVersion4], 8);
        wr32(&f[file::kDirectory], kDirectoryAt);
        wr32(&f[file::kRowLength], kRowLength);
        wri32(&f[file::kColumnShiftB], kShiftB);
        wr32(&f[file::kColumnShiftC], kShiftC);
        const uint32_t dataArea = static_cast<uint32_t>(f.size());
        wr32(&f[file::kDataArea], dataArea);
        wr16(&f[file::kRecordSize], th::kRecordSize);
        wr16(&f[file::kTableCount1], static_cast<uint16_t>(tables_.size()));

        // Catalog lists, cell by cell; class 1 lists of the pivot rows by sort key.
        std::vector<std::size_t> order(tables_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const TablePlan &x = tables_[a], &y = tables_[b];
            if (x.row != y.row) return x.row < y.row;
            if (column(x) != column(y)) return column(x) < column(y);
            return sort_key(x) < sort_key(y);
        });
        std::vector<std::size_t> entryAt(tables_.size());
        for (std::size_t n = 0; n < order.size(); ++n) {
            const TablePlan &t = tables_[order[n]];
            const std::size_t cell = kDirectoryAt + directory_entry(t.row, column(t), kRowLength) * 1;
            if (rd32(&f[cell + dir::kListCount]) == 0)
                wri32(&f[cell + dir::kListOffset], static_cast<int32_t>(f.size() - dataArea));
            wr32(&f[cell + dir::kListCount], rd32(&f[cell + dir::kListCount]) + 1);
            entryAt[order[n]] = f.size();
            f.resize(f.size() + th::kRecordSize, 0);
        }
        // Bodies.
        for (std::size_t i = 0; i < tables_.size(); ++i) {
            const TablePlan &t = tables_[i];
            const std::size_t body = f.size();
            std::vector<uint8_t> header = header_of(t);
            f.insert(f.end(), header.begin(), header.end());
            if (!t.chain.empty()) {
                const std::size_t descriptor = body + descriptor_of(t);
                wr16(&f[descriptor + desc::kFirstRecord], static_cast<uint16_t>(th::kRecordSize - descriptor_of(t)));
                f.insert(f.end(), t.chain.begin(), t.chain.end());
            }
            f.insert(f.end(), t.tail.begin(), t.tail.end());
            for (auto [at, value] : t.bodyPokes) f[body + at] = value;
            std::vector<uint8_t> entry = header;
            entry[th::kPresent] = t.present ? th::kPresentMark : 0;
            wr32(&entry[th::kBodyOffset], static_cast<uint32_t>(body));
            wr16(&entry[th::kSortKey], sort_key(t));
            std::copy(entry.begin(), entry.end(), f.begin() + entryAt[i]);
        }
        if (entryOffsets) *entryOffsets = entryAt;
        return f;
    }

private:
    static unsigned column(const TablePlan &t) {
        return static_cast<unsigned>(directory_column(t.tableClass, kShiftB, kShiftC, kRowLength));
    }
    static uint16_t sort_key(const TablePlan &t) {
        if (t.tableClass != cls::kTranslation || t.row == kRowOther) return 0;
        const uint16_t pivot = t.row == kRowUnicode ? kCsidUnicode : kCsidVmbcs;
        return t.csid == pivot ? t.csid2 : t.csid;
    }
    static std::size_t descriptor_of(const TablePlan &t) {
        return t.tableClass == cls::kTranslation ? th::kForwardDescriptor : th::kDescriptor;
    }
    static std::vector<uint8_t> header_of(const TablePlan &t) {
        std::vector<uint8_t> h(th::kRecordSize, 0);
        wr16(&h[th::kSignature], kSignature);
        std::copy_n(t.name.begin(), std::min<std::size_t>(t.name.size(), th::kNameSize - 1), h.begin() + th::kName);
        wr16(&h[th::kCsid], t.csid);
        wr16(&h[th::kClass], t.tableClass);
        for (std::size_t i = 0; i < t.locales.size() && i < th::kLocaleSlots; ++i) {
            const std::string &country = t.locales[i].first, &language = t.locales[i].second;
            std::copy_n(country.begin(), std::min<std::size_t>(country.size(), 2), h.begin() + th::kCountries + 3 * i);
            std::copy_n(language.begin(), std::min<std::size_t>(language.size(), 2), h.begin() + th::kLanguages + 3 * i);
        }
        wr16(&h[th::kModule], t.module);
        wr16(&h[th::kModuleValue], t.moduleValue);
        if (t.tableClass == cls::kTranslation) {
            const std::string second = "set " + std::to_string(t.csid2);
            std::copy(second.begin(), second.end(), h.begin() + th::kSecondName);
            wr16(&h[th::kSecondCsid], t.csid2);
        }
        return h;
    }

    std::vector<TablePlan> tables_;
};

inline void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using NameTables = std::vector<std::pair<unsigned, std::vector<std::pair<std::string, std::string>>>>;

// The name tables of a class 67 body, one after another: slot -> list of
// (name, 4-byte value).  The slots themselves lie inside the body's header
// (offsets 108-211); idmap_table points them at these tables.
inline std::vector<uint8_t> idmap_tail(const NameTables &tables) {
    std::vector<uint8_t> tail;
    for (const auto &table : tables) {
        const auto &entries = table.second;
        std::vector<std::pair<std::string, std::string>> sorted = entries;
        std::sort(sorted.begin(), sorted.end());
        std::vector<uint8_t> t(idmap::kTableEntries, 0);
        wr32(&t[idmap::kTableCount], static_cast<uint32_t>(sorted.size()));
        wr32(&t[idmap::kTableEntrySize], idmap::name_entry::kSize);
        for (const auto &[name, value] : sorted) {
            std::vector<uint8_t> e(idmap::name_entry::kSize, 0);
            std::copy(name.begin(), name.end(), e.begin());
            std::copy_n(value.begin(), std::min<std::size_t>(4, value.size()), e.begin() + idmap::name_entry::kValue);
            t.insert(t.end(), e.begin(), e.end());
        }
        tail.insert(tail.end(), t.begin(), t.end());
    }
    return tail;
}

// A class 67 table with name tables (slot -> entries).
inline TablePlan idmap_table(const NameTables &tables) {
    TablePlan t = Builder::of_class(kRowOther, cls::kIdentifierMaps, 0);
    t.name = "identifier maps";
    t.tail = idmap_tail(tables);
    std::size_t offset = th::kRecordSize;  // tables start right after the header
    for (const auto &[slot, entries] : tables) {
        uint8_t bytes[4];
        wr32(bytes, static_cast<uint32_t>(offset));
        for (int i = 0; i < 4; ++i) t.bodyPokes.push_back({idmap::kSlots + 4 * slot + i, bytes[i]});
        offset += idmap::kTableEntries + entries.size() * idmap::name_entry::kSize;
    }
    return t;
}

}  // namespace tlbtest
