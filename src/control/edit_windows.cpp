/*
 * Gives a report's columns the child windows their values are typed in, and routes the messages of
 * those windows between editor and report. CreateEditWindow turns a column's style word, alignment
 * and colour into window styles, finds or fills an EditSlot for it, creates the windows and then
 * subclasses the editor. From then on EditSubclassProc hands messages to the LXEditCtrl kept in a
 * window property, which handles them, sends them to the report or passes them to the procedure
 * the window had before. The link between column, slot and window is the slot index, held in
 * slotOfColumn, in editState and in a window property, so a released slot is blanked in place and
 * never removed singly. Code that can run the owner's events must test IsLiveInstance afterwards,
 * because an event may end the report.
 */
#include "control/edit_windows.h"

#include <algorithm>

#include "control/dropdown_helper.h"
#include "control/popup_windows.h"
#include "control/report_input.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/library.h"
#include "core/report_workers.h"
#include "data/eval_row_scope.h"
#include "data/item_store.h"
#include "data/notify.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "platform/shr/edit_mask.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/mask_edit.h"
#include "platform/win/message.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// Holds the slot index on editor and list windows; PassOn reads it to find the procedure that was
// replaced.
constexpr char16_t kSlotProperty[] = u"lxprop";
// Holds the LXEditCtrl pointer. While it is absent, EditSubclassProc treats the window as having
// no control object.
constexpr char16_t kEditProperty[] = u"lxedit";
// Treated like WM_KEYDOWN, except that OnKeyDown raises no key event for it and does not let it
// leave the editor by Escape or toggle the list by F4.
constexpr UINT kForwardedKey = 1280;     // a key down the report window hands to its editor
constexpr UINT kCreateEditCtrl = 1025;   // makes the edit control object of a subclassed editor
constexpr int kFirstEditId = 10;         // control id of slot 0
constexpr LRESULT kAllKeys = 7;          // arrows, tab and every character

// Edit-style attribute bits.
enum : uint32_t {
    // The three groups reuse the same bits: 0x80000000 is upper case for an edit, sorted for a
    // list and typing allowed for a drop-down report. Test a bit only after colStyleMask has told
    // which style the word belongs to.
    editCaseUpper = 0x80000000u,
    editCaseLower = 0x40000000u,
    editPassword = 0x10000000u,
    editAutoHScroll = 0x8000000u,
    editAutoVScroll = 0x4000000u,
    editHScrollBar = 0x2000000u,
    editVScrollBar = 0x1000000u,
    editDisplayOnly = 0x200000u,
    listSorted = 0x80000000u,
    listAllowEdit = 0x40000000u,
    listAutoHScroll = 0x20000000u,
    listVScrollBar = 0x10000000u,
    listShowList = 0x8000000u,
    listCaseUpper = 0x2000000u,
    listCaseLower = 0x1000000u,
    reportAllowEdit = 0x80000000u,
    reportAutoHScroll = 0x40000000u,
    reportVScrollBar = 0x20000000u,
    reportShowList = 0x10000000u,
    reportCaseUpper = 0x8000000u,
    reportCaseLower = 0x4000000u,
    reportHScrollBar = 0x2000000u,
    reportSplitScroll = 0x1000000u,
};

// None of these styles contains WS_VISIBLE, so the windows are created hidden and must be shown
// when one is placed over an item.
constexpr DWORD kEditWindowStyle = 0x46000004;   // child, clip siblings and children, multi-line
constexpr DWORD kStaticWindowStyle = 0x46000000;
constexpr DWORD kMaskWindowStyle = 0x46000084;
constexpr DWORD kPopupStyle = 0x80800000;         // popup with a border

bool Has(uint32_t flags, uint32_t bit) {
    return (flags & bit) != 0;
}

// Upper case wins when both bits are set.
DWORD CaseBits(bool upper, bool lower) {
    return upper ? ES_UPPERCASE : lower ? ES_LOWERCASE : 0;
}

// The column's background colour value for the current row (its reuse
// key) and the RGB its brush is made of.
uint32_t BackgroundValue(LXInstance* in, const ColumnDefinition* column) {
    // This value falls in the range BrushColour maps to the window colour, so a column without a
    // colour gets the same brush as one with a system colour.
    if (column->background.color == nullptr) return 0x40000000;  // the window colour
    // With no table or no current row the expression is evaluated for row 0.
    int32_t row = in->tableData != nullptr && in->tableData->currentRow >= 0 ? in->tableData->currentRow : 0;
    EvalRowScope scope(in, row);
    return uint32_t(EvalAttrLong(in, column->background.color));
}

// Any bit of 0x7E000000 selects the window colour, whichever system colour was meant; otherwise
// the low 24 bits are the COLORREF. So 0x40000000 gives COLOR_WINDOW and 0x00FF0000 gives pure
// blue, as COLORREF keeps blue in its high byte.
COLORREF BrushColour(uint32_t value) {
    if ((value & 0x7E000000u) != 0) return GetSysColor(COLOR_WINDOW);  // a system colour
    return COLORREF(value & 0xFFFFFF);
}

