/*
 * Runs a modal dialog that edits a chart's settings on a working copy, and looks chart types up by
 * name or list position. GraphShowPropertySheet makes the copy and a SheetState, which reaches the
 * dialog procedure as a window property and the two drawn controls through their window bytes.
 * ShowPage carries the copy's settings into the controls of one page, and ReadPage checks the
 * entries and carries them back, so a page is read before another one takes its place. The preview
 * paints the copy. Apply and OK hand its settings to the caller's chart and then call the caller
 * back, while Cancel drops the copy with whatever was not applied.
 */
#include "graph/graph_property_sheet.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "core/instance.h"
#include "expression/modify_expression_dialog.h"
#include "graph/graph_axis.h"
#include "graph/graph_color.h"
#include "graph/graph_engine.h"
#include "graph/graph_functions.h"
#include "graph/graph_legend.h"
#include "graph/graph_model.h"
#include "graph/graph_names.h"
#include "graph/graph_render.h"
#include "graph/graph_series.h"
#include "graph/graph_settings_copy.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_text_report.h"
#include "graph/graph_types.h"
#include "graph/graph_value.h"
#include "platform/shr/format.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "resources/graph_strings.h"

namespace {

struct TypeName {
    const char16_t* name;
    int type;
};

// The position here is also the index in the type list and in GraphTypeListName and
// GraphTypeListType, so index 4 is "Pie" in all three. The list must stay unsorted, and a new row
// moves the index of the rows after it.
constexpr TypeName kTypes[] = {
    {u"Area", graphTypeArea},
    {u"Bar", graphTypeBar},
    {u"Column", graphTypeColumn},
    {u"Line", graphTypeLine},
    {u"Pie", graphTypePie},
    {u"Scatter", graphTypeScatter},
    {u"3D Area", graphTypeArea3D},
    {u"3D Bar", graphTypeBar3D},
    {u"3D Column", graphTypeColumn3D},
    {u"3D Line", graphTypeLine3D},
    {u"3D Pie", graphTypePie3D},
    {u"Stacked Bar", graphTypeStackedBar},
    {u"Stacked Column", graphTypeStackedColumn},
    {u"Bar with 3D Objects", graphTypeBar3DObjects},
    {u"Column with 3D Objects", graphTypeColumn3DObjects},
    {u"Stacked Bar with 3D Objects", graphTypeStackedBar3DObjects},
    {u"Stacked Column with 3D Objects", graphTypeStackedColumn3DObjects},
};
constexpr int kTypeCount = int(sizeof kTypes / sizeof kTypes[0]);

// The position is the page number: the button of page p has the id kGraphPageButton + p, and
// SheetProc turns the id back into the page by subtraction. The order therefore has to match the
// graphPage constants.
constexpr const char16_t* kPageTitles[] = {u"Graph", u"Series Axis", u"Category Axis", u"Value Axis", u"Text"};
constexpr int kPageCount = 5;
constexpr const char16_t kStateProperty[] = u"lvGraphSheet";
constexpr const char16_t kPreviewClass[] = u"lvGraphPreview";
constexpr const char16_t kSampleClass[] = u"lvGraphTextSample";

// The controls of each page (the axis pages share theirs).
constexpr int kGraphPageControls[] = {kGraphTypeList, kGraphTitle,       kGraphSeriesSort, kGraphCategorySort,
                                      kGraphLegend,   kGraphOverlap,     kGraphSpacing,    kGraphDepth,
                                      kGraphPerspective, kGraphElevation, kGraphRotation};
// ShowPage shows or hides exactly the ids in these lists, each with its label. A control that is
// in the template but in none of the lists would stay visible on every page.
constexpr int kAxisPageControls[] = {
    kAxisLabel,          kAxisScaleGroup,  kAxisAutoscale,     kAxisDataType,    kAxisRoundTo,       kAxisRoundToUnit,
    kAxisMinimum,        kAxisMaximum,     kAxisScaleType,     kAxisMajorGroup,  kAxisMajorDivisions, kAxisMajorTicks,
    kAxisMajorGrid,      kAxisDropLines,   kAxisLabelEvery,    kAxisMinorGroup,  kAxisMinorDivisions, kAxisMinorTicks,
    kAxisMinorGrid,      kAxisShadeBackEdge, kAxisLineGroup,   kAxisPrimaryLine, kAxisSecondaryLine, kAxisFrame,
    kAxisOriginLine};
// SheetProc also uses this list to decide whose changes refresh the sample, so a new text entry
// belongs here for both reasons.
constexpr int kTextPageControls[] = {kTextList,       kTextFont,       kTextStyle,  kTextHeight,     kTextUnderline,
                                     kTextAutosize,   kTextAlignment,  kTextRotation, kTextColor,    kTextBackColor,
                                     kTextExpression, kTextMore,       kTextFormat, kTextFormats,    kTextSampleGroup,
                                     kTextSample};
// The axis settings that choose a line style, and their controls.
struct AxisLine {
    int control;
    int32_t GraphAxisRecord::* field;
};
// One table serves filling the lists, showing the styles and reading them back. A line setting
// added here also needs its control in the template and in kAxisPageControls.
constexpr AxisLine kAxisLines[] = {
    {kAxisMajorGrid, &GraphAxisRecord::majorGridLine}, {kAxisDropLines, &GraphAxisRecord::dropLines},
    {kAxisMinorGrid, &GraphAxisRecord::minorGridLine}, {kAxisPrimaryLine, &GraphAxisRecord::primaryLine},
    {kAxisSecondaryLine, &GraphAxisRecord::secondaryLine}, {kAxisFrame, &GraphAxisRecord::frame},
    {kAxisOriginLine, &GraphAxisRecord::originLine},
};
// It is also the last style offered: the lists are filled with the styles 0 to 5, so the index in
// a list is the style itself.
constexpr int kNoLine = 5;  // the line style that draws nothing

// The colours the text page offers; a text's colour outside them is added
// to the list as "Custom".
struct NamedColor {
    const char16_t* name;
    uint32_t value;
};
// Values have the COLORREF layout with blue in the high byte, so red is 0x0000FF and blue is
// 0xFF0000. The position is the index in both colour lists, and ShowColor takes anything behind
// the last row to be the "Custom" entry.
constexpr NamedColor kColors[] = {
    {u"Black", 0x000000},        {u"White", 0xFFFFFF},      {u"Red", 0x0000FF},       {u"Green", 0x00FF00},
    {u"Blue", 0xFF0000},         {u"Yellow", 0x00FFFF},     {u"Magenta", 0xFF00FF},   {u"Cyan", 0xFFFF00},
    {u"Dark Red", 0x000080},     {u"Dark Green", 0x008000}, {u"Dark Blue", 0x800000}, {u"Olive", 0x008080},
    {u"Purple", 0x800080},       {u"Teal", 0x808000},       {u"Gray", 0x808080},      {u"Silver", 0xC0C0C0},
    {u"Window Text", graphColorWindowText}, {u"Window", graphColorWindow},
    {u"Transparent", graphColorTransparent},
};
// The rotations the text page offers, in tenths of a degree.
constexpr int kRotations[] = {0, 450, 900, 3150, 2700};
// Labels of the controls: the id of a label is its control's plus this.
constexpr int kLabelOffset = 3000;

// Lives on the stack of GraphShowPropertySheet for as long as the modal dialog runs. The dialog
// and the sample control keep plain pointers to it, so it must not move or end before they do.
struct SheetState {
    GraphModel* graph = nullptr;  // the caller's chart
    // GraphShowPropertySheet creates and destroys it; the preview control holds the same pointer.
    GraphModel* copy = nullptr;   // the working copy the pages edit
    // May be null, in which case Apply changes the chart without telling anyone.
    GraphAppliedCallback applied = nullptr;
    void* user = nullptr;
    int page = graphPageGraph;
    // Text ids start at 1 and list positions at 0, so the text list always works with this value
    // minus 1.
    int text = graphTextTitle;  // the text the text page shows
    // True while ShowPage sets the controls. Setting an edit's text sends EN_CHANGE just as typing
    // does, and SheetProc drops commands during that time so that half-filled pages are not read.
    bool filling = false;
    // What the text page's sample shows: the entries as they stand.
    GraphTextRecord sample{};
    std::u16string sampleText;
};

// The string of the graph engine's table, empty when it has none.
std::u16string Resource(unsigned id) {
    // A std::u16string can't be built from a null pointer, so a missing string has to become an
    // empty one here.
    const char16_t* text = GraphString(id);
    return text != nullptr ? text : u"";
}

// ---- the preview ----

LRESULT PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    // BeginPaint and EndPaint run even when there is nothing to draw. They validate the window,
    // and without them Windows would send WM_PAINT again and again.
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    // The window bytes are zero until InitSheet stores the working copy, so a paint that arrives
    // earlier finds no chart and draws nothing.
    auto* chart = reinterpret_cast<GraphModel*>(GetWindowLongPtrW(window, 0));
    if (chart != nullptr && dc != nullptr && client.right > 0 && client.bottom > 0)
        GraphPaint(chart, dc, dc, 0, 0, client.right, client.bottom);
    EndPaint(window, &ps);
    return 0;
}

