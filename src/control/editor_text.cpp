// The editor's text per edit style (a stored value text shown through the
// code table or the drop-down report, and the editor text turned back into
// a stored value, with "null!" and the nil-is-null settings), the text
// limit, the slot brushes, and the list operations the editor's keys and
// the edit manager use on the drop-down popups.
#include <algorithm>
#include <set>

#include "control/dropdown_helper.h"
#include "control/edit_windows.h"
#include "control/input_state.h"
#include "control/popup_windows.h"
#include "control/report_input.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "data/code_table.h"
#include "platform/shr/code_table_text.h"
#include "data/current_item.h"
#include "data/eval_row_scope.h"
#include "data/item_store.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "objects/column.h"
#include "paint/edit_style_parts.h"
#include "paint/edit_styles.h"
#include "data/item_text.h"
#include "platform/shr/edit_mask.h"
#include "platform/shr/numtext.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/mask_edit.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// These bits mean something only together with the edit style: 0x00800000 is nil-is-null in a
// drop-down word but the code table switch in an edit word. The style has to be tested before the
// bit.
constexpr uint32_t kEditNilIsNull = 0x00100000u;   // edit, ink edit
constexpr uint32_t kListNilIsNull = 0x00800000u;   // drop-down list and report
constexpr uint32_t kEditCodeTable = 0x00800000u;   // edit
constexpr uint32_t kMaskCodeTable = 0x08000000u;   // edit mask
constexpr uint32_t kTransparent = 0x20000000u;
// Control ids sent in WM_COMMAND are the slot index plus this base, so slot 0 reports as 10 and
// slot 3 as 13.
constexpr int kFirstColumnId = 10;
constexpr size_t kSearchLength = 255;  // characters of the editor text a list search uses
constexpr int kOpen = 64;
constexpr int kClose = 128;

// The comparison ignores case, so "NULL!" counts as the null word too.
bool IsNullWord(const std::u16string& text) {
    return text16::EqualNoCase(text, u"null!");
}

// Column numbers start at 1 and slotCount is one past the last. The result is 0 without a table or
// for a number outside that range, so a nonzero type also proves that table->columns may be
// indexed by this column.
int TypeOf(LXInstance* in, const ColumnDefinition* column) {
    TableData* table = in->tableData;
    if (table == nullptr || column->column < 1 || column->column >= table->slotCount) return 0;
    return table->columns[column->column].type;
}

// The bit tested depends on the style. For styles with no such setting the answer is false, and an
// emptied editor then gives an empty string and not a null value.
bool NilIsNull(uint32_t flags) {
    const uint32_t style = flags & colStyleMask;
    if (style == colStyleEdit || style == colStyleInkEdit) return (flags & kEditNilIsNull) != 0;
    if (style == colStyleDdlb || style == colStyleDdlx) return (flags & kListNilIsNull) != 0;
    return false;
}

// The buffer has one character more than the reported length, for the terminator. The text is then
// cut to the count really copied, because the reported length may exceed it and trailing null
// characters would otherwise stay in the string.
std::u16string WindowText(HWND window) {
    const int n = GetWindowTextLengthW(window);
    std::u16string text(size_t(n) + 1, u'\0');
    const int got = GetWindowTextW(window, text.data(), n + 1);
    text.resize(size_t(std::clamp(got, 0, n)));
    return text;
}

// Show list for either drop-down style.
bool ShowsList(const ColumnDefinition* column) {
    // The list flags come from the drop-down style settings. A column with this flag has its list
    // on view all the time, so the toggle, pick and hide paths below leave its popup alone.
    return (DropDownStyle::ListFlags(column) & dropDownShowList) != 0;
}

// A mask given by an expression: the one of the current row ("" when it
// gives no text). Null for a fixed mask, which the editor keeps.
const char16_t* RowMaskOf(LXInstance* in, const ColumnDefinition* column) {
    const auto* settings = static_cast<const EditMaskSettings*>(column->styleSettings);
    // A null result means "leave the editor's mask as it is", while an empty string is a mask to
    // be set. Callers must keep the two apart, and must use the pointer before the mask is
    // evaluated again.
    if (settings == nullptr || settings->mask == nullptr || settings->mask->tree == nullptr) return nullptr;
    const char16_t* text = ColumnMaskText(in, column, in->tableData->currentRow);
    return text != nullptr ? text : u"";
}

// A number text as the masked editor reads it: its first characters only.
constexpr size_t kMaskNumberLength = 49;

