// The external interface: each slot's result without a report, and the
// slots over a retrieved report (instances, pool memory, lengths,
// expressions, instance settings, libraries).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "iface_fixture.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

#include <filesystem>

#include "definition/report_syntax.h"
#include "files/saved_report.h"
#include "host/library_listing.h"
#include "storage_checks.h"
#include "platform/com/object_library.h"
#include "platform/shr/clock.h"

#include "data/arg_prompt.h"
#include "platform/shr/pool.h"
#include "data/table_data.h"
#include "data/row_delete.h"
#include "data/buffer.h"
#include "platform/com/live.h"
#include "core/instance_registry.h"
#include "definition/band_definition.h"
#include "host/window_api.h"
#include "platform/shr/decimal.h"
#include "platform/shr/text16.h"
#include "definition/web_settings.h"
#include "web/html_generate.h"
#include "web/html_writer.h"
#include "xml/xml_test_support.h"

namespace {

using Ext = lvExternalFunctions;

// Calls go through the slot table of an external functions object, with the object itself as first
// argument, against the report, windows and database that the base fixture prepares. In most slots
// the return value says whether the call was served and the answer travels through an out
// parameter, so the tests preset that parameter to a value the slot would not store. The base is
// set up before the object is created and torn down after it is released. Reports compiled or
// loaded inside a test are destroyed there, since the fixture does not know them.
class ExternalTest : public IfaceTest {
protected:
    void SetUp() override {
        IfaceTest::SetUp();
        ext = CreateExternalFunctions();
        ASSERT_NE(ext, nullptr);
    }
    void TearDown() override {
        if (ext != nullptr) ext->slots->Release(ext);
        IfaceTest::TearDown();
    }
    const lvExternalFunctionsSlots& S() const { return *ext->slots; }
    Ext* ext = nullptr;
};

// One row of the table below: call runs the slot on the given report with the address of out,
// result is the expected return value and stored is what out must hold afterwards.
struct NoReportCase {
    const char* slot;
    std::function<int32_t(Ext*, LXInstance*, int32_t*)> call;
    int32_t result;
    int32_t stored;  // 77: untouched
};

TEST_F(ExternalTest, SlotsWithoutAReport) {
    // These take the answers of slots whose out parameter is not an int32_t. The lambdas capture
    // them by reference, which is why the table needs std::function and not a plain function
    // pointer.
    int16_t count = 0;
    uint32_t flags = 0;
    const NoReportCase cases[] = {
        // The item and length slots: -5 and 0.
        {"GetDBErrorTextLength", [](Ext* e, LXInstance* r, int32_t* o) { return e->slots->GetDBErrorTextLength(e, r, o); },
         0, -5},
        {"GetItemStringLength", [](Ext* e, LXInstance* r, int32_t* o) {
             return e->slots->GetItemStringLength(e, r, 1, 1, 0, 0, o); }, 0, -5},
        {"GetItemTextLength", [](Ext* e, LXInstance* r, int32_t* o) {
             return e->slots->GetItemTextLength(e, r, 1, 1, 0, 0, o); }, 0, -5},
        {"GetItemTextLengthAny", [](Ext* e, LXInstance* r, int32_t* o) {
             return e->slots->GetItemTextLengthAny(e, r, 1, 1, 0, 0, o); }, 0, -5},
        {"GetTransParam3Length", [](Ext* e, LXInstance* r, int32_t* o) { return e->slots->GetTransParamLength[2](e, r, o); },
         0, -5},
        {"GetCodeTableValueLength", [](Ext* e, LXInstance* r, int32_t* o) {
             return e->slots->GetCodeTableValueLength(e, r, 1, 1, o); }, 0, -5},
        // GetColumnNumber: 0 stored, 1 returned.
        {"GetColumnNumber", [](Ext* e, LXInstance* r, int32_t* o) { return e->slots->GetColumnNumber(e, r, u"id", o); },
         1, 0},
        // Field slots: 0 and nothing stored.
        {"GetColumnType", [](Ext* e, LXInstance* r, int32_t* o) { return e->slots->GetColumnType(e, r, 1, o); }, 0, 77},
        {"GetPresentationStyle", [](Ext* e, LXInstance* r, int32_t* o) { return e->slots->GetPresentationStyle(e, r, o); },
         0, 77},
        {"GetInstanceKind", [](Ext* e, LXInstance* r, int32_t* o) { return e->slots->GetInstanceKind(e, r, o); }, 0, 77},
        {"GetCreateFlags", [&](Ext* e, LXInstance* r, int32_t*) { return e->slots->GetCreateFlags(e, r, &flags, 0); },
         0, 77},
        {"IsQueryMode", [](Ext* e, LXInstance* r, int32_t* o) { return e->slots->IsQueryMode(e, r, o); }, 0, 77},
        {"GetBandHeight", [](Ext* e, LXInstance* r, int32_t* o) { return e->slots->GetBandHeight(e, r, u"header", 0, o); },
         0, 77},
        {"HasReport", [](Ext* e, LXInstance* r, int32_t*) { return e->slots->HasReport(e, r, 0, 0, 0); }, 0, 77},
        {"InitRuntime", [](Ext* e, LXInstance* r, int32_t*) { return e->slots->InitRuntime(e, r); }, 0, 77},
        {"DestroyInstance", [](Ext* e, LXInstance* r, int32_t*) { return e->slots->DestroyInstance(e, r); }, 0, 77},
        {"SetCreateFlags", [](Ext* e, LXInstance* r, int32_t*) { return e->slots->SetCreateFlags(e, r, 1, 0); }, 0, 77},
        // -13 stored.
        {"GetDataSourceKind", [](Ext* e, LXInstance* r, int32_t* o) { return e->slots->GetDataSourceKind(e, r, o); },
         0, -13},
        {"GetColumnCount", [&](Ext* e, LXInstance* r, int32_t* o) { return e->slots->GetColumnCount(e, r, &count, o); },
         0, -13},
        {"HasGraph", [](Ext* e, LXInstance* r, int32_t* o) { return e->slots->HasGraph(e, r, u"g", o, o); }, 0, -13},
        // Pool free takes no report as done.
        {"PoolFree", [](Ext* e, LXInstance* r, int32_t*) { return e->slots->PoolFree(e, r, nullptr); }, 1, 77},
    };
    // Each case runs twice, once with null and once with an address that is not a report. Both
    // must get the same answer, so a slot has to check the pointer before using it.
    for (LXInstance* missing : {static_cast<LXInstance*>(nullptr), Foreign()}) {
        for (const NoReportCase& c : cases) {
            // Set again for each call, so a value stored by one case cannot pass for the answer of
            // the next.
            int32_t out = 77;
            EXPECT_EQ(c.call(ext, missing, &out), c.result) << c.slot;
            EXPECT_EQ(out, c.stored) << c.slot;
        }
    }
    // Handle slots: a window without a report is no report.
    int32_t out = 77;
    // The window slots first find the report behind the window. With none there, the length slot
    // answers -5 as it does for a missing report.
    EXPECT_EQ(S().GetItemTextLengthByHandle(ext, plain, 1, 1, 0, 0, &out), 0);
    EXPECT_EQ(out, -5);
    void* block = &out;
    EXPECT_EQ(S().PoolAllocByHandle(ext, plain, 8, &block), 0);
}

TEST_F(ExternalTest, LengthsOfItemsAndTexts) {
    int32_t out = 0;
    EXPECT_EQ(S().GetItemStringLength(ext, report, 1, 2, 0, 0, &out), 1);
    EXPECT_EQ(out, 4);  // "Anna"
    EXPECT_EQ(S().GetItemStringLength(ext, report, 1, 3, 0, 0, &out), 1);
    EXPECT_EQ(out, 8);  // a number's size
    EXPECT_EQ(S().GetItemTextLength(ext, report, 1, 2, 0, 0, &out), 0);  // the entry's status
    EXPECT_EQ(out, 4);
    // Here the entry's status is returned directly, so 0 means done and -1 a row that does not
    // exist. The slot that takes a window reports success as 1 instead, so the two return values
    // cannot be tested alike.
    EXPECT_EQ(S().GetItemTextLength(ext, report, 9, 2, 0, 0, &out), -1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(S().GetItemTextLengthByHandle(ext, window, 3, 2, 0, 0, &out), 1);
    EXPECT_EQ(out, 2);  // "Cy"
    EXPECT_EQ(S().GetItemFormattedTextLength(ext, report, 4, 2, 0, 0, &out), 1);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(S().GetColumnNumber(ext, report, u"PRICE", &out), 1);
    EXPECT_EQ(out, 5);
    // The report has five columns. A column number beyond them is still a served call, with -2 as
    // the type.
    EXPECT_EQ(S().GetColumnType(ext, report, 9, &out), 1);
    EXPECT_EQ(out, -2);
    // Parameters count from 1 and the slot array from 0, so parameter 4 is read at index 3. "pw"
    // gives length 2.
    EXPECT_EQ(lxSetTransParam(window, 4, u"pw"), 1);
    EXPECT_EQ(S().GetTransParamLength[3](ext, report, &out), 1);
    EXPECT_EQ(out, 2);
}

TEST_F(ExternalTest, PoolMemoryFreesOnlyTheReportsBlocks) {
    void* block = nullptr;
    EXPECT_EQ(S().PoolAlloc(ext, report, 64, &block), 1);
    ASSERT_NE(block, nullptr);
    // Counted while block is still allocated, so the counts below are relative to that: a refused
    // free leaves the number as it is, and the real one lowers it by one.
    size_t blocks = shPoolGetStats(report->pool).blocks;
    // The slot returns 1 for an address that is not the report's, so the return value does not
    // tell whether anything was freed. The pool's block count does.
    EXPECT_EQ(S().PoolFree(ext, report, foreignBytes + 64), 1);
    EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocks);
    EXPECT_EQ(S().PoolFreeByHandle(ext, window, block), 1);
    EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocks - 1);
    EXPECT_EQ(S().HeapFree(ext, reinterpret_cast<lvConnection*>(foreignBytes), foreignBytes + 64), 1);
    // Pointers the report never handed out are looked up, never read: the
    // host's own heap, an address nothing maps, a block freed already, a
    // block the engine keeps for itself.
    auto* heap = static_cast<char*>(std::malloc(32));
    // Points inside the malloc block, which the host must still be able to free on the next line.
    EXPECT_EQ(S().PoolFree(ext, report, heap + 16), 1);
    std::free(heap);
    EXPECT_EQ(S().PoolFree(ext, report, reinterpret_cast<void*>(uintptr_t(0x1000))), 1);
    EXPECT_EQ(S().PoolFree(ext, report, block), 1);
    // Allocated straight from the pool and not through the slot. The count is then back at blocks
    // (one freed, one added), and staying there shows that PoolFree left this block alone. The
    // pool's own free call has to release it.
    void* own = shPoolAlloc(report->pool, 16);
    EXPECT_EQ(S().PoolFree(ext, report, own), 1);
    EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocks);
    shPoolFree(report->pool, own);
}

