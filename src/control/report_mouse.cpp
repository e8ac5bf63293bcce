// The report window's mouse handlers: the left button's press, release and
// double click, the click events, and the pointer's moves. A press is
// hit-tested for its row and object, offered to the host as the clicked
// event, and then either moves the focus (through the vetoable row change)
// or starts a drag that holds the mouse capture until the release.
#include "control/sizing_drag.h"
#include "paint/item_geometry.h"
#include "control/report_input.h"

#include "control/edit_windows.h"
#include "control/input_state.h"
#include "control/root_forwarders.h"
#include "control/selection_gestures.h"
#include "definition/selection_list.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "core/units.h"
#include "core/window_codes.h"
#include "data/item_edit.h"
#include "definition/band_definition.h"
#include "data/notify.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "objects/blob_objects.h"
#include "objects/column.h"
#include "objects/ole_gob.h"
#include "objects/gob.h"
#include "paint/ctrl_draw_service.h"
#include "paint/edit_style_parts.h"
#include "paint/edit_styles.h"
#include "paint/hit_test.h"
#include "paint/print_manager.h"
#include "paint/report_geometry.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"
#include "styles/grid_interaction.h"
#include "styles/tree.h"
#include "styles/tree_entries.h"

namespace {

bool Previewing(const LXInstance* in) {
    return in->Flag2(lxFlag2PrintPreview);
}

// The margin the last cursor query found under the mouse in print preview
// (0 none): a press there drags it.
int PendingMarginDrag(const LXInstance* in) {
    PrintManager* manager = PreviewManagerOf(in);
    return manager != nullptr ? manager->MarginDragKind() : 0;
}

void Repaint(LXInstance* in) {
    if (in->window == nullptr) return;
    InvalidateRect(in->window, nullptr, TRUE);
    CurrentReportWorkers().UpdateWindow(in);
}

void Capture(LXInstance* in, ReportDrag drag) {
    InputStateOf(in).drag = drag;
    in->SetFlag2(lxState2MouseCaptured, true);
    if (in->window != nullptr) SetCapture(in->window);
}

void ReleaseMouse(LXInstance* in) {
    if (in->Flag2(lxState2MouseCaptured)) {
        in->SetFlag2(lxState2MouseCaptured, false);
        ReleaseCapture();
    }
    if (in->window != nullptr) KillTimer(in->window, lxDragScrollTimerId);
}

// The row of the clicked-row word: 1-based, 0 past the last row.
intptr_t EventRow(LXInstance* in, int32_t clickedRow) {
    return clickedRow > 0 && clickedRow <= PrimaryRowCount(in) ? clickedRow : 0;
}

// The band occurrence, row and object under the point (in print preview
// with sheets side by side, on the sheet under it).
int16_t HitObjectAt(LXInstance* in, int x, int y, ObjectHit* hit) {
    PreviewSheetScope sheet(in, x);
    return HitTestObjectAtPoint(in, x, y, hit);
}

// A header band, the footer, the foreground or the background: bands that
// stay where they are while the rows scroll.
bool FixedBand(const LXInstance* in, const BandDefinition* band) {
    if (band == nullptr) return false;
    if (band == in->footerBand || band == in->foregroundBand || band == in->backgroundBand) return true;
    for (const BandDefinition* b = in->headerBands; b != nullptr; b = b->next)
        if (b == band) return true;
    return false;
}

// The themed look follows the pointer: when the object, row or pane under
// it changed (computed fields do not count), the old hot place and the new
// one are painted again; over radio buttons, the button under the pointer.
void TrackHotItem(LXInstance* in, int x, int y) {
    LXCtrlDrawService* theme = ThemeOf(in);
    if (theme == nullptr || in->window == nullptr) return;
    ObjectHit hit;
    GobDefinition* object = nullptr;
    int32_t row = -1;
    if (HitObjectAt(in, x, y, &hit) == hitObject && hit.object != nullptr && hit.object->kind != gobCompute &&
        hit.row < PrimaryRowCount(in)) {
        object = hit.object;
        row = hit.row;
    }
    const int16_t pane = in->hSplitPosition > 0 && x > in->hSplitPosition ? 1 : 0;
    if (object != theme->hotObject || row != theme->hotRow || pane != theme->hotPane) {
        if (!IsRectEmpty(&theme->hotRect)) InvalidateRect(in->window, &theme->hotRect, TRUE);
        SetRectEmpty(&theme->hotRect);
        theme->hotObject = object;
        theme->hotRow = row;
        theme->hotPane = pane;
        theme->hotIndex = -1;
        if (object != nullptr) {
            RECT place{};
            if (GetObjectRectInRow(in, &place, row, object, pane != 0) != 0) {
                theme->hotRect = place;
            } else if (FixedBand(in, hit.band)) {
                GetBandObjectRect(in, object, &place);
                theme->hotRect = place;
            } else {
                // An object of a row, a group band or the summary that has
                // no item rectangle: its occurrence.
                GetClientRect(in->window, &place);
                theme->hotRect = place;
            }
            if (!IsRectEmpty(&theme->hotRect)) InvalidateRect(in->window, &theme->hotRect, TRUE);
        }
    }
    int16_t index = -1;
    if (object != nullptr && object->kind == gobColumn && in->tableData != nullptr) {
        auto* column = static_cast<const ColumnDefinition*>(object);
        if ((column->editStyle & colStyleMask) == colStyleRadioButtons) {
            const int entries = int(CodeTableEntries(in, column->column).size());
            index = int16_t(RadioEntryAt(theme->hotRect, entries, column->limit, x, y));
        }
    }
    if (index != theme->hotIndex) {
        theme->hotIndex = index;
        if (!IsRectEmpty(&theme->hotRect)) InvalidateRect(in->window, &theme->hotRect, TRUE);
    }
}

// The clicked row and object under the point. A partly shown row below
// the visible ones scrolls in, and y follows the row's move.
void HitRowAndObject(LXInstance* in, int x, int* y) {
    TableData* table = in->tableData;
    int32_t lastShown = 0;  // of the sheet under the point in print preview
    {
        PreviewSheetScope sheet(in, x);
        HitTestRowAndObject(in, x, *y);
        lastShown = table != nullptr ? table->lastVisibleRow : 0;
    }
    if (table == nullptr) return;
    bool ownHeights = in->detailBand != nullptr &&
                      (in->detailBand->autosize != 0 || in->Flag3(lxFlag3ExplicitRowHeights));
    if (in->clickedRow > 0 && ownHeights && in->footerBand != nullptr && in->footerBand->windowTop > 0 &&
        *y >= in->footerBand->windowTop) {
        // Rows of their own heights end where the footer begins.
        in->clickedRow = 0;
        in->clickedObject = nullptr;
        return;
    }
    int32_t row = in->clickedRow - 1;
    if (row < 0 || row <= lastShown) return;
    RECT before{};
    bool had = GetRowRect(in, &before, row) != 0;
    CurrentReportWorkers().ScrollToRow(in, in->clickedRow);
    RECT after{};
    if (had && GetRowRect(in, &after, row) != 0) *y += after.top - before.top;
}

// A press on a tree node's expand box: the node opens or closes unless the
// host refuses. True when the press is done with.
bool ToggleTreeNode(LXInstance* in, int x, int y) {
    LXTree* tree = in->tree != nullptr && in->root != nullptr ? in->root->tree : nullptr;
    int32_t row = 0, level = 0;
    if (tree == nullptr || tree->HitTestExpandBox(x, y, &row, &level) == 0) return false;
    bool collapsed = tree->GetCollapsed(row, level) != 0;
    int done = collapsed ? ExpandTreeNode(in, row + 1, level + 1) : CollapseTreeNode(in, row + 1, level + 1);
    return done == 1;
}

// A click on a node's text selects that node; a click on the current one
// paints its selection again.
void SelectTreeNodeAt(LXInstance* in, int y) {
    LXTree* tree = in->tree != nullptr && in->root != nullptr ? in->root->tree : nullptr;
    if (tree == nullptr) return;
    TreeLevelNode* node = tree->NodeAtY(y);
    if (node == nullptr) return;
    if (node == tree->CurrentNode()) {
        Repaint(in);
    } else {
        SelectTreeNode(in, node->row + 1, node->level + 1, true);
    }
}

// The edit style's own answer to a click on the current item.
void ItemInput(LXInstance* in, const ColumnDefinition* column, int x, int y) {
    switch (column->editStyle & colStyleMask) {
    case colStyleCheckbox: RootCheckBoxInput(in, x, y); break;
    case colStyleRadioButtons: RootRadioButtonsInput(in, x, y); break;
    case colStyleDdlb:
    case colStyleDdlx:
        RootDropDownMouseInput(in, x, y, nullptr, CurrentReportWorkers().GetEditWindow(in));
        break;
    case colStyleEditMask:
        if (EditManager* editors = EditManagerOf(in)) editors->ClickCalendarButton(x, y);
        break;
    default: break;
    }
}

// The focus goes to the editor (the report window without one), and the
// item's edit style takes the click.
void FocusPart(LXInstance* in, const ColumnDefinition* column, int x, int y) {
    HWND editor = CurrentReportWorkers().GetEditWindow(in);
    HWND target = editor != nullptr ? editor : in->window;
    if (target != nullptr && GetFocus() != target) SetFocus(target);
    ItemInput(in, column, x, y);
}

// A press on no editable item: the row changes, or the current edit ends;
// then a drag may start.
void PressOutsideItems(LXInstance* in, int x, int y) {
    TableData* table = in->tableData;
    int32_t row = in->clickedRow - 1;
    if (table != nullptr && table->currentColumn <= 0) {
        bool anyRow = (in->creationStyle & LXS_DROPDOWNCHILD) != 0;
        if (row >= 0 && (row != table->currentRow || anyRow)) MoveFocusToRow(in, row);
    } else if (table != nullptr) {
        AcceptTextCore(in, nullptr);
        RootDropDownMouseInput(in, -1, -1, nullptr, nullptr);
    }
    ResetClickState(in);
    if (GridMouseDown(in, x, y)) {
        InputStateOf(in).drag = ReportDrag::gridColumn;
    } else if (in->Flag2(lxFlag2SelectedMouse) && !Previewing(in)) {
        StartSelection(in, x, y);
        Capture(in, ReportDrag::selection);
    }
}

// A press on an editable item: the editor moves there once the current
// text is accepted.
void PressOnItem(LXInstance* in, ColumnDefinition* column, int x, int y) {
    ReportInputState& state = InputStateOf(in);
    TableData* table = in->tableData;
    in->pressedButton = nullptr;
    state.pressedLook = false;
    int32_t row = in->clickedRow - 1;
    bool current = table->currentColumn == column->column &&
                   table->currentRow == row - (in->rowsPerDetail > 1 ? column->rowInDetail : 0);
    if (!current) {
        state.pendingEditRow = row;
        if (AcceptTextCore(in, nullptr) == 0) return;  // the text was refused: the focus stays
        if (ColumnDefinition* old = CurrentColumnObject(in)) {
            RECT r{};
            if (GetObjectRectInRow(in, &r, table->currentRow, old, false) != 0 && in->window != nullptr) {
                RECT grown{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
                InvalidateRect(in->window, &grown, TRUE);
            }
        }
        bool moved = MoveFocusToItem(in, row, column);
        state.pendingEditRow = -1;
        if (!moved) return;
    }
    FocusPart(in, column, x, y);
}

// The dropped margin becomes the report's (Modify, then the margin event);
// the drag line goes with the repaint.
void EndPreviewMarginDrag(LXInstance* in, int x, int y) {
    if (PrintManager* manager = PreviewManagerOf(in)) manager->EndMarginDrag(x, y);
    if (IsLiveInstance(in)) Repaint(in);
}

}  // namespace

LRESULT ReportLeftButtonDown(LXInstance* in, int x, int y, WPARAM) {
    ReportInputState& state = InputStateOf(in);
    state.pressTime = GetMessageTime();
    if (ToggleTreeNode(in, x, y)) return 0;

    HitRowAndObject(in, x, &y);
    const bool clickEvent = IsEventEnabled(in, evClicked);
    intptr_t eventRow = EventRow(in, in->clickedRow);
    intptr_t name = 0;
    bool buttonPressed = false;  // this press is on a button (the last one pressed stays for the host)
    if (in->clickedObject == nullptr) {
        ObjectHit hit;
        if (HitObjectAt(in, x, y, &hit) == hitObject) {
            if (hit.object->kind == gobButton) {
                buttonPressed = true;
                in->pressedButton = hit.object;
                in->pressedButtonRow = hit.row;
                state.pressedLook = true;
                Repaint(in);
            }
            if (clickEvent) {
                eventRow = hit.band == in->detailBand && hit.row >= 0 ? hit.row + 1 : 0;
                bool pastRows = hit.row >= PrimaryRowCount(in);
                name = EventObjectName(in, pastRows ? nullptr : hit.object);
            }
        }
    } else if (clickEvent) {
        name = EventObjectName(in, in->clickedObject);
    }
    if (clickEvent) {
        intptr_t text = name;
        SetEventArgs(in, {x, y, eventRow, text});
        if (NotifyOwner(in, evClicked) != 0) return 0;  // the host took the click
    }

    // A row's bottom edge or an object's handle under the pointer: the
    // report is sized by mouse.
    if (!buttonPressed && (in->creationStyle & LXS_PICKLIST) == 0) {
        ReportDrag sizing = BeginSizing(in, x, y);
        if (sizing != ReportDrag::none) {
            Capture(in, sizing);
            return 0;
        }
    }

    const bool marginDrag = PendingMarginDrag(in) != 0;
    if (!buttonPressed && !marginDrag && in->gridColumns != nullptr && in->clickedRow > 0 &&
        in->clickedRow <= PrimaryRowCount(in) &&
        GridColumnAtPoint(in, in->clickedRow - 1, x, y) == nullptr) {
        return 1;
    }

    auto* column = static_cast<ColumnDefinition*>(in->clickedObject);
    if (Previewing(in) || in->clickedRow <= 0 || !IsEditableItem(in, in->clickedObject, in->clickedRow - 1)) {
        PressOutsideItems(in, x, y);
    } else {
        PressOnItem(in, column, x, y);
    }

    // A press on a margin's marker in print preview drags the margin.
    if (marginDrag && (in->creationStyle & LXS_PICKLIST) == 0 && !in->Flag2(lxState2MouseCaptured) &&
        IsLiveInstance(in)) {
        if (PrintManager* manager = PreviewManagerOf(in)) {
            manager->BeginMarginDrag(x, y);
            Capture(in, ReportDrag::previewMargin);
        }
    }
    // A pick list's current row follows the pointer until the release.
    if ((in->creationStyle & LXS_PICKLIST) != 0 && !in->Flag2(lxState2MouseCaptured)) {
        Capture(in, ReportDrag::pickList);
        if (in->window != nullptr) SetTimer(in->window, lxDragScrollTimerId, lxDragScrollInterval, nullptr);
    }
    SelectTreeNodeAt(in, y);
    return 0;
}

LRESULT ReportLeftButtonUp(LXInstance* in, int x, int y) {
    ReportWorkers& workers = CurrentReportWorkers();
    ReportInputState& state = InputStateOf(in);
    workers.SetReportCursor(in, x, y);
    ObjectHit hit;
    bool onObject = HitObjectAt(in, x, y, &hit) == hitObject;

    if (GobDefinition* button = in->pressedButton) {
        if (onObject && hit.object == button && hit.row == in->pressedButtonRow) {
            if (!Previewing(in) || in->Flag4(lxFlag4PreviewButtons)) {
                state.pressedLook = false;
                workers.RunButtonAction(in, button, in->pressedButtonRow);
                Repaint(in);
            }
        } else if (!onObject || hit.object->kind != gobButton) {
            in->pressedButton = nullptr;
            in->clickedRow = -1;
            state.pressedLook = false;
            Repaint(in);
        }
    }
    state.pressedLook = false;

    LRESULT answer = 0;
    if (IsEventEnabled(in, evLeftButtonUp)) {
        intptr_t row = hit.row >= 0 && hit.row < PrimaryRowCount(in) ? hit.row + 1 : 0;
        intptr_t name = onObject ? EventObjectName(in, hit.object) : 0;
        SetEventArgs(in, {x, y, row, name});
        answer = NotifyOwner(in, evLeftButtonUp);
        if (answer != 0) {
            ReleaseMouse(in);
            state.drag = ReportDrag::none;
            return answer;
        }
    }

    ReportDrag drag = state.drag;
    state.drag = ReportDrag::none;
    if (GridMouseUp(in, x, y)) {
        ReleaseMouse(in);
        return 0;
    }
    if (in->Flag2(lxState2MouseCaptured) || drag != ReportDrag::none) {
        ReleaseMouse(in);
        if (drag == ReportDrag::selection) {
            ExtendSelection(in, x, y);
            EndSelection(in);
        }
        if (drag == ReportDrag::pickList) NotifyOwner(in, evRowSelected);
        if (drag == ReportDrag::previewMargin) EndPreviewMarginDrag(in, x, y);
        if (drag == ReportDrag::rowHeight) EndRowResize(in, y);
        if (drag == ReportDrag::object) EndObjectDrag(in);
        if (!IsLiveInstance(in)) return answer;
        if ((in->creationStyle & LXS_DROPDOWNCHILD) != 0 && (in->creationStyle & LXS_KEEPOPEN) == 0 &&
            in->window != nullptr) {
            ShowWindow(in->window, SW_HIDE);
        }
    }
    return answer;
}

LRESULT ReportLeftDoubleClick(LXInstance* in, int x, int y) {
    {
        // A quick second press on a button presses it again: its release
        // runs the button's action once more.
        int hitY = y;
        HitRowAndObject(in, x, &hitY);
        ObjectHit hit;
        if (in->clickedObject == nullptr && HitObjectAt(in, x, hitY, &hit) == hitObject &&
            hit.object->kind == gobButton)
            return ReportLeftButtonDown(in, x, y, 0);
    }
    HitRowAndObject(in, x, &y);
    GobDefinition* object = in->clickedObject;
    int32_t row = in->clickedRow - 1;
    LRESULT answer = 0;
    if (IsEventEnabled(in, evDoubleClicked)) {
        SetEventArgs(in, {x, y, EventRow(in, in->clickedRow), object != nullptr ? EventObjectName(in, object) : 0});
        answer = NotifyOwner(in, evDoubleClicked);
    }
    if (answer == 0 && !Previewing(in)) {
        // An OLE object under the point is activated, a table blob opens
        // the object of its row (nothing runs here: both end in their
        // sites' codes, with nothing shown).
        if (object != nullptr && object->kind == gobOle)
            ActivateOleGob(in, static_cast<OleGobDefinition*>(object), ObjectRect(in, object, 0));
        // Outside the rows' objects, an OLE object of the foreground or
        // background band (the OLE style's object fills the background).
        if (object == nullptr) {
            if (OleGobDefinition* band = HitTestBandOleObject(in, x, y)) {
                RECT rc{};
                GetBandObjectRect(in, band, &rc);
                ActivateOleGob(in, band, rc);
            }
        }
        if (object != nullptr && object->kind == gobTableBlob && row >= 0)
            OpenTableBlobCell(in, static_cast<TableBlobDefinition*>(object), row, 0);
        ColumnDefinition* current = CurrentColumnObject(in);
        TableData* table = in->tableData;
        if (current != nullptr && object == current && table != nullptr &&
            row - (in->rowsPerDetail > 1 ? current->rowInDetail : 0) == table->currentRow) {
            ItemInput(in, current, x, y);
        }
    }
    ResetClickState(in);
    return 0;
}

LRESULT RaiseReportClickEvent(LXInstance* in, uint16_t code, int x, int y) {
    {
        PreviewSheetScope sheet(in, x);
        HitTestRowAndObject(in, x, y);
    }
    intptr_t name = in->clickedObject != nullptr ? EventObjectName(in, in->clickedObject) : 0;
    SetEventArgs(in, {x, y, EventRow(in, in->clickedRow), name});
    LRESULT answer = NotifyOwner(in, code);
    ResetClickState(in);
    return answer;
}

LRESULT ReportMouseMove(LXInstance* in, int x, int y, WPARAM keys) {
    ReportInputState& state = InputStateOf(in);
    const bool buttonDown = (keys & MK_LBUTTON) != 0;
    // The button came up where the window did not see it: the grid ends
    // its drag where it was, every other drag is dropped.
    if (!buttonDown && state.drag != ReportDrag::none && state.drag != ReportDrag::gridColumn) {
        ReleaseMouse(in);
        if (state.drag == ReportDrag::selection) ResetSelectionList(in);
        if (state.drag == ReportDrag::rowHeight || state.drag == ReportDrag::object) CancelSizing(in);
        state.drag = ReportDrag::none;
        if (in->window != nullptr) InvalidateRect(in->window, nullptr, TRUE);
    }

    LRESULT result = 0;
    if (IsEventEnabled(in, evMouseMove)) {
        result = RaiseReportClickEvent(in, evMouseMove, x, y);
    } else {
        ResetClickState(in);
    }
    TrackHotItem(in, x, y);

    if (GobDefinition* button = in->pressedButton) {
        ObjectHit hit;
        bool over = buttonDown && HitObjectAt(in, x, y, &hit) == hitObject && hit.object == button &&
                    hit.row == in->pressedButtonRow;
        if (over != state.pressedLook) {
            state.pressedLook = over;
            Repaint(in);
        }
    }

    if (GridMouseMove(in, x, y, buttonDown)) {
        if (!buttonDown) {
            ReleaseMouse(in);
            state.drag = ReportDrag::none;
        }
        return result;
    }
    switch (state.drag) {
    case ReportDrag::selection: ExtendSelection(in, x, y); break;
    case ReportDrag::rowHeight: TrackRowResize(in, y); break;
    case ReportDrag::object: TrackObjectDrag(in, x, y); break;
    case ReportDrag::previewMargin:
        if (PrintManager* manager = PreviewManagerOf(in)) {
            if (HDC dc = in->window != nullptr ? GetDC(in->window) : nullptr) {
                manager->TrackMarginDrag(dc, x, y, in->clientWidth, in->clientHeight);
                ReleaseDC(in->window, dc);
            }
        }
        break;
    case ReportDrag::pickList: {
        int32_t row = FindRowAtY(in, y - ObjectYToWindow(in, in->detailBand, 0, false));
        if (row >= 0 && row < PrimaryRowCount(in) && MoveFocusToRow(in, row)) {
            CurrentReportWorkers().ScrollToRow(in, row + 1);
        }
        break;
    }
    default: break;
    }
    return result;
}
