// Library start-up for the web tests: compiles need the string table and
// the screen device context.
#include <gtest/gtest.h>

#include "core/library.h"
#include "host/startup.h"

namespace {

char moduleAnchor;

class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { OnProcessAttach(reinterpret_cast<HINSTANCE>(&moduleAnchor)); }
    void TearDown() override { OnProcessDetach(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

}  // namespace
