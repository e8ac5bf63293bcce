// The graph property sheet, answered by the window system's dialog script:
// the pages edit a working copy that the preview shows, OK and Apply copy it
// into the chart, Cancel leaves the chart as it was, and entries that are no
// valid value are reported and keep their page.
#include "graph_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "graph/graph_axis.h"
#include "graph/graph_color.h"
#include "graph/graph_functions.h"
#include "graph/graph_property_sheet.h"
#include "graph/graph_series.h"
#include "graph/graph_settings_copy.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_value.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

using namespace graphtest;

// Chooses an item of a drop-down list as a user does (the dialog hears of it).
void Choose(HWND dialog, int id, int index) {
    HWND combo = GetDlgItem(dialog, id);
    SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
    // Setting the selection with CB_SETCURSEL sends the parent no CBN_SELCHANGE, so the
    // notification is sent by hand: control id in the low word, code in the high word, the list's
    // handle in lParam. Without it the dialog would not hear of the choice.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Replaces the control's whole text at once. Nothing is checked here; the sheet judges an entry
// when its page is left or OK is pressed.
void Type(HWND dialog, int id, const char16_t* text) { SetDlgItemTextW(dialog, id, text); }

// A missing title and a title without text both answer an empty string, so a test fails on the
// comparison instead of reading through a null pointer.
std::u16string TitleOf(const GraphModel* g) {
    return g->title != nullptr && g->title->label().text() != nullptr ? g->title->label().text() : u"";
}

// The working copy the sheet's preview draws.
GraphModel* PreviewedCopy(HWND dialog) {
    // The preview window keeps the pointer to its model in its extra window bytes at offset 0. The
    // tests read through the pointer and never destroy the model.
    return reinterpret_cast<GraphModel*>(GetWindowLongPtrW(GetDlgItem(dialog, kGraphPreview), 0));
}

// Each test starts with a column chart of one series, titled "Before", and with no recorded window
// events, so whatever it finds afterwards comes from its own run of the sheet.
class PropertySheetTest : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        lvResetUi();
        MakeTyped(graphTypeColumn);
        AddSeries(u"a", {10, 40, 25});
        GraphSetTitle(graph, u"Before");
    }
    void TearDown() override {
        lvResetUi();
        ChartTest::TearDown();
    }
    // The script has to be queued before the sheet is shown, because the call returns only once
    // the sheet has closed. While it is open the action gets the dialog's handle and makes its
    // edits and checks; then the button in press is pressed, and its id is what the tests expect
    // back.
    int Run(void (*action)(HWND, void*), void* context, int press) {
        lvDialogScript script;
        script.templateId = kGraphPropertySheetId;
        script.action = action;
        script.context = context;
        script.press = press;
        lvScriptDialog(script);
        return GraphShowPropertySheet(nullptr, graph, graphPageGraph, Applied, this);
    }
    // A static function because the sheet takes a plain function pointer; the fixture travels
    // through the user argument as this. The model handed over must be the chart itself, not the
    // working copy.
    static void Applied(GraphModel* g, void* user) {
        auto* self = static_cast<PropertySheetTest*>(user);
        EXPECT_EQ(g, self->graph);
        ++self->applied;
    }
    // Collects the texts of the message boxes in the order they were shown and expects the caption
    // "Graph" on each one. A test that also provokes a box with another caption has to filter the
    // events itself, as the formats test does.
    std::vector<std::u16string> Boxes() const {
        std::vector<std::u16string> out;
        for (const lvUiEvent& e : lvUiEvents()) {
            if (e.kind != lvUiEvent::MessageBoxShown) continue;
            EXPECT_EQ(e.caption, u"Graph");
            out.push_back(e.text);
        }
        return out;
    }

    // Counts the calls of Applied: one for an OK that is accepted, one for Apply, none for Cancel.
    int applied = 0;
};

