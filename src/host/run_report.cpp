// The run entry of liblorvantine.so: compiles a report, retrieves its rows
// from a database opened read-only and hands each row to the host as a line
// of text while the retrieve runs (or after it, when the report needs every
// row first).
#include <sys/stat.h>

#include <cstdlib>
#include <new>
#include <optional>

#include <string>
#include <vector>

#include "data/buffer.h"
#include "definition/screen_metrics.h"
#include "host/entry_failure.h"
#include "host/import_file.h"
#include "data/query_mode.h"
#include "data/filter_text.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/row_search.h"
#include "data/row_text.h"
#include "data/runtime.h"
#include "data/select.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "files/saved_report.h"
#include "control/control_window.h"
#include "host/host_api.h"
#include "host/host_modify.h"
#include "host/host_warnings.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "host/preview_pages.h"
#include "host/render_pages.h"
#include "host/run_args.h"
#include "host/run_database.h"
#include "host/run_nested.h"
#include "host/shutdown.h"
#include "host/stored_report.h"
#include "data/db_context.h"
#include "platform/db/transaction.h"
#include "host/utf8_source.h"
#include "expression/match_pass.h"
#include "platform/shr/files.h"
#include "platform/shr/services.h"
#include "platform/shr/text16.h"
#include "platform/win/draw_warm_up.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// The host context of a command-line run: no prompts, the run's report and
// the text of its last database error event. Each run has its own, so runs
// on different threads never see each other's report or errors.
struct RunContext : LXHostContext {
    LXInstance* instance = nullptr;
    std::u16string error;
};

LRESULT OnRunEvent(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext* context) {
    uint16_t code = uint16_t(wParam >> 16);
    auto* run = static_cast<RunContext*>(context);
    if (code == evDbError && run != nullptr && run->instance != nullptr) {
        const auto* text = reinterpret_cast<const char16_t*>(run->instance->eventArgs.words[1]);
        run->error = text != nullptr ? text : u"";
        SetActionCode(run->instance, 1);  // the run reports it: no message box
    }
    return 0;
}

// The rows on their way to the host's writer.
struct RowOutput {
    RowTextWriter* rows;
    lvRowWriter writer;
    void* context;
    std::string line;
    bool stopped = false;  // the writer refused a line
    bool overrun = false;  // a match of the row ran out of steps
    LXInstance* nestedParent = nullptr;  // set: each row's child rows follow it

    bool Put(const std::string& text) {
        if (writer == nullptr) return true;
        shHostCallScope host;
        if (writer(context, text.data(), text.size()) != 0) {
            stopped = true;
            return false;
        }
        return true;
    }

    bool Write(int32_t row) {
        line.clear();
        rows->AppendRow(row, &line);
        // A value whose matching ran out of steps is no value: the run stops
        // before its row.
        if (MatchOverrunPending()) {
            overrun = true;
            return false;
        }
        if (!Put(line)) return false;
        if (nestedParent != nullptr) {
            return WriteNestedRows(nestedParent, row, 1, [this](const std::string& text) { return Put(text); });
        }
        return true;
    }
    // The run's failure once a Write failed: 1 with the message.
    int Failure(char* message, size_t capacity) {
        std::string overrunText = overrun ? TakeMatchOverrun() : std::string();
        CopyOut(overrunText.empty() ? std::string("the output could not be written") : overrunText, message, capacity);
        return 1;
    }
};

// The connection a report with child reports shares with them: the
// children use it by reference, so no connection text is copied into them.
struct SharedConnection {
    shTransaction* transaction = nullptr;
    ~SharedConnection() {
        if (transaction != nullptr) shDbRelease(transaction);
    }
};

// A row written while the retrieve runs is needed no more: the run keeps no
// rows it has written, so its memory stays that of one row.
int OnRowFetched(void* context, LXInstance*, int32_t row) {
    return static_cast<RowOutput*>(context)->Write(row) ? rowHookRelease : rowHookStop;
}

