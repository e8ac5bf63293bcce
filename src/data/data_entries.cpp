/*
 * Runs the data operations a host asks of a report under one table of rules. An entry function
 * wraps its worker in a lambda for RunEntry, which looks up the rule, has RouteDataEntry check the
 * report, its style and its share owner, and then passes the worker and the rule's options to
 * RunDataEntry. A refused route answers with the rule's code and the worker does not run. Workers
 * must act on the report they are given, which can be the owner of shared rows instead of the
 * report asked. The list of reports now retrieving is kept per thread, so a retrieve started
 * inside itself is turned away.
 */
#include "data/data_entries.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/instance_services.h"
#include "core/report_workers.h"
#include "data/buffer.h"
#include "data/data_array.h"
#include "data/data_services.h"
#include "data/db_context.h"
#include "data/detail_height.h"
#include "data/entry.h"
#include "data/filter_dialog.h"
#include "data/group_compute.h"
#include "data/item_edit.h"
#include "data/modified_rows.h"
#include "data/nested_context.h"
#include "data/reselect.h"
#include "data/retrieve.h"
#include "data/row_delete.h"
#include "data/row_insert.h"
#include "data/row_moves.h"
#include "data/row_search.h"
#include "data/row_select.h"
#include "data/row_show.h"
#include "data/select_text.h"
#include "data/sort_spec.h"
#include "data/table_data.h"
#include "data/import_choose.h"
#include "data/text_import.h"
#include "data/update.h"
#include "definition/web_settings.h"
#include "core/instance.h"
#include "platform/shr/pool.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

using G = EntryGuard;
// The bits are combined with | in a rule, and 0 there asks for no after-steps.
constexpr unsigned kRows = entryAfterRowsChanged;
constexpr unsigned kOrder = entryAfterReordered;
constexpr unsigned kReset = entryAfterReset;
constexpr unsigned kSync = entryAfterSyncNested;

// entry, name, guard, to share owner, refuses crosstab, crosstab code,
// no-instance code, after-steps, built, answer when not built.
constexpr DataEntryRule kRules[] = {
    {DataEntry::deleteRow, "DeleteRow", G::followShare, true, true, 0, 0, kRows | kSync, true, 0},
    {DataEntry::insertRow, "InsertRow", G::followShare, false, true, 0, 0, kSync, true, 0},
    {DataEntry::reset, "Reset", G::followShare, false, false, 0, 0, kSync, true, 0},
    {DataEntry::reselectRow, "ReselectRow", G::followShare, false, false, 0, 0, kRows, true, 0},
    {DataEntry::retrieve, "Retrieve", G::followShare, true, false, 0, lxBadInstance, 0, true, 0},
    {DataEntry::update, "Update", G::followShare, false, false, 0, 0, kReset | kSync, true, 0},
    {DataEntry::acceptText, "AcceptText", G::none, false, false, 0, lxBadInstance, 0, true, 0},
    {DataEntry::setFilter, "SetFilter", G::followShare, false, false, 0, 0, kOrder | kSync, true, 0},
    {DataEntry::filter, "Filter", G::followShare, false, false, 0, 0, kSync, true, 0},
    {DataEntry::setSort, "SetSort", G::followShare, false, false, 0, 0, kSync, true, 0},
    {DataEntry::sort, "Sort", G::followShare, false, false, 0, 0, kOrder | kSync, true, 0},
    {DataEntry::groupCalc, "GroupCalc", G::readOnly, false, false, 0, lxBadInstance, 0, true, 0},
    {DataEntry::importFile, "ImportFile", G::followShare, false, true, lxWrongStyle, lxNoGuardInstance,
     kRows | kSync, true, 0},
    {DataEntry::setDataArray, "SetDataArray", G::followShare, false, false, 0, 0, kRows | kSync, true, 0},
    {DataEntry::saveAs, "SaveAsGuarded", G::readOnly, false, false, 0, 0, 0, true, 0},
    {DataEntry::rowsDiscard, "RowsDiscard", G::followShare, false, false, 0, lxBadInstance, 0, true, 0},
    {DataEntry::resetUpdate, "ResetUpdate", G::followShare, false, false, 0, 0, kReset | kSync, true, 0},
    {DataEntry::cancelRetrieve, "CancelRetrieve", G::readOnly, false, false, 0, lxBadInstance, 0, true, 0},
    {DataEntry::resetTransObject, "ResetTransObject", G::readOnly, false, false, 0, lxBadInstance, 0, true, 0},
    {DataEntry::setTransObject, "SetTransObject", G::readOnly, false, false, 0, lxBadInstance, 0, true, 0},
    {DataEntry::rowCount, "GetRowCount", G::readOnly, false, false, 0, 0, 0, true, 0},
    {DataEntry::filteredCount, "GetFilteredCount", G::readOnly, false, false, 0, 0, 0, true, 0},
    {DataEntry::deletedCount, "GetDeletedCount", G::readOnly, false, false, 0, 0, 0, true, 0},
    {DataEntry::modifiedCount, "GetModifiedCount", G::readOnly, false, false, 0, 0, 0, true, 0},
    {DataEntry::rowIdFromRow, "GetRowIdFromRow", G::none, true, false, 0, lxBadInstance, 0, true, 0},
    {DataEntry::rowFromRowId, "GetRowFromRowId", G::none, true, false, 0, lxBadInstance, 0, true, 0},
    {DataEntry::getSqlSelect, "GetSQLSelect", G::readOnly, true, false, 0, -1, kSync, true, -1},
    {DataEntry::reservedDataRequest, "ReservedDataRequest", G::followShare, false, false, 0, lxBadInstance, kSync,
     true, 0},
    {DataEntry::setSqlSelect, "SetSQLSelect", G::followShare, false, false, 0, lxBadInstance, kSync, true, 0},
    {DataEntry::setDetailHeight, "SetDetailHeight", G::none, false, false, 0, lxBadInstance, 0, true, 0},
};
// The array takes its size from its rows, so this catches an entry added to DataEntry without a
// rule. RulesInOrder alone would not notice a missing last row.
static_assert(std::size(kRules) == size_t(DataEntry::count));