// Every page edited, then OK: the chart takes the type, the title, the 3D
// view, the value axis and the title's font; Cancel after the same kind of
// edits changes nothing.
void EditEveryPage(HWND dialog, void*) {
    Choose(dialog, kGraphTypeList, 3);  // Line
    Type(dialog, kGraphTitle, u"Sales by quarter");
    Type(dialog, kGraphDepth, u"150");
    Type(dialog, kGraphElevation, u"-30");
    // Leaving a page checks its entries first, so the title, depth and elevation typed above must
    // be valid or the sheet would stay on the graph page. The two visibility checks below prove
    // that the switch took place.
    lvPressButton(dialog, kGraphPageButton + graphPageValueAxis);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kAxisLabel)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kGraphTitle)));
    Type(dialog, kAxisLabel, u"Amount");
    // CheckDlgButton changes the box without telling the dialog; the press after it lets the
    // dialog react as to a click. Autoscaling has to be off for the typed range of 0 to 500 to
    // count.
    CheckDlgButton(dialog, kAxisAutoscale, BST_UNCHECKED);
    lvPressButton(dialog, kAxisAutoscale);
    Type(dialog, kAxisMinimum, u"0");
    Type(dialog, kAxisMaximum, u"500");
    Type(dialog, kAxisMajorDivisions, u"5");
    lvPressButton(dialog, kGraphPageButton + graphPageText);
    // Text ids count from 1 and list items from 0, hence the id less one. The choice comes before
    // the edits below because it decides which text they belong to.
    Choose(dialog, kTextList, graphTextTitle - 1);
    Type(dialog, kTextFont, u"DejaVu Serif");
    // Autosize goes off before the height is typed, since a self-sizing text does not take its
    // height from the entry.
    CheckDlgButton(dialog, kTextAutosize, BST_UNCHECKED);
    Type(dialog, kTextHeight, u"20");
    CheckDlgButton(dialog, kTextUnderline, BST_CHECKED);
}

// Switching to the category axis page makes the sheet take the type and the title into its working
// copy before Cancel comes. So Cancel has to discard edits already taken over as well as the label
// still sitting in its control.
void EditAndLeave(HWND dialog, void*) {
    Choose(dialog, kGraphTypeList, 4);  // Pie
    Type(dialog, kGraphTitle, u"Never");
    lvPressButton(dialog, kGraphPageButton + graphPageCategoryAxis);
    Type(dialog, kAxisLabel, u"Never");
}

TEST_F(PropertySheetTest, EditsReachTheChartOnOkAndNotOnCancel) {
    ASSERT_EQ(Run(EditEveryPage, nullptr, IDOK), IDOK);
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(graph->type, graphTypeLine);
    EXPECT_EQ(TitleOf(graph), u"Sales by quarter");
    EXPECT_EQ(GraphGetDepth(graph), 150);
    EXPECT_EQ(graph->elevation, -30);
    // Axis 2 is the value axis and axis 1 the category axis, matching the two pages that the
    // scripts edit.
    GraphAxisRecord value{};
    graph->Axis(2)->GetAttributes(&value);
    EXPECT_EQ(std::u16string(value.label), u"Amount");
    EXPECT_EQ(value.autoscale, 0);
    EXPECT_EQ(value.minimum, 0);
    EXPECT_EQ(value.maximum, 500);
    EXPECT_EQ(value.majorDivisions, 5);
    GraphTextRecord title{};
    ASSERT_EQ(GraphGetTextAttributes(graph, graphTextTitle, &title), 0);
    EXPECT_EQ(std::u16string(title.font.lfFaceName), u"DejaVu Serif");
    EXPECT_NE(title.font.lfUnderline, 0);
    // A negative lfHeight means character height and a positive one cell height, so the sign is
    // dropped and just the size of 20 is compared.
    EXPECT_EQ(std::abs(int(graph->TextById(graphTextTitle)->font().lfHeight)), 20);

    ASSERT_EQ(Run(EditAndLeave, nullptr, IDCANCEL), IDCANCEL);
    // The second run uses the same chart without a reset, so the count stays at the 1 from the OK
    // above if Cancel reports nothing.
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(graph->type, graphTypeLine);
    EXPECT_EQ(TitleOf(graph), u"Sales by quarter");
    GraphAxisRecord category{};
    graph->Axis(1)->GetAttributes(&category);
    EXPECT_NE(std::u16string(category.label), u"Never");
}

// Apply copies the working copy into the chart and keeps the sheet open;
// before it, only the copy the preview draws has changed.
struct ApplyCheck {
    // A script action is a plain function with one context pointer, so the chart and the address
    // of the fixture's counter are bundled here. The counter goes by pointer because it must be
    // read while the sheet is still open.
    GraphModel* graph = nullptr;
    int* applied = nullptr;
};

