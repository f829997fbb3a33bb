// The built table file, read once for all tests of a program.
#pragma once

#include "tlb_reader.h"

namespace tlbtest {

inline const TableFile &built_file() {
  static const TableFile file = TableFile::load(GW_TLB_FILE);
  return file;
}

}  // namespace tlbtest