// The report window keeps its instance pointer in its extra bytes at offset 0. The pointer may
// outlive the instance, so it is checked against the live ones before it is returned; a missing
// editor or parent also gives null.
LXInstance* ReportOfEditor(HWND editor) {
    HWND parent = editor != nullptr ? GetParent(editor) : nullptr;
    auto* in = parent != nullptr ? reinterpret_cast<LXInstance*>(GetWindowLongPtrW(parent, 0)) : nullptr;
    return in != nullptr && IsLiveInstance(in) ? in : nullptr;
}

// Edit-mask style bits.
enum : uint32_t {
    // These share positions with the edit and list bits above and apply only under
    // colStyleEditMask.
    maskStyleAutoSkip = 0x40000000u,
    maskStyleSpin = 0x20000000u,
    maskStyleReadOnly = 0x10000000u,
    maskStyleCodeTable = 0x8000000u,
    maskStyleCalendar = 0x2000000u,
};

// The creation record of a column's masked editor; the texts it points to
// are kept in the holder's strings.
struct MaskRecord {
    // FillMaskRecord points record.mask into the string below, so a filled MaskRecord must stay
    // where it is, neither copied nor moved, until the control or mask object has been made.
    EditMaskCreate record;
    std::u16string mask;
};

// The record also points at the caller's text, which must therefore live as long as the record is
// in use. styleSettings is cast without a check, so call this only for a column whose style is
// colStyleEditMask.
void FillMaskRecord(LXInstance* in, const ColumnDefinition* column, uint32_t flags, DWORD style,
                    const std::u16string& text, MaskRecord* out) {
    const auto* settings = static_cast<const EditMaskSettings*>(column->styleSettings);
    const TableData* table = in->tableData;
    // Column numbers count from 1 here, so 0 or a number outside the table means there is no data
    // type and no value list to take.
    const bool hasColumn = table != nullptr && column->column > 0 && column->column < table->slotCount;
    const int32_t row = table != nullptr && table->currentRow >= 0 ? table->currentRow : 0;
    if (const char16_t* mask = ColumnMaskText(in, column, row)) out->mask = mask;
    EditMaskCreate& r = out->record;
    // EditWindowStyleOf has put the alignment in the low style bits, 2 for right and 1 for centre;
    // it is read back here and handed on as a record flag.
    r.flags = (style & ES_RIGHT) != 0 ? 0x200 : (style & ES_CENTER) != 0 ? 0x100 : 0;
    r.mask = out->mask.c_str();
    r.kind = EditMaskKindOf(hasColumn ? table->columns[column->column].type : 0);
    r.text = text.c_str();
    r.values = hasColumn ? table->columns[column->column].values : nullptr;
    if (settings != nullptr) {
        r.spinRange = settings->spinRange;
        r.focus = settings->focusRectangle;
        r.calendarRight = (settings->flags & 0x1) != 0;
        const int32_t colours[] = {settings->textColor, settings->titleTextColor, settings->trailingTextColor,
                                   settings->backColor, settings->titleBackColor};
        for (size_t i = 0; i < 5; ++i) r.colours[i] = EditorColorToRGB(uint32_t(colours[i]));
        // An increment of 0 means none was set, and the column's limit takes its place.
        r.spinIncrement = settings->spinIncrement != 0 ? settings->spinIncrement : column->limit;
    }
    // Spin buttons exclude the calendar: flags with both 0x20000000 and 0x2000000 set yield
    // maskSpin alone.
    r.behaviour = (Has(flags, maskStyleAutoSkip) ? maskAutoSkip : 0) | (Has(flags, maskStyleSpin) ? maskSpin : 0) |
                  (Has(flags, maskStyleReadOnly) ? maskReadOnly : 0) |
                  (Has(flags, maskStyleCodeTable) ? maskCodeTable : 0) |
                  (Has(flags, maskStyleCalendar) && !Has(flags, maskStyleSpin) ? maskDropCalendar : 0);
}

// The old procedure is stored before the control object is made, because PassOn takes it from the
// slot. SendMessageW returns after the object exists, so later messages find it in the property.
void Subclass(EditSlot& slot, HWND window) {
    slot.previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditSubclassProc)));
    SendMessageW(window, kCreateEditCtrl, 0, 0);
}

}  // namespace

// Evaluates the mask expression for the given row, so the mask may differ from row to row. Returns
// null when the column has no settings or no mask.
const char16_t* ColumnMaskText(LXInstance* in, const ColumnDefinition* column, int32_t row) {
    const auto* settings = static_cast<const EditMaskSettings*>(column->styleSettings);
    if (settings == nullptr || settings->mask == nullptr) return nullptr;
    EvalRowScope scope(in, row);
    return EvalAttrString(in, settings->mask);
}