void ChooseAndApply(HWND dialog, void* context) {
    auto* c = static_cast<ApplyCheck*>(context);
    Choose(dialog, kGraphTypeList, 4);  // Pie
    GraphModel* copy = PreviewedCopy(dialog);
    // A failing ASSERT leaves this function alone, not the test; the scripted button still closes
    // the sheet afterwards.
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, c->graph);
    EXPECT_EQ(copy->type, graphTypePie);
    // Checked before Apply is pressed: the copy is already a pie while the chart is still a column
    // chart. After the press both are pies and the callback has run once.
    EXPECT_EQ(c->graph->type, graphTypeColumn);
    lvPressButton(dialog, kGraphApply);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(c->graph->type, graphTypePie);
    EXPECT_EQ(*c->applied, 1);
}

TEST_F(PropertySheetTest, ApplyKeepsTheSheetOpenAndThePreviewDrawsTheWorkingCopy) {
    ApplyCheck check{graph, &applied};
    // Cancel closes the sheet here, which shows that it does not take back what Apply has already
    // copied.
    EXPECT_EQ(Run(ChooseAndApply, &check, IDCANCEL), IDCANCEL);
    EXPECT_EQ(graph->type, graphTypePie) << "applied before the sheet was cancelled";
    EXPECT_EQ(applied, 1);
}

// A chart without data shows the sample in its copy, not in itself.
void CopyHasData(HWND dialog, void* context) {
    GraphModel* copy = PreviewedCopy(dialog);
    ASSERT_NE(copy, nullptr);
    EXPECT_GT(GraphMaxPointCount(copy), 0);
    EXPECT_EQ(GraphMaxPointCount(static_cast<GraphModel*>(context)), 0);
}

TEST_F(PropertySheetTest, AChartWithoutDataIsPreviewedWithTheSample) {
    // The fixture's chart already holds a series, so it is replaced by one without data. The new
    // pointer is then both shown by the sheet and passed as context, letting the script compare
    // the chart with its copy.
    GraphDestroy(graph);
    MakeTyped(graphTypeColumn);
    ASSERT_EQ(GraphMaxPointCount(graph), 0);
    EXPECT_EQ(Run(CopyHasData, graph, IDOK), IDOK);
    // OK copies settings and not points, so the sample shown in the preview must not end up in the
    // chart.
    EXPECT_EQ(GraphMaxPointCount(graph), 0);
}

// Entries that are no valid value: reported with their hint, the page kept
// (by OK and by another page's button alike), nothing applied.
struct BadEntry {
    int page;
    int control;
    const char16_t* entry;
    bool bySwitching;  // another page asked for instead of OK
    // The whole text of the expected box, compared exactly. Some entries have a hint after the
    // blank line; the elevation and rounding rows expect the first sentence alone.
    const char16_t* message;
};

// The rows mix text that is no number, numbers outside their range and numbers that clash with
// another entry. For example 600 lies above the depth limit of 500, while a maximum of 5 is a
// proper number and fails only because EnterBadly has set the minimum to 10.
const BadEntry kBadEntries[] = {
    {graphPageGraph, kGraphOverlap, u"abc", false, u"Entry 'abc' not valid!\n\nOverlap must be a whole percentage."},
    {graphPageGraph, kGraphSpacing, u"-5", true, u"Entry '-5' not valid!\n\nGap must be a whole percentage."},
    {graphPageGraph, kGraphDepth, u"600", false,
     u"Entry '600' not valid!\n\nDepth must be a whole number between 10 and 500."},
    {graphPageGraph, kGraphElevation, u"91", false, u"Entry '91' not valid!"},
    {graphPageValueAxis, kAxisMaximum, u"5", true,
     u"Entry '5' not valid!\n\nMaximum Value must be a valid value greater than Minimum Value."},
    {graphPageValueAxis, kAxisMinimum, u"x1", false,
     u"Entry 'x1' not valid!\n\nMinimum Value must be a valid value less than Maximum Value."},
    {graphPageValueAxis, kAxisRoundTo, u"1,x", false, u"Entry '1,x' not valid!"},
};

