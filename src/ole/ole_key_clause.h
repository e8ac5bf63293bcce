// The key clause of an OLE blob column: report text in which ":name" or
// ":#n" stands for the value of that column in the row. Expanded for the
// database, every reference becomes a parameter marker ("?") whose value is
// bound from the row, never a literal built from the data; quoted texts
// are copied as they stand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct OleKeyClause {
    std::u16string sql;            // the clause with "?" for each reference
    std::vector<int32_t> columns;  // the column number of each marker, in order
};

// The column number of a name (0 when no column bears it).
using OleColumnOfName = std::function<int32_t(std::u16string_view name)>;

// Expands the clause. A reference to a column from 1 to columnCount - 1 (by
// name: letters, digits, "_", "$" and characters past 127, starting with a
// letter or one past 127, at most 255 characters; by number after "#")
// becomes a marker; a reference to anything else is dropped. A colon
// followed by anything else, and a clause ending in ":#", stay as written.
OleKeyClause ExpandOleKeyClause(std::u16string_view clause, const OleColumnOfName& columnOfName,
                                int32_t columnCount);
