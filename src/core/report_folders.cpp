/*
 * Checks object names and keeps the process-wide folder list, which is copied in and out under one
 * mutex.
 */
#include "core/report_folders.h"

#include <mutex>

namespace {

std::mutex gMutex;
std::vector<std::u16string> gFolders;

}  // namespace

bool IsPlainObjectName(std::u16string_view name) {
    // The leading-dot test also refuses "." and ".."; dots further on, as in "a.b", pass.
    if (name.empty() || name.size() > 255 || name.front() == u'.') return false;
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7f || c == u'/' || c == u'\\' || c == u':') return false;
    }
    return true;
}

void SetReportFolders(const std::vector<std::u16string>& folders) {
    std::lock_guard<std::mutex> lock(gMutex);
    gFolders = folders;
}

// Returns a copy, so callers can walk it while another thread replaces the list.
std::vector<std::u16string> ReportFolders() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gFolders;
}