// A database message on one line: "Cannot connect!  \n  reason" reads
// better as "Cannot connect! reason".
std::string OneLine(const std::u16string& error) {
    std::string text = error.empty() ? std::string("the retrieve failed") : text16::ToUtf8(error);
    std::string flat;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            while (!flat.empty() && flat.back() == ' ') flat.pop_back();
            flat += ' ';
        } else if (!(c == ' ' && !flat.empty() && flat.back() == ' ')) {
            flat += c;
        }
    }
    return flat;
}

// True, with the message, when a filter or sort of the run ran out of
// matching steps: its rows would not be the ones asked for.
bool MatchOverrun(char* message, size_t capacity) {
    std::string overrun = TakeMatchOverrun();
    if (overrun.empty()) return false;
    CopyOut(overrun, message, capacity);
    return true;
}

// A result of 0 turned into 1, with the message and no answer, when a match
// ran out of steps meanwhile; the note is taken either way.
int FailOnOverrun(int rc, char** answer, char* message, size_t capacity) {
    if (rc == 0 && MatchOverrun(message, capacity)) {
        if (answer != nullptr && *answer != nullptr) {
            std::free(*answer);
            *answer = nullptr;
        }
        return 1;
    }
    TakeMatchOverrun();
    return rc;
}

// What a run does besides retrieving: Modify texts applied after the
// compile, and Describe requests answered instead of writing the rows.
struct RunExtras {
    const char* const* modifies = nullptr;
    size_t modifyCount = 0;
    const char* sortText = nullptr;    // null: the report's own
    const char* filterText = nullptr;  // null: the report's own
    const char* const* criteria = nullptr;  // "COLUMN=TEXT" query criteria
    size_t criteriaCount = 0;
    const char* importFile = nullptr;  // rows read from an import file of any kind (no database)
    const char* const* requests = nullptr;  // null: write the rows
    size_t requestCount = 0;
    char** answer = nullptr;
    int* line = nullptr;
    int* column = nullptr;
    // Called with every row retrieved instead of writing them (render).
    int (*retrieved)(LXInstance* instance, void* context, char* message, size_t capacity) = nullptr;
    void* retrievedContext = nullptr;
    // Rows handed on to retrieved's context as they are fetched, when the
    // report lets them (null: none).
    const RunRowStream* stream = nullptr;
    bool window = false;  // the report gets a window of its own (hidden from the desktop)
};

