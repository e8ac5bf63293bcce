// The report root: the subclass per presentation style, its band objects,
// lookups, default slots and preparation for use.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>

#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/syntax_fixture.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "definition/lorvantine.h"
#include "definition/visitor.h"
#include "core/hashsize.h"
#include "core/instance.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"

namespace {

// An instance in its own pool with the four default bands, as a compile
// leaves it before the elements.
class Report {
public:
    // Builds the instance by hand instead of compiling one, so a test can still set the style,
    // object count or host before the root exists. The block is allocated zeroed, and whatever is
    // not set here starts as null or 0.
    Report() {
        pool_ = shPoolCreateSized("root test");
        in = static_cast<LXInstance*>(shPoolAllocZero(pool_, sizeof(LXInstance)));
        // Four bytes are copied: the three letters and the terminator.
        std::memcpy(in->signature, "qlx", 4);
        in->pool = pool_;
        CreateDetailBand(in);
        CreateFooterBand(in);
        CreateHeaderBand(in);
        CreateSummaryBand(in);
    }
    ~Report() {
        // The root must go first: the instance that holds its pointer lies in the pool and is gone
        // once the pool is destroyed. A test that never made a root passes null here, which delete
        // accepts.
        delete in->root;
        shPoolDestroy(pool_);
    }
    // Each call runs CreateLorvantine again into in->root, so a test calls it once and keeps the
    // pointer. The check is an EXPECT because an ASSERT cannot be used in a function that returns
    // a value.
    LXLorvantine* Root() {
        EXPECT_EQ(CreateLorvantine(in, &in->root), 1);
        return in->root;
    }
    LXInstance* in;

private:
    shPool* pool_;
};

// Holds a pointer because a type_info object cannot be copied.
struct StyleCase {
    int16_t style;
    const std::type_info* root;
};

class RootPerStyle : public ::testing::TestWithParam<StyleCase> {};

TEST_P(RootPerStyle, GetsTheClassOfItsStyle) {
    Report r;
    // The style is set before the root is made, since the class is chosen at that moment.
    r.in->presentationStyle = GetParam().style;
    LXLorvantine* root = r.Root();
    ASSERT_NE(root, nullptr);
    // typeid looks at the object and not at the pointer's type, so a subclass where the plain root
    // is expected fails as well.
    EXPECT_EQ(typeid(*root), *GetParam().root) << "style " << GetParam().style;
    EXPECT_EQ(root->instance, r.in);
}

// Only styles 2, 4 and 7 have a class of their own, for label, crosstab and rich text. The other
// styles up to 9 get the plain root.
INSTANTIATE_TEST_SUITE_P(
    Styles, RootPerStyle,
    ::testing::Values(StyleCase{0, &typeid(LXLorvantine)}, StyleCase{1, &typeid(LXLorvantine)},
                      StyleCase{2, &typeid(LXLabelLX)}, StyleCase{3, &typeid(LXLorvantine)},
                      StyleCase{4, &typeid(LXCrosstabLX)}, StyleCase{5, &typeid(LXLorvantine)},
                      StyleCase{6, &typeid(LXLorvantine)}, StyleCase{7, &typeid(LXRichTextLX)},
                      StyleCase{8, &typeid(LXLorvantine)}, StyleCase{9, &typeid(LXLorvantine)}));

TEST(CreateLorvantine, NullInstanceLeavesTheOutputAlone) {
    // The pointer is only compared and never followed. A value other than null is needed to tell
    // an output left alone from one that was set to null.
    auto* marker = reinterpret_cast<LXLorvantine*>(uintptr_t(0x1234));
    LXLorvantine* root = marker;
    EXPECT_EQ(CreateLorvantine(nullptr, &root), 0);
    EXPECT_EQ(root, marker);
}

// These calls are meant for the subclasses, and the plain root must take them without effect. The
// arguments are arbitrary numbers.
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
    // The calls above that return nothing can only be judged by what they leave behind, here the
    // values of a freshly made root.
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
        // Tries every kind from 0 to 7, so a band that answered yes to a second kind would be
        // caught.
        for (int k = 0; k <= 7; ++k) {
            EXPECT_EQ(band->IsKind(k), k == b.kind);
        }
    }
    // A new instance has only four bands, and no object is made for the two that are missing. Code
    // that uses these pointers has to expect null.
    EXPECT_EQ(root->foreground, nullptr);
    EXPECT_EQ(root->background, nullptr);
    EXPECT_EQ(root->FindBand(r.in->foregroundBand), nullptr);
    EXPECT_EQ(root->FindBand(nullptr), nullptr);
}