// The value a stored value text stands for in a masked editor of the
// column's type.
EditMaskValue MaskValueOf(const std::optional<std::u16string>& data, int type, int decimals) {
    EditMaskValue value;
    switch (EditMaskKindOf(type)) {
    case shMaskNumber: {
        // For a number both a null and an empty text are null. The decimal case differs: there the
        // same inputs give the value zero and isNull is left untouched.
        value.isNull = !data.has_value() || data->empty();
        if (value.isNull) break;
        // The normalising call writes into the buffer, so it works on a shortened copy and the
        // caller's data stays as it was.
        std::u16string number = data->substr(0, kMaskNumberLength);
        shNumberTextNormalize(number.data());
        value.number = text16::ToDouble(number);
        break;
    }
    case shMaskDecimal: {
        // Zero is set first, so null and empty data leave with a defined value. A text that fails
        // to convert at the column's number of decimals is reset to zero as well.
        shDecimalSetZero(&value.decimal);
        if (!data.has_value() || data->empty()) break;
        std::u16string number = data->substr(0, kMaskNumberLength);
        shNumberTextNormalize2(number.data());
        if (shDecimalFromTextScaled(&value.decimal, number.c_str(), decimals) != shDecimalOk)
            shDecimalSetZero(&value.decimal);
        break;
    }
    case shMaskString:
        // An empty string is a real value here; only missing data is null.
        value.isNull = !data.has_value();
        value.text = data.value_or(u"");
        break;
    default: {
        // Whatever is neither a date nor a time is read as a combined date and time.
        const int kind = type == itemDate ? shDateKindDate : type == itemTime ? shDateKindTime : shDateKindDateTime;
        shDateTimeSetNull(&value.dateTime);
        value.isNull = true;
        if (!data.has_value()) break;
        shDateTime d{};
        // The text must pass both the parse and the check before the value replaces the null set
        // above. A text that fails either one shows as a null value, not as an error.
        if (shParseDateTime(&d, data->c_str(), kind) == 0 || shCheckDateTime(&d, data->c_str(), kind, 1) == 0) {
            value.dateTime = d;
            value.isNull = false;
        }
        break;
    }
    }
    return value;
}

}  // namespace

// Runs the load, put and read steps on the current item in that order. When false is returned,
// *value has not been written.
bool TypedEditorValue(LXInstance* instance, const std::u16string& typed, std::optional<std::u16string>* value) {
    EditManager* editors = EditManagerOf(instance);
    if (editors == nullptr || !instance->IsWindowless()) return false;
    // The item is loaded first: a masked slot takes the mask of its row.
    char16_t* item = GetCurrentItemText(instance);
    // A null item is passed on as it is and loads a null value. SetText copies the text into its
    // own string first, so the pool text can be freed right after.
    editors->SetText(item);
    if (item != nullptr) shPoolFree(instance->pool, item);
    if (!editors->PutWindowlessText(typed)) return false;
    *value = editors->GetText();
    return true;
}

void SetEditorTextAsEngine(LXInstance* instance, HWND editor, const std::u16string& text) {
    if (editor == nullptr) return;
    ReportInputState& state = InputStateOf(instance);
    // The earlier state is put back instead of a plain false, so a call made while changes are
    // already suppressed does not end the outer suppression. The flag has to be set before the
    // text, because the editor's change notification arrives while SetWindowTextW is still
    // running.
    const bool saved = state.suppressEditChanges;
    state.suppressEditChanges = true;
    SetWindowTextW(editor, text.c_str());
    state.suppressEditChanges = saved;
}

