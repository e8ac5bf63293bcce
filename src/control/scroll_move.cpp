// Moves of the current row and column: ScrollManager::Move and the
// messages and keys that reduce to one of its actions. A move accepts the
// pending edit, lets the host refuse the row change (0x802), skips items
// that cannot take the focus, scrolls the target into view and raises the
// focus events (0x800, 0x700).
#include <algorithm>

#include "control/report_input.h"
#include "paint/item_geometry.h"
#include "control/report_window.h"
#include "control/scroll_manager.h"
#include "control/scroll_rows.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/eval_row_scope.h"
#include "data/item_edit.h"
#include "data/notify.h"
#include "data/retrieve.h"
#include "data/row_geometry.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/winconst.h"

namespace {


// Turns keys and move messages into a change of the current row and column. OnNavigationKey and
// OnMoveMessage choose one of these actions, and Move carries it out. Move first picks a target
// without changing anything, has the pending edit accepted, passes over items that cannot take the
// focus and asks the host about a new row. After that it changes the current row and column,
// scrolls through ScrollContent and raises the focus events. Each of these steps can run host code
// that destroys the report, which is why the instance is tested again before it is used further.
enum MoveAction : int {
    movePriorRow = 1,
    moveNextRow = 2,
    movePreviousColumn = 3,
    moveNextColumn = 4,
    moveFirstColumn = 5,
    moveFirstRow = 6,
    moveLastColumn = 7,
    moveLastRow = 8,
    movePriorPage = 9,
    moveNextPage = 10,
    moveToRow = 11,
    moveToColumnId = 12,
};

// Rows fetched while a retrieve as needed has more, until row exists.
int32_t FetchUntil(LXInstance* in, int32_t row) {
    // Row is 0-based and the table data must exist. The loop ends when the row is there, when a
    // fetch answers 0 or when a fetch adds no rows; the last test prevents an endless loop. The
    // answer is the new row count, which may still be too small, so callers compare again.
    int32_t count = ScrollRowCount(in);
    while (row >= count && in->tableData->retrieveAsNeeded != 0 && FetchMoreRows(in, 0) != 0) {
        int32_t now = ScrollRowCount(in);
        if (now == count) break;
        count = now;
    }
    return count;
}

}  // namespace