TEST(Root, ChainsEveryHeaderDefinition) {
    Report r;
    // The second header is linked by hand in both directions before the root is made, because the
    // root builds its chain of band objects from this list when it is constructed.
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
    // The chain's tail must be the object of the last definition, and the lookup by definition
    // must reach beyond the first header.
    EXPECT_EQ(root->FindBand(second), root->lastHeader);
}

TEST(Root, BackgroundAndForegroundBandsAppearOnDemand) {
    Report r;
    LXLorvantine* root = r.Root();
    BandDefinition* background = GetBackgroundBand(r.in);
    ASSERT_NE(background, nullptr);
    // The first request creates the band and later ones return the same one, so calling this again
    // is harmless.
    EXPECT_EQ(GetBackgroundBand(r.in), background);
    EXPECT_EQ(background->default1, 0);
    EXPECT_EQ(background->default2, 1);
    // A non-null result means that an object was made by this very call. When the band already has
    // one the result is null, and FindBand is the way to get at it.
    LXBand* band = root->EnsureBandObject(background);
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->IsKind(lxBandBackground));
    EXPECT_EQ(root->EnsureBandObject(background), nullptr);  // already there
    EXPECT_EQ(root->FindBand(background), band);
    // The foreground definition is created here, after the root, so the root could not have
    // wrapped it during construction.
    LXBand* fore = root->EnsureBandObject(GetForegroundBand(r.in));
    ASSERT_NE(fore, nullptr);
    EXPECT_TRUE(fore->IsKind(lxBandForeground));
    // A header definition gets an object only while the root has none.
    EXPECT_EQ(root->EnsureBandObject(r.in->headerBands), nullptr);
}

// Writes down which operation was called, one word per call, so a test can compare the whole
// sequence as a single text. Operations it does not override keep the behaviour of LXVisitor.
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
    // Returns 7, a value unlikely to turn up by accident, so that the tests can see Accept pass
    // the visitor's result on to its caller. Each word is followed by a space, the last one
    // included.
    int Note(const char* what) {
        seen += what;
        seen += ' ';
        return 7;
    }
};

TEST(Root, AcceptCallsTheVisitorOperationOfEachKind) {
    Report r;
    // Both bands are requested before the root is made, so construction wraps them together with
    // the four default ones.
    GetBackgroundBand(r.in);
    GetForegroundBand(r.in);
    LXLorvantine* root = r.Root();
    RecordingVisitor v;
    EXPECT_EQ(root->Accept(&v), 7);
    // The cast on the first entry gives the braced list a single element type, which the compiler
    // could not work out from mixed pointer types.
    for (LXBand* b : {static_cast<LXBand*>(root->firstHeader), root->detail, root->footer, root->summary,
                      root->foreground, root->background}) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Accept(&v), 7);
    }
    // Each word appears exactly once, which also shows that the root's Accept reports only the
    // root and does not go on to its bands by itself.
    EXPECT_EQ(v.seen, "report header detail footer summary foreground background ");
}

TEST(Root, PrepareForUseBuildsTheNameHashes) {
    Report r;
    // The hashes are sized with a fifth to spare: 40 objects give 40 + 8 = 48, and the bucket
    // count is what NextHashSize makes of 48.
    r.in->objectCount = 40;
    LXLorvantine* root = r.Root();
    // The hashes do not exist after construction; code that looks up names depends on
    // PrepareForUse or BuildNameHashes having run.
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
        // Without a host context the title stays null even after the preparation. Each case has a
        // block and a Report of its own, so no title is carried over.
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
        // Compares the pointers and not the texts: a title that was already set is neither
        // replaced nor copied.
        EXPECT_EQ(r.in->messageTitle, title);
    }
}

