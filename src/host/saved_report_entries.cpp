// The saved-report entries of the public interface: a report window's
// report, its definition, rows, child reports and OLE objects saved into
// and loaded from storages and saved-report files, and two further
// entries keyed by the report window (plain text, web actions).
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/table_data.h"
#include "definition/report_syntax.h"
#include "files/data_stream.h"
#include "files/nested_data.h"
#include "files/qmr_file.h"
#include "files/saved_report.h"
#include "files/saved_report_ole.h"
#include "files/storage_wrappers.h"
#include "host/iface_frame.h"
#include "host/shutdown.h"
#include "host/storage_handles.h"
#include "lorvantine.h"
#include "platform/com/storage.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "web/web_services.h"
#include "xml/plain_text_renderer.h"

namespace {

// kBad answers arguments that cannot be used, such as a window without a report, an empty name or
// a storage that cannot be wrapped; kFailed answers work that was tried and did not succeed. The
// entries that return other codes do so explicitly.
constexpr int32_t kDone = 0;
constexpr int32_t kBad = -5;
constexpr int32_t kFailed = -8;
// Other readers may have the file open at the same time, but no writer.
constexpr uint32_t kLoad = stgmRead | stgmShareDenyWrite;
// Read access, since that flag is zero; structured storage wants streams and storages inside a
// root opened exclusively.
constexpr uint32_t kOpen = stgmShareExclusive;
// stgmCreate replaces an element of the same name, so whatever an older save left under it is
// gone.
constexpr uint32_t kCreate = stgmCreate | stgmReadWrite | stgmShareExclusive;
// Transacted: changes stay pending until Commit, and releasing the root without it drops them.
constexpr uint32_t kWrite = stgmReadWrite | stgmShareExclusive | stgmTransacted;

bool Named(const char16_t* name) {
    return name != nullptr && name[0] != 0;
}

// A storage the host holds, wrapped without taking its reference.
LXStorage* Borrow(lvStorage* handle) {
    IStorage* inner = HostStorage(handle);
    LXStorage* wrapped = nullptr;
    // Null covers both a handle without a storage and a wrap that failed. A wrapper that is
    // returned must be released by the caller on every path.
    return inner != nullptr && WrapStorage(inner, false, &wrapped) >= 0 ? wrapped : nullptr;
}

bool FileExists(const char16_t* name) {
    std::error_code ignored;
    // The error_code overload keeps a failed query from throwing; such a query counts as "not
    // there".
    return std::filesystem::exists(std::filesystem::path(text16::ToUtf8(name)), ignored);
}

// A file opened for reading, or null.
LXStorage* OpenForReading(const char16_t* name) {
    LXStorage* root = nullptr;
    return OpenStorageFile(name, nullptr, kLoad, nullptr, 0, &root) >= 0 ? root : nullptr;
}

// A file opened for writing: an existing one (never replaced by a new
// one when it cannot be read), else, when asked, a new compound file.
// Nothing reaches the file before Commit.
LXStorage* OpenForWriting(const char16_t* name, bool makeWhenMissing) {
    LXStorage* root = nullptr;
    // Opened without stgmCreate, so the streams and storages a save does not touch keep their
    // contents.
    if (FileExists(name)) return OpenStorageFile(name, nullptr, kWrite, nullptr, 0, &root) >= 0 ? root : nullptr;
    if (!makeWhenMissing) return nullptr;
    return CreateWinStorageFile(name, kCreate | stgmTransacted, 0, &root) >= 0 ? root : nullptr;
}

// Commits a root opened for writing and lets it go: the result, or -8
// when the file could not be written.
int32_t CommitAndRelease(LXStorage* root, int32_t result) {
    // A failed commit turns a result of 0 into -8, but an earlier negative code is kept. The
    // commit runs even for a negative result, which CopyReportDataFile needs to get its empty data
    // into the file.
    if (root->Commit(0) < 0 && result >= 0) result = kFailed;
    root->Release();
    return result;
}

// A storage already there under this name is replaced, so afterwards it is empty in either case.
bool CreateEmptyStorage(LXStorage* root, const char16_t* name) {
    LXStorage* child = nullptr;
    if (root->CreateStorage(name, kCreate, 0, 0, &child) < 0) return false;
    child->Release();
    return true;
}

// The empty "data" stream: a 32-bit 0.
bool WriteEmptyData(LXStorage* root) {
    LXStream* stream = nullptr;
    if (root->CreateStream(u"data", kCreate, 0, 0, &stream) < 0) return false;
    const uint8_t zero[4] = {};
    uint32_t written = 0;
    // A short write counts as a failure even when the call itself succeeds.
    bool ok = stream->Write(zero, sizeof zero, &written) >= 0 && written == sizeof zero;
    stream->Release();
    return ok;
}

// Nothing of a report is saved while a nested report it shows cannot be
// made (found nowhere, or not compiling): the save would keep it without.
bool AllChildrenMade(LXInstance* report) {
    // A null report passes, because WriteReportData takes it as a request for empty data.
    return report == nullptr || NestedChildrenNotMade(report).empty();
}

// The report's data streams, or for a null report the empty ones.
int32_t WriteReportData(LXStorage* root, LXInstance* report, int32_t rowStates, bool withOleStorage) {
    // withOleStorage matters only for a null report; a real one goes to WriteAllData whatever its
    // value. Nothing is committed here, so that is left to the caller.
    if (report == nullptr) {
        bool ok = WriteEmptyData(root) && CreateEmptyStorage(root, u"neststg");
        // The call stands before "&& ok" so that olestg is attempted even when an earlier step
        // failed; the result still remembers that failure.
        if (withOleStorage) ok = CreateEmptyStorage(root, u"olestg") && ok;
        return ok ? kDone : kFailed;
    }
    // A report without table data is a failure, not an empty save, so existing rows are not
    // overwritten with nothing.
    if (report->tableData == nullptr) return kFailed;
    return WriteAllData(root, report, rowStates != 0) == 0 ? kDone : kFailed;
}

// A whole stream from one storage into another (replacing one of that
// name there).
bool CopyStream(LXStorage* from, LXStorage* to, const char16_t* name) {
    LXStream* source = nullptr;
    // The source is opened first: when it is missing, the target's stream of that name is left
    // alone.
    if (from->OpenStream(name, nullptr, kOpen, 0, &source) < 0) return false;
    LXStream* target = nullptr;
    bool ok = to->CreateStream(name, kCreate, 0, 0, &target) >= 0;
    uint8_t buffer[16384];
    // Copies in pieces until a read gives 0 bytes: a stream of 40000 bytes goes as 16384, 16384
    // and 7232, then the empty read ends the loop with ok still true. A failed or short write ends
    // it with false, leaving a partial stream in the target.
    while (ok) {
        uint32_t read = 0;
        if (source->Read(buffer, sizeof buffer, &read) < 0) ok = false;
        if (!ok || read == 0) break;
        uint32_t written = 0;
        ok = target->Write(buffer, read, &written) >= 0 && written == read;
    }
    if (target != nullptr) target->Release();
    source->Release();
    return ok;
}

// A child storage with everything in it; one the source lacks is no
// failure.
bool CopyStorage(LXStorage* from, LXStorage* to, const char16_t* name) {
    LXStorage* source = nullptr;
    // The target is not touched in this case, so a storage it already has under that name stays.
    if (from->OpenStorage(name, nullptr, kOpen, nullptr, 0, &source) < 0) return true;
    LXStorage* target = nullptr;
    // CopyTo merges into its destination, so the storage is created anew first to keep old
    // elements from mixing with the copied ones.
    bool ok = to->CreateStorage(name, kCreate, 0, 0, &target) >= 0 && source->CopyTo(0, nullptr, nullptr, target) >= 0;
    if (target != nullptr) target->Release();
    source->Release();
    return ok;
}

// The "data" stream is required, while the storages may be absent. Each step runs only if those
// before it succeeded.
int32_t CopyReportData(LXStorage* from, LXStorage* to, bool definitionStorages) {
    bool ok = CopyStream(from, to, u"data") && CopyStorage(from, to, u"neststg");
    if (ok && definitionStorages) ok = CopyStorage(from, to, u"lxstg") && CopyStorage(from, to, u"olestg");
    if (ok) return kDone;
    // Puts the empty stream in place of a missing or half-copied one, so the target does not keep
    // cut-off rows. The result still reports the failure.
    WriteEmptyData(to);
    return kFailed;
}

int32_t LoadRowsFromFile(LXInstance* report, const char16_t* fileName) {
    if (report == nullptr || !Named(fileName)) return kBad;
    // A file that cannot be opened is a failure, not a load of no rows.
    LXStorage* root = OpenForReading(fileName);
    if (root == nullptr) return kFailed;
    // Closed before the load, which is given the file name and not this storage.
    root->Release();
    int16_t result = LoadQMRDataFromFile(report, fileName);
    // Only 0 and -5 keep their meaning; any other result, say -1 or 3, becomes -8.
    return result == 0 ? kDone : result == -5 ? kBad : kFailed;
}

}  // namespace