// DataEntryRuleOf uses the entry's value as an index. Two rows in swapped places would still
// compile and would run each worker under the other's guard and codes, so the order is checked at
// compile time.
constexpr bool RulesInOrder() {
    for (size_t i = 0; i < std::size(kRules); ++i) {
        if (size_t(kRules[i].entry) != i) return false;
    }
    return true;
}
static_assert(RulesInOrder(), "the rules follow the order of DataEntry");

// The report whose rows this one shows, or null.
LXInstance* ShareOwnerOf(LXInstance* instance) {
    // A report named as its own owner counts as not sharing, so a call is not routed from a report
    // to itself. The instance is read without a check: callers test it with IsInstanceValid first.
    TableData* table = instance->tableData;
    if (table == nullptr || table->shareOwner == nullptr || table->shareOwner == instance) return nullptr;
    return table->shareOwner;
}

bool RefusedStyle(const DataEntryRule& rule, const LXInstance* instance) {
    return rule.refusesCrosstab && instance->presentationStyle == lxStyleCrosstab;
}

// Note the turned sense of crosstabApplies: a rule that refuses crosstabs gives false. The guard
// is reduced to whether shared rows are followed, so none and readOnly give the same options.
EntryOptions OptionsOf(const DataEntryRule& rule) {
    EntryOptions options;
    options.followShare = rule.guard == EntryGuard::followShare;
    options.crosstabApplies = !rule.refusesCrosstab;
    options.crosstabCode = rule.crosstabCode;
    options.noInstanceCode = rule.noInstanceCode;
    options.after = rule.after;
    return options;
}

// Runs an entry's worker on the report the table routes it to.
template <class F>
int RunEntry(DataEntry entry, LXInstance* instance, F&& worker) {
    // RouteDataEntry is asked first, so a bad report or refused style ends here, before
    // RunDataEntry and its after-steps. For a rule with toShareOwner the run starts at the owner.
    // For one that merely follows shares it starts at the report asked, and options.followShare
    // passes the wish on.
    const DataEntryRule& rule = DataEntryRuleOf(entry);
    EntryRoute route = RouteDataEntry(entry, instance);
    if (route.target == nullptr) return route.code;
    // A call handed to the owner runs there as the owner's own call.
    LXInstance* start = rule.toShareOwner ? route.target : instance;
    if (!rule.built) {
        return RunDataEntry(start, OptionsOf(rule), [&](LXInstance*) { return rule.unavailableCode; });
    }
    return RunDataEntry(start, OptionsOf(rule), worker);
}

