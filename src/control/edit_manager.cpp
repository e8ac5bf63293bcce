// The edit manager: which item is being edited and where its editor is. It
// moves the current item with the row and item focus events (searching on
// for an item that takes the focus), accepts the pending text before a
// move and stays when the text is refused, loads the new item's text,
// places and shows the editor after the report window was painted (with
// the popup heights of the drop-down styles), hides it off the window, and
// keeps the focus frame of the current item.
#include <algorithm>

#include "control/edit_windows.h"
#include "paint/item_geometry.h"
#include "control/report_input.h"
#include "control/report_window.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "data/buffer.h"
#include "data/current_item.h"
#include "data/eval_row_scope.h"
#include "data/item_edit.h"
#include "data/item_store.h"
#include "data/notify.h"
#include "data/row_geometry.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "definition/report_walk.h"
#include "control/dropdown_helper.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "paint/edit_style_parts.h"
#include "paint/edit_styles.h"
#include "paint/gdi_cache.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/mask_edit.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// The value of lastRect while no placement is remembered. No placed item has it, so the next
// Position places the editor again; Hide tests its left of -1. Its width and height are zero, so
// it also meets no other rectangle.
constexpr RECT kNoRect{-1, -1, -1, -1};
constexpr int kMaxListLines = 8;
// The codes PlaceDropDownPopup passes on to ShowPopup. It also acts on them itself: closing ends
// the toggling state, opening may scroll the child report to its value.
constexpr int kOpenPopup = 64;
constexpr int kClosePopup = 128;
// The same bit as kMaskSpin below: what it means depends on the edit style, so the style has to be
// checked before the bit is read.
constexpr uint32_t kAutoSelect = 0x20000000u;     // edit, ink edit
constexpr int kCriteriaLimit = 256;               // characters of a criteria text typed for a column
constexpr uint32_t kMaskSpin = 0x20000000u;        // edit mask
constexpr uint32_t kMaskCalendar = 0x2000000u;

// A missing column has style 0, so callers can compare the result without a null check of their
// own.
uint32_t StyleOf(const ColumnDefinition* column) {
    return column != nullptr ? column->editStyle & colStyleMask : 0;
}

bool IsDropDown(const ColumnDefinition* column) {
    const uint32_t style = StyleOf(column);
    return style == colStyleDdlb || style == colStyleDdlx;
}

// The row of a column's item: the row plus its row in the detail.
int32_t ItemRow(int32_t row, const ColumnDefinition* column) {
    // A column in the third line of a detail of several rows (rowInDetail 2) has its item for row
    // 4 in row 6. A missing column or a negative rowInDetail adds nothing.
    return row + (column != nullptr ? std::max<int32_t>(column->rowInDetail, 0) : 0);
}

// An empty rectangle meets nothing, since IntersectRect fails for it. Position relies on this to
// hide the editor of an item that cannot be placed.
bool Meets(const RECT& a, const RECT& b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) != FALSE;
}

// The popup of a slot: the list window of a drop-down list, the child
// report's window of a drop-down report.
HWND PopupOf(const EditSlot* slot) {
    // A slot can keep the pointer of a child report, so the child is checked to be live before its
    // window is read. The list window wins when both are there; the result may be null.
    if (slot == nullptr) return nullptr;
    if (slot->listWindow != nullptr) return slot->listWindow;
    return slot->dropDownChild != nullptr && IsLiveInstance(slot->dropDownChild) ? slot->dropDownChild->window : nullptr;
}

void InvalidateGrown(LXInstance* in, const RECT& r, BOOL erase) {
    if (in->window == nullptr) return;
    RECT grown{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    InvalidateRect(in->window, &grown, erase);
}

}  // namespace

// The text direction and the child report come from the instance's current column, not from the
// popup. A popup therefore has to be closed before the current item moves on, as Show does.
void PlaceDropDownPopup(LXInstance* instance, HWND popup, HWND editor, int code) {
    if (instance == nullptr || instance->root == nullptr || instance->root->dropDownStyle == nullptr) return;
    const ColumnDefinition* column = CurrentColumnObject(instance);
    const bool rtl = column != nullptr && (column->flags & gobFlagRightToLeft) != 0;
    if (code == kClosePopup) {
        if (EditManager* editors = EditManagerOf(instance)) editors->toggling = false;
    }
    // Taken before ShowPopup so that only a change from hidden to visible counts as opening.
    // Position sends the open code again for a list that is shown all the time; without this test,
    // each placement would scroll its child back to the value.
    const bool wasShown = IsWindowVisible(popup) != FALSE;
    instance->root->dropDownStyle->ShowPopup(popup, editor, code, rtl);
    // The child report was scrolled to the value while its popup had no
    // size yet: once open it shows the value's row.
    if (code == kOpenPopup && !wasShown && IsWindowVisible(popup)) {
        LXInstance* child = DropDownChildOf(instance, column);
        // The popup can also be a list window, which has no child row to reveal; the comparison
        // makes sure that the window opened is the child's own.
        if (child != nullptr && child->window == popup) RevealDropDownValue(child);
    }
}

