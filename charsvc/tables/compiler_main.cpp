// gw_tlbc: writes the translation table file the character services load.
//
//   gw_tlbc OUTPUT.tlb [MANIFEST.txt]
//
// The manifest lists every table (row, class, character sets, name, size).
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>

#include "table_set.h"

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: gw_tlbc OUTPUT.tlb [MANIFEST.txt]\n";
    return 2;
  }
  try {
    const gw::tlbc::CompiledFile file = gw::tlbc::compile_table_file();
    const std::string tmp = std::string(argv[1]) + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char *>(file.image.data()),
                static_cast<std::streamsize>(file.image.size()));
      if (!out) throw std::runtime_error("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0) throw std::runtime_error("cannot replace output");
    if (argc == 3) {
      std::ofstream manifest(argv[2], std::ios::trunc);
      for (const std::string &line : file.manifest) manifest << line << '\n';
      if (!manifest) throw std::runtime_error("cannot write manifest");
    }
  } catch (const std::exception &e) {
    std::cerr << "gw_tlbc: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
