// Message boxes and dialogs.
//
// MessageBoxW and the modal dialog calls go to a UI handler. The default
// handler is headless: it records each request and answers it from a script
// that tests fill (lvScriptMessageBox, lvScriptDialog). With nothing
// scripted, a message box gets the answer its safe (cancelling) button would
// give: IDOK for MB_OK, IDCANCEL when there is a Cancel button, IDNO for
// MB_YESNO, IDABORT for MB_ABORTRETRYIGNORE; a modal dialog gets IDCANCEL
// (WM_COMMAND IDCANCEL is sent as the Escape key would, and the dialog is
// ended with IDCANCEL if its procedure does not end it). A host may install
// its own handler.
//
// Dialog templates are supplied by a template provider (resources of the
// engine); without one, a dialog has no controls beyond those its procedure
// creates. Templates given as lvDialogTemplate are in dialog units; the
// headless base units are 6 x 13 pixels (an 8-point dialog font at 96 dpi).
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"
#include "platform/win/winconst.h"

struct MSG;
using INT_PTR = intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
inline INT_PTR DialogBoxW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc) {
    return DialogBoxParamW(instance, templateName, owner, proc, 0);
}
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessageW(HWND dialog, MSG* msg);
// The dialog manager's own keys: a WM_KEYDOWN of Enter (the default button
// pressed), Escape (cancel) or Tab (the focus moved) for the dialog or one
// of its controls that does not want the key itself. TRUE when it took the
// key; the message is never translated or dispatched here (IsDialogMessageW
// does this, then translates and dispatches every other message).
BOOL lvDialogKey(HWND dialog, const MSG* msg);
// True when the modal dialog has ended (EndDialog) or is gone.
bool lvIsDialogEnded(HWND dialog);
BOOL MapDialogRect(HWND dialog, RECT* rc);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR out, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// The help engine's entry: goes to the UI handler (the headless one opens
// nothing and answers FALSE). data is a context id for HELP_CONTEXT and
// the keyword text for HELP_KEY.
enum : UINT { HELP_CONTEXT = 0x0001, HELP_CONTENTS = 0x0003, HELP_KEY = 0x0101 };
BOOL WinHelpW(HWND owner, LPCWSTR file, UINT command, ULONG_PTR data);

// ---- The open-file dialog -------------------------------------------------------

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002, OFN_HIDEREADONLY = 0x00000004, OFN_SHOWHELP = 0x00000010,
                OFN_ENABLEHOOK = 0x00000020, OFN_ENABLETEMPLATE = 0x00000040, OFN_PATHMUSTEXIST = 0x00000800,
                OFN_FILEMUSTEXIST = 0x00001000;
struct lvDialogTemplate;
struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    LPCWSTR lpstrFilter;      // pairs of description and pattern, each ending in NUL, then a NUL
    DWORD nFilterIndex;       // 1-based pair chosen
    LPWSTR lpstrFile;         // in: the initial name; out: the chosen path
    DWORD nMaxFile;           // characters of lpstrFile, NUL included
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    // The save-file dialog's extension: the default extension, the caller's
    // data (handed to the hook), the hook (a dialog procedure of the
    // extension, a child of the file dialog) and the extension's template
    // (with OFN_ENABLETEMPLATE; without it the extension is empty).
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    DLGPROC lpfnHook;
    const lvDialogTemplate* lpTemplate;
};

// The file dialog's own controls, as the extension sees them through its
// parent: the file-type label and list, the file-name label and field, and
// the help button.
enum : int { lvFileTypeLabel = 1089, lvFileNameLabel = 1090, lvFileTypeList = 1136, lvFileNameField = 1152,
             lvFileHelpButton = 1038 };

// The notifications the extension's hook gets (WM_NOTIFY, lParam an
// OFNOTIFYW): help asked for, a file accepted, the file type changed.
constexpr UINT CDN_HELP = UINT(-605), CDN_FILEOK = UINT(-606), CDN_TYPECHANGE = UINT(-607);
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
struct OFNOTIFYW {
    NMHDR hdr;
    OPENFILENAMEW* lpOFN;
    LPWSTR pszFile;
};

