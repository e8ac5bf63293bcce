// The inline data element of report source and its writer.
#pragma once

#include <string>

struct SyntaxContext;
struct LXInstance;

// data(value, ...) after its opening parenthesis: the values fill the rows
// column by column (the columns that are not computed, blobs or destroyed)
// and become the report's initial rows. A string is taken by string and
// timestamp columns, a number (with an optional "-") by the numeric
// columns, a date or datetime literal by date and datetime columns, a time
// literal by time and datetime columns, and "null" by any. 0 at the first
// token that is no value, 1 for a value the column does not take; the rows
// read before a failure stay.
int ParseDataElement(SyntaxContext* ctx);
// The text of an item value of a column type that the item reader takes
// back to the same value (numbers with "."); false for null, a blob or a
// number that has no text.
bool ItemValueText(int type, const void* value, std::u16string* out);
// The element that gives the primary rows back: "data(" items ") ".
std::u16string DataSyntaxText(LXInstance* instance);
// Describe "syntax.data": DataSyntaxText as the answer. 0.
int WriteDataSyntax(SyntaxContext* ctx);
