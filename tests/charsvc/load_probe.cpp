// Loads a table file in a process of its own and tells what it found:
// "<registry name> existed|registered mapped|unmapped".
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "table_library.h"
#include "xstxt.h"

// Exits with 2 on a wrong argument count, 1 when xsTXTInit fails and 0 after printing the result.
// The mapping and the registry entry are both read before xsTXTExit, while the library is still
// loaded.
int main(int argc, char **argv) {
    if (argc != 2) return 2;
    xsTXTTLBPath path = {};
    strncpy(path.path, argv[1], sizeof path.path - 1);
    const xsTXTInitBlock block = {&path, 0, 0};
    xsTXTAnchorBlock *anchor = nullptr;
    const XSTXTSTATUS status = xsTXTInit(&anchor, &block);
    if (status != 0) {
        printf("init %u\n", status);
        return 1;
    }
    bool mapped = false;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const std::string file = argv[1];
    // The path ends a line of the maps file, so a suffix comparison finds it. The length check
    // comes first to keep the subtraction from wrapping.
    while (std::getline(maps, line))
        if (line.size() >= file.size() && line.compare(line.size() - file.size(), file.size(), file) == 0)
            mapped = true;
    const xs::RegistryEntry &entry = anchor->library->registry;
    printf("%s %s %s\n", entry.name.c_str(), entry.existed ? "existed" : "registered", mapped ? "mapped" : "unmapped");
    xsTXTExit(&anchor);
    return 0;
}
