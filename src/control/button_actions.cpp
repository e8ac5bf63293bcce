/*
 * Turns a click on a button object into a report operation. RunButtonClick works out the action
 * code for the row, lets the owner cancel, passes the code to RunButtonActionCode and reports the
 * result to the owner. The operations run through the current report workers, through messages to
 * the report window when there is one, or through Modify requests. Events, messages and workers
 * may end the report, so its liveness is tested again before it is used further.
 */
#include "control/button_actions.h"

#include <string>

#include "control/report_input.h"
#include "control/report_window.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/msgtext.h"
#include "core/report_workers.h"
#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/data_entries.h"
#include "data/db_context.h"
#include "data/eval_row_scope.h"
#include "data/notify.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/describe_entry.h"
#include "expression/attr_eval.h"
#include "objects/button.h"
#include "platform/db/transaction.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi_config.h"
#include "platform/win/paint.h"
#include "platform/win/winconst.h"

namespace {

// A Modify of the report that a button makes: it never marks the report's
// source as modified.
void ModifyKeepingSyntaxFlag(LXInstance* in, const char16_t* request) {
    // Saved here and put back after the Modify, whatever that did to the flag.
    int16_t modified = in->syntaxModified;
    char16_t* error = ModifyInstance(in, request);
    // A report that has gone took its pool with it, so the error text must not be freed then, nor
    // the flag written.
    if (!IsLiveInstance(in)) return;
    // The error text is dropped unread: a Modify that fails here is silent to the user and to the
    // caller.
    if (error != nullptr) shPoolFree(in->pool, error);
    in->syntaxModified = modified;
}

// Redraw off and on (WM_SETREDRAW to the report window); on also repaints.
void SetRedraw(LXInstance* in, bool on) {
    if (in->window != nullptr) {
        SendReportMessage(in->window, WM_SETREDRAW, on ? 1 : 0, 0);
        // Tested again because the message just sent runs window code that may have destroyed the
        // report or its window.
        if (on && IsLiveInstance(in) && in->window != nullptr) InvalidateRect(in->window, nullptr, TRUE);
    } else {
        // Without a window the flag holds the state itself, with the opposite sense: on clears it,
        // off sets it.
        in->SetFlag2(lxFlag2RedrawOff, !on);
    }
}

int32_t PrimaryRows(LXInstance* in) {
    // Counts 0 when there is no table data or no primary buffer yet, so Cancel then does nothing.
    TableData* t = in->tableData;
    return t != nullptr && t->primaryBuffer != nullptr ? t->primaryBuffer->rowCount : 0;
}

// The host's transaction of the report (null without one).
shTransaction* ReportTransaction(LXInstance* in) {
    DbRunState* run = in->tableData != nullptr ? DbRunStateOf(in) : nullptr;
    return run != nullptr ? run->transaction : nullptr;
}

bool InDetailBand(LXInstance* in, const GobDefinition* button) {
    // Bands are compared by pointer. A null button or one without a band counts as outside, which
    // makes the row actions use the current row instead of the clicked one.
    return button != nullptr && button->band != nullptr && button->band == in->detailBand;
}

int SaveRowsAs(LXInstance* in) {
    ReportWorkers& workers = CurrentReportWorkers();
    // A pending text that is refused saves nothing: that is a failure.
    if (workers.AcceptText(in, nullptr, 0) < 0) return -1;
    if (!IsLiveInstance(in)) return -1;
    int result;
    if (in->window != nullptr) {
        result = int(SendReportMessage(in->window, LXM_SAVEAS, 0, 0));
    } else {
        SaveAsRequest request{};
        request.encoding = 8;
        result = workers.SaveAs(in, &request);
    }
    // Only -1 brings up the message; other codes go back to the caller unshown. The early returns
    // above also give -1, but without this message.
    if (result == -1 && IsLiveInstance(in)) ShowReportMessage(in, u"Save Rows As failed.");
    return result;
}

int UpdateRows(LXInstance* in) {
    ReportWorkers& workers = CurrentReportWorkers();
    shTransaction* transaction = ReportTransaction(in);
    // The result is 0 when no update was tried, 1 when it succeeded and -1 when it failed or the
    // report went away before it.
    if (transaction == nullptr || in->Flag2(lxFlag2QueryMode)) return 0;
    char16_t* table = DescribeInstance(in, u"lorvantine.table.updatetable");
    // Null and "?" both count as no update table. The comparison must come before the text is
    // freed on the next line.
    bool none = table == nullptr || std::u16string(table) == u"?";
    if (table != nullptr) shPoolFree(in->pool, table);
    if (none) {
        ShowReportMessage(in, MessageString(87).c_str());
        return 0;
    }
    workers.AcceptText(in, nullptr, 0);
    if (!IsLiveInstance(in)) return -1;
    int rc = workers.Update(in, 0, 0);
    // With the report gone its transaction can no longer be looked up, so only the result is
    // passed on, with no commit or rollback here.
    if (!IsLiveInstance(in)) return rc >= 0 ? 1 : -1;
    // The transaction may have been let go while the update ran.
    transaction = ReportTransaction(in);
    if (rc >= 0) {
        if (transaction != nullptr) shDbCommit(transaction);
        return 1;
    }
    if (transaction != nullptr) shDbRollback(transaction);
    return -1;
}

int InsertRowAt(LXInstance* in, int32_t before) {
    ReportWorkers& workers = CurrentReportWorkers();
    // Redraw stays off over the insert, the group calculation and the scroll, so the user sees one
    // repaint. Each path on which the report survives must turn it on again, including a failed
    // insert.
    SetRedraw(in, false);
    int row = workers.InsertRow(in, before);
    if (!IsLiveInstance(in)) return row;
    // The worker returns the new row's 1-based number; zero or less means no row was made, and the
    // caller gets that value unchanged.
    if (row > 0) {
        GroupCalcEntry(in);
        workers.ScrollToRow(in, row);
        if (IsLiveInstance(in)) {
            if (in->window != nullptr)
                SendReportMessage(in->window, LXM_MOVEFIRSTCOLUMN, 0, 0);
            else
                workers.MoveAction(in, lxMoveFirstColumn, 0);
        }
    }
    if (IsLiveInstance(in)) SetRedraw(in, true);
    return row;
}

// Sort or filter with the text the user gives (the dialog asks).
int AskAndApply(LXInstance* in, bool sort) {
    ReportWorkers& workers = CurrentReportWorkers();
    // The null text makes the worker ask the user. A negative answer ends the action with 0 and
    // nothing applied; redraw is turned off only afterwards, so the report still paints while the
    // dialog is open.
    int asked = sort ? workers.SetSort(in, nullptr) : workers.SetFilter(in, nullptr);
    if (asked < 0 || !IsLiveInstance(in)) return 0;
    SetRedraw(in, false);
    int result = sort ? workers.Sort(in) : workers.Filter(in);
    if (IsLiveInstance(in)) GroupCalcEntry(in);
    if (IsLiveInstance(in)) SetRedraw(in, true);
    return result;
}

int PageMessage(LXInstance* in, UINT message, int action) {
    // A report with a window gets the scroll as a message; one without makes the same move
    // directly through the workers.
    if (in->window != nullptr) return int(SendReportMessage(in->window, message, 0, 0));
    return CurrentReportWorkers().MoveAction(in, action, 0);
}

}  // namespace