int RunReportOnce(const char* source, size_t length, const char* database, const char* const* argNames,
                  const char* const* argValues, size_t argCount, lvRowWriter writer, void* writerContext,
                  char* message, size_t capacity, const RunExtras& extras) {
    std::string unreadable = CheckRunArgArrays(argNames, argValues, argCount);
    if (unreadable.empty()) unreadable = CheckTextArray(extras.criteria, extras.criteriaCount, "criteria");
    if (!unreadable.empty()) {
        CopyOut(unreadable, message, capacity);
        return 1;
    }
    int id = 0;
    CopyOut(std::string(), message, capacity);
    LXInstance* instance = nullptr;
    {
        // A report without a window gets its screen font's cell from its
        // set-up: the font need not be measured.
        std::optional<ScreenFontDeferral> deferral;
        if (!extras.window) deferral.emplace();
        instance = CompileUtf8(source, length, message, capacity, &id, extras.line, extras.column);
    }
    if (instance == nullptr) return id;
    id = ApplyHostModifies(instance, extras.modifies, extras.modifyCount, message, capacity, extras.line,
                           extras.column);
    if (id != 0) {
        lxDestroyInstance(instance);
        return id;
    }
    std::u16string why;
    if (extras.sortText != nullptr && instance->tableData != nullptr &&
        SetSortSpec(instance, text16::FromUtf8(extras.sortText).c_str(), &why) != 1) {
        lxDestroyInstance(instance);
        CopyOut(SortRefusal(why), message, capacity);
        return 1;
    }
    if (extras.filterText != nullptr && instance->tableData != nullptr) {
        int set = SetFilterText(instance, text16::FromUtf8(extras.filterText).c_str(), &why);
        if (set < 0) {
            lxDestroyInstance(instance);
            CopyOut(FilterRefusal(set, why), message, capacity);
            return 1;
        }
    }
    SharedConnection shared;  // outlives the report and its children
    RunContext context{};
    context.noUserPrompts = 1;
    instance->hostContext = &context;
    instance->flags3 |= lxFlag3NoUserPrompts;
    struct Destroy {
        LXInstance* instance;
        HWND window = nullptr;
        ~Destroy() {
            if (window != nullptr && IsWindow(window)) DestroyWindow(window);
            if (window == nullptr || IsLiveInstance(instance)) DestroyRuntime(instance);
        }
    } destroy{instance};
    if (extras.window && instance->tableData != nullptr) {
        // The window is made at the size it shows a page at; whoever draws
        // it sizes it anew.
        destroy.window = lxCreateControlWindow(nullptr, u"report", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                               nullptr, nullptr, instance);
        if (destroy.window == nullptr) {
            CopyOut("the report's window could not be made", message, capacity);
            return 1;
        }
    } else if (instance->tableData == nullptr || RunWindowlessSetup(instance) == 0) {
        CopyOut("the report has no table to retrieve", message, capacity);
        return 1;
    }
    // Criteria go into the query area, which the set-up's rows stand beside.
    for (size_t i = 0; i < extras.criteriaCount; ++i) {
        std::string_view pair = extras.criteria[i] != nullptr ? extras.criteria[i] : "";
        size_t eq = pair.find('=');
        std::string why = "a criterion is written COLUMN=TEXT";
        if (eq == std::string_view::npos || eq == 0 ||
            AddColumnCriteria(instance, text16::FromUtf8(pair.substr(0, eq)), text16::FromUtf8(pair.substr(eq + 1)),
                              &why) != 1) {
            CopyOut(why, message, capacity);
            return 1;
        }
    }
    if (extras.importFile != nullptr) {
        if (database != nullptr) {
            CopyOut("an import goes without a database", message, capacity);
            return 1;
        }
        std::string why;
        if (ImportFileRows(instance, extras.importFile, &why) < 0) {
            CopyOut(why, message, capacity);
            return 1;
        }
    }
    if (database == nullptr && extras.importFile == nullptr) {
        // A saved-report file brings its rows.
        std::string why;
        if (LoadStoredRows(instance, source, length, &why) < 0) {
            CopyOut(why, message, capacity);
            return 1;
        }
    }
    if (database == nullptr) {
        // No database: the rows are the report's own inline data (or the
        // saved ones).
        if (MatchOverrun(message, capacity)) return 1;
        if (extras.requests != nullptr) {
            return HostDescribe(instance, extras.requests, extras.requestCount, extras.answer, message, capacity);
        }
        if (extras.retrieved != nullptr) return extras.retrieved(instance, extras.retrievedContext, message, capacity);
        RowTextWriter rows(instance);
        RowOutput output{&rows, writer, writerContext, {}};
        if (HasDetailReportObjects(instance)) output.nestedParent = instance;
        for (int32_t r = 0; r < GetRowCount(instance->tableData, bufferPrimary); ++r) {
            if (!output.Write(r)) return output.Failure(message, capacity);
        }
        return 0;
    }
    RetrievalArgList* args = nullptr;
    std::string wrong = BuildRunArgs(instance, argNames, argValues, argCount, &args);
    bool nested = instance->Flag3(lxFlag3NestedReport);
    if (wrong.empty() && nested) {
        shared.transaction = OpenRunDatabase(database, true, &wrong);
        if (shared.transaction != nullptr) SetTransObject(instance, shared.transaction);
    } else if (wrong.empty() && !SetRunDatabase(instance, database, true, &wrong) && wrong.empty()) {
        wrong = "the database cannot be used";
    }
    if (!wrong.empty()) {
        FreeRetrievalArgs(instance, args);
        CopyOut(wrong, message, capacity);
        return 1;
    }
    context.instance = instance;
    instance->notifyCallback = OnRunEvent;
    SetEventMasks(instance, 0x20000000u, 0);  // the database error event only
    RowTextWriter rows(instance);
    RowOutput output{&rows, writer, writerContext, {}};
    // Rows go out as they arrive unless the report needs all of them first
    // (or is described instead). Child reports retrieve after the parent's
    // rows are in: they share its connection.
    bool describing = extras.requests != nullptr || extras.retrieved != nullptr;
    bool withChildren = HasDetailReportObjects(instance);
    if (withChildren) output.nestedParent = instance;
    // A crosstab's rows are made from the fetched ones once all are in.
    bool crosstab = instance->presentationStyle == lxStyleCrosstab;
    const bool inFetchOrder = !rows.NeedsAllRows() && !withChildren && !crosstab;
    if (!describing && inFetchOrder) SetRowFetchedHook(instance, OnRowFetched, &output);
    const bool streamed =
        extras.stream != nullptr && inFetchOrder && extras.stream->begin(instance, extras.retrievedContext);
    if (streamed) SetRowFetchedHook(instance, extras.stream->row, extras.retrievedContext);
    int n = RetrieveEntry(instance, 0, args);
    FreeRetrievalArgs(instance, args);
    TableData* table = instance->tableData;
    // Retrieve as needed leaves the statement open after the first rows.
    while (n >= 0 && TableFlag(table, tableFlagStatementOpen)) {
        if (FetchMoreRows(instance, 1) == 0 && TableFlag(table, tableFlagStatementOpen)) break;
        if (!context.error.empty()) n = -1;
    }
    SetRowFetchedHook(instance, nullptr, nullptr);
    if (output.stopped || output.overrun) return output.Failure(message, capacity);
    if (streamed) {
        int failed = extras.stream->failure(extras.retrievedContext, message, capacity);
        if (failed != 0) return failed;
    }
    if (n < 0) {
        CopyOut(OneLine(context.error), message, capacity);
        return 1;
    }
    if (MatchOverrun(message, capacity)) return 1;
    // A warning about the rows (a crosstab's columns left out) goes back
    // with them.
    CopyOut(text16::ToUtf8(TakeReportWarning(instance)), message, capacity);
    if (extras.retrieved != nullptr) return extras.retrieved(instance, extras.retrievedContext, message, capacity);
    if (describing) {
        return HostDescribe(instance, extras.requests, extras.requestCount, extras.answer, message, capacity);
    }
    if (rows.NeedsAllRows() || withChildren || crosstab) {
        // A dynamic crosstab has the columns of the rows it just made.
        RowTextWriter retrieved(instance);
        if (crosstab) output.rows = &retrieved;
        for (int32_t r = 0; r < GetRowCount(table, bufferPrimary); ++r) {
            if (!output.Write(r)) return output.Failure(message, capacity);
        }
    }
    return 0;
}