void EnterBadly(HWND dialog, void* context) {
    const auto* c = static_cast<const BadEntry*>(context);
    // The sheet opens on the graph page, so a page button is needed only for the other pages.
    if (c->page != graphPageGraph) lvPressButton(dialog, kGraphPageButton + c->page);
    if (c->page == graphPageValueAxis) {
        CheckDlgButton(dialog, kAxisAutoscale, BST_UNCHECKED);
        lvPressButton(dialog, kAxisAutoscale);
        // A valid range of 10 to 20 is entered first so that exactly one entry is wrong. The
        // maximum row then replaces 20 with 5, and the minimum row replaces 10 with "x1" while 20
        // stays.
        Type(dialog, kAxisMinimum, u"10");
        Type(dialog, kAxisMaximum, u"20");
    }
    Type(dialog, c->control, c->entry);
    // The page asked for must differ from the current one: the graph page asks for the text page,
    // any other page for the graph page.
    lvPressButton(dialog, c->bySwitching ? kGraphPageButton + (c->page == graphPageGraph ? graphPageText : graphPageGraph)
                                         : IDOK);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, c->control))) << "the page stays";
}

TEST_F(PropertySheetTest, InvalidEntriesAreReportedAndKeepTheirPage) {
    for (const BadEntry& c : kBadEntries) {
        // Clears the events of the previous row, so that Boxes holds the message of this row
        // alone.
        lvResetUi();
        const std::string name = text16::ToUtf8(c.entry);
        // The context is a pointer to non-const, so the const is cast away here; EnterBadly puts
        // it back and only reads the row.
        EXPECT_EQ(Run(EnterBadly, const_cast<BadEntry*>(&c), IDCANCEL), IDCANCEL) << name;
        // Exactly one box is expected although the wrong entry is still in its control when Cancel
        // is pressed, so Cancel must not check the page again.
        EXPECT_EQ(Boxes(), std::vector<std::u16string>{c.message}) << name;
    }
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(graph->type, graphTypeColumn);
}

// The value axis page shows every setting of the axis and writes every one
// back: data type, rounding and its unit, scale, ticks, grids, drop lines,
// the wall's edge and the four lines.
struct AxisControl {
    // Ties a drop-down list to its field through a pointer to member, which lets one loop read,
    // set and compare all these settings.
    int control;
    int index;  // the item chosen
    int32_t GraphAxisRecord::* field;
};

// The data type and the back edge are handled apart: the data type's list index is one less than
// its stored value, and the back edge is a check box.
const AxisControl kAxisControls[] = {
    {kAxisRoundToUnit, 0, &GraphAxisRecord::roundToUnit}, {kAxisScaleType, 1, &GraphAxisRecord::scaleType},
    {kAxisMajorTicks, 1, &GraphAxisRecord::majorTic},     {kAxisMajorGrid, 1, &GraphAxisRecord::majorGridLine},
    {kAxisDropLines, 2, &GraphAxisRecord::dropLines},     {kAxisMinorTicks, 3, &GraphAxisRecord::minorTic},
    {kAxisMinorGrid, 4, &GraphAxisRecord::minorGridLine}, {kAxisPrimaryLine, 5, &GraphAxisRecord::primaryLine},
    {kAxisSecondaryLine, 0, &GraphAxisRecord::secondaryLine}, {kAxisOriginLine, 3, &GraphAxisRecord::originLine},
    {kAxisFrame, 2, &GraphAxisRecord::frame},
};

// Answers the zero-based index of the chosen item, or CB_ERR (-1) when nothing is chosen.
int Chosen(HWND dialog, int id) { return int(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

// Keeps what the controls showed, because they are gone by the time the test compares it with the
// axis.
struct AxisEdit {
    GraphAxisRecord shown{};  // the controls as the page opened
    bool dataTypeEnabled = false;
};

void EditValueAxis(HWND dialog, void* context) {
    auto* e = static_cast<AxisEdit*>(context);
    lvPressButton(dialog, kGraphPageButton + graphPageValueAxis);
    for (const AxisControl& c : kAxisControls) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, c.control))) << c.control;
        // The member access binds tighter than the pointer to member, so this writes the field
        // that c.field names inside e->shown. All values are read before the loop below changes
        // the first control.
        e->shown.*c.field = Chosen(dialog, c.control);
    }
    e->shown.dataType = Chosen(dialog, kAxisDataType) + 1;
    e->shown.shadeBackEdge = IsDlgButtonChecked(dialog, kAxisShadeBackEdge) == BST_CHECKED;
    e->dataTypeEnabled = IsWindowEnabled(GetDlgItem(dialog, kAxisDataType));
    for (const AxisControl& c : kAxisControls) Choose(dialog, c.control, c.index);
    Type(dialog, kAxisRoundTo, u"2.5");
    CheckDlgButton(dialog, kAxisShadeBackEdge, BST_CHECKED);
    Type(dialog, kAxisMinorDivisions, u"4");
}

