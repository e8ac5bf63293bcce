/*
 * Brackets the whole test run with the library's process attach and detach, passing the address of
 * a private static byte as the module handle.
 */
#include "host_env.h"

#include <gtest/gtest.h>

#include "core/library.h"
#include "host/startup.h"

namespace {

char moduleAnchor;

class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { OnProcessAttach(TestModule()); }
    void TearDown() override { OnProcessDetach(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

}  // namespace

HINSTANCE TestModule() {
    return reinterpret_cast<HINSTANCE>(&moduleAnchor);
}
