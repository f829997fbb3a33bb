// Internals of the configuration file functions (ini.cpp), visible to
// their tests.
#pragma once

#include <cstddef>
#include <string>

namespace gw {

// Bounds on reading a configuration file, which may name anything (a device
// that never ends, a huge file): a line holds at most kIniLineMax bytes
// before its line end, and a file at most kIniFileMax bytes.  A file beyond
// them is not read (535), and an update that would take one beyond them is
// refused.
constexpr std::size_t kIniLineMax = 4096;
constexpr std::size_t kIniFileMax = std::size_t(1) << 20;

// Name of the number-th temporary file used while rewriting the file at
// path: the file name up to its first '.', the number and ".tmp", in the
// same directory ("/cfg/qar.ini", 2 -> "/cfg/qar2.tmp").
std::string ini_temp_name(const std::string &path, unsigned number);

}  // namespace gw