TEST_F(PropertySheetTest, TheAxisPagesShowAndSetEverySetting) {
    // Read before the sheet runs, since OK overwrites the axis.
    GraphAxisRecord before{};
    graph->Axis(2)->GetAttributes(&before);
    AxisEdit edit;
    ASSERT_EQ(Run(EditValueAxis, &edit, IDOK), IDOK);
    EXPECT_TRUE(Boxes().empty());
    // Only the low byte of a field is compared with the list index, so anything stored in the
    // higher bytes does not disturb the check.
    for (const AxisControl& c : kAxisControls)
        EXPECT_EQ(edit.shown.*c.field, before.*c.field & 0xFF) << "shown: control " << c.control;
    EXPECT_EQ(edit.shown.dataType, before.dataType);
    EXPECT_EQ(edit.shown.shadeBackEdge, before.shadeBackEdge);
    EXPECT_TRUE(edit.dataTypeEnabled);
    GraphAxisRecord after{};
    graph->Axis(2)->GetAttributes(&after);
    for (const AxisControl& c : kAxisControls) EXPECT_EQ(after.*c.field & 0xFF, c.index) << "set: control " << c.control;
    EXPECT_EQ(after.roundTo, 2.5);
    EXPECT_EQ(after.shadeBackEdge, 1);
    EXPECT_EQ(after.minorDivisions, 4);
}

// The text page sets style, alignment, rotation, colours, the display
// expression and format of a text.
void EditTitleText(HWND dialog, void*) {
    lvPressButton(dialog, kGraphPageButton + graphPageText);
    // The title is chosen first because the controls below act on the text selected in this list.
    Choose(dialog, kTextList, graphTextTitle - 1);
    for (int id : {kTextStyle, kTextAlignment, kTextRotation, kTextColor, kTextBackColor, kTextExpression, kTextMore,
                   kTextFormat, kTextFormats, kTextSample})
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, id))) << id;
    Choose(dialog, kTextStyle, 3);      // Bold Italic
    Choose(dialog, kTextAlignment, 2);  // Right
    Choose(dialog, kTextRotation, 2);   // 90 degrees left
    Choose(dialog, kTextColor, 2);      // Red
    Choose(dialog, kTextBackColor, 18); // Transparent
    Type(dialog, kTextExpression, u"'Total ' + string(1)");
    Type(dialog, kTextFormat, u"@@@");
}

TEST_F(PropertySheetTest, TheTextPageSetsStyleAlignmentRotationColoursExpressionAndFormat) {
    ASSERT_EQ(Run(EditTitleText, nullptr, IDOK), IDOK);
    EXPECT_TRUE(Boxes().empty());
    GraphTextRecord title{};
    ASSERT_EQ(GraphGetTextAttributes(graph, graphTextTitle, &title), 0);
    EXPECT_EQ(title.font.lfWeight, 700);
    EXPECT_NE(title.font.lfItalic, 0);
    EXPECT_EQ(title.alignment, 2);
    // lfEscapement counts tenths of a degree, so 900 is a quarter turn to the left.
    EXPECT_EQ(title.font.lfEscapement, 900);
    // A COLORREF has red in its lowest byte, so 0x0000FF is pure red; the mask leaves out the top
    // byte.
    EXPECT_EQ(title.textColor & 0xFFFFFF, 0x0000FFu);
    // Transparency is a flag within the colour value, so it is tested as a bit and not by
    // comparing the whole colour.
    EXPECT_NE(title.backColor & graphColorTransparent, 0u);
    EXPECT_EQ(std::u16string(title.expression), u"'Total ' + string(1)");
    EXPECT_EQ(std::u16string(title.format), u"@@@");
}

// "&Formats..." needs the display-format module, which is not here; F1
// asks for the sheet's help topic; a display format that does not compile
// is refused.
struct Asked {
    std::vector<lvUiEvent> events;
};

