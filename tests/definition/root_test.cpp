// The report root: the subclass per presentation style, its band objects,
// lookups, default slots and preparation for use.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>

#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "definition/visitor.h"
#include "host/hashsize.h"
#include "host/instance.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"

namespace {

// An instance in its own pool with the four default bands, as a compile
// leaves it before the elements.
class Report {
public:
    Report() {
        pool_ = shPoolCreateSized("root test");
        in = static_cast<LXInstance*>(shPoolAllocZero(pool_, sizeof(LXInstance)));
        std::memcpy(in->signature, "qlx", 4);
        in->pool = pool_;
        CreateDetailBand(in);
        CreateFooterBand(in);
        CreateHeaderBand(in);
        CreateSummaryBand(in);
    }
    ~Report() {
        delete in->root;
        shPoolDestroy(pool_);
    }
    LXLorvantine* Root() {
        EXPECT_EQ(CreateLorvantine(in, &in->root), 1);
        return in->root;
    }
    LXInstance* in;

private:
    shPool* pool_;
};

struct StyleCase {
    int16_t style;
    const std::type_info* root;
};

class RootPerStyle : public ::testing::TestWithParam<StyleCase> {};

TEST_P(RootPerStyle, GetsTheClassOfItsStyle) {
    Report r;
    r.in->presentationStyle = GetParam().style;
    LXLorvantine* root = r.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(typeid(*root), *GetParam().root) << "style " << GetParam().style;
    EXPECT_EQ(root->instance, r.in);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, RootPerStyle,
    ::testing::Values(StyleCase{0, &typeid(LXLorvantine)}, StyleCase{1, &typeid(LXLorvantine)},
                      StyleCase{2, &typeid(LXLabelLX)}, StyleCase{3, &typeid(LXLorvantine)},
                      StyleCase{4, &typeid(LXCrosstabLX)}, StyleCase{5, &typeid(LXLorvantine)},
                      StyleCase{6, &typeid(LXLorvantine)}, StyleCase{7, &typeid(LXRichTextLX)},
                      StyleCase{8, &typeid(LXLorvantine)}, StyleCase{9, &typeid(LXLorvantine)}));

TEST(CreateLorvantine, NullInstanceLeavesTheOutputAlone) {
    auto* marker = reinterpret_cast<LXLorvantine*>(uintptr_t(0x1234));
    LXLorvantine* root = marker;
    EXPECT_EQ(CreateLorvantine(nullptr, &root), 0);
    EXPECT_EQ(root, marker);
}

TEST(Root, DefaultSlotsDoNothingAndAnswerZero) {
    Report r;
    LXLorvantine* root = r.Root();
    EXPECT_EQ(root->IsColumnOfGroup(1, 2), 0);
    EXPECT_EQ(root->MatchesColumnHeader(1, 2, 3, 4), 0);
    EXPECT_EQ(root->ExpandValueExpr(1, 2), 0);
    EXPECT_EQ(root->GetSourceColumns(), 0);
    root->Calculate(1);
    root->Regenerate();
    root->BuildFromBuffer();
    root->SaveAsData(1, 2);
    root->ModifyCrosstabGob(1, 2, 3);
    root->SetStatusText(1);
    root->BuildLabelLayout();
    root->DrawLabelSheet(1, 2);
    root->LabelSlot18();
    EXPECT_EQ(root->reportOption, 1);
    EXPECT_EQ(root->flags, 0u);
}

TEST(Root, WrapsEachBandDefinitionInItsKind) {
    Report r;
    LXLorvantine* root = r.Root();
    struct {
        BandDefinition* def;
        int kind;
        std::u16string keyword;
    } bands[] = {
        {r.in->detailBand, lxBandDetail, u"detail"},
        {r.in->footerBand, lxBandFooter, u"footer"},
        {r.in->headerBands, lxBandHeader, u"header"},
        {r.in->summaryBand, lxBandSummary, u"summary"},
    };
    for (const auto& b : bands) {
        LXBand* band = root->FindBand(b.def);
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->definition, b.def);
        EXPECT_EQ(band->GetKeyword(), b.keyword);
        for (int k = 0; k <= 7; ++k) {
            EXPECT_EQ(band->IsKind(k), k == b.kind);
        }
    }
    EXPECT_EQ(root->foreground, nullptr);
    EXPECT_EQ(root->background, nullptr);
    EXPECT_EQ(root->FindBand(r.in->foregroundBand), nullptr);
    EXPECT_EQ(root->FindBand(nullptr), nullptr);
}

TEST(Root, ChainsEveryHeaderDefinition) {
    Report r;
    BandDefinition* second = static_cast<BandDefinition*>(shPoolAllocZero(r.in->pool, sizeof(BandDefinition)));
    second->headerNumber = 1;
    second->prev = r.in->headerBands;
    r.in->headerBands->next = second;
    LXLorvantine* root = r.Root();
    ASSERT_NE(root->firstHeader, nullptr);
    EXPECT_EQ(root->firstHeader->definition, r.in->headerBands);
    ASSERT_NE(root->firstHeader->next, nullptr);
    EXPECT_EQ(root->firstHeader->next->definition, second);
    EXPECT_EQ(root->lastHeader, root->firstHeader->next);
    EXPECT_EQ(root->FindBand(second), root->lastHeader);
}

