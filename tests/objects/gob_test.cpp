#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/syntax_context.h"
#include "host/instance.h"
#include "host/units.h"
#include "objects/gob.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// A kind whose geometry is plain numbers.
class BoxGob final : public LXGob {
public:
    using LXGob::LXGob;
    int Describe(SyntaxContext*, const char16_t*) override { return 1; }
    int Modify(SyntaxContext*, const char16_t*) override { return 1; }
    int WriteSyntax(SyntaxContext*) override { return 0; }
    int Accept(LXVisitor*) override { return 1; }
    int32_t GetX() override { return 10; }
    int32_t GetY() override { return 20; }
    int32_t GetWidth() override { return 30; }
    int32_t GetHeight() override { return 40; }
};

class GobTest : public ::testing::Test {
protected:
    void SetUp() override {
        pool_ = shPoolCreateSized("gob test");
        instance_ = static_cast<LXInstance*>(shPoolAllocZero(pool_, sizeof(LXInstance)));
        std::memcpy(instance_->signature, "qlx", 4);
        instance_->pool = pool_;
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
    GobDefinition* NewRecord(uint16_t flags = 0, const char16_t* name = nullptr) {
        auto* r = static_cast<GobDefinition*>(shPoolAllocZero(pool_, sizeof(GobDefinition)));
        r->kind = gobText;
        r->flags = flags;
        if (name != nullptr) {
            r->name = shPoolStrDup(pool_, name);
        }
        return r;
    }
    std::u16string Out() const {
        return ctx_.outText != nullptr ? std::u16string(ctx_.outText, size_t(ctx_.outLength)) : std::u16string();
    }

    shPool* pool_ = nullptr;
    LXInstance* instance_ = nullptr;
    SyntaxContext ctx_{};
};

TEST(GobKinds, RecordSizesAndKeywords) {
    const uint32_t sizes[] = {104, 176, 124, 96, 80, 96, 104, 104, 116, 1192, 76, 88, 164, 128, 92, 188};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(sizes[k], GobRecordSize(k)) << k;
    }
    EXPECT_EQ(1192u, GobRecordSize(16));
    EXPECT_EQ(1192u, GobRecordSize(-1));
    EXPECT_EQ(std::u16string(u"roundrectangle"), GobElementKeyword(gobRoundRectangle));
    EXPECT_EQ(std::u16string(u"inkpic"), GobElementKeyword(gobInkPicture));
    EXPECT_EQ(nullptr, GobElementKeyword(16));
}

TEST(GobKinds, BorderFrames) {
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
    ASSERT_TRUE(LinkGobToBand(&ctx_, band, copy, 10, 0, &width, &named));
    ASSERT_TRUE(LinkGobToBand(&ctx_, band, a, 10, 0, &width, &named));
    ASSERT_TRUE(LinkGobToBand(&ctx_, band, b, 10, 0, &width, &named));
    EXPECT_EQ(a, band->firstGob);
    EXPECT_EQ(b, a->next);
    EXPECT_EQ(copy, b->next);
    EXPECT_EQ(copy, band->lastGob);
    EXPECT_EQ(b, copy->previous);
    EXPECT_EQ(band, a->band);
    UnlinkGobFromBand(b);
    EXPECT_EQ(copy, a->next);
    EXPECT_EQ(a, copy->previous);
}

TEST_F(GobTest, LinkingWidensTheReportUnlessSizeToDisplay) {
    int32_t width = 100;
    int32_t named = 0;
    ASSERT_TRUE(LinkGobToBand(&ctx_, instance_->detailBand, NewRecord(gobFlagSizeToDisplay, u"a"), 500, 1, &width,
                              &named));
    EXPECT_EQ(100, width);
    EXPECT_EQ(1, named);
    ASSERT_TRUE(LinkGobToBand(&ctx_, instance_->detailBand, NewRecord(), 200, 1, &width, &named));
    EXPECT_EQ(200 + PixelsToUnitsX(instance_, 4), width);
    EXPECT_EQ(1, named);
    EXPECT_FALSE(LinkGobToBand(&ctx_, nullptr, NewRecord(), 900, 0, &width, &named));
    EXPECT_TRUE(ctx_.HasError());  // message 93 with the lexer position
    EXPECT_EQ(1, ctx_.errorLine);
}

TEST_F(GobTest, SlideUpWords) {
    uint16_t flags = gobFlagMoveable;
    ASSERT_TRUE(ApplySlideUpWord(u"directlyabove", &flags));
    ASSERT_TRUE(ApplySlideUpWord(u"AllAbove", &flags));
    EXPECT_EQ(gobFlagMoveable | gobFlagSlideUpAllAbove, flags);
    ASSERT_TRUE(ApplySlideUpWord(u"off", &flags));
    EXPECT_EQ(gobFlagMoveable, flags);
    EXPECT_FALSE(ApplySlideUpWord(u"sideways", &flags));
    EXPECT_EQ(gobFlagMoveable, flags);

    ctx_.lexer = shLexerCreate(pool_, nullptr, u"\"directlyabove\"");
    BoxGob gob(instance_, NewRecord());
    EXPECT_EQ(0, gob.ModifySlideUp(&ctx_));  // Modify also takes a string
    EXPECT_EQ(gobFlagSlideUpDirectlyAbove, gob.definition->flags);
    shLexerDestroy(ctx_.lexer);
    ctx_.lexer = shLexerCreate(pool_, nullptr, u"\"allabove\"");
    uint16_t parsed = 0;
    EXPECT_EQ(1, ParseSlideUp(&ctx_, &parsed));  // the parser takes words only
    shLexerDestroy(ctx_.lexer);
    ctx_.lexer = nullptr;
}

TEST_F(GobTest, BoundsGiveTheHeightNotTheBottom) {
    BoxGob gob(instance_, NewRecord());
    int32_t bounds[4] = {};
    gob.GetBounds(instance_, bounds);
    EXPECT_EQ(10, bounds[0]);
    EXPECT_EQ(20, bounds[1]);
    EXPECT_EQ(40, bounds[2]);
    EXPECT_EQ(40, bounds[3]);
    EXPECT_EQ(104u, gob.GetRecordSize());
}

TEST_F(GobTest, CommonAttributesAreWrittenInTheirOrder) {
    GobDefinition* r = NewRecord(gobFlagHideSnaked | gobFlagMoveable | gobFlagSlideUpDirectlyAbove | gobFlagSlideLeft,
                                 u"t_1");
    r->band = instance_->detailBand;
    BoxGob gob(instance_, r);
    gob.WriteCommonAttributes(&ctx_);
    EXPECT_EQ(u"name=t_1 moveable=1 slideleft=yes hidesnaked=1 slideup=directlyabove band=detail ", Out());
}

TEST_F(GobTest, BandNames) {
    BandDefinition* second = NewBand();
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
    EXPECT_EQ(u"?", DescribeBandName(instance_, NewBand()));
    EXPECT_EQ(u"", WrittenBandName(instance_, NewBand()));
    instance_->headerBands->next = nullptr;
    EXPECT_EQ(u"header", DescribeBandName(instance_, instance_->headerBands));
}

TEST(GobText, BlankTexts) {
    EXPECT_TRUE(IsBlankText(nullptr));
    EXPECT_TRUE(IsBlankText(u""));
    EXPECT_TRUE(IsBlankText(u"   "));
    EXPECT_FALSE(IsBlankText(u" \t "));
    EXPECT_FALSE(IsBlankText(u" a"));
}

}  // namespace