// A class of the sheet's drawn controls: what the first window bytes point
// at, drawn by the procedure.
void RegisterDrawnClass(const char16_t* name, WNDPROC procedure, HBRUSH background) {
    WNDCLASSW wc{};
    // A global class is found by name whatever module creates the window, which the dialog
    // template relies on. The two redraw styles repaint the whole control when its size changes,
    // since both drawings depend on the client size.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    // Room for one 64-bit pointer at offset 0, where InitSheet stores the chart or the sheet state
    // and the procedures read it.
    wc.cbWndExtra = 8;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// The sample: the text's value in the chosen font, colours, alignment and
// rotation on its background (a transparent one shows light grey). The
// alignments start 5 pixels from the left, in the middle or end 5 pixels
// from the right; a turned text starts lower by a part of its height.
LRESULT SampleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    const auto* s = reinterpret_cast<const SheetState*>(GetWindowLongPtrW(window, 0));
    if (s != nullptr && dc != nullptr) {
        const GraphTextRecord& r = s->sample;
        const bool transparent = (r.backColor & graphColorTransparent) != 0;
        // System colours are resolved first, and the mask then leaves just the three colour bytes
        // for GDI. The test for transparency comes before that, because the mask would remove its
        // flag.
        const COLORREF back = transparent ? RGB(0xD3, 0xD3, 0xD3) : COLORREF(ResolveSystemColor(r.backColor) & 0xFFFFFF);
        HBRUSH brush = CreateSolidBrush(back);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        LOGFONTW font = r.font;
        // A zero height would let GDI pick a size the code doesn't know, while the position below
        // is computed from the height. The fallback gives both the same 12 pixels.
        if (font.lfHeight == 0) font.lfHeight = -12;
        HFONT made = CreateFontIndirectW(&font);
        // If the font can't be made, the text is drawn in the one the device context already has,
        // and nothing is selected back or deleted at the end.
        HGDIOBJ old = made != nullptr ? SelectObject(dc, made) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, COLORREF(ResolveSystemColor(r.textColor) & 0xFFFFFF));
        const int height = std::abs(int(font.lfHeight));
        // Brings any angle into 0 to 3599, negative ones included: -450 gives -450 from the first
        // remainder, then 3150, which the cases below know as the downward slope.
        const int tenths = ((font.lfEscapement % 3600) + 3600) % 3600;
        int x = 5, y = (client.bottom - height) / 2;
        UINT align = TA_LEFT | TA_TOP;
        if (r.alignment == 1) {
            x = client.right / 2;
            align = TA_CENTER | TA_TOP;
        } else if (r.alignment == 2) {
            x = client.right - 5;
            align = TA_RIGHT | TA_TOP;
        }
        // In a control 100 pixels high with a 20 pixel font, level text starts at 40. Rising at 45
        // degrees it starts at 50, and falling at 315 degrees at 30. Vertical text ignores the
        // middle: at 90 degrees it climbs from 95, 5 pixels above the bottom, and at 270 degrees
        // it runs down from 5.
        if (tenths == 450) y += height / 2;
        else if (tenths == 900) y = client.bottom - 5;
        else if (tenths == 2700) y = 5;
        else if (tenths == 3150) y -= height / 2;
        SetTextAlign(dc, align);
        TextOutW(dc, x, y, s->sampleText.c_str(), int(s->sampleText.size()));
        // The font has to leave the device context before it is deleted.
        if (old != nullptr) SelectObject(dc, old);
        if (made != nullptr) DeleteObject(made);
    }
    EndPaint(window, &ps);
    return 0;
}

void RegisterSheetClasses() {
    // The static initializer runs on the first call and never again, so opening the sheet
    // repeatedly doesn't register the classes twice.
    static const bool registered = [] {
        RegisterDrawnClass(kPreviewClass, PreviewProc, reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1)));
        // No background brush is needed, because SampleProc fills the whole client area with the
        // text's own background colour.
        RegisterDrawnClass(kSampleClass, SampleProc, nullptr);
        return true;
    }();
    (void)registered;
}

// Only marks the preview as out of date; the drawing happens when its WM_PAINT arrives, by which
// time the working copy must hold the new settings.
void Redraw(HWND dialog) {
    if (HWND preview = GetDlgItem(dialog, kGraphPreview)) InvalidateRect(preview, nullptr, TRUE);
}

// ---- reading and writing controls ----

std::u16string TextOf(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int length = control != nullptr ? GetWindowTextLengthW(control) : 0;
    // The extra character takes the terminator GetWindowTextW writes. The length asked for
    // beforehand can be larger than the real one, so the string is cut to what was actually
    // copied. A missing control gives an empty string.
    std::u16string text(size_t(std::max(length, 0)) + 1, u'\0');
    const int got = control != nullptr ? GetWindowTextW(control, text.data(), int(text.size())) : 0;
    text.resize(size_t(std::max(got, 0)));
    return text;
}

void SetNumber(HWND dialog, int id, long value) {
    SetDlgItemTextW(dialog, id, text16::FromUtf8(std::to_string(value)).c_str());
}

void SetReal(HWND dialog, int id, double value) {
    char buffer[64];
    // Fifteen digits keep a value such as 0.1 readable as "0.1"; seventeen would show
    // 0.10000000000000001.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    SetDlgItemTextW(dialog, id, text16::FromUtf8(buffer).c_str());
}

// Takes off spaces and tabs at both ends and leaves inner ones. An entry of blanks alone becomes
// empty, which the parsers refuse.
std::u16string Trimmed(std::u16string text) {
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.pop_back();
    size_t from = 0;
    while (from < text.size() && (text[from] == u' ' || text[from] == u'\t')) ++from;
    return text.substr(from);
}

// A whole number, the whole entry.
bool ParseWhole(const std::u16string& entry, long* value) {
    const std::string text = text16::ToUtf8(Trimmed(entry));
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno only on failure, so an old error has to be cleared first. The end pointer
    // must reach the terminator: " 12 " is trimmed and gives 12, "12.5" stops at the point and is
    // refused, and a number too large for long is refused through ERANGE. The value is stored only
    // on success.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != 0) return false;
    *value = v;
    return true;
}

// A finite number, the whole entry.
bool ParseReal(const std::u16string& entry, double* value) {
    const std::string text = text16::ToUtf8(Trimmed(entry));
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan" without an error, so finiteness needs its own test.
    // "1e400" fails earlier through errno, and "3x" because the end pointer stops at the x.
    if (errno != 0 || end == nullptr || *end != 0 || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Reports an entry that is no valid value and puts the focus on it; hint
// (a string of the table, 0 for none) follows after an empty line. Always
// false.
bool Refuse(HWND dialog, int id, unsigned hint = 0) {
    std::u16string message = Resource(3606);
    const size_t at = message.find(u"%s");
    // The message takes the entry as it stands in place of its "%s"; without that mark the text is
    // used unchanged. Only the first mark is replaced, so a "%s" typed by the user stays as it is.
    if (at != std::u16string::npos) message.replace(at, 2, TextOf(dialog, id));
    if (hint != 0) message += u"\n\n" + Resource(hint);
    MessageBoxW(dialog, message.c_str(), Resource(3607).c_str(), MB_OK | MB_ICONEXCLAMATION);
    if (HWND control = GetDlgItem(dialog, id)) SetFocus(control);
    return false;
}

// Entry number n is the code first + n. The data types 1 to 5, for example, sit at 0 to 4, and the
// axis page subtracts and adds 1 accordingly. A code without a name still gets an empty entry, or
// all later codes would move up by one. The lists have no sort style for the same reason.
void FillCombo(HWND dialog, int id, const char16_t* (*name)(int), int first, int last) {
    SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int code = first; code <= last; ++code) {
        const char16_t* text = name(code);
        const std::u16string copy = text != nullptr ? text : u"";
        SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy.c_str()));
    }
}

