#include "graph/graph_property_sheet.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "graph/graph_axis.h"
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
#include "graph/graph_types.h"
#include "graph/graph_value.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

struct TypeName {
    const char16_t* name;
    int type;
};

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

constexpr const char16_t* kPageTitles[] = {u"Graph", u"Series Axis", u"Category Axis", u"Value Axis", u"Text"};
constexpr int kPageCount = 5;
constexpr const char16_t kStateProperty[] = u"lvGraphSheet";
constexpr const char16_t kPreviewClass[] = u"lvGraphPreview";

// The controls of each page (the axis pages share theirs).
constexpr int kGraphPageControls[] = {kGraphTypeList, kGraphTitle,       kGraphSeriesSort, kGraphCategorySort,
                                      kGraphLegend,   kGraphOverlap,     kGraphSpacing,    kGraphDepth,
                                      kGraphPerspective, kGraphElevation, kGraphRotation};
constexpr int kAxisPageControls[] = {kAxisLabel,          kAxisAutoscale,      kAxisMinimum,   kAxisMaximum,
                                     kAxisMajorDivisions, kAxisMinorDivisions, kAxisMajorGrid, kAxisLabelEvery};
constexpr int kTextPageControls[] = {kTextList, kTextFont, kTextHeight, kTextUnderline, kTextAutosize};
// Labels of the controls: the id of a label is its control's plus this.
constexpr int kLabelOffset = 3000;

struct SheetState {
    GraphModel* graph = nullptr;  // the caller's chart
    GraphModel* copy = nullptr;   // the working copy the pages edit
    GraphAppliedCallback applied = nullptr;
    void* user = nullptr;
    int page = graphPageGraph;
    int text = graphTextTitle;  // the text the text page shows
    bool filling = false;
};

// ---- the preview ----

LRESULT PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    auto* chart = reinterpret_cast<GraphModel*>(GetWindowLongPtrW(window, 0));
    if (chart != nullptr && dc != nullptr && client.right > 0 && client.bottom > 0)
        GraphPaint(chart, dc, dc, 0, 0, client.right, client.bottom);
    EndPaint(window, &ps);
    return 0;
}

void RegisterPreviewClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = PreviewProc;
        wc.cbWndExtra = 8;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1));
        wc.lpszClassName = kPreviewClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

void Redraw(HWND dialog) {
    if (HWND preview = GetDlgItem(dialog, kGraphPreview)) InvalidateRect(preview, nullptr, TRUE);
}

// ---- reading and writing controls ----

std::u16string TextOf(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int length = control != nullptr ? GetWindowTextLengthW(control) : 0;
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
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    SetDlgItemTextW(dialog, id, text16::FromUtf8(buffer).c_str());
}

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
    if (errno != 0 || end == nullptr || *end != 0 || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Reports an entry that is no valid value and puts the focus on it; hint
// (may be empty) follows after an empty line. Always false.
bool Refuse(HWND dialog, int id, const char16_t* hint) {
    std::u16string message = u"Entry '" + TextOf(dialog, id) + u"' not valid!";
    if (hint != nullptr && *hint != 0) message += std::u16string(u"\n\n") + hint;
    MessageBoxW(dialog, message.c_str(), u"Graph", MB_OK | MB_ICONEXCLAMATION);
    if (HWND control = GetDlgItem(dialog, id)) SetFocus(control);
    return false;
}

void FillCombo(HWND dialog, int id, const char16_t* (*name)(int), int first, int last) {
    SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int code = first; code <= last; ++code) {
        const char16_t* text = name(code);
        const std::u16string copy = text != nullptr ? text : u"";
        SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy.c_str()));
    }
}

