// The formatters: aligned tables (by display width), CSV and JSON, with
// NULL distinct from empty text.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "result.h"

namespace {

std::string render(gwsh::Format format, const std::vector<gwsh::Column> &columns,
                   const std::vector<std::vector<gwsh::Cell>> &rows) {
    // open_memstream keeps buffer and size up to date only at a flush or close. The formatter
    // therefore goes out of scope first, then the stream is closed, and only then is the text
    // copied. The buffer stays the caller's to free.
    char *buffer = nullptr;
    size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    {
        auto f = gwsh::make_formatter(format, out);
        f->begin(columns);
        for (const auto &r : rows) f->row(r);
        f->end();
    }
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

using gwsh::CellKind;

const std::vector<gwsh::Column> kColumns = {{"id", 1}, {"name", 6}, {"price", 4}};
// The middle row has two cells with the same empty text, and only their kind separates empty text
// from NULL.
const std::vector<std::vector<gwsh::Cell>> kRows = {
    {{"1", CellKind::Number}, {"Иван", CellKind::Text}, {"12.50", CellKind::Number}},
    {{"22", CellKind::Number}, {"", CellKind::Text}, {"", CellKind::Null}},
    {{"333", CellKind::Number}, {"東京", CellKind::Text}, {"-0.0001", CellKind::Number}},
};

class Output : public ::testing::Test {
protected:
    // The locale belongs to the whole process, so TearDown returns to "C", the one a program
    // starts in.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(Output, DisplayWidthCountsWideCharactersTwice) {
    EXPECT_EQ(gwsh::display_width("abc"), 3u);
    EXPECT_EQ(gwsh::display_width("Иван"), 4u);
    // Two characters in six bytes fill four columns.
    EXPECT_EQ(gwsh::display_width("東京"), 4u);
    // A byte that is not valid UTF-8 counts as one column. The literal is split because the hex
    // escape would otherwise take in the letter a.
    EXPECT_EQ(gwsh::display_width("\xFF" "a"), 2u);
}

TEST_F(Output, TableAlignsNumbersRightAndShowsNull) {
    // A column is as wide as its widest heading or cell: price has 5 characters but -0.0001 has 7.
    // The heading and NULL are aligned right with the numbers, and 東京 fills the name column
    // without padding.
    EXPECT_EQ(render(gwsh::Format::Table, kColumns, kRows),
              " id | name |   price\n"
              "----+------+--------\n"
              "  1 | Иван |   12.50\n"
              " 22 |      |    NULL\n"
              "333 | 東京 | -0.0001\n");
}

TEST_F(Output, CsvWritesNullUnquotedAndEmptyTextQuoted) {
    EXPECT_EQ(render(gwsh::Format::Csv, kColumns, kRows),
              "id,name,price\n1,Иван,12.50\n22,\"\",\n333,東京,-0.0001\n");
}

TEST_F(Output, JsonWritesNumbersBareAndNullAsNull) {
    EXPECT_EQ(render(gwsh::Format::Json, kColumns, kRows),
              "[\n"
              " {\"id\": 1, \"name\": \"Иван\", \"price\": 12.50},\n"
              " {\"id\": 22, \"name\": \"\", \"price\": null},\n"
              " {\"id\": 333, \"name\": \"東京\", \"price\": -0.0001}\n"
              "]\n");
    // With no rows the brackets close on one line, without the line break that otherwise follows
    // the opening one.
    EXPECT_EQ(render(gwsh::Format::Json, kColumns, {}), "[]\n");
    // Floats JSON cannot write bare go as strings.
    EXPECT_EQ(render(gwsh::Format::Json, {{"f", 2}}, {{{"inf", CellKind::Number}}}),
              "[\n {\"f\": \"inf\"}\n]\n");
}

TEST(Json, EscapesWhatJsonRequires) {
    const struct {
        std::string text, json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"Иван/東京", "\"Иван/東京\""},
    };
    // The cases with control characters give their length, or the text would end at the zero byte.
    // DEL is escaped like the characters below 0x20, while the slash and multibyte text pass
    // unchanged.
    for (const auto &c : cases) {
        std::string out;
        gwsh::append_json_string(out, c.text);
        EXPECT_EQ(out, c.json);
    }
}

TEST(FormatNames, OnlyTheThreeFormats) {
    gwsh::Format f = gwsh::Format::Table;
    EXPECT_TRUE(gwsh::parse_format("json", f));
    EXPECT_EQ(f, gwsh::Format::Json);
    EXPECT_TRUE(gwsh::parse_format("csv", f));
    EXPECT_EQ(f, gwsh::Format::Csv);
    EXPECT_FALSE(gwsh::parse_format("xml", f));
    // A refused name leaves the earlier choice in place.
    EXPECT_EQ(f, gwsh::Format::Csv);
}

}  // namespace