// A nested child marks its context while it retrieves.
constexpr uint16_t kNestedRetrieving = 0x04;

// Changes just the one bit and leaves the context's other state alone: 0x03 becomes 0x07 and goes
// back to 0x03. A report without a nested context is left as it is.
void SetNestedRetrieving(LXInstance* instance, bool on) {
    NestedReportContext* context = instance->nestedContext;
    if (context == nullptr) return;
    context->state = on ? uint16_t(context->state | kNestedRetrieving) : uint16_t(context->state & ~kNestedRetrieving);
}

// The window's part of a filter: the rows start at the top again and the
// window shows them.
void ShowFilteredRows(LXInstance* instance) {
    ReportWorkers& workers = CurrentReportWorkers();
    if (instance->nestedContext != nullptr) workers.ScrollToRow(instance, 0);
    // Counted after the filter has run: with no row left in the primary buffer, the scroll to row
    // 1 below is skipped.
    bool hasRows = instance->tableData != nullptr && GetRowCount(instance->tableData, bufferPrimary) > 0;
    if (!instance->Flag2(lxFlag2QueryMode) && instance->presentationStyle != lxStyleRichText &&
        instance->window != nullptr && instance->nestedContext == nullptr) {
        // The rows left are laid out again: each keeps no place of before.
        LayOutRowsAgain(instance);
    }
    // Unlike the layout step above, this one also serves a nested report that has a window. The
    // scroll to row 0 made earlier for such a report is then followed by one to row 1.
    if (!instance->Flag2(lxFlag2QueryMode) && instance->presentationStyle != lxStyleRichText && hasRows &&
        instance->window != nullptr) {
        workers.ShowEditControl(instance);
        workers.ScrollToRow(instance, 1);
    }
    // The repaint stands outside the conditions above, so a window is also redrawn in query mode,
    // for rich text and when the filter leaves no rows.
    if (instance->window != nullptr) {
        InvalidateRect(instance->window, nullptr, TRUE);
        workers.UpdateWindow(instance);
    }
}

// The window's part of a sort: the rows are laid out again in their new
// order from the top, and the window shows them.
void ShowSortedRows(LXInstance* instance) {
    // A nested report stops here, whereas ShowFilteredRows still scrolls and repaints one. Past
    // this test the window is known to exist, so the steps below use it without asking again.
    if (instance->window == nullptr || instance->Flag2(lxFlag2QueryMode) || instance->nestedContext != nullptr ||
        instance->presentationStyle == lxStyleRichText)
        return;
    ReportWorkers& workers = CurrentReportWorkers();
    // The layout comes before the edit control and the repaint, so that both work from the rows'
    // new places.
    LayOutRowsAgain(instance);
    workers.ShowEditControl(instance);
    InvalidateRect(instance->window, nullptr, TRUE);
    workers.UpdateWindow(instance);
}

}  // namespace

// A value outside the table, DataEntry::count included, falls back to row 0, the rule of
// deleteRow, so the reference is always to a real row.
const DataEntryRule& DataEntryRuleOf(DataEntry entry) {
    size_t i = size_t(entry);
    return kRules[i < std::size(kRules) ? i : 0];
}

// Finds the target without running anything. Validity is tested before style because the style
// test reads the instance. A sharing report asked for deleteRow is checked for the crosstab style
// itself and then again on its owner; for insertRow, which lacks toShareOwner, the owner's style
// is not looked at here. Entries with guard none or readOnly stay on the report asked unless
// toShareOwner is set.
EntryRoute RouteDataEntry(DataEntry entry, LXInstance* instance) {
    const DataEntryRule& rule = DataEntryRuleOf(entry);
    if (!IsInstanceValid(instance, nullptr)) return {nullptr, rule.noInstanceCode};
    if (RefusedStyle(rule, instance)) return {nullptr, rule.crosstabCode};
    LXInstance* at = instance;
    if (rule.toShareOwner || rule.guard == EntryGuard::followShare) {
        if (LXInstance* owner = ShareOwnerOf(instance)) {
            // The owner is a separate report and may be invalid while the one asked is valid; the
            // answer is then the same code as for having no report.
            if (!IsInstanceValid(owner, nullptr)) return {nullptr, rule.noInstanceCode};
            if (rule.toShareOwner && RefusedStyle(rule, owner)) return {nullptr, rule.crosstabCode};
            at = owner;
        }
    }
    return {at, 0};
}