// The integer and floating types share one mask kind while decimal has its own; a type not listed
// is edited as a string.
int EditMaskKindOf(int type) {
    switch (type) {
    case itemNumber:
    case itemReal:
    case itemLong:
    case itemULong: return shMaskNumber;
    case itemDateTime: return shMaskDateTime;
    case itemDate: return shMaskDate;
    case itemTime: return shMaskTime;
    case itemDecimal: return shMaskDecimal;
    default: return shMaskString;
    }
}

// A style set on the column wins. Without one, a data column that has a value list becomes a
// drop-down list that still accepts typing, and anything else a plain edit. A null column gives 0.
uint32_t EffectiveEditStyle(const LXInstance* in, const ColumnDefinition* column) {
    if (column == nullptr) return 0;
    if (column->editStyle != 0) return column->editStyle;
    const TableData* table = in->tableData;
    bool hasValues = table != nullptr && column->column > 0 && column->column < table->slotCount &&
                     table->columns[column->column].values != nullptr;
    return hasValues ? (uint32_t(listAllowEdit) | uint32_t(colStyleDdlb)) : uint32_t(colStyleEdit);
}

// Pure mapping from style word to window class and style bits. A null className in the result
// tells CreateEditWindow that the style has no editor window.
EditWindowStyle EditWindowStyleOf(uint32_t flags, int alignment, bool rtl) {
    EditWindowStyle s{nullptr, 0, 0, 0, 0};
    const DWORD editBase = rtl ? kEditWindowStyle | ES_RIGHT : kEditWindowStyle;
    // WS_EX_RIGHT and WS_EX_RTLREADING together; the popup's 0x6000 below pairs right-to-left
    // reading with a left scroll bar.
    const DWORD editEx = rtl ? 0x3000 : 0;
    switch (flags & colStyleMask) {
    case colStyleInkEdit:  // no ink edit control here: its plain edit
    case colStyleEdit:
        s = {u"edit", editBase, editEx, 0, 0};
        s.style |= CaseBits(Has(flags, editCaseUpper), Has(flags, editCaseLower));
        if (Has(flags, editAutoHScroll)) s.style |= ES_AUTOHSCROLL;
        if (Has(flags, editAutoVScroll)) s.style |= ES_AUTOVSCROLL;
        if (Has(flags, editDisplayOnly)) s.style |= ES_READONLY;
        if (Has(flags, editHScrollBar)) s.style |= WS_HSCROLL;
        if (Has(flags, editVScrollBar)) s.style |= WS_VSCROLL;
        if (alignment == 1) s.style |= ES_RIGHT;
        if (alignment == 2) s.style |= ES_CENTER;
        // Windows masks typed text in single-line edits only, so the multi-line bit has to go, and
        // the two alignment bits go with it. For example 0x46000006 becomes 0x46000020.
        if (Has(flags, editPassword)) s.style = (s.style & ~DWORD(7)) | ES_PASSWORD;
        break;
    // The list needs two windows: the face, which is an edit if typing is allowed and a static
    // child if not, and a popup whose styles are returned separately.
    case colStyleDdlb:
        s = Has(flags, listAllowEdit) ? EditWindowStyle{u"edit", editBase, editEx, 0, 0}
                                      : EditWindowStyle{lxStaticChildClass, kStaticWindowStyle, 0, 0, 0};
        s.style |= CaseBits(Has(flags, listCaseUpper), Has(flags, listCaseLower)) | ES_AUTOHSCROLL;
        s.popupStyle = (rtl ? kPopupStyle | 4 : kPopupStyle) | (Has(flags, listSorted) ? 1 : 0) |
                       (Has(flags, listShowList) ? 2 : 0) | (Has(flags, listVScrollBar) ? WS_VSCROLL : 0);
        s.popupExStyle = rtl ? 0x6000 : 0;
        break;
    case colStyleDdlx:
        s = Has(flags, reportAllowEdit) ? EditWindowStyle{u"edit", editBase, editEx, 0, 0}
                                        : EditWindowStyle{lxStaticChildClass, kStaticWindowStyle, 0, 0, 0};
        s.style |= CaseBits(Has(flags, reportCaseUpper), Has(flags, reportCaseLower)) | ES_AUTOHSCROLL;
        // Split scrolling needs the horizontal bar, so that bit brings WS_HSCROLL along even when
        // reportHScrollBar is off.
        s.popupStyle = (rtl ? kPopupStyle | 0x800 : kPopupStyle) | (Has(flags, reportShowList) ? 0x20 : 0) |
                       (Has(flags, reportVScrollBar) ? WS_VSCROLL : 0) |
                       (Has(flags, reportHScrollBar) ? WS_HSCROLL : 0) |
                       (Has(flags, reportSplitScroll) ? WS_HSCROLL | 1 : 0);
        break;
    case colStyleEditMask:
        s = {u"QVEDIT105", kMaskWindowStyle, 0, 0, 0};
        if (rtl || alignment == 1) s.style = kMaskWindowStyle | 2;
        else if (alignment == 2) s.style = kMaskWindowStyle | 1;
        break;
    default: break;  // check box, radio buttons: drawn by the report itself
    }
    return s;
}