// A run whose matching ran out of steps anywhere (a computed field, an
// attribute, what the callback wrote or answered) fails with the message:
// its output holds a value that is no answer.
int RunReport(const char* source, size_t length, const char* database, const char* const* argNames,
              const char* const* argValues, size_t argCount, lvRowWriter writer, void* writerContext,
              char* message, size_t capacity, const RunExtras& extras = RunExtras()) {
    TakeMatchOverrun();
    try {
        // What the run warned of comes with a success (values the report
        // could not hold, pictures outside the picture folders).
        WarningCollector warnings;
        int rc = FailOnOverrun(RunReportOnce(source, length, database, argNames, argValues, argCount, writer,
                                             writerContext, message, capacity, extras),
                               extras.answer, message, capacity);
        if (rc == 0 && (message == nullptr || message[0] == 0)) CopyOut(warnings.Text(), message, capacity);
        return rc;
    } catch (const std::bad_alloc&) {
        // Whatever step asked for the memory (rows, a page, a text), the
        // run ends here and the host hears why.
        CopyOut(kMemoryRanOut, message, capacity);
        return 1;
    }
}

}  // namespace

namespace {

// The extras of a run with Modify texts and its own sort and filter.
RunExtras SortedExtras(const char* const* modifies, size_t modifyCount, const char* sortText,
                       const char* filterText, int* line, int* column) {
    RunExtras extras;
    extras.modifies = modifies;
    extras.modifyCount = modifyCount;
    extras.sortText = sortText;
    extras.filterText = filterText;
    extras.line = line;
    extras.column = column;
    return extras;
}

}  // namespace

