// The window-handle functions: -5 (or 0 or null) for a handle that is no
// report window, and their effects on a report's window.
#include <functional>

#include "iface_fixture.h"

#include "data/buffer.h"
#include "data/row_geometry.h"
#include "data/runtime.h"
#include "definition/compile_report.h"
#include "expression/attr_expr.h"
#include "objects/column.h"
#include "host/window_api.h"
#include "definition/band_definition.h"
#include "paint/band_regions.h"
#include "paint/row_layout.h"
#include "platform/win/input.h"
#include "platform/shr/text16.h"

namespace {

using WindowApiTest = IfaceTest;

// The calls differ in their parameters, so each is wrapped in a lambda taking just the handle; one
// loop can then run the whole table against each bad handle.
TEST_F(WindowApiTest, ANonReportWindowGivesMinusFive) {
    // Both an output buffer for the calls and a witness: it must still read "x" after the loop,
    // which shows that no refused call wrote to it.
    char16_t text[8] = u"x";
    double number = 0;
    // The name beside each lambda goes into the failure message, since a failing line in the loop
    // would not tell which function answered wrongly.
    const std::pair<const char*, std::function<int(HWND)>> cases[] = {
        {"lxSetActionCode", [](HWND w) { return lxSetActionCode(w, 1, nullptr); }},
        {"lxSetEventMasks", [](HWND w) { return lxSetEventMasks(w, 1, 2, nullptr); }},
        {"lxSetPictureOption", [](HWND w) { return lxSetPictureOption(w, 1); }},
        {"lxSetFontOption", [](HWND w) { return lxSetFontOption(w, 1); }},
        {"lxCancelRetrieve", [](HWND w) { return lxCancelRetrieve(w); }},
        {"lxRetrieve", [](HWND w) { return lxRetrieve(w, 0, nullptr); }},
        {"lxResetTransObject", [](HWND w) { return lxResetTransObject(w); }},
        {"lxSetTransObject", [](HWND w) { return lxSetTransObject(w, nullptr); }},
        {"lxGetColumnNumber", [](HWND w) { return lxGetColumnNumber(w, u"id"); }},
        {"lxGetColumnType", [](HWND w) { return lxGetColumnType(w, 1); }},
        {"lxGetItemTyped", [&](HWND w) { return lxGetItemTyped(w, 1, 1, &number, 2, 0, 0); }},
        {"lxGetItemString", [&](HWND w) { return lxGetItemString(w, 1, 1, text, 8, 0, 0); }},
        {"lxGetItemStatus", [](HWND w) { return lxGetItemStatus(w, 1, 1, 0); }},
        {"lxSetItemStatus", [](HWND w) { return lxSetItemStatus(w, 1, 1, 0, 1); }},
        {"lxSetItem", [&](HWND w) { return lxSetItem(w, 1, 3, 2, &number); }},
        {"lxSetItemNull", [](HWND w) { return lxSetItemNull(w, 1, 1); }},
        {"lxGetTransParam", [&](HWND w) { return lxGetTransParam(w, 1, text, 8); }},
        {"lxGetTransParamLength", [](HWND w) { return lxGetTransParamLength(w, 1); }},
        {"lxSetTransParam", [](HWND w) { return lxSetTransParam(w, 1, u"x"); }},
        {"lxGetDBErrorText", [&](HWND w) { return lxGetDBErrorText(w, text, 8); }},
        {"lxGetDBErrorTextLength", [](HWND w) { return lxGetDBErrorTextLength(w); }},
        {"lxSetSQLPreview", [](HWND w) { return lxSetSQLPreview(w, u"x"); }},
        {"lxCheckExpression", [](HWND w) { return lxCheckExpression(w, u"1"); }},
        {"lxGetNextModified", [](HWND w) { return lxGetNextModified(w, 0, 0); }},
        {"lxResetUpdate", [](HWND w) { return lxResetUpdate(w); }},
        {"lxGetChanges", [](HWND w) { return lxGetChanges(w, nullptr, 0, nullptr); }},
        {"lxSetChanges", [&](HWND w) { return lxSetChanges(w, text, 8, 0); }},
        {"lxShareDataOff", [](HWND w) { return lxShareDataOff(w); }},
        {"lxMoveObjectToBand", [](HWND w) { return lxMoveObjectToBand(w, u"total", u"footer", 0); }},
        {"lxOleActivate", [](HWND w) { return lxOleActivate(w, 1, 1, 0); }},
        {"lxFindRow", [](HWND w) { return lxFindRow(w, u"id = 1", 1, 4); }},
        {"lxFindGroupChange", [](HWND w) { return lxFindGroupChange(w, 1, 1); }},
        {"lxFindRequired", [&](HWND w) { return lxFindRequired(w, 0, nullptr, nullptr, text, 8, 0); }},
        {"lxGroupCalc", [](HWND w) { return lxGroupCalc(w); }},
        {"lxGetColumnExpression", [&](HWND w) { return lxGetColumnExpression(w, 1, text, 8); }},
        {"lxGetColumnExpressionLength", [](HWND w) { return lxGetColumnExpressionLength(w, 1); }},
        {"lxSetColumnExpression", [](HWND w) { return lxSetColumnExpression(w, 1, u"'0'"); }},
        {"lxGetValidationRule", [&](HWND w) { return lxGetValidationRule(w, 1, text, 8); }},
        {"lxGetValidationRuleLength", [](HWND w) { return lxGetValidationRuleLength(w, 1); }},
        {"lxSetValidationRule", [](HWND w) { return lxSetValidationRule(w, 1, u""); }},
        {"lxGetCodeTableValue", [&](HWND w) { return lxGetCodeTableValue(w, 1, 1, text, 8); }},
        {"lxGetCodeTableValueLength", [](HWND w) { return lxGetCodeTableValueLength(w, 1, 1); }},
        {"lxSetCodeTableValue", [](HWND w) { return lxSetCodeTableValue(w, 1, 1, u"a"); }},
        {"lxClearCodeTable", [](HWND w) { return lxClearCodeTable(w, 1); }},
        {"lxGetText", [&](HWND w) { return lxGetText(w, text, 8); }},
        {"lxGetTextLength", [](HWND w) { return lxGetTextLength(w); }},
        {"lxSetText", [](HWND w) { return lxSetText(w, u"a"); }},
        {"lxGetEventBuffer", [](HWND w) { return lxGetEventBuffer(w); }},
        {"lxGetEventRow", [](HWND w) { return lxGetEventRow(w); }},
        {"lxGetCurrentColumn", [](HWND w) { return lxGetCurrentColumn(w); }},
        {"lxGetCurrentRowColumn", [](HWND w) { return lxGetCurrentRowColumn(w, nullptr, nullptr); }},
        {"lxSetRowColumn", [](HWND w) { return lxSetRowColumn(w, 1, 1); }},
        {"lxGetItemValue", [](HWND w) { return lxGetItemValue(w, 1, 1, 0, 0); }},
        {"lxGetItemType", [](HWND w) { return lxGetItemType(w, 1); }},
        {"lxRowsDiscard", [](HWND w) { return lxRowsDiscard(w, 1, 1, 0); }},
        {"lxGetFullState", [](HWND w) { return lxGetFullState(w, nullptr); }},
        {"lxGetRowIdFromRow", [](HWND w) { return lxGetRowIdFromRow(w, 1, 0); }},
        {"lxGetRowFromRowId", [](HWND w) { return lxGetRowFromRowId(w, 1, 0); }},
        {"lxEditExpression", [](HWND w) { return lxEditExpression(w, nullptr, nullptr, 0); }},
        {"lxEditBoolExpression", [](HWND w) { return lxEditBoolExpression(w, nullptr, nullptr, 0); }},
        {"lxChangeStyle", [](HWND w) { return lxChangeStyle(w, 0); }},
        {"lxAcceptAll", [&](HWND w) { return lxAcceptAll(w, text); }},
        {"lxHitTest", [](HWND w) { return lxHitTest(w, 1, 1, nullptr, nullptr); }},
        {"lxHitTestObjectName", [&](HWND w) { return lxHitTestObjectName(w, 1, 1, text, 8, nullptr); }},
        {"lxGetObjectRect", [](HWND w) {
             RECT r{};
             return lxGetObjectRect(w, u"id_col", &r, 1);
         }},
        {"lxAutoSizeColumn", [](HWND w) { return lxAutoSizeColumn(w, 1, 4, 0, nullptr); }},
    };
    // Three kinds of bad handle: null, a real window that holds no report, and the address of
    // plain bytes that is no window at all.
    for (HWND bad : {static_cast<HWND>(nullptr), plain, reinterpret_cast<HWND>(foreignBytes)}) {
        // The cast compares the low 16 bits, so a -5 that arrives in the int as 65531 still counts
        // as -5.
        for (const auto& [name, call] : cases) EXPECT_EQ(int16_t(call(bad)), -5) << name;
        // From here on the functions return pointers, so they cannot sit in the int table; null is
        // their refusal.
        EXPECT_EQ(lxGetSQLPreview(bad), nullptr);
        EXPECT_EQ(lxDescribe(bad, u"id_col.x"), nullptr);
        EXPECT_EQ(lxModify(bad, u"id_col.x=1"), nullptr);
        EXPECT_EQ(lxGetInstance(bad), nullptr);
        EXPECT_EQ(lxGetMessageText(bad), nullptr);
        EXPECT_EQ(lxGetCurrentColumnName(bad), nullptr);
        // Answers 0 rather than -5 for a bad handle, which keeps it out of the table above.
        EXPECT_EQ(lxHitTestItem(bad, 1, 1), 0);
        // The buffer is a stack array and not a pool block, so a call that really tried to release
        // it would damage memory.
        lxFreeString(bad, text);  // does nothing
    }
    EXPECT_EQ(text16::ToUtf8(text), "x");
}

// The steps build on each other in one report: nulling an item marks row 3 modified, the changes
// are exported and applied again, and the reset clears the mark. Moving a step changes the numbers
// expected after it.
TEST_F(WindowApiTest, AReportWindowReachesItsReport) {
    EXPECT_EQ(lxGetInstance(window), report);
    EXPECT_EQ(lxGetColumnNumber(window, u"NAME"), 2);
    EXPECT_EQ(lxGetColumnType(window, 1), 12);
    double number = 0;
    // The value comes back through the pointer, and the return value is just the status: 0 here,
    // and -6 for the same item once it is null.
    EXPECT_EQ(lxGetItemTyped(window, 3, 3, &number, 2, 0, 0), 0);
    EXPECT_EQ(number, -4);
    EXPECT_EQ(lxSetItemNull(window, 3, 3), 0);
    EXPECT_EQ(lxGetItemTyped(window, 3, 3, &number, 2, 0, 0), -6);
    // Row 3 is found because nulling its item counted as a modification; the same search gives 0
    // after lxResetUpdate.
    EXPECT_EQ(lxGetNextModified(window, 0, 0), 3);
    void* blob = nullptr;
    int32_t rows = 0;
    // The function allocates the block and hands it to the caller, who has to give it back with
    // lxFreeString once lxSetChanges has read it.
    int32_t length = lxGetChanges(window, &blob, 0, &rows);
    ASSERT_GT(length, 0);
    EXPECT_EQ(rows, 1);
    // The report's own changes land on its own rows.
    EXPECT_EQ(lxSetChanges(window, blob, length, 0), 0);
    // Still four rows: the exported row was matched to the existing row 3 and not added as a
    // fifth.
    EXPECT_EQ(GetRowCount(report->tableData, bufferPrimary), 4);
    // The block holds binary data, but it is released through the same function as the strings,
    // hence the cast.
    lxFreeString(window, static_cast<char16_t*>(blob));
    EXPECT_EQ(lxResetUpdate(window), 0);
    EXPECT_EQ(lxGetNextModified(window, 0, 0), 0);
    EXPECT_EQ(lxShareData(window, plain), -5);  // the second window holds no report
    EXPECT_EQ(lxCheckExpression(window, u"amount * 2"), 0);
    // The second operand is missing, so the expression does not compile and the answer is -7,
    // distinct from the -5 of a bad handle.
    EXPECT_EQ(lxCheckExpression(window, u"amount *"), -7);
    EXPECT_EQ(lxSetTransParam(window, 2, u"secret"), 1);
    // The length counts characters without the terminator: "secret" gives 6.
    EXPECT_EQ(lxGetTransParamLength(window, 2), 6);
    char16_t* answer = lxDescribe(window, u"total.expression");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(text16::ToUtf8(answer), "sum(amount for all)");
    lxFreeString(window, answer);
    EXPECT_EQ(lxMoveObjectToBand(window, u"total", u"footer", 1), 0);
    // The status 0 alone would not prove the move, so the band is read back from the report.
    answer = lxDescribe(window, u"total.band");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(text16::ToUtf8(answer), "footer");
    lxFreeString(window, answer);
    // With a good window, -5 also stands for an object name the report does not have, so a caller
    // cannot take it as proof of a bad handle.
    EXPECT_EQ(lxMoveObjectToBand(window, u"nosuch", u"footer", 1), -5);
    EXPECT_EQ(lxOleActivate(window, 1, 1, 0), -2);  // a column object
}

TEST_F(WindowApiTest, ActionCodeTakesTheGivenInstanceFirst) {
    // A second instance without a window of its own, so that a write meant for one report can be
    // told from a write to the other.
    LXInstance* other = lxCompile(u"release 10; table(column=(type=long dbname=\"t.a\"))", nullptr, &host, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(lxSetActionCode(window, 7, other), 0);
    EXPECT_EQ(other->actionCode, 7);
    EXPECT_NE(report->actionCode, 7);
    // A stale or foreign instance does not count: the window's is used.
    EXPECT_EQ(lxSetActionCode(window, 8, Foreign()), 0);
    EXPECT_EQ(report->actionCode, 8);
    // With a null window the instance alone is enough. The two masks are stored separately and in
    // the order given.
    EXPECT_EQ(lxSetEventMasks(nullptr, 3, 4, other), 0);
    EXPECT_EQ(other->eventMask1, 3u);
    EXPECT_EQ(other->eventMask2, 4u);
    // This instance was compiled by the test and belongs to it; the window does not know it.
    lxDestroyInstance(other);
}

TEST_F(WindowApiTest, LibraryListServesLookupsOnlyWithALibraryName) {
    // Neither name ends in .DLL, so both are kept as names but no library list is made from them.
    const char16_t* texts[] = {u"Notes.TXT", u"more.txt"};
    EXPECT_EQ(lxSetLibraryList(report, texts, 2), 0);
    EXPECT_EQ(report->libraryNameCount, 2);
    EXPECT_EQ(text16::ToUtf8(report->libraryNames[0]), "Notes.TXT");
    // The array ends with a null entry after the last name, here at index 2 for two names.
    EXPECT_EQ(report->libraryNames[2], nullptr);
    EXPECT_EQ(report->libraryList, nullptr);
    const char16_t* libs[] = {u"Reports.DLL"};
    // A second call replaces the first list instead of adding to it: the count falls from 2 to 1,
    // and now a library list exists.
    EXPECT_EQ(lxSetLibraryList(report, libs, 1), 0);
    EXPECT_EQ(report->libraryNameCount, 1);
    EXPECT_EQ(text16::ToUtf8(report->libraryNames[0]), "Reports.DLL");
    EXPECT_NE(report->libraryList, nullptr);
    EXPECT_EQ(lxSetLibraryList(Foreign(), libs, 1), -5);
    EXPECT_EQ(lxSetLibraryList(nullptr, libs, 1), -5);
}

TEST_F(WindowApiTest, SetItemNullByColumnType) {
    // Blob and other types answer 1 unchanged; bad columns their code.
    EXPECT_EQ(lxSetItemNull(window, 1, 99), -2);
    // Columns 2, 4 and 5 are tried in row 1, and each answers 0 for a null that was set.
    EXPECT_EQ(lxSetItemNull(window, 1, 2), 0);
    EXPECT_EQ(lxSetItemNull(window, 1, 4), 0);
    EXPECT_EQ(lxSetItemNull(window, 1, 5), 0);
    double number = 0;
    // The null is confirmed by reading back: -6 marks a null item. The type code 10 passed here is
    // the one lxGetItemType gives for column 5.
    EXPECT_EQ(lxGetItemTyped(window, 1, 5, &number, 10, 0, 0), -6);
}

}  // namespace

namespace {

// A rich-text report window's answers: page 4, the part set by the test,
// the field "amount".
long richTextPart = 1;
// Gives fixed answers to the three rich-text messages. The rest must reach DefWindowProcW, because
// creating a window sends messages of its own and fails if they are answered with 0.
LRESULT RichTextProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == lxRichTextPageMessage) return 4;
    if (msg == lxRichTextPartMessage) return richTextPart;
    // The pointer stays valid after the return because a string literal lives as long as the
    // program.
    if (msg == lxRichTextFieldMessage) return reinterpret_cast<LRESULT>(u"amount");
    return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST_F(WindowApiTest, PointerQueriesOfARichTextReport) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RichTextProc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = u"lv_richtext_answers";
    RegisterClassW(&wc);
    HWND rich = CreateWindowExW(0, u"lv_richtext_answers", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The queries are given the fixture's window, but the answers come from RichTextProc: for this
    // style they are fetched from report->window, so both fields have to be set.
    report->presentationStyle = lxStyleRichText;
    report->window = rich;
    char16_t text[32];
    // The expected text is the band name, a tab and the page number. Part 7 matches no band and
    // gives an empty text, yet the call still returns 1.
    const std::pair<long, const char*> parts[] = {{1, "detail\t4"}, {2, "header\t4"}, {3, "footer\t4"}, {7, ""}};
    for (const auto& [part, expected] : parts) {
        // The window procedure reads this variable when the message arrives, so it has to be set
        // before the query.
        richTextPart = part;
        EXPECT_EQ(lxGetBandAtPointer(window, text, 32), 1);
        EXPECT_EQ(text16::ToUtf8(text), expected) << part;
    }
    EXPECT_EQ(lxGetObjectAtPointer(window, text, 32), 1);
    EXPECT_EQ(text16::ToUtf8(text), "amount\t4");
    // The capacity includes the terminator: with 5, four characters of "amount\t4" fit, which
    // leaves "amou", and the return value does not reveal the cut.
    EXPECT_EQ(lxGetObjectAtPointer(window, text, 5), 1);  // cut to the capacity
    EXPECT_EQ(text16::ToUtf8(text), "amou");
    EXPECT_EQ(lxGetObjectAtPointer(window, nullptr, 5), -5);
    EXPECT_EQ(lxGetBandAtPointer(plain, text, 32), -5);
    // Through the semantic slots: 0 only for a null handle.
    lvSemanticFunctions* sem = CreateSemanticFunctions();
    EXPECT_EQ(sem->slots->GetObjectAtPointer(sem, window, text, 32), 1);
    EXPECT_EQ(text16::ToUtf8(text), "amount\t4");
    EXPECT_EQ(sem->slots->GetBandAtPointer(sem, nullptr, text, 32), 0);
    sem->slots->Release(sem);
    // Cleared before the window is destroyed, so that the report does not carry a dead handle into
    // the fixture's teardown.
    report->window = nullptr;
    DestroyWindow(rich);
}

// Other styles hit-test the point under the mouse pointer in the report's
// window: the band with the row, and the named object with its kind,
// column number and row. Header 0..10, rows of 20 from 11, the summary
// after the fourth row (91..111 is cut by the 100-pixel window).
class PointerTest : public ReportTest {
protected:
    // The base setup comes first because Open and the report depend on it.
    void SetUp() override {
        ReportTest::SetUp();
        Open(u"lorvantine(units=1 processing=0)\nheader(height=10)\ndetail(height=20)\nsummary(height=20)\n",
             kObjects);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        // Room for one 64-bit pointer in each window. Without it the SetWindowLongPtrW below has
        // no slot at offset 0 and the window cannot lead to its report.
        wc.cbWndExtra = 8;
        wc.lpszClassName = u"lv_pointer_holder";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"lv_pointer_holder", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(report));
        // Fixed, equal resolutions keep the coordinates in the test independent of the display it
        // runs on.
        report->screenPixelsPerInchX = report->screenPixelsPerInchY = 96;
        report->pixelsPerInchX = report->pixelsPerInchY = 96;
        // The window is never shown and its procedure knows nothing of reports, so the bands, the
        // row positions and the visible range are worked out by hand, in this order, before a
        // point can be tested.
        LXRegion(report).Layout(100, 100);
        ComputeRowLayout(report, true);
        UpdateVisibleRowRange(report);
    }
    // The window goes first, as its extra slot points at the report that the base class looks
    // after.
    void TearDown() override {
        DestroyWindow(window);
        ReportTest::TearDown();
    }
    // The queries take no coordinates but read the real mouse pointer, so the pointer is moved
    // first. SetCursorPos wants screen coordinates, hence the conversion from client ones.
    std::string At(int x, int y, bool band) {
        POINT pt{x, y};
        ClientToScreen(window, &pt);
        SetCursorPos(pt.x, pt.y);
        // Filled beforehand so that an expected empty answer proves the buffer was written and not
        // just left alone.
        char16_t text[64] = u"old";
        EXPECT_EQ(band ? lxGetBandAtPointer(window, text, 64) : lxGetObjectAtPointer(window, text, 64), 1);
        return text16::ToUtf8(text);
    }
    HWND window = nullptr;
};

