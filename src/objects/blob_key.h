// The key clause of the blob objects and the statements that read and write
// a row's blob. A key clause names, for each key column of the database
// table, where the row's value comes from: "id = :id and part = :#2" (a
// column of the report by name, or by number after "#"), or a constant
// ('text' or a number). Only that form is accepted, so a report cannot add
// SQL to the statements; the values travel as bound parameters and every
// name is quoted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LXInstance;

struct BlobKeyTerm {
    std::u16string column;  // the database column (may be "owner.name")
    int32_t reportColumn;   // the report column giving the value (from 1), 0 for a constant
    std::u16string refName; // the report column as named (empty after "#")
    std::u16string constant;  // the constant's text (a quoted text without its quotes)
    bool constantIsText;
};

// Splits a key clause into its terms; false (with nothing kept) when the
// text is anything but terms "name = :ref", "name = :#n", "name = 'text'" or
// "name = number" joined by AND (any case).
bool ParseBlobKeyClause(std::u16string_view text, std::vector<BlobKeyTerm>* terms);
// As ParseBlobKeyClause, with every :name resolved to a column of the
// report's table; false when a name or number names no column.
bool ResolveBlobKeyClause(LXInstance* instance, std::u16string_view text, std::vector<BlobKeyTerm>* terms);