// The crosstab's definition handed out as four lists of texts, each text
// and each array a block the host gives back.
TEST_F(ExternalTest, CrosstabDefinitionListsAreHandedOut) {
    const char16_t* source =
        u"release 10;\nlorvantine(units=1 processing=4)\nheader(height=20)\ndetail(height=20)\n"
        u"table(column=(type=char(10) name=region dbname=\"t.region\") column=(type=long name=year dbname=\"t.year\")"
        u" column=(type=number name=amount dbname=\"t.amount\") retrieve=\"SELECT * FROM t\")\n"
        u"crosstab(band=foreground columns=\"region\" rows=\"year\" values=\"sum(amount for crosstab)\")\n";
    LXInstance* crosstab = nullptr;
    ASSERT_EQ(S().Compile(ext, source, nullptr, &host, 0, &crosstab), 1);
    ASSERT_NE(crosstab, nullptr);
    // Taken before the lists are handed out, so the count must be back here once the host has
    // returned everything: six texts and four arrays, ten blocks in all.
    size_t blocks = shPoolGetStats(crosstab->pool).blocks;
    int32_t counts[4] = {-1, -1, -1, -1};
    char16_t** lists[4] = {};
    int32_t out = 77;
    EXPECT_EQ(S().GetCrosstabDefinition(ext, crosstab, &counts[0], &lists[0], &counts[1], &lists[1], &counts[2],
                                        &lists[2], &counts[3], &lists[3], &out),
              1);
    EXPECT_EQ(out, 1);
    // The order of the lists is the source columns, then the crosstab's columns, rows and values.
    // The first list holds the plain column names, while values keeps the whole expression.
    const std::vector<std::vector<std::string>> want = {
        {"region", "year", "amount"}, {"region"}, {"year"}, {"sum(amount for crosstab)"}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(counts[i], int32_t(want[size_t(i)].size())) << i;
        for (int32_t k = 0; k < counts[i]; ++k) {
            EXPECT_EQ(text16::ToUtf8(lists[i][k]), want[size_t(i)][size_t(k)]);
            // The texts go back before their array, because the array is what leads to them.
            lvFreeString(crosstab, lists[i][k]);
        }
        EXPECT_EQ(S().PoolFree(ext, crosstab, lists[i]), 1);
    }
    EXPECT_EQ(shPoolGetStats(crosstab->pool).blocks, blocks);
    // Without a crosstab object: -1 and no lists.
    out = 77;
    // lists and counts still hold the values of the first call, so the null and the 0 below were
    // stored by this one. Note that the call returns 1 even so, and the -1 in out is the sign that
    // there is no crosstab.
    EXPECT_EQ(S().GetCrosstabDefinition(ext, report, &counts[0], &lists[0], &counts[1], &lists[1], &counts[2],
                                        &lists[2], &counts[3], &lists[3], &out),
              1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(lists[0], nullptr);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(S().DestroyInstance(ext, crosstab), 1);
}

TEST_F(ExternalTest, InstanceSettings) {
    int32_t out = 0;
    EXPECT_EQ(S().GetPresentationStyle(ext, report, &out), 1);
    EXPECT_EQ(out, 1);
    // Style and rows per detail are set straight on the instance. Grid with two rows per detail is
    // answered as 7, label with the same two as 6.
    report->presentationStyle = lxStyleGrid;
    report->rowsPerDetail = 2;
    EXPECT_EQ(S().GetPresentationStyle(ext, report, &out), 1);
    EXPECT_EQ(out, 7);
    report->presentationStyle = lxStyleLabel;
    EXPECT_EQ(S().GetPresentationStyle(ext, report, &out), 1);
    EXPECT_EQ(out, 6);
    // Both fields return to one row per detail and tabular before the other settings are read.
    report->rowsPerDetail = 1;
    report->presentationStyle = lxStyleTabular;
    EXPECT_EQ(S().GetInstanceKind(ext, report, &out), 1);
    EXPECT_EQ(out, 0);
    uint32_t flags = 0;
    // Setting these flags is all that lies between the two kind queries, so the change of kind
    // from 0 to 1 follows from 0x10.
    EXPECT_EQ(S().SetCreateFlags(ext, report, 0x10, 0), 1);
    EXPECT_EQ(S().GetCreateFlags(ext, report, &flags, 0), 1);
    EXPECT_EQ(flags, 0x10u);
    EXPECT_EQ(S().GetInstanceKind(ext, report, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(S().SetGraphSampleData(ext, report, 1), 1);
    EXPECT_TRUE(report->Flag2(lxFlag2GraphSampleData));
    EXPECT_EQ(S().IsQueryMode(ext, report, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().SetColumnsRightToLeft(ext, report, 0x101, 0), 1);
    // Only the low byte counts: 0x100 clears.
    int16_t count = 0;
    EXPECT_EQ(S().GetColumnCount(ext, report, &count, &out), 1);
    EXPECT_EQ(count, 5);
    const char16_t* name = nullptr;
    EXPECT_EQ(S().GetColumnName(ext, report, 2, &name, 0), 1);
    EXPECT_EQ(text16::ToUtf8(name), "name");
    // Cleared first, or the pointer to the name of column 2 would still be there. Column 6 is one
    // past the last: the call is served, yet there is no name.
    name = nullptr;
    EXPECT_EQ(S().GetColumnName(ext, report, 6, &name, 0), 1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(S().HasRetrieveSource(ext, report, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(S().GetDataSourceKind(ext, report, &out), 1);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(S().IsDataOwner(ext, report, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(S().IsInstanceValid(ext, report, nullptr, &out), 1);
    EXPECT_EQ(out, 1);
    // Asking about something that is not a report is a valid question here, so the slot returns 1
    // and answers 0. It returns 0 when there is no place for the answer, as in the last call.
    EXPECT_EQ(S().IsInstanceValid(ext, Foreign(), nullptr, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(S().IsInstanceValid(ext, report, nullptr, nullptr), 0);
}

TEST_F(ExternalTest, ControlClassInfo) {
    lvControlClassInfo info{};
    // The caller's style bits are input: the slot keeps 0x801 and adds its own, which gives
    // 0x6101801.
    info.style = 0x1 | 0x800;
    EXPECT_EQ(S().GetControlClassInfo(ext, report, &info), 1);
    EXPECT_EQ(text16::ToUtf8(info.className), "qvlxnet105");
    EXPECT_EQ(info.style, 0x1u | 0x800u | 0x1000u | 0x100000u | 0x6000000u);
    EXPECT_EQ(info.exStyle, 0x6000u);
    EXPECT_EQ(info.createParam, report);
    // A rich text report gets another window class, and its createParam is null where the other
    // styles tested here pass the report. Code that creates the control cannot count on
    // createParam being set.
    report->presentationStyle = lxStyleRichText;
    lvControlClassInfo rich{};
    EXPECT_EQ(S().GetControlClassInfo(ext, report, &rich), 1);
    EXPECT_EQ(text16::ToUtf8(rich.className), "QVRTC105LX");
    EXPECT_EQ(rich.createParam, nullptr);
    EXPECT_EQ(S().GetControlClassInfo(ext, report, nullptr), 1);
}

TEST_F(ExternalTest, BandHeights) {
    int32_t out = -1;
    EXPECT_EQ(S().GetBandHeight(ext, report, u"HEADER", 0, &out), 1);
    EXPECT_EQ(out, report->headerBands->height);
    // A missing group and an unknown band name both return 1 with height 0. A caller cannot tell
    // them from a band whose height is 0.
    EXPECT_EQ(S().GetBandHeight(ext, report, u"header.2", 0, &out), 1);
    EXPECT_EQ(out, 0);  // no such group
    EXPECT_EQ(S().GetBandHeight(ext, report, u"nonsense", 0, &out), 1);
    EXPECT_EQ(out, 0);
}

// The report painted into the host's device context at the rectangle's
// size: the window's size and the paint event's enable bit come back.
TEST_F(ExternalTest, PaintToDCDrawsAtTheRectanglesSize) {
    // The client size differs from the 120 by 50 rectangle, and the event mask has all bits set,
    // so any value that painting changes for a time and fails to put back would show below.
    report->clientWidth = 40;
    report->clientHeight = 30;
    report->eventMask1 = 0xFFFFFFFFu;
    // A recording context keeps the drawing calls as a list, so the test can read the final copy
    // and its size without looking at pixels.
    HDC dc = lvCreateRecordingDC(120, 50, false);
    lvRect rect{0, 0, 120, 50};
    EXPECT_EQ(S().PaintToDC(ext, report, dc, &rect), 1);
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    ASSERT_FALSE(ops.empty());
    // One copy of the rectangle's size.
    EXPECT_EQ(ops.back().name, "BitBlt");
    EXPECT_EQ(ops.back().args[2], 120);
    EXPECT_EQ(ops.back().args[3], 50);
    EXPECT_EQ(report->clientWidth, 40);
    EXPECT_EQ(report->clientHeight, 30);
    EXPECT_EQ(report->eventMask1, 0xFFFFFFFFu);
    EXPECT_EQ(S().PaintToDC(ext, report, nullptr, &rect), 0);
    EXPECT_EQ(S().PaintToDC(ext, Foreign(), dc, &rect), 0);
    DeleteDC(dc);
}

// The host's namer of graph images: kept by the report, asked by the pages
// generated afterwards for each graph drawn; taken away again with null.
int gImageCalls = 0;
// The name and its terminator must both fit: "charts/chart.png" has 16 characters, so it needs a
// capacity of at least 17. Otherwise 0 is returned and the buffer is left as it was. The call is
// counted before this check, so refused calls count too.
int32_t NameChartImage(void*, const char16_t* name, int32_t, char16_t* buffer, int32_t capacity) {
    ++gImageCalls;
    const std::u16string url = u"charts/" + std::u16string(name) + u".png";
    if (capacity <= int32_t(url.size())) return 0;
    std::copy(url.c_str(), url.c_str() + url.size() + 1, buffer);
    return 1;
}

TEST_F(ExternalTest, GraphImageCallbackNamesTheGraphsOfGeneratedPages) {
    // Installed before any page is generated, since GenerateHTMLTable is called directly further
    // down.
    InstallHtmlWriters();
    xml_test::Report r(
        "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nsummary(height=80)\n"
        "table(column=(type=long name=id dbname=\"t.id\") column=(type=char(20) name=name dbname=\"t.name\"))\n"
        "column(band=detail id=2 x=\"1\" y=\"1\" height=\"14\" width=\"60\" name=name)\n"
        "graph(band=summary x=\"2\" y=\"2\" height=\"70\" width=\"120\" name=chart category=\"name\""
        " values=\"sum(id for graph)\")\n"
        "htmlgen(htmlVersion=\"4.0\")\ndata(1, \"Ann\", 2, \"Bob\")\n");
    ASSERT_NE(r.instance, nullptr);
    // Neither a foreign address nor null can hold the callback, so both are refused with 0.
    EXPECT_EQ(S().SetGraphImageCallback(ext, Foreign(), &NameChartImage), 0);
    EXPECT_EQ(S().SetGraphImageCallback(ext, nullptr, &NameChartImage), 0);
    ASSERT_EQ(S().SetGraphImageCallback(ext, r.instance, &NameChartImage), 1);
    ASSERT_NE(r.instance->htmlGen, nullptr);
    ASSERT_NE(r.instance->htmlGen->runtime, nullptr);
    // Set by hand on the runtime settings, which exist at this point as the two assertions above
    // make sure, so that the pages include the graph.
    r.instance->htmlGen->runtime->renderGraph = 1;
    auto page = [&]() {
        std::u16string title, body;
        EXPECT_TRUE(GenerateHTMLTable(r.instance, true, false, &title, &body));
        return text16::ToUtf8(body);
    };
    // The counter is global, so it starts from 0 here. One graph on the page means one call, and
    // it must still be 1 after the second page, generated without the callback.
    gImageCalls = 0;
    const std::string named = page();
    EXPECT_EQ(gImageCalls, 1);
    EXPECT_NE(named.find("SRC=\"charts/chart.png\""), std::string::npos) << named;

    ASSERT_EQ(S().SetGraphImageCallback(ext, r.instance, nullptr), 1);
    const std::string unnamed = page();
    EXPECT_EQ(gImageCalls, 1);
    EXPECT_EQ(unnamed.find("charts/chart.png"), std::string::npos) << unnamed;
    // Without a namer the image stays on the page, but with an empty source.
    EXPECT_NE(unnamed.find("SRC=\"\""), std::string::npos) << unnamed;
}

TEST_F(ExternalTest, CheckExpressionsAndDecimals) {
    int32_t ok = -1;
    char16_t error[64] = u"x";
    // The slot returns 1 for a good and for a faulty expression alike; the verdict is in ok and
    // the reason in error. A return value of 0 means there was no report to check against, as in
    // the last of these calls.
    EXPECT_EQ(S().CheckExpression(ext, report, u"amount * 2", 11, &ok, error, 64), 1);
    EXPECT_EQ(ok, 1) << text16::ToUtf8(error);
    EXPECT_EQ(S().CheckExpression(ext, report, u"amount *", 11, &ok, error, 64), 1);
    EXPECT_EQ(ok, 0);
    EXPECT_NE(error[0], u'\0');
    // The error text is optional: a null buffer of size 0 is accepted.
    EXPECT_EQ(S().VerifyFilterExpression(ext, report, u"id > 2", &ok, nullptr, 0), 1);
    EXPECT_EQ(ok, 1);
    // Each text fails for its own reason: the first gives a number and not a truth value, the
    // second would be a comparison but uses an aggregate, and the third holds nothing but blanks.
    const struct {
        const char16_t* text;
        const char* message;
    } refused[] = {
        {u"id + 2", "Expression does not evaluate to true/false."},
        {u"sum(amount for all) > 2", "Expression cannot contain an aggregate function."},
        {u"  ", "Expression is not valid."},
    };
    for (const auto& c : refused) {
        ok = -1;
        EXPECT_EQ(S().VerifyFilterExpression(ext, report, c.text, &ok, error, 64), 1);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(text16::ToUtf8(error), c.message);
    }
    EXPECT_EQ(S().VerifyFilterExpression(ext, report, u"id >", &ok, error, 64), 1);
    EXPECT_EQ(ok, 0);
    EXPECT_NE(error[0], u'\0');  // the compiler's own text
    EXPECT_EQ(S().CheckExpression(ext, nullptr, u"1", 11, &ok, error, 64), 0);

    // The decimal goes into a raw 16 byte record, which FormatDecimal reads back. Parsing returns
    // 1 even for "abc", so exact is the value to test before the record is used. A null text is
    // the case that returns 0.
    unsigned char record[16];
    int32_t exact = -1;
    // Digits beyond the decimal's precision do not come back.
    EXPECT_EQ(S().ParseDecimalExact(ext, u"0.12345678901234567890123456789012345", record, &exact), 1);
    EXPECT_EQ(exact, 0);
    EXPECT_EQ(S().ParseDecimalExact(ext, u"1.50", record, &exact), 1);
    EXPECT_EQ(exact, 1);
    EXPECT_EQ(S().ParseDecimalExact(ext, u"12", record, &exact), 1);
    EXPECT_EQ(exact, 1);
    EXPECT_EQ(S().ParseDecimalExact(ext, u"abc", record, &exact), 1);
    EXPECT_EQ(exact, 0);
    EXPECT_EQ(S().ParseDecimalExact(ext, nullptr, record, &exact), 0);
    char16_t text[8];
    int32_t done = 0;
    // Parsed afresh, because the last texts given were not numbers and the record should hold a
    // known value before it is formatted.
    EXPECT_EQ(S().ParseDecimalExact(ext, u"2.25", record, &exact), 1);
    EXPECT_EQ(S().FormatDecimal(ext, record, text, 8, &done), 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(text16::ToUtf8(text), "2.25");
}

TEST_F(ExternalTest, FunctionTemplatesJoinedByTabs) {
    int32_t length = 0;
    EXPECT_EQ(S().GetFunctionTemplatesLength(ext, 0, &length), 1);
    // The length leaves out the terminator, so the buffer gets one character more.
    std::vector<char16_t> all(size_t(length) + 1);
    EXPECT_EQ(S().GetFunctionTemplates(ext, 0, all.data(), length + 1), 1);
    std::string text = text16::ToUtf8(all.data());
    EXPECT_EQ(int32_t(text.size()), length);
    // Tabs stand between templates and not after the last one, so 122 tabs mean 123 templates.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 122);
    EXPECT_EQ(text.substr(0, 20), "abs( x )\tacos( x )\ta");
    EXPECT_NE(text.find("\tsum( #x for all )\t"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 10), "\tyear( d )");
    // A group scope, and a negative scope read as 0.
    char16_t part[48];
    // Five templates with four tabs take 47 characters, and the terminator fills the last of the
    // 48. The buffer is thus used up exactly.
    EXPECT_EQ(S().GetFunctionTemplates(ext, 2, part, 48), 1);
    EXPECT_EQ(text16::ToUtf8(part), "abs( x )\tacos( x )\tasc( s )\tascA( s )\tasin( s )");
    int32_t negative = 0;
    EXPECT_EQ(S().GetFunctionTemplatesLength(ext, -2, &negative), 1);
    EXPECT_EQ(negative, length);
    // Only whole templates: the first needs room for itself and the terminator.
    EXPECT_EQ(S().GetFunctionTemplates(ext, 0, part, 8), 1);
    EXPECT_EQ(text16::ToUtf8(part), "");
    EXPECT_EQ(S().GetFunctionTemplates(ext, 0, part, 9), 1);
    EXPECT_EQ(text16::ToUtf8(part), "abs( x )");
    EXPECT_EQ(S().GetFunctionTemplates(ext, 0, nullptr, 9), 0);
    EXPECT_EQ(S().GetFunctionTemplatesLength(ext, 0, nullptr), 0);
}

TEST_F(ExternalTest, RetrievalArgumentListsAreTheLibrarysOwn) {
    void* args = nullptr;
    const char16_t* values[] = {u"1"};
    // The fixture's report declares no arguments: no list.
    EXPECT_EQ(S().BuildRetrievalArgs(ext, report, values, 1, &args), 1);
    EXPECT_EQ(args, nullptr);
    EXPECT_EQ(S().BuildRetrievalArgs(ext, report, values, 0, &args), 0);
    // Freeing a list the library did not build does nothing.
    EXPECT_EQ(S().FreeRetrievalArgs(ext, report, foreignBytes), 1);
}

TEST_F(ExternalTest, LibrarySlotsOfALibraryThatCannotBeOpened) {
    int32_t out = 77;
    // When the library cannot be opened the slots return 0, and they also reset the answer: the
    // length goes from 77 to 0, and the text from "x" to empty.
    EXPECT_EQ(S().GetLibraryObjectListLength(ext, u"reports.qvd", &out), 0);
    EXPECT_EQ(out, 0);
    char16_t text[8] = u"x";
    EXPECT_EQ(S().GetLibraryEntryList(ext, u"reports.qvl", text, 8), 0);
    EXPECT_EQ(text[0], u'\0');
    // Null arguments: 1 and nothing done.
    EXPECT_EQ(S().GetLibraryObjectList(ext, nullptr, text, 8), 1);
    EXPECT_EQ(S().GetLibraryEntryListLength(ext, u"x", nullptr), 1);
    EXPECT_EQ(S().GetLibraryObjectList(ext, u"x", text, 0), 1);
    // Preset to a real report, so the null below shows that the slot clears the result even when
    // it loads nothing.
    LXInstance* loaded = report;
    EXPECT_EQ(S().LoadReportObject(ext, nullptr, 0, u"o", nullptr, &loaded), 1);
    EXPECT_EQ(loaded, nullptr);
    loaded = report;
    // A file that is missing still returns 1. The pointer, not the return value, tells whether a
    // report was opened.
    EXPECT_EQ(S().OpenReportFile(ext, u"/no/such/file.qmr", report, &loaded), 1);
    EXPECT_EQ(loaded, nullptr);
}

TEST_F(ExternalTest, LibrarySlotsListLoadAndSaveReports) {
    testing_ole::TempFolder dir;
    std::u16string lib = text16::FromUtf8(dir.File("reports.lib"));
    shManualClock clock;
    // The clock counts in microseconds, hence the factor. It stays fixed while the entries are
    // written, so that the times in the listings are known in advance.
    clock.now = int64_t(1709647629) * 1000000;  // 03/05/2024 14:07:09
    shClock* previous = shSetClock(&clock);
    EXPECT_EQ(S().SaveToLibrary(ext, report, lib.c_str(), u"orders.lxo"), 1);
    EXPECT_EQ(S().SaveToLibrary(ext, report, lib.c_str(), u"items.lxo"), 1);
    // A refused name and a missing report both return 0, and neither leaves an entry in the
    // listings below.
    EXPECT_EQ(S().SaveToLibrary(ext, report, lib.c_str(), u"bad:name"), 0);
    EXPECT_EQ(S().SaveToLibrary(ext, nullptr, lib.c_str(), u"x.lxo"), 0);
    shLibrary* l = shLibOpen(lib, shLibWrite);
    ASSERT_NE(l, nullptr);
    shLibEntry* e = nullptr;
    // Opening an entry for writing creates it, so closing it at once leaves an empty entry. Its
    // name ends in .srl, which decides which listing shows it.
    ASSERT_EQ(shLibEntryOpen(l, u"notes.srl", shLibWrite, &e), shLibOk);
    shLibEntryClose(e);
    // The comment holds the very characters that separate fields and lines in the listing. There
    // each of them turns into a space: one for the tab, two for the line break.
    EXPECT_TRUE(shLibSetComment(l, u"orders.lxo", u"monthly\tby\r\nregion"));
    ASSERT_TRUE(shLibClose(l));
    // The entries are all written by now, so the earlier clock can return.
    shSetClock(previous);

    int32_t out = 0;
    char16_t text[128];
    EXPECT_EQ(S().GetLibraryObjectListLength(ext, lib.c_str(), &out), 1);
    // "orders", a tab and "items" make 6 + 1 + 5 = 12, without the terminator. The .lxo endings
    // are dropped, and notes.srl does not appear.
    EXPECT_EQ(out, 12);
    EXPECT_EQ(S().GetLibraryObjectList(ext, lib.c_str(), text, 128), 1);
    EXPECT_EQ(std::u16string(text), u"orders\titems");
    // Room for 8 means seven characters and a terminator. Unlike the function templates, this list
    // is cut wherever the buffer ends.
    EXPECT_EQ(S().GetLibraryObjectList(ext, lib.c_str(), text, 8), 1);  // cut to the buffer
    EXPECT_EQ(std::u16string(text), u"orders\t");
    // Each line has a name, a time and a comment. An entry without a comment keeps the tab before
    // it, and the last line has no line break.
    const std::u16string entries =
        u"orders\t03/05/2024 14:07:09\tmonthly by  region\r\nitems\t03/05/2024 14:07:09\t";
    EXPECT_EQ(S().GetLibraryEntryListLength(ext, lib.c_str(), &out), 1);
    EXPECT_EQ(out, int32_t(entries.size()));
    EXPECT_EQ(S().GetLibraryEntryList(ext, lib.c_str(), text, 128), 1);
    EXPECT_EQ(std::u16string(text), entries);
    // A library whose file name ends in ".qvl" lists its report sources.
    std::u16string qvl = text16::FromUtf8(dir.File("reports.QVL"));
    // A copy of the same library under another name: the contents are equal, so the difference in
    // the listing comes from the file name, and capitals in its ending do not matter.
    std::filesystem::copy_file(dir.File("reports.lib"), dir.File("reports.QVL"));
    EXPECT_EQ(S().GetLibraryEntryList(ext, qvl.c_str(), text, 128), 1);
    EXPECT_EQ(std::u16string(text), u"notes\t03/05/2024 14:07:09\t");

    const char16_t* libraries[] = {lib.c_str()};
    LXInstance* loaded = nullptr;
    // The object is asked for without its .lxo ending, just as the listing shows it.
    EXPECT_EQ(S().LoadReportObject(ext, libraries, 1, u"orders", nullptr, &loaded), 1);
    ASSERT_NE(loaded, nullptr);
    // Comparing the written syntax checks the whole definition at once and not single fields.
    EXPECT_EQ(WriteReportSyntax(loaded), WriteReportSyntax(report));
    lxDestroyInstance(loaded);

    std::u16string file = text16::FromUtf8(dir.File("saved.qmr"));
    ASSERT_GE(SaveReportToFile(report, file.c_str(), false), 0);
    loaded = nullptr;
    // The existing report is passed as a model, and the opened one takes over its host context.
    EXPECT_EQ(S().OpenReportFile(ext, file.c_str(), report, &loaded), 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->hostContext, report->hostContext);
    lxDestroyInstance(loaded);
}

TEST(LibraryListingTest, EntryTimesReadAsMonthDayYear) {
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "01/01/1970 00:00:00"},
        {951786061, "02/29/2000 01:01:01"},
        {-1, "12/31/1969 23:59:59"},
        {4102444799, "12/31/2099 23:59:59"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatEntryTime(c.seconds), c.text) << c.seconds;
}

TEST_F(ExternalTest, FullStateBytesReloadTheRowsOfTheReport) {
    void* bytes = nullptr;
    int32_t length = 0;
    int32_t out = 77;
    ASSERT_EQ(S().GetFullStateBytes(ext, report, &bytes, &length, &out), 1);
    ASSERT_EQ(out, 0);
    ASSERT_GT(length, 0);
    // Copied out so that the pool block can go back to the report at once, and so that the state
    // outlives the changes made to the report.
    std::vector<uint8_t> state(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + length);
    shPoolFree(report->pool, bytes);
    int32_t rows = GetRowCount(report->tableData, bufferPrimary);
    ASSERT_GT(rows, 0);
    // The report's rows go; the state's come back, with no pending change.
    ASSERT_EQ(DeleteRowAt(report, 1, bufferPrimary), 1);
    EXPECT_EQ(S().LoadFullStateBytes(ext, report, state.data(), int32_t(state.size()), &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(GetRowCount(report->tableData, bufferPrimary), rows);
    EXPECT_FALSE(report->Flag4(lxFlag4LoadingSavedRows));
    // Damaged bytes change nothing.
    ASSERT_EQ(DeleteRowAt(report, 1, bufferPrimary), 1);
    // One byte short is enough to have the state refused. The count stays at rows - 1, so the
    // deletion just made is still in place and no part of the state was applied.
    EXPECT_EQ(S().LoadFullStateBytes(ext, report, state.data(), int32_t(state.size()) - 1, &out), 0);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(GetRowCount(report->tableData, bufferPrimary), rows - 1);
    out = 77;
    EXPECT_EQ(S().LoadFullStateBytes(ext, report, nullptr, 4, &out), 0);
    EXPECT_EQ(out, -1);
    out = 77;
    // Without a report out keeps its 77, while bad bytes for a real report store -1.
    EXPECT_EQ(S().LoadFullStateBytes(ext, nullptr, state.data(), int32_t(state.size()), &out), 0);
    EXPECT_EQ(out, 77);
}

TEST_F(ExternalTest, CompileAndDestroyInstances) {
    LXInstance* made = nullptr;
    EXPECT_EQ(S().Compile(ext, u"release 10; table(column=(type=long dbname=\"t.a\"))", nullptr, &host, 0, &made), 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(S().HasReport(ext, made, 0, 0, 0), 1);
    EXPECT_EQ(S().DestroyInstance(ext, made), 1);
    // Destroyed: every slot now treats it as no report.
    EXPECT_EQ(S().HasReport(ext, made, 0, 0, 0), 0);
    // made still holds the old address, and the slots look it up before using it. A second destroy
    // therefore returns 0, and the length slot gives the -5 known from a missing report.
    EXPECT_EQ(S().DestroyInstance(ext, made), 0);
    int32_t out = 77;
    EXPECT_EQ(S().GetItemStringLength(ext, made, 1, 1, 0, 0, &out), 0);
    EXPECT_EQ(out, -5);
    // Without a place for the report nothing is compiled.
    size_t live = LiveInstances().size();
    EXPECT_EQ(S().Compile(ext, u"release 10; table(column=(type=long dbname=\"t.a\"))", nullptr, &host, 0, nullptr), 0);
    EXPECT_EQ(LiveInstances().size(), live);
}

TEST_F(ExternalTest, ReleaseOfStaleAndNullObjects) {
    Ext* other = CreateExternalFunctions();
    ASSERT_NE(other, nullptr);
    // Kept apart, because the table must be reachable after the object it came from has been
    // released.
    const lvExternalFunctionsSlots* slots = other->slots;
    EXPECT_EQ(slots->Release(other), 1);
    EXPECT_EQ(slots->Release(other), 1);
    EXPECT_EQ(slots->Release(nullptr), 1);
    int32_t out = 77;
    // A released object gets 0 and out stays untouched. With a live object and no report the same
    // slot returns 1 and stores 0, so the two cases can be told apart.
    EXPECT_EQ(slots->GetColumnNumber(other, report, u"id", &out), 0);
    EXPECT_EQ(out, 77);
}

}  // namespace

namespace {

TEST_F(ExternalTest, RetrievalArgumentsServeTheirReportOnly) {
    // The query takes one argument, low, so a list built for this report has something to bind,
    // while the fixture's report declares none.
    std::u16string source =
        u"release 10;\n"
        u"table(column=(type=long name=id dbname=\"t.id\")\n"
        u" retrieve=\"SELECT id FROM t WHERE id >= :low ORDER BY id\"\n"
        u" arguments=((\"low\", number)))\n";
    LXInstance* other = nullptr;
    ASSERT_EQ(S().Compile(ext, source.c_str(), nullptr, &host, 0, &other), 1);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(S().InitRuntime(ext, other), 1);
    lvSemanticFunctions* sem = CreateSemanticFunctions();
    int32_t out = 0;
    ASSERT_EQ(sem->slots->SetTransObject(sem, other, nullptr, &out), 1);
    SetTransObject(other, db);
    // Values are handed over as text even though the argument is declared as a number.
    const char16_t* values[] = {u"3"};
    void* args = nullptr;
    ASSERT_EQ(S().BuildRetrievalArgs(ext, other, values, 1, &args), 1);
    ASSERT_NE(args, nullptr);
    // The list belongs to the report that built it.
    EXPECT_EQ(sem->slots->Retrieve(sem, report, 0, args, &out), 1);
    EXPECT_EQ(out, -5);
    EXPECT_EQ(sem->slots->Retrieve(sem, other, 0, args, &out), 1);
    EXPECT_EQ(out, 2);  // ids 3 and 4
    EXPECT_EQ(S().FreeRetrievalArgs(ext, report, args), 1);  // not this report's: kept
    // The free above returned 1 without freeing, and this second retrieval with the same list
    // proves it.
    EXPECT_EQ(sem->slots->Retrieve(sem, other, 0, args, &out), 1);
    EXPECT_EQ(out, 2);
    // With the report gone, its lists are gone as well.
    EXPECT_EQ(S().DestroyInstance(ext, other), 1);
    // args is used as a mere address to look up, since the list it pointed to ended with its
    // report.
    EXPECT_FALSE(ComIsLiveFor(ComLiveKind::retrievalArgs, args, other));
    sem->slots->Release(sem);
}

}  // namespace