int Selected(HWND dialog, int id) {
    return int(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

void Select(HWND dialog, int id, int index) {
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, WPARAM(index), 0);
}

void Check(HWND dialog, int id, bool on) {
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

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
    for (int i = 0; i < kTypeCount; ++i)
        if (kTypes[i].type == g->type) Select(dialog, kGraphTypeList, i);
    SetDlgItemTextW(dialog, kGraphTitle,
                    g->title != nullptr && g->title->label().text() != nullptr ? g->title->label().text() : u"");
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

void ShowAxisPage(HWND dialog, const SheetState* s) {
    GraphAxis* axis = PageAxis(s);
    if (axis == nullptr) return;
    GraphAxisRecord record{};
    axis->GetAttributes(&record);
    SetDlgItemTextW(dialog, kAxisLabel, record.label != nullptr ? record.label : u"");
    Check(dialog, kAxisAutoscale, record.autoscale != 0);
    SetReal(dialog, kAxisMinimum, axis->minimumValue);
    SetReal(dialog, kAxisMaximum, axis->maximumValue);
    SetNumber(dialog, kAxisMajorDivisions, record.majorDivisions);
    SetNumber(dialog, kAxisMinorDivisions, record.minorDivisions);
    Check(dialog, kAxisMajorGrid, record.majorGridLine != 5);
    SetNumber(dialog, kAxisLabelEvery, record.displayEveryNLabels);
    // The ends are the user's only without automatic scaling.
    EnableWindow(GetDlgItem(dialog, kAxisMinimum), record.autoscale == 0);
    EnableWindow(GetDlgItem(dialog, kAxisMaximum), record.autoscale == 0);
}

void ShowTextPage(HWND dialog, const SheetState* s) {
    Select(dialog, kTextList, s->text - 1);
    GraphTextRecord record{};
    if (GraphGetTextAttributes(s->copy, s->text, &record) != 0) return;
    SetDlgItemTextW(dialog, kTextFont, record.font.lfFaceName);
    const GraphText* text = s->copy->TextById(s->text);
    SetNumber(dialog, kTextHeight, text != nullptr ? std::abs(int(text->font().lfHeight)) : 0);
    Check(dialog, kTextUnderline, record.font.lfUnderline != 0);
    Check(dialog, kTextAutosize, record.autosize != 0);
}

void ShowPage(HWND dialog, SheetState* s) {
    s->filling = true;
    auto show = [dialog](const int* ids, size_t n, bool on) {
        for (size_t i = 0; i < n; ++i) {
            for (int id : {ids[i], ids[i] + kLabelOffset})
                if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, on ? SW_SHOW : SW_HIDE);
        }
    };
    const bool axis = s->page >= graphPageSeriesAxis && s->page <= graphPageValueAxis;
    show(kGraphPageControls, std::size(kGraphPageControls), s->page == graphPageGraph);
    show(kAxisPageControls, std::size(kAxisPageControls), axis);
    show(kTextPageControls, std::size(kTextPageControls), s->page == graphPageText);
    for (int p = 0; p < kPageCount; ++p) Check(dialog, kGraphPageButton + p, p == s->page);
    if (s->page == graphPageGraph) ShowGraphPage(dialog, s);
    else if (axis) ShowAxisPage(dialog, s);
    else ShowTextPage(dialog, s);
    s->filling = false;
}

// ---- the pages' entries into the working copy ----

bool ReadGraphPage(HWND dialog, SheetState* s) {
    GraphModel* g = s->copy;
    long overlap = 0, spacing = 0, depth = 0, perspective = 0, elevation = 0, rotation = 0;
    if (!ParseWhole(TextOf(dialog, kGraphOverlap), &overlap) || overlap < 0 || overlap > 100)
        return Refuse(dialog, kGraphOverlap, u"Overlap must be a whole percentage.");
    if (!ParseWhole(TextOf(dialog, kGraphSpacing), &spacing) || spacing < 0 || spacing > 999)
        return Refuse(dialog, kGraphSpacing, u"Gap must be a whole percentage.");
    if (!ParseWhole(TextOf(dialog, kGraphDepth), &depth) || depth < 10 || depth > 500)
        return Refuse(dialog, kGraphDepth, u"Depth must be a whole number between 10 and 500.");
    if (!ParseWhole(TextOf(dialog, kGraphPerspective), &perspective) || perspective < 1 || perspective > 100)
        return Refuse(dialog, kGraphPerspective, nullptr);
    if (!ParseWhole(TextOf(dialog, kGraphElevation), &elevation) || elevation < -90 || elevation > 90)
        return Refuse(dialog, kGraphElevation, nullptr);
    if (!ParseWhole(TextOf(dialog, kGraphRotation), &rotation) || rotation < -90 || rotation > 90)
        return Refuse(dialog, kGraphRotation, nullptr);
    GraphSetTitle(g, TextOf(dialog, kGraphTitle).c_str());
    if (int sort = Selected(dialog, kGraphSeriesSort); sort >= 0) GraphSetSeriesSort(g, sort);
    if (int sort = Selected(dialog, kGraphCategorySort); sort >= 0) GraphSetCategorySort(g, sort);
    if (Selected(dialog, kGraphLegend) >= 0) GraphSetLegendLocationByName(g, TextOf(dialog, kGraphLegend).c_str());
    // Overlap counts for bars and columns only; the copy keeps it for them all.
    g->overlap = overlap * 0.01;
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
    axis->GetAttributes(&record);
    const std::u16string label = TextOf(dialog, kAxisLabel);
    record.label = label.c_str();
    record.autoscale = Checked(dialog, kAxisAutoscale) ? 1 : 0;
    long major = 0, minor = 0, every = 0;
    if (!ParseWhole(TextOf(dialog, kAxisMajorDivisions), &major) || major < 0 || major > 1000)
        return Refuse(dialog, kAxisMajorDivisions, nullptr);
    if (!ParseWhole(TextOf(dialog, kAxisMinorDivisions), &minor) || minor < 0 || minor > 1000)
        return Refuse(dialog, kAxisMinorDivisions, nullptr);
    if (!ParseWhole(TextOf(dialog, kAxisLabelEvery), &every) || every < 0 || every > 32767)
        return Refuse(dialog, kAxisLabelEvery, nullptr);
    if (record.autoscale == 0) {
        double minimum = 0, maximum = 0;
        if (!ParseReal(TextOf(dialog, kAxisMinimum), &minimum))
            return Refuse(dialog, kAxisMinimum, u"Minimum Value must be a valid value less than Maximum Value.");
        if (!ParseReal(TextOf(dialog, kAxisMaximum), &maximum) || maximum <= minimum)
            return Refuse(dialog, kAxisMaximum, u"Maximum Value must be a valid value greater than Minimum Value.");
        record.minimum = minimum;
        record.maximum = maximum;
        // The user's ends are numbers.
        if (record.dataType != graphKindNumber && axis->IsNumeric()) record.dataType = graphKindNumber;
    }
    record.majorDivisions = int16_t(major);
    record.minorDivisions = int16_t(minor);
    record.displayEveryNLabels = int16_t(every);
    record.majorGridLine = Checked(dialog, kAxisMajorGrid) ? (record.majorGridLine == 5 ? 0 : record.majorGridLine) : 5;
    axis->SetAttributes(record);
    GraphMarkDirty(s->copy);
    return true;
}

bool ReadTextPage(HWND dialog, SheetState* s) {
    GraphTextRecord record{};
    if (GraphGetTextAttributes(s->copy, s->text, &record) != 0) return true;
    long height = 0;
    const bool autosize = Checked(dialog, kTextAutosize);
    if (!autosize && (!ParseWhole(TextOf(dialog, kTextHeight), &height) || height < 1 || height > 500))
        return Refuse(dialog, kTextHeight, nullptr);
    const std::u16string face = Trimmed(TextOf(dialog, kTextFont));
    if (face.empty() || face.size() >= std::size(record.font.lfFaceName)) return Refuse(dialog, kTextFont, nullptr);
    std::fill(std::begin(record.font.lfFaceName), std::end(record.font.lfFaceName), u'\0');
    face.copy(record.font.lfFaceName, face.size());
    record.font.lfUnderline = Checked(dialog, kTextUnderline) ? 1 : 0;
    record.autosize = autosize ? 1 : 0;
    if (!autosize) record.font.lfHeight = -height;
    GraphSetTextAttributes(s->copy, s->text, record);
    return true;
}

bool ReadPage(HWND dialog, SheetState* s) {
    if (s->page == graphPageGraph) return ReadGraphPage(dialog, s);
    if (s->page == graphPageText) return ReadTextPage(dialog, s);
    return ReadAxisPage(dialog, s);
}

void Apply(SheetState* s) {
    GraphCopySettings(s->graph, s->copy);
    GraphCopy3DView(s->graph, s->copy);
    for (int axis = 0; axis < 3; ++axis) GraphCopyAxisSettings(s->graph, s->copy, axis);
    if (s->applied != nullptr) s->applied(s->graph, s->user);
}

// ---- the dialog ----

void InitSheet(HWND dialog, SheetState* s) {
    SendDlgItemMessageW(dialog, kGraphTypeList, CB_RESETCONTENT, 0, 0);
    for (const TypeName& t : kTypes)
        SendDlgItemMessageW(dialog, kGraphTypeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.name));
    FillCombo(dialog, kGraphSeriesSort, GraphSortOrderName, 0, 2);
    FillCombo(dialog, kGraphCategorySort, GraphSortOrderName, 0, 2);
    FillCombo(dialog, kGraphLegend, GraphLegendLocationName, 0, 4);
    FillCombo(dialog, kTextList, GraphTextIdName, 1, 9);
    if (HWND preview = GetDlgItem(dialog, kGraphPreview)) SetWindowLongPtrW(preview, 0, LONG_PTR(s->copy));
    ShowPage(dialog, s);
}

