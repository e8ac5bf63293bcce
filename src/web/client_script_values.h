// Client script literals of report values: what a page's row data holds for
// one item of a column.
#pragma once

#include <cstdint>
#include <string>

// Appends the literal of a value of the column data type (null: "null").
// Numbers read back as the same double; strings are escaped for a string
// literal inside a script element.
void WriteScriptValue(std::u16string* out, int columnType, const void* value);