TEST(Root, BackgroundAndForegroundBandsAppearOnDemand) {
    Report r;
    LXLorvantine* root = r.Root();
    BandDefinition* background = GetBackgroundBand(r.in);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(GetBackgroundBand(r.in), background);
    EXPECT_EQ(background->default1, 0);
    EXPECT_EQ(background->default2, 1);
    LXBand* band = root->EnsureBandObject(background);
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->IsKind(lxBandBackground));
    EXPECT_EQ(root->EnsureBandObject(background), nullptr);  // already there
    EXPECT_EQ(root->FindBand(background), band);
    LXBand* fore = root->EnsureBandObject(GetForegroundBand(r.in));
    ASSERT_NE(fore, nullptr);
    EXPECT_TRUE(fore->IsKind(lxBandForeground));
    // A header definition gets an object only while the root has none.
    EXPECT_EQ(root->EnsureBandObject(r.in->headerBands), nullptr);
}

class RecordingVisitor : public LXVisitor {
public:
    int VisitReport(LXLorvantine*) override { return Note("report"); }
    int VisitHeaderBand(LXBand*) override { return Note("header"); }
    int VisitDetailBand(LXBand*) override { return Note("detail"); }
    int VisitFooterBand(LXBand*) override { return Note("footer"); }
    int VisitSummaryBand(LXBand*) override { return Note("summary"); }
    int VisitForegroundBand(LXBand*) override { return Note("foreground"); }
    int VisitBackgroundBand(LXBand*) override { return Note("background"); }
    std::string seen;

private:
    int Note(const char* what) {
        seen += what;
        seen += ' ';
        return 7;
    }
};

TEST(Root, AcceptCallsTheVisitorOperationOfEachKind) {
    Report r;
    GetBackgroundBand(r.in);
    GetForegroundBand(r.in);
    LXLorvantine* root = r.Root();
    RecordingVisitor v;
    EXPECT_EQ(root->Accept(&v), 7);
    for (LXBand* b : {static_cast<LXBand*>(root->firstHeader), root->detail, root->footer, root->summary,
                      root->foreground, root->background}) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Accept(&v), 7);
    }
    EXPECT_EQ(v.seen, "report header detail footer summary foreground background ");
}

TEST(Root, PrepareForUseBuildsTheNameHashes) {
    Report r;
    r.in->objectCount = 40;
    LXLorvantine* root = r.Root();
    EXPECT_EQ(r.in->definitionNames, nullptr);
    root->PrepareForUse();
    ASSERT_NE(r.in->definitionNames, nullptr);
    ASSERT_NE(root->objectNames, nullptr);
    EXPECT_EQ(shHashBucketCount(root->objectNames), NextHashSize(40 + 8));
    EXPECT_EQ(shHashBucketCount(r.in->definitionNames), NextHashSize(40 + 8));
    root->PrepareForUse();  // rebuilt, the old hashes freed
    EXPECT_NE(root->objectNames, nullptr);
}

TEST(Root, MessageTitleIsSetOnlyForAHostWithoutOne) {
    {
        Report r;
        r.Root()->PrepareForUse();
        EXPECT_EQ(r.in->messageTitle, nullptr);
    }
    {
        Report r;
        LXHostContext host{0};
        r.in->hostContext = &host;
        r.Root()->PrepareForUse();
        ASSERT_NE(r.in->messageTitle, nullptr);
        EXPECT_EQ(std::u16string(r.in->messageTitle), u"Quintalvaris OCX Lorvantine");
    }
    {
        Report r;
        LXHostContext host{0};
        r.in->hostContext = &host;
        char16_t title[] = u"Mine";
        r.in->messageTitle = title;
        r.Root()->PrepareForUse();
        EXPECT_EQ(r.in->messageTitle, title);
    }
}

int32_t MapName(intptr_t, const char16_t* name, char16_t* buffer, int32_t capacity, intptr_t, intptr_t) {
    std::u16string out = u"/maps/" + std::u16string(name);
    if (int32_t(out.size()) >= capacity) {
        return 0;
    }
    out.copy(buffer, out.size());
    return 1;
}

TEST(Root, ResolveFileNameGoesThroughTheHostCallback) {
    Report r;
    LXLorvantine* root = r.Root();
    char16_t buffer[32] = u"stale";
    EXPECT_EQ(root->ResolveFileName(u"a.bmp", buffer, 32, 0, 0), 0);
    r.in->fileNameCallback = MapName;
    EXPECT_EQ(root->ResolveFileName(u"a.bmp", buffer, 32, 0, 0), 1);
    EXPECT_EQ(std::u16string(buffer), u"/maps/a.bmp");
    EXPECT_EQ(root->ResolveFileName(u"a-very-long-name-that-does-not-fit.bmp", buffer, 32, 0, 0), 0);
    EXPECT_EQ(buffer[0], 0);  // cleared before the call
}

TEST(Root, ExhaustedMemoryDuringConstructionUnwinds) {
    for (unsigned long n = 1; n < 12; ++n) {
        Report r;
        GetBackgroundBand(r.in);
        GetForegroundBand(r.in);
        shAllocFailAfter(n);
        LXLorvantine* root = nullptr;
        try {
            CreateLorvantine(r.in, &root);
        } catch (const std::bad_alloc&) {
            root = nullptr;
        }
        shAllocFailAfter(0);
        r.in->root = root;  // deleted with the report; leaks show under the leak checker
    }
}

}  // namespace
