// The agent's two tables: the names of the tracked classes, and the methods
// of those classes that have not been entered yet, sorted by identifier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace usetrack {

// Tracked class names; a class's index here is its class index.
class ClassTable {
public:
    // Appends the name and answers its index.
    int32_t add(const char *name);
    size_t size() const { return names_.size(); }
    const std::string &name(size_t index) const { return names_[index]; }

private:
    std::vector<std::string> names_;
};

struct MethodRecord {
    uint32_t id;
    std::string name;
    std::string signature;
    int32_t class_index;
};

// Methods waiting for their first entry, ascending by identifier (unsigned).
// Records with equal identifiers keep their order of insertion.
class MethodTable {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Inserts after every record whose identifier is not greater.
    void insert(uint32_t id, const char *name, const char *signature, int32_t class_index);
    // Index of a record with this identifier, or npos.
    size_t find(uint32_t id) const;
    void remove(size_t index);

    size_t size() const { return records_.size(); }
    const MethodRecord &at(size_t index) const { return records_[index]; }

private:
    std::vector<MethodRecord> records_;
};

}  // namespace usetrack
