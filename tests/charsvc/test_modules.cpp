// Binding conversion modules: built-in ones by number, external libraries
// found through the search directories, and what is refused.
#include <stdlib.h>

#include "charsvc_fixture.h"
#include "conv_module.h"
#include "search_dirs.h"
#include "session.h"

namespace tlbtest {
namespace {

// Sets an environment variable for one test and puts it back afterwards.
class ScopedEnv {
public:
    // A null value unsets the variable for the scope. had_ tells a variable that was unset from
    // one set to an empty string, since the two differ to the code under test: an empty VESKO_CLS
    // still adds a directory, an unset one adds none.
    ScopedEnv(const char *name, const char *value) : name_(name) {
        const char *old = getenv(name);
        had_ = old != nullptr;
        // Copied before the change below, because the pointer from getenv may not survive a later
        // setenv or unsetenv.
        if (had_) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

// Member order matters: log_ must be built before logEnv_, which takes its text. The variables are
// in place before a test body loads a table, and the old values come back when the fixture is
// destroyed.
class ModuleTest : public TableFileTest {
protected:
    std::string log_ = dir_.file("module.log");
    ScopedEnv cls_{"VESKO_CLS", XSTXT_TEST_MODULE_DIR};
    ScopedEnv logEnv_{"XSTXT_TEST_MODULE_LOG", log_.c_str()};
    // Points at a path that is not expected to exist, so that no registry values of the machine
    // add directories to the search.
    ScopedEnv registry_{"VESKO_REGISTRY", "/nonexistent/registry"};

    // A file whose table names the module: a translation table between 12
    // and Unicode, or a table of another class in the row of the other
    // character sets.  Such a table is the first of its list for every
    // session in that row, so the companion session of the VMBCS pivot
    // session binds it already while the file loads.
    XSTXTSTATUS load_with(TablePlan table) {
        Builder b;
        b.add_pivots();
        b.add(table);
        return load(b);
    }
    // The value 77 is arbitrary; tests read it back as the value of the bound routines.
    static TablePlan module_table(uint16_t tableClass, uint16_t selector) {
        TablePlan t = tableClass == cls::kTranslation ? Builder::translation(kRowUnicode, 12, 160)
                                                      : Builder::of_class(kRowOther, tableClass, 12);
        if (tableClass != cls::kTranslation) t.row = kRowOther;
        t.module = selector;
        t.moduleValue = 77;
        return t;
    }
    // Returns the whole file, so an expected string holds every note since the test began, not
    // just the latest.
    std::string log() const { return gwtest::read_file(log_); }
};

TEST_F(ModuleTest, ExternalModuleByEntryName) {
    TablePlan t = module_table(cls::kTranslation, module::kExternal);
    t.chain = range_record(kArray, {1}, false);
    const std::vector<uint8_t> m = module_record("TESTMOD", XSTXT_TEST_MODULE_NAME);
    // The module record comes second, so binding has to walk past the range record to find it.
    t.chain.insert(t.chain.end(), m.begin(), m.end());
    ASSERT_EQ(load_with(t), 0u);
    xsTXTStrSession *s = nullptr;
    ASSERT_EQ(open(s, 12), 0u);
    // A translation table binds into its slot at kind 0. The collation and value tests below look
    // at kinds 1 and 2 of the session's own binding instead.
    const xs::Binding::Routines &r = s->slots[0].binding.kinds[0];
    EXPECT_NE(r.main, nullptr);
    EXPECT_NE(r.init, nullptr);
    EXPECT_NE(r.cleanup, nullptr);
    EXPECT_EQ(r.fallback, nullptr) << "a routine that is not exported stays empty";
    EXPECT_EQ(r.value, 77u);
    uintptr_t library = 0;
    // The slot's list keeps the loaded library under a key made of the ownership mark and the
    // table class. Only its presence is checked, not the handle.
    EXPECT_TRUE(xs::module_list_find(s->slots[0].modules, xs::kOwnsLibrary | cls::kTranslation, library));
    // One line in all: loading did not bind this table, only the open on 12 did. The word "slot"
    // shows that the init routine was handed a slot.
    EXPECT_EQ(log(), "init slot\n");
    xsTXTCloseStrSession(s);
    EXPECT_EQ(log(), "init slot\ncleanup slot\n");
}

TEST_F(ModuleTest, LowerCaseEntryNameTakesCapitalisedSuffixes) {
    TablePlan t = module_table(cls::kCollation, module::kExternal);
    t.chain = module_record("testMod", XSTXT_TEST_MODULE_NAME);
    ASSERT_EQ(load_with(t), 0u);
    // The module writes "Init" from testModInit and "init" from TESTMODINIT, so the capital letter
    // proves which export was called.
    EXPECT_EQ(log(), "Init\n") << "bound by the companion of the VMBCS pivot session";
    xsTXTStrSession *s = nullptr;
    ASSERT_EQ(open(s, 9), 0u);
    EXPECT_NE(s->binding.kinds[1].main, nullptr);
    // The module exports no testModCleanup, so this entry stays empty.
    EXPECT_EQ(s->binding.kinds[1].cleanup, nullptr);
    // The second line comes from the session opened here: each binding runs init again, even for a
    // module that is already in use.
    EXPECT_EQ(log(), "Init\nInit\n");
    xsTXTCloseStrSession(s);
}

TEST_F(ModuleTest, OrdinalBaseSelectsNumberedExports) {
    TablePlan t = module_table(cls::kValue, module::kExternal);
    // The module has no export called IGNORED, so a main routine can only come from the number.
    // Base 40 gives xsTXTOrdinal40 as main and xsTXTOrdinal41 as init.
    t.chain = module_record("IGNORED", XSTXT_TEST_MODULE_NAME, 40);
    ASSERT_EQ(load_with(t), 0u);
    xsTXTStrSession *s = nullptr;
    ASSERT_EQ(open(s, 9), 0u);
    EXPECT_NE(s->binding.kinds[2].main, nullptr);
    EXPECT_EQ(s->binding.kinds[2].value, 77u);
    EXPECT_EQ(log(), "ordinal init\nordinal init\n");
    xsTXTCloseStrSession(s);
}

// One table that must not bind. An empty chain means the table has no records, and expected may
// come from the load or from the open.
struct Refusal {
    const char *what;
    uint16_t tableClass;
    uint16_t selector;
    std::vector<uint8_t> chain;
    XSTXTSTATUS expected;
};

TEST_F(ModuleTest, RefusedBindings) {
    const Refusal cases[] = {
        {"module on a class that cannot carry one", cls::kUpperCase, module::kUtf8, {}, 1},
        {"unknown built-in module", cls::kTranslation, 99, {}, xskTXTErrNoTable},
        {"built-in module for another class", cls::kCollation, module::kUtf8, {}, xskTXTErrNoTable},
        {"chain without a module record", cls::kTranslation, module::kExternal, range_record(kArray, {1}),
         xskTXTErrBadTable},
        {"no chain at all", cls::kTranslation, module::kExternal, {}, xskTXTErrBadTable},
        {"library not in any search directory", cls::kTranslation, module::kExternal,
         module_record("TESTMOD", "xstxt_no_such_module.so"), xskTXTErrNoTable},
        {"library named by a path", cls::kTranslation, module::kExternal,
         module_record("TESTMOD", "/lib/x86_64-linux-gnu/libc.so.6"), xskTXTErrNoTable},
    };
    for (const Refusal &c : cases) {
        TablePlan t = module_table(c.tableClass, c.selector);
        t.chain = c.chain;
        // A class table is reached while loading (see load_with), a
        // translation table when a session on 12 opens.
        XSTXTSTATUS status = load_with(t);
        xsTXTStrSession *s = nullptr;
        // Only the translation rows may get past loading. The open then replaces status, so the
        // comparison below serves both stages.
        if (status == 0) {
            EXPECT_EQ(c.tableClass, cls::kTranslation) << c.what;
            status = open(s, 12);
            EXPECT_EQ(s, nullptr);
            // Clears anchor_ for the next round. When the load itself fails, nothing is released
            // here, so the check below also shows that a failed load leaves no anchor behind.
            xsTXTExit(&anchor_);
        }
        EXPECT_EQ(status, c.expected) << c.what;
        EXPECT_EQ(anchor_, nullptr);
    }
}

TEST_F(ModuleTest, ModuleRecordRunningOffTheFileIs1548) {
    TablePlan t = module_table(cls::kTranslation, module::kExternal);
    std::vector<uint8_t> m = module_record("TESTMOD", "x.so");
    m.resize(modrec::kLibraryName + 2);  // the name's terminator is missing: it runs to the end
    // Any byte but zero will do: a zero here would end the name properly.
    m[modrec::kLibraryName + 1] = 'y';
    t.chain = m;
    Builder b;
    b.add_pivots();
    b.add(t);
    std::vector<uint8_t> f = b.build();
    // Guards the setup: bytes after the record could supply the missing terminator, and the test
    // would no longer reach the end of the file.
    ASSERT_EQ(f.back(), 'y') << "the record ends the file";
    // Loading succeeds because the record is first read when a session on 12 binds the table.
    ASSERT_EQ(load(f), 0u);
    xsTXTStrSession *s = nullptr;
    EXPECT_EQ(open(s, 12), xskTXTErrBadTable);
}

TEST(SearchDirectories, OrderAndEmptyClsValue) {
    gwtest::TempDir dir;
    dir.write("registry",
              "[Software\\Vesko\\Components]\n"
              "\"LocalPath\"=sz:\"/opt/local\"\n"
              "\"networkpath\"=sz:\"/net/share/\"\n");
    ScopedEnv registry("VESKO_REGISTRY", dir.file("registry").c_str());
    ScopedEnv cls("VESKO_CLS", "");
    const std::vector<std::string> dirs = xs::search_directory_list();
    ASSERT_EQ(dirs.size(), 5u);
    // A missing final slash is added, while "/net/share/" keeps the one it has. The second value
    // is also found although its name is written in lower case.
    EXPECT_EQ(dirs[0], "/opt/local/");
    EXPECT_EQ(dirs[1], "/net/share/");
    EXPECT_EQ(dirs[2].back(), '/') << "the program's directory";
    EXPECT_EQ(dirs[3], "./");
    EXPECT_EQ(dirs[4], "/") << "an empty VESKO_CLS is still added";
}

TEST(SearchDirectories, WithoutRegistryValuesOrCls) {
    gwtest::TempDir dir;
    // The value sits under a subkey, which must not count as the Components key itself. That
    // leaves the program's directory and the current one.
    dir.write("registry", "[Software\\Vesko\\Components\\Other]\n\"LocalPath\"=sz:\"/elsewhere\"\n");
    ScopedEnv registry("VESKO_REGISTRY", dir.file("registry").c_str());
    ScopedEnv cls("VESKO_CLS", nullptr);
    const std::vector<std::string> dirs = xs::search_directory_list();
    ASSERT_EQ(dirs.size(), 2u);
    EXPECT_EQ(dirs[1], "./");
}

TEST(SearchDirectories, EscapedRegistryValueAndLongEntry) {
    gwtest::TempDir dir;
    const std::string longPath(300, 'a');
    // The key is in lower case and must still match. In the first value \" stands for a quote and
    // \x41 for the letter A. The second value is 301 characters long, a slash and 300 letters, so
    // it is dropped.
    dir.write("registry", "[software\\vesko\\components]\n"
                          "\"LocalPath\"=sz:\"/with \\\"quote\\\"\\x41\"\n"
                          "\"NetworkPath\"=sz:\"/" + longPath + "\"\n");
    ScopedEnv registry("VESKO_REGISTRY", dir.file("registry").c_str());
    ScopedEnv cls("VESKO_CLS", "/cls");
    const std::vector<std::string> dirs = xs::search_directory_list();
    ASSERT_EQ(dirs.size(), 4u) << "an entry over 260 characters is left out";
    EXPECT_EQ(dirs[0], "/with \"quote\"A/");
    EXPECT_EQ(dirs[3], "/cls/");
}

}  // namespace
}  // namespace tlbtest
