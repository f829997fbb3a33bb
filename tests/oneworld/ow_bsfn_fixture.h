// Business function calls as the connector wires them, and setting members of
// a parameter structure by name through its member table.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "ow_bsfn.h"
#include "ow_fixture.h"

namespace owtest {

// Matches the name exactly, case included. The reference points into OW_BSFN_STRUCTS itself, so
// nothing has to be freed. An unknown name ends the whole test process, since there is no entry to
// answer.
inline const OW_STRUCT_INFO &info_of(const char *name) {
    for (const OW_STRUCT_INFO &s : OW_BSFN_STRUCTS)
        if (strcmp(s.name, name) == 0) return s;
    abort();
}

inline const OW_MEMBER &member_of(const OW_STRUCT_INFO &s, const char *name) {
    for (size_t i = 0; i < s.nMembers; i++)
        if (strcmp(s.members[i].name, name) == 0) return s.members[i];
    // Recorded before the abort so that the log still names the missing member.
    ADD_FAILURE() << s.name << " has no member " << name;
    abort();
}

// Sets a member from text: strings and characters as given, numbers parsed,
// dates as YYYY-MM-DD.
template <typename S>
void set(S &params, const char *structName, const char *name, const std::string &value) {
    const OW_MEMBER &m = member_of(info_of(structName), name);
    // place counts bytes from the start of the structure, so structName must name the real layout
    // of params.
    auto *p = reinterpret_cast<uint8_t *>(&params) + m.place;
    switch (m.owType) {
    case OWTYPE_CHAR: *p = static_cast<uint8_t>(value.empty() ? 0 : value[0]); break;
    case OWTYPE_STRING:
        // Strictly less keeps one byte for the closing zero: a member of size 11 takes 10
        // characters at most. A failed ASSERT leaves only set, and the calling test goes on.
        ASSERT_LT(value.size(), size_t(m.size)) << name;
        // Clears the tail that an earlier, longer value may have left.
        memset(p, 0, m.size);
        memcpy(p, value.data(), value.size());
        break;
    case OWTYPE_MATH_NUMERIC: {
        MATH_NUMERIC n;
        ASSERT_EQ(ParseNumericString(&n, value.c_str()), MN_OK) << name;
        memcpy(p, &n, sizeof n);
        break;
    }
    case OWTYPE_JDEDATE: {
        short y, mo, da;
        ASSERT_EQ(sscanf(value.c_str(), "%hd-%hd-%hd", &y, &mo, &da), 3);
        JDEDATE d{y, mo, da};
        memcpy(p, &d, sizeof d);
        break;
    }
    }
}

// A member as text (numbers formatted, strings trimmed).
template <typename S>
std::string get(const S &params, const char *structName, const char *name) {
    const OW_MEMBER &m = member_of(info_of(structName), name);
    auto *p = reinterpret_cast<const uint8_t *>(&params) + m.place;
    if (m.owType == OWTYPE_MATH_NUMERIC) {
        char buf[MN_TEXT_MAX];
        MATH_NUMERIC n;
        memcpy(&n, p, sizeof n);
        FormatMathNumeric(buf, &n);
        return buf;
    }
    // strnlen stops at the member's size when the text fills it without a closing zero.
    std::string s(reinterpret_cast<const char *>(p), strnlen(reinterpret_cast<const char *>(p), m.size));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class Bsfn : public StandIn {
protected:
    void SetUp() override {
        StandIn::SetUp();
        sign_on();
        // Needs the user that sign_on has just opened.
        ASSERT_EQ(jdeCreateBusinessFunctionParms(user, &call, &benv), 1);
        list = jdeErrorInitializeEx();
        options = static_cast<JDE_CALL_OPTIONS *>(calloc(1, sizeof(JDE_CALL_OPTIONS)));
        options->nVersion = 1;
        // Both blocks must point to the same list; a call with two different lists is refused.
        call->lpErrList = list;
        benv->lpErrList = list;
        benv->lpOptions = options;
    }
    void TearDown() override {
        // All of this goes before StandIn::TearDown, which frees the user and the environment and
        // then expects no live objects.
        jdeErrorTerminateEx(list);
        jdeFreeBusinessFunctionParms(call, benv);
        free(options);
        StandIn::TearDown();
    }
    template <typename S>
    int run(const char *name, S &params) {
        // Results come back in params, so a test reads them with get after the call.
        return jdeCallObject(name, nullptr, call, benv, &params, nullptr, 0, nullptr, nullptr, 0);
    }
    // The error records of the last call as "ITEM:level:text" lines.
    std::vector<std::string> records() {
        std::vector<std::string> out;
        // Rewinding first lets a test read the same records more than once.
        jdeErrorSetToFirstEx(call, benv);
        while (JDE_ERROR_RECORD *r = jdeErrorGetNextDDItemNameInfoEx(call, benv))
            out.push_back(std::string(r->szDDItem) + ":" + std::to_string(r->nLevel) + ":" + r->szText);
        return out;
    }
    std::string joined(const std::vector<std::string> &v) {
        std::string s;
        for (auto &x : v) s += x + "\n";
        return s;
    }

    JDE_BFCALL *call = nullptr;
    JDE_BFENV *benv = nullptr;
    JDE_ERRLIST *list = nullptr;
    JDE_CALL_OPTIONS *options = nullptr;
};

}  // namespace owtest
