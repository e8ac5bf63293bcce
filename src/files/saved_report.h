// The saved-report file: a report with its data in a structured storage (a
// compound file, or the portable storage form). Its definition part:
//
//   "FSInfo"   132 bytes: 16-bit 132, 16-bit 105, 128 zero bytes
//   "source"   the report's source text, UTF-16, no terminator
//   "object"   the compiled object of that source
//   "RSM"      the state-counter table: a 32-bit count, three 32-bit values
//              per entry
//   "olestg"   the saved data of OLE objects ("ole_N", "ole_N_CHILD")
//   "lxstg"    child reports: "lxlookup" (qmr_file.h) and per child number
//              "source_N" and "object_N"
//
// Every save compiles a fresh definition from the report's current source
// text, so the stored definition never carries what was added while the
// report ran; the running report is left as it was. The rows of the three
// buffers follow in the data streams.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/istorage.h"

struct LXInstance;
struct LXHostContext;
class LXStorage;
class LXQMRFile;

// Writes the report into the storage (not committed): the number of rows of
// its primary buffer; -1 when the definition cannot be written, -5 without
// a storage or report.
int32_t SaveQMRFile(LXStorage* root, LXInstance* instance, int rowState);
// The definition part from a compiled definition and its source: 1 written,
// 0 when "source" or "object" cannot be made, -8 when "olestg" cannot.
int16_t lxSaveStorageStg(LXStorage* storage, const std::u16string& source, LXInstance* definition);

// A child report of a report: its name and the instance that shows it.
struct ChildReport {
    std::u16string name;
    LXInstance* instance;
};
// The child reports a report shows, in the order a save meets them: the
// drop-down reports of its columns, then the nested reports of each row,
// each followed by its own children (those of every row it stands for);
// none for a nested child, whose children its parent's walk gives.
using ChildReportWalk = std::function<std::vector<ChildReport>(LXInstance*)>;
std::vector<ChildReport> CollectChildReports(LXInstance* instance);
// Writes "lxstg" with "lxlookup" and every distinct child report (and, in
// the same storage, the children of children), numbered from 1 in the order
// first met. A child whose name is longer than 41 characters does not fit
// the lookup table and is not stored. 1 written, 0 failed.
int SaveChildReports(LXStorage* root, LXInstance* instance, const ChildReportWalk& walk = CollectChildReports);

// A new report from the definition part of a file's root storage: from
// "object", or compiled from "source" when the object does not read. When
// the file has child reports the report keeps a record of the file (its
// name, or the storage itself when it has none) and of the file object,
// which it takes over; otherwise the file object is left to the caller.
// A damaged OLE object stream leaves its object as the definition has it;
// with damagedObject given, the file is refused instead: null, with the
// stream's name ("olestg/ole_N") in *damagedObject.
LXInstance* LoadFileBlob(LXHostContext* hostContext, LXStorage* root, LXQMRFile* file, bool* fileTaken,
                         std::u16string* damagedObject = nullptr);
// A new report from a saved-report file (compound or portable), or null.
LXInstance* LoadReportFile(const char16_t* fileName, LXHostContext* hostContext);
// The same from a storage the caller keeps (damagedObject as LoadFileBlob).
LXInstance* LoadReportFromStorage(LXHostContext* hostContext, IStorage* root,
                                  std::u16string* damagedObject = nullptr);
// A child report of a report loaded from a saved-report file, by name;
// null when the report has no such file or the file no such child.
LXInstance* LoadLX(LXInstance* parent, const char16_t* name);
LXInstance* lxCreateChildFromQMR(LXInstance* parent, const char16_t* name);

// Writes the definition of a report as a new compound file: "olestg",
// "source" and "object", committed. 1 written, 0 failed.
int16_t lxSaveFile(LXInstance* instance, const char16_t* fileName);
// Saves a report with its rows as a new file: a compound file, or the
// portable storage form (as the save-as of a saved-report file writes it).
// The row count, or a negative code as SaveQMRFile; saveFileNotMade when
// the file cannot be made or written, saveFileTooLarge (nothing written)
// when it would be larger than a stored report may be
// (shMaxStoredReportBytes of platform/shr/files.h), saveChildNotMade
// (nothing written, and the words naming each such child in *refusal when
// given) when a nested report it shows cannot be made.
constexpr int32_t saveFileNotMade = -8;
constexpr int32_t saveFileTooLarge = -9;
constexpr int32_t saveChildNotMade = -10;
int32_t SaveReportToFile(LXInstance* instance, const char16_t* fileName, bool portable,
                         std::u16string* refusal = nullptr);