// Stands in for a host's file name callback. It refuses a name that would leave no room for a
// terminator but does not write one itself, so the caller's buffer must already hold zeros behind
// the text.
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
    // The first characters are old text, and the rest of the 32 are zero from the initialisation.
    // That zero ends "/maps/a.bmp", whose 11 characters cover the old text completely.
    char16_t buffer[32] = u"stale";
    // With no callback set the answer is 0, which is a failure and not a copy of the name as it
    // was given.
    EXPECT_EQ(root->ResolveFileName(u"a.bmp", buffer, 32, 0, 0), 0);
    r.in->fileNameCallback = MapName;
    EXPECT_EQ(root->ResolveFileName(u"a.bmp", buffer, 32, 0, 0), 1);
    EXPECT_EQ(std::u16string(buffer), u"/maps/a.bmp");
    // The mapped name would have 6 + 38 = 44 characters, too many for the 32 of the buffer, so the
    // callback returns 0 and that result is passed on.
    EXPECT_EQ(root->ResolveFileName(u"a-very-long-name-that-does-not-fit.bmp", buffer, 32, 0, 0), 0);
    EXPECT_EQ(buffer[0], 0);  // cleared before the call
}

TEST(Root, ExhaustedMemoryDuringConstructionUnwinds) {
    // Each round lets the failure strike at a different point of the construction and starts from
    // a fresh report, so one round's damage cannot reach the next.
    for (unsigned long n = 1; n < 12; ++n) {
        Report r;
        GetBackgroundBand(r.in);
        GetForegroundBand(r.in);
        // Armed only after the bands exist, so that the failure strikes the root's construction
        // and not the set-up.
        shAllocFailAfter(n);
        LXLorvantine* root = nullptr;
        try {
            // The return value is ignored because either outcome is fine. If the construction
            // finishes before the failure is due, root is a working object that still has to be
            // deleted.
            CreateLorvantine(r.in, &root);
        } catch (const std::bad_alloc&) {
            root = nullptr;
        }
        // Turned off before anything else runs, or the failure could strike outside the code under
        // test.
        shAllocFailAfter(0);
        r.in->root = root;  // deleted with the report; leaks show under the leak checker
    }
}

// A compiled report with named objects in several bands and two groups.
std::u16string NamedObjectsSource(const char* groups = "") {
    std::string s =
        "release 10;\nlorvantine(units=1)\n"
        "header(height=20)\ndetail(height=24)\nsummary(height=10)\nfooter(height=10)\n"
        "table(column=(type=long name=id dbname=\"t.id\")\n"
        " column=(type=long name=dept dbname=\"t.dept\")\n"
        " retrieve=\"SELECT id, dept FROM t\")\n";
    // The text of the groups goes between the table and the objects. It may bring objects of its
    // own, as kTwoGroups does with delta.
    s += groups;
    // Three objects have names and the footer's text has none, so 3 is the base for the hash
    // counts below, or 4 with delta.
    s += "column(band=header id=1 name=Alpha x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
         "column(band=detail id=2 name=beta x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
         "text(band=summary name=gamma text=\"g\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
         "text(band=footer text=\"unnamed\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n";
    return text16::FromUtf8(s);
}

// The header heights 30 and 12 return in the row extent test. The second group alone has
// header.suppress, which is what sets the root's suppress flag.
const char* kTwoGroups =
    "group(level=1 header.height=30 trailer.height=5 by=(\"dept\"))\n"
    "group(level=2 header.height=12 trailer.height=4 header.suppress=yes by=(\"id\"))\n"
    "column(band=header.2 id=1 name=delta x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n";

// Searches one band's list directly, independent of the hashes that the tests want to check. The
// comparison is exact, so callers give the lower-case form that a compiled name has. A missing
// band and objects without a name are passed over.
LXGob* GobNamed(LXBand* band, const char16_t* name) {
    for (LXGob* gob = band != nullptr ? band->firstGob : nullptr; gob != nullptr; gob = gob->next) {
        if (gob->definition->name != nullptr && std::u16string(gob->definition->name) == name) {
            return gob;
        }
    }
    return nullptr;
}