extern "C" int32_t SaveReportToStorageByWindow(lvWindow window, lvStorage* storage, int32_t rowStates) {
    return Guarded(kBad, [&] {
        LXInstance* report = LiveWindowReport(window);
        // The storage is wrapped only for a live report, so the early return has no wrapper to
        // release.
        LXStorage* root = report != nullptr ? Borrow(storage) : nullptr;
        if (root == nullptr) return kBad;
        if (!AllChildrenMade(report)) {
            root->Release();
            // A distinct code, so the host can tell a nested report that cannot be made from bad
            // arguments (-5).
            return int32_t(-1);
        }
        int32_t rows = SaveQMRFile(root, report, rowStates);
        root->Release();
        // The result of SaveQMRFile goes to the host unchanged.
        return rows;
    });
}

// Tries the raw interface first and wraps the storage only for the second attempt from source
// text. Null stands for every failure, exceptions included, as none may cross the C boundary.
extern "C" LXInstance* LoadReportFromStorageObject(lvStorage* storage, void* hostContext) {
    IStorage* inner = HostStorage(storage);
    if (inner == nullptr) return nullptr;
    try {
        auto* context = static_cast<LXHostContext*>(hostContext);
        LXInstance* report = LoadReportFromStorage(context, inner);
        if (report != nullptr) return report;
        // A storage with source text alone: compiled from it.
        LXStorage* root = Borrow(storage);
        if (root == nullptr) return nullptr;
        LXUnicodeQMRFile file;
        report = file.ReadSource(root, context, 0);
        root->Release();
        return report;
    } catch (...) {
        return nullptr;
    }
}