// Works in three steps: take the raw text from the editor, the kept window-less text or the stored
// item, settle what an empty text means, then turn display text back into data by edit style. It
// undoes the mapping SetText makes, so the style conditions of the two must stay in step.
std::optional<std::u16string> EditManager::GetText() {
    LXInstance* in = instance;
    const ColumnDefinition* column = CurrentColumnObject(in);
    if (column == nullptr) return std::nullopt;
    const uint32_t flags = EffectiveEditStyle(in, column);
    const uint32_t style = flags & colStyleMask;
    const int type = TypeOf(in, column);
    std::optional<std::u16string> text;
    // A handle whose window is already destroyed is treated like no editor at all.
    HWND editor = currentEditor != nullptr && IsWindow(currentEditor) ? currentEditor : nullptr;
    // A query-mode editor holds criteria text, handed on as it is.
    if (editor != nullptr && currentSlot < 0 && in->Flag2(lxFlag2QueryMode) &&
        (editor == in->queryEditWindow || editor == in->queryStaticWindow)) {
        // Returning here skips the null and code table steps below, which would alter criteria
        // text.
        return WindowText(editor);
    }
    EditSlot* slot = SlotOf(column);
    if (style == colStyleEditMask && editor != nullptr && shEditMaskKind(editor) != 0) {
        EditMaskValue value;
        // The save fills the value even when the picture is incomplete; MaskValueText uses the
        // flag to choose between the value and the picture.
        const bool valid = shEditMaskSave(editor, &value);
        text = MaskValueText(column, value, valid);
        // The control's modified mark is moved into the report's changed flag and then cleared, so
        // a later read does not report the same typing twice.
        if (SendMessageW(editor, EM_GETMODIFY, 0, 0) != 0) {
            in->SetFlag2(lxState2EditChanged, true);
            SendMessageW(editor, EM_SETMODIFY, 0, 0);
        }
    } else if (style == colStyleEditMask && editor == nullptr && in->IsWindowless() && slot != nullptr &&
               slot->maskObject != nullptr) {
        // The window-less masked editor holds the picture.
        const std::optional<std::u16string> picture = LoadedWindowlessText();
        // The slot's text plays the part of the window's picture, so a window-less report reads a
        // value by the same mask rules as a windowed one.
        EditMaskValue value;
        const bool valid = shEditMaskSave(slot->maskObject.get(), picture.value_or(u""), &value);
        text = MaskValueText(column, value, valid);
    } else if (editor == nullptr && in->IsWindowless()) {
        text = LoadedWindowlessText();
    } else if (editor != nullptr && GetWindowTextLengthW(editor) > 0) {
        text = WindowText(editor);
    } else if (style == colStyleCheckbox || style == colStyleRadioButtons) {
        // These styles have no editor window to read, so the value comes from the stored item. The
        // pool text is copied before it is freed.
        if (char16_t* stored = GetCurrentItemText(in)) {
            text = std::u16string(stored);
            shPoolFree(in->pool, stored);
        }
    }
    // Missing and empty text are treated alike from here. With nil-is-null set, an emptied edit
    // gives null; without it, the empty string goes on through the mappings below. An empty date
    // mask is null in either case, since no date is written as an empty text.
    if (!text.has_value() || text->empty()) {
        if (NilIsNull(flags)) return std::nullopt;
        if (style == colStyleEditMask && ItemIsDateType(type)) return std::nullopt;
        text = std::u16string();
    }
    // For example, with a table that shows "Open" for the data value 1, the editor text "Open" is
    // returned as "1".
    if ((style == colStyleEdit && (flags & kEditCodeTable) != 0) || style == colStyleDdlb)
        return CodeTableDataFromDisplay(in, column->column, *text);
    if (style == colStyleEditMask && (flags & kMaskCodeTable) != 0 && IsNullWord(*text)) {
        // "null!" is a null value when the code table maps that data value.
        if (CodeTableDisplayOf(in, column->column, u"null!") != nullptr) return std::nullopt;
        return text;
    }
    // The drop-down report plays the part of the code table: its display column is searched and
    // its data column gives the result.
    if (style == colStyleDdlx) return DropDownDataFromDisplay(in, column, *text);
    return text;
}

std::optional<std::u16string> EditManager::MaskValueText(const ColumnDefinition* column, const EditMaskValue& value,
                                                         bool valid) {
    // Dates and times as the item text of their type; a picture that is no
    // value as it shows, which the validation then refuses.
    LXInstance* in = instance;
    const int type = TypeOf(in, column);
    // Validity is tested before null, so a half-typed picture reaches validation as text and is
    // not taken for an empty item.
    if (!valid) return value.text;
    if (value.isNull) return std::nullopt;
    if (!ItemIsDateType(type)) return value.text;
    std::optional<std::u16string> text;
    // When formatting gives nothing, the result stays null, and GetText then returns a null value
    // for the date column.
    if (char16_t* formatted = FormatItemText(in, &value.dateTime, type, column)) {
        text = std::u16string(formatted);
        shPoolFree(in->pool, formatted);
    }
    return text;
}

std::optional<std::u16string> EditManager::WindowlessText() {
    const ColumnDefinition* column = CurrentColumnObject(instance);
    const EditSlot* slot = column != nullptr ? SlotOf(column) : nullptr;
    // A slot may serve several columns and many rows, so its text counts only while both the row
    // and the column it was kept for are still current. Without this test one item would show the
    // text of another.
    if (slot != nullptr && slot->cachedText.has_value() && slot->cachedRow == instance->tableData->currentRow &&
        slot->cachedColumn == column)
        return slot->cachedText;
    return std::nullopt;
}