int ScrollManager::Move(int action, int argument) {
    LXInstance* in = instance;
    TableData* table = in->tableData;
    // Paging through the print preview is the preview's own.
    if (in->Flag2(lxFlag2PrintPreview)) return ScrollPreview(action, argument);
    int32_t count = ScrollRowCount(in);
    if (table == nullptr || count == 0) return 1;
    if (action == moveToRow && rowMoveRunning) {
        // Sent from an event of the row move that is running: it already
        // shows its row.
        rowMoveRunning = false;
        return 0;
    }
    // With rows side by side, the row above or below is across rows away in the count.
    const int32_t across = std::max<int32_t>(RowsAcrossOf(in), 1);
    const int32_t area = RowAreaHeight();
    const int32_t pos = in->vScrollPosition;
    const int32_t current = table->currentRow;
    const int c = CurrentTabIndex(in);
    const int tabs = TabCount(table);
    // Without a current row the target is worked out from row 0, while current stays negative and
    // so still counts as a row change below.
    int32_t row = current < 0 ? 0 : current;
    int column = c;
    bool edge = false;
    bool pageMove = false;  // the target row comes to the top
    switch (action) {
    case movePriorRow:
        rowMoveRunning = true;
        // A move is at the edge when a whole line is not available: with three rows across, row 2
        // has no row above it, because 2 - 3 is below 0.
        if (row - across < 0) edge = true;
        else row -= across;
        break;
    case moveNextRow:
        rowMoveRunning = true;
        // The missing rows are fetched before the edge is tested; otherwise a partly retrieved
        // report would seem to end at its last fetched row.
        count = FetchUntil(in, row + across);
        if (row + across >= count) edge = true;
        else row += across;
        break;
    // Before the first item the move goes on to the last item of the line above, and it is at the
    // edge when there is no such line.
    case movePreviousColumn:
        // Without a current item the report is entered at its last item.
        if (c < 0 && tabs > 0) column = tabs - 1;
        else if (c < 0) edge = true;
        else if (c > 0) column = c - 1;
        else if (row - across >= 0) row -= across, column = tabs - 1;
        else edge = true;
        break;
    case moveNextColumn:
        // Without a current item the report is entered at its first item.
        if (c < 0) {
            if (tabs > 0) column = 0;
            else edge = true;
        } else if (c + 1 < tabs) {
            column = c + 1;
        } else {
            // Past the last item the move wraps to the first item of the next line. More rows are
            // fetched just in this case, not for a step within the row.
            count = FetchUntil(in, row + across);
            if (row + across < count) row += across, column = 0;
            else edge = true;
        }
        break;
    case moveFirstColumn: column = tabs > 0 ? 0 : -1; break;
    // A column of -1 means there is no item to focus. The row still changes and the steps for the
    // item are left out.
    case moveFirstRow: row = 0, column = tabs > 0 ? 0 : -1; break;
    case moveLastColumn: column = tabs - 1; break;
    // This is the last row fetched so far; no further rows are retrieved for it.
    case moveLastRow: row = count - 1, column = tabs - 1; break;
    case movePriorPage:
        rowMoveRunning = true;
        pageMove = true;
        // Less than one area from the top, the target is row 0. Otherwise it is the row one area
        // higher, and a search without a result also ends at row 0.
        row = pos < area ? 0 : std::max<int32_t>(FindRowAtY(in, pos - area), 0);
        // The target lies at least one row above the first visible one, so a row taller than the
        // area cannot hold the page move in place.
        if (current > 0 && table->firstVisibleRow > 0) row = std::min(row, table->firstVisibleRow - 1);
        break;
    case moveNextPage: {
        rowMoveRunning = true;
        pageMove = true;
        // The search can run past the rows fetched so far. In that case more rows are fetched
        // first, and the target is held to the last row if they do not reach that far.
        int32_t at = FindRowAtYBinary(in, pos + area - 1);
        count = FetchUntil(in, at);
        row = std::min(at, count - 1);
        break;
    }
    case moveToRow:
        // The argument is 1-based. A number past the end goes to the last row, and one below 1
        // goes to the first.
        count = FetchUntil(in, argument - 1);
        row = std::clamp<int32_t>(argument - 1, 0, count - 1);
        // Goes back to the first row of its line: with four rows across, argument 6 is row 5, and
        // 5 less 5 % 4 gives row 4.
        row -= row % across;
        break;
    case moveToColumnId: {
        // Looks up the tab position of a column number. An unknown column or one without a tab
        // stop ends the move here with 0, before the pending edit is touched.
        column = -1;
        for (int i = 0; i < tabs; ++i) {
            const ColumnDefinition* object = TabColumn(table, i);
            if (object != nullptr && object->column == argument) {
                column = object->tabSequence == colNoTabStop ? -1 : i;
                break;
            }
        }
        if (column < 0) return 0;
        break;
    }
    default:
        // Alt and Ctrl moves (13-18) choose no target: the current item is
        // only scrolled into view.
        row = current < 0 ? 0 : current;
        column = c;
        break;
    }
    row = std::clamp<int32_t>(row, 0, count - 1);

    // The pending edit is accepted first; a refused text keeps everything.
    if ((row != current || column != c || edge) && current >= 0) {
        if (AcceptTextCore(in, nullptr) == 0) {
            rowMoveRunning = false;
            if (!IsLiveInstance(in)) return 0;
            // After a refusal the focus goes back to the editor, or to the report window when no
            // editor is open, so the user can correct the text.
            HWND editor = CurrentReportWorkers().GetEditWindow(in);
            SetFocus(editor != nullptr ? editor : in->window);
            return 0;
        }
        if (!IsLiveInstance(in)) return 0;
        // Accepting the text can run code that changes the tab order. If the chosen column is no
        // longer there, the whole move is worked out again from the original action.
        if (column >= TabCount(table)) return Move(action, argument);
    }
    if (edge) {
        // The edge is answered after the edit was accepted, so the host hears of it with the
        // item's value already stored.
        rowMoveRunning = false;
        return 1;
    }

    // Items that cannot take the focus are passed over in the move's
    // direction.
    if (column >= 0 && TabColumn(table, column) != nullptr) {
        // An item may lie some rows below the start of a multi-row detail. Whether it can take the
        // focus is asked for the row it really lies in, with a negative offset read as 0.
        auto offsetRow = [&](int index) { return row + std::max<int32_t>(TabColumn(table, index)->rowInDetail, 0); };
        auto ok = [&](int index) {
            return TabColumn(table, index) != nullptr && IsFocusableItem(in, TabColumn(table, index), offsetRow(index));
        };
        if (!ok(column)) {
            if (action == movePreviousColumn || action == moveNextColumn) {
                // A column move goes on item by item and crosses into the next or previous line
                // when the row has no more. Running out of rows answers 1, so Tab then leaves the
                // report.
                const int step = action == moveNextColumn ? 1 : -1;
                for (;;) {
                    column += step;
                    if (column < 0 || column >= tabs) {
                        row += step * across;
                        column = step > 0 ? 0 : tabs - 1;
                        if (row < 0 || row >= count) {
                            rowMoveRunning = false;
                            return 1;
                        }
                    }
                    if (ok(column)) break;
                }
            } else if (action == movePriorRow || action == moveNextRow) {
                // A row move keeps its column and looks for the next line where that item can be
                // focused. If there is none, nothing is moved and the answer is 0, not 1, so the
                // host gets no past-the-edge event.
                const int step = action == moveNextRow ? across : -across;
                do {
                    row += step;
                    if (row < 0 || row >= count) {
                        rowMoveRunning = false;
                        return 0;
                    }
                } while (!ok(column));
            } else {
                // The remaining actions search within the target row, backwards for the last
                // column or last row and forwards otherwise. If no item qualifies, the old column
                // is kept while the row may still change.
                const int step = action == moveLastColumn || action == moveLastRow ? -1 : 1;
                int found = -1;
                for (int i = column; i >= 0 && i < tabs; i += step) {
                    if (ok(i)) {
                        found = i;
                        break;
                    }
                }
                column = found >= 0 ? found : c;
            }
        }
    }

    // The row and column change; the host may refuse the row.
    const ColumnDefinition* target = TabColumn(table, column);
    const bool rowChanged = row != current;
    const bool columnChanged = target != nullptr && target->column != table->currentColumn;
    if (rowChanged) {
        // The host is asked before anything is changed, so a refusal leaves the current row and
        // column as they were. The edit accepted above stays accepted.
        if (NotifyRowFocusChanging(in, current, row) == 0) {
            rowMoveRunning = false;
            return 0;
        }
        if (!IsLiveInstance(in)) return 0;
        ChangeCurrentRow(in, row, current, false);
        if (!IsLiveInstance(in)) return 0;
    }
    if (target != nullptr) {
        // Set after the row change and before scrolling and showing the editor, which have to find
        // the new item.
        table->currentColumn = target->column;
        table->editObject = const_cast<ColumnDefinition*>(target);
    }

    // The target comes into view.
    const int32_t itemRow = row + (target != nullptr ? std::max<int32_t>(target->rowInDetail, 0) : 0);
    const int32_t top = ScrollRowY(in, itemRow);
    const int32_t bottom = top + ScrollRowHeight(in, itemRow);
    // A row below the area is brought just into view: with position 0 and an area of 100, a row
    // from 90 to 120 needs 20. For a row taller than the area, from 200 to 350, the smaller of 200
    // and 250 is taken, so its top is shown and not its end.
    int32_t newV = pos;
    // Moving up, the headers of the groups the row begins come into view
    // with it.
    if (action == moveFirstRow) newV = 0;
    else if (pageMove) newV = ScrollRowBlockTop(in, itemRow);
    else if (top < pos) newV = ScrollRowBlockTop(in, itemRow);
    else if (bottom > pos + area) newV = std::min(top, bottom - area);
    newV = std::clamp<int32_t>(newV, 0, vMaximum);
    if (newV != pos) ScrollContent(in->hScrollPosition, newV, 0, newV - pos, 1);
    // The item's rectangle is read after the vertical move, so it belongs to the final position of
    // the row.
    if (target != nullptr) {
        RECT r{};
        if (GetObjectRectInRow(in, &r, itemRow, target, false) != 0) {
            // One more pixel on each side is brought into view in grid-like styles.
            if (in->IsGridLikeStyle()) r.left -= 1, r.right += 1;
            // With a pane of 400, an item from 380 to 460 scrolls by 60. One from 50 to 600
            // scrolls by 50 and not 200, so its left edge stays visible even though it does not
            // fit.
            int32_t h = in->hScrollPosition, dx = 0;
            if (r.left < 0) dx = r.left;
            else if (r.right > paneWidth) dx = std::min<int32_t>(r.right - paneWidth, r.left);
            int32_t newH = std::clamp<int32_t>(h + dx, 0, hMaximum);
            if (newH != h) ScrollContent(newH, in->vScrollPosition, newH - h, 0, 1);
        }
    }
    // The editor is shown after both scrolls, when the item has reached its final place.
    if (rowChanged || columnChanged) CurrentReportWorkers().ShowEditControl(in);
    if (in->window != nullptr && !in->Flag2(lxFlag2RedrawOff)) InvalidateRect(in->window, nullptr, FALSE);

    // The focus events.
    if (rowChanged && IsEventEnabled(in, evRowFocusChanged) && !in->rowFocusChangedRunning) {
        in->rowFocusChangedRunning = true;
        SetEventArgs(in, {intptr_t(table->currentRow + 1)});
        NotifyOwner(in, evRowFocusChanged);
        if (!IsLiveInstance(in)) return 0;
        in->rowFocusChangedRunning = false;
    }
    // Rich text reports no item focus change. The other styles raise it after the row event, and
    // also when just the column changed.
    if ((rowChanged || columnChanged) && target != nullptr && in->presentationStyle != lxStyleRichText) {
        NotifyItemFocusChanged(in);
        if (!IsLiveInstance(in)) return 0;
    }
    // Cleared as the very last step, so that a move to a row sent from one of the events above
    // still finds the flag set and is ignored.
    rowMoveRunning = false;
    return 0;
}

