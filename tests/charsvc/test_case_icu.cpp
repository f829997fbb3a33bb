// Case conversion of every unit of the Basic Multilingual Plane against
// ICU's simple case maps.
#if defined(XSTXT_REAL_TABLE) && defined(XSTXT_HAVE_ICU)

#include <unicode/uchar.h>

#include <vector>

#include "real_table_sessions.h"

namespace tlbtest {
namespace {

class CaseAgainstIcu : public RealTableSessions {
protected:
    // Converts all 65535 nonzero units in one call, so the result for unit u is expected at out[u
    // - 1]; this holds as long as each unit converts to exactly one.
    void check(uint32_t flags, UChar32 (*reference)(UChar32)) {
        xsTXTStrSession *s = session(kCsidUnicode);
        ASSERT_NE(s, nullptr);
        std::vector<char16_t> text;
        for (uint32_t u = 1; u <= 0xFFFF; ++u) text.push_back(static_cast<char16_t>(u));
        std::vector<char16_t> out(text.size() + 1, 0);
        xsTXTConvResult result = {};
        const int32_t length = static_cast<int32_t>(text.size());
        // The output size is passed in bytes but the source length in units.
        ASSERT_EQ(xsTXTConvExt(s, out.data(), static_cast<int32_t>(out.size() * 2), text.data(), &length,
                               flags | 0x400, &result),
                  0u);
        ASSERT_EQ(result.status, 0u);
        // The terminator counts: 65535 units and one zero unit make 131072 bytes.
        ASSERT_EQ(result.outputBytes, out.size() * 2);
        int differences = 0;
        for (uint32_t u = 1; u <= 0xFFFF; ++u) {
            const UChar32 r = reference(static_cast<UChar32>(u));
            // A reference result above 0xFFFF does not fit one unit, so the character is expected
            // unchanged.
            const char16_t expected = r <= 0xFFFF ? static_cast<char16_t>(r) : static_cast<char16_t>(u);
            // Every difference is counted, but the first ten alone are printed.
            if (out[u - 1] != expected && ++differences <= 10)
                ADD_FAILURE() << std::hex << "U+" << u << " gives " << out[u - 1] << ", ICU " << expected;
        }
        EXPECT_EQ(differences, 0);
    }
};

TEST_F(CaseAgainstIcu, Upper) { check(0x1, u_toupper); }
TEST_F(CaseAgainstIcu, Lower) { check(0x2, u_tolower); }

}  // namespace
}  // namespace tlbtest

#endif
