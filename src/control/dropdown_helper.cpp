/*
 * Translates between the stored values and the shown texts of columns edited through a code table
 * or a drop-down child report. Child lookups go through DropDownChildOf, resolve the column names
 * of the style settings to column numbers of the child, and hand FindRow an expression built as
 * text. Exact lookups compare by the column's type, while typing in the list matches an
 * upper-cased prefix. Child rows count from 1 for FindRow, SelectRow and IsItemNull but from 0 for
 * currentRow, GetItem and GetItemRawText, hence the +1 and -1 steps. RetrieveDropDownChildren
 * fills empty children over the report's connection; a child without rows yields no match.
 */
#include "control/dropdown_helper.h"

#include <algorithm>

#include "control/edit_windows.h"
#include "control/input_state.h"
#include "control/report_input.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/code_table.h"
#include "data/data_entries.h"
#include "data/db_context.h"
#include "data/item_store.h"
#include "data/item_text.h"
#include "data/items.h"
#include "data/retrieve.h"
#include "data/row_search.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "objects/column.h"
#include "paint/band_regions.h"
#include "platform/db/transaction.h"
#include "platform/shr/datetime.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/scroll.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// Stands for null among a code table's data values, in both directions: an entry with this data
// gives null, and null is looked up under it.
constexpr char16_t kNullWord[] = u"null!";
// The largest int32_t, so a search up to it is not cut short by the child's row count.
constexpr int32_t kLastRow = 2147483647;
// Tested in the column's editStyle; a child whose column lacks it is skipped by
// RetrieveDropDownChildren.
constexpr uint32_t kAutoRetrieve = 0x100000u;  // drop-down report style bit

// Characters the pattern language of match() gives a meaning; ( ) { } |
// are ordinary there but escaping them keeps the pattern readable as
// plain text whatever the language grows.
constexpr std::u16string_view kPatternSpecials = u"\\.^$[]*+?(){}|";

// The style check has to come before the cast, since styleSettings is read as drop-down report
// settings for this edit style alone. The result can still be null when the column has no
// settings.
const DropDownReportSettings* SettingsOf(const ColumnDefinition* column) {
    if (column == nullptr || (column->editStyle & colStyleMask) != colStyleDdlx) return nullptr;
    return static_cast<const DropDownReportSettings*>(column->styleSettings);
}

// The child's column of a name (case-insensitive); 0 when none.
int ChildColumn(LXInstance* child, const char16_t* name) {
    TableData* table = child != nullptr ? child->tableData : nullptr;
    if (table == nullptr || name == nullptr) return 0;
    // Column slots count from 1 and slotCount is one past the last, which leaves 0 free to mean
    // "no such column". With two columns of one name the lower number wins.
    for (int i = 1; i < table->slotCount; ++i) {
        if (table->columns[i].name != nullptr && text16::EqualNoCase(table->columns[i].name, name)) return i;
    }
    return 0;
}

int32_t ChildRows(LXInstance* child) {
    TableData* table = child != nullptr ? child->tableData : nullptr;
    // Counts the primary buffer; filtered rows are counted separately where they matter.
    return table != nullptr && table->primaryBuffer != nullptr ? table->primaryBuffer->rowCount : 0;
}

// The types whose values are written into an expression without quotes, which is why their text
// must pass IsNumberText first.
bool IsNumberType(int type) {
    return type == itemNumber || type == itemDecimal || type == itemReal || type == itemLong || type == itemULong;
}

// A number as the user may type it: sign, digits, one decimal point and an
// exponent; nothing else reaches the expression.
bool IsNumberText(std::u16string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (char16_t c : text) {
        if (!text16::IsDigit(c) && c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E') return false;
    }
    // The character test alone would let "1-2" or "e+" through, so the conversion must also
    // consume the whole text: for "1-2" it stops after the 1 and the text is refused.
    size_t end = 0;
    text16::ToDouble(text, &end);
    return end == text.size();
}

// The child row made current and selected alone, and scrolled to.
void ShowChildRow(LXInstance* child, int32_t row) {
    // Row 0 addresses all rows: the old selection is cleared before the found row is selected,
    // otherwise both would stay marked.
    SelectRow(child, 0, false, false);
    SelectRow(child, row, true, true);
    if (child->tableData != nullptr) child->tableData->currentRow = row - 1;
    if (child->window != nullptr) SendMessageW(child->window, LXM_SCROLLTOROW, 0, LPARAM(row));
}

}  // namespace

