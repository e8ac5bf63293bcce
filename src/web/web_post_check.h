// The strict reading of a hosted page's post: before anything of it is
// applied, every row it names must be found by its key values (a row
// without key values must be a new row at its posted place), every value
// must go to a column the page offers for editing at that row (a saved
// row's key only where the report updates it) and pass the checks the
// report's window makes of a typed value: the edit limit, the column's type
// and length, its code table and required setting, and its validation rule,
// judged with the row as the post would leave it. A post that fails any of
// this changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ColumnDefinition;
struct LXInstance;
struct WebRowAction;

// True when the report's page offers the column (1-based) for editing at
// the row (0-based; -1 for a row the post inserts): some column object of
// it is written as an input control that is neither read-only nor disabled.
bool WebColumnOffered(LXInstance* instance, int column, int32_t row);
// The column object that offers it (the detail band's first), or null.
const ColumnDefinition* WebOfferedObject(LXInstance* instance, int column, int32_t row);

// "emp_id = 102, dept = 4": the key values an action names, for messages.
std::u16string WebKeyText(LXInstance* instance, const WebRowAction& action);

// Checks the row actions a post would apply (server: the signed server
// section's, taken as written apart from finding their rows; client: the
// client's); false with the reason in *why (a sentence for the page).
bool CheckPostedRows(LXInstance* instance, const std::vector<WebRowAction>* server,
                     const std::vector<WebRowAction>& client, std::u16string* why);