int ScrollManager::OnMoveMessage(UINT message, int argument) {
    int action = 0;
    switch (message) {
    case LXM_SCROLLTOROW: action = moveToRow; break;
    case LXM_SCROLLNEXTROW: action = moveNextRow; break;
    case LXM_SCROLLPRIORROW: action = movePriorRow; break;
    case LXM_SCROLLNEXTPAGE: action = moveNextPage; break;
    case LXM_SCROLLPRIORPAGE: action = movePriorPage; break;
    case LXM_MOVEFIRSTROW: action = moveFirstRow; break;
    case LXM_MOVEFIRSTCOLUMN: action = moveFirstColumn; break;
    case LXM_MOVELASTROW: action = moveLastRow; break;
    case LXM_MOVELASTCOLUMN: action = moveLastColumn; break;
    case LXM_SETCOLUMN: action = moveToColumnId; break;
    // A message that is not a move changes nothing and just answers the first visible row.
    default: return FirstVisibleRow();
    }
    LXInstance* in = instance;
    // The result of the move is not passed on; the sender learns from the first visible row
    // whether the view changed. The report may be gone after the move, in which case the answer is
    // 0.
    Move(action, argument);
    return IsLiveInstance(in) ? FirstVisibleRow() : 0;
}

LRESULT ScrollManager::OnNavigationKey(WPARAM key, bool shift, bool ctrl, bool alt) {
    LXInstance* in = instance;
    // Shift, Ctrl and Alt count here when held alone. A combination such as Ctrl+Shift falls
    // through to the plain meaning of the key.
    const bool ctrlOnly = ctrl && !shift && !alt;
    const bool altOnly = alt && !shift && !ctrl;
    const bool shiftOnly = shift && !ctrl && !alt;
    const bool pickList = (in->creationStyle & LXS_PICKLIST) != 0;
    auto raise = [&](uint16_t code) {
        if (IsLiveInstance(in) && IsEventEnabled(in, code)) NotifyOwner(in, code);
    };
    // A pick list tells the host when its current row changed (0x801).
    auto pickMove = [&](int action) {
        // The row is compared before and after, because Move also answers 0 when the edit check or
        // the host refused the change.
        int32_t before = in->tableData != nullptr ? in->tableData->currentRow : -1;
        int result = Move(action, 0);
        if (IsLiveInstance(in) && in->tableData != nullptr && in->tableData->currentRow != before) {
            raise(evRowSelected);
        }
        return result;
    };
    switch (key) {
    case VK_TAB: {
        const bool back = shiftOnly;
        const bool empty = ScrollRowCount(in) == 0;
        // Tab past the last item, Shift+Tab before the first, or an empty report lets the focus
        // leave. The host is told in which direction, and the 1 tells the caller that the key was
        // not used up here.
        if (Move(back ? movePreviousColumn : moveNextColumn, 0) != 0 || empty) {
            raise(back ? evNavigatePastStart : evNavigatePastEnd);
            return 1;
        }
        return 0;
    }
    case VK_RETURN:
        if (shiftOnly) {
            if (Move(movePriorRow, 0) != 0) raise(evNavigatePastTop);
        } else if (Move(moveNextRow, 0) != 0) {
            raise(evNavigatePastBottom);
        }
        return 0;
    // With Ctrl the action is 17 or 18, which chooses no new target in Move; the current item is
    // scrolled into view.
    case VK_PRIOR: Move(ctrlOnly ? 17 : movePriorPage, 0); return 0;
    case VK_NEXT: Move(ctrlOnly ? 18 : moveNextPage, 0); return 0;
    case VK_END:
        if (ctrlOnly) Move(moveLastRow, 0);
        else if (pickList) pickMove(moveLastRow);
        else Move(moveLastColumn, 0);
        return 0;
    case VK_HOME:
        if (ctrlOnly) Move(moveFirstRow, 0);
        else if (pickList) pickMove(moveFirstRow);
        else Move(moveFirstColumn, 0);
        return 0;
    case VK_UP:
    case VK_DOWN: {
        const bool up = key == VK_UP;
        if (altOnly) {
            Move(up ? 13 : 14, 0);
            return 0;
        }
        // The row is noted before the move, since a pick list reports a selection when the row has
        // really changed. At an edge the past-the-edge event is raised instead.
        int32_t before = in->tableData != nullptr ? in->tableData->currentRow : -1;
        if (Move(up ? movePriorRow : moveNextRow, 0) != 0) raise(up ? evNavigatePastTop : evNavigatePastBottom);
        if (pickList && IsLiveInstance(in) && in->tableData != nullptr && in->tableData->currentRow != before) {
            raise(evRowSelected);
        }
        return 0;
    }
    case VK_LEFT:
    case VK_RIGHT:
        if (altOnly) {
            Move(key == VK_LEFT ? 15 : 16, 0);
            return 0;
        }
        if (in->window != nullptr) {
            // Plain arrow keys scroll the report sideways and leave the current item as it is. The
            // message names no bar, which OnHScroll takes as the left pane.
            SendMessageW(in->window, WM_HSCROLL, key == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT, 0);
            if (IsLiveInstance(in)) InvalidateRect(in->window, nullptr, FALSE);
        }
        return 0;
    default: return 0;
    }
}