extern "C" int lvRunReport(const char* source, size_t length, const char* database, const char* const* argNames,
                           const char* const* argValues, size_t argCount, lvRowWriter writer, void* context,
                           char* message, size_t capacity) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    try {
        return RunReport(source, length, database, argNames, argValues, argCount, writer, context, message,
                         capacity);
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

extern "C" int lvRunReportCriteria(const char* source, size_t length, const char* database,
                                   const char* const* argNames, const char* const* argValues, size_t argCount,
                                   const char* const* modifies, size_t modifyCount, const char* sortText,
                                   const char* filterText, const char* const* criteria, size_t criteriaCount,
                                   const char* importFile,
                                   lvRowWriter writer, void* context, char* message, size_t capacity, int* line,
                                   int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    try {
        RunExtras extras = SortedExtras(modifies, modifyCount, sortText, filterText, line, column);
        extras.criteria = criteria;
        extras.criteriaCount = criteriaCount;
        extras.importFile = importFile;
        return RunReport(source, length, database, argNames, argValues, argCount, writer, context, message,
                         capacity, extras);
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

namespace {

struct FindRequest {
    std::u16string text;
    int32_t* row;
};

int FindRetrieved(LXInstance* instance, void* context, char* message, size_t capacity) {
    auto* request = static_cast<FindRequest*>(context);
    std::u16string why;
    int32_t found =
        FindRow(instance, request->text.c_str(), 1, GetRowCount(instance->tableData, bufferPrimary), &why);
    if (found < 0) {
        CopyOut("the search is not a true/false expression" + (why.empty() ? "" : ": " + text16::ToUtf8(why)),
                message, capacity);
        return 1;
    }
    if (MatchOverrun(message, capacity)) return 1;
    *request->row = found;
    return 0;
}

}  // namespace

extern "C" int lvFindReportRow(const char* source, size_t length, const char* database,
                               const char* const* argNames, const char* const* argValues, size_t argCount,
                               const char* const* modifies, size_t modifyCount, const char* sortText,
                               const char* filterText, const char* findText, int32_t* row, char* message,
                               size_t capacity, int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    if (row != nullptr) *row = 0;
    try {
        if (findText == nullptr || row == nullptr) {
            CopyOut("no search expression", message, capacity);
            return 1;
        }
        FindRequest request{text16::FromUtf8(findText), row};
        RunExtras extras = SortedExtras(modifies, modifyCount, sortText, filterText, line, column);
        extras.retrieved = FindRetrieved;
        extras.retrievedContext = &request;
        return RunReport(source, length, database, argNames, argValues, argCount, nullptr, nullptr, message,
                         capacity, extras);
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

extern "C" int lvRunReportSorted(const char* source, size_t length, const char* database,
                                 const char* const* argNames, const char* const* argValues, size_t argCount,
                                 const char* const* modifies, size_t modifyCount, const char* sortText,
                                 const char* filterText, lvRowWriter writer, void* context, char* message,
                                 size_t capacity, int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    return lvRunReportCriteria(source, length, database, argNames, argValues, argCount, modifies, modifyCount,
                               sortText, filterText, nullptr, 0, nullptr, writer, context, message, capacity, line,
                               column);
}

extern "C" int lvRunReportModified(const char* source, size_t length, const char* database,
                                   const char* const* argNames, const char* const* argValues, size_t argCount,
                                   const char* const* modifies, size_t modifyCount, lvRowWriter writer,
                                   void* context, char* message, size_t capacity, int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    return lvRunReportSorted(source, length, database, argNames, argValues, argCount, modifies, modifyCount,
                             nullptr, nullptr, writer, context, message, capacity, line, column);
}

extern "C" int lvDescribeReport(const char* source, size_t length, const char* database,
                                const char* const* argNames, const char* const* argValues, size_t argCount,
                                const char* const* modifies, size_t modifyCount, const char* const* requests,
                                size_t requestCount, char** answer, char* message, size_t capacity, int* line,
                                int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    if (answer != nullptr) *answer = nullptr;
    try {
        static const char* const kNoRequest[] = {""};
        RunExtras extras;
        extras.modifies = modifies;
        extras.modifyCount = modifyCount;
        extras.requests = requests != nullptr ? requests : kNoRequest;
        extras.requestCount = requests != nullptr ? requestCount : 0;
        extras.answer = answer;
        extras.line = line;
        extras.column = column;
        if (database != nullptr) {
            return RunReport(source, length, database, argNames, argValues, argCount, nullptr, nullptr, message,
                             capacity, extras);
        }
        // Without a database the report is described as compiled, without rows.
        int id = 0;
        LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, line, column);
        if (instance == nullptr) return id;
        struct Destroy {
            LXInstance* instance;
            ~Destroy() { DestroyRuntime(instance); }
        } destroy{instance};
        id = ApplyHostModifies(instance, modifies, modifyCount, message, capacity, line, column);
        if (id != 0) return id;
        instance->flags3 |= lxFlag3NoUserPrompts;
        if (RunWindowlessSetup(instance) != 0) {
            std::string why;
            if (LoadStoredRows(instance, source, length, &why) < 0) {
                CopyOut(why, message, capacity);
                return 1;
            }
        }
        TakeMatchOverrun();
        return FailOnOverrun(HostDescribe(instance, extras.requests, extras.requestCount, answer, message, capacity),
                             answer, message, capacity);
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

namespace {

struct RenderRequest {
    const char* dir;
    int zoom;
    lvRowWriter writer;  // gets each file written, one a line
    void* context;
    bool preview;  // the print preview's pages instead of the screen's
};

int RenderRetrieved(LXInstance* instance, void* context, char* message, size_t capacity) {
    auto* request = static_cast<RenderRequest*>(context);
    std::vector<std::string> files;
    std::string why;
    bool ok = request->preview ? RenderPreviewPages(instance, request->dir, request->zoom, &files, &why)
                               : RenderPagesToPng(instance, request->dir, request->zoom, &files, &why);
    for (const std::string& file : files) {
        std::string line = file + "\n";
        shHostCallScope host;
        if (request->writer != nullptr && request->writer(request->context, line.data(), line.size()) != 0) {
            CopyOut("the output could not be written", message, capacity);
            return 1;
        }
    }
    if (!ok) {
        CopyOut(why, message, capacity);
        return 1;
    }
    return 0;
}

}  // namespace

int RunRetrievedReport(const char* source, size_t length, const char* database, const char* const* argNames,
                       const char* const* argValues, size_t argCount,
                       int (*retrieved)(LXInstance* instance, void* context, char* message, size_t capacity),
                       void* context, char* message, size_t capacity, int* line, int* column, bool window) {
    RunExtras extras;
    extras.line = line;
    extras.column = column;
    extras.retrieved = retrieved;
    extras.retrievedContext = context;
    extras.window = window;
    return RunReport(source, length, database, argNames, argValues, argCount, nullptr, nullptr, message, capacity,
                     extras);
}

int RunStreamedReport(const char* source, size_t length, const char* database, const char* const* argNames,
                      const char* const* argValues, size_t argCount, const RunRowStream& stream,
                      int (*retrieved)(LXInstance* instance, void* context, char* message, size_t capacity),
                      void* context, char* message, size_t capacity, int* line, int* column) {
    RunExtras extras;
    extras.line = line;
    extras.column = column;
    extras.retrieved = retrieved;
    extras.retrievedContext = context;
    extras.stream = &stream;
    return RunReport(source, length, database, argNames, argValues, argCount, nullptr, nullptr, message, capacity,
                     extras);
}

namespace {

int RenderEntry(const char* source, size_t length, const char* database, const char* const* argNames,
                const char* const* argValues, size_t argCount, const char* dir, int zoom, bool preview,
                lvRowWriter writer, void* context, char* message, size_t capacity, int* line, int* column) {
    try {
        if (dir == nullptr || *dir == 0) {
            CopyOut("no folder for the pages", message, capacity);
            return 1;
        }
        RenderRequest request{dir, zoom, writer, context, preview};
        WarningCollector warnings;
        // The pages are drawn once the rows are in.
        lvwin::DrawWarmUp warmUp;
        // The preview is the report window's own.
        int rc = RunRetrievedReport(source, length, database, argNames, argValues, argCount, RenderRetrieved, &request,
                                    message, capacity, line, column, preview);
        if (rc == 0 && (message == nullptr || message[0] == 0)) CopyOut(warnings.Text(), message, capacity);
        return rc;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

}  // namespace

extern "C" int lvRenderReport(const char* source, size_t length, const char* database, const char* const* argNames,
                              const char* const* argValues, size_t argCount, const char* dir, int zoom,
                              lvRowWriter writer, void* context, char* message, size_t capacity, int* line,
                              int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    return RenderEntry(source, length, database, argNames, argValues, argCount, dir, zoom, false, writer, context,
                       message, capacity, line, column);
}

extern "C" int lvRenderPreview(const char* source, size_t length, const char* database, const char* const* argNames,
                               const char* const* argValues, size_t argCount, const char* dir, int zoom,
                               lvRowWriter writer, void* context, char* message, size_t capacity, int* line,
                               int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    return RenderEntry(source, length, database, argNames, argValues, argCount, dir, zoom, true, writer, context,
                       message, capacity, line, column);
}

namespace {

struct SaveRequest {
    std::u16string path;
    bool portable;
    int32_t* rows;
};

int SaveRetrieved(LXInstance* instance, void* context, char* message, size_t capacity) {
    auto* request = static_cast<SaveRequest*>(context);
    shFileClearLastError();
    std::u16string notMade;
    int32_t rows = SaveReportToFile(instance, request->path.c_str(), request->portable, &notMade);
    if (rows == saveChildNotMade) {
        CopyOut("the report is not saved: " + text16::ToUtf8(notMade), message, capacity);
        return 1;
    }
    if (rows < 0) {
        const std::string path = text16::ToUtf8(request->path);
        struct stat st {};
        // A compound file is written in place of a regular file only.
        const bool device = !request->portable && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        CopyOut(rows == saveFileTooLarge ? "cannot write '" + path + "': " + SavedReportTooLarge()
                : rows != saveFileNotMade  ? "the report's definition could not be written"
                : device                   ? "cannot write '" + path + "': it is not a regular file"
                                           : WriteFailure(path, "the file could not be written"),
                message, capacity);
        return 1;
    }
    if (request->rows != nullptr) *request->rows = rows;
    return 0;
}

}  // namespace

extern "C" int lvSaveReport(const char* source, size_t length, const char* database, const char* const* argNames,
                            const char* const* argValues, size_t argCount, const char* path, int portable,
                            int32_t* rows, char* message, size_t capacity, int* line, int* column) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    if (rows != nullptr) *rows = 0;
    try {
        if (path == nullptr || *path == '\0') {
            CopyOut("no file to write", message, capacity);
            return 1;
        }
        SaveRequest request{text16::FromUtf8(path), portable != 0, rows};
        return RunRetrievedReport(source, length, database, argNames, argValues, argCount, SaveRetrieved, &request,
                               message, capacity, line, column);
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}
