// Record buffers.
#include "records.h"

namespace gwsh {

// Builds a runtime fieldlist with one text field per name and keeps pointers to each field's
// values and null indicators, through which set() writes. The pointers refer to the list's buffers
// and are of no use once it is freed.
RecordBuffer::~RecordBuffer() {
    if (list_) GWFieldlistFree(list_);
}

GWSTATUS RecordBuffer::create(const std::vector<std::string> &names, GWINT capacity,
                              uint32_t format, const std::vector<uint32_t> &flags) {
    // A repeated create() starts over, dropping the old list together with the pointers into it.
    if (list_) GWFieldlistFree(list_);
    list_ = 0;
    values_.clear();
    nulls_.clear();
    format_ = format;
    capacity_ = capacity;
    GWSTATUS rc = GWFieldlistAlloc(&list_, capacity, 0);
    if (rc != 0) return rc;
    for (size_t i = 0; i < names.size(); ++i) {
        GWSTREAM name;
        GWStreamClear(&name);
        GWStreamSet(&name, format, names[i].data(), static_cast<uint32_t>(names[i].size()));
        GWFIELD field = 0;
        rc = GWFieldlistAppend(list_, &name, GWTYPE_TEXT, &field);
        GWStreamFreeBuffer(&name);
        if (rc == 0) rc = GWFieldSetFormatStream(field, 0, 0, format);
        // `flags` may be shorter than `names`; missing or zero entries set nothing.
        if (rc == 0 && i < flags.size() && flags[i]) rc = GWFieldSetFlags(field, flags[i]);
        void *value = nullptr;
        uint32_t *null = nullptr;
        if (rc == 0) rc = GWFieldGetBuffer(field, 1, &value, &null);
        // The partly built list stays in list_ for the destructor or the next create() to free.
        if (rc != 0) return rc;
        values_.push_back(static_cast<GWSTREAM *>(value));
        nulls_.push_back(null);
    }
    return 0;
}

}  // namespace gwsh
