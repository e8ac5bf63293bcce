/*
 * Gets an import request either from the host's own structure or from the user's pick in the
 * system open dialog, and hands it to ImportFileDispatch. A request that is given wins; without
 * one the dialog is shown, unless the report or its host context forbids prompts. The dialog's
 * hook learns the report from lCustData and keeps its state as a window property from
 * WM_INITDIALOG to WM_DESTROY.
 */
#include "data/import_choose.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/center_dialog.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr uint16_t kTitleText = 161;
constexpr uint16_t kFileTypesText = 164;
constexpr const char16_t* kStateProperty = u"QIMPORTDLG";

// Made by the hook at WM_INITDIALOG and freed at WM_DESTROY. It owns the brush but merely borrows
// the instance, which must outlive the dialog.
struct ImportHookState {
    LXInstance* instance;
    HBRUSH brush;  // the button face
};

void ShowImportHelp(const ImportHookState* state) {
    LXInstance* in = state->instance;
    ShowReportHelp(in, in->helpTypeIds[helpTopicImportFile]);
}

// The open dialog's hook: it centres the dialog, paints it on the button
// face and opens the report's help.
INT_PTR ImportDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has run, so the branches that use the state test it first.
    auto* state = static_cast<ImportHookState*>(GetPropW(window, kStateProperty));
    switch (message) {
    case WM_INITDIALOG: {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        if (ofn == nullptr) return 0;
        state = new ImportHookState{reinterpret_cast<LXInstance*>(ofn->lCustData),
                                    CreateSolidBrush(GetSysColor(COLOR_BTNFACE))};
        SetPropW(window, kStateProperty, state);
        if (HWND dialog = GetParent(window)) shCenterDialog(dialog);
        return 0;
    }
    case WM_NOTIFY: {
        const auto* note = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (state != nullptr && note != nullptr && note->hdr.code == CDN_HELP) ShowImportHelp(state);
        return 0;
    }
    case WM_COMMAND:
        if (state != nullptr && LOWORD(wParam) == lvFileHelpButton) ShowImportHelp(state);
        return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        if (state == nullptr) return 0;
        // The text background and the returned brush share one colour, so labels show no box of
        // their own. The brush stays the state's and has to live as long as the dialog paints.
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<INT_PTR>(state->brush);
    case WM_DESTROY:
        if (state != nullptr) {
            // The property goes before the state is deleted, so a later message finds null instead
            // of a dangling pointer.
            RemovePropW(window, kStateProperty);
            if (state->brush != nullptr) DeleteObject(state->brush);
            delete state;
        }
        return 0;
    default:
        return 0;
    }
}

// The folder the dialog opens in: [Lorvantine] ImportFolder when it names
// an existing absolute folder, else the current one.
std::u16string ImportFolder() {
    std::u16string folder = shProfileString(u"Lorvantine", u"ImportFolder", u"");
    // A relative folder such as "data/in" counts as none, like a path that is missing or not a
    // directory.
    if (folder.empty() || folder[0] != u'/') return {};
    struct stat info {};
    if (::stat(text16::ToUtf8(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    return folder;
}

}  // namespace

std::optional<ImportRequest> ChooseImportFile(LXInstance* instance) {
    if (instance == nullptr || instance->NoUserPrompts() ||
        (instance->hostContext != nullptr && instance->hostContext->noUserPrompts != 0)) {
        return std::nullopt;
    }
    // The file types come as one text with tabs where the dialog wants NULs.
    std::u16string filter = MessageString(kFileTypesText);
    for (char16_t& c : filter) {
        if (c == u'\t') c = 0;
    }
    // The dialog ends its filter list at two NULs: this one and the string's own terminator.
    // "A\t*.a" thus becomes A, NUL, *.a, NUL, NUL.
    filter.push_back(0);
    std::u16string title = MessageString(kTitleText);
    std::u16string folder = ImportFolder();
    // Serves both ways: it carries the initial pattern in and the chosen path out. The zero fill
    // terminates the pattern, and a path that does not fit in 256 units makes the call fail.
    std::vector<char16_t> file(256, 0);
    const std::u16string initial = u"*.txt";
    std::copy(initial.begin(), initial.end(), file.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = instance->window != nullptr ? GetTopLevelParent(instance->window, false) : nullptr;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
    if (instance->helpFile != nullptr) ofn.Flags |= OFN_SHOWHELP;
    ofn.lCustData = reinterpret_cast<LPARAM>(instance);
    ofn.lpfnHook = ImportDialogHook;
    // Cancelling and a failing dialog look the same to the caller. The structure holds bare
    // pointers, so filter, title, folder and file must stay alive up to here.
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    ImportRequest request;
    request.fileName = file.data();
    request.flags = importChooseByExtension;
    return request;
}

int ImportFileOrChoose(LXInstance* instance, const ImportRequest* request, int32_t* badRow) {
    *badRow = 0;
    if (request != nullptr) return ImportFileDispatch(instance, *request, badRow);
    std::optional<ImportRequest> chosen = ChooseImportFile(instance);
    return chosen ? ImportFileDispatch(instance, *chosen, badRow) : 0;
}

// Only a null name leads to the dialog; an empty one still makes a request.
std::optional<ImportRequest> RequestOfHost(const HostImportRequest* host) {
    if (host == nullptr || host->fileName == nullptr) return std::nullopt;
    ImportRequest request;
    request.fileName = host->fileName;
    request.flags = host->flags;
    request.startRow = host->startRow;
    request.endRow = host->endRow;
    request.startColumn = host->startColumn;
    request.endColumn = host->endColumn;
    request.firstColumn = host->firstColumn;
    return request;
}
