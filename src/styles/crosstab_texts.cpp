// Header data, sort, sparse and source-name texts of crosstab reports.
#include "styles/crosstab_texts.h"

#include <string_view>

#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_def.h"
#include "styles/style_services.h"

namespace {

// Longest name IsValidCrosstabName accepts; a name of exactly 261 characters still passes.
constexpr size_t kNameLimit = 261;

// Splits at every separator and keeps empty pieces, so a piece's position stays its column number:
// a, tab, tab, b gives three pieces with the middle one empty. Empty text gives one empty piece.
// The pieces are views into the text, whose storage must outlive them.
std::vector<std::u16string_view> SplitAt(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start));
        if (at == std::u16string_view::npos) return pieces;
        start = at + 1;
    }
}

// The value columns of the table: after the row-key columns, up to the last.
int FirstValueSlot(const CrosstabCalc& calc) {
    // Table slots run one ahead of the calc's columns: with firstValueColumn 2 the value columns
    // start at slot 3. ApplySourceNamesToColumns uses the same shift.
    return calc.firstValueColumn + 1;
}

// A fresh header array of n texts for the column (the old one freed).
char16_t** NewHeaders(LXInstance* instance, ColumnDesc& column, uint16_t n) {
    // The old count drives this loop, so count and array must change together; the null test
    // covers a count that has no array.
    for (uint16_t i = 0; i < column.crosstabHeaderCount && column.crosstabHeaders != nullptr; ++i)
        shPoolFree(instance->pool, column.crosstabHeaders[i]);
    shPoolFree(instance->pool, column.crosstabHeaders);
    // One slot more than n is asked for, so n = 0 still requests a non-empty block. The zeroing
    // matters: a text that is not filled in later reads as null instead of a stray pointer.
    column.crosstabHeaders = static_cast<char16_t**>(shPoolAllocZero(instance->pool, sizeof(char16_t*) * (n + 1u)));
    column.crosstabHeaderCount = column.crosstabHeaders != nullptr ? n : 0;
    return column.crosstabHeaders;
}

}  // namespace

bool IsValidCrosstabName(std::u16string_view name) {
    // The empty test has to come first because name[0] is read after it.
    if (name.empty() || name.size() > kNameLimit || !text16::IsAlpha(name[0])) return false;
    return name.find_first_of(u"\"%'()*+-/:=") == std::u16string_view::npos;
}

std::u16string CrosstabHeaderDataText(const CrosstabCalc& calc) {
    int keys = calc.columnKeyCount;
    std::u16string out = u"\r\n\tlorvantine.table.crosstabdata(0)=\"";
    bool first = true;
    for (int i = calc.firstValueColumn; i < calc.columnCount; ++i) {
        if (!first) out += u'\t';
        first = false;
        // Key keys - 1 is the innermost one. A column without a header still gets its tab, so the
        // texts after it keep their positions for ParseCrosstabHeaderData.
        const CrosstabHeaderValue* h = CrosstabHeaderAt(calc.columns[i], keys - 1, keys);
        if (h != nullptr) out += EscapeCrosstabText(CrosstabText(h->text));
    }
    out += u"\" ";
    // Level 1 is the key just above the innermost, and each higher number is one key further out.
    // A single column key writes no numbered attribute.
    for (int level = 1; keys >= 2 && level <= keys - 1; ++level) {
        out += u"\r\n\tlorvantine.table.crosstabdata(" + CrosstabNumber(level) + u")=\"";
        int span = 0;
        bool any = false;
        for (int i = calc.firstValueColumn; i < calc.columnCount; ++i) {
            // Counts the columns since the last group written, this one included. With two keys
            // and four value columns whose subtotalLevels are 0, 1, 0, 1, the text is "East 2",
            // tab, "West 2". Columns after the last group written are in no span, and the parser
            // then rejects the level.
            ++span;
            const CrosstabColumn* c = calc.columns[i];
            int levels = c != nullptr ? c->subtotalLevels : 0;
            if (levels == 0 || levels < level - 1) continue;
            const CrosstabHeaderValue* h = CrosstabHeaderAt(c, keys - level - 1, keys);
            out += EscapeCrosstabText(CrosstabText(h != nullptr ? h->text : nullptr));
            out += u" " + CrosstabNumber(span) + u"\t";
            span = 0;
            any = true;
        }
        if (any) out.pop_back();  // the last tab
        out += u"\" ";
    }
    return out;
}

std::u16string CrosstabSortText(const CrosstabCalc& calc) {
    // Keys are separated by a comma: the sort list reads "region A, year A".
    std::u16string out = u" lorvantine.table.sort = \"";
    for (int i = 0; i < calc.firstValueColumn && i < calc.columnCount; ++i) {
        if (i > 0) out += u", ";
        if (calc.columns[i] != nullptr) out += CrosstabText(calc.columns[i]->name);
        out += u" A";
    }
    return out + u"\"";
}

std::u16string CrosstabSparseText(const CrosstabCalc& calc) {
    if (calc.firstValueColumn < 2) return u"";
    std::u16string out = u" lorvantine.sparse = \"";
    // Stops one short of the last row key: region, city and shop give region and city.
    for (int i = 0; i + 1 < calc.firstValueColumn && i < calc.columnCount; ++i) {
        if (i > 0) out += u'\t';
        if (calc.columns[i] != nullptr) out += CrosstabText(calc.columns[i]->name);
    }
    return out + u"\"";
}

