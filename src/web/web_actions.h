// The server half of a page's round trip: a posted context applied to a
// report (its row actions, first row, current row and column) and the
// posted action performed on it (paging, insert, delete, update, retrieve,
// sort, query mode), with the host's veto (event 0xc00) before the action.
// Results are 16-bit: 0 success (UPDATE 1, row numbers for inserts, the row
// count for RETRIEVE), -2 no table data or column objects, -4 vetoed by the
// host, -5 a context or action that does not parse; other negative codes
// come from the report operation that failed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LXInstance;
struct WebRowAction;

// Checks the part of a posted context that the server wrote (its header and
// server section, as posted): false refuses the whole context (-5).
using WebServerTextCheck = std::function<bool(std::u16string_view serverText)>;

struct WebContextResult {
    int32_t postedRow = -1;
    std::optional<std::u16string> sortString;
    int32_t styleStamp = 0;
    int32_t pageCounter = 0;
    int32_t xsltFlag = 0;
};

int ApplyWebContext(LXInstance* instance, std::u16string_view text, WebContextResult* out,
                    const WebServerTextCheck* check);

// What a hosted page's post is held to: the check of its server text and,
// when strict, the strict reading of its rows (web_post_check.h): a post
// that fails it is refused (-5) before anything is applied, with the
// reason in refusal.
struct WebPostRules {
    WebServerTextCheck check;
    bool strict = false;
    std::u16string refusal;
};
int ApplyWebContextRules(LXInstance* instance, std::u16string_view text, WebContextResult* out, WebPostRules* rules);

// One row action; server is the server section's actions when it was
// applied in the same request (rows it inserted or located are found there).
int ApplyWebRowAction(LXInstance* instance, WebRowAction* action, const std::vector<WebRowAction>* server);

// The posted action with its context; check as for ApplyWebContext (null:
// the server section is taken as written).
int ApplyWebActionChecked(LXInstance* instance, const char16_t* action, const char16_t* context,
                          const WebServerTextCheck* check);
int ApplyWebActionRules(LXInstance* instance, const char16_t* action, const char16_t* context, WebPostRules* rules);

// The first row of a page (0-based) after paging, from the page's rows P
// (page size times rows across), the first row F and the row count R.
int32_t WebPageLast(int32_t pageSize, int32_t P, int32_t R);
int32_t WebPageNext(int32_t pageSize, int32_t P, int32_t F, int32_t R);
int32_t WebPagePrior(int32_t pageSize, int32_t P, int32_t F);
// The page that holds a row appended to R rows.
int32_t WebPageOfAppended(int32_t P, int32_t R);

// True when the text is a plain sort list over the report's columns: items
// of a column name or "#n", each with an optional A or D, separated by
// commas (an empty text clears the sort).
bool IsPlainSortList(const LXInstance* instance, std::u16string_view text);

// The 1-based row of the primary buffer whose key columns hold the values
// (their saved originals when a key was changed), compared as typed values;
// 0 when none matches or a value is not of its column's type.
int32_t FindRowByKeyValues(LXInstance* instance, const WebRowAction& action);
