// The CSV reader and writer: quoting, line ends, byte-order marks, NULL
// against empty text, and malformed records with their line numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "csv.h"

namespace {

// Records as text: fields joined by '|', NULL written <null>.
std::vector<std::string> read_all(const std::string &data, std::string *error = nullptr) {
    gwsh::CsvReader reader(data);
    std::vector<gwsh::CsvField> fields;
    std::vector<std::string> records;
    // The loop ends both at the end of the input and at a malformed record; only the reader's
    // error text tells the two apart. Records read before the bad one are kept.
    while (reader.next(fields)) {
        std::string r;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) r += '|';
            r += fields[i].is_null() ? std::string("<null>") : std::string(fields[i].text);
        }
        records.push_back(r);
    }
    if (error) *error = reader.error();
    return records;
}

struct ReadCase {
    const char *name;
    std::string input;
    std::vector<std::string> records;
};

TEST(CsvReader, ReadsWellFormedText) {
    const ReadCase cases[] = {
        {"plain", "a,b,c\n1,2,3\n", {"a|b|c", "1|2|3"}},
        {"no final line end", "a,b\n1,2", {"a|b", "1|2"}},
        {"crlf", "a,b\r\n1,2\r\n", {"a|b", "1|2"}},
        {"bom skipped", "\xEF\xBB\xBF" "id\n7\n", {"id", "7"}},
        {"quoted separator", "\"x,y\",z\n", {"x,y|z"}},
        {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", {"say \"hi\"|\""}},
        {"embedded lf and crlf", "\"l1\nl2\",\"a\r\nb\"\n", {"l1\nl2|a\r\nb"}},
        {"null and empty text", ",\"\",x,\n", {"<null>||x|<null>"}},
        {"blank lines skipped", "a\n\n\r\nb\n\n", {"a", "b"}},
        {"cr inside unquoted kept", "a\rb,c\n", {"a\rb|c"}},
        {"utf-8 kept", "Имя,名前\nИван,東京\n", {"Имя|名前", "Иван|東京"}},
        {"quoted then crlf at end", "\"a\"\r", {"a"}},
    };
    // The error is checked as well as the records, since a reader that stopped with an error after
    // the last good record would otherwise pass.
    for (const ReadCase &c : cases) {
        std::string error;
        EXPECT_EQ(read_all(c.input, &error), c.records) << c.name;
        EXPECT_EQ(error, "") << c.name;
    }
}

struct BadCase {
    const char *name;
    std::string input;
    // How many records come out before the malformed one stops the reading.
    size_t goodRecords;
    std::string error;
};

TEST(CsvReader, ReportsMalformedRecordsWithTheirLine) {
    const BadCase cases[] = {
        {"unclosed quote", "a\nb\n\"open,\nmore\n", 2, "line 3: a quoted field is not closed"},
        {"text after closing quote", "a,b\n\"x\"y,2\n", 1, "line 2: text after the closing quote of a field"},
        {"quote inside unquoted", "a\nx\"y\n", 1, "line 2: a quote inside an unquoted field"},
        {"line counted through embedded newlines", "\"1\n2\n3\"\n4\"\n", 1,
         "line 4: a quote inside an unquoted field"},
    };
    for (const BadCase &c : cases) {
        std::string error;
        EXPECT_EQ(read_all(c.input, &error).size(), c.goodRecords) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(CsvReader, TellsTheLineEachRecordStartsOn) {
    gwsh::CsvReader reader("h\n\"a\nb\"\n\nc\n");
    std::vector<gwsh::CsvField> fields;
    std::vector<size_t> lines;
    while (reader.next(fields)) lines.push_back(reader.record_line());
    EXPECT_EQ(lines, (std::vector<size_t>{1, 2, 5}));
    EXPECT_EQ(reader.offset(), reader.size());
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
    // Empty text is quoted so that it differs from NULL, which writes nothing at all. A lone
    // carriage return needs quotes too, but a leading blank does not.
    struct {
        std::string text;
        bool null;
        std::string written;
    } cases[] = {
        {"plain", false, "plain"},   {"", true, ""},           {"", false, "\"\""},
        {"a,b", false, "\"a,b\""},   {"q\"q", false, "\"q\"\"q\""},
        {"l\nl", false, "\"l\nl\""}, {"c\rr", false, "\"c\rr\""}, {" lead", false, " lead"},
    };
    for (const auto &c : cases) {
        std::string out;
        gwsh::CsvWriter::append_field(out, c.text, c.null, ',');
        EXPECT_EQ(out, c.written) << c.text;
    }
}

TEST(CsvWriter, WritesBackWhatTheReaderReadByteForByte) {
    // Only text already in the writer's own form can come back unchanged: LF line ends and no
    // needless quotes. Carriage returns before the line ends or a quoted plain word would be read
    // but not written again.
    const std::string text =
        "id,name,note\n1,\"Smith, J\",\n2,\"\",\"multi\nline \"\"quoted\"\"\"\n3,Иван,東京\n";
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        gwsh::CsvWriter writer(file);
        gwsh::CsvReader reader(text);
        std::vector<gwsh::CsvField> fields;
        while (reader.next(fields)) {
            // The flag goes along with the text because empty text is written as nothing when it
            // is set and as two quotes when it is not.
            for (const gwsh::CsvField &f : fields) writer.field(f.text, f.is_null());
            writer.end_record();
        }
        ASSERT_TRUE(writer.flush());
    }
    // C requires a repositioning or a flush between writing to a stream and reading from it; this
    // one also returns to the first byte.
    std::rewind(file);
    std::string back;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) back.append(buffer, n);
    std::fclose(file);
    EXPECT_EQ(back, text);
}

}  // namespace