// Scrolls to the current row when it is also selected, otherwise to the top with nothing selected.
// A current row by itself is not taken as the value: currentRow 4 means row 5, and that row counts
// only if it exists and is marked.
void RevealDropDownValue(LXInstance* child) {
    if (child == nullptr || child->window == nullptr || child->tableData == nullptr) return;
    const int32_t current = child->tableData->currentRow + 1;
    const bool marked = current >= 1 && current <= ChildRows(child) && IsRowSelected(child, current) == 1;
    SendMessageW(child->window, LXM_SCROLLTOROW, 0, LPARAM(marked ? current : 1));
    if (!marked) SelectRow(child, 0, false, false);
}

namespace {

// The current column's child when popup is its popup window.
LXInstance* CurrentChildFor(HWND popup, LXInstance* parent, const ColumnDefinition** column) {
    // A null popup accepts whatever child the current column has; any other popup must be that
    // child's own window. A child without rows is refused too, so callers can search at once. The
    // column is written even when the result is null.
    if (parent == nullptr || !IsLiveInstance(parent)) return nullptr;
    *column = CurrentColumnObject(parent);
    LXInstance* child = DropDownChildOf(parent, *column);
    if (child == nullptr || (popup != nullptr && child->window != popup) || ChildRows(child) == 0) return nullptr;
    return child;
}

// The display column of the child and whether it needs string().
bool DisplayColumn(LXInstance* child, const ColumnDefinition* column, int* number, bool* asText) {
    // False means the column cannot be searched by text: it is missing or of a type other than
    // string, number or date. asText is set only once the column is found.
    const DropDownReportSettings* settings = SettingsOf(column);
    *number = settings != nullptr ? ChildColumn(child, settings->displayColumn) : 0;
    if (*number == 0) return false;
    const int type = child->tableData->columns[*number].type;
    if (type == itemString) {
        *asText = false;
        return true;
    }
    *asText = true;
    return IsNumberType(type) || ItemIsDateType(type);
}

}  // namespace

// An empty optional means the null value, not a failure. Text without an entry in the code table
// comes back as it was given.
std::optional<std::u16string> CodeTableDataFromDisplay(LXInstance* instance, int column, const std::u16string& text) {
    const char16_t* data = CodeTableDataOf(instance, column, text.c_str());
    if (data == nullptr) return text;
    if (text16::EqualNoCase(data, kNullWord)) return std::nullopt;
    return std::u16string(data);
}

// The reverse of CodeTableDataFromDisplay: null can have a display text of its own through the
// null word. Without an entry the data itself is shown, and null as empty text.
std::u16string CodeTableDisplayFromData(LXInstance* instance, int column, const std::optional<std::u16string>& data) {
    const char16_t* key = data.has_value() ? data->c_str() : kNullWord;
    const char16_t* display = CodeTableDisplayOf(instance, column, key);
    if (display != nullptr) return display;
    return data.value_or(u"");
}

// Both kinds of quote and the tilde are escaped with a tilde so that the text cannot end the
// literal early: it's becomes 'it~'s'.
std::u16string QuotedLiteral(std::u16string_view text) {
    std::u16string out = u"'";
    for (char16_t c : text) {
        if (c == u'\'' || c == u'~' || c == u'"') out += u'~';
        out += c;
    }
    out += u'\'';
    return out;
}

// Two escapes are applied in order, first the backslash for the pattern language, then the tilde
// for the string literal around it. Typed a.b on column name gives match(upper(name), '^A\.B'),
// where the dot matches just a dot. Upper-casing both sides makes the search ignore case.
std::u16string PrefixSearchExpression(std::u16string_view column, bool asText, std::u16string_view typed) {
    std::u16string pattern = u"^";
    for (char16_t c : text16::ToUpper(typed)) {
        if (kPatternSpecials.find(c) != std::u16string_view::npos) pattern += u'\\';
        pattern += c;
    }
    std::u16string subject = asText ? u"string(" + std::u16string(column) + u")" : std::u16string(column);
    return u"match(upper(" + subject + u"), " + QuotedLiteral(pattern) + u")";
}

