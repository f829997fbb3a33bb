// Translation through conversion modules named by the table: a module's
// main routine translates in place of the engine (long and short forms,
// growing an allocated output), and a module's fallback takes the
// characters the table cannot map.
#include <stdlib.h>

#include "charsvc_fixture.h"
#include "xlate_chain.h"
#include "xlate_fixture.h"

namespace tlbtest {
namespace {

constexpr uint16_t kWithMain = 3701, kWithFallback = 3700;

class ScopedVar {
public:
    ScopedVar(const char *name, const char *value) : name_(name) {
        const char *old = getenv(name);
        if (old) old_ = old, had_ = true;
        setenv(name, value, 1);
    }
    ~ScopedVar() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

// A table from Unicode to `csid`: "A" to "Z" become "x", and the chain
// ends in the module record naming `entry` in the test module library.
TablePlan module_table(uint16_t csid, const std::string &entry) {
    TablePlan t = Builder::translation(kRowUnicode, kCsidUnicode, csid);
    Rec letters;
    letters.type = kConstant;
    letters.low = 'A';
    letters.high = 'Z';
    letters.data = {'x'};
    std::vector<uint8_t> chain = chain_bytes({letters});
    wr16(&chain[rr::kNext], static_cast<uint16_t>(chain.size()));
    const std::vector<uint8_t> m = module_record(entry, XSTXT_TEST_MODULE_NAME);
    chain.insert(chain.end(), m.begin(), m.end());
    t.chain = chain;
    t.module = module::kExternal;
    t.moduleValue = 77;
    t.bodyPokes = {{th::kForwardDescriptor + desc::kOutputKind, 1}, {th::kNoAsciiCopy, th::kFlagNoAsciiCopy}};
    return t;
}

class XlateModules : public TableFileTest {
protected:
    ScopedVar cls_{"VESKO_CLS", XSTXT_TEST_MODULE_DIR};
    ScopedVar registry_{"VESKO_REGISTRY", "/nonexistent/registry"};
    xsTXTStrSession *unicode_ = nullptr, *main_ = nullptr, *fallback_ = nullptr;

    void SetUp() override {
        Builder b;
        b.add_pivots();
        b.add(module_table(kWithMain, "XLMOD"));
        b.add(module_table(kWithFallback, "XLFB"));
        ASSERT_EQ(load(b), 0u);
        ASSERT_EQ(open(unicode_, kCsidUnicode), 0u);
        ASSERT_EQ(open(main_, kWithMain), 0u);
        ASSERT_EQ(open(fallback_, kWithFallback), 0u);
    }
    void TearDown() override {
        for (xsTXTStrSession *s : {unicode_, main_, fallback_}) xsTXTCloseStrSession(s);
        TableFileTest::TearDown();
    }
};

TEST_F(XlateModules, MainRoutineTranslatesInPlaceOfTheEngine) {
    Outcome o = translate(main_, unicode_, units_of({'A', 'B'}), XSTXT_XLATE_NOTERM);
    ASSERT_EQ(o.status, 0u);
    EXPECT_EQ(o.output, bytes_of("M17"));
    EXPECT_EQ(o.result.sourceBytes, 4u);
    // The second engine's callers tell it so.
    o = translate(main_, unicode_, units_of({'A'}), XSTXT_XLATE_NOTERM | XSTXT_XLATE_ENGINE2);
    EXPECT_EQ(o.output, bytes_of("M07"));
    uint8_t out[8] = {};
    ASSERT_EQ(xsTXTCpyXlate(main_, unicode_, out, units_of({'A', 0}).data(), 0), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 3), "M07");
    // Too small: truncated, or grown once when the library allocates.
    o = translate(main_, unicode_, units_of({'A'}), XSTXT_XLATE_NOTERM, 2);
    EXPECT_EQ(o.status, 0u);
    EXPECT_EQ(o.result.flags, XSTXT_XRES_TRUNCATED);
    o = translate(main_, unicode_, units_of({'A'}), XSTXT_XLATE_NOTERM | XSTXT_XLATE_ALLOCATE);
    EXPECT_EQ(o.status, 0u);
    EXPECT_EQ(o.output, bytes_of("M17"));
    EXPECT_EQ(o.result.flags, XSTXT_XRES_ALLOCATED);
}

TEST_F(XlateModules, FallbackTakesWhatTheTableCannot) {
    Outcome o = translate(fallback_, unicode_, units_of({'A', 0x4E00, 'B', '1'}), XSTXT_XLATE_NOTERM);
    ASSERT_EQ(o.status, 0u);
    EXPECT_EQ(o.output, bytes_of("x#x#"));
    EXPECT_EQ(o.result.flags, 0u);
    EXPECT_EQ(o.result.charsRead, 4u);
    // A caller's handler comes first.
    const Bytes text = units_of({0x4E00});
    const uint32_t length = 2;
    const xsTXTXlateOptions opts = {XSTXT_XLATE_NOTERM | XSTXT_XLATE_HANDLER1, 0, nullptr, nullptr, nullptr};
    const xsTXTXlateHandlers handlers = {
        [](xsTXTStrSession *, xsTXTStrSession *, const uint8_t *, uint32_t, uint8_t *output, uint32_t size,
           uint32_t *consumed, uint32_t *written) -> XSTXTSTATUS {
            *consumed = 2;
            *written = 0;
            if (output && size) output[0] = '!', *written = 1;
            return 0;
        },
        nullptr};
    uint8_t out[8] = {};
    xsTXTXlateResult result;
    ASSERT_EQ(xsTXTCpyXlateExt(fallback_, unicode_, out, sizeof out, text.data(), &length, &opts, &handlers, &result),
              0u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), result.outputBytes), "!");
}

}  // namespace
}  // namespace tlbtest