extern "C" int32_t LoadReportFileDataByWindow(lvWindow window, const char16_t* fileName) {
    return Guarded(kFailed, [&] { return LoadRowsFromFile(LiveWindowReport(window), fileName); });
}

extern "C" int32_t LoadReportFileDataByInstance(LXInstance* report, const char16_t* fileName) {
    // Differs from the window entry only in how the report is found; a null result of either
    // lookup becomes -5 in LoadRowsFromFile.
    return Guarded(kFailed, [&] { return LoadRowsFromFile(LiveReport(report), fileName); });
}

extern "C" int32_t SaveReportDataToFile(lvWindow window, const char16_t* fileName, int32_t rowStates) {
    if (lxLibraryStopped()) return -8;
    return Guarded(kFailed, [&] {
        LXInstance* report = LiveWindowReport(window);
        // A null window is allowed and writes empty data; a window that is given but has no report
        // is an error, so a stale handle cannot empty a file.
        if ((window != nullptr && report == nullptr) || !Named(fileName)) return kBad;
        if (!AllChildrenMade(report)) return kFailed;
        LXStorage* root = OpenForWriting(fileName, true);
        if (root == nullptr) return kFailed;
        int32_t result = WriteReportData(root, report, rowStates, true);
        if (result != kDone) {
            root->Release();  // not committed: the file stays as it was
            return result;
        }
        return CommitAndRelease(root, result);
    });
}