// Gives -1 when nothing is selected. Readers take a negative index as "keep the present setting",
// or raise it to 0 where the setting has a plain default.
int Selected(HWND dialog, int id) {
    return int(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

// An index outside the list clears the selection, which Selected then reports as -1.
void Select(HWND dialog, int id, int index) {
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, WPARAM(index), 0);
}

void Check(HWND dialog, int id, bool on) {
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// The axis of the current page in the working copy, numbered 0 for series, 1 for categories and 2
// for values as in Apply. It gives null for the other pages, and the axis functions then do
// nothing.
GraphAxis* PageAxis(const SheetState* s) {
    switch (s->page) {
    case graphPageSeriesAxis: return s->copy->Axis(0);
    case graphPageCategoryAxis: return s->copy->Axis(1);
    case graphPageValueAxis: return s->copy->Axis(2);
    default: return nullptr;
    }
}

// ---- the pages' controls from the working copy ----

void ShowGraphPage(HWND dialog, const SheetState* s) {
    const GraphModel* g = s->copy;
    // The type is looked up by its value, since type codes and list positions are separate
    // numberings. A type outside the table leaves the selection as it was.
    for (int i = 0; i < kTypeCount; ++i)
        if (kTypes[i].type == g->type) Select(dialog, kGraphTypeList, i);
    SetDlgItemTextW(dialog, kGraphTitle,
                    g->title != nullptr && g->title->label().text() != nullptr ? g->title->label().text() : u"");
    // The sort orders and legend locations are filled from code 0, so their codes serve as list
    // positions directly. A chart without categories or a legend shows the first entry.
    Select(dialog, kGraphSeriesSort, g->seriesSort);
    Select(dialog, kGraphCategorySort, g->categories != nullptr ? g->categories->sortOrder : 0);
    Select(dialog, kGraphLegend, g->legend != nullptr ? g->legend->location : 0);
    SetNumber(dialog, kGraphOverlap, GraphGetOverlap(g));
    SetNumber(dialog, kGraphSpacing, GraphGetSpacing(g));
    SetNumber(dialog, kGraphDepth, GraphGetDepth(g));
    SetNumber(dialog, kGraphPerspective, g->perspective);
    SetNumber(dialog, kGraphElevation, g->elevation);
    SetNumber(dialog, kGraphRotation, g->rotation);
}

// An axis end as text: a number, or a date-time axis's value.
std::u16string EndText(const GraphAxis* axis, bool maximum) {
    // Numeric ends are shown with up to 15 digits, which ParseReal can read back. For other axes
    // the axis writes its own text, the counterpart of the SetRangeText call in ReadAxisPage.
    if (axis->IsNumeric()) {
        char buffer[64];
        const double value = maximum ? axis->maximumValue : axis->minimumValue;
        std::snprintf(buffer, sizeof buffer, "%.15g", value == 0 ? 0.0 : value);  // never "-0"
        return text16::FromUtf8(buffer);
    }
    char16_t buffer[128] = {};
    const char16_t* text = maximum ? axis->MaximumText(buffer, 128) : axis->MinimumText(buffer, 128);
    return text != nullptr ? text : u"";
}

void ShowAxisPage(HWND dialog, const SheetState* s) {
    GraphAxis* axis = PageAxis(s);
    if (axis == nullptr) return;
    GraphAxisRecord record{};
    axis->GetAttributes(&record);
    SetDlgItemTextW(dialog, kAxisLabel, record.label != nullptr ? record.label : u"");
    Check(dialog, kAxisAutoscale, record.autoscale != 0);
    // Data types count from 1 and list positions from 0, so the number is shifted here and shifted
    // back when the page is read.
    Select(dialog, kAxisDataType, record.dataType - 1);
    SetReal(dialog, kAxisRoundTo, record.roundTo);
    Select(dialog, kAxisRoundToUnit, record.roundToUnit);
    SetDlgItemTextW(dialog, kAxisMinimum, EndText(axis, false).c_str());
    SetDlgItemTextW(dialog, kAxisMaximum, EndText(axis, true).c_str());
    Select(dialog, kAxisScaleType, record.scaleType);
    SetNumber(dialog, kAxisMajorDivisions, record.majorDivisions);
    Select(dialog, kAxisMajorTicks, record.majorTic);
    SetNumber(dialog, kAxisLabelEvery, record.displayEveryNLabels);
    SetNumber(dialog, kAxisMinorDivisions, record.minorDivisions);
    Select(dialog, kAxisMinorTicks, record.minorTic);
    // A line setting packs more than the style, so StyleOf picks the part that matches the list
    // position.
    for (const AxisLine& line : kAxisLines) Select(dialog, line.control, StyleOf(uint32_t(record.*line.field)));
    Check(dialog, kAxisShadeBackEdge, record.shadeBackEdge != 0);
    // The ends are the user's only without automatic scaling; the data type
    // only when the chart lets it change.
    EnableWindow(GetDlgItem(dialog, kAxisMinimum), record.autoscale == 0);
    // SheetProc switches both end fields again when the check box is clicked, so they follow it
    // without the page being read.
    EnableWindow(GetDlgItem(dialog, kAxisMaximum), record.autoscale == 0);
    EnableWindow(GetDlgItem(dialog, kAxisDataType), s->copy->dataTypeChangeAllowed != 0);
}

// Selects the colour in its list; one outside the list shows as "Custom".
void ShowColor(HWND dialog, int id, uint32_t value) {
    HWND combo = GetDlgItem(dialog, id);
    // The first loop removes a "Custom" entry left from an earlier text: with 19 named colours,
    // everything from index 19 on goes. Without it, each text with an unlisted colour would add
    // one more entry.
    const int named = int(std::size(kColors));
    while (int(SendMessageW(combo, CB_GETCOUNT, 0, 0)) > named) SendMessageW(combo, CB_DELETESTRING, WPARAM(named), 0);
    for (int i = 0; i < named; ++i) {
        if (kColors[i].value == value) {
            Select(dialog, id, i);
            return;
        }
    }
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Custom"));
    // The colour travels as the entry's item data, which ColorOf reads in the same way for named
    // and custom entries. "Custom" itself carries no value in its name.
    SendMessageW(combo, CB_SETITEMDATA, WPARAM(named), LPARAM(value));
    Select(dialog, id, named);
}

// Returns the given colour when nothing is selected, so a text keeps the one it has.
uint32_t ColorOf(HWND dialog, int id, uint32_t otherwise) {
    const int index = Selected(dialog, id);
    if (index < 0) return otherwise;
    return uint32_t(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, WPARAM(index), 0));
}

// The display formats offered for the text's kind. The format module would
// list the system's formats; without it the list holds the general format
// of the kind and the text's own.
void FillFormats(HWND dialog, const GraphText* text, const char16_t* format) {
    SendDlgItemMessageW(dialog, kTextFormat, CB_RESETCONTENT, 0, 0);
    const std::u16string general = text != nullptr && text->formatKind() == graphKindTime ? u"[TIME]" : u"[General]";
    SendDlgItemMessageW(dialog, kTextFormat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(general.c_str()));
    const std::u16string own = format != nullptr ? format : u"";
    // The text's own format is added only if it differs from the general one, or the list would
    // show the same entry twice.
    if (!own.empty() && own != general)
        SendDlgItemMessageW(dialog, kTextFormat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(own.c_str()));
    // This list has an edit field, so the format is set as text and not as a selection. The user
    // can type one that is not listed, and ReadTextEntries checks it.
    SetDlgItemTextW(dialog, kTextFormat, own.empty() ? general.c_str() : own.c_str());
}

void ShowTextPage(HWND dialog, const SheetState* s) {
    Select(dialog, kTextList, s->text - 1);
    GraphTextRecord record{};
    if (GraphGetTextAttributes(s->copy, s->text, &record) != 0) return;
    SetDlgItemTextW(dialog, kTextFont, record.font.lfFaceName);
    // The style's position is two bits: 2 for bold, from a weight of 600 on, and 1 for italic. A
    // bold italic font gives 3 and a plain one 0. ReadTextEntries and UpdateSample take the bits
    // apart again.
    Select(dialog, kTextStyle, (record.font.lfWeight >= 600 ? 2 : 0) + (record.font.lfItalic != 0 ? 1 : 0));
    const GraphText* text = s->copy->TextById(s->text);
    // Font heights are stored negative when they mean character height. The page shows the plain
    // size, and the readers put the minus back.
    SetNumber(dialog, kTextHeight, text != nullptr ? std::abs(int(text->font().lfHeight)) : 0);
    Check(dialog, kTextUnderline, record.font.lfUnderline != 0);
    Check(dialog, kTextAutosize, record.autosize != 0);
    Select(dialog, kTextAlignment, record.alignment);
    // The angle is brought into 0 to 3599 before the search, so a stored -900 is found as 2700. An
    // angle that isn't in the table shows as the first entry, no rotation.
    const int tenths = ((record.font.lfEscapement % 3600) + 3600) % 3600;
    const int* rotation = std::find(std::begin(kRotations), std::end(kRotations), tenths);
    Select(dialog, kTextRotation, rotation != std::end(kRotations) ? int(rotation - std::begin(kRotations)) : 0);
    ShowColor(dialog, kTextColor, record.textColor);
    ShowColor(dialog, kTextBackColor, record.backColor);
    SetDlgItemTextW(dialog, kTextExpression, record.expression != nullptr ? record.expression : u"");
    FillFormats(dialog, text, record.format);
}

// Declared ahead because ShowPage has to call it, while its definition needs the sample functions
// further down.
void UpdateSample(HWND dialog, SheetState* s);

void ShowPage(HWND dialog, SheetState* s) {
    s->filling = true;
    // Handles each control together with its label, whose id is 3000 higher. Check boxes and group
    // boxes have no such label; GetDlgItem finds nothing for it and it is passed over.
    auto show = [dialog](const int* ids, size_t n, bool on) {
        for (size_t i = 0; i < n; ++i) {
            for (int id : {ids[i], ids[i] + kLabelOffset})
                if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, on ? SW_SHOW : SW_HIDE);
        }
    };
    // The range test needs the three axis pages to be numbered one after the other. They share one
    // set of controls, which is filled anew for each axis.
    const bool axis = s->page >= graphPageSeriesAxis && s->page <= graphPageValueAxis;
    show(kGraphPageControls, std::size(kGraphPageControls), s->page == graphPageGraph);
    show(kAxisPageControls, std::size(kAxisPageControls), axis);
    show(kTextPageControls, std::size(kTextPageControls), s->page == graphPageText);
    for (int p = 0; p < kPageCount; ++p) Check(dialog, kGraphPageButton + p, p == s->page);
    if (s->page == graphPageGraph) ShowGraphPage(dialog, s);
    else if (axis) ShowAxisPage(dialog, s);
    else ShowTextPage(dialog, s);
    s->filling = false;
    // The sample is built from the controls, so it can only follow once they are filled. The
    // change messages sent while filling were ignored and did not update it.
    if (s->page == graphPageText) UpdateSample(dialog, s);
}

