/*
 * Runs the modal dialog in which a user types retrieval criteria before a report retrieves. The
 * two prompt functions share one runner, which checks that the report may prompt, fills a record
 * on the caller's stack and opens the dialog with it. The dialog procedure finds that record
 * through a window property; on start it compiles a second report from generated source, shows it
 * in place of the frame control and switches it to query mode. OK reads the new select and the
 * typed criteria from that report before it is destroyed.
 */
#include "data/criteria_dialog.h"

#include <string>

#include "core/window_codes.h"
#include "core/wait_cursor.h"
#include "data/criteria_report.h"
#include "data/data_entries.h"
#include "data/nested_context.h"
#include "data/query_mode.h"
#include "data/row_select.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "core/center_dialog.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "core/instance_registry.h"
#include "core/msgtext.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

constexpr DWORD kCriteriaReportStyle = 0x56B00003;

// The dialog's layout, in dialog units.
const lvDialogTemplate& CriteriaDialogTemplate() {
    static const lvDialogTemplate tpl = [] {
        lvDialogTemplate t;
        t.title = u"Specify Retrieval Criteria";
        t.rect = RECT{0, 0, 312, 98};
        // Marks the area for the criteria report in dialog units; the system scales it with the
        // dialog, and FramePlace later reads the pixels it came to.
        t.AddItem(u"STATIC", u"", kCriteriaFrameId, SS_BLACKFRAME, RECT{33, 4, 228, 90});
        t.AddItem(u"STATIC", u"Column:", -1, SS_RIGHT, RECT{1, 6, 30, 8});
        t.AddItem(u"STATIC", u"Criteria:", -1, SS_RIGHT, RECT{1, 18, 30, 8});
        t.AddItem(u"STATIC", u"Or:", -1, SS_RIGHT, RECT{1, 30, 30, 8});
        t.AddItem(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{266, 4, 40, 14});
        t.AddItem(u"BUTTON", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{266, 24, 40, 14});
        t.AddItem(u"BUTTON", u"&Help", kCriteriaHelpId, BS_PUSHBUTTON | WS_TABSTOP, RECT{266, 44, 40, 14});
        return t;
    }();
    return tpl;
}

// The warning box of the dialog: task-modal, titled by the report's
// message title or "Lorvantine Error".
void Warn(LXInstance* instance, const std::u16string& text) {
    std::u16string title = instance->messageTitle != nullptr ? instance->messageTitle : MessageString(158);
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_TASKMODAL | MB_ICONWARNING);
}

CriteriaDialogRecord* RecordOf(HWND dialog) {
    return static_cast<CriteriaDialogRecord*>(GetPropW(dialog, kCriteriaDialogProperty));
}

// The criteria report ends with its dialog: its window and its instance.
void ReleaseCriteriaReport(CriteriaDialogRecord* record) {
    // A second call finds the handle cleared and does nothing: EndCriteriaDialog and WM_DESTROY
    // can both get here.
    if (record->criteriaWindow == nullptr) return;
    // Taken while the window still exists, because the window is the way to its instance. The live
    // test below covers an instance that is gone once its window is.
    LXInstance* criteria = lxGetInstance(record->criteriaWindow);
    if (IsWindow(record->criteriaWindow)) DestroyWindow(record->criteriaWindow);
    record->criteriaWindow = nullptr;
    if (criteria != nullptr && IsLiveInstance(criteria)) DestroyRuntime(criteria);
}

// The report is released before the property goes, since the record is found through the property.
// The WM_DESTROY that follows then finds no record.
void EndCriteriaDialog(HWND dialog, INT_PTR answer) {
    if (CriteriaDialogRecord* record = RecordOf(dialog)) ReleaseCriteriaReport(record);
    RemovePropW(dialog, kCriteriaDialogProperty);
    EndDialog(dialog, answer);
}

