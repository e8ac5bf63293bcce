// The table element: its parser and the LXTable object through which
// Describe and the syntax writer reach the report's table record.
#pragma once

#include <cstdint>
#include <string>

#include "definition/object.h"

struct LXInstance;
class LXLorvantine;
struct TableData;
struct ColumnDesc;
struct MethodArgumentList;
struct SyntaxContext;

// The "type=..." text of a column as the table element writes it (a blank
// after it); empty for a computed column.
std::u16string ColumnTypeSyntax(const ColumnDesc& column);

class LXTable : public LXObject {
public:
    explicit LXTable(LXInstance* instance) : instance(instance) {}

    // 1 answered, 0 failed ("!"), -1 unknown attribute.
    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;

    // True when the table's data record names a report whose data it shows.
    bool IsSharingData() const;
    // The root of the report whose data this one shows; null when none.
    LXLorvantine* GetSharedDataSource() const;

    LXInstance* instance;
};

// The select text with its parameters replaced by U+0001, and the parameter
// names (colon included) appended to params in order.
std::u16string ExtractSqlParameters(std::u16string_view text, std::u16string* names, uint16_t* count);
// Keeps the select text with its parameters marked and fills the table's
// SQL parameter list; false when a parameter names no retrieval argument,
// the text holds U+0001 or memory is short.
bool SetSelectText(LXInstance* instance, TableData* table, const char16_t* text);
// The written form of a method-argument list: "( ( "a", UNUSED) )".
std::u16string WriteMethArgList(const MethodArgumentList* list);
// Reads a method-argument list: "(" items separated by "," ")", each
// "(" name "," kind ")". A new list in the instance pool (an empty list has
// no items); null on a syntax error.
MethodArgumentList* ParseMethArgList(SyntaxContext* ctx);
// Gives each column argument of the list the number of the column it names
// (name or dbname, without regard to case; the last match wins).
void ResolveArgumentColumns(TableData* table, MethodArgumentList* list);
// The type word of a column type code, empty for none.
std::u16string_view ArgumentTypeWord(uint16_t type, bool list);

// The attributes of one column description without its parentheses (the
// column of a Modify "create tablecolumn"): 0 with the column filled, 1
// for a bad attribute or a description without a type and dbname or a
// compute text (texts read so far stay in the pool).
int ParseColumnDescAttributes(SyntaxContext* ctx, ColumnDesc* column);

struct KeywordEntry;
// The table attribute table (38 entries).
const KeywordEntry* TableAttributeTable(uint16_t* count);