INT_PTR SheetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = static_cast<SheetState*>(GetPropW(dialog, kStateProperty));
    switch (message) {
    case WM_INITDIALOG:
        s = reinterpret_cast<SheetState*>(lParam);
        SetPropW(dialog, kStateProperty, s);
        InitSheet(dialog, s);
        return TRUE;
    case WM_COMMAND: {
        if (s == nullptr || s->filling) return FALSE;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == kGraphTypeList && code == CBN_SELCHANGE) {
            // A new type shows at once, with the defaults it brings.
            const int index = Selected(dialog, kGraphTypeList);
            if (index >= 0 && index < kTypeCount) GraphSetType(s->copy, kTypes[index].type, false);
            ShowPage(dialog, s);
            Redraw(dialog);
            return TRUE;
        }
        if (id == kTextList && code == CBN_SELCHANGE) {
            const int index = Selected(dialog, kTextList);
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
            ShowPage(dialog, s);
            Redraw(dialog);
            return TRUE;
        }
        switch (id) {
        case kGraphApply:
            if (ReadPage(dialog, s)) {
                Apply(s);
                ShowPage(dialog, s);
                Redraw(dialog);
            }
            return TRUE;
        case IDOK:
            if (!ReadPage(dialog, s)) return TRUE;
            Apply(s);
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
        RemovePropW(dialog, kStateProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

void Labelled(lvDialogTemplate& t, const char16_t* label, const char16_t* control, int id, DWORD style, int x,
              int y, int width, int height = 12) {
    t.AddItem(u"STATIC", label, id + kLabelOffset, 0, RECT{x, y + 2, 62, 8});
    t.AddItem(control, u"", id, style | WS_TABSTOP, RECT{x + 64, y, width, height});
}

const lvDialogTemplate& SheetTemplate() {
    static const lvDialogTemplate tpl = [] {
        lvDialogTemplate t;
        t.title = u"Graph Properties";
        t.rect = RECT{0, 0, 340, 206};
        const DWORD edit = WS_BORDER | ES_AUTOHSCROLL;
        const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL;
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
        // The axis pages.
        Labelled(t, u"&Label:", u"EDIT", kAxisLabel, edit, 6, 24, 100);
        t.AddItem(u"BUTTON", u"A&utoscale", kAxisAutoscale, BS_AUTOCHECKBOX | WS_TABSTOP, RECT{70, 40, 100, 10});
        Labelled(t, u"M&inimum:", u"EDIT", kAxisMinimum, edit, 6, 56, 60);
        Labelled(t, u"M&aximum:", u"EDIT", kAxisMaximum, edit, 6, 72, 60);
        Labelled(t, u"Ma&jor divisions:", u"EDIT", kAxisMajorDivisions, edit, 6, 88, 36);
        Labelled(t, u"Mi&nor divisions:", u"EDIT", kAxisMinorDivisions, edit, 6, 104, 36);
        t.AddItem(u"BUTTON", u"Major &grid", kAxisMajorGrid, BS_AUTOCHECKBOX | WS_TABSTOP, RECT{70, 120, 100, 10});
        Labelled(t, u"Label e&very:", u"EDIT", kAxisLabelEvery, edit, 6, 136, 36);
        // The text page.
        Labelled(t, u"Te&xt:", u"COMBOBOX", kTextList, list, 6, 24, 100, 110);
        Labelled(t, u"&Font:", u"EDIT", kTextFont, edit, 6, 40, 100);
        Labelled(t, u"&Height:", u"EDIT", kTextHeight, edit, 6, 56, 36);
        t.AddItem(u"BUTTON", u"&Underline", kTextUnderline, BS_AUTOCHECKBOX | WS_TABSTOP, RECT{70, 72, 100, 10});
        t.AddItem(u"BUTTON", u"Auto&size", kTextAutosize, BS_AUTOCHECKBOX | WS_TABSTOP, RECT{70, 86, 100, 10});
        // The pages (after their controls: the dialog starts in the first
        // page's first control).
        for (int p = 0; p < kPageCount; ++p)
            t.AddItem(u"BUTTON", kPageTitles[p], kGraphPageButton + p,
                      BS_AUTORADIOBUTTON | WS_TABSTOP | (p == 0 ? DWORD(WS_GROUP) : DWORD(0)),
                      RECT{6 + p * 60, 4, 58, 14});
        // The preview of the working copy and the buttons.
        t.AddItem(kPreviewClass, u"", kGraphPreview, WS_BORDER, RECT{180, 24, 154, 150});
        t.AddItem(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{180, 186, 48, 14});
        t.AddItem(u"BUTTON", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{233, 186, 48, 14});
        t.AddItem(u"BUTTON", u"&Apply", kGraphApply, BS_PUSHBUTTON | WS_TABSTOP, RECT{286, 186, 48, 14});
        return t;
    }();
    return tpl;
}

}  // namespace

int GraphTypeListCount() { return kTypeCount; }

const char16_t* GraphTypeListName(int index) {
    return index >= 0 && index < kTypeCount ? kTypes[index].name : nullptr;
}

int GraphTypeListType(int index) {
    return index >= 0 && index < kTypeCount ? kTypes[index].type : -1;
}

int GraphSetTypeByName(GraphModel* graph, const char16_t* name, bool fixedSample) {
    if (graph == nullptr || name == nullptr) return -1;
    for (const TypeName& t : kTypes)
        if (std::u16string_view(t.name) == name) return GraphSetType(graph, t.type, fixedSample);
    return -1;
}

int GraphShowPropertySheet(HWND owner, GraphModel* graph, int page, GraphAppliedCallback applied, void* user) {
    if (graph == nullptr) return -1;
    GraphModel* copy = GraphCopy(graph);
    if (copy == nullptr) return -1;
    if (GraphMaxPointCount(copy) == 0) GraphLoadSampleData(copy, true);
    RegisterPreviewClass();
    SheetState state;
    state.graph = graph;
    state.copy = copy;
    state.applied = applied;
    state.user = user;
    state.page = page >= 0 && page < kPageCount ? page : graphPageGraph;
    const INT_PTR answer = lvDialogBoxTemplate(SheetTemplate(), owner, SheetProc, reinterpret_cast<LPARAM>(&state),
                                               kGraphPropertySheetId);
    GraphDestroy(copy);
    return answer == IDOK ? IDOK : IDCANCEL;
}
