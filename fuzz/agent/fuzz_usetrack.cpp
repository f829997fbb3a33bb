// Fuzz target for what the usage agent takes from outside: the include and
// exclude strings of its environment, class names and signatures from the
// VM, and method identifiers in any order, duplicates included.  Each is
// checked against a plain model.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "filter.h"
#include "tables.h"

namespace {

// What a C string holds: the VM and the environment hand over text up to
// its first NUL.
std::string c_text(const std::string &s) { return std::string(s.c_str()); }

void check(bool condition) {
    if (!condition)
        std::abort();
}

void check_filter(FuzzedDataProvider &in) {
    std::string include = c_text(in.ConsumeRandomLengthString(64));
    std::string exclude = c_text(in.ConsumeRandomLengthString(64));
    usetrack::ClassFilter filter(include, exclude);
    for (int i = in.ConsumeIntegralInRange(0, 8); i > 0; --i) {
        std::string name = c_text(in.ConsumeRandomLengthString(256));
        bool expected = name.find(include) != std::string::npos &&
                        (exclude.empty() || name.find(exclude) == std::string::npos);
        check(filter.tracks(name.c_str()) == expected);

        std::string converted = usetrack::class_name_from_signature(name.c_str());
        if (name.size() >= 2 && name.front() == 'L' && name.back() == ';')
            check(converted == name.substr(1, name.size() - 2));
        else
            check(converted == name);
    }
}

void check_table(FuzzedDataProvider &in) {
    usetrack::MethodTable table;
    std::multimap<uint32_t, std::string> model;
    // Identifiers from a small range make duplicates; the full range makes
    // the unsigned order matter.
    bool small = in.ConsumeBool();
    auto next_id = [&] {
        return small ? in.ConsumeIntegralInRange<uint32_t>(0, 16) : in.ConsumeIntegral<uint32_t>();
    };
    for (int n = 0; n < 4096 && in.remaining_bytes() > 0; ++n) {
        uint32_t id = next_id();
        if (in.ConsumeBool()) {
            std::string name = std::to_string(n);
            table.insert(id, name.c_str(), "()V", 0);
            model.emplace(id, name);
        } else {
            size_t index = table.find(id);
            auto range = model.equal_range(id);
            check((index != usetrack::MethodTable::npos) == (range.first != range.second));
            if (index == usetrack::MethodTable::npos)
                continue;
            check(table.at(index).id == id);
            bool erased = false;
            for (auto it = range.first; it != range.second; ++it)
                if (it->second == table.at(index).name) {
                    model.erase(it);
                    erased = true;
                    break;
                }
            check(erased);
            table.remove(index);
        }
        check(table.size() == model.size());
    }
    for (size_t i = 1; i < table.size(); ++i)
        check(table.at(i - 1).id <= table.at(i).id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    check_filter(in);
    check_table(in);
    return 0;
}