// The manager hangs on the instance's root; the result is null when the instance or its root is
// missing, and callers test for that.
EditManager* EditManagerOf(const LXInstance* instance) {
    return instance != nullptr && instance->root != nullptr ? instance->root->editManager1 : nullptr;
}

// Frees the GDI objects and drop-down children. The editors are not destroyed here: as child
// windows they go with the report window.
EditManager::~EditManager() {
    for (EditSlot& slot : slots) {
        DestroyDropDownChild(&slot);
        if (slot.brush != nullptr) DeleteObject(slot.brush);
    }
    for (auto& entry : fonts_) {
        if (entry.second != nullptr) DeleteObject(entry.second);
    }
    for (HFONT font : retiredFonts_) DeleteObject(font);
}

// Null for a column that has no slot. The pointer leads into slots, whose entries other methods
// blank, refill or clear, so look it up again after calling them.
EditSlot* EditManager::SlotOf(const ColumnDefinition* column) {
    auto it = slotOfColumn.find(column);
    return it != slotOfColumn.end() && it->second < int(slots.size()) ? &slots[size_t(it->second)] : nullptr;
}

// Can be called repeatedly: columns that already have a slot are skipped, so only new ones get an
// editor.
void EditManager::CreateEditWindows() {
    if (instance->detailBand == nullptr) return;
    // A new window of the same report starts a new table: the old editors
    // went with the old window.
    bool stale = std::any_of(slots.begin(), slots.end(),
                             [](const EditSlot& s) { return s.editWindow != nullptr && !IsWindow(s.editWindow); });
    // One dead handle is enough to drop the whole table, since the editors share one parent and
    // die together. Brushes and drop-down children do not go with that window and are released by
    // hand first.
    if (stale) {
        for (EditSlot& slot : slots) {
            DestroyDropDownChild(&slot);
            if (slot.brush != nullptr) DeleteObject(slot.brush);
        }
        slots.clear();
        slotOfColumn.clear();
    }
    for (GobDefinition* object = instance->detailBand->firstGob; object != nullptr; object = object->next) {
        if (object->kind != gobColumn) continue;
        auto* column = static_cast<ColumnDefinition*>(object);
        if (slotOfColumn.count(column) == 0) CreateEditWindow(column, false);
    }
}

// Gives back the column's use of its slot and forgets its mapping and font. A slot shared by two
// columns goes from 2 users to 1 and keeps its windows; at 0 they are destroyed and the blank slot
// can be reused, with the other indices unchanged.
void EditManager::ReleaseSlot(const ColumnDefinition* column) {
    const bool isCurrent = instance->tableData != nullptr && instance->tableData->currentColumn == column->column;
    if (EditSlot* old = SlotOf(column)) {
        if (--old->users <= 0) {
            if (old->brush != nullptr) DeleteObject(old->brush);
            if (old->listWindow != nullptr) DestroyWindow(old->listWindow);
            DestroyDropDownChild(old);
            // DestroyWindow delivers WM_NCDESTROY before it returns, and PassOn still needs
            // previousProc from this slot then. The slot may be blanked only after this call.
            if (old->editWindow != nullptr) DestroyWindow(old->editWindow);
            *old = EditSlot{};
        } else if (old->cachedColumn == column) {
            // The other columns still use this slot, so just the cached text that came from the
            // departing column is dropped.
            old->cachedText.reset();
            old->cachedColumn = nullptr;
            old->cachedRow = -1;
        }
    }
    slotOfColumn.erase(column);
    // An editor may still show in the column's font: it goes with the
    // manager.
    if (auto font = fonts_.find(column); font != fonts_.end()) {
        if (font->second != nullptr) retiredFonts_.push_back(font->second);
        fonts_.erase(font);
    }
    // The current item has no editor until a new one is placed over it.
    if (isCurrent) {
        // The current editor may be the window destroyed above, hence the IsWindow test; a shared
        // one still exists and has to be hidden.
        if (currentEditor != nullptr && IsWindow(currentEditor)) ShowWindow(currentEditor, SW_HIDE);
        currentSlot = -1;
        currentEditor = nullptr;
        hidden = true;
        lastRect = RECT{-1, -1, -1, -1};
    }
}