// ---- the pages' entries into the working copy ----

bool ReadGraphPage(HWND dialog, SheetState* s) {
    GraphModel* g = s->copy;
    // All six numbers are checked before the first setting is written. A refused entry therefore
    // leaves the working copy exactly as it was, with none of the page's other entries half
    // applied.
    long overlap = 0, spacing = 0, depth = 0, perspective = 0, elevation = 0, rotation = 0;
    if (!ParseWhole(TextOf(dialog, kGraphOverlap), &overlap) || overlap < 0 || overlap > 100)
        return Refuse(dialog, kGraphOverlap, 1202);
    if (!ParseWhole(TextOf(dialog, kGraphSpacing), &spacing) || spacing < 0 || spacing > 999)
        return Refuse(dialog, kGraphSpacing, 1201);
    if (!ParseWhole(TextOf(dialog, kGraphDepth), &depth) || depth < 10 || depth > 500)
        return Refuse(dialog, kGraphDepth, 1203);
    if (!ParseWhole(TextOf(dialog, kGraphPerspective), &perspective) || perspective < 1 || perspective > 100)
        return Refuse(dialog, kGraphPerspective);
    if (!ParseWhole(TextOf(dialog, kGraphElevation), &elevation) || elevation < -90 || elevation > 90)
        return Refuse(dialog, kGraphElevation);
    if (!ParseWhole(TextOf(dialog, kGraphRotation), &rotation) || rotation < -90 || rotation > 90)
        return Refuse(dialog, kGraphRotation);
    GraphSetTitle(g, TextOf(dialog, kGraphTitle).c_str());
    if (int sort = Selected(dialog, kGraphSeriesSort); sort >= 0) GraphSetSeriesSort(g, sort);
    if (int sort = Selected(dialog, kGraphCategorySort); sort >= 0) GraphSetCategorySort(g, sort);
    // The location is passed on by the name the list shows; the index only tells whether anything
    // is selected.
    if (Selected(dialog, kGraphLegend) >= 0) GraphSetLegendLocationByName(g, TextOf(dialog, kGraphLegend).c_str());
    // Overlap counts for bars and columns only; the copy keeps it for them all.
    g->overlap = overlap * 0.01;
    // The values are known to lie within the limits tested above, so the narrowing from long to
    // int loses nothing.
    GraphSetSpacing(g, int(spacing));
    GraphSetDepth(g, int(depth));
    GraphSetPerspective(g, int(perspective));
    GraphSetElevation(g, int(elevation));
    GraphSetRotation(g, int(rotation));
    GraphMarkDirty(g);
    return true;
}