int DeleteRowEntry(LXInstance* instance, int32_t row) {
    // Row 0 of a view of shared rows is the view's own current row.
    if (row == 0 && IsInstanceValid(instance, nullptr) && ShareOwnerOf(instance) != nullptr &&
        !RefusedStyle(DataEntryRuleOf(DataEntry::deleteRow), instance)) {
        // This has to happen before routing, since the owner would take row 0 as its own current
        // row. With the view on row 7 and the owner on row 2, the owner is asked to delete row 7.
        row = GetCurrentRowNumber(instance);
    }
    return RunEntry(DataEntry::deleteRow, instance, [row](LXInstance* target) { return DeleteRowAt(target, row, 0); });
}

int InsertRowEntry(LXInstance* instance, int32_t row) {
    return RunEntry(DataEntry::insertRow, instance,
                    [row](LXInstance* target) { return InsertRowWorker(target, row, bufferPrimary); });
}

int ResetEntry(LXInstance* instance) {
    return RunEntry(DataEntry::reset, instance, [](LXInstance* target) { return ResetRows(target); });
}

int ReselectRowEntry(LXInstance* instance, int32_t row) {
    return RunEntry(DataEntry::reselectRow, instance,
                    [row](LXInstance* target) { return ReselectRowWorker(target, row); });
}

namespace {

// The reports retrieving on this thread, innermost last: a report's
// retrieve runs on the thread that started it, and a report found here is
// asked to retrieve again from inside its own retrieve.
thread_local std::vector<const LXInstance*> tRetrieving;

// Marks a report as retrieving for the life of the object. The destructor removes the mark on
// every way out of the block, a thrown exception included. Scopes on a thread end in the reverse
// order of their start, so pop_back takes off the scope's own entry. A copy would pop twice and
// must not be made.
struct RetrievingScope {
    explicit RetrievingScope(const LXInstance* instance) { tRetrieving.push_back(instance); }
    ~RetrievingScope() { tRetrieving.pop_back(); }
    static bool Busy(const LXInstance* instance) {
        return std::find(tRetrieving.begin(), tRetrieving.end(), instance) != tRetrieving.end();
    }
};

}  // namespace

int RetrieveEntry(LXInstance* instance, int interactive, RetrievalArgList* args) {
    return RunEntry(DataEntry::retrieve, instance, [&](LXInstance* target) {
        // The target is the share owner where there is one, so a view asked to retrieve while its
        // owner is retrieving on this thread is also told it is busy. The test must precede the
        // scope below, which would otherwise make every call find itself.
        if (RetrievingScope::Busy(target)) return kRetrieveBusy;
        RetrievingScope retrieving(target);
        // A nested child always retrieves interactively and marks its
        // context while it does.
        bool nested = target->HasNestedParent();
        if (nested) {
            SetNestedRetrieving(target, true);
            interactive = 1;
        }
        // The host's interactive value is used only by a report that is not nested; for a nested
        // one it has just been replaced by 1.
        int result = RetrieveDriver(target, interactive, args);
        // The driver can take a long way round before it returns, so the report is verified before
        // target is read again.
        VerifyInstanceAlive(target);
        // Done whatever the driver answered, so the first row held by the HTML runtime is -1 after
        // a failed retrieve as well.
        if (target->htmlGen != nullptr && target->htmlGen->runtime != nullptr) {
            target->htmlGen->runtime->firstRow = -1;
        }
        if (nested) SetNestedRetrieving(target, false);
        return result;
    });
}