// With recreate set, the column's old slot is released and a new editor built from its present
// attributes, keeping the typed text if it is the current column. Without it, the column is
// expected to have no slot yet.
void EditManager::CreateEditWindow(ColumnDefinition* column, bool recreate) {
    LXInstance* in = instance;
    // An ink edit column would host the ink edit control; none can be made
    // here, so it gets the plain edit its style words describe alike.
    if (column == nullptr) return;
    HWND report = in->window;
    const bool isCurrent = in->tableData != nullptr && in->tableData->currentColumn == column->column;
    std::u16string keptText;
    // A column object made by Modify has no slot to give back yet.
    if (recreate && slotOfColumn.count(column) != 0) {
        if (EditSlot* old = SlotOf(column); old != nullptr && old->editWindow != nullptr && isCurrent) {
            int n = GetWindowTextLengthW(old->editWindow);
            // GetWindowTextW also writes a terminator, so the buffer is one character longer than
            // the text and is cut back afterwards.
            keptText.resize(size_t(n) + 1);
            GetWindowTextW(old->editWindow, keptText.data(), n + 1);
            keptText.resize(size_t(n));
        }
        // Released before the search below, so the slot just freed can be taken again.
        ReleaseSlot(column);
    }
    const uint32_t flags = EffectiveEditStyle(in, column);
    int alignment = 0;
    if (column->alignment != nullptr) {
        EvalRowScope scope(in, 0);
        // Alignment is evaluated for row 0, whereas the colour below follows the current row.
        alignment = int(EvalAttrLong(in, column->alignment));
    }
    const bool rtl = (in->creationStyle & LXS_RIGHTTOLEFT) != 0;
    const EditWindowStyle ws = EditWindowStyleOf(flags, alignment, rtl);
    const uint32_t colour = BackgroundValue(in, column);

    // A slot of the same style, attributes and colour is shared.
    const uint32_t style = flags & colStyleMask;
    int index = -1;
    // Lists, drop-down reports and masks are left out, because their windows carry content made
    // for one column. Ten plain edits with equal flags and colour end up on one slot with users at
    // 10.
    if (style == colStyleEdit || style == colStyleCheckbox || style == colStyleRadioButtons) {
        for (size_t i = 0; i < slots.size(); ++i) {
            const EditSlot& s = slots[i];
            // A blank slot has no users and must not match here, as it has no window or brush to
            // share.
            if (s.users > 0 && s.style == ws.style && s.exStyle == ws.exStyle && s.flags == flags &&
                s.colour == colour) {
                slots[i].users++;
                slotOfColumn[column] = int(i);
                column->editState = int16_t(i);
                // The shared window may hold another column's text, so the current column puts its
                // own in. That is empty unless text was kept above.
                if (isCurrent && s.editWindow != nullptr) SetWindowTextW(s.editWindow, keptText.c_str());
                return;
            }
        }
    }
    // Freed slots are refilled lowest index first. A first-time list, drop-down report or mask
    // skips this and gets a new slot at the end.
    if (style == colStyleEdit || style == colStyleCheckbox || style == colStyleRadioButtons || recreate) {
        for (size_t i = 0; i < slots.size() && index < 0; ++i) {
            if (slots[i].users == 0) index = int(i);
        }
    }
    if (index < 0) {
        slots.emplace_back();
        index = int(slots.size()) - 1;
    }
    EditSlot& slot = slots[size_t(index)];
    slot = EditSlot{};
    slot.style = ws.style;
    slot.exStyle = ws.exStyle;
    slot.flags = flags;
    slot.users = 1;
    slot.colour = colour;
    // Without a window of its own to paint, or inside another report, the slot keeps a null brush.
    const bool noBrush = (in->creationStyle & LXS_DROPDOWNCHILD) != 0 || report == nullptr ||
                         in->Flag3(lxFlag3NestedInstance);
    if (!noBrush) slot.brush = CreateSolidBrush(BrushColour(colour));
    slotOfColumn[column] = index;
    column->editState = int16_t(index);
    // A report without a window still gets its drop-down child and, below, its mask object, though
    // no editor.
    if (report == nullptr && style == colStyleDdlx) LoadDropDownChild(in, &slot, column, ws.popupStyle, false);
    if (report == nullptr && style == colStyleEditMask) {
        MaskRecord mask;
        FillMaskRecord(in, column, flags, ws.style, keptText, &mask);
        slot.maskObject = std::shared_ptr<shEditMaskObject>(shEditMaskCreate(mask.record), shEditMaskDestroy);
    }
    // The slot stays registered with one user and no window, so editWindow being null is a normal
    // state that users of a slot must expect.
    if (report == nullptr || ws.className == nullptr) return;

    // Reports that only show values have no editor for a plain edit.
    const bool showsOnly = (in->creationStyle & LXS_DROPDOWNCHILD) != 0 || in->Flag3(lxFlag3NestedInstance) ||
                           in->presentationStyle == lxStyleLabel;
    if ((style == colStyleEdit || style == colStyleInkEdit) && showsOnly) return;
    HMENU id = reinterpret_cast<HMENU>(intptr_t(index + kFirstEditId));
    // A masked editor is made from its creation record, the others know
    // their report.
    MaskRecord mask;
    // Reaches the window as lpCreateParams. The mask variable is declared at function level
    // because the record has to outlast CreateWindowExW.
    void* created = in;
    if (style == colStyleEditMask) {
        FillMaskRecord(in, column, flags, ws.style, keptText, &mask);
        created = &mask.record;
    }
    // Created with no size. For a child window the menu argument is the control id, so slot 3 gets
    // id 13.
    slot.editWindow = CreateWindowExW(ws.exStyle, ws.className, keptText.c_str(), ws.style, 0, 0, 0, 0, report, id,
                                      nullptr, created);
    // On failure the slot still counts as used by the column, and nothing is subclassed.
    if (slot.editWindow == nullptr) return;
    SetPropW(slot.editWindow, kSlotProperty, reinterpret_cast<HANDLE>(intptr_t(index)));
    if (style == colStyleDdlb) {
        slot.listWindow = CreateWindowExW(ws.popupExStyle, lxListPopupClass, u"", ws.popupStyle, 0, 0, 0, 0, report,
                                          nullptr, nullptr, in);
        if (slot.listWindow != nullptr) {
            SetPropW(slot.listWindow, kSlotProperty, reinterpret_cast<HANDLE>(intptr_t(index)));
            FillList(column->column, slot.listWindow, 0);
            // A face that takes no typing opens the list on a click.
            if (ws.className == lxStaticChildClass)
                SendMessageW(slot.editWindow, stmSetList, reinterpret_cast<WPARAM>(slot.listWindow), 0);
        }
    }
    const int slotIndex = index;
    // Done after creation, so the editor's own creation messages have already gone to its class
    // procedure.
    Subclass(slot, slot.editWindow);
    if (style == colStyleDdlx)
        LoadDropDownChild(in, &slots[size_t(slotIndex)], column, ws.popupStyle, ws.className == lxStaticChildClass);
}