void AskForMore(HWND dialog, void* context) {
    lvPressButton(dialog, kGraphPageButton + graphPageText);
    lvPressButton(dialog, kTextFormats);
    SendMessageW(dialog, WM_HELP, 0, 0);
    // Copies the events before the bad format is entered, so the answers to the first two requests
    // can be judged apart from the refusal.
    static_cast<Asked*>(context)->events = lvUiEvents();
    Type(dialog, kTextFormat, u"[nothing");
    lvPressButton(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog));
}

TEST_F(PropertySheetTest, FormatsHelpAndABadFormatAreAnswered) {
    Asked asked;
    ASSERT_EQ(Run(AskForMore, &asked, IDCANCEL), IDCANCEL);
    bool module = false, help = false;
    for (const lvUiEvent& e : asked.events) {
        if (e.kind == lvUiEvent::MessageBoxShown)
            module = e.text == u"Error loading library: lorvantine-formats" && e.caption == u"Library Load";
        if (e.kind == lvUiEvent::HelpRequested) help = e.type == HELP_CONTEXT && e.templateId == 171;
    }
    EXPECT_TRUE(module);
    EXPECT_TRUE(help);
    // Boxes cannot be used here, because the library box with its other caption is still among the
    // events and would fail its caption check.
    std::vector<std::u16string> refused;
    for (const lvUiEvent& e : lvUiEvents())
        if (e.kind == lvUiEvent::MessageBoxShown && e.caption == u"Graph") refused.push_back(e.text);
    EXPECT_EQ(refused, std::vector<std::u16string>{u"Entry '[nothing' not valid!"});
    EXPECT_EQ(applied, 0);
}

// A self-sizing text reads its height as 0 through its record: the sheet
// and the copy into the chart keep the texts' own heights, so their labels
// are measured and drawn as before.
void VisitValueAxis(HWND dialog, void*) { lvPressButton(dialog, kGraphPageButton + graphPageValueAxis); }

TEST_F(PropertySheetTest, SelfSizingTextsKeepTheirHeights) {
    GraphText* ticks = graph->Axis(2)->valueText;
    ASSERT_NE(ticks, nullptr);
    ASSERT_TRUE(ticks->autosize());
    const LONG height = ticks->font().lfHeight;
    // A height of 0 would make the test worthless, since 0 is also what the record gives for a
    // self-sizing text.
    ASSERT_NE(height, 0);
    ASSERT_EQ(Run(VisitValueAxis, nullptr, IDOK), IDOK);
    // The text is fetched again from the axis instead of through the earlier pointer, so the check
    // also holds if the copy put a new text object in place.
    EXPECT_EQ(graph->Axis(2)->valueText->font().lfHeight, height);
    GraphModel* copy = GraphCopy(graph);
    ASSERT_NE(copy, nullptr);
    // Repeats the check on the settings copy alone, without the sheet around it.
    EXPECT_EQ(GraphCopyAxisSettings(graph, copy, 2), 0);
    EXPECT_EQ(graph->Axis(2)->valueText->font().lfHeight, height);
    GraphDestroy(copy);
}

TEST(GraphTypeList, NamesEveryTypeOnceAndSetsItByName) {
    ASSERT_EQ(GraphTypeListCount(), 17);
    std::vector<int> seen;
    for (int i = 0; i < GraphTypeListCount(); ++i) {
        const int type = GraphTypeListType(i);
        // The type must not have been met before, so 17 entries passing this stand for 17
        // different types.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), type), 0) << i;
        seen.push_back(type);
    }
    EXPECT_EQ(std::u16string(GraphTypeListName(0)), u"Area");
    EXPECT_EQ(std::u16string(GraphTypeListName(16)), u"Stacked Column with 3D Objects");
    // Valid positions run from 0 to 16; the one just past the end answers null.
    EXPECT_EQ(GraphTypeListName(17), nullptr);
    shPool* pool = shPoolCreateSized("graph type list test");
    GraphModel* g = GraphCreateForObject(nullptr, pool, nullptr, 300, 200);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphSetTypeByName(g, u"3D Pie", false), 0);
    EXPECT_EQ(g->type, graphTypePie3D);
    EXPECT_EQ(GraphSetTypeByName(g, u"3d pie", false), -1) << "names are compared exactly";
    // The chart goes before the pool it was created with.
    GraphDestroy(g);
    shPoolDestroy(pool);
}

}  // namespace
