// Which column objects the Tab key reaches in a report window: only those of
// the detail band of a plain report; none of a label report or of a report
// made as another report's child. A column kept out of the tab order at run
// time still declares its tab sequence: Describe, the written syntax and the
// definition image give it back, and a Modify of it changes only what it
// declares.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "control/report_window.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/definition_image.h"
#include "definition/describe_entry.h"
#include "definition/report_syntax.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvTabStopsTestOwner";

// Column b shows in the header band with the lowest tab sequence; a and c
// are the detail band's tab stops.
std::u16string TabReport(int processing) {
    std::string s = "release 10;\nlorvantine(units=1 processing=" + std::to_string(processing) +
                    ")\nheader(height=20)\ndetail(height=20)\n"
                    "table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=char(10) name=b dbname=\"t.b\") "
                    "column=(type=char(10) name=c dbname=\"t.c\"))\n"
                    "column(band=header id=2 x=\"2\" y=\"2\" width=\"40\" height=\"16\" name=b tabsequence=5)\n"
                    "column(band=detail id=1 x=\"2\" y=\"2\" width=\"40\" height=\"16\" name=a tabsequence=10)\n"
                    "column(band=detail id=3 x=\"50\" y=\"2\" width=\"40\" height=\"16\" name=c tabsequence=20)\n"
                    "data(\"a1\", \"b1\", \"c1\", \"a2\", \"b2\", \"c2\", \"a3\", \"b3\", \"c3\")\n";
    return text16::FromUtf8(s);
}

// The tab sequence the written syntax gives column object b.
std::string DeclaredOrderOfB(const std::u16string& syntax) {
    std::smatch m;
    std::string text = text16::ToUtf8(syntax);
    return std::regex_search(text, m, std::regex("column\\(name=b [^\\n]* tabsequence=([0-9]+)")) ? m[1].str() : "none";
}

class TabStopsTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
    }
    void Open(const std::u16string& source, DWORD style = 0) {
        char16_t error[256] = {};
        in_ = lxCompile(source.c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200,
                                        owner_.window, reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        lvPumpMessages();
        SendMessageW(window_, LXM_SCROLLTOROW, 0, 1);
    }
    // "row/column" of the current item after each Tab (1-based row, column id).
    std::string Walk(int tabs) {
        std::string out;
        for (int i = 0; i < tabs; ++i) {
            SendMessageW(window_, WM_KEYDOWN, WPARAM(VK_TAB), 0);
            out += (i > 0 ? " " : "") + std::to_string(in_->tableData->currentRow + 1) + "/" +
                   std::to_string(in_->tableData->currentColumn);
        }
        return out;
    }
    std::string Describe(const char16_t* request) {
        char16_t* text = DescribeInstance(in_, request);
        std::string out = text != nullptr ? text16::ToUtf8(text) : "<null>";
        if (text != nullptr) shPoolFree(in_->pool, text);
        return out;
    }

    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

// The header band's column is never reached, however low its tab sequence;
// a label report and a child report take no tabs at all.
TEST_F(TabStopsTest, TabReachesOnlyTheDetailBandsColumnsOfAPlainReport) {
    struct Case {
        const char* name;
        int processing;
        DWORD style;
        const char* walk;
    } cases[] = {
        {"plain report", 0, 0, "1/1 1/3 2/1 2/3"},
        {"label report", 2, 0, "0/0 0/0 0/0 0/0"},
        {"child of another report", 0, 0x10, "1/0 1/0 1/0 1/0"},
    };
    for (const Case& c : cases) {
        Open(TabReport(c.processing), c.style);
        EXPECT_EQ(Walk(4), c.walk) << c.name;
        EXPECT_EQ(Describe(u"b.tabsequence a.tabsequence c.tabsequence"), "5\n10\n20") << c.name;
        TearDown();
        window_ = nullptr;
        in_ = nullptr;
    }
}

// What the run time keeps out is still declared: the syntax written, the
// definition image read back, and a Modify that changes the declaration
// without making a tab stop of the column.
TEST_F(TabStopsTest, AColumnKeptOutOfTheTabOrderKeepsTheOrderItDeclared) {
    Open(TabReport(0));
    EXPECT_EQ(DeclaredOrderOfB(WriteReportSyntax(in_)), "5");

    std::vector<uint8_t> image = WriteDefinitionImage(in_);
    ASSERT_FALSE(image.empty());
    LXInstance* again = ReadDefinitionImage(image.data(), image.size());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DeclaredOrderOfB(WriteReportSyntax(again)), "5");
    lxDestroyInstance(again);

    char16_t* error = ModifyInstance(in_, u"b.tabsequence=1");
    EXPECT_EQ(error, nullptr);
    if (error != nullptr) shPoolFree(in_->pool, error);
    EXPECT_EQ(Describe(u"b.tabsequence"), "1");
    EXPECT_EQ(Walk(3), "1/1 1/3 2/1");
    EXPECT_EQ(DeclaredOrderOfB(WriteReportSyntax(in_)), "1");
}

}  // namespace
