// The edit entry of liblorvantine.so: compiles a report, retrieves its rows
// from a database opened for writing, runs an edit script against them
// (host/edit_script.h) and hands each line of output to the host.
#include <exception>
#include <string>
#include <vector>

#include "expression/match_pass.h"
#include "data/current_item.h"
#include "data/item_edit.h"
#include "data/db_context.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/select.h"
#include "data/table_data.h"
#include "control/control_window.h"
#include "core/recovery.h"
#include "host/edit_output.h"
#include "host/edit_script.h"
#include "host/entry_failure.h"
#include "host/host_api.h"
#include "host/host_warnings.h"
#include "core/instance.h"
#include "host/run_args.h"
#include "host/run_database.h"
#include "host/shutdown.h"
#include "host/stored_report.h"
#include "host/utf8_source.h"
#include "platform/db/transaction.h"
#include "platform/shr/pool.h"
#include "platform/shr/services.h"
#include "platform/shr/text16.h"

namespace {

struct EditOutput {
    lvRowWriter writer;
    void* context;
    bool stopped = false;
};

void PrintLine(void* context, const std::string& line) {
    auto* out = static_cast<EditOutput*>(context);
    if (out->stopped || out->writer == nullptr) return;
    std::string text = line + "\n";
    shHostCallScope host;
    if (out->writer(out->context, text.data(), text.size()) != 0) out->stopped = true;
}

// The host context of an edit run: no prompts, and the run's own session.
struct EditContext : LXHostContext {
    EditSession* session = nullptr;
};

std::string Utf8Word(intptr_t word) {
    return word != 0 ? text16::ToUtf8(reinterpret_cast<const char16_t*>(word)) : std::string();
}

// The host side of the edit: database errors and refused items are kept for
// the output (no message boxes), statements are printed while an update runs.
LRESULT OnEditEvent(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext* context) {
    EditSession* s = context != nullptr ? static_cast<EditContext*>(context)->session : nullptr;
    if (s == nullptr) return 0;
    LXInstance* instance = s->instance;
    const intptr_t* w = instance->eventArgs.words;
    int32_t answer = 0;
    switch (uint16_t(wParam >> 16)) {
    case evDbError:
        s->dbError = Utf8Word(w[1]);
        answer = 1;
        break;
    case evItemError: {
        // The refusal names the check that failed (the rule by its message).
        const auto* text = reinterpret_cast<const char16_t*>(w[2]);
        const bool nullFlag = w[4] != 0;
        s->itemError = text16::ToUtf8(ItemRefusalText(instance, ItemRefusal(instance->itemRefusal),
                                                      nullFlag ? nullptr : text, int32_t(w[0] - 1), int(w[3]),
                                                      GetCurrentColumnObject(instance)));
        break;
    }
    case evSqlPreview:
        if (s->showStatements) s->Print("update: " + Utf8Word(w[2]));
        break;
    case evUpdateEnd:
        for (int i = 0; i < 3; ++i) s->updateCounts[i] = int32_t(w[i]);
        break;
    default:
        break;
    }
    SetActionCode(instance, answer);
    return 0;
}

struct ScriptLine {
    const EditVerb* verb;
    std::string args;
};

// Every line checked before any runs: an empty text, or what is wrong.
// Standard output ("-" for a FILE) takes one file, and only from a host
// that takes it (canWriteOut).
std::string ParseScript(const char* script, size_t length, std::vector<ScriptLine>* lines, bool canWriteOut) {
    std::string_view text(script != nullptr ? script : "", script != nullptr ? length : 0);
    size_t number = 0;
    size_t writesOut = 0;  // the line that writes to standard output
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        std::string where = "script line " + std::to_string(number) + ": ";
        // A value would end at the NUL; nothing of such a script runs.
        if (line.find('\0') != std::string_view::npos) return where + "holds a NUL character";
        std::string_view verb;
        std::string_view args;
        if (!SplitScriptLine(line, &verb, &args)) continue;
        const EditVerb* v = FindEditVerb(verb);
        if (v == nullptr) return where + "unknown command '" + std::string(verb) + "'";
        std::string wrong = v->check(args);
        if (!wrong.empty()) return where + std::string(verb) + " " + wrong;
        if (v->writes != nullptr && IsStandardOutput(v->writes(args))) {
            if (!canWriteOut)
                return where + std::string(verb) + " writes to standard output (-), which this host does not take";
            if (writesOut != 0)
                return where + std::string(verb) + " writes to standard output (-), which takes one file: line " +
                       std::to_string(writesOut) + " writes there already";
            writesOut = number;
        }
        lines->push_back(ScriptLine{v, std::string(args)});
    }
    return std::string();
}