// ---- The edit control object ----

LRESULT EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Finds the control object by window property, so one procedure serves editors of differing
    // classes. A window whose object does not exist yet gets default handling, apart from the
    // message that makes it.
    if (auto* ctrl = static_cast<LXEditCtrl*>(GetPropW(window, kEditProperty))) {
        return ctrl->WindowProc(message, wParam, lParam);
    }
    if (message == kCreateEditCtrl) {
        // The object belongs to its window: it is stored in the property and deletes itself on
        // WM_NCDESTROY.
        auto* ctrl = new LXEditCtrl;
        ctrl->OnCreate(window, nullptr);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The instance is looked up through the parent, so the editor must already be a child of the
// report window. It may come out null, which WindowProc checks first.
LRESULT LXEditCtrl::OnCreate(HWND editor, CREATESTRUCTW*) {
    window = editor;
    instance = ReportOfEditor(editor);
    SetPropW(editor, kEditProperty, this);
    return 0;
}

// For an editor that has no slot: the replaced procedure is kept in the control object itself,
// where PassOn looks first.
void SubclassQueryEditor(HWND editor) {
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditSubclassProc)));
    SendMessageW(editor, kCreateEditCtrl, 0, 0);
    if (auto* ctrl = static_cast<LXEditCtrl*>(GetPropW(editor, kEditProperty))) ctrl->previous = previous;
}

// Calls the procedure the window had before subclassing: the object's own if set, otherwise the
// slot's, otherwise the system default. An absent slot property reads as index 0, so an editor
// without a slot depends on its own pointer being tried first.
LRESULT LXEditCtrl::PassOn(UINT message, WPARAM wParam, LPARAM lParam) {
    if (previous != nullptr) return CallWindowProcW(previous, window, message, wParam, lParam);
    auto slotIndex = intptr_t(GetPropW(window, kSlotProperty));
    EditManager* manager = EditManagerOf(instance);
    WNDPROC proc = nullptr;
    if (manager != nullptr && slotIndex >= 0 && slotIndex < intptr_t(manager->slots.size())) {
        proc = manager->slots[size_t(slotIndex)].previousProc;
    }
    return proc != nullptr ? CallWindowProcW(proc, window, message, wParam, lParam)
                           : DefWindowProcW(window, message, wParam, lParam);
}

// With convertPoint, client coordinates are moved from editor to report: for an editor at (100,
// 40), a point (5, 3) arrives as (105, 43). The GET_X_LPARAM and GET_Y_LPARAM macros keep the
// sign, so points left of or above the editor convert too.
LRESULT LXEditCtrl::ToReport(UINT message, WPARAM wParam, LPARAM lParam, bool convertPoint) {
    HWND report = GetParent(window);
    if (convertPoint) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        MapWindowPoints(window, report, &p, 1);
        lParam = MAKELPARAM(WORD(p.x), WORD(p.y));
    }
    return SendMessageW(report, message, wParam, lParam);
}