// The place of the frame control in the dialog's client area.
RECT FramePlace(HWND dialog) {
    RECT rc{};
    HWND frame = GetDlgItem(dialog, kCriteriaFrameId);
    if (frame == nullptr) return rc;
    GetWindowRect(frame, &rc);
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    MapWindowPoints(nullptr, dialog, corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// A failed change does not stop the dialog: its error text is freed and not reported. An empty
// text changes nothing.
void ApplyModify(HWND window, const std::u16string& text) {
    if (text.empty()) return;
    LXInstance* instance = lxGetInstance(window);
    if (instance == nullptr || instance->root == nullptr) return;
    if (char16_t* error = ModifyInstance(instance, text.c_str())) shPoolFree(instance->pool, error);
}

}  // namespace

// The steps build on each other: compile, window, column settings, indicators, transaction, query
// mode, kept criteria. If the source is empty, does not compile or gets no window, the dialog
// stays up without a criteria report; OK then does nothing and Cancel still ends it.
void InitCriteriaDialog(HWND dialog, CriteriaDialogRecord* record) {
    LXInstance* main = record->instance;
    if (main->helpFile == nullptr) {
        if (HWND help = GetDlgItem(dialog, kCriteriaHelpId)) ShowWindow(help, SW_HIDE);
    }
    HWND ok = GetDlgItem(dialog, IDOK);
    // The OK button's font is the dialog's font, so the generated columns match the rest of the
    // dialog.
    auto font = reinterpret_cast<HFONT>(ok != nullptr ? SendMessageW(ok, WM_GETFONT, 0, 0) : 0);
    std::u16string source = GenerateCriteriaSyntax(main, record->statement, CriteriaFontOf(font));
    char16_t error[lxErrorTextCapacity] = {};
    LXInstance* criteria = source.empty() ? nullptr : lxCompile(source.c_str(), error, main->hostContext, 0);
    if (criteria == nullptr) return;
    if (main->libraryNameCount > 0 && main->libraryNames != nullptr) {
        lxSetLibraryList(criteria, main->libraryNames, main->libraryNameCount);
    }
    RECT place = FramePlace(dialog);
    HWND window = Services().createControlWindow(u"qvlxnet105", nullptr, kCriteriaReportStyle, place.left, place.top,
                                        place.right - place.left, place.bottom - place.top, dialog,
                                        reinterpret_cast<HMENU>(intptr_t(kCriteriaReportId)), nullptr, criteria);
    if (window == nullptr) {
        // No later step would release the compiled report, because record->criteriaWindow is still
        // null.
        Services().destroyInstance(criteria);
        return;
    }
    record->criteriaWindow = window;
    int first = 0;
    ApplyModify(window, CriteriaSettingsText(main, criteria, record->allColumns != 0, &first));
    // Built after the settings above are in, because it asks the criteria report which columns are
    // drop-downs now.
    ApplyModify(window, CriteriaIndicatorText(criteria, false));
    HWND frame = GetDlgItem(dialog, kCriteriaFrameId);
    // Puts the report directly behind the frame in z-order, which in a dialog is also the tab
    // order, so it takes the frame's place ahead of OK and Cancel. Position and size stay as
    // created.
    SetWindowPos(window, frame, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (frame != nullptr) ShowWindow(frame, SW_HIDE);
    if (shTransaction* t = CriteriaTransaction(main)) {
        if (LXInstance* report = lxGetInstance(window); report != nullptr && report->root != nullptr)
            SetTransObjectEntry(report, t);
    }
    // LoadKeptCriteria returns at once unless the report is in query mode, so this comes first.
    ApplyModify(window, u"lorvantine.querymode=yes");
    LoadKeptCriteria(main, criteria);
    SetFocus(window);
    if (first > 0) SetRowColumn(criteria, 1, first);
    if (record->allColumns != 0) {
        if (criteria->nestedContext == nullptr) {
            criteria->nestedContext =
                static_cast<NestedReportContext*>(shPoolAllocZero(criteria->pool, sizeof(NestedReportContext)));
        }
        if (criteria->nestedContext != nullptr) criteria->nestedContext->allColumns = 1;
    }
}

int AcceptCriteriaDialog(CriteriaDialogRecord* record, HWND) {
    HWND window = record->criteriaWindow;
    LXInstance* criteria = window != nullptr ? lxGetInstance(window) : nullptr;
    if (criteria == nullptr) return 0;
    // Text still being edited has to be accepted before the cells are checked; a negative answer
    // keeps the dialog open.
    if (SendMessageW(window, LXM_ACCEPTTEXT, 0, 0) < 0) return 0;
    int32_t row = 0;
    int column = 0;
    std::u16string name;
    FindMissingRequiredCriteria(criteria, &row, &column, &name, 1, 1);
    if (row > 0) {
        // The message names the column by its header when that can be read: for column_3 the
        // request is column_3_t.text, the name the generated source gives the header. Otherwise
        // the column's own name is shown.
        std::u16string header = name;
        if (!name.empty()) {
            std::u16string request = name + u"_t.text";
            int status = 0;
            char16_t* text = DescribeInstanceEx(criteria, request.c_str(), &status, nullptr, nullptr);
            if (text != nullptr && status == 0 && text[0] != 0) header = text;
            if (text != nullptr) shPoolFree(criteria->pool, text);
        }
        Warn(record->instance, MessageString(33, {header.c_str()}));
        SetRowColumn(criteria, row, column);
        SetFocus(window);
        return 0;
    }
    // The select and the criteria text are both taken here, while the criteria report still
    // exists; the caller ends the dialog right after. An empty select still counts as OK but
    // leaves hasNewStatement false, so the retrieve keeps its statement.
    record->newStatement = CriteriaReportSelect(criteria);
    record->hasNewStatement = !record->newStatement.empty();
    SetCriteriaData(record->instance, criteria);
    return 1;
}

INT_PTR CriteriaDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CriteriaDialogRecord* record = RecordOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        record = reinterpret_cast<CriteriaDialogRecord*>(lParam);
        SetPropW(dialog, kCriteriaDialogProperty, record);
        InitCriteriaDialog(dialog, record);
        shCenterDialog(dialog);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        if (record == nullptr) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            if (AcceptCriteriaDialog(record, dialog) != 0) EndCriteriaDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndCriteriaDialog(dialog, 0);
            return TRUE;
        case kCriteriaHelpId:
            ShowReportHelp(record->instance,
                           record->instance->helpTypeIds[helpTopicRetrieveCriteria]);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DESTROY:
        // For a dialog destroyed without EndCriteriaDialog; after that function, record is null
        // here.
        if (record != nullptr) ReleaseCriteriaReport(record);
        RemovePropW(dialog, kCriteriaDialogProperty);
        return FALSE;
    default:
        return FALSE;
    }
}