int EditReport(const char* source, size_t length, const char* database, const char* const* argNames,
               const char* const* argValues, size_t argCount, const char* script, size_t scriptLength,
               lvRowWriter writer, void* writerContext, lvRowWriter out, void* outContext, char* message,
               size_t capacity) {
    if (std::string unreadable = CheckRunArgArrays(argNames, argValues, argCount); !unreadable.empty()) {
        CopyOut(unreadable, message, capacity);
        return 1;
    }
    std::vector<ScriptLine> lines;
    std::string wrong = ParseScript(script, scriptLength, &lines, out != nullptr);
    if (!wrong.empty()) {
        CopyOut(wrong, message, capacity);
        return LV_EDIT_SCRIPT_REFUSED;
    }
    int id = 0;
    LXInstance* instance = CompileUtf8(source, length, message, capacity, &id, nullptr, nullptr);
    if (instance == nullptr) return id;
    EditContext context{};
    context.noUserPrompts = 1;
    instance->hostContext = &context;
    instance->flags3 |= lxFlag3NoUserPrompts;
    EditOutput output{writer, writerContext};
    EditSession session;
    session.instance = instance;
    session.print = PrintLine;
    session.printContext = &output;
    session.out = out;
    session.outContext = outContext;
    // A report with child reports shares one connection with them (they
    // use it by reference); it outlives the report.
    struct SharedConnection {
        shTransaction* transaction = nullptr;
        ~SharedConnection() {
            if (transaction != nullptr) shDbRelease(transaction);
        }
    } shared;
    struct Destroy {
        LXInstance* instance;
        ~Destroy() {
            DestroyRuntime(instance);
        }
    } destroy{instance};
    if (instance->tableData == nullptr || RunWindowlessSetup(instance) == 0) {
        CopyOut("the report has no table to edit", message, capacity);
        return 1;
    }
    RetrievalArgList* args = nullptr;
    wrong = BuildRunArgs(instance, argNames, argValues, argCount, &args);
    if (wrong.empty() && database != nullptr && instance->Flag3(lxFlag3NestedReport)) {
        shared.transaction = OpenRunDatabase(database, false, &wrong);
        if (shared.transaction != nullptr) SetTransObject(instance, shared.transaction);
        session.connection = shared.transaction;
    } else if (wrong.empty() && database != nullptr && !SetRunDatabase(instance, database, false, &wrong) &&
               wrong.empty()) {
        wrong = "the database cannot be used";
    }
    // Without a database the rows are the report's own, or those of a
    // saved-report file.
    if (wrong.empty() && database == nullptr && LoadStoredRows(instance, source, length, &wrong) < 0 && wrong.empty())
        wrong = "the saved rows cannot be read";
    if (!wrong.empty()) {
        FreeRetrievalArgs(instance, args);
        CopyOut(wrong, message, capacity);
        return 1;
    }
    context.session = &session;
    instance->notifyCallback = OnEditEvent;
    uint32_t masks[3] = {};
    for (uint16_t code : {evDbError, evItemError, evSqlPreview, evUpdateEnd}) {
        EventEnable e = EventEnableOf(code);
        if (e.mask == 1 || e.mask == 2) masks[e.mask] |= e.bit;
    }
    SetEventMasks(instance, masks[1], masks[2]);
    int n = database != nullptr ? RetrieveEntry(instance, 0, args) : 0;
    FreeRetrievalArgs(instance, args);
    if (n < 0) {
        CopyOut(session.dbError.empty() ? "the retrieve failed" : session.dbError, message, capacity);
        return 1;
    }
    TakeMatchOverrun();
    for (const ScriptLine& line : lines) {
        // A command that fails unexpectedly fails alone: the script goes on.
        try {
            line.verb->run(session, line.args);
        } catch (const LXReportDestroyed&) {
            throw;
        } catch (const std::exception&) {
            session.Print(std::string(line.verb->name) + ": failed: internal error");
            session.failed = true;
        }
        // A match that ran out of steps (in a computed column, a validation
        // rule) gave no answer: the command did not do what it was asked.
        const std::string overrun = TakeMatchOverrun();
        if (!overrun.empty()) {
            session.Print(std::string(line.verb->name) + ": failed: " + overrun);
            session.failed = true;
        }
        if (output.stopped || session.outStopped) break;
    }
    if (output.stopped || session.outStopped) {
        CopyOut("the output could not be written", message, capacity);
        return 1;
    }
    if (session.failed) {
        CopyOut("some commands were refused or failed", message, capacity);
        return 1;
    }
    return 0;
}

}  // namespace

extern "C" int lvEditReportOut(const char* source, size_t length, const char* database, const char* const* argNames,
                               const char* const* argValues, size_t argCount, const char* script,
                               size_t scriptLength, lvRowWriter writer, void* context, lvRowWriter out,
                               void* outContext, char* message, size_t capacity) {
    if (lxLibraryStopped()) return NotStarted(message, capacity);
    try {
        // What the report warned of (a nested or drop-down report that
        // cannot be made, ...) comes with a success.
        WarningCollector warnings;
        const int rc = EditReport(source, length, database, argNames, argValues, argCount, script, scriptLength,
                                  writer, context, out, outContext, message, capacity);
        if (rc == 0 && (message == nullptr || message[0] == 0)) CopyOut(warnings.Text(), message, capacity);
        return rc;
    } catch (...) {
        return EntryFailure(message, capacity);
    }
}

extern "C" int lvEditReport(const char* source, size_t length, const char* database, const char* const* argNames,
                            const char* const* argValues, size_t argCount, const char* script, size_t scriptLength,
                            lvRowWriter writer, void* context, char* message, size_t capacity) {
    return lvEditReportOut(source, length, database, argNames, argValues, argCount, script, scriptLength, writer,
                           context, nullptr, nullptr, message, capacity);
}

extern "C" int lvEditScriptWritesOut(const char* script, size_t length) {
    try {
        std::vector<ScriptLine> lines;
        if (!ParseScript(script, length, &lines, true).empty()) return 0;
        for (const ScriptLine& line : lines) {
            if (line.verb->writes != nullptr && IsStandardOutput(line.verb->writes(line.args))) return 1;
        }
    } catch (...) {
    }
    return 0;
}
