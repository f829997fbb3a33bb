// Finding and binding the character services library at run time.
//
// The runtime does not link the library: it looks for it by file name at
// system start-up and binds the eleven entry points it uses by name, so
// that another library of the same interface (the maker's groupware
// runtime, or its stand-alone translation library) can take its place.
#pragma once

#include <cstdint>
#include <string>

#include "gwapi.h"
#include "xstxt.h"

namespace gw {

struct CharServices {
    GWLIBRARY library = nullptr;
    std::string tablePath;  // the table file that goes with the library found

    decltype(&xsTXTInit) init = nullptr;
    decltype(&xsTXTExit) exit = nullptr;
    decltype(&xsTXTCsidConv) csidConv = nullptr;
    decltype(&xsTXTOpenStrSession) openSession = nullptr;
    decltype(&xsTXTCloseStrSession) closeSession = nullptr;
    decltype(&xsTXTSizeofNull) sizeofNull = nullptr;
    decltype(&xsTXTLenBytes) lenBytes = nullptr;
    decltype(&xsTXTEqual) equal = nullptr;
    decltype(&xsTXTCpyXlateExt) cpyXlateExt = nullptr;
    decltype(&xsTXTMemFree) memFree = nullptr;
    decltype(&xsTXTConv) conv = nullptr;
};

// Loads the first candidate library that exports xsTXTInit, binds the
// entry points and names its table file.  12331 when no candidate loads,
// 12332 when one of the entry points is missing (the library is then
// unloaded again).
GWSTATUS charsvc_bind(CharServices &services);

// Unloads the library and clears the record.
void charsvc_unbind(CharServices &services);

}  // namespace gw