// An empty optional means the text cannot be a value of this type, which DropDownFindRow treats as
// no row. Empty text asks for null whatever the type, strings included. Text 12 on a long column
// id gives id = 12, on a string column id = '12'.
std::optional<std::u16string> ValueSearchExpression(std::u16string_view column, int type, std::u16string_view text) {
    const std::u16string name(column);
    if (text.empty()) return u"isNull(" + name + u")";
    if (type == itemString) return name + u" = " + QuotedLiteral(text);
    if (IsNumberType(type)) {
        if (!IsNumberText(text)) return std::nullopt;
        return name + u" = " + std::u16string(text);
    }
    if (ItemIsDateType(type)) {
        // The kind selects parsing, writing and the function's name together. The user's text is
        // parsed and written out again, so the expression holds the library's spelling of the
        // value instead of what was typed.
        const int kind = type == itemDateTime ? 1 : type == itemDate ? 2 : 3;
        const std::u16string copy(text);
        shDateTime value{};
        if (shParseDateTime(&value, copy.c_str(), kind) != 0) return std::nullopt;
        char16_t written[40] = {};
        if (shDateTimeToText(value, kind, written, 40) < 0) return std::nullopt;
        const char16_t* function = kind == 1 ? u"datetime(" : kind == 2 ? u"date(" : u"time(";
        return name + u" = " + function + QuotedLiteral(written) + u")";
    }
    return std::nullopt;
}

// The slot is looked up only for a column with drop-down report settings, so a null column is fine
// here. The child is checked for being live because the slot keeps a plain pointer to it. A
// non-null result therefore also tells callers that the column's settings exist.
LXInstance* DropDownChildOf(LXInstance* instance, const ColumnDefinition* column) {
    EditManager* editors = EditManagerOf(instance);
    EditSlot* slot = editors != nullptr && SettingsOf(column) != nullptr ? editors->SlotOf(column) : nullptr;
    LXInstance* child = slot != nullptr ? slot->dropDownChild : nullptr;
    return child != nullptr && IsLiveInstance(child) ? child : nullptr;
}

// Returns the row counted from 1, or 0 for no child, no such column, text that does not fit the
// type, no match or a failed search.
int32_t DropDownFindRow(LXInstance* instance, const ColumnDefinition* column, const std::u16string& text,
                        bool display) {
    LXInstance* child = DropDownChildOf(instance, column);
    const DropDownReportSettings* settings = SettingsOf(column);
    if (child == nullptr || settings == nullptr) return 0;
    const int number = ChildColumn(child, display ? settings->displayColumn : settings->dataColumn);
    if (number == 0) return 0;
    // A column number other than 0 proves that the child has table data and that this column has a
    // name.
    const ColumnDesc& desc = child->tableData->columns[number];
    std::optional<std::u16string> expression = ValueSearchExpression(desc.name, desc.type, text);
    if (!expression.has_value()) return 0;
    const int32_t row = FindRow(child, expression->c_str(), 1, kLastRow);
    return row > 0 ? row : 0;
}

std::optional<std::u16string> DropDownDataFromDisplay(LXInstance* instance, const ColumnDefinition* column,
                                                      const std::u16string& text) {
    LXInstance* child = DropDownChildOf(instance, column);
    const DropDownReportSettings* settings = SettingsOf(column);
    const int32_t row = child != nullptr ? DropDownFindRow(instance, column, text, true) : 0;
    const int number = row > 0 ? ChildColumn(child, settings->dataColumn) : 0;
    // Covers a missing child, no matching row and a missing data column alike: the typed text is
    // then kept as the data.
    if (number == 0) return text;
    int isNull = 0;
    // IsItemNull returns 0 on success and answers through its last argument, so both have to be
    // tested.
    if (IsItemNull(child, bufferPrimary, row, number, 0, &isNull) == 0 && isNull != 0) return std::nullopt;
    return GetItemRawText(child, row - 1, number);
}

