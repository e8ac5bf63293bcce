// The report's current query criteria added to a select text, and the places
// where the retrieve hands its statement to the criteria prompts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CriteriaValue;
struct LXInstance;
struct shTransaction;

// The select text with the report's current where criteria added, every
// typed value written as its SQL literal: the text as a user reads it.
std::u16string AddWhereToSelect(LXInstance* instance, std::u16string_view select);
// The select text a retrieve sends with the report's current criteria: the
// where criteria and the sort list added, every typed value a
// kCriteriaValueMark in the text and its value the next entry of *values
// (values null: every value written as its SQL literal).
// False when the criteria cannot be written (the select then must not run
// without them).
bool AddCriteriaForStatement(LXInstance* instance, shTransaction* t, std::u16string_view select,
                             std::u16string* out, std::vector<CriteriaValue>* values);
// The select text with the report's current sort criteria added.
std::u16string AddOrderByToSelect(LXInstance* instance, std::u16string_view select);
// True when the report holds query-mode criteria rows that the select text
// must take in before it is sent.
bool HasQueryCriteria(LXInstance* instance);
// The statement of a retrieve whose columns ask for the retrieval-criteria
// dialog, handed to the host's criteria callback or the dialog: 1 to go on
// with *statement (possibly replaced), 0 when the retrieve ends.
int PromptStatementCriteria(LXInstance* instance, std::u16string* statement);
// Retrieves the drop-down child reports of the report's columns that have
// no rows yet.
void RetrieveDropDownChildren(LXInstance* instance);

// SQL texts with a condition or a sort list spliced in. The condition joins
// an existing outer WHERE condition, which is put in parentheses first; a
// select without one gets a WHERE where the clause belongs. The sort list
// replaces only the sort list of an outer ORDER BY: LIMIT, OFFSET and what
// follows stay.
std::u16string SpliceWhereCondition(std::u16string_view sql, std::u16string_view condition);
std::u16string SpliceOrderList(std::u16string_view sql, std::u16string_view order);