bool PrinterAvailable() {
    PrinterConfig printer;
    return lvGdiGetPrinter(u"", &printer);
}

int RunButtonActionCode(LXInstance* in, const GobDefinition* button, int32_t code, int32_t row) {
    // The report must not be null here, as it is read at once. The row is 0-based while the
    // workers count from 1. What the result means depends on the action; -2 comes from the row and
    // update actions when the report has no tab columns.
    ReportWorkers& workers = CurrentReportWorkers();
    const bool queryMode = in->Flag2(lxFlag2QueryMode);
    switch (code) {
    case buttonActionRetrieve:
    case buttonActionRetrieveNoArgs:
        // The host's transaction is left as it was: ending its unit of work
        // here would commit whatever else the host has pending in it.
        if (queryMode) return 0;
        return workers.Retrieve(in, code == buttonActionRetrieve ? 1 : 0, 0);
    case buttonActionCancel:
        // Likewise no rollback of the host's unit of work.
        if (ReportTransaction(in) != nullptr && PrimaryRows(in) > 0) CancelRetrieveEntry(in);
        return 0;
    case buttonActionPageNext: return PageMessage(in, LXM_SCROLLNEXTPAGE, lxMoveNextPage);
    case buttonActionPagePrior: return PageMessage(in, LXM_SCROLLPRIORPAGE, lxMovePriorPage);
    case buttonActionPageFirst: return workers.ScrollToRow(in, 1);
    // A row number far beyond ordinary reports stands for the last row, so no count is needed
    // here.
    case buttonActionPageLast: return workers.ScrollToRow(in, 99999999);
    case buttonActionSort: return AskAndApply(in, true);
    case buttonActionFilter: return AskAndApply(in, false);
    case buttonActionDeleteRow: {
        if (workers.TabColumnCount(in) <= 0) return -2;
        // In the detail band the clicked row goes: row 4 here is row 5 to the worker, whose result
        // is returned. Elsewhere the current row goes and the result is 0 whatever the worker
        // said.
        if (InDetailBand(in, button)) return workers.DeleteRow(in, row + 1);
        workers.DeleteRow(in, workers.GetCurrentRow(in));
        return 0;
    }
    case buttonActionAppendRow:
        if (workers.TabColumnCount(in) <= 0) return -2;
        // Zero as the row to insert before means append.
        return InsertRowAt(in, 0);
    case buttonActionInsertRow:
        if (workers.TabColumnCount(in) <= 0) return -2;
        // From the detail band the new row goes before the clicked one (row 4 gives 5), otherwise
        // before the current row.
        return InsertRowAt(in, InDetailBand(in, button) ? row + 1 : workers.GetCurrentRow(in));
    case buttonActionUpdate:
        if (workers.TabColumnCount(in) <= 0) return -2;
        return UpdateRows(in);
    case buttonActionSaveRowsAs: return SaveRowsAs(in);
    case buttonActionPrint:
        if (!PrinterAvailable()) return 0;
        return workers.PrintDirect(in, 0, 0);
    case buttonActionPreview:
        if (PrinterAvailable())
            ModifyKeepingSyntaxFlag(in, in->Flag2(lxFlag2PrintPreview) ? u"lorvantine.print.preview=no"
                                                                       : u"lorvantine.print.preview=yes");
        return 0;
    case buttonActionRulers:
        // The rulers belong to the preview, so the request is ignored outside it.
        if (PrinterAvailable() && in->Flag2(lxFlag2PrintPreview))
            ModifyKeepingSyntaxFlag(in, in->Flag2(lxFlag2PreviewRulers) ? u"lorvantine.print.preview.rulers=no"
                                                                        : u"lorvantine.print.preview.rulers=yes");
        return 0;
    case buttonActionQueryMode:
        if (queryMode) {
            ModifyKeepingSyntaxFlag(in, u"lorvantine.querymode=no");
        } else {
            SetRedraw(in, false);
            ModifyKeepingSyntaxFlag(in, u"lorvantine.querymode=yes");
            if (IsLiveInstance(in)) SetRedraw(in, true);
        }
        return 0;
    case buttonActionQuerySort: {
        SetRedraw(in, false);
        // Read before any Modify, since the requests below can change it. In query mode the button
        // toggles the sort; outside it the sort is always turned on, with query mode entered first
        // if the sort flag was already set.
        const bool sorting = in->querySort != 0;
        if (queryMode) {
            ModifyKeepingSyntaxFlag(in, sorting ? u"lorvantine.querysort=no" : u"lorvantine.querysort=yes");
        } else {
            if (sorting) ModifyKeepingSyntaxFlag(in, u"lorvantine.querymode=yes");
            if (IsLiveInstance(in)) ModifyKeepingSyntaxFlag(in, u"lorvantine.querysort=yes");
        }
        if (IsLiveInstance(in)) SetRedraw(in, true);
        return 0;
    }
    case buttonActionQueryClear:
        SetRedraw(in, false);
        // The sort is switched off before the query is cleared, both under one redraw pause.
        ModifyKeepingSyntaxFlag(in, u"lorvantine.querysort=no");
        if (IsLiveInstance(in)) ModifyKeepingSyntaxFlag(in, u"lorvantine.queryclear=yes");
        if (IsLiveInstance(in)) SetRedraw(in, true);
        return 0;
    default: return 0;
    }
}

