// A prepared insert, update or remove statement, kept on the connection
// with the fields its parameters come from.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "column_type.h"
#include "field_slots.h"

namespace nsqlite {

struct WriteStatement {
    struct Parameter {
        FieldSlots slots;
        Affinity affinity = Affinity::Blob;
        std::string name;
    };
    std::string table;
    GWFIELDLIST fieldlist = 0;
    uint32_t sequence = 0;  // the fieldlist's sequence number when prepared
    sqlite3_stmt *statement = nullptr;
    std::vector<Parameter> parameters;

    WriteStatement() = default;
    WriteStatement(const WriteStatement &) = delete;
    WriteStatement &operator=(const WriteStatement &) = delete;
    ~WriteStatement() { sqlite3_finalize(statement); }
};

}  // namespace nsqlite
