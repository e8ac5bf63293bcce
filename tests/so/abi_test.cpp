// The library's version and ABI number as a host meets them: the header's
// version is what the library answers, its ABI number is the one in the
// library's soname, and the structs a host and the library share have the
// sizes that ABI number was given with. A struct that grows or shrinks
// (lvWebAnswer gaining fields, say) makes a host built against the older
// header read or write past it: such a change raises LV_SOVERSION and the
// version in include/lorvantine.h, and the new sizes are written here.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "lorvantine.h"

namespace {

TEST(Abi, TheHeadersVersionIsTheLibrarysAndItsSoname) {
    void* library = dlopen(LV_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto version = reinterpret_cast<decltype(&lvLibraryVersion)>(dlsym(library, "lvLibraryVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version()), std::to_string(LV_VERSION_MAJOR) + "." + std::to_string(LV_VERSION_MINOR) +
                                          "." + std::to_string(LV_VERSION_PATCH));
    dlclose(library);
    EXPECT_EQ(std::string(LV_LIBRARY_SONAME), "liblorvantine.so." + std::to_string(LV_SOVERSION));
}

TEST(Abi, SharedStructsKeepTheSizesOfTheirAbiNumber) {
    ASSERT_EQ(LV_SOVERSION, 1) << "a new ABI number: write the sizes of its structs below";
    struct Size {
        const char* name;
        size_t size;
        size_t given;  // with ABI 1 (version 0.2.0), 64-bit
    };
    const Size sizes[] = {
        {"lvControlClassInfo", sizeof(lvControlClassInfo), 40},
        {"lvDateTime", sizeof(lvDateTime), 12},
        {"lvDecimal", sizeof(lvDecimal), 16},
        {"lvDescriptionEntry", sizeof(lvDescriptionEntry), 56},
        {"lvGraphValue", sizeof(lvGraphValue), 16},
        {"lvHostTransaction", sizeof(lvHostTransaction), 616},
        {"lvImportRequest", sizeof(lvImportRequest), 32},
        {"lvRect", sizeof(lvRect), 16},
        {"lvResultSetDescription", sizeof(lvResultSetDescription), 16},
        {"lvSelectArgument", sizeof(lvSelectArgument), 16},
        {"lvSelectArgumentList", sizeof(lvSelectArgumentList), 16},
        {"lvTextLayout", sizeof(lvTextLayout), 32},
        {"lvTextList", sizeof(lvTextList), 16},
        {"lvViewFileChoice", sizeof(lvViewFileChoice), 24},
        {"lvViewFileRequest", sizeof(lvViewFileRequest), 80},
        {"lvViewPrintChoice", sizeof(lvViewPrintChoice), 4660},
        {"lvWebAnswer", sizeof(lvWebAnswer), 48},
        {"lvWebRequest", sizeof(lvWebRequest), 56},
    };
    for (const Size& s : sizes)
        EXPECT_EQ(s.size, s.given) << s.name << " changed: raise LV_SOVERSION and the version";
}

}  // namespace