// A return of 1 undoes nothing: the value columns may already hold new, partly filled header
// arrays. Missing data texts or a table without value columns also give 1.
int ParseCrosstabHeaderData(LXInstance* instance, const CrosstabCalc& calc) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || table->crosstabDataCount == 0 || table->crosstabData == nullptr) return 1;
    int levels = table->crosstabDataCount;
    int first = FirstValueSlot(calc);
    int valueColumns = table->slotCount - first;
    if (valueColumns <= 0) return 1;
    for (int c = first; c < table->slotCount; ++c) {
        if (NewHeaders(instance, table->columns[c], uint16_t(levels)) == nullptr) return 1;
    }
    // The innermost level: one piece per value column.
    std::vector<std::u16string_view> pieces = SplitAt(CrosstabText(table->crosstabData[0]), u'\t');
    // Surplus pieces are ignored, and columns without a piece keep a null text.
    for (int i = 0; i < valueColumns && size_t(i) < pieces.size(); ++i) {
        table->columns[first + i].crosstabHeaders[levels - 1] = shPoolStrDup(instance->pool, pieces[size_t(i)]);
    }
    for (int j = 1; j < levels; ++j) {
        int covered = 0;
        for (std::u16string_view piece : SplitAt(CrosstabText(table->crosstabData[j]), u'\t')) {
            // The span follows the last blank, because the header text may hold blanks itself:
            // "New York 3" is the text "New York" over 3 columns.
            size_t blank = piece.rfind(u' ');
            if (blank == std::u16string_view::npos) continue;
            std::u16string_view spanText = piece.substr(blank + 1);
            size_t end = 0;
            long long span = text16::ToLong(spanText, &end);
            // Checking the span against the columns still open keeps the slot index below inside
            // the table. With 5 value columns and 3 covered, a span of 2 passes and 3 is refused;
            // 0 passes and places nothing.
            if (spanText.empty() || end != spanText.size() || span < 0 || span > valueColumns - covered) return 1;
            std::u16string_view text = piece.substr(0, blank);
            for (long long k = 0; k < span; ++k) {
                ColumnDesc& column = table->columns[first + covered + int(k)];
                // Each column gets its own copy, since the header texts are freed column by
                // column.
                column.crosstabHeaders[levels - 1 - j] = shPoolStrDup(instance->pool, text);
            }
            covered += int(span);
        }
        // A piece skipped above for having no blank covers nothing, so it normally shows up here
        // as a shortfall.
        if (covered != valueColumns) return 1;
    }
    return 0;
}

void SetDynamicHeaderTexts(LXInstance* instance, const CrosstabCalc& calc) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) return;
    uint16_t keys = ListHolderCount(calc.columnKeys_);
    for (int c = FirstValueSlot(calc); c < table->slotCount; ++c) {
        char16_t** headers = NewHeaders(instance, table->columns[c], keys);
        if (headers == nullptr) return;
        for (uint16_t k = 0; k < keys; ++k) {
            const AttrExpr* key = ListHolderItem(calc.columnKeys_, k);
            std::u16string_view text = CrosstabText(key != nullptr ? key->text : nullptr);
            // Key k goes to index k, outermost first, the same order ParseCrosstabHeaderData
            // fills.
            std::u16string name = IsValidCrosstabName(text) ? u"@" + std::u16string(text) : u"@col";
            headers[k] = shPoolStrDup(instance->pool, name);
        }
    }
}

void FreeCrosstabHeaders(LXInstance* instance, TableData* table) {
    if (instance == nullptr || table == nullptr || table->columns == nullptr) return;
    for (int c = 0; c < table->slotCount; ++c) {
        ColumnDesc& column = table->columns[c];
        for (uint16_t i = 0; i < column.crosstabHeaderCount && column.crosstabHeaders != nullptr; ++i)
            shPoolFree(instance->pool, column.crosstabHeaders[i]);
        shPoolFree(instance->pool, column.crosstabHeaders);
        // Clearing pointer and count lets this function or NewHeaders run on the column again
        // without freeing the texts twice.
        column.crosstabHeaders = nullptr;
        column.crosstabHeaderCount = 0;
    }
}

std::u16string FillCrosstabPlaceholders(std::u16string_view text, const std::vector<std::u16string>& fills) {
    std::u16string out;
    size_t next = 0;
    for (char16_t c : text) {
        // Only the source text is scanned, so a code 1 inside a fill is copied as it is. Two
        // placeholders with one fill: the second simply disappears.
        if (c != char16_t(1)) {
            out.push_back(c);
        } else if (next < fills.size()) {
            out += fills[next++];
        }
    }
    return out;
}

// Returns 1 on success and 0 on failure, the reverse of ParseCrosstabHeaderData.
int ApplySourceNamesToColumns(LXInstance* instance) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    std::vector<std::u16string> names;
    if (table == nullptr || !CollectCrosstabSourceNames(instance, &names)) return 0;
    // Slot 0 takes no source name, so four names need exactly five slots; on a mismatch no column
    // is renamed.
    if (size_t(table->slotCount) != names.size() + 1) return 0;
    for (size_t i = 0; i < names.size(); ++i) {
        // The copy is made before the old name is freed, so a failed allocation leaves this
        // column's name intact; columns before it keep their new names.
        char16_t* copy = shPoolStrDup(instance->pool, names[i]);
        if (copy == nullptr) return 0;
        ColumnDesc& column = table->columns[i + 1];
        if (column.name != nullptr) shPoolFree(instance->pool, column.name);
        column.name = copy;
    }
    return 1;
}