// The second event argument is a bit set: 1 for Shift, 2 for Ctrl, 3 for both.
void LXEditCtrl::KeyNotification(WPARAM key) {
    if (!IsEventEnabled(instance, evKeyDown)) return;
    intptr_t shiftState = (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0);
    SetEventArgs(instance, {intptr_t(key), shiftState});
    NotifyOwner(instance, evKeyDown);
}

// Returns true when the key is dealt with and *result is the answer; false means the caller should
// pass it to the editor.
bool LXEditCtrl::OnKeyDown(WPARAM key, LPARAM data, bool forwarded, LRESULT* result) {
    EditManager* manager = EditManagerOf(instance);
    const bool takesNoInput = instance->Flag2(lxFlag2ReadOnly);
    // Yields whether the report survived its event. Callers return the negation, so a report that
    // ended counts as a handled key, with the 0 the caller put in result.
    auto notify = [&]() {
        if (!forwarded) KeyNotification(key);
        return IsLiveInstance(instance);
    };
    auto toReport = [&]() {
        *result = ToReport(WM_KEYDOWN, key, data, false);
        return true;
    };
    // A masked editor's open calendar takes the keys that move and pick
    // its day, and Esc; the arrows spin a masked value or are the
    // calendar's.
    const ColumnDefinition* column = CurrentColumnObject(instance);
    const bool maskButtons = column != nullptr && (column->editStyle & colStyleMask) == colStyleEditMask &&
                             (column->editStyle & (maskStyleSpin | maskStyleCalendar)) != 0;
    if (!forwarded && shEditMaskCalendar(window) != nullptr &&
        (key == VK_ESCAPE || key == VK_RETURN || key == VK_PRIOR || key == VK_NEXT || key == VK_LEFT ||
         key == VK_RIGHT || key == VK_UP || key == VK_DOWN))
        return false;
    if (maskButtons && (key == VK_UP || key == VK_DOWN)) return false;
    switch (key) {
    case VK_BACK:
    case VK_INSERT:
    case VK_DELETE:
        // Delete and Insert produce no WM_CHAR, so the read-only test there would not stop them;
        // they have to be stopped as keys.
        if (takesNoInput) {
            *result = 0;
            return true;
        }
        return !notify();
    case VK_ESCAPE:
        // With nothing typed to give back, Escape leaves the editor: the
        // report takes the keys until typing or another item brings the
        // editor back.
        if (!forwarded && !instance->Flag2(lxState2EditChanged) && instance->window != nullptr &&
            (manager == nullptr || manager->OpenDropDown() == nullptr)) {
            // Set before SetFocus, which sends its focus messages inside the call. WM_SETFOCUS on
            // an editor clears the flag again.
            InputStateOf(instance).keepFocusOnReport = true;
            SetFocus(instance->window);
            *result = 0;
            return true;
        }
        return toReport();
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT: return toReport();
    case VK_END:
    case VK_HOME:
        // Ctrl+Home and Ctrl+End go to the report; without Ctrl they move the caret in the text.
        if (GetKeyState(VK_CONTROL) < 0) return toReport();
        return !notify();
    case VK_F4:
        if (!forwarded && manager != nullptr && manager->ToggleDropDown(key) != 0) {
            *result = 0;
            return true;
        }
        return !notify();
    case VK_UP:
    case VK_DOWN: {
        // A drop-down takes Alt+arrow (open or shut) and the arrows (step
        // through its list) first.
        if (manager != nullptr && (manager->ToggleDropDown(key) != 0 || manager->StepListSelection(key) == 0)) {
            *result = 0;
            return true;
        }
        // The caret's line decides: past the first (last) line the key
        // moves the caret, on it the report moves the row.
        auto lines = SendMessageW(window, EM_GETLINECOUNT, 0, 0);
        DWORD start = 0, end = 0;
        SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        auto line = SendMessageW(window, EM_LINEFROMCHAR, WPARAM(end), 0);
        bool atEdge = lines <= 1 || (key == VK_UP ? line == 0 : line >= lines - 1);
        if (atEdge) return toReport();
        return !notify();
    }
    case VK_RETURN:
        // An open drop-down takes Enter: its item is picked and the row
        // stays.
        if (manager != nullptr && manager->PickAndCloseDropDown() != 0) {
            *result = 0;
            return true;
        }
        if (manager == nullptr || !manager->WantsEnterKey()) return toReport();
        return !notify();
    case VK_DECIMAL:
        if (instance->decimalSeparator == 0 || instance->decimalSeparator == u'.') return !notify();
        // Goes straight to the previous procedure and so past the WM_CHAR case below, which drops
        // the character the same key press produces by itself. With a comma as separator, one
        // press enters one comma.
        PassOn(WM_CHAR, instance->decimalSeparator, data);
        *result = 0;
        return true;
    default: return !notify();
    }
}

