// The method table: sorted insertion and the search that first entries use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tables.h"

using usetrack::MethodTable;

namespace {

// Each record is named after its position in ids, "m0", "m1" and so on, so records with equal
// identifiers can still be told apart. They go in one at a time and unsorted, which leaves all the
// ordering to insert.
MethodTable table_of(const std::vector<uint32_t> &ids) {
    MethodTable table;
    for (size_t i = 0; i < ids.size(); ++i)
        table.insert(ids[i], ("m" + std::to_string(i)).c_str(), "()V", 0);
    return table;
}

// Neighbours may be equal, since duplicates are allowed. Starting at 1 lets empty and one-record
// tables pass without a comparison.
void expect_sorted(const MethodTable &table) {
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LE(table.at(i - 1).id, table.at(i).id) << "at " << i;
}

struct SearchCase {
    const char *what;
    std::vector<uint32_t> ids;     // inserted in this order
    std::vector<uint32_t> absent;  // must not be found
};

// The absent values lie below the smallest identifier, in gaps and above the largest: for {9, 3}
// these are 0, then 4 and 8, then 10. The case with the top bit fails if identifiers are compared
// as signed, because 0x80000000 would then sort before 0.
const SearchCase kSearchCases[] = {
    {"one record", {7}, {0, 6, 8, UINT32_MAX}},
    {"two records", {9, 3}, {0, 4, 8, 10}},
    {"three records", {5, 1, 9}, {0, 2, 6, 10}},
    {"odd count", {10, 20, 30, 40, 50, 60, 70}, {5, 15, 35, 65, 75}},
    {"even count", {10, 20, 30, 40, 50, 60, 70, 80}, {5, 45, 85}},
    {"duplicates first", {4, 4, 4, 8, 12, 16}, {3, 5, 17}},
    {"duplicates last", {4, 8, 12, 16, 16, 16}, {3, 13, 17}},
    {"duplicates in the middle", {1, 2, 3, 7, 7, 7, 7, 9, 11}, {0, 6, 8, 12}},
    {"all equal", {5, 5, 5, 5}, {4, 6}},
    {"identifiers with the top bit", {0x80000000u, 0x7FFFFFFFu, UINT32_MAX, 0, 0xC0000000u},
     {1, 0x80000001u, 0xFFFFFFFEu}},
    {"gaps of one", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, {0, 18}},
};

}  // namespace

TEST(MethodTable, EmptyFindsNothing) {
    MethodTable table;
    EXPECT_EQ(table.find(0), MethodTable::npos);
    EXPECT_EQ(table.find(UINT32_MAX), MethodTable::npos);
}

TEST(MethodTable, FindsEveryIdentifierAndNoOther) {
    for (const SearchCase &c : kSearchCases) {
        SCOPED_TRACE(c.what);
        MethodTable table = table_of(c.ids);
        // Duplicates count as records of their own, so {5, 5, 5, 5} must give a size of 4.
        ASSERT_EQ(table.size(), c.ids.size());
        expect_sorted(table);
        for (uint32_t id : c.ids) {
            size_t index = table.find(id);
            ASSERT_NE(index, MethodTable::npos) << "identifier " << id;
            // Among equal identifiers the search may return the index of any one, so only the
            // identifier is compared, not the name.
            EXPECT_EQ(table.at(index).id, id);
        }
        for (uint32_t id : c.absent)
            EXPECT_EQ(table.find(id), MethodTable::npos) << "identifier " << id;
    }
}

// Removing found records one by one empties the table: each duplicate is
// found until the last of them is gone.
TEST(MethodTable, FindAndRemoveEmptiesTheTable) {
    for (const SearchCase &c : kSearchCases) {
        SCOPED_TRACE(c.what);
        MethodTable table = table_of(c.ids);
        for (uint32_t id : c.ids) {
            // The index is looked up afresh for each identifier, because a removal can change the
            // positions of the records that remain.
            size_t index = table.find(id);
            ASSERT_NE(index, MethodTable::npos) << "identifier " << id;
            table.remove(index);
            expect_sorted(table);
        }
        EXPECT_EQ(table.size(), 0u);
        for (uint32_t id : c.ids)
            EXPECT_EQ(table.find(id), MethodTable::npos);
    }
}

// The three records with identifier 5 must stay in the order first, second, third, although 9 and
// 1 are inserted between them.
TEST(MethodTable, EqualIdentifiersKeepTheirOrderOfInsertion) {
    MethodTable table;
    table.insert(5, "first", "()V", 0);
    table.insert(9, "nine", "()V", 0);
    table.insert(5, "second", "()V", 1);
    table.insert(1, "one", "()V", 0);
    table.insert(5, "third", "(I)V", 2);
    std::vector<std::string> names;
    for (size_t i = 0; i < table.size(); ++i)
        names.push_back(table.at(i).name);
    EXPECT_EQ(names, (std::vector<std::string>{"one", "first", "second", "third", "nine"}));
    // Index 3 is "third"; its signature and class index must have moved together with its name.
    EXPECT_EQ(table.at(3).signature, "(I)V");
    EXPECT_EQ(table.at(3).class_index, 2);
}

// Tables of every size up to 64, with many duplicates, against a plain scan.
TEST(MethodTable, AgreesWithAScanOnRandomTables) {
    // A fixed seed repeats the same tables on each run, so a failure can be reproduced.
    std::mt19937 random(17);
    for (size_t size = 1; size <= 64; ++size) {
        std::vector<uint32_t> ids;
        // The range 0 to size has one more value than there are records, so at least one value is
        // absent from each table.
        std::uniform_int_distribution<uint32_t> pick(0, static_cast<uint32_t>(size));
        for (size_t i = 0; i < size; ++i)
            ids.push_back(pick(random) * 0x04000001u);  // spreads over the whole range
        MethodTable table = table_of(ids);
        expect_sorted(table);
        for (uint32_t probe = 0; probe <= size + 1; ++probe) {
            // The product wraps at 32 bits: probe 63 gives 0xFC00003F and probe 64 gives 0x40. The
            // factor is odd, so different probes still give different identifiers.
            uint32_t id = probe * 0x04000001u;
            bool present = std::find(ids.begin(), ids.end(), id) != ids.end();
            size_t index = table.find(id);
            ASSERT_EQ(index != MethodTable::npos, present) << "size " << size << " id " << id;
            if (present) {
                EXPECT_EQ(table.at(index).id, id);
            }
        }
    }
}