TEST_F(PointerTest, BandAndObjectUnderThePointer) {
    // Rows start at 11 and are 20 high, so y 45 is 34 into the rows and falls in row 2. Four rows
    // end at 11 + 4 * 20 = 91, so y 95 is in the summary, which reports the last row, 4.
    struct Case {
        int x, y;
        const char* band;
        // Empty where no object lies under the point, even though the band is still reported.
        const char* object;
    } cases[] = {
        {10, 5, "header\t1", ""},
        {60, 15, "detail\t1", "1\tname_col\t2\t1"},
        {20, 45, "detail\t2", "1\tid_col\t1\t2"},
        {60, 28, "detail\t1", ""},  // between the objects of row 1
        {10, 95, "summary\t4", "2\ttotal\t1001\t4"},
        {10, -3, "detail\t0", ""},  // outside the window
    };
    for (const Case& c : cases) {
        EXPECT_EQ(At(c.x, c.y, true), c.band) << c.x << "," << c.y;
        EXPECT_EQ(At(c.x, c.y, false), c.object) << c.x << "," << c.y;
    }
}

TEST_F(WindowApiTest, EventArgsNotifyCallbackAndOptions) {
    // The address of the report's own structure comes back, not a copy, so a caller's changes act
    // on the report directly.
    EXPECT_EQ(lxGetEventArgs(window, nullptr), &report->eventArgs);
    EXPECT_EQ(lxGetEventArgs(nullptr, report), &report->eventArgs);
    EXPECT_EQ(lxGetEventArgs(nullptr, Foreign()), nullptr);
    // The reverse of lxSetActionCode, where a valid instance goes before the window: here a window
    // that is not null decides, even if it holds no report.
    EXPECT_EQ(lxGetEventArgs(plain, report), nullptr);  // the window wins
    EXPECT_EQ(lxSetNotifyCallback(report, 1234), 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(report->notifyCallback), 1234);
    // 1234 is no real function, so the pointer is cleared before something could call through it.
    report->notifyCallback = nullptr;
    EXPECT_EQ(lxSetNotifyCallback(Foreign(), 1234), 0);  // nothing stored anywhere
    EXPECT_EQ(lxSetFontOption(window, 5), 0);
    // The font option is kept as a flag: 5 is stored as 1. The picture option below keeps the
    // number it was given.
    EXPECT_EQ(report->fontOption, 1);
    EXPECT_EQ(lxSetPictureOption(window, 9), 0);
    EXPECT_EQ(report->pictureOption, 9);
}

