/*
 * Gives a command a path to write and, for standard output, passes the finished private file on to
 * the session's writer in chunks.
 */
#include "host/edit_output.h"

#include "host/edit_script.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"

bool IsStandardOutput(std::string_view file) {
    return file == "-";
}

EditFileTarget::EditFileTarget(std::string_view file) {
    if (!IsStandardOutput(file)) {
        path_ = text16::FromUtf8(file);
        return;
    }
    folder_ = shTempDirCreate(u"lorvantine-edit");
    if (!folder_.empty()) path_ = folder_ + u"/out";
}

EditFileTarget::~EditFileTarget() {
    if (!folder_.empty()) shTempDirRemove(folder_);
}

bool EditFileTarget::HandOut(EditSession& s, std::string* why) {
    // An empty folder_ means a named file, already in place, but also a private folder that could
    // not be made, so callers test path() first.
    if (folder_.empty()) return true;
    shFile* in = shFileOpenRead(path_);
    // -1 stands for a failed open: it skips the loop and ends in the read-back refusal.
    const int64_t size = in != nullptr ? shFileSize(in) : -1;
    char buffer[1 << 16];
    int64_t read = 0;
    bool taken = true;
    for (size_t n = 0; size >= 0 && taken && (n = shFileRead(in, buffer, sizeof buffer)) > 0; read += int64_t(n)) {
        taken = s.out(s.outContext, buffer, n) == 0;
    }
    shFileClose(in);
    if (!taken) {
        s.outStopped = true;
        *why = "standard output cannot be written";
        return false;
    }
    // A read error ends the loop like end of file does; only the byte count tells them apart.
    if (size < 0 || read != size) {
        *why = "what was written cannot be read back";
        return false;
    }
    return true;
}
