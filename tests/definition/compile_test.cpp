// lxCompile: the release line, the export lines, refusals and the instance
// it hands back.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "data/data_services.h"
#include "data/table_data.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/paint.h"

namespace {

// The one message for every refusal at the release line. Tests compare against it to tell such a
// refusal from a syntax error further on.
const std::u16string kBadRelease = u"Lorvantine syntax has incorrect release number.";
// The one element every report needs.
const std::u16string kTable = u" table(column=(type=long dbname=\"t.a\"))";

// Holds either an instance or an error text. The caller owns the instance and has to destroy it.
struct Outcome {
    LXInstance* instance;
    std::u16string error;
};

Outcome Compile(const std::u16string& source, LXHostContext* host = nullptr) {
    char16_t error[256];
    // The buffer starts as "#", so a refusal that writes nothing shows up as "#" and cannot pass
    // for an empty message.
    error[0] = u'#';
    error[1] = 0;
    LXInstance* instance = lxCompile(source.c_str(), error, host, 0);
    return {instance, instance ? std::u16string() : std::u16string(error)};
}

class CompileTest : public ::testing::Test {
protected:
    // The recorded message boxes are shared by all tests, so they are cleared before and after
    // each one. Otherwise a box from one test would be counted in the next.
    void SetUp() override { lvResetUi(); }
    void TearDown() override { lvResetUi(); }
};

struct ReleaseCase {
    const char16_t* source;
    bool accepted;
};

class ReleaseLine : public CompileTest, public ::testing::WithParamInterface<ReleaseCase> {};

// The number is compared by value and not by its spelling, so 7.0 and 10.50 pass as 7 and 10.5. A
// half is taken only with 10, so 9.5 is refused.
TEST_P(ReleaseLine, AcceptsTwoToTenAndTenPointFive) {
    const ReleaseCase& c = GetParam();
    // The table makes every accepted source a whole report, so a refusal can only come from the
    // release line. Its leading space keeps it apart from a source such as "release 10.5", which
    // ends without a semicolon.
    Outcome r = Compile(c.source + kTable);
    if (c.accepted) {
        ASSERT_NE(r.instance, nullptr) << text16::ToUtf8(c.source);
        lxDestroyInstance(r.instance);
    } else {
        EXPECT_EQ(r.instance, nullptr) << text16::ToUtf8(c.source);
        EXPECT_EQ(r.error, kBadRelease) << text16::ToUtf8(c.source);
    }
    EXPECT_TRUE(lvUiEvents().empty());
}

// The cases are named by their index, since the sources hold spaces and signs that a test name may
// not have.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ReleaseLine,
    ::testing::Values(ReleaseCase{u"release 10.5;", true}, ReleaseCase{u"release 7;", true},
                      ReleaseCase{u"release 2;", true}, ReleaseCase{u"release 10;", true},
                      ReleaseCase{u"  RELEASE 10.50 ;\r\n", true}, ReleaseCase{u"Release 7.0;", true},
                      ReleaseCase{u"release 10.6;", false}, ReleaseCase{u"release 11;", false},
                      ReleaseCase{u"release 9.5;", false}, ReleaseCase{u"release 1;", false},
                      ReleaseCase{u"release 0;", false}, ReleaseCase{u"release -7;", false},
                      ReleaseCase{u"release 10.5", false}, ReleaseCase{u"release 10.5:", false},
                      ReleaseCase{u"release ;", false}, ReleaseCase{u"release \"10.5\";", false},
                      ReleaseCase{u"release 10.5d;", false}, ReleaseCase{u"release 99999999999999999999;", false},
                      ReleaseCase{u"version 10.5;", false}, ReleaseCase{u"table(column=(type=long))", false},
                      ReleaseCase{u" \n\t", false}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return "case" + std::to_string(info.index); });

// An export line is skipped up to its line feed without being read as syntax, so the parenthesis
// and semicolon in the second one do no harm. A carriage return before the line feed is skipped
// with it.
TEST_F(CompileTest, ExportLinesBeforeTheReleaseLineAreSkipped) {
    Outcome r = Compile(u"$QVExport first line\n$QVExport second ( ; line\r\nrelease 10.5;\n" + kTable);
    ASSERT_NE(r.instance, nullptr);
    lxDestroyInstance(r.instance);
}