namespace {

// notOffered lets a retrieve go on, while refused and cancelled end it; PromptRetrievalCriteria
// returns null for all three.
enum class PromptOutcome { notOffered, refused, cancelled, accepted };

PromptOutcome RunCriteriaDialog(HWND window, const char16_t* statement, int keep, const char16_t* criteriaText,
                                int spare, CriteriaDialogRecord* record) {
    LXInstance* instance = window != nullptr && IsWindow(window) ? lxGetInstance(window) : nullptr;
    if (instance == nullptr || !IsLiveInstance(instance) || instance->NoUserPrompts() ||
        (instance->hostContext != nullptr && instance->hostContext->noUserPrompts != 0)) {
        return PromptOutcome::notOffered;
    }
    if (IsQueryCapable(nullptr, instance) != 1) {
        Warn(instance, MessageString(37));
        return PromptOutcome::refused;
    }
    LXCursor wait;
    record->instance = instance;
    record->statement = statement;
    record->keep = keep;
    record->spare = spare;
    // Stored before the dialog opens, because InitCriteriaDialog loads the kept text into the
    // cells. A null text leaves what was kept earlier.
    if (keep != 0 && criteriaText != nullptr) SetKeptCriteriaData(instance, criteriaText);
    HWND disabled = GetTopLevelParent(window, true);
    HWND owner = GetTopLevelParent(window, false);
    if (disabled != nullptr) EnableWindow(disabled, FALSE);
    INT_PTR answer = lvDialogBoxTemplate(CriteriaDialogTemplate(), owner, CriteriaDialogProc,
                                         reinterpret_cast<LPARAM>(record), kCriteriaDialogId);
    if (disabled != nullptr && IsWindow(disabled)) EnableWindow(disabled, TRUE);
    return answer == IDOK ? PromptOutcome::accepted : PromptOutcome::cancelled;
}

}  // namespace

char16_t* PromptRetrievalCriteria(HWND window, const char16_t* statement, int keep, const char16_t* criteriaText,
                                  int spare) {
    CriteriaDialogRecord record;
    if (RunCriteriaDialog(window, statement, keep, criteriaText, spare, &record) != PromptOutcome::accepted) {
        return nullptr;
    }
    if (keep != 0) {
        const char16_t* kept = KeptCriteriaData(record.instance);
        // A copy in the report's pool, so the answer does not change or vanish when the kept text
        // is replaced.
        return shPoolStrDup(record.instance->pool, kept != nullptr ? kept : u"");
    }
    return record.hasNewStatement ? shPoolStrDup(record.instance->pool, record.newStatement) : nullptr;
}

int PromptStatementForCriteria(LXInstance* instance, std::u16string* statement) {
    CriteriaDialogRecord record;
    switch (RunCriteriaDialog(instance->window, statement->c_str(), 0, nullptr, 0, &record)) {
    case PromptOutcome::notOffered:
        return 1;
    case PromptOutcome::accepted:
        if (record.hasNewStatement) *statement = record.newStatement;
        return 1;
    default:
        return 0;
    }
}
