// Report Describe answers read from run-time state, and the band object's
// list of graphic objects with the height sums over band lists.
#include <gtest/gtest.h>

#include <memory>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "definition/modify_values.h"
#include "definition/syntax_context.h"
#include "definition/syntax_fixture.h"
#include "definition/table_element.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/gob.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"

namespace {

// Compiles small reports, changes fields of the instance, its pool or its row buffers directly,
// and checks what Describe then answers; further tests work on the linked lists of bands and their
// objects. Report joins the release line, one element and kOneColumnTable, while tests that need
// objects or several columns write out their whole source. A test asserts that the compile
// succeeded before it follows a pointer into the instance. The BandGobs tests share a fixture with
// three header bands and three objects in the detail band. The last test reads numbers from a bare
// lexer and needs no report.
std::u16string Report(const char* element) {
    return Source((std::string("release 10;\n") + element + "\n").c_str()) + kOneColumnTable;
}

// The copy leaves out the terminator and relies on the block arriving zeroed: u"typeid" is 6
// characters in a block of 7. The text belongs to the pool, so the tests do not free it.
char16_t* PoolText(LXInstance* in, const char16_t* text) {
    size_t n = std::char_traits<char16_t>::length(text);
    auto* copy = static_cast<char16_t*>(shPoolAllocZero(in->pool, (n + 1) * sizeof(char16_t)));
    std::char_traits<char16_t>::copy(copy, text, n);
    return copy;
}

TEST(ReportState, AnswersFromTheInstance) {
    Compiled r(Report("lorvantine(units=1 processing=0)"));
    ASSERT_TRUE(r.ok()) << r.Error();
    LXInstance* in = r.instance;
    // Slot 0 answers help.typeid and slot 8 answers help.typeid.setsortexpr. The slot behind
    // saveas is not filled here, which is why that case expects an empty text.
    in->helpTypeIds[0] = PoolText(in, u"typeid");
    in->helpTypeIds[8] = PoolText(in, u"sortexpr");
    // With units=1 the three pixel positions come back unchanged, so 120 is expected as "120". The
    // next test covers units that need a conversion.
    in->hScrollPosition = 120;
    in->hScrollPosition2 = 35;
    in->hSplitPosition = 200;
    // The bits are added with |= so that whatever the compile put into the two flag words is kept.
    in->flags4 |= lxFlag4TabsToSpaces;
    in->flags3 |= lxFlag3NestedReport;
    // The failed answers differ on purpose: "!" stands for an attribute this report cannot answer,
    // "?" for a value that is not available, and an empty text for a request that succeeds with
    // nothing to tell.
    struct Case {
        const char16_t* attribute;
        const char* answer;
    } cases[] = {
        {u"help.typeid", "typeid"},
        {u"help.typeid.setsortexpr", "sortexpr"},
        {u"help.typeid.saveas", ""},
        {u"horizontalscrollposition", "120"},
        {u"horizontalscrollposition2", "35"},
        {u"horizontalscrollsplit", "200"},
        {u"replacetabwithspace", "yes"},
        {u"showbackcoloronxp", "no"},
        {u"nested", "yes"},
        {u"crosstab.staticmode", "!"},  // no crosstab source
        {u"storagepagesize", "default"},
        {u"printer", "?"},               // no printer device context here
        {u"print.printername", "?"},
        {u"richtext.wordwrap", "!"},     // not the rich-text style
        {u"tree.level", ""},             // no tree: nothing, and success
        {u"syntax.modified", "!"},
        {u"verticalscrollmaximum", "!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Describe(c.attribute), c.answer) << text16::ToUtf8(c.attribute);
    }
    // One bit is cleared and another set in the same word, so both answers must turn round. This
    // shows that each attribute reads its own bit and takes nothing from the first round of
    // requests.
    in->flags4 = (in->flags4 & ~lxFlag4TabsToSpaces) | lxFlag4ThemedBackground;
    EXPECT_EQ(r.Describe(u"replacetabwithspace"), "no");
    EXPECT_EQ(r.Describe(u"showbackcoloronxp"), "yes");
}

TEST(ReportState, ScrollPositionsAreConvertedToReportUnits) {
    Compiled r(Report("lorvantine(units=0)"));
    ASSERT_TRUE(r.ok()) << r.Error();
    r.instance->hScrollPosition = 96;
    // The expected text comes from the same conversion function, so the test does not depend on
    // the screen resolution. That alone would also pass if nothing were converted, hence the check
    // that the result differs from 96.
    std::string expected = std::to_string(PixelsToUnitsX(r.instance, 96));
    EXPECT_NE(expected, "96");  // the units are not pixels
    EXPECT_EQ(r.Describe(u"horizontalscrollposition"), expected);
}

TEST(ReportState, PoolFiguresAndPageSize) {
    Compiled r(Report("lorvantine(units=1)"));
    ASSERT_TRUE(r.ok()) << r.Error();
    std::string full = r.Describe(u"storagefull");
    unsigned long long total = 0, count = 0, alloc = 0, freed = 0;
    int consumed = 0;
    // %n stores the number of characters read so far and is not counted in the result of sscanf,
    // so a full match returns 4 and not 5.
    ASSERT_EQ(std::sscanf(full.c_str(), "Total:%llu,Count:%llu,Alloc:%llu,Free:%llu%n", &total, &count, &alloc,
                          &freed, &consumed),
              4)
        << full;
    // Equal lengths prove that nothing follows the Free figure. If the text stopped matching
    // earlier, consumed would still be short of the full size.
    EXPECT_EQ(size_t(consumed), full.size()) << full;
    // The total was read by the request before this one, so answering storagefull must not itself
    // change the figure that storage reports.
    EXPECT_EQ(r.Describe(u"storage"), std::to_string(total));
    EXPECT_GT(count, 0u);
    EXPECT_GE(alloc, count);
    // The answer is a word and not a number, and two different sizes, 8192 and 4096, share the
    // word "default".
    struct {
        uint32_t size;
        const char* name;
    } sizes[] = {{0xFFFF, "large"}, {0x7FFF, "medium"}, {8192, "default"}, {4096, "default"}};
    for (const auto& s : sizes) {
        shPoolSetPageSize(r.instance->pool, s.size);
        EXPECT_EQ(r.Describe(u"storagepagesize"), s.name) << s.size;
    }
}

TEST(ReportState, VisibleRowsCountFromOneUpToTheRowCount) {
    Compiled r(Report("lorvantine(units=1)"));
    ASSERT_TRUE(r.ok()) << r.Error();
    TableData* data = r.instance->tableData;
    ASSERT_NE(data, nullptr);
    // Row indexes count from 0 and -1 stands for no row, so the answer, which counts from 1,
    // becomes 0.
    data->firstVisibleRow = -1;
    data->lastVisibleRow = -1;
    EXPECT_EQ(r.Describe(u"firstrowonpage"), "0");  // no rows
    // This buffer lives on the stack and only stands in for the report's own. Locals are destroyed
    // in reverse order, so it is gone before r is; the old pointer must be back in place by then.
    LXDataBuffer buffer(r.instance, data);
    // Only the count is set, and no rows are allocated. The two attributes under test need no more
    // than the count and the visible range.
    buffer.rowCount = 5;
    LXDataBuffer* kept = data->primaryBuffer;
    data->primaryBuffer = &buffer;
    // The answer is the index plus one, held down to the row count of 5. For {4, 9} the first row
    // gives 4 + 1 = 5, and the last gives 9 + 1 = 10, which is cut to 5.
    struct {
        int32_t first, last;
        const char* firstAnswer;
        const char* lastAnswer;
    } cases[] = {{0, 3, "1", "4"}, {2, 4, "3", "5"}, {4, 9, "5", "5"}, {-1, -1, "0", "0"}};
    // The checks in this loop are EXPECT and not ASSERT: an early return would skip the line that
    // puts the old buffer back.
    for (const auto& c : cases) {
        data->firstVisibleRow = c.first;
        data->lastVisibleRow = c.last;
        EXPECT_EQ(r.Describe(u"firstrowonpage"), c.firstAnswer) << c.first;
        EXPECT_EQ(r.Describe(u"lastrowonpage"), c.lastAnswer) << c.last;
    }
    data->primaryBuffer = kept;
}

// Style 7 is the rich-text style. Five of the attributes are set in the source and the others show
// what is answered without a setting, such as "yes" for popmenu and "no" for rulerbar. The initial
// file is accepted in the source, yet Describe answers "!" for it.
TEST(ReportState, RichTextStyleAnswersItsSettings) {
    Compiled r(Report("lorvantine(units=1 processing=7 richtext.tabbar=yes richtext.wordwrap=no "
                      "richtext.backcolor=255 richtext.displayonly=yes richtext.initialfile=\"a.rtf\")"));
    ASSERT_TRUE(r.ok()) << r.Error();
    struct Case {
        const char16_t* attribute;
        const char* answer;
    } cases[] = {
        {u"richtext.tabbar", "yes"},         {u"richtext.wordwrap", "no"},
        {u"richtext.headerfooter", "yes"},   {u"richtext.popmenu", "yes"},
        {u"richtext.rulerbar", "no"},        {u"richtext.backcolor", "255"},
        {u"richtext.inputfieldbackcolor", "1073741824"},
        {u"richtext.readonly", "yes"},       {u"richtext.displayonly", "yes"},
        {u"richtext.statusbar", "no"},       {u"richtext.initialfile", "!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Describe(c.attribute), c.answer) << text16::ToUtf8(c.attribute);
    }
}

TEST(ReportLists, BandNames) {
    // A single header is listed without a number, while two or more get theirs in brackets. Group
    // bands follow the footer in level order, even though the third case writes level 2 before
    // level 1. Background comes first and foreground last.
    struct Case {
        const char* elements;
        const char* answer;
    } cases[] = {
        {"", "header\tdetail\tsummary\tfooter"},
        {"header[2](height=1)", "header[1]\theader[2]\tdetail\tsummary\tfooter"},
        {"text(band=background text=\"x\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
         "text(band=foreground text=\"y\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
         "group(level=2 by=(1)) group(level=1 by=(1))",
         "background\theader\tdetail\tsummary\tfooter\theader.1\ttrailer.1\theader.2\ttrailer.2\tforeground"},
    };
    for (const Case& c : cases) {
        std::u16string source = u"release 10;\n" + kOneColumnTable + Source(c.elements);
        Compiled r(source);
        ASSERT_TRUE(r.ok()) << c.elements << ": " << r.Error();
        EXPECT_EQ(r.Describe(u"bands"), c.answer) << c.elements;
    }
}

// Columns without an object come first, in table order, then the objects by band: header, detail,
// footer, summary. The footer precedes the summary here, unlike in the answer to "bands". The
// column object written as A is listed as a, in lower case.
TEST(ReportLists, ObjectNamesInBandOrderWithColumnsFirst) {
    Compiled r(Source("release 10;\n"
                      "table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\")"
                      " column=(type=long dbname=\"t.c\"))\n"
                      "text(band=summary text=\"s\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
                      "column(band=detail id=1 name=A x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
                      "text(band=header name=t1 text=\"h\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
                      "text(band=footer name=f1 text=\"f\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"));
    ASSERT_TRUE(r.ok()) << r.Error();
    std::string all = r.Describe(u"objects");
    // Column a is listed once, as its column object; the unnamed column and
    // the unnamed text get new names.
    std::vector<std::string> names;
    std::istringstream in(all);
    for (std::string name; std::getline(in, name, '\t');) names.push_back(name);
    // This must be an ASSERT because the checks below index names up to 5.
    ASSERT_EQ(names.size(), 6u) << all;
    // Accepts "obj_" followed by at least one digit and nothing else. The number itself is left
    // open, so the test does not depend on how many names were given before.
    auto generated = [](const std::string& name) {
        return name.rfind("obj_", 0) == 0 && name.size() > 4 &&
               name.find_first_not_of("0123456789", 4) == std::string::npos;
    };
    EXPECT_EQ(names[0], "b");
    EXPECT_TRUE(generated(names[1])) << all;
    EXPECT_EQ(names[2] + " " + names[3] + " " + names[4], "t1 a f1");
    EXPECT_TRUE(generated(names[5])) << all;
    EXPECT_NE(names[1], names[5]);
    EXPECT_EQ(r.Describe(u"objects"), all);  // the names stay
    // The two columns without an object drop out, and the unnamed text keeps the name it got from
    // the earlier request.
    EXPECT_EQ(r.Describe(u"visualobjects"), "t1\ta\tf1\t" + names[5]);
    // The third column shows the name made for it while "objects" was answered, so that name was
    // stored with the column and not just printed.
    EXPECT_EQ(r.Describe(u"table.columns"), "a\tb\t" + names[1]);
}

// The one column is computed and no element places it in a band. An empty list is answered as an
// empty text and not as "!".
TEST(ReportLists, NoObjectsAndNoColumnsGiveAnEmptyAnswer) {
    Compiled r(Source("release 10;\ntable(column=(compute=\"1\" name=c))\n"));
    ASSERT_TRUE(r.ok()) << r.Error();
    EXPECT_EQ(r.Describe(u"visualobjects"), "");
}

TEST(ReportLists, DataIsTheRowsAsText) {
    Compiled r(Source("release 10;\n"
                      "table(column=(type=char(10) name=s dbname=\"t.s\") column=(type=blob name=b dbname=\"t.b\")"
                      " column=(type=long name=n dbname=\"t.n\"))\n"));
    ASSERT_TRUE(r.ok()) << r.Error();
    EXPECT_EQ(r.Describe(u"data"), "");  // no rows
    // Each array holds the items of one row in column order: s, b, n. A null pointer stands for a
    // null item.
    const char16_t* first[] = {u"x", nullptr, u"1"};
    const char16_t* second[] = {u"y z", nullptr, nullptr};
    ASSERT_TRUE(AddInitialRow(r.instance, first, 3));
    ASSERT_TRUE(AddInitialRow(r.instance, second, 3));
    // The rows are added before the setup and the data is asked for after it. Row one gives "x", a
    // tab and "1"; row two gives "y z" and a tab with nothing behind it. Line ends stand between
    // rows, so none follows the last.
    ASSERT_EQ(RunWindowlessSetup(r.instance), 1);
    // The blob column is left out; a null item is empty.
    EXPECT_EQ(r.Describe(u"data"), "x\t1\r\ny z\t");
}

// A report with objects in the detail band, and a fixture over its bands.
class BandGobs : public ::testing::Test {
protected:
    // The header heights 10, 20 and 5 all differ, so a sum over the wrong bands cannot give the
    // right figure by chance. If an ASSERT fails in here, the test body is not run, and the tests
    // can use root and detail unchecked.
    void SetUp() override {
        std::string s = "release 10;\nlorvantine(units=1)\nheader(height=10)\nheader[2](height=20)\n"
                        "header[3](height=5)\ndetail(height=8)\n";
        s += text16::ToUtf8(kOneColumnTable);
        s += "text(band=detail name=t1 text=\"a\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
             "column(band=detail id=1 name=c1 x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
             "text(band=detail name=t2 text=\"b\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n";
        report = std::make_unique<Compiled>(text16::FromUtf8(s));
        ASSERT_TRUE(report->ok()) << report->Error();
        root = report->instance->root;
        detail = root->detail;
    }
    // Walks the list forwards and checks each back link and the tail pointer on the way. Every
    // comparison of names therefore also tests that the list is sound in both directions.
    std::vector<std::string> GobNames() const {
        std::vector<std::string> names;
        const LXGob* back = nullptr;
        for (const LXGob* g = detail->firstGob; g != nullptr; g = g->next) {
            EXPECT_EQ(g->previous, back);
            back = g;
            names.push_back(text16::ToUtf8(g->definition->name));
        }
        EXPECT_EQ(detail->lastGob, back);
        return names;
    }
    std::unique_ptr<Compiled> report;
    // Both pointers lead into the compiled report and are valid only as long as report is.
    LXLorvantine* root = nullptr;
    LXBand* detail = nullptr;
};

using Names = std::vector<std::string>;

// Takes objects from the middle, the tail and the head of the list, since each case mends
// different links. An unlinked object stays alive and can be put back, as c1 and t2 are; after
// RemoveGob or RemoveGobByDefinition the test no longer touches the object, only its definition.
TEST_F(BandGobs, ListMaintenance) {
    ASSERT_EQ(GobNames(), (Names{"t1", "c1", "t2"}));
    EXPECT_EQ(detail->CountGobsOfKind(gobText), 2);
    EXPECT_EQ(detail->CountGobsOfKind(gobColumn), 1);
    EXPECT_EQ(detail->CountGobsOfKind(gobLine), 0);

    LXGob* c1 = detail->firstGob->next;
    detail->UnlinkGob(c1);
    EXPECT_EQ(GobNames(), (Names{"t1", "t2"}));
    detail->PrependGob(c1);
    EXPECT_EQ(GobNames(), (Names{"c1", "t1", "t2"}));
    LXGob* t2 = detail->lastGob;
    detail->UnlinkGob(t2);
    EXPECT_EQ(GobNames(), (Names{"c1", "t1"}));
    root->footer->UnlinkGob(detail->firstGob);  // not the footer's: nothing happens
    EXPECT_EQ(GobNames(), (Names{"c1", "t1"}));
    detail->AppendGob(t2);
    EXPECT_EQ(GobNames(), (Names{"c1", "t1", "t2"}));

    // The list is c1, t1, t2 at this point, so the second entry is t1. Its definition is kept
    // because the factory needs it at the end.
    GobDefinition* t1Def = detail->firstGob->next->definition;
    detail->RemoveGobByDefinition(t1Def);
    EXPECT_EQ(GobNames(), (Names{"c1", "t2"}));
    // Each call removes the current head, first c1 and then t2, which leaves both ends of the list
    // null.
    detail->RemoveGob(detail->firstGob);
    detail->RemoveGob(detail->firstGob);
    EXPECT_EQ(GobNames(), Names{});
    EXPECT_EQ(detail->lastGob, nullptr);

    // The records stay: the factory makes an object over one again.
    LXGob* again = detail->CreateGob(report->instance, t1Def);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GobNames(), (Names{"t1"}));
}

TEST_F(BandGobs, FactoryRefusesUnknownKinds) {
    GobDefinition* def = detail->firstGob->definition;
    // The true kind is put back after the refused call, because the definition still belongs to a
    // live object in the list.
    uint16_t kind = def->kind;
    def->kind = 16;
    EXPECT_EQ(detail->CreateGob(report->instance, def), nullptr);
    def->kind = kind;
    EXPECT_EQ(GobNames(), (Names{"t1", "c1", "t2"}));
    EXPECT_EQ(detail->CreateGob(report->instance, nullptr), nullptr);
}

TEST_F(BandGobs, HeaderListSumsAndNumbers) {
    LXBand* headers = root->firstHeader;
    LXInstance* in = report->instance;
    // A band counts one pixel more than its converted height. The extra pixel is added per band,
    // so three headers add three and not one.
    auto px = [in](int32_t h) { return UnitsToPixelsY(in, h) + 1; };
    int32_t all = px(10) + px(20) + px(5);
    EXPECT_EQ(headers->SumListHeights(in), all);
    BandDefinition* second = headers->FindHeaderByNumber(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->height, 20);
    EXPECT_EQ(headers->FindHeaderByNumber(3)->height, 5);
    EXPECT_EQ(headers->FindHeaderByNumber(4), nullptr);
    EXPECT_EQ(headers->FindHeaderByNumber(0), nullptr);
    // The band asked about is itself left out: for the header of height 20, only 10 lies before it
    // and only 5 after it.
    EXPECT_EQ(headers->SumHeightsBefore(in, second), px(10));
    EXPECT_EQ(headers->SumHeightsAfter(in, second), px(5));
    EXPECT_EQ(headers->SumHeightsAfter(in, headers->FindHeaderByNumber(3)), 0);
    EXPECT_EQ(headers->SumHeightsAfter(in, in->detailBand), 0);  // not in the list
    EXPECT_EQ(headers->SumHeightsBefore(in, headers->definition), 0);
    // An auto-sizing band counts its current height.
    second->autosize = 1;
    // The flag sits in the definition, but the current height sits in the band object. The
    // definition still says 20, so only the 40 set here can give the new sum.
    headers->next->autosizeHeight = 40;
    EXPECT_EQ(headers->SumListHeights(in), px(10) + px(40) + px(5));
}

TEST(TableSharing, NamesTheOwnerWhoseDataItShows) {
    Compiled owner(Report("lorvantine(units=1)"));
    Compiled viewer(Report("lorvantine(units=1)"));
    ASSERT_TRUE(owner.ok() && viewer.ok());
    LXTable* table = viewer.instance->root->table;
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->IsSharingData());
    EXPECT_EQ(table->GetSharedDataSource(), nullptr);
    // The field holds the owner's instance, while GetSharedDataSource answers with that instance's
    // root.
    viewer.instance->tableData->shareOwner = owner.instance;
    EXPECT_TRUE(table->IsSharingData());
    EXPECT_EQ(table->GetSharedDataSource(), owner.instance->root);
    // The link was made by hand, so it is taken away by hand before either report is destroyed.
    viewer.instance->tableData->shareOwner = nullptr;
}

// The result is 0 when a number was read and 1 when it was refused. The token type seen afterwards
// shows what was consumed: "42 x" leaves the word, while 4294967296, one above the largest 32-bit
// value, is still there as an integer.
TEST(ModifyReaders, UnsignedIntegers) {
    shPool* pool = shPoolCreateSized("unsigned");
    struct Case {
        const char16_t* text;
        int result;
        uint32_t value;
        int nextType;  // what the stream holds afterwards
    } cases[] = {
        {u"42 x", 0, 42, shTokWord},
        {u"4294967295", 0, 4294967295u, shTokEnd},
        {u"4294967296", 1, 0, shTokInteger},  // beyond 32 bits: refused, left in place
        {u"-3", 1, 0, shTokPunct},            // a sign is not taken
        {u"x", 1, 0, shTokWord},
        {u"", 1, 0, shTokEnd},
    };
    for (const Case& c : cases) {
        SyntaxContext ctx{};
        ctx.pool = pool;
        ctx.lexer = shLexerCreate(pool, nullptr, c.text);
        // Starts at 0, so a refused case, which expects 0, would show a value written in spite of
        // the refusal.
        uint32_t value = 0;
        EXPECT_EQ(lxmod::ParseModifyUnsigned(&ctx, &value), c.result) << text16::ToUtf8(c.text);
        EXPECT_EQ(value, c.value) << text16::ToUtf8(c.text);
        EXPECT_EQ(shLexerNextType(ctx.lexer), c.nextType) << text16::ToUtf8(c.text);
        shLexerDestroy(ctx.lexer);
    }
    shPoolDestroy(pool);
}

}  // namespace
