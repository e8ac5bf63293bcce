// Modify of the report's own attributes: accepted and refused values, the
// answer of Describe afterwards, and the written source compiling back to
// the same settings.
#include <gtest/gtest.h>

#include <string>

#include "host/describe_entry.h"
#include "host/instance.h"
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

}  // namespace
