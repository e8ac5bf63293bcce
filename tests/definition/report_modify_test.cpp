// Modify of the report's own attributes: accepted and refused values, the
// answer of Describe afterwards, and the written source compiling back to
// the same settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/report_workers.h"

#include "definition/describe_entry.h"
#include "core/instance.h"
#include "platform/shr/pool.h"
#include "request_text.h"
#include "syntax_fixture.h"

namespace {

const std::u16string kReport = u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n" + kOneColumnTable +
                               u"group(level=1 header.height=10 trailer.height=12 by=(\"a\"))\n";

TEST(ReportModify, AttributesAcceptedRefusedAndWrittenBack) {
    struct Case {
        const char16_t* request;
        bool accepted;
        const char16_t* attribute;  // asked of the report afterwards
        const char* answer;
        bool written;  // the compiled written source answers the same
    } cases[] = {
        {u"color=255", true, u"color", "255", true},
        {u"color='300'", true, u"color", "300", true},  // a quoted integer
        {u"color=blue", false, u"color", "1073741824", true},
        {u"color", false, u"color", "1073741824", true},  // no "="
        {u"processing=1", true, u"processing", "1", true},
        {u"processing=12", true, u"processing", "0", true},  // ignored, success
        {u"print.margin.left=50", true, u"print.margin.left", "50", true},
        {u"print.margin.left=x", false, u"print.margin.left", "0", true},
        {u"print.orientation=2", true, u"print.orientation", "2", true},
        {u"print.orientation=7", false, u"print.orientation", "0", true},
        {u"print.copies=3", true, u"print.copies", "3", true},
        {u"print.copies=0", true, u"print.copies", "1", true},
        {u"print.copies=-1", true, u"print.copies", "1", true},
        {u"print.columns=2", true, u"print.columns", "2", true},
        {u"print.page.rangeinclude=2", true, u"print.page.rangeinclude", "2", true},
        {u"print.page.rangeinclude=3", false, u"print.page.rangeinclude", "0", true},
        {u"timer_interval=0", true, u"timer_interval", "60000", true},
        {u"timer_interval=120000", true, u"timer_interval", "120000", true},
        {u"zoom=150", true, u"zoom", "150", false},
        {u"zoom=0", true, u"zoom", "100", true},
        {u"zoom=40000", true, u"zoom", "100", true},
        // A 16-bit setting refuses what it cannot hold rather than wrap.
        {u"font.bias=40000", false, u"font.bias", "0", true},
        {u"font.bias=-3", true, u"font.bias", "-3", true},
        {u"print.prompt=yes", true, u"print.prompt", "yes", true},
        {u"print.prompt='true'", true, u"print.prompt", "yes", true},
        {u"print.prompt=maybe", true, u"print.prompt", "no", true},
        {u"print.collate=no", true, u"print.collate", "no", true},
        {u"grid.columnmove=no", true, u"grid.columnmove", "no", true},
        {u"readonly=yes", true, u"readonly", "yes", false},
        {u"message.title='Hi there'", true, u"message.title", "Hi there", true},
        {u"message.title=5", false, u"message.title", "?", true},
        {u"print.documentname='Doc'", true, u"print.documentname", "Doc", true},
        {u"print.preview=yes", true, u"print.preview", "yes", true},
        {u"print.preview=no", true, u"print.preview", "no", true},
        {u"printer=''", true, u"print.canusedefaultprinter", "yes", true},
        // Kept as the report always did it: a missing printer name fails and
        // still lets the report use the default printer.
        {u"printer=5", false, u"print.canusedefaultprinter", "yes", true},
        {u"print.canusedefaultprinter=yes", true, u"print.canusedefaultprinter", "no", true},
        {u"label.shape=oval", true, u"label.shape", "oval", false},
        {u"label.shape=square", false, u"label.shape", "roundrectangle", true},
        {u"richtext.wordwrap=yes", true, u"color", "1073741824", true},  // no effect outside rich text
        {u"detail.height=40", true, u"detail.height", "40", true},
        {u"header.1.height=15", true, u"header.1.height", "15", true},
        {u"trailer.1.height=16", true, u"trailer.1.height", "16", true},
        {u"header.2.height=15", false, u"header.1.height", "10", true},
        {u"storagepagesize=medium", true, u"storagepagesize", "medium", false},
        {u"storagepagesize='large'", true, u"storagepagesize", "large", false},
        {u"storagepagesize=huge", false, u"storagepagesize", "default", false},
        // Not taken yet: refused, nothing changed.
        {u"querymode=yes", false, u"querymode", "no", true},
        {u"nosuch=1", false, u"color", "1073741824", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        Compiled report(kReport);
        ASSERT_TRUE(report.ok()) << report.Error();
        std::string error = Modify(report.instance, u"lorvantine." + std::u16string(c.request));
        EXPECT_EQ(error.empty(), c.accepted) << error;
        EXPECT_EQ(report.Describe(c.attribute), c.answer);
        Compiled again(report.Syntax());
        ASSERT_TRUE(again.ok()) << again.Error() << "\n" << text16::ToUtf8(report.Syntax());
        if (c.written) {
            EXPECT_EQ(again.Describe(c.attribute), c.answer);
        }
    }
}

TEST(ReportModify, RequestsThroughTheReportPrefixInOneCall) {
    Compiled report(kReport);
    ASSERT_TRUE(report.ok()) << report.Error();
    // A failing request stops the call; what ran before it stays changed.
    EXPECT_EQ(Modify(report.instance, u"lorvantine.color=7 lorvantine.print.orientation=9"),
              "Line 1  Column 49: incorrect syntax.");
    EXPECT_EQ(report.Describe(u"color"), "7");
    EXPECT_EQ(Modify(report.instance, u"lorvantine.print.margin.top=30 lorvantine.pointer='Cross!'"), "");
    EXPECT_EQ(report.Describe(u"print.margin.top"), "30");
    EXPECT_EQ(report.Describe(u"pointer"), "\"Cross!\"");
    Compiled again(report.Syntax());
    ASSERT_TRUE(again.ok()) << again.Error();
    EXPECT_EQ(again.Describe(u"pointer"), "\"Cross!\"");
    EXPECT_FALSE(report.instance->Flag2(lxFlag2ModifyRunning));
}

TEST(ReportModify, CrosstabStaticModeSyntaxModifiedAndLayoutSize) {
    Compiled report(kReport);
    ASSERT_TRUE(report.ok()) << report.Error();
    LXInstance* in = report.instance;
    // Static mode belongs to a report over a crosstab's source.
    EXPECT_NE(Modify(in, u"lorvantine.crosstab.staticmode=yes"), "");
    EXPECT_FALSE(in->Flag3(lxFlag3CrosstabStatic));
    Compiled source(kReport);
    ASSERT_TRUE(source.ok());
    in->crosstabSource = source.instance;
    // The request after it is not run: the crosstab is made again first.
    EXPECT_EQ(Modify(in, u"lorvantine.crosstab.staticmode=yes lorvantine.color=5"), "");
    EXPECT_TRUE(in->Flag3(lxFlag3CrosstabStatic));
    EXPECT_EQ(report.Describe(u"color"), "1073741824");
    EXPECT_EQ(Modify(in, u"lorvantine.crosstab.staticmode=no"), "");
    EXPECT_FALSE(in->Flag3(lxFlag3CrosstabStatic));
    in->crosstabSource = nullptr;

    EXPECT_EQ(Modify(in, u"lorvantine.syntax.modified=yes"), "");
    EXPECT_EQ(in->syntaxModified, 1);
    EXPECT_FALSE(in->Flag2(lxFlag2ModifyRunning));

    // The layout size of a report without a window; values it cannot hold
    // succeed and change nothing.
    EXPECT_EQ(Modify(in, u"lorvantine.datastorewidth=640 lorvantine.datastoreheight=480"), "");
    EXPECT_EQ(in->clientWidth, 640);
    EXPECT_EQ(in->clientHeight, 480);
    EXPECT_EQ(Modify(in, u"lorvantine.datastorewidth=-1 lorvantine.datastoreheight=99999"), "");
    EXPECT_EQ(in->clientWidth, 640);
    EXPECT_EQ(in->clientHeight, 480);
}

// The scroll worker and the object selection as the report Modify calls
// them, recorded.
class ScrollRecorder : public ReportWorkers {
public:
    struct Call {
        std::string what;
        int position;
        int code;
    };
    std::vector<Call> calls;
    int selectionAnswer = 1;
    std::u16string selectionText;

    void OnHScroll(LXInstance*, HWND, int position, int code) override { calls.push_back({"h", position, code}); }
    void OnVScroll(LXInstance*, HWND, int position, int code) override { calls.push_back({"v", position, code}); }
    void ComputeRowLayout(LXInstance*, bool) override { calls.push_back({"layout", 0, 0}); }
    void SetHorizontalSplit(LXInstance*, int position) override { calls.push_back({"split", position, 0}); }
    int SetSelectionList(LXInstance*, const char16_t* text) override {
        calls.push_back({"select", 0, 0});
        selectionText = text;
        return selectionAnswer;
    }
};

class WorkersInstalled {
public:
    explicit WorkersInstalled(ReportWorkers* workers) : previous_(SetReportWorkers(workers)) {}
    ~WorkersInstalled() { SetReportWorkers(previous_); }

private:
    ReportWorkers* previous_;
};

TEST(ReportModify, ScrollPositionsSplitAndSelectionThroughTheWorkers) {
    struct Case {
        const char16_t* request;
        uint32_t creationStyle;
        bool pagesOutOfDate;
        bool accepted;
        std::vector<std::string> calls;  // "what:position:code"
    } cases[] = {
        {u"horizontalscrollposition=40", 0, false, true, {"h:40:1000"}},
        {u"horizontalscrollposition=-5", 0, false, true, {"h:0:1000"}},
        // A position past 16 bits that reads negative scrolls to 0.
        {u"horizontalscrollposition=40000", 0, false, true, {"h:0:1000"}},
        // Nothing is scrolled; the word left unread fails the request.
        {u"horizontalscrollposition=far", 0, false, false, {}},
        {u"verticalscrollposition=25", 0, false, true, {"v:25:1000"}},
        {u"verticalscrollposition=-1", 0, false, true, {"v:0:1000"}},
        {u"verticalscrollposition=25", 0, true, true, {"layout:0:0", "v:25:1000"}},
        // The second pane and the split belong to a split-pane report only.
        {u"horizontalscrollposition2=30", 0, false, true, {}},
        {u"horizontalscrollposition2=30", 1, false, true, {"h:30:1000"}},
        {u"horizontalscrollsplit=120", 0, false, true, {}},
        {u"horizontalscrollsplit=120", 1, false, true, {"split:120:0"}},
        {u"selected='1/2/a'", 0, false, true, {"select:0:0"}},
        {u"selected=5", 0, false, false, {}},  // not a text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request, c.request + std::char_traits<char16_t>::length(c.request)));
        Compiled report(kReport);
        ASSERT_TRUE(report.ok()) << report.Error();
        report.instance->creationStyle = c.creationStyle;
        report.instance->SetFlag2(lxFlag2PagesOutOfDate, c.pagesOutOfDate);
        ScrollRecorder recorder;
        WorkersInstalled installed(&recorder);
        EXPECT_EQ(Modify(report.instance, u"lorvantine." + std::u16string(c.request)) == "", c.accepted);
        std::vector<std::string> seen;
        for (const auto& call : recorder.calls) {
            seen.push_back(call.what + ":" + std::to_string(call.position) + ":" + std::to_string(call.code));
        }
        EXPECT_EQ(seen, c.calls);
        // Redraw is held off only while the rows are laid out.
        EXPECT_FALSE(report.instance->Flag2(lxFlag2RedrawOff));
    }
    // The selection text reaches the selection list; a refused text fails.
    Compiled report(kReport);
    ASSERT_TRUE(report.ok());
    ScrollRecorder recorder;
    WorkersInstalled installed(&recorder);
    EXPECT_EQ(Modify(report.instance, u"lorvantine.selected='2/4/a;6/6/a'"), "");
    EXPECT_EQ(recorder.selectionText, u"2/4/a;6/6/a");
    recorder.selectionAnswer = 0;
    EXPECT_NE(Modify(report.instance, u"lorvantine.selected='2/x'"), "");
    // The built-in selection list refuses a row the report does not have
    // (this one has no rows).
    SetReportWorkers(nullptr);
    EXPECT_NE(Modify(report.instance, u"lorvantine.selected='1/1/a'"), "");
    SetReportWorkers(&recorder);
}

}  // namespace

namespace {

// The scroll positions answer in report units, as Modify takes them.
TEST(ReportDescribe, ScrollPositionsInReportUnits) {
    for (const char* units : {"1", "2"}) {
        SCOPED_TRACE(units);
        Compiled report(u"release 10;\nlorvantine(units=" + std::u16string(units, units + 1) +
                        u" processing=0)\ndetail(height=20)\n" + kOneColumnTable);
        ASSERT_TRUE(report.ok()) << report.Error();
        LXInstance* in = report.instance;
        in->pixelsPerInchX = in->pixelsPerInchY = 96;
        in->screenPixelsPerInchX = in->screenPixelsPerInchY = 96;
        in->vScrollPosition = 48;
        in->hScrollPosition = 48;
        const std::string expected = units[0] == '1' ? "48" : "500";  // 48 pixels are half an inch
        EXPECT_EQ(Describe(in, u"lorvantine.verticalscrollposition"), expected);
        EXPECT_EQ(Describe(in, u"lorvantine.horizontalscrollposition"), expected);
    }
}

}  // namespace