// The driver takes keepStates before skipAccept, the reverse of this function. Both are int, so
// the compiler would not report a mix-up.
int UpdateEntry(LXInstance* instance, int skipAccept, int keepStates) {
    return RunEntry(DataEntry::update, instance,
                    [&](LXInstance* target) { return UpdateDriver(target, keepStates, skipAccept); });
}

// AcceptTextCore answers 0 for a refused text, which the host gets as -1; 1 and other codes pass
// unchanged. Code that calls the core directly, as SortEntry does, must test for 0 instead.
int AcceptTextEntry(LXInstance* instance, const char16_t* text) {
    return RunEntry(DataEntry::acceptText, instance, [text](LXInstance* target) {
        int result = AcceptTextCore(target, text);
        return result == 1 ? 1 : result == 0 ? -1 : result;
    });
}

int SetFilterEntry(LXInstance* instance, const char16_t* text) {
    return RunEntry(DataEntry::setFilter, instance, [text](LXInstance* target) { return SetFilterOrAsk(target, text); });
}

// The filter runs on the target, which owns the rows, but the display part runs on the report
// asked, whose window the host is looking at. That report is verified first, as filtering comes in
// between. A result of -1 leaves the window alone.
int FilterEntry(LXInstance* instance) {
    return RunEntry(DataEntry::filter, instance, [instance](LXInstance* target) {
        int result = ApplyFilter(target, 1, 1);
        if (result != -1) {
            VerifyInstanceAlive(instance);
            ShowFilteredRows(instance);
        }
        return result;
    });
}

int SetSortEntry(LXInstance* instance, const char16_t* text) {
    return RunEntry(DataEntry::setSort, instance, [text](LXInstance* target) { return SetSortSpec(target, text); });
}

int SortEntry(LXInstance* instance) {
    return RunEntry(DataEntry::sort, instance, [](LXInstance* target) {
        // A pending edit goes into its row before the rows move.
        if (target->window != nullptr && AcceptTextCore(target, nullptr) == 0) return -1;
        // Reached when the report has no window or its pending text was not refused; a refusal has
        // already answered -1 with the rows in their old order. Only a result of 1 leads to a new
        // layout.
        int sorted = SortPrimaryRows(target, nullptr);
        if (sorted == 1) ShowSortedRows(target);
        return sorted;
    });
}

int GroupCalcEntry(LXInstance* instance) {
    return RunEntry(DataEntry::groupCalc, instance, [](LXInstance* target) {
        if (target->groups != nullptr) RegroupAndRefresh(target);
        return 0;
    });
}

// The worker always gets a real place for the bad row, and the host's pointer may be null. When
// the route is refused *badRow keeps its old value, whereas SetDataArrayEntry clears it before
// routing.
int ImportFileEntry(LXInstance* instance, const ImportRequest* request, int32_t* badRow) {
    return RunEntry(DataEntry::importFile, instance, [&](LXInstance* target) {
        int32_t bad = 0;
        int result = ImportFileOrChoose(target, request, &bad);
        if (badRow != nullptr) *badRow = bad;
        return result;
    });
}

int SetDataArrayEntry(LXInstance* instance, const LXDataArray* array, int32_t* badRow) {
    if (badRow != nullptr) *badRow = 0;
    return RunEntry(DataEntry::setDataArray, instance, [&](LXInstance* target) -> int {
        // The answer is 16 bits wide: the codes -11 and -4 pass unchanged, and so do row counts up
        // to 32767.
        return int16_t(ImportDataArray(target, array, badRow));
    });
}

int SaveAsEntry(LXInstance* instance, const SaveAsRequest* request) {
    return RunEntry(DataEntry::saveAs, instance, [&](LXInstance* target) {
        // Without a request the save service is not called and the answer is -1.
        return request != nullptr ? int(Services().saveAs(target, request)) : -1;
    });
}

int RowsDiscardEntry(LXInstance* instance, int32_t start, int32_t end, int buffer) {
    return RunEntry(DataEntry::rowsDiscard, instance,
                    [&](LXInstance* target) { return int(DiscardRowRange(target, start, end, buffer)); });
}

int ResetUpdateEntry(LXInstance* instance) {
    return RunEntry(DataEntry::resetUpdate, instance, [](LXInstance* target) { return ResetUpdate(target); });
}

