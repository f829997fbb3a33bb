// Writes the seed corpus of the table loader's fuzz target: the compiler's
// table file, prefixes of it cut at its structure's boundaries, and a small
// hand-built file that loads (so that mutations start from something whole
// and quick to run).
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tlb_builder.h"

namespace {

void write(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char **argv) {
    using namespace tlbtest;
    if (argc != 3) {
        std::cerr << "usage: make_seeds TABLE_FILE CORPUS_DIR\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> real((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (real.size() < file::kHeaderSize) {
        std::cerr << "make_seeds: " << argv[1] << " is not a table file\n";
        return 1;
    }
    const std::string dir = argv[2];
    write(dir + "/real.tlb", real);
    // Cut after the header, inside and after the directory, and in the data area.
    const uint32_t directory = rd32(&real[file::kDirectory]);
    const uint32_t dataArea = rd32(&real[file::kDataArea]);
    const std::size_t cuts[] = {file::kHeaderSize, directory + 64u, dataArea, dataArea + 4096u};
    int n = 0;
    for (std::size_t cut : cuts)
        if (cut < real.size()) write(dir + "/real-cut" + std::to_string(n++) + ".tlb",
                                     std::vector<uint8_t>(real.begin(), real.begin() + static_cast<long>(cut)));

    Builder small;
    small.add_pivots();
    small.add(Builder::translation(kRowVmbcs, 18, 256));
    small.add(Builder::translation(kRowOther, 12, 13));
    small.add(Builder::of_class(kRowUnicode, cls::kUpperCase, 160, {{"US", "en"}, {"**", "de"}}));
    TablePlan thai = Builder::of_class(kRowVmbcs, cls::kThai, 256, {{"TH", "th"}});
    thai.chain = range_record(kArray, {1, 2, 3});
    small.add(thai);
    small.add(idmap_table({{idmap::kLanguageToLocale, {{"en-us", "USen"}, {"de", "DEde"}}},
                           {idmap::kPlatformLanguageToIso, {{"enu", "en"}}},
                           {idmap::kPlatformCountryToIso, {{"enu", "US"}}}}));
    write(dir + "/small.tlb", small.build());
    return 0;
}
