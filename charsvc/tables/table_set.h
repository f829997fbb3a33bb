// Everything the table file holds, assembled into one image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gw {
namespace tlbc {

struct CompiledFile {
  std::vector<uint8_t> image;
  // One line per table: row, class, csid(s) and name, for the manifest.
  std::vector<std::string> manifest;
};

CompiledFile compile_table_file();

}  // namespace tlbc
}  // namespace gw