// The save-file dialog: the file dialog with its types (the filter), the
// preselected type (nFilterIndex) and the extension with its hook. TRUE
// with the path in lpstrFile and the chosen type in nFilterIndex; FALSE
// when the user cancelled (or the path does not fit nMaxFile).
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
// What a user does in a save-file dialog (the UI handler's RunSaveFile):
// choose a type (the extension's hook is told), and accept a file.
void lvSaveFileChooseType(HWND fileDialog, DWORD filterIndex);
// The request a file dialog's window was made for (null for another
// window), for a UI handler that shows the dialog itself.
const OPENFILENAMEW* lvFileDialogRequest(HWND fileDialog);
// Asks the UI handler for a file to open; TRUE with the path in lpstrFile,
// FALSE when the user cancelled (or the path does not fit nMaxFile).
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);

// ---- The print dialog -------------------------------------------------------------

// What the print dialog shows and what the user chose in it: the page
// choice (all pages, or from .. to within min .. max), collation and
// copies, the device settings (the device mode's values; 0 leaves the
// printer's own), and the printer's name (empty: the default printer).
struct lvPrintChoice {
    bool pageChoice = false;  // from .. to chosen, else all pages
    int fromPage = 1, toPage = 1, minPage = 1, maxPage = 1;
    // The pages chosen when they are more than one range ("1-3,5"); empty:
    // from .. to.
    std::u16string pages;
    bool collate = false;
    int copies = 1;
    int orientation = 0, color = 0, duplex = 0, paperSize = 0, paperSource = 0, scale = 0, quality = 0;
    // The sheet, tenths of a millimetre, its sides as it stands upright: in,
    // the paper the report is laid out on (0: not known); out, the one chosen.
    int paperWidth = 0, paperHeight = 0;
    std::u16string printerName;
};
// Asks the UI handler for the print choices: a new device context for the
// chosen printer (the caller deletes it) with the choice filled in, or null
// when the user cancelled or the printer has no device context.
HDC lvShowPrintDialog(HWND owner, lvPrintChoice* choice);

// ---- Templates -----------------------------------------------------------------

struct lvDialogItem {
    std::u16string className;  // "BUTTON", "EDIT", "STATIC", "SCROLLBAR" or a registered class
    std::u16string text;
    int id = 0;
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    RECT rect{};  // dialog units: x, y, width, height
};
struct lvDialogTemplate {
    std::u16string title;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD exStyle = 0;
    RECT rect{};  // dialog units: x, y, width, height
    std::vector<lvDialogItem> items;
    // Appends a visible child control (style gets WS_CHILD | WS_VISIBLE).
    void AddItem(const char16_t* className, const char16_t* text, int id, DWORD style, RECT itemRect) {
        items.push_back(lvDialogItem{className, text, id, WS_CHILD | WS_VISIBLE | style, 0, itemRect});
    }
};
// Returns the template for (instance, name) or null when there is none.
using lvDialogTemplateProvider = const lvDialogTemplate* (*)(void* context, HINSTANCE instance,
                                                              LPCWSTR name);
void lvSetDialogTemplateProvider(lvDialogTemplateProvider provider, void* context);
INT_PTR lvDialogBoxTemplate(const lvDialogTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param,
                            uintptr_t templateId = 0);
HWND lvCreateDialogTemplate(const lvDialogTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param);

// ---- The UI handler ----------------------------------------------------------------

class lvUiHandler {
public:
    virtual ~lvUiHandler() = default;
    // Answers a message box (an ID... value).
    virtual int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) = 0;
    // Drives a modal dialog that has been created, initialised (WM_INITDIALOG)
    // and shown, e.g. by setting control texts and sending WM_COMMAND. After
    // it returns, a dialog that has not ended runs the modal message loop
    // until EndDialog, and is cancelled when the queue runs dry.
    // templateId is the resource id (or 0 for a named or given template).
    virtual void RunDialog(HWND dialog, uintptr_t templateId) = 0;
    // Opens help; FALSE when there is no help engine.
    virtual BOOL Help(HWND, LPCWSTR, UINT, ULONG_PTR) { return FALSE; }
    // Chooses a file to open: true with the path, false for cancel (the
    // default: a handler without file dialogs cancels).
    virtual bool ChooseOpenFile(HWND, const std::u16string&, const std::u16string&, std::u16string*) {
        return false;
    }
    // Drives an open-file dialog. fileDialog is its window (with the
    // caller's extension and help button) when the caller hooks the dialog
    // or asks for help, else null; ofn is the caller's request (initial
    // folder and name, flags). The default asks ChooseOpenFile.
    virtual bool RunOpenFile(HWND fileDialog, const OPENFILENAMEW& ofn, const std::u16string& title,
                             const std::u16string& filter, std::u16string* path);
    // Runs the print dialog on the choice: true when the user chose to
    // print (the default: a handler without a print dialog cancels).
    virtual bool ChoosePrint(HWND, lvPrintChoice*) { return false; }
    // Drives a save-file dialog (its controls and its extension are made,
    // the preselected type shown): true with the path to accept, false for
    // cancel (the default).
    virtual bool RunSaveFile(HWND, HWND, std::u16string*) { return false; }
};
// Installs a handler (null restores the scripted headless one); returns the
// previous one.
lvUiHandler* lvSetUiHandler(lvUiHandler* handler);