// Searches, properties, the current item, rows and the full state reach
// the window's report.
TEST_F(WindowApiTest, RowsPropertiesAndTheCurrentItem) {
    EXPECT_EQ(lxFindRow(window, u"name = 'Cy'", 1, 4), 3);
    // A search expression that does not compile answers -5, not the -7 that lxCheckExpression
    // gives.
    EXPECT_EQ(lxFindRow(window, u"name =", 1, 4), -5);
    EXPECT_EQ(lxGetColumnExpressionLength(window, 3), -4);  // amount has no column object
    EXPECT_EQ(lxSetColumnExpression(window, 1, u"'#,##0'"), 0);
    // The quotes are part of the stored expression: '#,##0' is five characters plus two quotes, 7
    // in all.
    EXPECT_EQ(lxGetColumnExpressionLength(window, 1), 7);
    EXPECT_EQ(lxSetValidationRule(window, 3, u"amount > 0"), 0);
    EXPECT_EQ(lxGetValidationRuleLength(window, 3), 10);
    EXPECT_EQ(lxSetCodeTableValue(window, 2, 1, u"Anna\tA"), -4);  // name has no code table
    EXPECT_EQ(lxGetCodeTableValueLength(window, 2, 1), -4);
    EXPECT_EQ(lxClearCodeTable(window, 2), -4);
    EXPECT_EQ(lxGetItemType(window, 5), 10);
    // The return value is the length of the text in characters, 4 for "Anna".
    EXPECT_EQ(lxGetItemValue(window, 1, 2, 0, 0), 4);  // "Anna"

    EXPECT_EQ(lxSetRowColumn(window, 2, 1), 0);
    int32_t row = 0, column = 0;
    EXPECT_EQ(lxGetCurrentRowColumn(window, &row, &column), 0);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(lxGetCurrentColumn(window), 1);
    // Each block handed out goes back through lxFreeString.
    size_t blocks = shPoolGetStats(report->pool).blocks;
    char16_t* name = lxGetCurrentColumnName(window);
    ASSERT_NE(name, nullptr);
    // The name is that of the object showing the column, id_col, and not the name of the table
    // column.
    EXPECT_EQ(text16::ToUtf8(name), "id_col");
    lxFreeString(window, name);
    EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocks);
    EXPECT_EQ(lxGetTextLength(window), -6);  // no editor, no item event
    EXPECT_EQ(lxGetEventRow(window), -5);     // no database notification

    int32_t id = lxGetRowIdFromRow(window, 3, 0);
    ASSERT_GT(id, 0);
    // The id leads back to the same row number, here before rows are discarded.
    EXPECT_EQ(lxGetRowFromRowId(window, id, 0), 3);
    // Discarding the last of four rows leaves three, and the copies made from the full state below
    // rely on that count.
    EXPECT_EQ(lxRowsDiscard(window, 4, 4, 0), 0);
    EXPECT_EQ(GetRowCount(report->tableData, bufferPrimary), 3);

    void* state = nullptr;
    // Counted afresh, because the calls since the first count may have changed the pool for good.
    blocks = shPoolGetStats(report->pool).blocks;
    int32_t length = lxGetFullState(window, &state);
    ASSERT_GT(length, 0);
    LXInstance* copy = nullptr;
    EXPECT_EQ(lxSetFullState(plain, state, length, nullptr, &copy), 2);  // nothing to compare with
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetRowCount(copy->tableData, bufferPrimary), 3);
    // The next call stores a new instance in the same variable, so the first copy has to be
    // destroyed before its pointer is overwritten.
    lxDestroyInstance(copy);
    EXPECT_EQ(lxSetFullState(window, state, length, nullptr, &copy), 1);  // the same columns
    ASSERT_NE(copy, nullptr);
    lxDestroyInstance(copy);
    // The state was read by both calls above, so it can be released no earlier than here.
    lxFreeString(window, static_cast<char16_t*>(state));
    EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocks);
    EXPECT_EQ(lxSetFullState(window, nullptr, 0, nullptr, &copy), -1);

    char16_t* message = lxGetMessageText(window);
    ASSERT_NE(message, nullptr);
    // No message is still a real block holding an empty string, not null, so the caller has to
    // free it as well.
    EXPECT_EQ(message[0], 0);
    lxFreeString(window, message);
    EXPECT_EQ(shPoolGetStats(report->pool).blocks, blocks);
    EXPECT_EQ(lxAcceptAll(window, report), 0);
    // The new bit is added to the present style, because the call takes the whole style and not
    // just the change.
    EXPECT_EQ(lxChangeStyle(window, report->creationStyle | 0x100000), 0);
    EXPECT_NE(report->creationStyle & 0x100000, 0u);
}

