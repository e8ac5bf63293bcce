// Library start-up for the graph tests: the hidden text reports are compiled into
// report windows, which need the string table and the window classes.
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