// Cases that break fall through to PassOn at the end; those that return keep the message from the
// editor. After each call that can run events, liveness is tested before the instance is used
// again.
LRESULT LXEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (instance == nullptr || !IsLiveInstance(instance) || ReportOfEditor(window) != instance) {
        if (message == WM_NCDESTROY) {
            LRESULT r = PassOn(message, wParam, lParam);
            RemovePropW(window, kSlotProperty);
            RemovePropW(window, kEditProperty);
            delete this;
            return r;
        }
        // The instance is gone or no longer this editor's parent, so its state is left alone.
        return DefWindowProcW(window, message, wParam, lParam);
    }
    EditManager* manager = EditManagerOf(instance);
    const bool wantsEnter = manager != nullptr && manager->WantsEnterKey();
    switch (message) {
    // Without this answer a dialog around the report would use Tab and the arrows to move between
    // controls.
    case WM_GETDLGCODE: return kAllKeys;
    case WM_SETFOCUS:
        InputStateOf(instance).keepFocusOnReport = false;
        // Skipped when the report already counts as focused, so moving from the report to its own
        // editor is not announced as a new focus.
        if (!instance->Flag2(lxState2HasFocus)) CurrentReportWorkers().OnFocus(instance, true, HWND(wParam));
        break;
    case WM_SYSCHAR:
        // Alt with a letter is the report's (an item or button it marks)
        // wherever its editor is.
        return ToReport(message, wParam, lParam, false);
    case WM_KILLFOCUS:
        CurrentReportWorkers().OnFocus(instance, false, HWND(wParam));
        if (!IsLiveInstance(instance)) return 0;
        break;
    case WM_NCDESTROY: {
        // The last message a window gets. PassOn needs both properties and this object, so they
        // are removed after it, and the result sits in a local because no member may be touched
        // after the delete.
        LRESULT r = PassOn(message, wParam, lParam);
        RemovePropW(window, kSlotProperty);
        RemovePropW(window, kEditProperty);
        delete this;
        return r;
    }
    case WM_KEYDOWN:
    case kForwardedKey: {
        LRESULT result = 0;
        if (OnKeyDown(wParam, lParam, message == kForwardedKey, &result)) return result;
        if (!IsLiveInstance(instance)) return 0;
        // The forwarded message is turned back into WM_KEYDOWN, the form the edit control
        // understands.
        return PassOn(WM_KEYDOWN, wParam, lParam);
    }
    // Swallows the releases of keys whose presses normally go to the report, so the editor does
    // not see half a key stroke.
    case WM_KEYUP:
        switch (wParam) {
        case VK_TAB:
        case VK_ESCAPE:
        case VK_PRIOR:
        case VK_NEXT: return 0;
        case VK_RETURN:
            if (!wantsEnter) return 0;
            break;
        case VK_END:
        case VK_HOME:
            if (GetKeyState(VK_CONTROL) < 0) return 0;
            break;
        default: break;
        }
        break;
    case WM_CHAR: {
        if (instance->Flag2(lxFlag2ReadOnly)) return 0;
        auto c = char16_t(wParam);
        if (c == u'\t' || c == 0x1B || (c == u'\r' && !wantsEnter)) return 0;
        // The keypad decimal key has typed the separator already.
        const bool keypadDecimal = GetKeyState(VK_DECIMAL) < 0 && (GetKeyState(VK_NUMLOCK) & 1) != 0;
        if ((c == u',' || c == u'.') && instance->decimalSeparator != u'.' && instance->decimalSeparator != 0 &&
            keypadDecimal) {
            return 0;
        }
        break;
    }
    // Sent to both: the report can follow the pointer and the editor can still select text.
    case WM_MOUSEMOVE: ToReport(message, wParam, lParam, true); break;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        // A nonzero answer means the report took the click, and the editor does not see it.
        if (ToReport(message, wParam, lParam, true) != 0) return 0;
        if (!IsLiveInstance(instance)) return 0;
        break;
    case WM_SYSKEYDOWN:
        // Alt combinations arrive as WM_SYSKEYDOWN and never reach OnKeyDown, so Alt+arrow has to
        // be offered to the drop-down here.
        if (manager != nullptr && manager->ToggleDropDown(wParam) != 0) return 0;
        break;
    case WM_MOUSEWHEEL: {
        // An open popup scrolls; otherwise the report does.
        EditSlot* slot = manager != nullptr ? manager->SlotOf(CurrentColumnObject(instance)) : nullptr;
        HWND popup = slot != nullptr ? slot->listWindow : nullptr;
        if (popup != nullptr && IsWindowVisible(popup)) {
            SendMessageW(popup, message, wParam, lParam);
        } else {
            // Wheel messages carry screen coordinates, so the point is not converted.
            ToReport(message, wParam, lParam, false);
        }
        // Not passed on, or a multi-line editor would scroll its own text as well.
        return 1;
    }
    default: break;
    }
    return PassOn(message, wParam, lParam);
}
