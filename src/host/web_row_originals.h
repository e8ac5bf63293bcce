// What a served page showed of its rows, so that its changes can still be
// checked once the page itself has ended: for each row it shows or holds
// changes of, a digest of the row's key values and one of the values it
// was retrieved with (hex only, so that a form carries it unchanged). A
// post from an ended page is applied to the rows as they are now only
// where each row it changes still has those values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LXInstance;
struct WebRowAction;

// "KEY:VALUES KEY:VALUES ...", one entry a row: the rows from first
// (0-based) on, count of them, and every row with a pending change or
// delete.
std::string WebRowOriginals(LXInstance* instance, int32_t first, int32_t count);

// True when every saved row the actions change or delete is one the page
// showed: its key is listed in originals (for a report without keys, its
// place is among the count rows from first, 0-based); else false with the
// reason. New rows and rows not found are left to the strict reading.
bool ShownRows(LXInstance* instance, const std::vector<WebRowAction>& actions, const std::string& originals,
               int32_t first, int32_t count, std::u16string* why);

// True when the row a DeleteRow action names by its place is one the page
// showed, or one the page added: postedRow (0-based, -1 none: the current
// row, currentRow when posted) counts the rows as the client's actions
// leave them, which may insert and delete rows before it; the rows the
// page showed are count rows from first (0-based). Else false with the
// reason.
bool ShownActionRow(LXInstance* instance, const std::vector<WebRowAction>& clientActions, int32_t postedRow,
                    int32_t currentRow, int32_t first, int32_t count, std::u16string* why);

// True when every row the actions change or delete (found by key in the
// rows as they are now) is listed in originals with the same digest; else
// false with the reason (a row the page did not show, or one changed since).
bool SameRowOriginals(LXInstance* instance, const std::vector<WebRowAction>& actions, const std::string& originals,
                      std::u16string* why);
