// Library start-up for the OLE tests: report windows need the string table
// and the window classes.
#include <gtest/gtest.h>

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
