// Sort keys of a report's table: a text of sort keys, either the simple
// form of column numbers or names each with A or D ("1A,2D", "city D"), or
// expressions over the columns each with an optional direction word.
#pragma once

#include <string>

struct LXInstance;
struct ExprSortList;

// Compiles the text as sort keys over the report's columns. 1 with *out the
// new list (null for an empty or blank text); 0 when the text is not a sort
// list (*out untouched; *why, when given, the compiler's message: the
// unknown name and the columns nearest to it).
int ParseSortSpec(LXInstance* instance, const char16_t* text, ExprSortList** out, std::u16string* why = nullptr);

// Makes the text the table's sort list (the rows are sorted by the
// caller's next sort). 1 on success; 0 with the old sort list kept when
// the text is not a sort list (why as ParseSortSpec gives it) or there is
// no table.
int SetSortSpec(LXInstance* instance, const char16_t* text, std::u16string* why = nullptr);

// What a host tells its user when a sort text is refused: "the sort is not
// a list of sort keys", followed by the compiler's message when given.
std::string SortRefusal(const std::u16string& why);

// Frees a sort list of the report (null-safe).
void FreeSortSpec(LXInstance* instance, ExprSortList* list);
