// Makes the groupware runtime stand-in (tests/fixtures/ntollis.c) the one
// the platform layer finds: once loaded by path, a later dlopen of the bare
// name "ntollis.so" resolves to it through its soname.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

inline void *load_groupware_fixture() {
    const char *dir = getenv("GW_TEST_FIXTURES");
    if (!dir) {
        ADD_FAILURE() << "GW_TEST_FIXTURES is not set";
        return nullptr;
    }
    const std::string path = std::string(dir) + "/ntollis.so";
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
    return handle;
}