// Looks for kept text first, so that something already typed is not overwritten by the stored
// value. Loading has a side effect: the slot is filled and later calls find the text there.
std::optional<std::u16string> EditManager::LoadedWindowlessText() {
    if (std::optional<std::u16string> kept = WindowlessText()) return kept;
    // Nothing kept for the current item: what the editor would show for it.
    LXInstance* in = instance;
    const ColumnDefinition* column = CurrentColumnObject(in);
    EditSlot* slot = column != nullptr ? SlotOf(column) : nullptr;
    std::optional<std::u16string> data;
    if (char16_t* stored = GetCurrentItemText(in)) {
        data = std::u16string(stored);
        shPoolFree(in->pool, stored);
    }
    // With no slot there is nowhere to keep a text, so the stored value is returned unmapped.
    if (slot == nullptr) return data;
    const uint32_t flags = EffectiveEditStyle(in, column);
    const uint32_t style = flags & colStyleMask;
    std::u16string text = data.value_or(u"");
    // Only the code table mapping is done here; masks and drop-down reports are handled in
    // KeepWindowlessText.
    if ((style == colStyleEdit && (flags & kEditCodeTable) != 0) || style == colStyleDdlb)
        text = CodeTableDisplayFromData(in, column->column, data);
    KeepWindowlessText(column, text, data);
    // The slot's text is returned, not the local one, because keeping it may have rewritten it
    // through the mask or the drop-down report.
    return slot->cachedText;
}

bool EditManager::PutWindowlessText(const std::u16string& text) {
    const ColumnDefinition* column = CurrentColumnObject(instance);
    EditSlot* slot = column != nullptr ? SlotOf(column) : nullptr;
    if (slot == nullptr) return false;
    // A masked slot takes the text as its window takes a text set on it,
    // but a number is the picture as typed, which the mask then reads
    // (and refuses when it does not fit), not a number read leniently and
    // shown again through the mask.
    const int kind = slot->maskObject != nullptr ? shEditMaskKind(slot->maskObject.get()) : 0;
    const bool typedPicture = kind == shMaskNumber || kind == shMaskDecimal;
    // With a numeric mask the typed characters are stored unchanged and are judged when GetText
    // saves the picture. Other masks format the text at once, and a slot without a mask object
    // keeps it as given.
    slot->cachedText =
        slot->maskObject != nullptr && !typedPicture ? shEditMaskApplyText(slot->maskObject.get(), text) : text;
    // Row and column are stamped together with the text; WindowlessText ignores a text whose
    // stamps do not match the current item.
    slot->cachedRow = instance->tableData->currentRow;
    slot->cachedColumn = column;
    return true;
}

