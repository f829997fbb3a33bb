// The directories an external conversion module library is looked for in,
// in order: the registry values LocalPath and NetworkPath of
// Software\Vesko\Components (when present), the directory of the running
// program, "./", and the value of VESKO_CLS when it is set (an empty value
// gives "/").  Each ends in '/', is at most 260 characters, and there are at
// most six.  Linux has no Windows directory, so that entry is left out.
#pragma once

#include <string>
#include <vector>

namespace xs {

constexpr std::size_t kMaxSearchDirs = 6;
constexpr std::size_t kMaxDirLength = 260;

std::vector<std::string> search_directory_list();

}  // namespace xs
