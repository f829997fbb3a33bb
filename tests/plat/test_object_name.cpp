/*
 * Checks how a text and a number join into one name: zero adds no digits, the result is measured
 * against a limit, and a null text is refused.
 */
#include <gtest/gtest.h>

#include "plat/object_name.h"

namespace {

TEST(ObjectName, TextFollowedByTheNumberWithinTheLimit) {
    struct Case {
        const char *text;
        uint32_t number;
        size_t max;
        bool ok;
        const char *name;
    } cases[] = {
        {"LOCK", 0, gw::kObjectNameMax, true, "LOCK"},
        {"LOCK", 12, gw::kObjectNameMax, true, "LOCK12"},
        {"ABCDEFGHI", 0, gw::kShmemNameMax, true, "ABCDEFGHI"},
        {"ABCDEFGHI", 1, gw::kShmemNameMax, false, "ABCDEFGHI1"},
        {"", 4294967295u, gw::kObjectNameMax, true, "4294967295"},
    };
    for (const Case &c : cases) {
        std::string name;
        EXPECT_EQ(gw::object_name(c.text, c.number, c.max, name), c.ok) << c.text << c.number;
        // Holds for the refused case too: "ABCDEFGHI" with 1 gives ten characters, one too many,
        // yet the joined name is still delivered.
        EXPECT_EQ(name, c.name);
    }
    std::string name;
    EXPECT_FALSE(gw::object_name(nullptr, 1, gw::kObjectNameMax, name));
}

}  // namespace
