/*
 * Pins the message catalog from two sides: the exact wording of sample texts, and the full set of
 * numbers that have one. Text is read through GWLibraryLoadString by way of load(), or straight
 * from gw::catalog_text when absence must be told apart from an empty string. The set built by
 * listed_numbers() is the reference for the sweep over 16-bit numbers. The last test covers buffer
 * sizes. The tests share no state and open no session.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/catalog.h"
#include "gwapi.h"

namespace {

// The returned length must equal the terminated text's length, so a cut or unterminated result
// fails here before the caller compares it. A number without text comes back as an empty string.
std::string load(uint32_t number) {
    char buffer[512];
    const uint32_t n = GWLibraryLoadString(number, buffer, sizeof buffer);
    EXPECT_EQ(n, std::strlen(buffer));
    return buffer;
}

TEST(Catalog, TextsOfEachGroup) {
    const struct {
        uint32_t number;
        const char *text;
    } cases[] = {
        {0, "No Error"},
        {258, "Unable to allocate memory"},
        {541, "The Directory specified in the initialization file is not valid"},
        {552, "Cannot open file"},
        {825, "QAR client configuration detected - Server execution not permited"},
        {4148, "Activity Ended With An Error"},
        {1281, "Identify"},
        {1299, "Drop"},
        {1345, "Reset"},
        {1383, "Parameter"},
        {1408, "Invalid"},
        {1445, "Binary (Datetime List)"},
        {1473, "Connector '%s'"},
        {1475, "Method -%s [%s]-"},
        {1476, "  -- %s    (%s)"},
        {1477, "  (%s)"},
        {1478, "Error: "},
        {1479, "|"},
        {1480, ",  "},
        {1539, "Cannot load Activity GWX Library[[GWX]] '[[GWS1]]'"},
        {1636, "Created [[GWO1]][[GWX(]] '[[GWS1]]'[[GWX)]]"},
        {12321, "The Vesko Connector Session must be initialized before performing any operation"},
        {12337, "This operation requires an accurate record count"},
        {12546,
         "Type mismatch[[GWX(]] for field '[[GWS1]]'[[GWX)]][[GWX(]]; Connector: "
         "[[GWT1]][[GWX)]][[GWX(]], External: [[GWT2]][[GWX)]]"},
        {12814, "Field name [[GWX(]]'[[GWS1]]' [[GWX)]]is not valid in this context"},
        {12817, "Invalid order field[[GWX]] '[[GWS1]]'"},
        {13059,
         "Unsupported Connector character set[[GWX(]] '[[GWS1]]'[[GWX)]]; using native "
         "character set"},
        {13061, "The connection has been reestablished"},
    };
    for (const auto &c : cases) EXPECT_EQ(load(c.number), c.text) << c.number;
}

// The numbers that have a text, group by group; every other number has none.
std::set<uint32_t> listed_numbers() {
    // Numbers outside the ranges below. These 18 and the 192 from the ranges do not overlap, which
    // gives the 210 checked by the test; a new text needs its number here and that total raised.
    std::set<uint32_t> numbers = {0,   257, 258,  779,  782,  783,  793,  825,
                                  837, 838, 842,  1025, 1224, 1226, 4148, 1636,
                                  1637, 1638};
    const struct {
        uint32_t first, last;
    } ranges[] = {{513, 543},     {546, 552},     {797, 800},     {1281, 1299},
                  {1345, 1349},   {1377, 1383},   {1408, 1417},   {1441, 1445},
                  {1473, 1480},   {1537, 1546},   {12289, 12313}, {12315, 12319},
                  {12321, 12337}, {12545, 12561}, {12801, 12817}, {13057, 13061}};
    for (const auto &r : ranges)
        for (uint32_t n = r.first; n <= r.last; ++n) numbers.insert(n);
    return numbers;
}

TEST(Catalog, ExactlyTheListedNumbersHaveText) {
    const std::set<uint32_t> listed = listed_numbers();
    EXPECT_EQ(listed.size(), 210u);
    for (uint32_t n = 0; n <= 0xFFFF; ++n) {
        const std::optional<std::string_view> text = gw::catalog_text(n);
        EXPECT_EQ(text.has_value(), listed.count(n) == 1) << n;
        if (text) {
            EXPECT_FALSE(text->empty()) << n;
            EXPECT_LE(text->size(), gw::kCatalogTextMax) << n;
        }
    }
    // The last two would become 0 and 258 if cut to 16 bits, and both of those have texts, so the
    // lookup has to use the full 32-bit number.
    for (uint32_t n : {544u, 545u, 1024u, 9999u, 12314u, 12320u, 0x10000u, 0x10000u + 258})
        EXPECT_EQ(load(n), "") << n;
}

TEST(Catalog, LoadStringEmptiesAndCutsTheBuffer) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GWLibraryLoadString(544, buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer[0], '\0');

    std::memset(buffer, 'x', sizeof buffer);
    // The size includes the terminator: 5 leaves room for four characters, and the byte after the
    // terminator stays untouched.
    EXPECT_EQ(GWLibraryLoadString(0, buffer, 5), 4u);
    EXPECT_STREQ(buffer, "No E");
    EXPECT_EQ(buffer[5], 'x');

    EXPECT_EQ(GWLibraryLoadString(0, buffer, 1), 0u);
    EXPECT_EQ(buffer[0], '\0');
    buffer[0] = 'x';
    // With size 0 there is no room even for the terminator, so the buffer must keep its 'x'.
    EXPECT_EQ(GWLibraryLoadString(0, buffer, 0), 0u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GWLibraryLoadString(0, nullptr, 16), 0u);

    // Eight characters and the terminator fit exactly, so nothing is cut.
    EXPECT_EQ(GWLibraryLoadString(0, buffer, 9), 8u);
    EXPECT_STREQ(buffer, "No Error");
}

}  // namespace