TEST(RootNames, EveryBandsNamedObjectsEnterBothHashesLowerCased) {
    Compiled c(NamedObjectsSource(kTwoGroups));
    ASSERT_TRUE(c.ok()) << c.Error();
    LXLorvantine* root = c.instance->root;
    ASSERT_NE(root, nullptr);
    // Fills two hashes under the same keys: objectNames leads to the object and definitionNames to
    // its definition.
    root->BuildNameHashes();
    // alpha, beta, gamma and the group header's delta; the unnamed text not.
    EXPECT_EQ(shHashCount(root->objectNames), 4u);
    EXPECT_EQ(shHashCount(c.instance->definitionNames), 4u);
    LXGob* alpha = static_cast<LXGob*>(shHashFind(root->objectNames, u"alpha"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(std::u16string(alpha->definition->name), u"alpha");
    EXPECT_EQ(shHashFind(c.instance->definitionNames, u"alpha"), alpha->definition);
    LXGob* delta = static_cast<LXGob*>(shHashFind(root->objectNames, u"delta"));
    ASSERT_NE(delta, nullptr);
    // The hash entry is compared with a direct walk through the second group's header band, so
    // objects in group bands must be entered along with those of the main bands.
    EXPECT_EQ(delta, GobNamed(root->firstGroup->next->headerBand, u"delta"));
    // Each object is found from its record, by name or by its band.
    for (LXBand* band : {static_cast<LXBand*>(root->firstHeader), root->detail, root->summary, root->footer,
                         root->firstGroup->next->headerBand}) {
        for (LXGob* gob = band->firstGob; gob != nullptr; gob = gob->next) {
            EXPECT_EQ(root->FindGob(gob->definition), gob);
        }
    }
    EXPECT_EQ(root->FindGob(nullptr), nullptr);
}

TEST(RootNames, HashSizesFollowTheObjectCount) {
    // The sizes follow count + count / 5 in whole numbers: 5 gives 6, 100 gives 120 and 1000 gives
    // 1200. A count of 0 must still yield a usable hash.
    for (int32_t count : {0, 5, 100, 1000}) {
        Report r;
        r.in->objectCount = count;
        LXLorvantine* root = r.Root();
        root->BuildNameHashes();
        uint32_t n = uint32_t(count);
        EXPECT_EQ(shHashBucketCount(root->objectNames), NextHashSize(n + n / 5)) << count;
        EXPECT_EQ(shHashBucketCount(r.in->definitionNames), NextHashSize(n + n / 5)) << count;
    }
}

TEST(RootNames, SameNameInTwoBandsFindsTheObjectWhoseColumnMatches) {
    Compiled c(NamedObjectsSource());
    ASSERT_TRUE(c.ok()) << c.Error();
    LXLorvantine* root = c.instance->root;
    LXGob* header = GobNamed(root->firstHeader, u"alpha");
    LXGob* detail = GobNamed(root->detail, u"beta");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(detail, nullptr);
    // Give the detail column the header column's name, in another case.
    detail->definition->name = shPoolStrDup(c.instance->pool, u"ALPHA");
    // The name was changed behind the hashes' back, so they have to be rebuilt before any lookup
    // by name can be right.
    root->BuildNameHashes();
    // Entering a name also changes the record itself to lower case, not just the key in the hash.
    EXPECT_EQ(std::u16string(detail->definition->name), u"alpha");
    // Two entries for alpha and one for gamma: the second object of the same name is added and
    // does not replace the first.
    EXPECT_EQ(shHashCount(root->objectNames), 3u);
    EXPECT_EQ(root->FindGob(header->definition), header);
    EXPECT_EQ(root->FindGob(detail->definition), detail);

    // A record that is in no band list but links to the detail column's
    // column: the name lookup accepts the entry with the same column.
    ColumnDefinition copy = *static_cast<ColumnDefinition*>(detail->definition);
    // The copy lies at another address, so no object's definition pointer can match it. Name and
    // column decide: both objects are called alpha, and column 2 picks the one in the detail band.
    EXPECT_EQ(root->FindGob(&copy), detail);
    copy.column = static_cast<ColumnDefinition*>(header->definition)->column;
    EXPECT_EQ(root->FindGob(&copy), header);
    // A column linked to neither falls back to its band, where it is not.
    copy.column = 7;
    // The name still matches two entries, but neither has column 7. A shared name alone is not
    // enough to return an object.
    EXPECT_EQ(root->FindGob(&copy), nullptr);
}

TEST(RootNames, AddObjectNameEntersOneObject) {
    Compiled c(NamedObjectsSource());
    ASSERT_TRUE(c.ok()) << c.Error();
    LXLorvantine* root = c.instance->root;
    root->BuildNameHashes();
    // The footer's only object was written without a name, so building the hashes left it out.
    LXGob* unnamed = root->footer->firstGob;
    ASSERT_NE(unnamed, nullptr);
    ASSERT_EQ(unnamed->definition->name, nullptr);
    root->AddObjectName(unnamed);  // no name: nothing
    EXPECT_EQ(shHashCount(root->objectNames), 3u);
    unnamed->definition->name = shPoolStrDup(c.instance->pool, u"Epsilon");
    // The name was given after the hashes were built. This call adds the one entry to both of them
    // and spares a full rebuild.
    root->AddObjectName(unnamed);
    EXPECT_EQ(shHashFind(root->objectNames, u"epsilon"), unnamed);
    EXPECT_EQ(shHashFind(c.instance->definitionNames, u"epsilon"), unnamed->definition);
    // The name is stored in lower case here too, just as BuildNameHashes does it.
    EXPECT_EQ(std::u16string(unnamed->definition->name), u"epsilon");
}

TEST(RootGroups, GroupsAreFoundAndFlagged) {
    Compiled c(NamedObjectsSource(kTwoGroups));
    ASSERT_TRUE(c.ok()) << c.Error();
    LXLorvantine* root = c.instance->root;
    GroupDefinition* first = c.instance->groups;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    // Groups are found by the address of their definition, and the objects are chained in the same
    // order as the definitions.
    EXPECT_EQ(root->FindGroup(first), root->firstGroup);
    EXPECT_EQ(root->FindGroup(first->next), root->lastGroup);
    EXPECT_EQ(root->lastGroup->previous, root->firstGroup);
    EXPECT_EQ(root->FindGroup(nullptr), nullptr);
    // Group header and trailer bands are found from their definitions.
    EXPECT_EQ(root->FindBand(first->header), root->firstGroup->headerBand);
    EXPECT_EQ(root->FindBand(first->next->trailer), root->lastGroup->trailerBand);
    // Compares the whole word and not one bit, so no other flag may be set for this source.
    EXPECT_EQ(root->flags, uint32_t(lxRootGroupHeaderSuppress));
}

TEST(RootGroups, AppendGroupChainsBothWays) {
    Compiled c(NamedObjectsSource(kTwoGroups));
    ASSERT_TRUE(c.ok()) << c.Error();
    LXLorvantine* root = c.instance->root;
    LXGroup* old = root->lastGroup;
    // The new group wraps the first definition a second time. That is enough here, because the
    // test looks only at the links between the group objects.
    auto* extra = new LXGroup(c.instance, c.instance->groups);
    root->AppendGroup(extra);
    EXPECT_EQ(root->lastGroup, extra);
    EXPECT_EQ(old->next, extra);
    EXPECT_EQ(extra->previous, old);
    // A null group is ignored, and the end of the list stays where it was.
    root->AppendGroup(nullptr);
    EXPECT_EQ(root->lastGroup, extra);  // deleted with the root
}

TEST(RootRows, HeaderExtentSumsTheHeadersThatApply) {
    Compiled c(NamedObjectsSource(kTwoGroups));
    ASSERT_TRUE(c.ok()) << c.Error();
    LXLorvantine* root = c.instance->root;
    // Without a breaking group: the headers that are not suppressed.
    EXPECT_EQ(root->GetRowHeaderExtent(0), 30);
    // When a group breaks, the suppressed header counts as well: 30 + 12 = 42, for a break at
    // either level. With no break only the first group's 30 remains.
    EXPECT_EQ(root->RowHeaderExtentFor(root->firstGroup, 0), 30 + 12);
    EXPECT_EQ(root->RowHeaderExtentFor(root->lastGroup, 0), 30 + 12);
    // Without header.suppress the extent is the detail height.
    root->flags = 0;
    // Clearing the flag changes the rule and not just the sum: the group headers no longer count,
    // and the detail band's 24 is the answer.
    EXPECT_EQ(root->GetRowHeaderExtent(0), 24);
    EXPECT_EQ(root->GetDetailHeight(-1), 24);
}

TEST(RootRows, RowsWithHeightsOfTheirOwn) {
    Compiled c(NamedObjectsSource());
    ASSERT_TRUE(c.ok()) << c.Error();
    LXLorvantine* root = c.instance->root;
    // The primary buffer is read right after this call, so the call has to come first and succeed.
    ASSERT_TRUE(EnsureBuffers(c.instance));
    LXDataBuffer* primary = c.instance->tableData->primaryBuffer;
    ASSERT_NE(primary, nullptr);
    // Each row is allocated for the index it is about to get, which is the current row count.
    // AppendRow returns that index, 0 to 2 here.
    for (int32_t i = 0; i < 3; ++i) {
        ItemSlot* row = primary->AllocRow(primary->rowCount);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(primary->AppendRow(row), i);
    }
    // The geometry is kept in a slot of the row itself, and the table data knows which slot that
    // is.
    int slot = c.instance->tableData->geometrySlot;
    RowGeometry* g0 = RowGeometryOf(primary->Row(0), slot);
    RowGeometry* g1 = RowGeometryOf(primary->Row(1), slot);
    RowGeometry* g2 = RowGeometryOf(primary->Row(2), slot);
    ASSERT_TRUE(g0 != nullptr && g1 != nullptr && g2 != nullptr);
    // Rows 0 and 1 form one run through their equal key, and row 2 starts another. A height of 0
    // means that the row has none of its own.
    g0->height = 40;
    g1->height = 0;  // takes the height of the earlier row of its run
    g2->height = 0;
    g0->groupKey = g1->groupKey = 1;
    g2->groupKey = 2;  // another run: no height to take
    EXPECT_EQ(root->FindRowGeometry(0, 1), g0);
    EXPECT_EQ(root->FindRowGeometry(1, 1), g0);
    EXPECT_EQ(root->FindRowGeometry(2, 1), nullptr);
    // Valid indexes run from 0 to the row count minus one. Both 3 and -1 lie just outside and give
    // null instead of a read beyond the rows.
    EXPECT_EQ(root->FindRowGeometry(3, 1), nullptr);
    EXPECT_EQ(root->FindRowGeometry(-1, 1), nullptr);
    EXPECT_EQ(root->GetDetailHeight(1), 24);  // rows keep no heights of their own
    // Row heights are looked at only while this flag is set. Until then row 1 answers 24 like
    // every other row.
    root->flags |= lxRootGroupHeaderAutosize;
    // Row 1 takes the 40 from row 0. Row 2 finds no height in its run and falls back to the detail
    // band's 24, as does -1, which stands for no row.
    EXPECT_EQ(root->GetDetailHeight(1), 40);
    EXPECT_EQ(root->GetDetailHeight(2), 24);
    EXPECT_EQ(root->GetDetailHeight(-1), 24);
}

TEST(Root, AskGridHelperWithoutAGridHelperAnswersZero) {
    Report r;
    LXLorvantine* root = r.Root();
    EXPECT_EQ(root->AskGridHelper(nullptr), 0);
}

TEST(Root, SetTreeIgnoresNullAndTheCurrentTree) {
    Report r;
    LXLorvantine* root = r.Root();
    // A new root has no tree, so null is at the same time the current value, and the call must
    // leave the field as it is.
    root->SetTree(nullptr);
    EXPECT_EQ(root->tree, nullptr);
}

}  // namespace