extern "C" int32_t SaveReportDataToStorage(lvWindow window, lvStorage* storage, int32_t rowStates) {
    return Guarded(kFailed, [&] {
        LXInstance* report = LiveWindowReport(window);
        // As in the file entry, only a null window asks for empty data. Here no olestg is made for
        // it, and no Commit is called on the host's storage.
        if (window != nullptr && report == nullptr) return kBad;
        LXStorage* root = Borrow(storage);
        if (root == nullptr) return kBad;
        if (!AllChildrenMade(report)) {
            root->Release();
            return kFailed;
        }
        int32_t result = WriteReportData(root, report, rowStates, false);
        root->Release();
        return result;
    });
}

extern "C" int32_t CopyReportDataFile(const char16_t* from, const char16_t* to) {
    if (lxLibraryStopped()) return -8;
    return Guarded(kFailed, [&] {
        if (!Named(from) || !Named(to)) return kBad;
        // The target is opened before the source, so a target that cannot be written ends the call
        // before anything is read.
        LXStorage* target = OpenForWriting(to, true);
        if (target == nullptr) return kFailed;
        LXStorage* source = OpenForReading(from);
        int32_t result = kFailed;
        if (source != nullptr) {
            result = CopyReportData(source, target, false);
            source->Release();
        } else {
            // Without a readable source the target still gets an empty "data" stream, and it is
            // committed below although the result is -8.
            WriteEmptyData(target);
        }
        return CommitAndRelease(target, result);
    });
}

extern "C" int32_t CopyReportDataStorage(lvStorage* from, lvStorage* to) {
    return Guarded(kFailed, [&] {
        LXStorage* source = Borrow(from);
        LXStorage* target = Borrow(to);
        int32_t result = kBad;
        // Unlike the file copy, this also takes the lxstg and olestg storages.
        if (source != nullptr && target != nullptr) result = CopyReportData(source, target, true);
        if (source != nullptr) source->Release();
        if (target != nullptr) target->Release();
        return result;
    });
}

extern "C" int32_t ReadDataVersion(const char16_t* fileName) {
    if (lxLibraryStopped()) return -1;
    return Guarded(-1, [&] {
        if (!Named(fileName)) return -1;
        LXStorage* root = OpenForReading(fileName);
        if (root == nullptr) return -1;
        int32_t version = -1;
        LXStream* data = nullptr;
        if (root->OpenStream(u"data", nullptr, kOpen, 0, &data) >= 0) {
            uint8_t head[6] = {};
            uint32_t read = 0;
            // The header is "DAT" and three digits. The empty stream of WriteEmptyData has only 4
            // bytes, so it falls short of the 6 needed and gives -1.
            if (data->Read(head, sizeof head, &read) >= 0 && read == sizeof head && std::memcmp(head, "DAT", 3) == 0) {
                version = 0;
                for (int i = 3; i < 6 && version >= 0; ++i) {
                    // Builds the number digit by digit: "DAT012" gives 0, 1, then 12. A character
                    // that is not a digit sets -1, which also ends the loop.
                    version = head[i] >= '0' && head[i] <= '9' ? version * 10 + (head[i] - '0') : -1;
                }
            }
            data->Release();
        }
        root->Release();
        return version;
    });
}

extern "C" int32_t LoadFileOleObjects(lvWindow window, const char16_t* fileName) {
    return Guarded(kFailed, [&] {
        LXInstance* report = LiveWindowReport(window);
        if (report == nullptr || !Named(fileName)) return kBad;
        LXStorage* root = OpenForReading(fileName);
        if (root == nullptr) return kFailed;
        bool ok = LoadOleObjectStreams(root, report, 0);
        root->Release();
        return ok ? kDone : kFailed;
    });
}

