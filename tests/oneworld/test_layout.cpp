// Parameter structures: sizes, places and member tables.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ow_bsfn.h"

namespace {

// Holds the parameter structures in place, since callers find members by byte offset. The tests
// check one description in three ways: the OW_BSFN_STRUCTS table against fixed total sizes, each
// table's members against the bounds of their structure, and the compiled structs through
// offsetof. The order of OW_BSFN_STRUCTS matters as well, because entries are compared by index
// and one test picks its structure by number.
TEST(Layout, StructureSizes) {
    struct Case { const char *name; size_t size; } cases[] = {
        {"OW_PO_BEGIN", 1089}, {"OW_PO_LINE", 2138}, {"OW_PO_END", 169}, {"OW_PO_CLEAR", 122},
        {"OW_SO_BEGIN", 1564}, {"OW_SO_LINE", 3386}, {"OW_SO_END", 690}, {"OW_SO_CLEAR", 318},
        {"OW_AB_MBF", 1870}, {"OW_ORDER_ADDRESS", 347}, {"OW_ITEM_CHECK", 360},
    };
    ASSERT_EQ(OW_BSFN_STRUCT_COUNT, int(sizeof cases / sizeof cases[0]));
    for (size_t i = 0; i < OW_BSFN_STRUCT_COUNT; i++) {
        EXPECT_STREQ(OW_BSFN_STRUCTS[i].name, cases[i].name);
        EXPECT_EQ(OW_BSFN_STRUCTS[i].size, cases[i].size) << cases[i].name;
    }
}

// Walks the members in table order with end as the first free byte. After a 49-byte number at
// place 0 the next member may start at 49 or later, but not at 48. Gaps are accepted; overlaps and
// members listed out of order are not.
TEST(Layout, MembersTileWithoutOverlap) {
    for (const OW_STRUCT_INFO &s : OW_BSFN_STRUCTS) {
        int32_t end = 0;
        std::set<std::string> names;
        for (size_t i = 0; i < s.nMembers; i++) {
            const OW_MEMBER &m = s.members[i];
            EXPECT_GE(m.place, end) << s.name << "." << m.name << " overlaps";
            end = m.place + m.size;
            EXPECT_LE(end, int32_t(s.size)) << s.name << "." << m.name;
            EXPECT_TRUE(names.insert(m.name).second) << s.name << "." << m.name << " twice";
            switch (m.owType) {
            case OWTYPE_MATH_NUMERIC: EXPECT_EQ(m.size, 49) << m.name; break;
            case OWTYPE_JDEDATE: EXPECT_EQ(m.size, 6) << m.name; break;
            case OWTYPE_CHAR: EXPECT_EQ(m.size, 1) << m.name; break;
            case OWTYPE_STRING: EXPECT_GE(m.size, 2) << m.name; break;
            default: ADD_FAILURE() << s.name << "." << m.name << " type " << m.owType;
            }
            // Table and alias go together: a member names both the column it mirrors, or neither.
            EXPECT_EQ(*m.table == 0, *m.alias == 0) << s.name << "." << m.name;
        }
    }
}

TEST(Layout, PlacesTheConnectorReliesOn) {
    EXPECT_EQ(offsetof(OW_PO_BEGIN, computerName), 49u);
    EXPECT_EQ(offsetof(OW_PO_BEGIN, HeaderOrderNumber), 76u);
    EXPECT_EQ(offsetof(OW_PO_LINE, itemNumberText), 483u);
    EXPECT_EQ(offsetof(OW_PO_LINE, DetailAddNewLineToExistingOrder), 1307u);
    EXPECT_EQ(offsetof(OW_PO_END, orderNumber), 116u);
    EXPECT_EQ(offsetof(OW_SO_BEGIN, HeaderWKBaseCurrency), 1129u);
    EXPECT_EQ(offsetof(OW_SO_LINE, DetailWKTotalCost), 1579u);
    EXPECT_EQ(offsetof(OW_SO_LINE, itemNumberText), 263u);
    EXPECT_EQ(offsetof(OW_AB_MBF, AddressBookNumber), 321u);
    EXPECT_EQ(offsetof(OW_ORDER_ADDRESS, Country), 341u);
    EXPECT_EQ(offsetof(OW_ITEM_CHECK, thirdItemNumber), 240u);
    // The last sales order line row is placed too; the item number rows are not.
    bool generic = false;
    // Index 5 is OW_SO_LINE, by the order fixed in StructureSizes; a structure inserted before it
    // would make this loop inspect the wrong members.
    for (size_t i = 0; i < OW_BSFN_STRUCTS[5].nMembers; i++) {
        std::string n = OW_BSFN_STRUCTS[5].members[i].name;
        generic |= n == "DetailGenericString";
        EXPECT_NE(n, "DetailIdentifierShortItem");
    }
    EXPECT_TRUE(generic);
}

}  // namespace
