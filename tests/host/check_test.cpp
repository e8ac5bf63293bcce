// The check entry of the command-line host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/host_api.h"

namespace {

int Check(const std::string& source, std::string* message) {
    char buffer[300];
    int id = lvCheckSource(source.data(), source.size(), buffer, sizeof buffer);
    *message = buffer;
    return id;
}

TEST(CheckSource, CompiledRefusedAndSyntax) {
    std::string message;
    EXPECT_EQ(Check("\xEF\xBB\xBFrelease 10.5;\ntable(column=(type=long dbname=\"t.a\"))", &message), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(Check("release 11;", &message), 104);
    EXPECT_EQ(message, "Lorvantine syntax has incorrect release number.");
    EXPECT_EQ(Check("", &message), 104);
    EXPECT_EQ(Check("release 10.5;\n  detail(", &message), 93);
    EXPECT_EQ(message, "Line 2  Column 10: incorrect syntax.");  // the end of the text
}

TEST(CheckSource, MessageIsCutToTheBuffer) {
    char small[8];
    EXPECT_EQ(lvCheckSource("release 3.5;", 12, small, sizeof small), 104);
    EXPECT_EQ(std::strlen(small), 7u);
    EXPECT_EQ(lvCheckSource("release 3.5;", 12, nullptr, 0), 104);
}

}  // namespace