bool ReadAxisPage(HWND dialog, SheetState* s) {
    GraphAxis* axis = PageAxis(s);
    if (axis == nullptr) return true;
    GraphAxisRecord record{};
    // Starting from the axis's present attributes keeps the fields that have no control on the
    // page; the entries then overwrite the others.
    axis->GetAttributes(&record);
    GraphKeepAxisTextHeights(axis, &record);
    // The record only points to this string, so it has to live until SetAttributes has been
    // called.
    const std::u16string label = TextOf(dialog, kAxisLabel);
    record.label = label.c_str();
    record.autoscale = Checked(dialog, kAxisAutoscale) ? 1 : 0;
    // When the chart doesn't allow a change of type the list is disabled, and the record keeps the
    // type it was loaded with.
    if (s->copy->dataTypeChangeAllowed != 0) {
        if (int type = Selected(dialog, kAxisDataType); type >= 0) record.dataType = type + 1;
    }
    long major = 0, minor = 0, every = 0;
    double roundTo = 0;
    // Zero is accepted here and a negative step is not. The entry goes through the chart's own
    // number parser, where any answer but 0 means failure.
    if (ParseGraphDouble(&roundTo, Trimmed(TextOf(dialog, kAxisRoundTo)).c_str()) != 0 || roundTo < 0)
        return Refuse(dialog, kAxisRoundTo);
    // The upper limits of 1000 and, for the labels, 32767 also make sure that the values fit the
    // 16-bit fields they are stored in below.
    if (!ParseWhole(TextOf(dialog, kAxisMajorDivisions), &major) || major < 0 || major > 1000)
        return Refuse(dialog, kAxisMajorDivisions);
    if (!ParseWhole(TextOf(dialog, kAxisMinorDivisions), &minor) || minor < 0 || minor > 1000)
        return Refuse(dialog, kAxisMinorDivisions);
    if (!ParseWhole(TextOf(dialog, kAxisLabelEvery), &every) || every < 0 || every > 32767)
        return Refuse(dialog, kAxisLabelEvery);
    // Decides how the ends are read: date-time kinds go to the axis as text after the other
    // attributes, everything else is parsed here as numbers.
    const bool dateTime = record.dataType >= graphKindDateTime && record.dataType <= graphKindTime;
    const std::u16string minimumText = Trimmed(TextOf(dialog, kAxisMinimum));
    const std::u16string maximumText = Trimmed(TextOf(dialog, kAxisMaximum));
    // With automatic scaling the end fields are disabled, and their contents are neither checked
    // nor taken over.
    if (record.autoscale == 0 && !dateTime) {
        double minimum = 0, maximum = 0;
        if (!ParseReal(minimumText, &minimum)) return Refuse(dialog, kAxisMinimum, 1205);
        // The maximum has to be above the minimum. From 0 to 0 or from 10 to 5 is refused, and the
        // focus goes to the maximum.
        if (!ParseReal(maximumText, &maximum) || maximum <= minimum) return Refuse(dialog, kAxisMaximum, 1206);
        record.minimum = minimum;
        record.maximum = maximum;
        // The user's ends are numbers.
        if (record.dataType != graphKindNumber && axis->IsNumeric()) record.dataType = graphKindNumber;
    }
    record.roundTo = roundTo;
    if (int unit = Selected(dialog, kAxisRoundToUnit); unit >= 0) record.roundToUnit = unit;
    if (int scale = Selected(dialog, kAxisScaleType); scale >= 0) record.scaleType = scale;
    if (int tick = Selected(dialog, kAxisMajorTicks); tick >= 0) record.majorTic = tick;
    if (int tick = Selected(dialog, kAxisMinorTicks); tick >= 0) record.minorTic = tick;
    // Only the low byte of a setting is the style. Choosing style 5 for a line stored as 0x0203
    // gives 0x0205, so the upper bytes survive. An unchanged or missing selection leaves the whole
    // value alone.
    for (const AxisLine& line : kAxisLines) {
        const int style = Selected(dialog, line.control);
        // A new style keeps the line's width.
        if (style >= 0 && style != StyleOf(uint32_t(record.*line.field)))
            record.*line.field = int32_t((uint32_t(record.*line.field) & ~0xFFu) | uint32_t(style));
    }
    record.shadeBackEdge = Checked(dialog, kAxisShadeBackEdge) ? 1 : 0;
    record.majorDivisions = int16_t(major);
    record.minorDivisions = int16_t(minor);
    record.displayEveryNLabels = int16_t(every);
    axis->SetAttributes(record);
    // A date-time axis's ends are read as its values are.
    if (record.autoscale == 0 && dateTime) {
        // This comes after SetAttributes, so that the axis already has the data type chosen on the
        // page when it reads the two texts. The answer -1 puts the blame on the minimum, any other
        // negative one on the maximum.
        const int answer = axis->SetRangeText(minimumText.c_str(), maximumText.c_str());
        if (answer == -1) return Refuse(dialog, kAxisMinimum, 1205);
        if (answer < 0) return Refuse(dialog, kAxisMaximum, 1206);
    }
    GraphMarkDirty(s->copy);
    return true;
}

// The text page's entries into a record of the text: false (reported)
// for one that is no valid value.
bool ReadTextEntries(HWND dialog, SheetState* s, GraphTextRecord* record, std::u16string* expression,
                     std::u16string* format) {
    long height = 0;
    const bool autosize = Checked(dialog, kTextAutosize);
    // With automatic sizing the height field is not checked at all, and the record keeps the
    // height it came with.
    if (!autosize && (!ParseWhole(TextOf(dialog, kTextHeight), &height) || height < 1 || height > 500))
        return Refuse(dialog, kTextHeight);
    const std::u16string face = Trimmed(TextOf(dialog, kTextFont));
    // The record has a fixed array for the name, and one place in it belongs to the terminator. A
    // name that fills the whole array is refused, not cut.
    if (face.empty() || face.size() >= std::size(record->font.lfFaceName)) return Refuse(dialog, kTextFont);
    *format = Trimmed(TextOf(dialog, kTextFormat));
    const GraphText* text = s->copy->TextById(s->text);
    // An answer of 0 means that the format doesn't suit the text's kind. An empty entry is not
    // tested.
    if (text != nullptr && !format->empty() && text->ValidateFormat(format->c_str(), 0) == 0)
        return Refuse(dialog, kTextFormat);
    *expression = TextOf(dialog, kTextExpression);
    // The array is cleared first, because copy writes no terminator and a shorter name would
    // otherwise end with the tail of the old one: "Arial" over "Courier New" would read "Arialer
    // New".
    std::fill(std::begin(record->font.lfFaceName), std::end(record->font.lfFaceName), u'\0');
    face.copy(record->font.lfFaceName, face.size());
    const int style = std::max(Selected(dialog, kTextStyle), 0);
    record->font.lfWeight = (style & 2) != 0 ? 700 : 400;
    record->font.lfItalic = (style & 1) != 0 ? 1 : 0;
    record->font.lfUnderline = Checked(dialog, kTextUnderline) ? 1 : 0;
    record->autosize = autosize ? 1 : 0;
    // Negative, so that the number is taken as character height, the same measure the page shows.
    if (!autosize) record->font.lfHeight = -height;
    record->alignment = std::max(Selected(dialog, kTextAlignment), 0);
    const int rotation = Selected(dialog, kTextRotation);
    if (rotation >= 0 && rotation < int(std::size(kRotations))) {
        // Both angles are set alike, so that the characters turn together with their baseline.
        record->font.lfEscapement = kRotations[rotation];
        record->font.lfOrientation = kRotations[rotation];
    }
    record->textColor = ColorOf(dialog, kTextColor, record->textColor);
    record->backColor = ColorOf(dialog, kTextBackColor, record->backColor);
    // The record now points into the caller's strings. They have to stay alive and unchanged until
    // the record has been used.
    record->expression = expression->c_str();
    // The general format the list shows for a text without a format of its
    // own leaves it without one.
    const bool general = *format == u"[General]" || *format == u"[TIME]";
    // Only a text that had no format loses the general one again. One that already stored a format
    // keeps what the list shows, even if that is "[General]".
    const bool hadNone = text == nullptr || text->format().text() == nullptr || *text->format().text() == 0;
    record->format = general && hadNone ? nullptr : format->c_str();
    return true;
}

// The sample's value: the title's text (another text's name) as text, or a
// number, date or time of the text's kind, in the chosen format.
std::u16string SampleValue(const SheetState* s, const std::u16string& format) {
    // The text's kind picks the branch, and a text that can't be found is treated as plain text.
    // In each branch a format that doesn't compile leaves the buffer empty, and the formatter then
    // gets null in place of a format, so a half-typed entry still yields a sample.
    const GraphText* text = s->copy->TextById(s->text);
    const int kind = text != nullptr ? text->formatKind() : graphKindText;
    char16_t compiled[256] = {};
    char16_t out[256] = {};
    if (kind == graphKindNumber) {
        if (shFormatCompileNumber(compiled, std::size(compiled), format.c_str()) != 0) compiled[0] = 0;
        shFormatNumber(out, std::size(out), compiled[0] != 0 ? compiled : nullptr, 1234.5, 0);
        return out;
    }
    if (kind >= graphKindDateTime && kind <= graphKindTime) {
        shDateTime when{};
        when.year = 124;
        when.month = 2;
        when.day = 5;
        when.hour = kind == graphKindDate ? 255 : 14;
        when.minute = 30;
        if (shFormatCompileDateTime(compiled, std::size(compiled), format.c_str()) != 0) compiled[0] = 0;
        shFormatDateTime(out, std::size(out), compiled[0] != 0 ? compiled : nullptr, &when, 0);
        return out;
    }
    std::u16string value;
    // Only the title shows its real content. Other texts, and a title that is empty, show their
    // name so that the sample is not blank.
    if (s->text == graphTextTitle && s->copy->title != nullptr && s->copy->title->label().text() != nullptr)
        value = s->copy->title->label().text();
    if (value.empty()) {
        const char16_t* name = GraphTextIdName(s->text);
        value = name != nullptr ? name : u"";
    }
    if (shFormatCompileString(compiled, std::size(compiled), format.c_str()) != 0) compiled[0] = 0;
    shFormatString(out, std::size(out), compiled[0] != 0 ? compiled : nullptr, value.c_str(), 0);
    return out;
}

