// Internals of the configuration file functions (ini.cpp), visible to
// their tests.
#pragma once

#include <string>

namespace gw {

// Name of the number-th temporary file used while rewriting the file at
// path: the file name up to its first '.', the number and ".tmp", in the
// same directory ("/cfg/qar.ini", 2 -> "/cfg/qar2.tmp").
std::string ini_temp_name(const std::string &path, unsigned number);

}  // namespace gw