// The row is the report's own, counted from 0. Its data text is searched in the child's data
// column, and the display column of the row found gives the text. False leaves the text untouched,
// so the caller can fall back to the value itself.
bool DropDownItemDisplayText(LXInstance* instance, int32_t row, const ColumnDefinition* column,
                             std::u16string* text) {
    LXInstance* child = DropDownChildOf(instance, column);
    const DropDownReportSettings* settings = SettingsOf(column);
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (child == nullptr || table == nullptr || column->column < 1 || column->column >= table->slotCount) return false;
    const int32_t found = DropDownFindRow(instance, column, GetItemRawText(instance, row, column->column), false);
    const int number = found > 0 ? ChildColumn(child, settings->displayColumn) : 0;
    if (number == 0) return false;
    const int type = child->tableData->columns[number].type;
    LXDataBuffer* rows = child->tableData->primaryBuffer;
    // Handed back through ReleaseItemCopy below, after both branches have finished with it; a
    // return added in between would skip that.
    void* value = rows->GetItem(found - 1, number);
    std::u16string compiled;
    // A table column of the column's own type shows through the column's
    // display format; otherwise the child's value as it is.
    if (type == table->columns[column->column].type && column->format != nullptr &&
        CompileFormatHolder(instance, column->format, type, row, &compiled)) {
        uint32_t colour = 0;
        *text = FormatShownValue(instance, value, type, compiled.c_str(), &colour);
    } else {
        *text = value == nullptr ? std::u16string() : GetItemRawText(child, found - 1, number);
    }
    rows->ReleaseItemCopy(found - 1, number, value);
    return true;
}

// True with an empty list means a child without rows; false means no child or a column that it
// lacks. The entries are cleared in either case.
bool DropDownEntries(LXInstance* instance, const ColumnDefinition* column, std::vector<DropDownEntry>* entries) {
    entries->clear();
    LXInstance* child = DropDownChildOf(instance, column);
    const DropDownReportSettings* settings = SettingsOf(column);
    const int display = child != nullptr ? ChildColumn(child, settings->displayColumn) : 0;
    const int data = child != nullptr ? ChildColumn(child, settings->dataColumn) : 0;
    if (display == 0 || data == 0) return false;
    const int32_t rows = ChildRows(child);
    entries->reserve(size_t(rows));
    for (int32_t row = 0; row < rows; ++row) {
        DropDownEntry entry;
        int isNull = 0;
        // A null display is flagged apart from an empty one, since both leave the entry's text
        // empty.
        entry.displayNull = IsItemNull(child, bufferPrimary, row + 1, display, 0, &isNull) == 0 && isNull != 0;
        if (!entry.displayNull) entry.display = GetItemRawText(child, row, display);
        entry.data = GetItemRawText(child, row, data);
        entries->push_back(std::move(entry));
    }
    return true;
}

// No value means there is no such row or it could not be read; a null item gives empty text
// instead. The row counts from 1.
std::optional<std::u16string> DropDownDisplayOfRow(LXInstance* instance, const ColumnDefinition* column, int32_t row) {
    LXInstance* child = DropDownChildOf(instance, column);
    const DropDownReportSettings* settings = SettingsOf(column);
    const int number = child != nullptr ? ChildColumn(child, settings->displayColumn) : 0;
    if (number == 0 || row < 1 || row > ChildRows(child)) return std::nullopt;
    int isNull = 0;
    if (IsItemNull(child, bufferPrimary, row, number, 0, &isNull) != 0) return std::nullopt;
    return isNull != 0 ? std::u16string() : GetItemRawText(child, row - 1, number);
}

// On a match the child's row is selected and the editor takes its full display text; on 0 neither
// has been changed.
int DropDownTypeAhead(HWND popup, LXInstance* parent, const char16_t* typed) {
    const ColumnDefinition* column = nullptr;
    LXInstance* child = CurrentChildFor(popup, parent, &column);
    int number = 0;
    bool asText = false;
    if (child == nullptr || typed == nullptr || typed[0] == 0 || !DisplayColumn(child, column, &number, &asText)) return 0;
    const std::u16string text(typed);
    const std::u16string expression = PrefixSearchExpression(child->tableData->columns[number].name, asText, text);
    const int32_t rows = ChildRows(child);
    const int32_t current = child->tableData->currentRow + 1;
    int32_t start = std::max<int32_t>(current, 1);
    if (text.size() > 1 || (current > 0 && IsRowSelected(child, current) == 1)) ++start;
    // Past the last row the search begins again at the top.
    if (start > rows) start = 1;
    int32_t found = FindRow(child, expression.c_str(), start, rows);
    // Wraps round to the rows before the start. With a start of 1 the first search has covered all
    // rows, so there is nothing left to try.
    if (found <= 0 && start > 1) found = FindRow(child, expression.c_str(), 1, start);
    if (found <= 0) return 0;
    ShowChildRow(child, found);
    EditManager* editors = EditManagerOf(parent);
    SetEditorTextAsEngine(parent, editors != nullptr ? editors->CurrentEditor() : nullptr,
                          DropDownDisplayOfRow(parent, column, found).value_or(u""));
    return 1;
}