// The sample follows the entries as they stand (an entry that is no valid
// value leaves the sample as it was, and is reported when the page is read).
void UpdateSample(HWND dialog, SheetState* s) {
    // Works on a fresh record of the text and writes nothing back to the working copy; the entries
    // reach the copy when the page is read. It runs on each keystroke, so unlike ReadTextEntries
    // it passes over bad entries without a message.
    GraphTextRecord record{};
    if (GraphGetTextAttributes(s->copy, s->text, &record) != 0) return;
    const std::u16string face = Trimmed(TextOf(dialog, kTextFont));
    // An empty or overlong name, as happens while typing, leaves the font name the text has in the
    // working copy.
    if (!face.empty() && face.size() < std::size(record.font.lfFaceName)) {
        std::fill(std::begin(record.font.lfFaceName), std::end(record.font.lfFaceName), u'\0');
        face.copy(record.font.lfFaceName, face.size());
    }
    long height = 0;
    if (ParseWhole(TextOf(dialog, kTextHeight), &height) && height > 0 && height <= 500) record.font.lfHeight = -height;
    const int style = std::max(Selected(dialog, kTextStyle), 0);
    record.font.lfWeight = (style & 2) != 0 ? 700 : 400;
    record.font.lfItalic = (style & 1) != 0 ? 1 : 0;
    record.font.lfUnderline = Checked(dialog, kTextUnderline) ? 1 : 0;
    record.alignment = std::max(Selected(dialog, kTextAlignment), 0);
    const int rotation = Selected(dialog, kTextRotation);
    if (rotation >= 0 && rotation < int(std::size(kRotations))) {
        record.font.lfEscapement = kRotations[rotation];
        record.font.lfOrientation = kRotations[rotation];
    }
    record.textColor = ColorOf(dialog, kTextColor, record.textColor);
    record.backColor = ColorOf(dialog, kTextBackColor, record.backColor);
    // The record is kept in the sheet state after this function ends, so it must not hold on to
    // strings that belong to the text. The sample needs neither of them, because its value is
    // stored as a finished string.
    record.expression = nullptr;
    record.format = nullptr;
    s->sample = record;
    s->sampleText = SampleValue(s, Trimmed(TextOf(dialog, kTextFormat)));
    if (HWND sample = GetDlgItem(dialog, kTextSample)) InvalidateRect(sample, nullptr, TRUE);
}

// "&More...": the expression dialog over the chart's text report (the
// chart's report when it has none), titled for the page.
void EditExpression(HWND dialog, SheetState* s) {
    GraphTextReport* texts = s->graph->textReport;
    // The text report's own instance comes first and the chart's owner second. The choice also
    // fixes the pool in which the strings below are allocated and freed. Without either one the
    // button does nothing.
    LXInstance* report = texts != nullptr && texts->Instance() != nullptr ? texts->Instance() : s->graph->ownerInstance;
    if (report == nullptr) return;
    const std::u16string title = GraphString(1013) != nullptr ? Resource(1013) + kPageTitles[graphPageText] + u"'" : u"";
    if (texts != nullptr && !title.empty()) texts->Modify(title.c_str());
    const std::u16string current = TextOf(dialog, kTextExpression);
    // The dialog gets the address of a pointer and may put another string there. The first pointer
    // is remembered separately so that both strings can be freed at the end.
    char16_t* start = shPoolStrDup(report->pool, current);
    char16_t* text = start;
    // Only a positive answer is an acceptance. The new expression then goes to the edit field and
    // to the text in the working copy at once, before the page is read.
    if (ShowModifyExpressionDialog(report, dialog, kPageTitles[graphPageText], &text, 1) > 0) {
        SetDlgItemTextW(dialog, kTextExpression, text != nullptr ? text : u"");
        if (GraphText* own = s->copy->TextById(s->text)) own->SetDisplayExpression(text != nullptr ? text : u"");
        UpdateSample(dialog, s);
    }
    // The dialog puts a new text in place of the one it was given.
    if (text != nullptr && text != start) shPoolFree(report->pool, text);
    // The first string is released here on each path, accepted or not. A replacement was released
    // just before it, and the comparison there prevents freeing the same string twice.
    if (start != nullptr) shPoolFree(report->pool, start);
}

// "&Formats...": the display-format module is not part of this system.
void ShowFormatsModule(HWND dialog) {
    const std::u16string message = u"Error loading library: " + std::u16string(kGraphFormatModule);
    MessageBoxW(dialog, message.c_str(), u"Library Load", MB_OK | MB_ICONEXCLAMATION);
}

// Help on the sheet: its topic in the help file of the chart's report.
void ShowSheetHelp(HWND dialog, const SheetState* s) {
    const LXInstance* report = s->graph->ownerInstance;
    // A report without a help file, or a chart without a report, passes an empty name on to
    // WinHelpW.
    const char16_t* file = report != nullptr && report->helpFile != nullptr ? report->helpFile : u"";
    WinHelpW(dialog, file, HELP_CONTEXT, kGraphSheetHelpTopic);
}

bool ReadTextPage(HWND dialog, SheetState* s) {
    GraphTextRecord record{};
    // A text whose attributes can't be had has nothing to read. That counts as success, or the
    // user could not leave the page.
    if (GraphGetTextAttributes(s->copy, s->text, &record) != 0) return true;
    GraphKeepTextHeight(s->copy->TextById(s->text), &record);
    // These two outlive the record's use: ReadTextEntries leaves pointers to them in it, and they
    // end only after GraphSetTextAttributes has returned.
    std::u16string expression, format;
    if (!ReadTextEntries(dialog, s, &record, &expression, &format)) return false;
    GraphSetTextAttributes(s->copy, s->text, record);
    return true;
}

// False means that an entry was refused and already reported. The caller must then stay on the
// page and not apply anything.
bool ReadPage(HWND dialog, SheetState* s) {
    if (s->page == graphPageGraph) return ReadGraphPage(dialog, s);
    if (s->page == graphPageText) return ReadTextPage(dialog, s);
    return ReadAxisPage(dialog, s);
}

// Copies in one direction, from the working copy to the caller's chart, and tells the caller last
// so that it sees the chart with all settings in place. Apply can be pressed several times, so the
// callback can run more than once for one sheet.
void Apply(SheetState* s) {
    GraphCopySettings(s->graph, s->copy);
    GraphCopy3DView(s->graph, s->copy);
    for (int axis = 0; axis < 3; ++axis) GraphCopyAxisSettings(s->graph, s->copy, axis);
    if (s->applied != nullptr) s->applied(s->graph, s->user);
}

// ---- the dialog ----

void InitSheet(HWND dialog, SheetState* s) {
    // The lists have to be filled before ShowPage at the end, because selecting an index needs its
    // entry to exist. They stay filled for the life of the dialog; only the format list and the
    // "Custom" colour change later.
    SendDlgItemMessageW(dialog, kGraphTypeList, CB_RESETCONTENT, 0, 0);
    for (const TypeName& t : kTypes)
        SendDlgItemMessageW(dialog, kGraphTypeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.name));
    FillCombo(dialog, kGraphSeriesSort, GraphSortOrderName, 0, 2);
    FillCombo(dialog, kGraphCategorySort, GraphSortOrderName, 0, 2);
    FillCombo(dialog, kGraphLegend, GraphLegendLocationName, 0, 4);
    // Text ids run from 1 to 9, so list position 0 is text 1.
    FillCombo(dialog, kTextList, GraphTextIdName, 1, 9);
    FillCombo(dialog, kAxisDataType, GraphValueTypeName, 1, 5);
    FillCombo(dialog, kAxisRoundToUnit, GraphTimeUnitName, 0, 9);
    FillCombo(dialog, kAxisScaleType, GraphScaleTypeName, 0, 2);
    FillCombo(dialog, kAxisMajorTicks, GraphTickName, 0, 3);
    FillCombo(dialog, kAxisMinorTicks, GraphTickName, 0, 3);
    for (const AxisLine& line : kAxisLines) FillCombo(dialog, line.control, LineStyleName, 0, kNoLine);
    FillCombo(dialog, kTextStyle, GraphFontStyleName, 0, 3);
    FillCombo(dialog, kTextAlignment, AlignmentName, 0, 2);
    SendDlgItemMessageW(dialog, kTextRotation, CB_RESETCONTENT, 0, 0);
    for (int tenths : kRotations) {
        const char16_t* name = RotationName(tenths);
        const std::u16string copy = name != nullptr ? name : u"";
        SendDlgItemMessageW(dialog, kTextRotation, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy.c_str()));
    }
    for (int id : {kTextColor, kTextBackColor}) {
        SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < int(std::size(kColors)); ++i) {
            SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kColors[i].name));
            // The value is attached to the entry because ColorOf reads item data and never looks
            // into the table.
            SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, WPARAM(i), LPARAM(kColors[i].value));
        }
    }
    // The two drawn controls get different pointers: the preview the working copy, the sample the
    // whole state. Each must match the cast in its window procedure.
    if (HWND preview = GetDlgItem(dialog, kGraphPreview)) SetWindowLongPtrW(preview, 0, LONG_PTR(s->copy));
    if (HWND sample = GetDlgItem(dialog, kTextSample)) SetWindowLongPtrW(sample, 0, LONG_PTR(s));
    ShowPage(dialog, s);
}