// The object and the row under a point, and an object's rectangle.
TEST_F(WindowApiTest, HitTestsAndObjectRectangles) {
    const char16_t* source =
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        u"table(column=(type=long name=id dbname=\"t.id\") column=(type=char(10) name=name dbname=\"t.name\"))\n"
        u"column(band=detail id=1 name=id_col x=\"0\" y=\"2\" height=\"16\" width=\"40\")\n"
        u"column(band=detail id=2 name=name_col x=\"50\" y=\"2\" height=\"16\" width=\"60\")\n"
        u"data(1, \"a\", 2, \"b\", 3, \"c\")\n";
    LXInstance* rows = lxCompile(source, nullptr, &host, 0);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(RunWindowlessSetup(rows), 1);
    HWND holder = CreateWindowExW(0, u"lv_iface_holder", u"", 0, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(holder, 0, reinterpret_cast<LONG_PTR>(rows));
    // The report was set up without a window, so the client size is entered by hand to match the
    // holder window before the visible rows are computed.
    rows->clientWidth = 300;
    rows->clientHeight = 200;
    UpdateVisibleRowRange(rows);
    RECT place{0, 0, 0, 0};
    // Object names are matched without regard to case: the source spells it name_col.
    ASSERT_EQ(lxGetObjectRect(holder, u"NAME_COL", &place, 2), 0);
    // Right and bottom hold the size of the object and not its far edges, while left and top hold
    // the converted point.
    EXPECT_EQ(place.right, 60);  // width and height of name_col
    EXPECT_EQ(place.bottom, 16);
    // The point given in the first two values comes back relative to the
    // object: from (0, 0) it is minus the object's window place in row 2.
    int32_t x = -place.left + 5, y = -place.top + 3;
    int32_t rowHit = 0;
    // Starts at a value no hit would give, so the 2 below must have been written by the call.
    int16_t object = -1;
    EXPECT_EQ(lxHitTest(holder, x, y, &rowHit, &object), 1);
    EXPECT_EQ(rowHit, 2);
    EXPECT_EQ(object, 2);  // name_col shows column 2
    EXPECT_EQ(rows->clickedRow, -1);  // the hit is reset
    char16_t name[16] = {};
    // Success is 0 here, while lxHitTest answers 1 for a hit; the two cannot be checked the same
    // way.
    EXPECT_EQ(lxHitTestObjectName(holder, x, y, name, 16, &rowHit), 0);
    EXPECT_EQ(text16::ToUtf8(name), "name_col");
    // 2000 pixels further down is far below the 200-pixel client area and the three rows, so
    // nothing is hit.
    EXPECT_EQ(lxHitTest(holder, x, y + 2000, &rowHit, &object), 0);
    RECT missing{};
    EXPECT_EQ(lxGetObjectRect(holder, u"nosuch", &missing, 1), -6);
    // A column sized to its texts and an extra text.
    EXPECT_EQ(lxAutoSizeColumn(holder, 2, 3, 0, u"WWWWWWWWWW"), 0);
    EXPECT_GT(static_cast<ColumnDefinition*>(rows->tableData->columns[2].object)->width->longConstant, 60);
    // The table has two columns, so column 7 is out of range.
    EXPECT_EQ(lxAutoSizeColumn(holder, 7, 3, 0, nullptr), -2);
    // The window goes before the instance, because its extra slot still points at it.
    DestroyWindow(holder);
    lxDestroyInstance(rows);
}

}  // namespace