int CancelRetrieveEntry(LXInstance* instance) {
    return RunEntry(DataEntry::cancelRetrieve, instance, [](LXInstance* target) { return CancelRetrieve(target); });
}

// Clearing is setting a null transaction. The rule is readOnly, so a report that shows another's
// rows clears its own transaction and not the owner's.
int ResetTransObjectEntry(LXInstance* instance) {
    return RunEntry(DataEntry::resetTransObject, instance,
                    [](LXInstance* target) { return SetTransObject(target, nullptr); });
}

int SetTransObjectEntry(LXInstance* instance, shTransaction* transaction) {
    return RunEntry(DataEntry::setTransObject, instance,
                    [transaction](LXInstance* target) { return SetTransObject(target, transaction); });
}

int32_t RowCountEntry(LXInstance* instance, DataEntry which) {
    int code = which == DataEntry::filteredCount  ? bufferFilter
               : which == DataEntry::deletedCount ? bufferDelete
                                                  : bufferPrimary;
    // A value other than the two special counts becomes rowCount, because it also chooses the
    // rule. Passing sort, for example, would otherwise count the primary rows but run the
    // after-steps of a sort.
    if (which != DataEntry::filteredCount && which != DataEntry::deletedCount) which = DataEntry::rowCount;
    return RunEntry(which, instance, [code](LXInstance* target) {
        return target->tableData != nullptr ? GetRowCount(target->tableData, code) : 0;
    });
}

int32_t ModifiedCountEntry(LXInstance* instance) {
    return RunEntry(DataEntry::modifiedCount, instance, [](LXInstance* target) { return ModifiedRowCount(target); });
}

// The rule has guard none but sets toShareOwner, so a view's ids are the owner's.
// RowFromRowIdEntry is routed the same way, which keeps an id usable between the two calls.
int32_t RowIdFromRowEntry(LXInstance* instance, int32_t row, int buffer) {
    return RunEntry(DataEntry::rowIdFromRow, instance,
                    [&](LXInstance* target) { return GetRowIdFromRow(target, row, buffer); });
}

int32_t RowFromRowIdEntry(LXInstance* instance, int32_t id, int buffer) {
    return RunEntry(DataEntry::rowFromRowId, instance,
                    [&](LXInstance* target) { return GetRowFromRowId(target, id, buffer); });
}

int GetSqlSelectEntry(LXInstance* instance, char16_t** text) {
    // Cleared before routing, so the host finds null when the call is refused and the worker never
    // runs.
    if (text != nullptr) *text = nullptr;
    return RunEntry(DataEntry::getSqlSelect, instance, [&](LXInstance* target) {
        char16_t* made = nullptr;
        int result = GetSelectAsSQL(target, &made);
        // Handed out in the pool of the report the host asked.
        if (made != nullptr && (target != instance || text == nullptr)) {
            // The text belongs to the target's pool, which is the owner's when rows are shared. It
            // is copied into the pool of the report asked before the original is freed to the pool
            // it came from. With text null no copy is made and the original is just freed.
            char16_t* copy = text != nullptr ? shPoolStrDup(instance->pool, made) : nullptr;
            shPoolFree(target->pool, made);
            made = copy;
        }
        if (text != nullptr) *text = made;
        return result;
    });
}

int SetSqlSelectEntry(LXInstance* instance, const char16_t* text) {
    return RunEntry(DataEntry::setSqlSelect, instance,
                    [text](LXInstance* target) { return SetSQLSelectWorker(target, text); });
}

// The guard is none, so the heights go to the report asked even when it shows another's rows. The
// cast narrows the answer to 16 bits.
int SetDetailHeightEntry(LXInstance* instance, int32_t first, int32_t last, int32_t height) {
    return int16_t(RunEntry(DataEntry::setDetailHeight, instance, [&](LXInstance* target) {
        return SetDetailHeights(target, first, last, height);
    }));
}

// The call is still routed, so an invalid report gets the rule's code; the worker's -1 is for a
// report that was found.
int ReservedDataRequestEntry(LXInstance* instance) {
    return RunEntry(DataEntry::reservedDataRequest, instance, [](LXInstance*) { return -1; });
}
