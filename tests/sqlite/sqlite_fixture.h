// Sessions with the SQLite connector installed, driven through the public
// interface only: the test program links the shared runtime, which the
// connector links as well, so both use the one runtime of the process.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gwapi.h"
#include "support/temp_dir.h"

namespace sqlitetest {

// A text stream owned by a test (UTF-8, the connector's default format).
class Text {
public:
    explicit Text(const std::string &text = std::string(), uint32_t format = 171) {
        GWStreamSet(&s_, format, text.data(), uint32_t(text.size()));
    }
    ~Text() { GWStreamFreeBuffer(&s_); }
    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;
    GWSTREAM *get() { return &s_; }
    std::string str() const { return s_.buffer ? std::string(s_.buffer, s_.length) : ""; }

private:
    GWSTREAM s_{};
};

// Field definitions of a fieldlist built by a test.
struct Column {
    std::string name;
    int type;
    uint32_t flags = 0;
    int precision = 0, scale = 0;  // numeric format
};

class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_symlink(GW_SQLITE_MODULE, install_.file("nsqlite.gwx"));
        ASSERT_EQ(GWSystemInit(0), 0u);
        ASSERT_EQ(GWSessionAlloc(0), 0u);
    }
    void TearDown() override {
        for (GWFIELDLIST list : lists_) GWFieldlistFree(list);
        EXPECT_EQ(GWSessionFree(), 0u);
        EXPECT_EQ(GWSystemTerm(), 0u);
    }

    std::string db_path(const std::string &name = "test.db") const { return data_.file(name); }

    // A connected connection to a database file with Metadata set.
    GWCONNECTION open(const std::string &table, const std::string &database = std::string()) {
        Text name("sqlite", GWSTREAMFMT_NATIVE);
        GWCONNECTION c = 0;
        EXPECT_EQ(GWConnectionAlloc(&c, name.get(), 0), 0u) << status_text();
        set_text(c, 0x10002u, database.empty() ? db_path() : database);
        if (!table.empty()) set_text(c, 0x10005u, table);
        EXPECT_EQ(GWConnectionConnect(c), 0u) << status_text();
        return c;
    }

    static void set_text(GWCONNECTION c, GWPROPID id, const std::string &value) {
        Text text(value, GWSTREAMFMT_NATIVE);
        EXPECT_EQ(GWConnectionSetPropertyStream(c, id, text.get()), 0u) << status_text();
    }
    static void set_int(GWCONNECTION c, GWPROPID id, GWINT value) {
        EXPECT_EQ(GWConnectionSetPropertyInt(c, id, &value), 0u) << status_text();
    }

    // A fieldlist of `records` records with the columns' fields; freed at
    // the end of the test.
    GWFIELDLIST fieldlist(GWINT records, const std::vector<Column> &columns = {}) {
        GWFIELDLIST list = 0;
        EXPECT_EQ(GWFieldlistAlloc(&list, records, 0), 0u);
        lists_.push_back(list);
        for (const Column &column : columns) {
            Text name(column.name, GWSTREAMFMT_NATIVE);
            GWFIELD field = 0;
            EXPECT_EQ(GWFieldlistAppend(list, name.get(), column.type, &field), 0u);
            if (column.flags) {
                EXPECT_EQ(GWFieldSetFlags(field, column.flags), 0u);
            }
            if (column.precision) {
                EXPECT_EQ(GWFieldSetFormatNumber(field, 0, 0, column.precision, column.scale), 0u);
            }
        }
        return list;
    }

    static GWFIELD field(GWFIELDLIST list, const std::string &name) {
        Text probe(name, GWSTREAMFMT_NATIVE);
        GWFIELD f = 0;
        GWINT index = 0;
        EXPECT_EQ(GWFieldlistLookup(list, probe.get(), &f, &index), 0u) << name;
        return f;
    }

    static void put_int(GWFIELDLIST list, const std::string &name, uint32_t record, GWINT value) {
        EXPECT_EQ(GWFieldSetInt(field(list, name), record, &value), 0u);
    }
    static void put_float(GWFIELDLIST list, const std::string &name, uint32_t record, GWFLOAT value) {
        EXPECT_EQ(GWFieldSetFloat(field(list, name), record, &value), 0u);
    }
    static void put_text(GWFIELDLIST list, const std::string &name, uint32_t record,
                         const std::string &value, uint32_t format = 171) {
        Text text(value, format);
        EXPECT_EQ(GWFieldSetStream(field(list, name), record, text.get()), 0u);
    }
    // A decimal written as text into a numeric of the field's own format.
    static void put_numeric(GWFIELDLIST list, const std::string &name, uint32_t record,
                            const std::string &value, int precision = 60, int scale = 20) {
        GWNUMERIC n;
        ASSERT_EQ(GWNumericCreate(&n, precision, scale), 0u);
        Text text(value, GWSTREAMFMT_NATIVE);
        ASSERT_EQ(GWNumericFromStream(&n, text.get()), 0u) << value;
        EXPECT_EQ(GWFieldSetNumeric(field(list, name), record, &n), 0u);
    }

    static GWINT get_int(GWFIELDLIST list, const std::string &name, uint32_t record) {
        GWINT value = -1;
        EXPECT_EQ(GWFieldGetInt(field(list, name), record, &value, nullptr), 0u);
        return value;
    }
    // Any value as text ("<null>" for a null), numerics by the runtime's writer.
    static std::string get_text(GWFIELDLIST list, const std::string &name, uint32_t record) {
        const GWFIELD f = field(list, name);
        if (GWFieldIsNull(f, record)) return "<null>";
        if (GWFieldGetType(f) == GWTYPE_NUMERIC) {
            GWNUMERIC n;
            EXPECT_EQ(GWFieldGetNumeric(f, record, &n, nullptr), 0u);
            Text text;
            EXPECT_EQ(GWStreamFromNumeric(text.get(), &n, 171), 0u);
            return text.str();
        }
        Text text;
        EXPECT_EQ(GWFieldGetStream(f, record, 171, text.get(), nullptr), 0u);
        return text.str();
    }

    // The last recorded message and the back end's code and text.
    static std::string status_text(GWINT *externalCode = nullptr, std::string *external = nullptr) {
        Text message, externalText;
        GWINT code = 0;
        GWSessionGetStatus(message.get(), &code, externalText.get());
        if (externalCode) *externalCode = code;
        if (external) *external = externalText.str();
        return message.str();
    }

    // A value read straight from the database file, bypassing the runtime.
    std::string direct(const std::string &sql, const std::string &database = std::string()) const {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(database.empty() ? db_path().c_str() : database.c_str(), &db,
                        SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        std::string out = "<error>";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const unsigned char *t = sqlite3_column_text(st, 0);
                out = t ? reinterpret_cast<const char *>(t) : "<null>";
            } else if (rc == SQLITE_DONE) {
                out = "<none>";
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    gwtest::InstallDir install_;
    gwtest::TempDir data_;
    std::vector<GWFIELDLIST> lists_;
};

}  // namespace sqlitetest
