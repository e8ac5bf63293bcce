// The filter of a report's table set from a text.
#pragma once

#include <string>

struct LXInstance;

// Compiles the text as a boolean expression and makes it the table's
// filter (held by the filter buffer when the rows exist). An empty or blank
// text removes the filter. Applying the filter to the rows is the caller's
// next step (ApplyFilter).
// 1 set, 0 removed, -1 when the text does not compile or there is no table,
// filterHasAggregate when the expression holds an aggregate function (the
// old filter is kept in both cases). *why (may be null) receives the
// compiler's message for a text that does not compile (an unknown name and
// the columns nearest to it, or where the text went wrong).
enum : int { filterHasAggregate = -2 };
int SetFilterText(LXInstance* instance, const char16_t* text, std::u16string* why = nullptr);

// What a host tells its user for a negative result of SetFilterText,
// followed by the compiler's message when there is one.
std::string FilterRefusal(int result, const std::u16string& why = std::u16string());