TEST_F(CompileTest, ByteOrderMarkOfAWideTextIsSkipped) {
    Outcome r = Compile(u"\uFEFFrelease 10.5;\n" + kTable);
    ASSERT_NE(r.instance, nullptr) << text16::ToUtf8(r.error);
    lxDestroyInstance(r.instance);
    // The mark is dropped before the export lines are looked for, so $QVExport still counts as the
    // start of the text.
    Outcome exported = Compile(u"\uFEFF$QVExport x\nrelease 10.5;\n" + kTable);
    ASSERT_NE(exported.instance, nullptr) << text16::ToUtf8(exported.error);
    lxDestroyInstance(exported.instance);
    EXPECT_EQ(Compile(u"\uFEFF\uFEFFrelease 10.5;" + kTable).error, kBadRelease);  // one mark only
}

// An export line ends only at a line feed. Without one the skip never reaches a release line, and
// the source is refused as if that line were wrong.
TEST_F(CompileTest, ExportLineWithoutLineFeedIsRefused) {
    EXPECT_EQ(Compile(u"$QVExport only").error, kBadRelease);
    EXPECT_EQ(Compile(u"$QVExport a\n$QVExport b").error, kBadRelease);
}

// Once the marker is not recognised, the first line is read as the release line and fails there.
// The sources need no table, because this refusal comes first.
TEST_F(CompileTest, ExportMarkerIsCaseSensitiveAndOnlyLeading) {
    EXPECT_EQ(Compile(u"$qvexport x\nrelease 10.5;").error, kBadRelease);
    EXPECT_EQ(Compile(u" $QVExport x\nrelease 10.5;").error, kBadRelease);
}

TEST_F(CompileTest, ReportWithoutTableIsRefusedAtTheEndOfTheText) {
    Outcome r = Compile(u"release 10.5;\nsummary(height=4)\n");
    EXPECT_EQ(r.instance, nullptr);
    EXPECT_EQ(r.error, u"Line 3  Column 1: incorrect syntax.");
}

