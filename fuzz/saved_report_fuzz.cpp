// Fuzz target: any bytes as a saved-report file, read as a compound file or
// in the portable storage form. A report that loads answers for itself (it
// writes its source), and so does every child report its lookup table
// names; a file that does not load leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "definition/report_syntax.h"
#include "files/portable_storage.h"
#include "files/qmr_file.h"
#include "files/saved_report.h"
#include "host/startup.h"
#include "platform/com/storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int attached = OnProcessAttach(nullptr);
    (void)attached;
    IStorage* root = nullptr;
    HRESULT hr = IsCompoundFileSignature(data, size) ? StgOpenStorageOnBytes(data, size, &root)
                                                     : LoadPortableStorage(data, size, &root);
    if (hr < 0) return 0;
    LXHostContext quiet{};
    quiet.noUserPrompts = 1;
    LXInstance* report = LoadReportFromStorage(&quiet, root);
    root->Release();
    if (report == nullptr) return 0;
    WriteReportSyntax(report);
    std::vector<std::u16string> names;
    if (SavedReportHolder* record = SavedFileRecordOf(report, false)) {
        for (const auto& [name, number] : record->lookup) names.push_back(name);
    }
    for (const std::u16string& name : names) {
        if (LXInstance* child = LoadLX(report, name.c_str())) {
            WriteReportSyntax(child);
            lxDestroyInstance(child);
        }
    }
    lxDestroyInstance(report);
    return 0;
}
