// gwsh's command-line parser over any bytes: words, assignments and the
// rest of a line.  Offsets must lie inside the line and in order, and an
// assignment's name and value must make up its word.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "words.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    std::vector<gwsh::Word> words;
    std::string error;
    if (!gwsh::split_words(line, words, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    size_t last = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const gwsh::Word &w = words[i];
        if (w.offset >= size || (i && w.offset <= last)) std::abort();
        last = w.offset;
        if (w.text.size() > size) std::abort();
        gwsh::Assignment a;
        if (gwsh::parse_assignment(w, a, error)) {
            if (a.name.empty()) std::abort();
            if (!a.null && a.name + "=" + a.value != w.text) std::abort();
        }
        if (gwsh::rest_of_line(line, words, i).size() > size) std::abort();
    }
    return 0;
}