extern "C" int32_t SaveFileOleObjects(lvWindow window, const char16_t* fileName) {
    return Guarded(kFailed, [&] {
        LXInstance* report = LiveWindowReport(window);
        if (report == nullptr || !Named(fileName)) return kBad;
        // A missing file is a failure here, since objects are only added to a saved report that
        // exists.
        LXStorage* root = OpenForWriting(fileName, false);
        if (root == nullptr) return kFailed;
        LXStorage* olestg = nullptr;
        // An existing olestg is opened rather than recreated, so what it already holds is there
        // for the save; it is created only when opening fails.
        if (root->OpenStorage(u"olestg", nullptr, stgmReadWrite | stgmShareExclusive, nullptr, 0, &olestg) < 0 &&
            root->CreateStorage(u"olestg", kCreate, 0, 0, &olestg) < 0) {
            root->Release();
            return kFailed;
        }
        bool ok = SaveOleObjectStreams(olestg, report, 0);
        // The child is released before the root is committed or dropped.
        olestg->Release();
        if (!ok) {
            root->Release();
            return kFailed;
        }
        return CommitAndRelease(root, kDone);
    });
}

extern "C" int32_t SaveReportChildren(lvWindow window, const char16_t* fileName) {
    return Guarded(kFailed, [&] {
        LXInstance* report = LiveWindowReport(window);
        if (report == nullptr || !Named(fileName)) return kBad;
        if (!AllChildrenMade(report)) return kFailed;
        LXStorage* root = OpenForWriting(fileName, false);
        if (root == nullptr) return kFailed;
        // Success is 1 here, not 0 as with WriteAllData.
        if (SaveChildReports(root, report) != 1) {
            root->Release();
            return kFailed;
        }
        return CommitAndRelease(root, kDone);
    });
}

extern "C" int32_t SaveReportDefinition(lvStorage* storage, const char16_t* source, LXInstance* report) {
    return Guarded(kFailed, [&] {
        LXInstance* live = LiveReport(report);
        LXStorage* root = live != nullptr ? Borrow(storage) : nullptr;
        if (root == nullptr) return kBad;
        // Null source means the syntax is written out from the live report; an empty string is not
        // null and is used as it is.
        std::u16string text = source != nullptr ? std::u16string(source) : WriteReportSyntax(live);
        int32_t result = lxSaveStorageStg(root, text, live);
        root->Release();
        return result;
    });
}

extern "C" int32_t SaveReportFile(LXInstance* report, const char16_t* fileName) {
    return Guarded(0, [&] {
        LXInstance* live = LiveReport(report);
        // Here 0 answers a dead report or an empty name, while in the data entries above 0 means
        // success.
        if (live == nullptr || !Named(fileName)) return 0;
        return int32_t(lxSaveFile(live, fileName));
    });
}

extern "C" int32_t SaveAsPlainTextByWindow(lvWindow window, const char16_t* fileName, const char16_t* separator,
                                           const char16_t* quote, const char16_t* lineEnd, int32_t keepLineBreaks) {
    return Guarded(-1, [&] {
        LXInstance* report = LiveWindowReport(window);
        if (report == nullptr || !Named(fileName)) return -1;
        // The encoding is fixed to ANSI, and any nonzero keepLineBreaks, such as 5, is passed on
        // as 1.
        return SaveAsPlainText(report, fileName, separator, quote, lineEnd, keepLineBreaks != 0 ? 1 : 0, shEncAnsi);
    });
}

extern "C" int32_t ApplyWebActionByWindow(lvWindow window, const char16_t* action, const char16_t* context) {
    return Guarded(kBad, [&] {
        LXInstance* report = LiveWindowReport(window);
        if (report == nullptr) return kBad;
        return int32_t(ApplyWebAction(report, action, context));
    });
}