// ---- The scripted headless handler --------------------------------------------------

// Queues the answer of the next message box.
void lvScriptMessageBox(int answer);
// The answer a message box of that type gets when nobody is asked (its
// cancelling button's).
int lvSafeMessageBoxAnswer(UINT type);
struct lvDialogScript {
    uintptr_t templateId = 0;  // expected id; 0 matches any dialog
    std::vector<std::pair<int, std::u16string>> texts;  // SetDlgItemTextW
    std::vector<std::pair<int, UINT>> checks;            // CheckDlgButton
    int press = IDOK;  // the command then sent (WM_COMMAND, BN_CLICKED); 0 sends none
    void (*action)(HWND dialog, void* context) = nullptr;  // runs after texts and checks
    void* context = nullptr;
};
// Queues the script of the next modal dialog.
void lvScriptDialog(const lvDialogScript& script);
// Queues the answer of the next open-file dialog: the path chosen, or an
// empty text for cancel. With nothing queued the dialog is cancelled. The
// action, when given, first does what a user does in the dialog (its
// window is null when the caller neither hooks it nor asks for help).
struct lvOpenFileScript {
    void (*action)(HWND fileDialog, const OPENFILENAMEW& ofn, void* context) = nullptr;
    void* context = nullptr;
    std::u16string path;
};
void lvScriptOpenFile(const std::u16string& path);
void lvScriptOpenFile(const lvOpenFileScript& script);
// Queues the answer of the next print dialog: print (edit, when given,
// changes the choice as the user would first) or cancel. With nothing
// queued the dialog is cancelled.
struct lvPrintDialogScript {
    bool print = true;
    void (*edit)(lvPrintChoice* choice, void* context) = nullptr;
    void* context = nullptr;
};
void lvScriptPrintDialog(const lvPrintDialogScript& script);
// Queues what the user does in the next save-file dialog: the types chosen
// one after another (1-based), then an action on the extension (may be
// null), then the path accepted (empty: cancel). With nothing queued the
// dialog is cancelled.
struct lvSaveFileScript {
    std::vector<DWORD> types;
    void (*action)(HWND extension, void* context) = nullptr;
    void* context = nullptr;
    std::u16string path;
};
void lvScriptSaveFile(const lvSaveFileScript& script);
// What a script's action does as the user would: pressing a button sends
// the dialog WM_COMMAND BN_CLICKED; choosing an item of a list box selects
// it and, for a list box with LBS_NOTIFY, sends the dialog WM_COMMAND
// LBN_SELCHANGE. False when the control is missing or the item does not
// exist.
bool lvPressButton(HWND dialog, int id);
bool lvChooseListItem(HWND dialog, int id, int index);
struct lvUiEvent {
    enum Kind {
        MessageBoxShown,
        DialogShown,
        HelpRequested,
        FileDialogShown,
        PrintDialogShown,
        SaveFileDialogShown
    } kind;
    HWND owner;
    std::u16string text;     // message-box text, dialog title, help file, file dialog title, or the printer
    std::u16string caption;  // message-box caption, the help keyword, or the file dialog's types
    UINT type;               // message-box type, the help command, or the save dialog's preselected type
    uintptr_t templateId;    // or the help context id
    INT_PTR answer;          // what the call returned
    bool scripted;           // answered from the script (false: the default)
};
// The requests seen so far; lvResetUi clears them and the scripts.
const std::vector<lvUiEvent>& lvUiEvents();
void lvResetUi();