// No source is not treated as a refusal: the result is null, the buffer is not written, and no box
// is shown even when there is no buffer to write to.
TEST_F(CompileTest, NullOrEmptySourceGivesNullSilently) {
    char16_t error[256] = u"untouched";
    EXPECT_EQ(lxCompile(nullptr, error, nullptr, 0), nullptr);
    EXPECT_EQ(lxCompile(u"", error, nullptr, 0), nullptr);
    EXPECT_EQ(lxCompile(u"", nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(std::u16string(error), u"untouched");
    EXPECT_TRUE(lvUiEvents().empty());
}

TEST_F(CompileTest, RefusalWithoutBufferIsShownInATaskModalWarning) {
    EXPECT_EQ(lxCompile(u"release 11;", nullptr, nullptr, 0), nullptr);
    ASSERT_EQ(lvUiEvents().size(), 1u);
    const lvUiEvent& e = lvUiEvents()[0];
    EXPECT_EQ(e.kind, lvUiEvent::MessageBoxShown);
    EXPECT_EQ(e.owner, nullptr);
    EXPECT_EQ(e.text, kBadRelease);
    EXPECT_EQ(e.caption, u"Lorvantine Error");
    // The icon is a number held in the bits 0xF0, so these are cut out and compared as a whole.
    // Task modal is a bit of its own and is tested by itself.
    EXPECT_EQ(e.type & 0xF0, UINT(MB_ICONWARNING));
    EXPECT_NE(e.type & MB_TASKMODAL, 0u);
}

// Covers both kinds of refusal, one at the release line and one in the syntax after it. With
// neither a buffer nor prompts, the null result is the only sign of failure.
TEST_F(CompileTest, RefusalWithoutPromptsShowsNothing) {
    LXHostContext host{1};
    EXPECT_EQ(lxCompile(u"release 11;", nullptr, &host, 0), nullptr);
    EXPECT_EQ(lxCompile(u"release 10.5; detail(", nullptr, &host, 0), nullptr);
    EXPECT_TRUE(lvUiEvents().empty());
}

// The host allows prompts here, yet the message goes to the buffer alone. A box is only for a
// caller that gave no buffer.
TEST_F(CompileTest, RefusalWithBufferShowsNothing) {
    LXHostContext host{0};
    EXPECT_EQ(Compile(u"release 12;", &host).error, kBadRelease);
    EXPECT_TRUE(lvUiEvents().empty());
}

// A grid-tree report lays out its grid columns while it compiles; a source
// refused after that point frees them with the rest (LeakSanitizer's runs
// name what stays).
TEST_F(CompileTest, RefusedGridTreeReportFreesItsColumns) {
    // The two sources fail at different points: the first after a complete table, at an object
    // that is never closed, the second inside the table element itself. Nothing is returned, so
    // the compile has to free what it made.
    for (const char16_t* source :
         {u"release 10; lorvantine(processing=9) detail(height=8) table(column=(type=long dbname=\"a\")) x(",
          u"release 10; lorvantine(processing=9) table(column=(type=time dbname=\"a\") unbound=1 \"yes\")"}) {
        EXPECT_EQ(Compile(source).instance, nullptr);
    }
}

TEST_F(CompileTest, InstanceAfterCompile) {
    LXHostContext host{0};
    Outcome r = Compile(u"release 10.5;" + kTable, &host);
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    EXPECT_TRUE(HasInstanceSignature(in));
    EXPECT_EQ(std::string(in->signature), "qlx");
    ASSERT_NE(in->pool, nullptr);
    EXPECT_EQ(in->blockOwner, nullptr);
    EXPECT_EQ(in->window, nullptr);
    EXPECT_EQ(in->backgroundColor, 0x40000000u);
    EXPECT_EQ(in->pendingColumn, -1);
    // The instance keeps the caller's pointer and makes no copy, so the host context must live as
    // long as the instance.
    EXPECT_EQ(in->hostContext, &host);
    EXPECT_EQ(in->rowsPerDetail, 1);
    EXPECT_EQ(in->nextObjectNumber, 1000);
    EXPECT_FALSE(in->NoUserPrompts());
    EXPECT_EQ(in->definitionNames, nullptr);
    ASSERT_NE(in->tableData, nullptr);  // the table element
    EXPECT_EQ(in->tableData->slotCount, 2);
    EXPECT_EQ(in->screenRenderer, nullptr);
    EXPECT_EQ(in->numberFormat, nullptr);

    // The screen as the screen device context measures it.
    HDC dc = GetDC(nullptr);
    // The expected sizes are measured here and not written as numbers, because they depend on the
    // screen the test runs on. The device context is released once they are compared.
    ASSERT_NE(dc, nullptr);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ(in->charHeight, tm.tmHeight);
    EXPECT_EQ(in->charWidth, tm.tmAveCharWidth);
    EXPECT_EQ(in->pixelsPerInchX, GetDeviceCaps(dc, LOGPIXELSX));
    EXPECT_EQ(in->screenPixelsPerInchX, in->pixelsPerInchX);
    EXPECT_EQ(in->pixelsPerInchY, GetDeviceCaps(dc, LOGPIXELSY));
    EXPECT_EQ(in->screenPixelsPerInchY, in->pixelsPerInchY);
    ReleaseDC(nullptr, dc);

    // The four default bands.
    ASSERT_NE(in->detailBand, nullptr);
    ASSERT_NE(in->footerBand, nullptr);
    ASSERT_NE(in->headerBands, nullptr);
    ASSERT_NE(in->summaryBand, nullptr);
    EXPECT_EQ(in->headerBands->next, nullptr);
    EXPECT_EQ(in->detailBand->default1, 1);
    EXPECT_EQ(in->summaryBand->default1, 1);
    EXPECT_EQ(in->footerBand->default1, 0);
    EXPECT_EQ(in->headerBands->default1, 0);
    // All four bands exist although the source names none of them, each with height 0. The
    // background and foreground bands are not made by default and stay null.
    for (BandDefinition* b : {in->detailBand, in->footerBand, in->headerBands, in->summaryBand}) {
        EXPECT_EQ(b->default2, 1);
        EXPECT_EQ(b->height, 0);
    }
    EXPECT_EQ(in->backgroundBand, nullptr);
    EXPECT_EQ(in->foregroundBand, nullptr);

    // The root, of the plain class for the tabular style, over those bands.
    ASSERT_NE(in->root, nullptr);
    // Compares the object's real class, so a class derived from LXLorvantine would fail here where
    // a cast would let it pass.
    EXPECT_EQ(typeid(*in->root), typeid(LXLorvantine));
    EXPECT_EQ(in->root->instance, in);
    EXPECT_EQ(in->root->reportOption, 1);
    EXPECT_EQ(in->root->FindBand(in->detailBand), in->root->detail);
    EXPECT_TRUE(in->root->detail->IsKind(lxBandDetail));
    EXPECT_TRUE(in->root->firstHeader->IsKind(lxBandHeader));
    EXPECT_EQ(in->root->foreground, nullptr);
    EXPECT_EQ(in->root->background, nullptr);

    // The compile owner is gone with everything in it.
    EXPECT_EQ(shPoolGetStats(in->pool).owners, 0u);

    // An instance counts as valid until it is destroyed. After that the test only hands the old
    // pointer to the check and reads nothing through it.
    EXPECT_TRUE(IsInstanceValid(in, nullptr));
    EXPECT_EQ(lxDestroyInstance(in), 1);
    EXPECT_FALSE(IsInstanceValid(in, nullptr));
}

// The value 5 has the low bit set, like the 1 that silences refusals. With 0 the flag stays clear,
// as the test of the finished instance checks.
TEST_F(CompileTest, HostAskingForNoPromptsSetsTheFlag) {
    LXHostContext host{5};
    Outcome r = Compile(u"release 10.5;" + kTable, &host);
    ASSERT_NE(r.instance, nullptr);
    EXPECT_TRUE(r.instance->NoUserPrompts());
    EXPECT_TRUE(r.instance->Flag3(0x80));
    lxDestroyInstance(r.instance);
}

// 0 tells the caller that nothing was destroyed; a real instance gives 1.
TEST_F(CompileTest, DestroyNullInstanceGivesZero) {
    EXPECT_EQ(lxDestroyInstance(nullptr), 0);
}

// Each instance has a pool of its own, so destroying the first must leave the second valid.
TEST_F(CompileTest, InstancesAreIndependent) {
    Outcome a = Compile(u"release 10.5;" + kTable);
    Outcome b = Compile(u"release 7;" + kTable);
    ASSERT_NE(a.instance, nullptr);
    ASSERT_NE(b.instance, nullptr);
    EXPECT_NE(a.instance->pool, b.instance->pool);
    lxDestroyInstance(a.instance);
    EXPECT_TRUE(IsInstanceValid(b.instance, nullptr));
    lxDestroyInstance(b.instance);
}

// Every allocation of a compile may fail: the compile gives null or a whole
// instance, never a crash, and (under the leak checker) leaves nothing.
TEST_F(CompileTest, ExhaustedMemoryAtEveryStepLeavesNothing) {
    for (const char16_t* source : {u"release 10.5;", u"release 11;", u"release 10.5; detail("}) {
        // Each turn moves the failing allocation one step further, from the first to the 199th,
        // and so through the successive stages of the compile.
        for (unsigned long n = 1; n < 200; ++n) {
            shAllocFailAfter(n);
            char16_t error[256];
            LXInstance* in = lxCompile(source, error, nullptr, 0);
            // The failure is switched off before anything else runs, so that the checks, the
            // destroy and the next turn work with normal memory.
            shAllocFailAfter(0);
            if (in != nullptr) {
                EXPECT_TRUE(HasInstanceSignature(in));
                lxDestroyInstance(in);
            }
        }
    }
    EXPECT_TRUE(lvUiEvents().empty());
}

}  // namespace
