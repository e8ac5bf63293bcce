// Translation between the values a column stores and the texts it shows:
// the column's code table both ways, and the drop-down report of a column
// (its child report): the child row of a value, the display or data value
// of that row, the type-ahead search of its popup, the popup's height and
// the retrieve of children that have no rows yet. Typed text only ever
// reaches a search expression as an escaped literal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

struct LXInstance;
struct ColumnDefinition;
struct EditSlot;

// ---- Code tables ----
// The data value of a display text through the column's code table: a data
// value "null!" (any case) gives nullopt; a text that is no display text
// comes back unchanged.
std::optional<std::u16string> CodeTableDataFromDisplay(LXInstance* instance, int column, const std::u16string& text);
// The display text of a data value (nullopt: a null value, looked up as
// "null!"); the data text itself when the table has no such entry.
std::u16string CodeTableDisplayFromData(LXInstance* instance, int column, const std::optional<std::u16string>& data);

// ---- Search expressions ----
// The text as a literal of the expression language in single quotes.
std::u16string QuotedLiteral(std::u16string_view text);
// "match(upper(column), '^TEXT')" for a prefix search that matches the
// typed text and nothing else: the text upper-cased, every character the
// pattern language gives a meaning escaped, then quoted. asText wraps the
// column in string() for columns that are not strings.
std::u16string PrefixSearchExpression(std::u16string_view column, bool asText, std::u16string_view typed);
// The equality search of a value in a child column of the type (item type
// codes): nullopt when the text is no value of the type (nothing can
// match), "isNull(column)" for an empty text.
std::optional<std::u16string> ValueSearchExpression(std::u16string_view column, int type, std::u16string_view text);

// ---- Drop-down reports ----
// The child report of a column's drop-down report, or null.
LXInstance* DropDownChildOf(LXInstance* instance, const ColumnDefinition* column);
// The 1-based child row whose display column (display) or data column
// holds the text; 0 when none.
int32_t DropDownFindRow(LXInstance* instance, const ColumnDefinition* column, const std::u16string& text,
                        bool display);
// The data value for a display text through the child; the text unchanged
// when nothing matches, nullopt for a null value.
std::optional<std::u16string> DropDownDataFromDisplay(LXInstance* instance, const ColumnDefinition* column,
                                                      const std::u16string& text);
// The text the column shows, when not edited, for its item in a row
// (0-based): the child's display value of the row whose data column holds
// the item's value, formatted with the column's display format when the
// two columns are of one type. False when there is no child or no such row.
bool DropDownItemDisplayText(LXInstance* instance, int32_t row, const ColumnDefinition* column,
                             std::u16string* text);
// One row of a column's drop-down report: its display and data values
// (a null display value: displayNull and an empty text).
struct DropDownEntry {
    std::u16string display;
    std::u16string data;
    bool displayNull = false;
};
// The child's rows in order; false when the column has no child or the
// child lacks the display or the data column.
bool DropDownEntries(LXInstance* instance, const ColumnDefinition* column, std::vector<DropDownEntry>* entries);
// The display value of a child row (1-based): nullopt when it cannot be read,
// an empty text for a null value.
std::optional<std::u16string> DropDownDisplayOfRow(LXInstance* instance, const ColumnDefinition* column, int32_t row);
// The typed text of the face searched in the current column's child from
// its current row on, wrapping to the first row: 1 when a row was found
// (selected, scrolled to, its display value put into the editor).
int DropDownTypeAhead(HWND popup, LXInstance* parent, const char16_t* typed);
// The first child row whose display value begins with the text; 0 none.
int32_t DropDownFindByPrefix(HWND popup, LXInstance* parent, const char16_t* text);
// The height of a drop-down report popup showing lines rows of the child.
int DropDownReportHeight(LXInstance* instance, LXInstance* child, int lines);

// A drop-down report's popup just opened shows the row of the column's
// value (the child's current row when it is selected), or its first row
// when none is selected.
void RevealDropDownValue(LXInstance* child);
// Retrieves the children (of the column, or of every drop-down report
// column for null) that have no rows yet, through the parent's own
// connection: the child is given the transaction record itself for the
// retrieve, never a copy of its connection texts.
void RetrieveDropDownChildren(LXInstance* instance, const ColumnDefinition* column);

// ---- The child report of a drop-down report column ----
// The drop-down report columns of the detail band that have a child, in
// band order, with the report name each names.
struct DropDownColumn {
    const ColumnDefinition* column;
    std::u16string name;
    LXInstance* child;
};
std::vector<DropDownColumn> DropDownColumnsOf(LXInstance* instance);
// The child report of the drop-down report column with the object name
// (any case), or null: no such column, or no child loaded for it.
LXInstance* DropDownChildNamed(LXInstance* instance, std::u16string_view name);
// Loads the report the column names (by object name only, from the
// report's object libraries and the configured report folders; a name that
// is a path, or that names a report of the chain of drop-down reports this
// one belongs to, loads nothing), links it to the report as its child and
// gives it a popup report window of popupStyle owned by the report's
// window. The slot keeps the child; a static face is bound to its popup.
// False when there is no child (the column then shows its values as they
// are).
bool LoadDropDownChild(LXInstance* instance, EditSlot* slot, const ColumnDefinition* column, DWORD popupStyle,
                       bool staticFace);
// Ends the slot's child report and its popup window.
void DestroyDropDownChild(EditSlot* slot);
