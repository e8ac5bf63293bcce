/*
 * Tests the record helpers and shared methods of report objects: record sizes and keywords, the
 * list of objects in a band, growth of the report width, slide flags, written attributes and band
 * names. Most fixture tests parse no report source. They take zeroed records and bands from one
 * pool, set the few members they need, and wrap a record in a small concrete gob when a method has
 * to be called on an object. The layout-flag test adds a real window, because repaints are read
 * back from its update region. The last test compiles a two-object report, recompiles the
 * expressions of one object and checks that the other keeps its values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/modify_state.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/gob.h"
#include "objects/gob_common.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// A kind whose geometry is plain numbers.
class BoxGob final : public LXGob {
public:
    using LXGob::LXGob;
    // These four give fixed answers and touch no state. The tests call shared LXGob methods on
    // this object, and what those methods use of it is the definition record and the geometry
    // below.
    int Describe(SyntaxContext*, const char16_t*) override { return 1; }
    int Modify(SyntaxContext*, const char16_t*) override { return 1; }
    int WriteSyntax(SyntaxContext*) override { return 0; }
    int Accept(LXVisitor*) override { return 1; }
    // Four different numbers, so a result shows which of them went into it.
    int32_t GetX() override { return 10; }
    int32_t GetY() override { return 20; }
    int32_t GetWidth() override { return 30; }
    int32_t GetHeight() override { return 40; }
};

// The instance, its bands and the records made here live in one pool that TearDown destroys as a
// whole, so the tests free no record themselves. Windows and lexers are released by the tests that
// create them.
class GobTest : public ::testing::Test {
protected:
    void SetUp() override {
        pool_ = shPoolCreateSized("gob test");
        instance_ = static_cast<LXInstance*>(shPoolAllocZero(pool_, sizeof(LXInstance)));
        // Copies four bytes: the three letters and the terminating zero.
        std::memcpy(instance_->signature, "qlx", 4);
        instance_->pool = pool_;
        // The bands come zeroed, so the header list starts with a single band numbered 0 and has
        // no next. The instance has no groups until a test sets them.
        instance_->detailBand = NewBand();
        instance_->headerBands = NewBand();
        instance_->footerBand = NewBand();
        ctx_.pool = pool_;
        ctx_.instance = instance_;
    }
    void TearDown() override { shPoolDestroy(pool_); }

    BandDefinition* NewBand() {
        return static_cast<BandDefinition*>(shPoolAllocZero(pool_, sizeof(BandDefinition)));
    }
    // The record is tagged gobText whatever the test is about. Without a name the member stays
    // null from the zeroed allocation, and LinkGobToBand then leaves the count of named objects
    // alone.
    GobDefinition* NewRecord(uint16_t flags = 0, const char16_t* name = nullptr) {
        auto* r = static_cast<GobDefinition*>(shPoolAllocZero(pool_, sizeof(GobDefinition)));
        r->kind = gobText;
        r->flags = flags;
        if (name != nullptr) {
            r->name = shPoolStrDup(pool_, name);
        }
        return r;
    }
    // outText is null as long as nothing has been written, which gives an empty string here. The
    // length is taken from outLength and not from a terminator.
    std::u16string Out() const {
        return ctx_.outText != nullptr ? std::u16string(ctx_.outText, size_t(ctx_.outLength)) : std::u16string();
    }

    shPool* pool_ = nullptr;
    LXInstance* instance_ = nullptr;
    SyntaxContext ctx_{};
};

TEST(GobKinds, RecordSizesAndKeywords) {
    // Indexed by kind number, 0 to 15. The large record of 1192 bytes is kind 9.
    const uint32_t sizes[] = {104, 176, 124, 96, 80, 96, 104, 104, 116, 1192, 76, 88, 164, 128, 92, 188};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(sizes[k], GobRecordSize(k)) << k;
    }
    // A kind outside 0 to 15, on either side, gets the largest size in the table, while the
    // keyword lookup below answers null for it.
    EXPECT_EQ(1192u, GobRecordSize(16));
    EXPECT_EQ(1192u, GobRecordSize(-1));
    EXPECT_EQ(std::u16string(u"roundrectangle"), GobElementKeyword(gobRoundRectangle));
    EXPECT_EQ(std::u16string(u"inkpic"), GobElementKeyword(gobInkPicture));
    EXPECT_EQ(nullptr, GobElementKeyword(16));
}

TEST(GobKinds, BorderFrames) {
    // Indexed by border value. The frame of border 3 depends on the system, so the expected number
    // is asked from GetSystemMetrics too. Borders 0, 4 and 7 add nothing.
    const int32_t frames[] = {0, 4, 1, GetSystemMetrics(SM_CXFRAME), 0, 2, 2, 0};
    for (int border = 0; border < 8; ++border) {
        EXPECT_EQ(frames[border], BorderFramePixels(border)) << border;
    }
}

TEST_F(GobTest, LabelCopiesStayBehindOrdinaryRecords) {
    instance_->presentationStyle = lxStyleLabel;
    BandDefinition* band = instance_->detailBand;
    GobDefinition* copy = NewRecord(gobFlagLabelCopy);
    GobDefinition* a = NewRecord();
    GobDefinition* b = NewRecord();
    int32_t width = 0;
    int32_t named = 0;
    // The copy is linked first and must still end up last: a and b go in front of it, in the order
    // in which they were linked, giving a, b, copy.
    ASSERT_TRUE(LinkGobToBand(&ctx_, band, copy, 10, 0, &width, &named));
    ASSERT_TRUE(LinkGobToBand(&ctx_, band, a, 10, 0, &width, &named));
    ASSERT_TRUE(LinkGobToBand(&ctx_, band, b, 10, 0, &width, &named));
    EXPECT_EQ(a, band->firstGob);
    EXPECT_EQ(b, a->next);
    EXPECT_EQ(copy, b->next);
    EXPECT_EQ(copy, band->lastGob);
    EXPECT_EQ(b, copy->previous);
    EXPECT_EQ(band, a->band);
    // Taking out the middle record must join its neighbours in both directions, so next and
    // previous are both checked.
    UnlinkGobFromBand(b);
    EXPECT_EQ(copy, a->next);
    EXPECT_EQ(a, copy->previous);
}

TEST_F(GobTest, LinkingWidensTheReportUnlessSizeToDisplay) {
    int32_t width = 100;
    int32_t named = 0;
    // The right edge of 500 lies far beyond the width of 100, but the size-to-display flag keeps
    // the width as it is. The name is counted all the same.
    ASSERT_TRUE(LinkGobToBand(&ctx_, instance_->detailBand, NewRecord(gobFlagSizeToDisplay, u"a"), 500, 1, &width,
                              &named));
    EXPECT_EQ(100, width);
    EXPECT_EQ(1, named);
    // Without the flag the right edge of 200 counts, plus the frame of border 1, which is 4 pixels
    // converted to report units. This record has no name, so the count stays at 1.
    ASSERT_TRUE(LinkGobToBand(&ctx_, instance_->detailBand, NewRecord(), 200, 1, &width, &named));
    EXPECT_EQ(200 + PixelsToUnitsX(instance_, 4), width);
    EXPECT_EQ(1, named);
    EXPECT_FALSE(LinkGobToBand(&ctx_, nullptr, NewRecord(), 900, 0, &width, &named));
    EXPECT_TRUE(ctx_.HasError());  // message 93 with the lexer position
    EXPECT_EQ(1, ctx_.errorLine);
}

// The report width after Modify: x + width plus the border's frame, taken
// only when both values exist, and never smaller than before; a line takes
// the larger of its two x values without a frame.
TEST_F(GobTest, ModifiedGeometryWidensTheReportButNeverNarrowsIt) {
    // Makes a bare constant: a zeroed expression with nothing but longConstant set.
    auto value = [&](int32_t v) {
        auto* e = static_cast<AttrExpr*>(shPoolAllocZero(pool_, sizeof(AttrExpr)));
        e->longConstant = v;
        return e;
    };
    // The frames are converted through the same instance that GrowReportWidth receives, so the
    // expected sums hold whatever its units are.
    const int32_t frame1 = PixelsToUnitsX(instance_, 4);
    const int32_t frame3 = PixelsToUnitsX(instance_, GetSystemMetrics(SM_CXFRAME));
    // The member grows is the expected return value and after the width left behind. For x 100 and
    // width 200 the edge is 300; border 4 has no frame and leaves it there, borders 1 and 3 add
    // theirs. A report already 400 wide stays at 400 and the call returns false.
    struct Case {
        int32_t before;
        AttrExpr* x;
        AttrExpr* width;
        AttrExpr* border;
        bool grows;
        int32_t after;
    } cases[] = {
        {0, value(100), value(200), nullptr, true, 300},
        {0, value(100), value(200), value(4), true, 300},
        {0, value(100), value(200), value(1), true, 300 + frame1},
        {0, value(100), value(200), value(3), true, 300 + frame3},
        {400, value(100), value(200), value(1), false, 400},
        {0, nullptr, value(200), nullptr, false, 0},
        {0, value(100), nullptr, value(1), false, 0},
    };
    for (const Case& c : cases) {
        int32_t width = c.before;
        EXPECT_EQ(c.grows, GrowReportWidth(instance_, &width, c.x, c.width, c.border)) << c.after;
        EXPECT_EQ(c.after, width);
    }
    // The width carries over through the three calls: 0 becomes 500 from the pair 500 and 450,
    // then 700 from 20 and 700. With the second x missing the call returns false and 700 stays.
    int32_t width = 0;
    EXPECT_TRUE(GrowReportWidthToLineEnd(&width, value(500), value(450)));
    EXPECT_EQ(500, width);
    EXPECT_TRUE(GrowReportWidthToLineEnd(&width, value(20), value(700)));
    EXPECT_EQ(700, width);
    EXPECT_FALSE(GrowReportWidthToLineEnd(&width, value(600), nullptr));
    EXPECT_EQ(700, width);
}

TEST_F(GobTest, SlideUpWords) {
    // Starts with an unrelated flag, which has to survive each change of the slide-up flags.
    uint16_t flags = gobFlagMoveable;
    ASSERT_TRUE(ApplySlideUpWord(u"directlyabove", &flags));
    // Letter case does not matter, and the new word replaces the earlier one: the directly-above
    // flag is gone afterwards.
    ASSERT_TRUE(ApplySlideUpWord(u"AllAbove", &flags));
    EXPECT_EQ(gobFlagMoveable | gobFlagSlideUpAllAbove, flags);
    ASSERT_TRUE(ApplySlideUpWord(u"off", &flags));
    EXPECT_EQ(gobFlagMoveable, flags);
    // An unknown word returns false and leaves the flags as they were.
    EXPECT_FALSE(ApplySlideUpWord(u"sideways", &flags));
    EXPECT_EQ(gobFlagMoveable, flags);

    ctx_.lexer = shLexerCreate(pool_, nullptr, u"\"directlyabove\"");
    BoxGob gob(instance_, NewRecord());
    // These two calls answer 0 for success and 1 for a refusal, the reverse of the true and false
    // of ApplySlideUpWord.
    EXPECT_EQ(0, gob.ModifySlideUp(&ctx_));  // Modify also takes a string
    EXPECT_EQ(gobFlagSlideUpDirectlyAbove, gob.definition->flags);
    shLexerDestroy(ctx_.lexer);
    ctx_.lexer = shLexerCreate(pool_, nullptr, u"\"allabove\"");
    uint16_t parsed = 0;
    EXPECT_EQ(1, ParseSlideUp(&ctx_, &parsed));  // the parser takes words only
    shLexerDestroy(ctx_.lexer);
    ctx_.lexer = nullptr;
}

// Modify of the flags that move rows and objects: a new layout when row
// heights may change, a repaint of the report window when objects move, and
// nothing at all for a value that cannot be read.
TEST_F(GobTest, ModifyOfLayoutFlagsAsksForLayoutAndRepaint) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"lvGobReport";
    RegisterClassW(&wc);
    instance_->window =
        CreateWindowExW(0, u"lvGobReport", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, instance_->window);
    constexpr uint16_t above = gobFlagSlideUpAllAbove;
    constexpr uint16_t directly = gobFlagSlideUpDirectlyAbove;
    // The members before and after leave out the moveable flag, which the loop adds to both to
    // show that other flags survive. The value detailAutosize decides about slideup: allabove asks
    // for a layout with 1 and for a repaint alone with 0. For slideleft it makes no difference.
    // Values may come bare or in quotes.
    struct Case {
        GobCommonAttr attr;
        const char16_t* value;
        int16_t detailAutosize;
        uint16_t before;
        int result;
        uint16_t after;
        bool layout;
        bool repaint;
    } cases[] = {
        {gcHeightAutosize, u"yes", 0, 0, 0, gobFlagHeightAutosize, true, false},
        {gcHeightAutosize, u"\"no\"", 0, gobFlagHeightAutosize, 0, 0, true, false},
        {gcHeightAutosize, u"maybe", 0, 0, 1, 0, false, false},
        {gcSlideLeft, u"yes", 0, 0, 0, gobFlagSlideLeft, false, true},
        {gcSlideLeft, u"\"no\"", 1, gobFlagSlideLeft, 0, 0, false, true},
        {gcSlideLeft, u"sideways", 0, gobFlagSlideLeft, 1, gobFlagSlideLeft, false, false},
        {gcSlideUp, u"allabove", 1, directly, 0, above, true, true},
        {gcSlideUp, u"allabove", 0, directly, 0, above, false, true},
        {gcSlideUp, u"off", 1, above, 0, 0, true, true},
        {gcSlideUp, u"sideways", 1, above, 1, above, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.attr) << " " << testing::PrintToString(std::u16string(c.value)));
        instance_->detailBand->autosize = c.detailAutosize;
        // A fresh state for each row, so a layout request of an earlier row is not taken for one
        // of this row.
        ModifyState state{};
        ctx_.modify = &state;
        ctx_.lexer = shLexerCreate(pool_, nullptr, c.value);
        BoxGob gob(instance_, NewRecord(uint16_t(c.before | gobFlagMoveable)));
        // Empties the update region just before the call. What creating the window or an earlier
        // row left in it would otherwise count as a repaint by this row.
        ValidateRect(instance_->window, nullptr);
        EXPECT_EQ(c.result, ModifyCommonFlag(&gob, &ctx_, c.attr));
        EXPECT_EQ(c.after | gobFlagMoveable, gob.definition->flags);
        EXPECT_EQ(c.layout, (state.flags & lxModifyLayoutChanged) != 0);
        RECT dirty{};
        EXPECT_EQ(c.repaint, GetUpdateRect(instance_->window, &dirty, FALSE) != FALSE);
        shLexerDestroy(ctx_.lexer);
        ctx_.lexer = nullptr;
        ctx_.modify = nullptr;
    }
    // The window is not pool memory, so TearDown would not release it.
    DestroyWindow(instance_->window);
    instance_->window = nullptr;
}

TEST_F(GobTest, BoundsGiveTheHeightNotTheBottom) {
    BoxGob gob(instance_, NewRecord());
    // The slots are x, y, right edge and height. The right edge is 10 + 30 = 40, and the last slot
    // holds the height of 40, where a bottom edge would be 20 + 40 = 60.
    int32_t bounds[4] = {};
    gob.GetBounds(instance_, bounds);
    EXPECT_EQ(10, bounds[0]);
    EXPECT_EQ(20, bounds[1]);
    EXPECT_EQ(40, bounds[2]);
    EXPECT_EQ(40, bounds[3]);
    EXPECT_EQ(104u, gob.GetRecordSize());
}

TEST_F(GobTest, CommonAttributesAreWrittenInTheirOrder) {
    // The order of the flags here differs from the order in the expected text: the writer has its
    // own fixed order. Slideleft is written as a word, moveable and hidesnaked as 1, and a space
    // follows each attribute, the last one included.
    GobDefinition* r = NewRecord(gobFlagHideSnaked | gobFlagMoveable | gobFlagSlideUpDirectlyAbove | gobFlagSlideLeft,
                                 u"t_1");
    r->band = instance_->detailBand;
    BoxGob gob(instance_, r);
    gob.WriteCommonAttributes(&ctx_);
    EXPECT_EQ(u"name=t_1 moveable=1 slideleft=yes hidesnaked=1 slideup=directlyabove band=detail ", Out());
}

TEST_F(GobTest, BandNames) {
    BandDefinition* second = NewBand();
    // Header numbers and group levels count from 0 in the records and from 1 in the names: number
    // 1 gives header[2], level 0 gives header.1 and trailer.1.
    second->headerNumber = 1;
    instance_->headerBands->next = second;
    auto* group = static_cast<GroupDefinition*>(shPoolAllocZero(pool_, sizeof(GroupDefinition)));
    group->header = NewBand();
    group->trailer = NewBand();
    group->level = 0;
    instance_->groups = group;
    EXPECT_EQ(u"header[2]", DescribeBandName(instance_, second));
    EXPECT_EQ(u"header[2]", WrittenBandName(instance_, second));
    EXPECT_EQ(u"header.1", DescribeBandName(instance_, group->header));
    EXPECT_EQ(u"trailer.1", WrittenBandName(instance_, group->trailer));
    EXPECT_EQ(u"footer", DescribeBandName(instance_, instance_->footerBand));
    // For a band that the instance does not hold, the described name is a question mark and the
    // written name is empty.
    EXPECT_EQ(u"?", DescribeBandName(instance_, NewBand()));
    EXPECT_EQ(u"", WrittenBandName(instance_, NewBand()));
    // With a single header left the name loses its index, so the same band can change its name
    // when others come or go.
    instance_->headerBands->next = nullptr;
    EXPECT_EQ(u"header", DescribeBandName(instance_, instance_->headerBands));
}

TEST(GobText, BlankTexts) {
    EXPECT_TRUE(IsBlankText(nullptr));
    EXPECT_TRUE(IsBlankText(u""));
    EXPECT_TRUE(IsBlankText(u"   "));
    // Spaces alone count as blank; a tab already makes the text not blank.
    EXPECT_FALSE(IsBlankText(u" \t "));
    EXPECT_FALSE(IsBlankText(u" a"));
}

}  // namespace

#include "objects/text.h"
#include "objects_fixture.h"

namespace {

// Recompiling an object's visible and tag values gives it compiled values of
// its own; values that other objects share stay with them untouched, and a
// text that no longer compiles keeps its value.
TEST(GobRecompile, VisibleAndTagAreCompiledAgainWithoutTouchingSharedValues) {
    // Both objects have the same visible and tag texts, so the compiler can let them share one
    // value. They differ in name and text.
    const char* two =
        "text(band=detail name=a text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\" visible=\"if(id > 0, 1, 0)\" "
        "tag=\"string(id)\")\n"
        "text(band=detail name=b text=\"b\" x=\"1\" y=\"1\" height=\"1\" width=\"1\" visible=\"if(id > 0, 1, 0)\" "
        "tag=\"string(id)\")";
    Compiled report(ObjectsReport(two));
    ASSERT_TRUE(report.ok()) << report.Error();
    GobDefinition* a = NthGob(report.instance->detailBand, 0);
    GobDefinition* b = NthGob(report.instance->detailBand, 1);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, a->visible);
    ASSERT_NE(nullptr, a->tag);
    // The pointers are taken before recompiling, which replaces those in the record of a.
    AttrExpr* oldVisible = a->visible;
    AttrExpr* oldTag = a->tag;
    AttrExpr* bVisible = b->visible;
    AttrExpr* bTag = b->tag;
    int16_t unitKind = oldVisible->unitKind;

    LXTextGob gob(report.instance, a);
    gob.RecompileExpressions(nullptr);
    ASSERT_NE(nullptr, a->visible);
    ASSERT_NE(nullptr, a->tag);
    EXPECT_EQ(std::u16string(u"if(id > 0, 1, 0)"), std::u16string(a->visible->text));
    EXPECT_EQ(std::u16string(u"string(id)"), std::u16string(a->tag->text));
    EXPECT_EQ(unitKind, a->visible->unitKind);
    // Sharing of the visible value is not required here, so its checks run when it happens. For
    // the tag it is expected further down.
    if (bVisible == oldVisible) {
        // Shared: the other object keeps the old value, whole.
        EXPECT_NE(oldVisible, a->visible);
        EXPECT_EQ(oldVisible, b->visible);
        EXPECT_EQ(std::u16string(u"if(id > 0, 1, 0)"), std::u16string(b->visible->text));
    }
    EXPECT_EQ(bTag, oldTag) << "equal values are one shared value";
    if (bTag == oldTag) {
        EXPECT_NE(oldTag, a->tag);
        EXPECT_EQ(oldTag, b->tag);
        EXPECT_EQ(std::u16string(u"string(id)"), std::u16string(b->tag->text));
    }

    // The bad text is put straight into the value that the first recompile made. It does not
    // compile, so the record must still point to this same value afterwards.
    AttrExpr* kept = a->visible;
    char16_t* text = kept->text;
    std::u16string bad = u"nosuchcolumn > 1";
    kept->text = bad.data();
    gob.RecompileExpressions(nullptr);
    EXPECT_EQ(kept, a->visible);
    // The text pointer must be put back: the string bad is destroyed before the report, whose
    // value would otherwise point to freed memory.
    kept->text = text;
}

}  // namespace