// Unlike DropDownTypeAhead it searches from the first row whatever is current, and leaves the
// selection and the editor alone.
int32_t DropDownFindByPrefix(HWND popup, LXInstance* parent, const char16_t* text) {
    const ColumnDefinition* column = nullptr;
    LXInstance* child = CurrentChildFor(popup, parent, &column);
    int number = 0;
    bool asText = false;
    if (child == nullptr || text == nullptr || text[0] == 0 || !DisplayColumn(child, column, &number, &asText)) return 0;
    const std::u16string expression = PrefixSearchExpression(child->tableData->columns[number].name, asText, text);
    const int32_t row = FindRow(child, expression.c_str(), 1, ChildRows(child));
    return row > 0 ? row : 0;
}

int DropDownReportHeight(LXInstance* instance, LXInstance* child, int lines) {
    (void)instance;
    if (child == nullptr || !IsLiveInstance(child)) return 0;
    // At least one row is allowed for, even when the child is empty or lines is 0, so the list
    // does not shrink to its header.
    const int32_t rows = std::max<int32_t>(std::min<int32_t>(lines, ChildRows(child)), 1);
    int32_t header = 0;
    if (child->headerBands != nullptr) header = BandPixelHeight(child, child->headerBands);
    const int32_t footer = child->footerBand != nullptr ? BandPixelHeight(child, child->footerBand) : 0;
    const int32_t detail = child->detailBand != nullptr ? BandPixelHeight(child, child->detailBand) : 0;
    int height = header + footer + detail * rows + 2;
    // The scroll bar takes its height from the window, so without this it would cover part of the
    // last row.
    if (child->window != nullptr && (GetWindowLongW(child->window, GWL_STYLE) & WS_HSCROLL) != 0)
        height += GetSystemMetrics(SM_CYHSCROLL);
    return height;
}

// Fills the children that ask for it and have no rows yet; a null column means those of all
// columns. Nothing is retrieved in query mode.
void RetrieveDropDownChildren(LXInstance* instance, const ColumnDefinition* only) {
    EditManager* editors = EditManagerOf(instance);
    if (editors == nullptr || instance->Flag2(lxFlag2QueryMode)) return;
    // A report that shares another's data uses that owner's connection.
    LXInstance* owner = instance->tableData != nullptr && instance->tableData->shareOwner != nullptr
                            ? instance->tableData->shareOwner
                            : instance;
    for (const auto& entry : editors->slotOfColumn) {
        const ColumnDefinition* column = entry.first;
        if (only != nullptr && column != only) continue;
        LXInstance* child = DropDownChildOf(instance, column);
        if (child == nullptr || (column->editStyle & kAutoRetrieve) == 0 || child->tableData == nullptr) continue;
        // Filtered rows count as loaded, or a filter hiding all of them would cause a second
        // retrieve. A child sharing another's data gets its rows from there.
        if (ChildRows(child) > 0 || FilteredRowCount(child->tableData) > 0 || child->tableData->shareOwner != nullptr)
            continue;
        // The child works through the parent's own connection for the
        // retrieve: the record is lent, its texts are never copied.
        DbContext context{};
        // Ends the whole loop, because the remaining children would need the same connection.
        if (OpenDbContext(owner, &context) == nullptr) return;
        SetTransObject(child, context.transaction);
        RetrieveEntry(child, 0, nullptr);
        // The lent transaction is taken back before the context closes, so the child does not keep
        // using it. The retrieve may have ended the child, hence the check.
        if (IsLiveInstance(child)) SetTransObject(child, nullptr);
        // The child's outcome is its own: the report's retrieve goes on.
        if (context.transaction != nullptr) context.transaction->status = 0;
        CloseDbContext(&context);
        // If the report ended during the retrieve, its edit manager can no longer be relied on and
        // the loop must not go on. This check follows the close so that the context is released
        // either way.
        if (!IsLiveInstance(instance)) return;
    }
}
