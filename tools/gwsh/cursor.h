// An open result set: the fieldlist a select, execute or catalog described
// its columns into, fetched page by page and handed to a formatter.
#pragma once

#include <cstdint>
#include <vector>

#include "gwapi.h"
#include "progress.h"
#include "result.h"

namespace gwsh {

class Cursor {
public:
    Cursor() = default;
    ~Cursor() { close(); }
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // An empty fieldlist of `capacity` records for an operation to describe
    // its result into.
    GWSTATUS prepare(GWINT capacity);
    GWFIELDLIST list() const { return list_; }
    // After the operation: takes the columns it appended; false when it
    // appended none (no result set).  `expected` is the record count the
    // operation reported (-1 or 0 when unknown).
    bool describe(GWINT expected);
    // For an operation that opened a result set without describing it
    // (Execute may leave that to the first fetch): the next fetch takes the
    // columns.  When it finds no result set, fetch answers 12316.
    void describe_on_fetch();
    bool open() const { return open_; }
    const std::vector<Column> &columns() const { return columns_; }

    // Fetches up to `limit` records (0: all) into `out`; `rows` counts
    // them.  At the end of the result set the cursor closes.
    GWSTATUS fetch(GWCONNECTION connection, uint64_t limit, uint32_t textFormat, Formatter &out,
                   uint64_t &rows, Progress *progress = nullptr);
    void close();

private:
    GWFIELDLIST list_ = 0;
    GWINT capacity_ = 0;
    bool open_ = false;
    bool undescribed_ = false;
    GWINT expected_ = -1;
    uint64_t delivered_ = 0;
    std::vector<Column> columns_;
    std::vector<GWFIELD> fields_;
};

}  // namespace gwsh
