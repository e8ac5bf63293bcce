#include "data/import_choose.h"

#include <string>
#include <vector>

#include "core/instance.h"
#include "core/msgtext.h"
#include "platform/win/dialog.h"

namespace {

constexpr uint16_t kTitleText = 161;
constexpr uint16_t kFileTypesText = 164;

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
    filter.push_back(0);
    std::u16string title = MessageString(kTitleText);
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
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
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