// Null for slot -1, which stands both for no editor and for a query-mode editor that belongs to no
// slot. The pointer leads into slots, so it must not be kept while slots changes.
EditSlot* EditManager::CurrentSlot() {
    return currentSlot >= 0 && currentSlot < int(slots.size()) ? &slots[size_t(currentSlot)] : nullptr;
}

namespace {

// Hidden, and moved by minus its size so that no click can reach it.
void HideEditorWindow(HWND editor) {
    // With SWP_NOSIZE only the position changes: an editor of 120 by 20 goes to (-120, -20), just
    // outside the upper left corner of its parent.
    RECT client{};
    GetClientRect(editor, &client);
    ShowWindow(editor, SW_HIDE);
    SetWindowPos(editor, nullptr, -client.right, -client.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The order matters: Hide still needs lastRect to repaint the place the editor covered, so it is
// forgotten afterwards. If it were kept, Position would find the rectangle unchanged and return
// without showing the editor again.
void EditManager::HideAndForget() {
    hidden = true;
    Hide();
    lastRect = kNoRect;
}

// Fonts are created once per column and kept in fonts_ under the column's address. The handle
// belongs to that cache, so callers must not delete it, and a later change to the column's font is
// not seen while the entry stands. Null when the column has no font.
HFONT EditManager::FontOf(const ColumnDefinition* column) {
    if (column == nullptr || column->font == nullptr) return nullptr;
    auto it = fonts_.find(column);
    if (it != fonts_.end()) return it->second;
    LOGFONTW logFont{};
    BuildFontRecord(instance, column->font, &logFont, nullptr);
    HFONT font = CreateFontIndirectW(&logFont);
    fonts_[column] = font;
    return font;
}

// The height of one line, ascent plus descent, in the column's font; 0 without a font. The old
// font is selected back before the device context is released, as it must not go back holding the
// cached font.
int EditManager::TextHeight(const ColumnDefinition* column) {
    HFONT font = FontOf(column);
    if (font == nullptr) return 0;
    HDC dc = GetDC(instance->window);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(instance->window, dc);
    return tm.tmHeight;
}

int EditManager::SlotIndexOf(const ColumnDefinition* column) {
    auto it = slotOfColumn.find(column);
    return it != slotOfColumn.end() ? it->second : -1;
}

// The query-mode editor that replaces the column's own: the static face in the sort row, the query
// edit for protected columns, for those whose criteria override their edit style and for masks.
// Null lets EditorOf fall back to the column's slot. The sort row is tested first, so it wins for
// a masked or protected column too.
HWND EditManager::QueryEditorOf(const ColumnDefinition* column) {
    LXInstance* in = instance;
    if (column == nullptr || in->window == nullptr || !in->Flag2(lxFlag2QueryMode)) return nullptr;
    HWND editor = nullptr;
    if (GetObjectRowStatusFlags(in, column) == columnStatusSortRow) {
        editor = in->queryStaticWindow;
    } else if (IsObjectProtected(in, column) != 0 || (column->columnFlags & colFlagCriteriaOverrideEdit) != 0 ||
               StyleOf(column) == colStyleEditMask) {
        // A mask has no place for the operators and connectors of criteria.
        editor = in->queryEditWindow;
    }
    if (editor == nullptr || !IsWindow(editor)) return nullptr;
    // Its keys go to the report as an in-place editor's do.
    if (GetPropW(editor, u"lxedit") == nullptr) SubclassQueryEditor(editor);
    return editor;
}

// A window together with slot -1 means a query-mode editor, and Position recognises one by exactly
// this pair. Slot -1 without a window means that the column has no editor.
HWND EditManager::EditorOf(const ColumnDefinition* column, int* slot) {
    if (HWND query = QueryEditorOf(column)) {
        *slot = -1;
        return query;
    }
    *slot = SlotIndexOf(column);
    EditSlot* s = *slot >= 0 && *slot < int(slots.size()) ? &slots[size_t(*slot)] : nullptr;
    return s != nullptr ? s->editWindow : nullptr;
}

// Brings currentSlot and currentEditor into line with the current column, which other code may
// have changed since the last call. Without a current column the slot stays as it is and only its
// window is read again.
void EditManager::SyncCurrentSlot() {
    HWND editor = currentEditor;
    if (const ColumnDefinition* column = CurrentColumnObject(instance)) {
        editor = EditorOf(column, &currentSlot);
    } else {
        EditSlot* slot = CurrentSlot();
        editor = slot != nullptr ? slot->editWindow : nullptr;
    }
    if (slots.empty()) currentSlot = -1;
    // A window destroyed meanwhile is dropped here, so that no message goes to a dead handle and
    // the next placement starts afresh.
    if (editor != nullptr && !IsWindow(editor)) {
        currentSlot = -1;
        editor = nullptr;
        lastRect = kNoRect;
    }
    if (editor != currentEditor) {
        // The editor of the item left goes out of sight with it, whoever
        // changed the current item, also while the report's redraw is off
        // (the report window then counts as hidden, its children with it).
        if (currentEditor != nullptr && IsWindow(currentEditor) &&
            (GetWindowLongW(currentEditor, GWL_STYLE) & WS_VISIBLE) != 0) {
            HideEditorWindow(currentEditor);
            hidden = true;
        }
        lastRect = kNoRect;
    }
    currentEditor = editor;
}

// Makes an item current in this order: close the old popup, search for an item that takes the
// focus, ask the host about the row, write the new current item, then load its text. The editor is
// only prepared here; Position puts it in place and shows it. oldRow -1 means that the row left is
// taken from the current item. Returns 0 except for a windowless report whose new row lies outside
// the visible rows, which gives -1.
int EditManager::Show(int32_t row, int position, bool changeRow, bool notify, int32_t oldRow) {
    LXInstance* in = instance;
    TableData* table = in->tableData;
    if (table == nullptr) return 0;
    SyncCurrentSlot();
    const bool windowless = in->window == nullptr;
    if (!windowless && (in->Flag3(lxFlag3NestedInstance) || in->presentationStyle == lxStyleRichText)) return 0;
    // A result of 0 stops the move before anything of the current item has changed. The selection
    // shrinks to a caret at its start and the editor is hidden.
    if (!windowless && CurrentReportWorkers().DeactivateInPlace(in) == 0) {
        if (currentEditor != nullptr) {
            DWORD start = 0;
            SendMessageW(currentEditor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
            SendMessageW(currentEditor, EM_SETSEL, start, start);
            SendMessageW(currentEditor, EM_SCROLLCARET, 0, 0);
        }
        hidden = true;
        Hide();
        return 0;
    }
    const int count = TabCount(table);
    const int32_t rows = PrimaryRowCount(in);
    if (position < 0 || count == 0) row = -1;

    // Leaving the current item: its popup closes unless it shows always.
    const int oldPosition = CurrentTabIndex(in);
    const int32_t oldCurrent = table->currentRow;
    const ColumnDefinition* oldColumn = TabColumn(table, oldPosition);
    bool invalidateOld = false;
    if (oldColumn != nullptr) {
        const uint32_t flags = DropDownStyle::ListFlags(oldColumn);
        EditSlot* slot = SlotOf(oldColumn);
        HWND popup = PopupOf(slot);
        // Done while the old column is still the current one, because PlaceDropDownPopup reads the
        // current column.
        if (IsDropDown(oldColumn) && (flags & dropDownShowList) == 0 && popup != nullptr && IsWindowVisible(popup))
            PlaceDropDownPopup(in, popup, slot->editWindow, kClosePopup);
        invalidateOld = !(IsDropDown(oldColumn) && (flags & dropDownUseAsBorder) != 0);
    }

    if (rows == 0) {
        row = -1;
        position = -1;
    } else if (row >= rows || count == 0) {
        position = -1;
    }
    // The search for an item that takes the focus.
    if (row >= 0 && position >= 0 && position < count) {
        // Where several rows lie side by side the search goes down, not across: with 2 across, row
        // 4 is followed by row 6. The minimum of 1 makes every step advance, so the loop ends at
        // the last row at the latest.
        const int32_t across = std::max<int32_t>(RowsAcrossOf(in), 1);
        const int32_t wanted = row;
        for (;;) {
            const ColumnDefinition* column = TabColumn(table, position);
            const int32_t itemRow = ItemRow(row, column);
            // Nothing takes the focus down to the end: no item becomes current, but the row first
            // asked for does, not the one where the search ran out.
            if (itemRow >= rows) {
                position = -1;
                row = wanted;
                break;
            }
            if (table->primaryBuffer->rows[itemRow] == nullptr) {
                row = -1;
                position = -1;
                break;
            }
            const RowGeometry* g = RowGeometryOf(table->primaryBuffer->rows[itemRow], table->geometrySlot);
            // A detail row without height cannot show an editor and is passed over at the same
            // position. A windowless report does not test for this.
            const bool hiddenRow = !windowless && column != nullptr && column->band == in->detailBand &&
                                   (g == nullptr || g->height < 1);
            if (hiddenRow) {
                row += across;
                continue;
            }
            if (column != nullptr && IsFocusableItem(in, column, itemRow)) break;
            // Goes on through the tab order, then to the first position of the next row: with 3
            // items and 1 across, position 2 of row 4 is followed by position 0 of row 5.
            if (++position >= count) {
                position = 0;
                row += across;
            }
        }
    }

    // The move itself: the host may refuse a change of row.
    const ColumnDefinition* target = position >= 0 ? TabColumn(table, position) : nullptr;
    // Both sides are compared as item rows, with the row in the detail added, so a step between
    // two lines of one detail counts as a change of item row. The test below also asks for a
    // different detail row before it sends row events.
    int32_t from = oldColumn != nullptr ? ItemRow(oldCurrent, oldColumn) : oldCurrent;
    if (oldRow != -1) from = oldRow;
    const int32_t to = target != nullptr ? ItemRow(row, target) : row;
    if (changeRow && !windowless && target != nullptr && from != to && row != oldCurrent) {
        // The host is asked before the current row or column is written, so a refusal leaves the
        // old item current. Each call out may end the instance, so it is checked again before it
        // is used further.
        if (NotifyRowFocusChanging(in, oldCurrent, row) == 0) return 0;
        if (!IsLiveInstance(in)) return 0;
        ChangeCurrentRow(in, row, oldCurrent, true);
        if (!IsLiveInstance(in)) return 0;
    } else if (row >= 0 || rows == 0) {
        table->currentRow = row;
    }
    // Has to come before GetCurrentItemText, which is given only the instance and so reads
    // whatever item is current by then.
    table->editObject = const_cast<ColumnDefinition*>(target);
    table->currentColumn = target != nullptr ? target->column : 0;

    // What the editor will show.
    int newSlot = -1;
    HWND newEditor = target != nullptr ? EditorOf(target, &newSlot) : nullptr;
    std::optional<std::u16string> text;
    if (target != nullptr) {
        if (char16_t* shown = GetCurrentItemText(in)) {
            text = std::u16string(shown);
            shPoolFree(in->pool, shown);
        }
    }
    const bool itemChanged = oldPosition != position || oldCurrent != table->currentRow;
    if (invalidateOld && itemChanged && oldColumn != nullptr) {
        RECT r{};
        if (GetObjectRectInRow(in, &r, ItemRow(oldCurrent, oldColumn), oldColumn, false) != 0) InvalidateGrown(in, r, TRUE);
    }
    // Hide works on currentSlot and currentEditor, so the old editor goes before both are replaced
    // below. In query mode it is hidden even when the same window serves the next item.
    if (target == nullptr || newSlot != currentSlot || newEditor != currentEditor || in->Flag2(lxFlag2QueryMode)) {
        hidden = true;
        if (currentEditor != nullptr) Hide();
    }
    if (target != nullptr) {
        currentSlot = newSlot;
        currentEditor = newEditor;
    }
    // Makes the next Position place the editor even when the new item has the same rectangle.
    lastRect = kNoRect;
    if (target != nullptr) {
        const uint32_t style = StyleOf(target);
        if (IsDropDown(target) && (DropDownStyle::ListFlags(target) & dropDownUseAsBorder) == 0) {
            RECT r{};
            if (GetObjectRectInRow(in, &r, ItemRow(table->currentRow, target), target, false) != 0)
                InvalidateGrown(in, r, TRUE);
        }
        // A masked editor forgets what was typed for the item before.
        if (style == colStyleEditMask && currentEditor != nullptr && currentSlot >= 0) shEditMaskReset(currentEditor);
        if (style == colStyleEdit || style == colStyleEditMask) UpdateSlotBrush(target, table->currentRow);
    }
    if (target != nullptr && text.has_value()) {
        // Drawing stays off until Position has moved the editor and turns it on again, so the new
        // text does not appear at the old item's place.
        SetRedraw(false);
        SetText(text->c_str());
        if (in->Flag2(lxFlag2QueryMode) && currentEditor != nullptr && currentEditor == in->queryEditWindow) {
            // Criteria text: all of it selected, at most 256 characters.
            SendMessageW(currentEditor, EM_SETSEL, 0, -1);
            SendMessageW(currentEditor, EM_SCROLLCARET, 0, 0);
            SendMessageW(currentEditor, EM_LIMITTEXT, kCriteriaLimit, 0);
        } else {
            SetTextLimit(target->limit);
            SelectAllText();
        }
        // Cleared only after text, limit and selection are set: loading a text is not a change by
        // the user, and the flag would otherwise have Position place the editor even without the
        // focus.
        in->SetFlag2(lxState2EditChanged, false);
        // A current row scrolled out of view keeps its loaded text, but its editor is hidden and
        // does not take the focus.
        const bool outside = table->currentRow < table->firstVisibleRow || table->currentRow > table->lastVisibleRow;
        if (outside && currentEditor != nullptr) {
            HideAndForget();
            if (windowless) return -1;
        } else if (in->Flag2(lxState2HasFocus) && currentEditor != nullptr && GetFocus() != currentEditor) {
            SetFocus(currentEditor);
        }
    }
    // An item without an editor (a check box, radio buttons) takes its keys
    // through the report window: the focus leaves a hidden editor.
    if (target != nullptr && currentEditor == nullptr && in->window != nullptr && in->Flag2(lxState2HasFocus)) {
        HWND focus = GetFocus();
        if (focus != nullptr && focus != in->window && GetParent(focus) == in->window) SetFocus(in->window);
    }
    // The new item's frame is painted again, which places the editor.
    if (target != nullptr && (itemChanged || hidden)) InvalidateItemFrame(table->currentRow, position);
    // Sent last, when the current item, its text and its editor already agree, so a handler that
    // asks for them finds the new item.
    if (changeRow && notify && itemChanged && target != nullptr && IsLiveInstance(in) &&
        in->presentationStyle != lxStyleRichText) {
        NotifyItemFocusChanged(in);
    }
    return 0;
}

// Moves to an item after the pending text was accepted. True also when there is no table or the
// report is rich text, where nothing moves. False means that the text was refused or that the
// instance has ended, so a caller must check that it is live before using it.
bool EditManager::MoveToItem(int32_t row, int position, bool notify) {
    LXInstance* in = instance;
    TableData* table = in->tableData;
    if (table == nullptr || in->presentationStyle == lxStyleRichText) return true;
    InvalidateItemFrame(table->currentRow, CurrentTabIndex(in));
    // The right edge left of the left edge marks an item without a rectangle; the test before the
    // repaint below relies on it. The rectangle is that of the item asked for, measured before the
    // move, while Show may settle on a later one.
    RECT target{0, 0, -1, -1};
    if (GetItemScreenRect(in, &target, row, position, true) == 0) target = RECT{0, 0, -1, -1};
    // A refused text keeps the item current, with the user's text in the
    // editor and the focus there.
    if (AcceptTextCore(in, nullptr) == 0) {
        if (IsLiveInstance(in) && currentEditor != nullptr && IsWindow(currentEditor)) SetFocus(currentEditor);
        return false;
    }
    if (!IsLiveInstance(in)) return false;
    Show(row, position, true, notify, -1);
    if (!IsLiveInstance(in)) return false;
    const RECT client{0, 0, in->clientWidth, in->clientHeight};
    if (!hidden && !Meets(target, client)) HideAndForget();
    const uint32_t style = StyleOf(CurrentColumnObject(in));
    if (style != colStyleCheckbox && style != colStyleRadioButtons && style != colStyleEditMask && in->window != nullptr &&
        target.right >= target.left) {
        InvalidateRect(in->window, &target, TRUE);
    }
    InvalidateItemFrame(table->currentRow, CurrentTabIndex(in));
    return true;
}

// Puts the current item's editor over the item and shows it. An unchanged rectangle leaves the
// editor alone, so repeated calls cost little. An editor is shown only while the report has the
// focus or holds changed text, and not in print preview or a read-only report.
void EditManager::Position(bool updateNow) {
    LXInstance* in = instance;
    TableData* table = in->tableData;
    const int position = table != nullptr ? CurrentTabIndex(in) : -1;
    if (position < 0 || in->window == nullptr) return;
    const ColumnDefinition* column = TabColumn(table, position);
    RECT r{};
    const bool placeable = GetItemScreenRect(in, &r, table->currentRow, position, true) != 0 &&
                           (in->Flag2(lxState2HasFocus) || in->Flag2(lxState2EditChanged)) &&
                           !in->Flag2(lxFlag2PrintPreview) && !in->Flag2(lxFlag2ReadOnly);
    if (!placeable) r = kNoRect;
    // While suspended, the editor is neither placed nor hidden.
    if (positionSuspended) return;
    const BandDefinition* band = in->detailBand;
    // The limit is the detail band, not the whole window, so an editor scrolled under a header
    // goes away. One that is still partly inside the band stays.
    const RECT detail = band != nullptr ? RECT{band->windowLeft, band->windowTop, band->windowRight, band->windowBottom}
                                        : RECT{0, 0, in->clientWidth, in->clientHeight};
    if (!Meets(r, detail)) {
        if (!hidden) HideAndForget();
        return;
    }
    const uint32_t style = StyleOf(column);
    int slotIndex = -1;
    HWND editor = EditorOf(column, &slotIndex);
    const bool query = slotIndex < 0 && editor != nullptr;  // a query-mode editor
    // These styles have no editor window of their own, except in query mode, where the query
    // editor can stand in for them.
    if (!query && (style == colStyleCheckbox || style == colStyleRadioButtons || style == 0)) return;
    // The current item changed without Show: the old editor is hidden while currentSlot and
    // currentEditor still name it, and the new one then gets its column's text limit.
    if (slotIndex != currentSlot || editor != currentEditor) {
        HideAndForget();
        currentSlot = slotIndex;
        currentEditor = editor;
        if (!query) SetTextLimit(column->limit);
    }
    EditSlot* slot = CurrentSlot();
    if (currentEditor == nullptr || (slot == nullptr && !query)) return;
    const int textHeight = TextHeight(column);
    DropDownStyle* presenter = in->root != nullptr ? in->root->dropDownStyle : nullptr;
    const bool sortChoice = query && currentEditor == in->queryStaticWindow;
    if (EqualRect(&r, &lastRect)) {
        if (!query && IsDropDown(column) && presenter != nullptr && PopupOf(slot) != nullptr) {
            // Placed again at the height it has.
            RECT popup{};
            GetWindowRect(PopupOf(slot), &popup);
            presenter->PositionList(PopupOf(slot), r, popup.bottom - popup.top - 1, textHeight + 2, slot->percentWidth,
                                    (DropDownStyle::ListFlags(column) & dropDownAllowEdit) != 0);
        }
        return;
    }
    // The full rectangle of the item is remembered, before the insets below. A remembered inset
    // would never equal the item's rectangle, and the editor would be placed anew at each call.
    lastRect = r;
    int height = std::max<int>(r.bottom - r.top, textHeight);
    if (sortChoice) {
        // The sort row's choices: a list of three lines under the face.
        HWND list = in->queryListWindow;
        if (list != nullptr && IsWindow(list)) {
            SendMessageW(list, WM_SETFONT, WPARAM(FontOf(column)), 0);
            if (presenter != nullptr) presenter->PositionList(list, r, 3 * textHeight + 4, textHeight + 2, 0, false);
        }
        // One pixel stays free around the face: for {10, 10, 110, 30} the editor starts at (11,
        // 11), 98 wide and 30 - 11 - 2 = 17 high.
        r.left += 1;
        r.top += 1;
        r.right -= 1;
        height = r.bottom - r.top - 2;
    } else if (!query && IsDropDown(column)) {
        // Room for eight lines, used when a drop-down report names no number of lines or has no
        // child. It equals a full list of kMaxListLines entries: with text 16 high both give 137.
        int listHeight = 8 * textHeight + 9;
        if (style == colStyleDdlb) {
            // An empty list still opens one line high and a long one stops at eight: with text 16
            // high, 3 entries give 3 * 17 + 1 = 52 and 20 entries give 137.
            const int entries = std::clamp(GetListCount(), 1, kMaxListLines);
            listHeight = entries * (textHeight + 1) + 1;
            if (slot->listWindow != nullptr) SendMessageW(slot->listWindow, WM_SETFONT, WPARAM(FontOf(column)), 0);
        } else if (const auto* settings = static_cast<const DropDownReportSettings*>(column->styleSettings);
                   settings != nullptr && settings->lines > 0 && slot->dropDownChild != nullptr) {
            listHeight = DropDownReportHeight(in, slot->dropDownChild, settings->lines);
        }
        if (presenter != nullptr && PopupOf(slot) != nullptr) {
            presenter->PositionList(PopupOf(slot), r, listHeight, textHeight + 2, slot->percentWidth,
                                    (DropDownStyle::ListFlags(column) & dropDownAllowEdit) != 0);
        }
        // Comes after PositionList, which needs the whole face to line the popup up with; from
        // here on r is the editor's part of it.
        if (presenter != nullptr) presenter->GetEditArea(table->currentRow, column, &r, textHeight + 2);
        r.left += 1;
        r.top += 1;
        r.right -= 1;
        height = r.bottom - r.top - 2;
    }
    // Ends the redraw stop that Show began when it loaded the text, before the move so that the
    // move repaints.
    SetRedraw(true);
    MoveWindow(currentEditor, r.left, r.top, r.right - r.left, height, TRUE);
    SendMessageW(currentEditor, WM_SETFONT, WPARAM(FontOf(column)), TRUE);
    SendMessageW(currentEditor, EM_SETMARGINS, 3, 0);  // left and right margins 0
    if (updateNow) UpdateWindow(currentEditor);
    // In a hidden report window the editor is not shown, and the rectangle is forgotten, so a
    // later call does not stop at the unchanged rectangle but comes here again and shows it.
    if (IsWindowVisible(in->window)) {
        if (hidden) {
            ShowWindow(currentEditor, SW_SHOW);
            hidden = false;
            if (in->Flag2(lxState2HasFocus) && GetFocus() != currentEditor) SetFocus(currentEditor);
        }
    } else {
        lastRect = kNoRect;
    }
    if (!query && IsDropDown(column) && (DropDownStyle::ListFlags(column) & dropDownShowList) != 0)
        PlaceDropDownPopup(in, PopupOf(slot), currentEditor, kOpenPopup);
    if (!query && style == colStyleEditMask && (column->editStyle & (kMaskSpin | kMaskCalendar)) != 0)
        shEditMaskUpdateButtons(currentEditor);
}

// Opens the calendar of a masked editor when the point lies on its button. The result is 0 whether
// it opened or not, and the point (-1, -1) counts as no click.
int EditManager::ClickCalendarButton(int x, int y) {
    LXInstance* in = instance;
    TableData* table = in->tableData;
    const int position = table != nullptr ? CurrentTabIndex(in) : -1;
    if (position < 0 || PrimaryRowCount(in) == 0 || in->Flag2(lxFlag2PrintPreview) || in->Flag2(lxFlag2ReadOnly))
        return 0;
    const ColumnDefinition* column = TabColumn(table, position);
    if (StyleOf(column) != colStyleEditMask || (column->editStyle & kMaskCalendar) == 0 || (x == -1 && y == -1))
        return 0;
    RECT r{};
    if (GetItemScreenRect(in, &r, table->currentRow, position, true) == 0) return 0;
    const POINT at{x, y};
    HWND editor = currentEditor;
    const int width = editor != nullptr ? shEditMaskButtonWidth(editor) : 0;
    // The button is the strip at the item's right edge: for an item from 10 to 110 and a button 16
    // wide, x from 94 to 109 hits. A button as wide as the item, or without width, is not there.
    if (!PtInRect(&r, at) || width <= 0 || width >= r.right - r.left || x < r.right - width) return 0;
    // A hidden editor was moved off the window, so it is first put over the item for the calendar
    // to open there.
    MoveWindow(editor, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    shEditMaskDropCalendar(editor);
    return 0;
}

// Hides the current editor with its list or popup but leaves hidden and lastRect alone: callers
// set them, as HideAndForget does, or Position would take the editor to be still in place.
void EditManager::Hide() {
    LXInstance* in = instance;
    if (in->window == nullptr) return;
    EditSlot* slot = CurrentSlot();
    const ColumnDefinition* column = CurrentColumnObject(in);
    if (currentEditor != nullptr && currentEditor == in->queryStaticWindow && in->queryListWindow != nullptr &&
        IsWindowVisible(in->queryListWindow)) {
        ShowWindow(in->queryListWindow, SW_HIDE);
    }
    if (slot != nullptr && (slot->flags & colStyleMask) != 0 && IsDropDown(column)) {
        if (HWND popup = PopupOf(slot); popup != nullptr && IsWindowVisible(popup)) ShowWindow(popup, SW_HIDE);
        toggling = false;
        // Without the border of the style the face looks different once the editor is gone, so its
        // last place is painted again, if there was one.
        if ((DropDownStyle::ListFlags(column) & dropDownUseAsBorder) == 0 && lastRect.left != -1)
            InvalidateRect(in->window, &lastRect, FALSE);
    }
    if (currentEditor != nullptr && IsWindow(currentEditor)) HideEditorWindow(currentEditor);
}

// Tells whether Enter starts a new line in the current editor instead of moving on: only for
// string columns that are not masked and have room for more than one line, unless the host claims
// the key.
bool EditManager::WantsEnterKey() {
    LXInstance* in = instance;
    const ColumnDefinition* column = CurrentColumnObject(in);
    TableData* table = in->tableData;
    if (column == nullptr || table == nullptr || TabCount(table) == 0 || StyleOf(column) == colStyleEditMask) return false;
    // Column numbers start at 1, and the range is checked here before the number indexes the
    // table's columns.
    if (column->column < 1 || column->column >= table->slotCount || table->columns[column->column].type != itemString)
        return false;
    // A protected column's criteria are typed into the query editor, where
    // Enter moves on.
    if (in->Flag2(lxFlag2QueryMode) && IsObjectProtected(in, column) != 0) return false;
    // The height may be an expression, so it is evaluated for the current row.
    EvalRowScope scope(in, table->currentRow);
    // A column that grows with its text takes new lines at any height.
    if ((column->flags & gobFlagHeightAutosize) == 0) {
        const int textHeight = column->font != nullptr ? TextHeight(column) : 0;
        const int height = column->height != nullptr ? int(EvalAttrLong(in, column->height)) : 0;
        // More than two lines' height is needed: with text 16 high, a column of 32 does not take
        // new lines and one of 33 does.
        if (2 * textHeight >= height) return false;
    }
    // Asked last, so the host hears of the key only when it would start a new line; an answer
    // other than 0 takes that away.
    if (IsEventEnabled(in, evEnterKey) && NotifyOwner(in, evEnterKey) != 0) return false;
    return true;
}

// Invalidates only the one-pixel strips around the item, not its inside, so the text does not
// flicker when the frame moves. Check boxes and radio buttons give their own focus rectangle.
void EditManager::InvalidateItemFrame(int32_t row, int position) {
    LXInstance* in = instance;
    const ColumnDefinition* column = TabColumn(in->tableData, position);
    if (column == nullptr || in->window == nullptr || in->root == nullptr) return;
    RECT r{};
    bool found = false;
    switch (StyleOf(column)) {
    case colStyleCheckbox:
        found = in->root->checkBoxStyle != nullptr && in->root->checkBoxStyle->FocusRect(row, column, &r) != 0;
        break;
    case colStyleRadioButtons:
        found = in->root->radioButtonStyle != nullptr && in->root->radioButtonStyle->GetFocusRect(row, column, &r) != 0;
        break;
    default:
        found = GetItemScreenRect(in, &r, row, position, false) != 0;
        // Position makes the editor at least one text line high; the frame follows it for items
        // that are lower.
        if (found) r.bottom = std::max<LONG>(r.bottom, r.top + TextHeight(column));
        break;
    }
    if (!found) return;
    const RECT strips[] = {{r.left - 1, r.top - 1, r.right + 2, r.top},
                           {r.left - 1, r.bottom, r.right + 2, r.bottom + 1},
                           {r.left - 1, r.top, r.left, r.bottom},
                           {r.right, r.top, r.right + 1, r.bottom}};
    for (const RECT& strip : strips) InvalidateRect(in->window, &strip, TRUE);
}

void EditManager::SetRedraw(bool on) {
    HWND target = currentEditor;
    if (target == nullptr || !IsWindow(target)) return;
    // The messages below can lead the editor to report a change, so the flag is put back as it was
    // at the end; otherwise an untouched item could count as edited.
    const bool modified = instance->Flag2(lxState2EditChanged);
    SendMessageW(target, WM_SETREDRAW, on ? TRUE : FALSE, 0);
    if (on) InvalidateRect(target, nullptr, TRUE);
    // WM_SETREDRAW acts on one window only, so the editor's direct children are switched
    // separately.
    for (HWND child = GetWindow(target, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETREDRAW, on ? TRUE : FALSE, 0);
        if (on) InvalidateRect(child, nullptr, TRUE);
    }
    instance->SetFlag2(lxState2EditChanged, modified);
}

// Selects the whole text only for edits with the auto-select bit and for drop-downs that can be
// typed into. Other edits get the caret at the start, and the remaining styles keep the selection
// they have.
void EditManager::SelectAllText() {
    const ColumnDefinition* column = CurrentColumnObject(instance);
    if (column == nullptr || currentEditor == nullptr) return;
    const uint32_t style = StyleOf(column);
    const uint32_t flags = DropDownStyle::ListFlags(column);
    if (style == colStyleEdit || style == colStyleInkEdit) {
        if ((column->editStyle & kAutoSelect) != 0) {
            SendMessageW(currentEditor, EM_SETSEL, 0, -1);
        } else {
            SendMessageW(currentEditor, EM_SETSEL, 0, 0);
        }
    } else if (IsDropDown(column) && (flags & dropDownAllowEdit) != 0) {
        SendMessageW(currentEditor, EM_SETSEL, 0, -1);
    }
    SendMessageW(currentEditor, EM_SCROLLCARET, 0, 0);
}