// First makes the column's slot and editor the current ones, then maps the stored value to what
// the edit style shows, and last writes it with change notices suppressed. A window-less report
// goes the same way but ends in KeepWindowlessText.
void EditManager::SetText(const char16_t* value) {
    LXInstance* in = instance;
    TableData* table = in->tableData;
    const ColumnDefinition* column = CurrentColumnObject(in);
    if (column == nullptr || TabCount(table) == 0) return;
    int slot = -1;
    HWND editor = EditorOf(column, &slot);
    // Slot and editor are compared separately, because query mode can give a column another
    // editor. HideAndForget has to run before the new pair is stored, while the fields still name
    // the old editor.
    if (slot != currentSlot || editor != currentEditor) {
        HideAndForget();
        currentSlot = slot;
        currentEditor = editor;
    }
    if (currentEditor != nullptr && !IsWindowVisible(currentEditor))
        CurrentReportWorkers().RefreshObjectForRow(in, const_cast<ColumnDefinition*>(column), table->currentRow);
    // The copy keeps null apart from an empty string, and from here on nothing depends on the
    // caller's buffer.
    std::optional<std::u16string> data;
    if (value != nullptr) data = std::u16string(value);
    if (slot < 0 && editor != nullptr) {
        // Query mode: the criteria text as it is; the sort row's face
        // selects its choice in the list.
        SetEditorTextAsEngine(in, editor, data.value_or(u""));
        HWND list = in->queryListWindow;
        if (editor == in->queryStaticWindow && list != nullptr && IsWindow(list)) {
            // The search starts at -1, that is before the first entry, so the whole list is
            // covered. When nothing matches, the list keeps its former selection.
            const LRESULT found =
                SendMessageW(list, lbmFindExact, WPARAM(-1), reinterpret_cast<LPARAM>(data.value_or(u"").c_str()));
            if (found >= 0) SendMessageW(list, lbmSelect, WPARAM(found), 0);
        }
        return;
    }
    const uint32_t flags = EffectiveEditStyle(in, column);
    const uint32_t style = flags & colStyleMask;
    std::u16string text = data.value_or(u"");
    // The mapping is given the data and not the text, so that a null value can be shown
    // differently from an empty one.
    if ((style == colStyleEdit && (flags & kEditCodeTable) != 0) || style == colStyleDdlb)
        text = CodeTableDisplayFromData(in, column->column, data);
    // A windowed report may have no editor here, as for check boxes and radio buttons, and then
    // there is nothing to load.
    if (currentEditor == nullptr) {
        if (in->IsWindowless()) KeepWindowlessText(column, text, data);
        return;
    }
    switch (style) {
    case colStyleEdit:
    case colStyleInkEdit: SetEditorTextAsEngine(in, currentEditor, text); break;
    // The mask loader takes the data itself, because the text has already lost the difference
    // between null and empty.
    case colStyleEditMask: LoadMaskValue(column, data); break;
    case colStyleDdlb: {
        SetEditorTextAsEngine(in, currentEditor, text);
        // An exact match is selected and ends the case. Otherwise the list is merely scrolled to
        // the first entry that begins with the text and nothing is selected, so an unlisted value
        // does not look like a choice.
        if (SelectListText(text) != 0) break;
        EditSlot* s = CurrentSlot();
        if (s == nullptr || s->listWindow == nullptr) break;
        const LRESULT found = SendMessageW(s->listWindow, lbmFindPrefix, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(s->listWindow, lbmShowItem, WPARAM(found), 0);
        break;
    }
    case colStyleDdlx: {
        toggling = false;
        LXInstance* child = DropDownChildOf(in, column);
        if (child != nullptr) {
            // Rows here count from 1, and a result of 0 or less means that no row holds the value.
            const int32_t row = DropDownFindRow(in, column, text, false);
            // Row 0 stands for all rows. The old selection is cleared first, so at most the
            // matching row ends up marked.
            SelectRow(child, 0, false, false);
            if (row > 0) {
                SelectRow(child, row, true, true);
                // currentRow counts from 0 while the select and scroll calls count from 1: for row
                // 3 it becomes 2.
                child->tableData->currentRow = row - 1;
                if (child->window != nullptr) SendMessageW(child->window, LXM_SCROLLTOROW, 0, LPARAM(row));
                // If the row yields no display text, or no row was found, the editor shows the
                // data value itself.
                if (std::optional<std::u16string> shown = DropDownDisplayOfRow(in, column, row)) text = *shown;
            } else if (child->window != nullptr) {
                // The move to the first row marks it: no row holds the value.
                SendMessageW(child->window, LXM_SCROLLTOROW, 0, 1);
                SelectRow(child, 0, false, false);
            }
        }
        SetEditorTextAsEngine(in, currentEditor, text);
        break;
    }
    default: break;
    }
}

// The window-less counterpart of loading an editor. The text arrives already mapped through the
// code table; masked and drop-down report columns are converted here, and the result is stored
// with its row and column.
void EditManager::KeepWindowlessText(const ColumnDefinition* column, std::u16string text,
                                     const std::optional<std::u16string>& data) {
    LXInstance* in = instance;
    EditSlot* slot = SlotOf(column);
    if (slot == nullptr) return;
    switch (EffectiveEditStyle(in, column) & colStyleMask) {
    case colStyleEditMask: {
        shEditMaskObject* mask = slot->maskObject.get();
        if (mask == nullptr) break;
        TableData* table = in->tableData;
        const int type = TypeOf(in, column);
        // The nonzero type vouches for the column number, so the columns array is not indexed with
        // a bad one.
        const int decimals = type != 0 ? table->columns[column->column].decimals : 0;
        // The row's mask must be in place before the value is applied, since applying formats the
        // value with the mask the object holds at that moment.
        if (const char16_t* rowMask = RowMaskOf(in, column)) shEditMaskSet(mask, rowMask, EditMaskKindOf(type));
        text = shEditMaskApply(mask, MaskValueOf(data, type, decimals));
        break;
    }
    case colStyleDdlx:
        toggling = false;
        // The child report's display value of the data value.
        if (DropDownChildOf(in, column) != nullptr) {
            // Unlike SetText, this looks up the display text without moving the drop-down report's
            // selection or current row.
            const int32_t row = DropDownFindRow(in, column, text, false);
            std::optional<std::u16string> shown;
            if (row > 0) shown = DropDownDisplayOfRow(in, column, row);
            if (shown.has_value()) text = *shown;
        }
        break;
    default: break;
    }
    slot->cachedText = std::move(text);
    slot->cachedRow = in->tableData->currentRow;
    slot->cachedColumn = column;
}

void EditManager::LoadMaskValue(const ColumnDefinition* column, const std::optional<std::u16string>& data) {
    LXInstance* in = instance;
    TableData* table = in->tableData;
    const int type = TypeOf(in, column);
    // An editor window that carries no mask gets the stored text as plain text.
    if (shEditMaskKind(currentEditor) == 0) {
        SetEditorTextAsEngine(in, currentEditor, data.value_or(u""));
        return;
    }
    const int decimals = column->column > 0 && column->column < table->slotCount ? table->columns[column->column].decimals : 0;
    const EditMaskValue value = MaskValueOf(data, type, decimals);
    ReportInputState& state = InputStateOf(in);
    const bool saved = state.suppressEditChanges;
    // Suppression covers both the mask change and the restore, because either may alter the
    // editor's text. The mask comes first, so the value is shown in the picture of its own row.
    state.suppressEditChanges = true;
    if (const char16_t* rowMask = RowMaskOf(in, column)) shEditMaskSet(currentEditor, rowMask, EditMaskKindOf(type));
    shEditMaskRestore(currentEditor, value);
    state.suppressEditChanges = saved;
}

void EditManager::SetTextLimit(int limit) {
    const ColumnDefinition* column = CurrentColumnObject(instance);
    if (column == nullptr || currentEditor == nullptr) return;
    // Negative limits become 0, which a system edit control takes as its largest limit and not as
    // a ban on typing.
    if (EditorLimitsTypedText(EffectiveEditStyle(instance, column))) SendMessageW(currentEditor, EM_LIMITTEXT, WPARAM(std::max(limit, 0)), 0);
}

COLORREF EditManager::GetBackgroundColor(const ColumnDefinition* column, int32_t row) {
    LXInstance* in = instance;
    // The colour and mode may be expressions, so they are evaluated with the given row for as long
    // as this scope lives.
    EvalRowScope scope(in, row);
    // The report's colour is the fallback. It stays when the column's mode is transparent (1),
    // when the column has no colour, or when its colour value carries the transparent bit.
    uint32_t colour = in->backgroundColor;
    const bool transparentMode = column->background.mode != nullptr && EvalAttrLong(in, column->background.mode) == 1;
    if (!transparentMode && column->background.color != nullptr) {
        const auto own = uint32_t(EvalAttrLong(in, column->background.color));
        if ((own & kTransparent) == 0) colour = own;
    }
    return EditorColorToRGB(colour);
}

void EditManager::UpdateSlotBrush(const ColumnDefinition* column, int32_t row) {
    EditSlot* slot = CurrentSlot();
    // Without a row the brush is left as it was, since a colour expression has no row to be
    // evaluated for.
    if (column == nullptr || row < 0 || slot == nullptr) return;
    const COLORREF colour = GetBackgroundColor(column, row);
    // The colour can differ from row to row, so the brush is remade when it changes and reused
    // otherwise. The slot owns the brush; the old handle must be deleted before it is overwritten
    // or it would leak.
    if (slot->brush != nullptr && slot->brushColour == colour) return;
    if (slot->brush != nullptr) DeleteObject(slot->brush);
    slot->brush = CreateSolidBrush(colour);
    slot->brushColour = colour;
}

void EditManager::FillList(int column, HWND list, int first) {
    if (list == nullptr) return;
    // The toggling mark is used up here: a popup that is just being opened stays visible while it
    // is filled, and otherwise the list is hidden first.
    if (toggling) {
        toggling = false;
    } else {
        ShowWindow(list, SW_HIDE);
    }
    // Starting at entry 0 rebuilds the list; a higher start adds to what the list already holds.
    if (first == 0) SendMessageW(list, lbmRemoveAll, 0, 0);
    TableData* table = instance->tableData;
    if (table == nullptr || column < 1 || column >= table->slotCount || table->columns[column].values == nullptr) {
        SendMessageW(list, lbmSort, 0, 0);
        return;
    }
    // A later entry with a display or data text already listed is left out:
    // each text maps to the first entry that has it.
    std::set<std::u16string> displays;
    std::set<std::u16string> datas;
    const std::vector<CodeTablePair> pairs = ParseCodeTableText(table->columns[column].values);
    // Entries before the start also go into the two sets, so their texts still block later
    // duplicates. A skipped entry registers its texts too: with A=1, B=1, A=2, B=3 just A is
    // added, since B=1 repeats data 1 and has already claimed the display text B when B=3 comes.
    for (size_t i = 0; i < pairs.size(); ++i) {
        const CodeTablePair& pair = pairs[i];
        const bool newDisplay = displays.insert(pair.display).second;
        const bool newData = datas.insert(pair.hasData ? pair.data : pair.display).second;
        // An entry without data of its own is judged by its display text alone.
        if (int(i) < first || !newDisplay || (pair.hasData && !newData)) continue;
        SendMessageW(list, lbmAddItem, 0, reinterpret_cast<LPARAM>(pair.display.c_str()));
    }
    SendMessageW(list, lbmSort, 0, 0);
}

void EditManager::RefillLists(int column) {
    // Several column objects can share one slot, so the set of slot indexes keeps a shared list
    // from being filled twice.
    std::set<int> done;
    for (const auto& [object, index] : slotOfColumn) {
        if (object == nullptr || object->column != column || index < 0 || index >= int(slots.size())) continue;
        if ((object->editStyle & colStyleMask) != colStyleDdlb || !done.insert(index).second) continue;
        HWND list = slots[size_t(index)].listWindow;
        if (list == nullptr) continue;
        FillList(column, list, 0);
        SendMessageW(list, lbmSelect, WPARAM(-1), 0);
    }
}

int EditManager::ToggleDropDown(WPARAM key) {
    LXInstance* in = instance;
    const ColumnDefinition* column = CurrentColumnObject(in);
    if (column == nullptr || TabCount(in->tableData) == 0) return 0;
    const uint32_t style = column->editStyle & colStyleMask;
    // A list that is permanently on view has nothing to toggle, so the key is left for others to
    // handle.
    if ((style != colStyleDdlb && style != colStyleDdlx) || ShowsList(column)) return 0;
    // The high bit of the key state, which makes the value negative, says that Alt is down. F4
    // works with or without it.
    const bool alt = GetKeyState(VK_MENU) < 0;
    if (!(key == VK_F4 || ((key == VK_UP || key == VK_DOWN) && alt))) return 0;
    EditSlot* slot = SlotOf(column);
    // The slot's own list popup comes first, then the window of the drop-down report. That report
    // can be destroyed independently, so it is looked up among the live instances before its
    // window is read.
    HWND popup = slot == nullptr ? nullptr
                 : slot->listWindow != nullptr ? slot->listWindow
                 : slot->dropDownChild != nullptr && IsLiveInstance(slot->dropDownChild) ? slot->dropDownChild->window
                                                                                         : nullptr;
    if (popup == nullptr) return 0;
    if (IsWindowVisible(popup)) {
        toggling = false;
        PlaceDropDownPopup(in, popup, currentEditor, kClose);
    } else {
        // The mark is set before the popup is placed, so that a list operation run while it opens
        // does not hide it again.
        toggling = true;
        PlaceDropDownPopup(in, popup, currentEditor, kOpen);
    }
    return 1;
}

HWND EditManager::OpenDropDown(EditSlot** slotOut, LXInstance** childOut) {
    LXInstance* in = instance;
    const ColumnDefinition* column = CurrentColumnObject(in);
    if (column == nullptr || TabCount(in->tableData) == 0 || in->window == nullptr) return nullptr;
    const uint32_t style = column->editStyle & colStyleMask;
    if ((style != colStyleDdlb && style != colStyleDdlx) || ShowsList(column)) return nullptr;
    EditSlot* slot = SlotOf(column);
    LXInstance* child = slot != nullptr && slot->dropDownChild != nullptr && IsLiveInstance(slot->dropDownChild)
                            ? slot->dropDownChild
                            : nullptr;
    HWND popup = slot == nullptr                    ? nullptr
                 : slot->listWindow != nullptr      ? slot->listWindow
                 : child != nullptr                 ? child->window
                                                    : nullptr;
    // The out parameters are written only when a popup is open. For a code table list the child
    // may be null even on success.
    if (popup == nullptr || !IsWindowVisible(popup)) return nullptr;
    if (slotOut != nullptr) *slotOut = slot;
    if (childOut != nullptr) *childOut = child;
    return popup;
}

int EditManager::PickAndCloseDropDown() {
    LXInstance* in = instance;
    EditSlot* slot = nullptr;
    LXInstance* child = nullptr;
    HWND popup = OpenDropDown(&slot, &child);
    if (popup == nullptr) return 0;
    // The slot pointer points into the slots vector, so the subtraction gives its index: the third
    // slot has index 2 and id 12.
    const int id = int(slot - slots.data()) + kFirstColumnId;
    // In a read-only report nothing is picked, but the popup still closes and the key counts as
    // handled.
    if (!in->Flag2(lxFlag2ReadOnly)) {
        if (popup == slot->listWindow) {
            if (SendMessageW(popup, lbmGetSelection, 0, 0) >= 0)
                SendMessageW(in->window, WM_COMMAND, MAKEWPARAM(WORD(id), listPicked), reinterpret_cast<LPARAM>(popup));
        } else if (child->tableData != nullptr && child->tableData->currentRow >= 0 &&
                   IsRowSelected(child, child->tableData->currentRow + 1) == 1) {
            // Here the popup is not the slot's list, so it came from the child, which is therefore
            // not null. The child's current row must also be marked; being current is not enough
            // for a pick.
            SendMessageW(in->window, WM_COMMAND, MAKEWPARAM(WORD(id), childReportPicked),
                         reinterpret_cast<LPARAM>(popup));
        }
    }
    // Handling the pick can run event code that destroys the report or the popup. The check uses
    // the local copies, and no member may be touched before it, because this manager belongs to
    // the report.
    if (!IsLiveInstance(in) || !IsWindow(popup)) return 1;
    toggling = false;
    PlaceDropDownPopup(in, popup, currentEditor, kClose);
    return 1;
}

int EditManager::StepListSelection(WPARAM key) {
    LXInstance* in = instance;
    const ColumnDefinition* column = CurrentColumnObject(in);
    EditSlot* slot = column != nullptr ? SlotOf(column) : nullptr;
    const uint32_t style = column != nullptr ? EffectiveEditStyle(in, column) & colStyleMask : 0;
    // Returning 1 leaves the key to the editor. From here on the result is 0 even when nothing
    // moves, so the arrow does not reach the editor at the ends of a list or in a read-only
    // report.
    if (slot == nullptr || (style != colStyleDdlb && style != colStyleDdlx)) return 1;
    if (in->Flag2(lxFlag2ReadOnly) || in->window == nullptr) return 0;
    const int id = int(slot - slots.data()) + kFirstColumnId;
    if (style == colStyleDdlb) {
        HWND list = slot->listWindow;
        if (list == nullptr) return 0;
        const auto count = int32_t(SendMessageW(list, lbmCount, 0, 0));
        auto selected = int32_t(SendMessageW(list, lbmGetSelection, 0, 0));
        int32_t next;
        // With no entry selected, either key goes to the first entry that begins with the typed
        // text, or to the first entry when none does.
        if (selected < 0) {
            std::u16string typed = currentEditor != nullptr ? WindowText(currentEditor) : std::u16string();
            if (typed.size() > kSearchLength) typed.resize(kSearchLength);
            next = int32_t(SendMessageW(list, lbmFindPrefix, WPARAM(-1), reinterpret_cast<LPARAM>(typed.c_str())));
            if (next < 0) next = 0;
        } else if (key == VK_DOWN) {
            // Selection stops at the ends and does not wrap: with 3 entries and index 2 selected,
            // Down changes nothing.
            if (selected >= count - 1) return 0;
            next = selected + 1;
        } else {
            if (selected <= 0) return 0;
            next = selected - 1;
        }
        // Catches the empty list, where the fallback index 0 is not below the count of 0.
        if (next >= count) return 0;
        SendMessageW(list, lbmSelect, WPARAM(next), 0);
        // The report is told in the same way as for a pick in the popup, so the new value goes
        // through its usual handling.
        SendMessageW(in->window, WM_COMMAND, MAKEWPARAM(WORD(id), listPicked), reinterpret_cast<LPARAM>(list));
        return 0;
    }
    LXInstance* child = DropDownChildOf(in, column);
    if (child == nullptr || child->tableData == nullptr) return 0;
    const int32_t rows = child->tableData->primaryBuffer != nullptr ? child->tableData->primaryBuffer->rowCount : 0;
    // Converted to a count from 1. A marked row is stepped from: currentRow 2 is row 3, and Down
    // gives row 4. A current but unmarked row is itself picked first, and with no current row the
    // start is row 1.
    int32_t current = child->tableData->currentRow + 1;
    int32_t row = current;
    if (current > 0 && IsRowSelected(child, current) == 1) {
        if (key == VK_DOWN) {
            if (current >= rows) return 0;
            row = current + 1;
        } else {
            if (current <= 1) return 0;
            row = current - 1;
        }
    } else if (current < 1) {
        row = 1;
    }
    // An empty drop-down report ends here, since row 1 is beyond its 0 rows.
    if (row < 1 || row > rows) return 0;
    SelectRow(child, 0, false, false);
    SelectRow(child, row, true, true);
    child->tableData->currentRow = row - 1;
    if (child->window != nullptr) SendMessageW(child->window, LXM_SCROLLTOROW, 0, LPARAM(row));
    SendMessageW(in->window, WM_COMMAND, MAKEWPARAM(WORD(id), childReportPicked),
                 reinterpret_cast<LPARAM>(child->window));
    return 0;
}

int EditManager::SelectListText(const std::u16string& text) {
    EditSlot* slot = CurrentSlot();
    const ColumnDefinition* column = CurrentColumnObject(instance);
    if (slot == nullptr || slot->listWindow == nullptr) return 0;
    // Loading a text closes a popup left open, unless the list is permanently shown or is just
    // being opened. The mark is cleared in either case, so it protects one operation.
    if (!ShowsList(column) && !toggling) ShowWindow(slot->listWindow, SW_HIDE);
    toggling = false;
    const LRESULT found = SendMessageW(slot->listWindow, lbmFindExact, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
    // Without a match the old selection stays; SetText relies on the 0 to go on to the prefix
    // search.
    if (found < 0) return 0;
    SendMessageW(slot->listWindow, lbmSelect, WPARAM(found), 0);
    return 1;
}

// Asking for the count is not free of side effects: it hides the popup, or uses up the toggling
// mark when the popup is being opened.
int EditManager::GetListCount() {
    EditSlot* slot = CurrentSlot();
    if (slot == nullptr || slot->listWindow == nullptr) return 0;
    if (toggling) {
        toggling = false;
    } else {
        ShowWindow(slot->listWindow, SW_HIDE);
    }
    return int(SendMessageW(slot->listWindow, lbmCount, 0, 0));
}
