// Fetching a result set in pages.
#include "cursor.h"

#include "text.h"
#include "value_text.h"

namespace gwsh {

namespace {
// Holds one result set and delivers it in pages to a formatter. After prepare allocates the list
// and an operation has filled in columns, describe collects them, or describe_on_fetch leaves that
// to the first fetch. Repeated fetch calls reuse the list and continue where the last stopped;
// open_ tells whether more may come, and delivered_ counts across calls. Reaching the end clears
// open_ but keeps the list until close or the next prepare.
constexpr GWSTATUS kNoMoreRecords = 12290;
// show_result tests for this same number, so both definitions must agree.
constexpr GWSTATUS kNoResultSet = 12316;
}

GWSTATUS Cursor::prepare(GWINT capacity) {
    close();
    capacity_ = capacity;
    return GWFieldlistAlloc(&list_, capacity, 0);
}

bool Cursor::describe(GWINT expected) {
    undescribed_ = false;
    columns_.clear();
    fields_.clear();
    expected_ = expected;
    delivered_ = 0;
    for (int type = GWLIST_FIRST;; type = GWLIST_NEXT) {
        GWFIELD field = 0;
        GWINT fieldType = 0;
        const GWSTREAM *name = nullptr;
        if (GWFieldlistList(list_, type, &field, nullptr, &fieldType, nullptr, &name) != 0) break;
        Column column;
        if (name && name->buffer) column.name.assign(name->buffer, name->length);
        column.type = fieldType;
        columns_.push_back(std::move(column));
        fields_.push_back(field);
    }
    // Names in the terminal's set: the list's own column may be another.
    open_ = !columns_.empty();
    return open_;
}

void Cursor::describe_on_fetch() {
    undescribed_ = true;
    open_ = true;
}

GWSTATUS Cursor::fetch(GWCONNECTION connection, uint64_t limit, uint32_t textFormat,
                       Formatter &out, uint64_t &rows, Progress *progress) {
    rows = 0;
    const auto window = [&] {
        GWINT want = capacity_;
        // Asks for no more than is left: with limit 50 and capacity 20 the calls ask for 20, 20
        // and 10.
        if (limit && limit - rows < static_cast<uint64_t>(want)) want = static_cast<GWINT>(limit - rows);
        return want;
    };
    // One fetch call; the end of the rows closes the cursor.
    const auto next = [&](GWINT &fetched) {
        fetched = 0;
        GWSTATUS rc = GWConnectionFetch(connection, list_, 1, window(), &fetched);
        if (rc == kNoMoreRecords) {
            rc = 0;
            open_ = false;
            fetched = 0;
        }
        if (rc != 0) open_ = false;
        return rc;
    };
    GWINT fetched = 0;
    bool pending = false;  // `fetched` records wait to be shown
    if (undescribed_) {
        const GWSTATUS rc = next(fetched);
        if (rc != 0) return rc;
        // describe sets open_ again when it finds columns, which would hide an end that next has
        // just seen, so the value is saved and put back.
        const bool more = open_;
        if (!describe(expected_)) return kNoResultSet;
        open_ = more;
        pending = true;
    }
    // Column names in the text format asked for.
    for (size_t i = 0; i < columns_.size(); ++i) {
        Stream name;
        if (GWFieldlistGetName(list_, static_cast<uint32_t>(i + 1), textFormat, name.get()) == 0)
            columns_[i].name = name.str();
    }
    out.begin(columns_);
    std::vector<Cell> cells(columns_.size());
    Stream scratch;
    GWSTATUS rc = 0;
    // `pending` lets the records of the describing fetch be shown before another call overwrites
    // the list, even if open_ is already false.
    while (pending || (open_ && (limit == 0 || rows < limit))) {
        if (!pending && (rc = next(fetched)) != 0) break;
        pending = false;
        for (GWINT r = 1; r <= fetched; ++r) {
            for (size_t c = 0; c < fields_.size(); ++c) {
                rc = render_value(fields_[c], columns_[c].type, static_cast<uint32_t>(r), textFormat,
                                  scratch, cells[c]);
                if (rc != 0) break;
            }
            if (rc != 0) break;
            out.row(cells);
        }
        if (rc != 0) break;
        rows += static_cast<uint64_t>(fetched);
        delivered_ += static_cast<uint64_t>(fetched);
        // The end: nothing more came, or all the operation announced.
        if (fetched == 0 || (expected_ > 0 && delivered_ >= static_cast<uint64_t>(expected_)))
            open_ = false;
        if (progress)
            progress->update(delivered_, expected_ > 0 ? double(delivered_) / expected_ : -1.0);
    }
    // Runs after a failure too, so every begin is matched by an end.
    out.end();
    if (rc != 0) open_ = false;
    return rc;
}

void Cursor::close() {
    if (list_) GWFieldlistFree(list_);
    // Zeroed so that a second close, such as the destructor's, does not free the list again.
    list_ = 0;
    open_ = false;
    undescribed_ = false;
    columns_.clear();
    fields_.clear();
}

}  // namespace gwsh