INT_PTR SheetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the state, and again once it is removed on closing.
    // Messages that arrive outside that span must not touch it.
    auto* s = static_cast<SheetState*>(GetPropW(dialog, kStateProperty));
    switch (message) {
    case WM_INITDIALOG:
        s = reinterpret_cast<SheetState*>(lParam);
        // Stored before InitSheet runs, since filling the controls already sends commands to this
        // procedure.
        SetPropW(dialog, kStateProperty, s);
        InitSheet(dialog, s);
        return TRUE;
    case WM_HELP:
        if (s != nullptr) ShowSheetHelp(dialog, s);
        return TRUE;
    case WM_COMMAND: {
        // Ignores the changes ShowPage makes itself; only those of the user go on.
        if (s == nullptr || s->filling) return FALSE;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (s->page == graphPageText) {
            if (code == BN_CLICKED && id == kTextMore) {
                EditExpression(dialog, s);
                return TRUE;
            }
            if (code == BN_CLICKED && id == kTextFormats) {
                ShowFormatsModule(dialog);
                return TRUE;
            }
            // The sample follows every entry of the page.
            const bool entry = code == EN_CHANGE || code == CBN_SELCHANGE ||
                               (code == BN_CLICKED && (id == kTextUnderline || id == kTextAutosize));
            // The text list is left out because changing it means another text: its own branch
            // below first reads the entries back and then refreshes the page.
            if (entry && id != kTextList && std::find(std::begin(kTextPageControls), std::end(kTextPageControls), id) !=
                                                 std::end(kTextPageControls)) {
                UpdateSample(dialog, s);
                // Edits and lists are finished here. A clicked check box goes on to the button
                // handling below, where it matches nothing.
                if (code != BN_CLICKED) return TRUE;
            }
        }
        if (id == kGraphTypeList && code == CBN_SELCHANGE) {
            // A new type shows at once, with the defaults it brings.
            const int index = Selected(dialog, kGraphTypeList);
            // The type goes straight into the working copy. ShowPage must follow, since a new type
            // can bring new values for the other fields of the page.
            if (index >= 0 && index < kTypeCount) GraphSetType(s->copy, kTypes[index].type, false);
            ShowPage(dialog, s);
            Redraw(dialog);
            return TRUE;
        }
        if (id == kTextList && code == CBN_SELCHANGE) {
            const int index = Selected(dialog, kTextList);
            // The entries still belong to the text shown so far, so they are read under the old id
            // before it changes. If one is refused, the list is set back to that text.
            if (!ReadTextPage(dialog, s)) {
                Select(dialog, kTextList, s->text - 1);
                return TRUE;
            }
            if (index >= 0) s->text = index + 1;
            ShowPage(dialog, s);
            Redraw(dialog);
            return TRUE;
        }
        if (code == BN_CLICKED && id == kAxisAutoscale) {
            const bool on = Checked(dialog, kAxisAutoscale);
            EnableWindow(GetDlgItem(dialog, kAxisMinimum), !on);
            EnableWindow(GetDlgItem(dialog, kAxisMaximum), !on);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        if (id >= kGraphPageButton && id < kGraphPageButton + kPageCount) {
            // The page shown is read back first; a refused entry keeps it.
            if (ReadPage(dialog, s)) s->page = id - kGraphPageButton;
            // Runs after a refusal too: the clicked button has already marked itself, and ShowPage
            // puts the mark back on the page that stays.
            ShowPage(dialog, s);
            Redraw(dialog);
            return TRUE;
        }
        switch (id) {
        case kGraphApply:
            if (ReadPage(dialog, s)) {
                Apply(s);
                // The page is filled again so that it shows the settings as the copy holds them,
                // which may be written differently from what was typed.
                ShowPage(dialog, s);
                Redraw(dialog);
            }
            return TRUE;
        case IDOK:
            // A refused entry keeps the dialog open, with nothing applied and the focus on the
            // field.
            if (!ReadPage(dialog, s)) return TRUE;
            Apply(s);
            // The property goes before the dialog ends, because the state it points to belongs to
            // the caller's stack frame.
            RemovePropW(dialog, kStateProperty);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            RemovePropW(dialog, kStateProperty);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_DESTROY:
        // Covers a dialog that is destroyed without OK or Cancel. If the property is already gone
        // the call finds nothing to remove.
        RemovePropW(dialog, kStateProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

// Adds a label and its control as a pair. The label must come directly before the control, because
// the dialog manager sends a label's access key to the next control that can take the focus. The
// last two numbers of each RECT are width and height, not right and bottom, and for a drop-down
// list the height includes the opened list.
void Labelled(lvDialogTemplate& t, const char16_t* label, const char16_t* control, int id, DWORD style, int x,
              int y, int width, int height = 12) {
    t.AddItem(u"STATIC", label, id + kLabelOffset, 0, RECT{x, y + 2, 62, 8});
    t.AddItem(control, u"", id, style | WS_TABSTOP, RECT{x + 64, y, width, height});
}

// A group box (its label is its text).
void Group(lvDialogTemplate& t, const char16_t* label, int id, int x, int y, int width, int height) {
    t.AddItem(u"BUTTON", label, id, BS_GROUPBOX, RECT{x, y, width, height});
}

// The controls of all pages lie over each other in the same area, and ShowPage decides which set
// is visible. The template is built once on first use and shared by later calls, so nothing in it
// may depend on a particular chart.
const lvDialogTemplate& SheetTemplate() {
    static const lvDialogTemplate tpl = [] {
        lvDialogTemplate t;
        t.title = u"Graph Properties";
        t.rect = RECT{0, 0, 484, 262};
        const DWORD edit = WS_BORDER | ES_AUTOHSCROLL;
        // Without a sort style, entries stay in the order they were added. The code relies on that
        // wherever it takes a list position as a code or table index.
        const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL;
        const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
        // The graph page.
        Labelled(t, u"&Type:", u"COMBOBOX", kGraphTypeList, list, 6, 24, 100, 120);
        Labelled(t, u"T&itle:", u"EDIT", kGraphTitle, edit, 6, 40, 100);
        Labelled(t, u"&Series sort:", u"COMBOBOX", kGraphSeriesSort, list, 6, 56, 100, 60);
        Labelled(t, u"&Category sort:", u"COMBOBOX", kGraphCategorySort, list, 6, 72, 100, 60);
        Labelled(t, u"&Legend:", u"COMBOBOX", kGraphLegend, list, 6, 88, 100, 70);
        Labelled(t, u"&Overlap (%):", u"EDIT", kGraphOverlap, edit, 6, 104, 36);
        Labelled(t, u"S&pacing (%):", u"EDIT", kGraphSpacing, edit, 6, 120, 36);
        Labelled(t, u"&Depth (%):", u"EDIT", kGraphDepth, edit, 6, 136, 36);
        Labelled(t, u"Pe&rspective:", u"EDIT", kGraphPerspective, edit, 6, 152, 36);
        Labelled(t, u"&Elevation:", u"EDIT", kGraphElevation, edit, 6, 168, 36);
        Labelled(t, u"Rot&ation:", u"EDIT", kGraphRotation, edit, 6, 184, 36);
        // The axis pages: the label, the scale and the major divisions on
        // the left, the minor divisions and the lines beside them.
        Labelled(t, u"&Label:", u"EDIT", kAxisLabel, edit, 6, 24, 100);
        Group(t, u"Scale", kAxisScaleGroup, 4, 38, 172, 98);
        t.AddItem(u"BUTTON", u"A&utoscale", kAxisAutoscale, check, RECT{70, 48, 100, 10});
        Labelled(t, u"Data t&ype:", u"COMBOBOX", kAxisDataType, list, 8, 60, 96, 80);
        // One label serves two controls here, the number and its unit, so the items are added
        // singly. The label still gets its id by the offset, or ShowPage would not hide it.
        t.AddItem(u"STATIC", u"&Round to:", kAxisRoundTo + kLabelOffset, 0, RECT{8, 78, 62, 8});
        t.AddItem(u"EDIT", u"", kAxisRoundTo, edit | WS_TABSTOP, RECT{72, 76, 36, 12});
        t.AddItem(u"COMBOBOX", u"", kAxisRoundToUnit, list | WS_TABSTOP, RECT{110, 76, 60, 100});
        Labelled(t, u"M&inimum:", u"EDIT", kAxisMinimum, edit, 8, 92, 60);
        Labelled(t, u"M&aximum:", u"EDIT", kAxisMaximum, edit, 8, 106, 60);
        Labelled(t, u"&Scale:", u"COMBOBOX", kAxisScaleType, list, 8, 120, 96, 60);
        Group(t, u"Major Divisions", kAxisMajorGroup, 4, 138, 172, 84);
        Labelled(t, u"&Number:", u"EDIT", kAxisMajorDivisions, edit, 8, 148, 36);
        Labelled(t, u"&Ticks:", u"COMBOBOX", kAxisMajorTicks, list, 8, 162, 96, 70);
        Labelled(t, u"&Grid:", u"COMBOBOX", kAxisMajorGrid, list, 8, 176, 96, 90);
        Labelled(t, u"&Drop lines:", u"COMBOBOX", kAxisDropLines, list, 8, 190, 96, 90);
        Labelled(t, u"Label e&very:", u"EDIT", kAxisLabelEvery, edit, 8, 204, 36);
        Group(t, u"Minor Divisions", kAxisMinorGroup, 180, 20, 172, 56);
        Labelled(t, u"Nu&mber:", u"EDIT", kAxisMinorDivisions, edit, 184, 30, 36);
        Labelled(t, u"Tic&ks:", u"COMBOBOX", kAxisMinorTicks, list, 184, 44, 96, 70);
        Labelled(t, u"Gr&id:", u"COMBOBOX", kAxisMinorGrid, list, 184, 58, 96, 90);
        t.AddItem(u"BUTTON", u"Shade Back &Edge", kAxisShadeBackEdge, check, RECT{248, 80, 100, 10});
        Group(t, u"Line Style", kAxisLineGroup, 180, 94, 172, 70);
        Labelled(t, u"&Primary:", u"COMBOBOX", kAxisPrimaryLine, list, 184, 104, 96, 90);
        Labelled(t, u"Se&condary:", u"COMBOBOX", kAxisSecondaryLine, list, 184, 118, 96, 90);
        Labelled(t, u"&Origin:", u"COMBOBOX", kAxisOriginLine, list, 184, 132, 96, 90);
        Labelled(t, u"&Frame:", u"COMBOBOX", kAxisFrame, list, 184, 146, 96, 90);
        // The text page: the font on the left, the value and its sample
        // beside it.
        Labelled(t, u"Te&xt:", u"COMBOBOX", kTextList, list, 6, 24, 100, 110);
        Labelled(t, u"&Font:", u"EDIT", kTextFont, edit, 6, 40, 100);
        Labelled(t, u"Font st&yle:", u"COMBOBOX", kTextStyle, list, 6, 56, 100, 70);
        Labelled(t, u"&Height:", u"EDIT", kTextHeight, edit, 6, 72, 36);
        t.AddItem(u"BUTTON", u"&Underline", kTextUnderline, check, RECT{70, 88, 100, 10});
        t.AddItem(u"BUTTON", u"Auto&size", kTextAutosize, check, RECT{70, 102, 100, 10});
        Labelled(t, u"&Alignment:", u"COMBOBOX", kTextAlignment, list, 6, 116, 100, 60);
        Labelled(t, u"&Rotation:", u"COMBOBOX", kTextRotation, list, 6, 132, 100, 80);
        Labelled(t, u"Text &color:", u"COMBOBOX", kTextColor, list, 6, 148, 100, 120);
        Labelled(t, u"&Background:", u"COMBOBOX", kTextBackColor, list, 6, 164, 100, 120);
        Labelled(t, u"&Display:", u"EDIT", kTextExpression, edit, 180, 24, 104);
        t.AddItem(u"BUTTON", u"&More...", kTextMore, BS_PUSHBUTTON | WS_TABSTOP, RECT{296, 40, 52, 14});
        // CBS_DROPDOWN leaves the field open for typing, unlike the other lists, so a format need
        // not be among those offered.
        Labelled(t, u"For&mat:", u"COMBOBOX", kTextFormat, CBS_DROPDOWN | WS_VSCROLL, 180, 58, 104, 80);
        t.AddItem(u"BUTTON", u"&Formats...", kTextFormats, BS_PUSHBUTTON | WS_TABSTOP, RECT{296, 74, 52, 14});
        Group(t, u"Sample", kTextSampleGroup, 180, 92, 172, 80);
        // The class has to be registered before the dialog is created, as for the preview below;
        // GraphShowPropertySheet sees to that.
        t.AddItem(kSampleClass, u"", kTextSample, 0, RECT{186, 104, 160, 62});
        // The pages (after their controls: the dialog starts in the first
        // page's first control).
        for (int p = 0; p < kPageCount; ++p)
            t.AddItem(u"BUTTON", kPageTitles[p], kGraphPageButton + p,
                      BS_AUTORADIOBUTTON | WS_TABSTOP | (p == 0 ? DWORD(WS_GROUP) : DWORD(0)),
                      RECT{6 + p * 60, 4, 58, 14});
        // The preview of the working copy and the buttons.
        t.AddItem(kPreviewClass, u"", kGraphPreview, WS_BORDER, RECT{356, 24, 122, 150});
        t.AddItem(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{326, 242, 48, 14});
        t.AddItem(u"BUTTON", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{378, 242, 48, 14});
        t.AddItem(u"BUTTON", u"&Apply", kGraphApply, BS_PUSHBUTTON | WS_TABSTOP, RECT{430, 242, 48, 14});
        return t;
    }();
    return tpl;
}

}  // namespace

int GraphTypeListCount() { return kTypeCount; }

const char16_t* GraphTypeListName(int index) {
    // Valid positions run from 0 to GraphTypeListCount() - 1; outside them there is no name, and
    // GraphTypeListType answers -1.
    return index >= 0 && index < kTypeCount ? kTypes[index].name : nullptr;
}

int GraphTypeListType(int index) {
    return index >= 0 && index < kTypeCount ? kTypes[index].type : -1;
}

int GraphSetTypeByName(GraphModel* graph, const char16_t* name, bool fixedSample) {
    if (graph == nullptr || name == nullptr) return -1;
    // The view makes this a comparison of contents, not of pointers. The name must match exactly,
    // case and spaces included: "3D Bar" is found and "3d bar" gives -1.
    for (const TypeName& t : kTypes)
        if (std::u16string_view(t.name) == name) return GraphSetType(graph, t.type, fixedSample);
    return -1;
}

// Returns -1 if there is no chart or it can't be copied, otherwise IDOK or IDCANCEL once the
// dialog has closed. Cancel after Apply still gives IDCANCEL although the chart has changed, so a
// caller that must know of changes needs the callback.
int GraphShowPropertySheet(HWND owner, GraphModel* graph, int page, GraphAppliedCallback applied, void* user) {
    if (graph == nullptr) return -1;
    GraphModel* copy = GraphCopy(graph);
    if (copy == nullptr) return -1;
    // A chart without points would give an empty preview, so the working copy gets sample data.
    // The caller's chart is not touched by this.
    if (GraphMaxPointCount(copy) == 0) GraphLoadSampleData(copy, true);
    RegisterSheetClasses();
    SheetState state;
    state.graph = graph;
    state.copy = copy;
    state.applied = applied;
    state.user = user;
    // A page number outside the five pages opens the graph page.
    state.page = page >= 0 && page < kPageCount ? page : graphPageGraph;
    const INT_PTR answer = lvDialogBoxTemplate(SheetTemplate(), owner, SheetProc, reinterpret_cast<LPARAM>(&state),
                                               kGraphPropertySheetId);
    // Only after the dialog has ended, because its preview paints from this copy until then.
    GraphDestroy(copy);
    return answer == IDOK ? IDOK : IDCANCEL;
}