void RunButtonClick(LXInstance* in, GobDefinition* object, int32_t row) {
    // The kind test is what makes the cast below valid.
    if (in == nullptr || object == nullptr || object->kind != gobButton) return;
    auto* button = static_cast<ButtonDefinition*>(object);
    if ((button->buttonFlags & buttonFlagEnabled) == 0) return;
    int32_t code = 0;
    {
        // The block ends the row scope before any event is raised, so the owner's code does not
        // run inside it.
        EvalRowScope scope(in, row);
        // Evaluated before the clicking event, so a change the owner makes to the action there
        // takes effect from the next click.
        code = EvalAttrLongRaw(in, button->action);
    }
    const bool events = (button->buttonFlags & buttonFlagSuppressEvents) == 0;
    if (events) {
        // Events carry 1-based rows: a click on row 0 is reported as 1.
        SetEventArgs(in, {intptr_t(row) + 1, EventObjectName(in, button)});
        if (NotifyOwner(in, evButtonClicking) != 0 || !IsLiveInstance(in)) return;
    }
    int result = RunButtonActionCode(in, button, code, row);
    // The arguments are set afresh, now with the result in second place, and only if the report
    // outlived its action.
    if (events && IsLiveInstance(in)) {
        SetEventArgs(in, {intptr_t(row) + 1, intptr_t(result), EventObjectName(in, button)});
        NotifyOwner(in, evButtonClicked);
    }
}
