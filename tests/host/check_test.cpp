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

std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
}

// Sources that must be read whole or refused where they go wrong: positions
// past 32767 stay whole, UTF-16 with its byte-order mark is read, text after
// a NUL is refused at the NUL, a by-list may not end in a comma.
TEST(CheckSource, PositionsEncodingsAndRefusals) {
    const std::string good = "release 10;\ndetail(height=20)\ntable(column=(type=long name=a dbname=\"t.a\"))\n";
    std::string manyLines = "release 10;\n" + std::string(40000, '\n') + "detail(height=x)";
    std::string longLine = "release 10;\n" + std::string(40000, ' ') + "detail(height=x)";
    std::string nul = good;
    nul.insert(nul.find("table"), std::string("\0", 1));
    struct Case {
        const char* name;
        std::string source;
        int id;
        int line;
        int column;
    } cases[] = {
        {"line 40002", manyLines, 93, 40002, 15},  // used to be "Line -25534"
        {"column 40015", longLine, 93, 2, 40015},
        {"UTF-16LE", Utf16(good, false), 0, 0, 0},
        {"UTF-16BE", Utf16(good, true), 0, 0, 0},
        {"UTF-16LE refused where it goes wrong", Utf16("release 10;\ndetail(x=1)", false), 93, 2, 8},
        {"NUL before the table", nul, 93, 3, 1},
        {"NUL in UTF-16", Utf16(nul, false), 93, 3, 1},
        {"by list ending in a comma", good + "group(level=1 by=(1,))", 93, 4, 21},
        {"by list starting with a comma", good + "group(level=1 by=(,1))", 93, 4, 19},
        {"by list with an empty item", good + "group(level=1 by=(1,,1))", 93, 4, 21},
        {"by list of one", good + "group(level=1 by=(1))", 0, 0, 0},
        {"by list of a negative number", good + "group(level=1 by=(-1))", 93, 4, 20},
        {"by list of two", good + "group(level=1 by=(1, \"a + 1\"))", 0, 0, 0},
    };
    for (const Case& c : cases) {
        char message[300];
        int line = -1;
        int column = -1;
        int id = lvCheckSourceAt(c.source.data(), c.source.size(), message, sizeof message, &line, &column);
        EXPECT_EQ(id, c.id) << c.name << ": " << message;
        EXPECT_EQ(line, c.line) << c.name;
        EXPECT_EQ(column, c.column) << c.name;
        if (c.id == 93) {
            // The place once, then what was wrong where the compiler knows.
            std::string want = "Line " + std::to_string(c.line) + "  Column " + std::to_string(c.column) +
                               ": incorrect syntax";
            EXPECT_TRUE(std::string(message).starts_with(want)) << c.name << ": " << message;
            EXPECT_TRUE(std::string(message).ends_with(".")) << c.name << ": " << message;
        }
    }
}

// An attribute value that does not compile as its attribute takes it would
// stay a constant (an expression without its constant part and "~t" is 0):
// the check refuses it at the value with the compiler's message; the
// constant~texpression form, values that are always expressions and plain
// numbers pass.
TEST(CheckSource, ValuesThatStayConstantsAreRefusedWhereTheyAre) {
    const std::string head =
        "release 10;\ndetail(height=20)\ntable(column=(type=long name=qty dbname=\"t.qty\"))\n";
    const std::string box = " x=\"1\" y=\"1\" height=\"16\" width=\"60\")";
    struct Case {
        const char* name;
        std::string line;  // the fourth line of the source
        int id;
        int column;
    } cases[] = {
        {"colour without its constant", "column(band=detail id=1 color=\"if(qty > 5, 255, 0)\"" + box, 25, 31},
        {"visible without its constant", "text(band=detail text=\"x\" visible=\"if(qty>5,1,0)\"" + box, 25, 35},
        {"band colour", "summary(height=20 color=\"if(qty > 5, 255, 0)\")", 25, 25},
        {"expression after ~t that does not compile", "column(band=detail id=1 color=\"0~tqty +\"" + box, 17, 31},
        {"constant and expression", "column(band=detail id=1 color=\"0~tif(qty > 5, 255, 0)\"" + box, 0, 0},
        {"a plain number", "column(band=detail id=1 color=\"255\"" + box, 0, 0},
        {"a computed field is an expression", "compute(band=detail expression=\"if(qty > 5, 1, 0)\"" + box, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string source = head + c.line + "\n";
        char message[400];
        int line = -1;
        int column = -1;
        int id = lvCheckSourceAt(source.data(), source.size(), message, sizeof message, &line, &column);
        EXPECT_EQ(id, c.id) << c.name << ": " << message;
        if (c.id == 0) continue;
        EXPECT_EQ(line, 4) << c.name;
        EXPECT_EQ(column, c.column) << c.name;
        EXPECT_NE(std::string(message).find("does not compile"), std::string::npos) << c.name << ": " << message;
        // The value as it is written in the source.
        const size_t at = size_t(c.column);
        const std::string written = c.line.substr(at, c.line.find('"', at) - at);
        EXPECT_NE(std::string(message).find("\"" + written + "\""), std::string::npos) << c.name << ": " << message;
    }
}

TEST(CheckSource, MessageIsCutToTheBuffer) {
    char small[8];
    EXPECT_EQ(lvCheckSource("release 3.5;", 12, small, sizeof small), 104);
    EXPECT_EQ(std::strlen(small), 7u);
    EXPECT_EQ(lvCheckSource("release 3.5;", 12, nullptr, 0), 104);
}

}  // namespace
