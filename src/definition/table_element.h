// The table element: its parser and the LXTable object through which
// Describe and the syntax writer reach the report's table record.
#pragma once

#include <cstdint>
#include <string>

#include "definition/object.h"

struct LXInstance;
struct TableData;
struct TableArgumentList;
struct MethodArgumentList;

class LXTable : public LXObject {
public:
    explicit LXTable(LXInstance* instance) : instance(instance) {}

    // 1 answered, 0 failed ("!"), -1 unknown attribute.
    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;

    LXInstance* instance;
};

// The select text with its parameters replaced by U+0001, and the parameter
// names (colon included) appended to params in order.
std::u16string ExtractSqlParameters(std::u16string_view text, std::u16string* names, uint16_t* count);
// The select text with the parameter names of the list back in place.
std::u16string RebuildSelectText(const char16_t* text, const TableArgumentList& params);
// Keeps the select text with its parameters marked and fills the table's
// SQL parameter list; false when a parameter names no retrieval argument,
// the text holds U+0001 or memory is short.
bool SetSelectText(LXInstance* instance, TableData* table, const char16_t* text);
// The written form of a method-argument list: "( ( "a", UNUSED) )".
std::u16string WriteMethArgList(const MethodArgumentList* list);
// The type word of a column type code, empty for none.
std::u16string_view ArgumentTypeWord(uint16_t type, bool list);

struct KeywordEntry;
// The table attribute table (38 entries).
const KeywordEntry* TableAttributeTable(uint16_t* count);
