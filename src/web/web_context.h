// The context a generated page posts back ("%s_context"): its grammar, the
// table of the 22 action keywords, and the parse into row actions. The text
// is outside input: every count and number is checked, and a text that does
// not parse changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Ids are the keywords' alphabetical positions.
enum WebKeyword : int {
    webAppendRow,
    webCurrentCol,
    webCurrentRow,
    webDeleteRow,
    webInsertRow,
    webModifyRow,
    webPageFirst,
    webPageLast,
    webPageNext,
    webPagePrior,
    webQuery,
    webQueryClear,
    webQueryModeOn,
    webQuerySort,
    webQuerySortOn,
    webRetrieve,
    webRow,
    webSelectRow,
    webSort,
    webSortString,
    webUnmodifyRow,
    webUpdate,
    webKeywordCount
};

// The keyword's id (any case), or -1 when the text is not in the table.
int FindWebKeyword(std::u16string_view text);
const char16_t* WebKeywordText(int id);

// A column (1-based, the report's numbering) and its text; no text is the
// null value.
struct WebValueItem {
    int16_t column = 0;
    std::optional<std::u16string> text;
};

enum WebRowActionKind : int {
    webInsertAndFill = 0,
    webFillLocated = 1,
    webDeleteByKey = 2,
    webClearModified = 3,
    webSelectLocated = 4,
    webQueryCriteria = 5,
    webQuerySortCriteria = 6,
};

struct WebRowAction {
    int kind = 0;
    std::vector<WebValueItem> keys;
    std::vector<WebValueItem> values;
    int32_t row = -1;       // 0-based as posted; -1 none
    int32_t foundRow = 0;   // 1-based; 0 not yet located
    int32_t rowId = -1;
    int32_t select = 0;
};

struct WebContext {
    std::vector<WebRowAction> serverActions;
    std::vector<WebRowAction> clientActions;
    int32_t firstRow = -1;
    bool hasServer = false;
    uint32_t generationStamp = 0;
    int32_t postedRow = -1;
    int16_t currentColumn = -1;
    int32_t currentRow = -1;
    std::optional<std::u16string> sortString;
    int32_t styleStamp = 0;
    int32_t pageCounter = 0;
    int32_t xsltFlag = 0;
    // The length of the text the server wrote: the header and, when there
    // is one, the server section (what a signature covers).
    size_t serverTextLength = 0;
};

// Bounds on what a posted context may hold; past them the parse fails.
constexpr size_t kWebContextMaxText = 8u << 20;
constexpr size_t kWebContextMaxActions = 100000;
constexpr size_t kWebContextMaxItems = 4096;

// Parses a context text: 0 with *out filled, or -5 when it does not parse.
int ParseWebContext(std::u16string_view text, WebContext* out);
