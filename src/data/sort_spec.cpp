#include "data/sort_spec.h"

#include <string>
#include <vector>

#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

ExprNameTable* NamesOf(LXInstance* instance) {
    return instance->exprNames != nullptr ? instance->exprNames : BuildExprNameTable(instance);
}

constexpr size_t kMaxColumnDigits = 5;
constexpr size_t kMaxColumnName = 49;

// A column named without regard to case; 0 when none is.
int ColumnNamed(const TableData* table, std::u16string_view name) {
    for (int c = 1; c < table->slotCount; ++c) {
        const char16_t* n = table->columns[c].name;
        if (n != nullptr && text16::EqualNoCase(name, n)) return c;
    }
    return 0;
}

bool IsNameChar(char16_t c) { return text16::IsAlpha(c) || text16::IsDigit(c) || c == u'_' || c == u'$'; }

// The column of one simple entry, 0 when it names no column the simple
// form may sort by (not a stored column, computed, or a blob).
int UsableColumn(const TableData* table, int column) {
    if (column < 1 || column >= table->slotCount) return 0;
    const ColumnDesc& desc = table->columns[column];
    if (desc.compute != nullptr || desc.type == 7) return 0;
    return column;
}

// The simple form: entries of a column number followed directly by A or D,
// or of a column name, blanks and A or D, separated by blanks or commas
// ("1A,2D", "city D"). Null when the text is not wholly in that form or an
// entry names no usable column: the text then goes to the sort-list parser.
ExprSortList* ParseSimpleSortSpec(LXInstance* instance, ExprNameTable* names, std::u16string_view text) {
    const TableData* table = instance->tableData;
    if (table == nullptr || table->columns == nullptr) return nullptr;
    struct Entry {
        int column;
        uint8_t direction;
        std::u16string_view spelling;  // the name as written; empty for a number
    };
    std::vector<Entry> entries;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        char16_t c = text[i];
        if (text16::IsSpace(c) || c == u',') {
            ++i;
            continue;
        }
        int column = 0;
        std::u16string_view spelling;
        if (text16::IsDigit(c)) {
            size_t start = i;
            while (i < n && text16::IsDigit(text[i])) {
                if (i - start == kMaxColumnDigits) return nullptr;
                ++i;
            }
            column = std::stoi(std::string(text.begin() + std::ptrdiff_t(start), text.begin() + std::ptrdiff_t(i)));
        } else if (text16::IsAlpha(c)) {
            size_t start = i;
            while (i < n && IsNameChar(text[i])) {
                if (i - start == kMaxColumnName) return nullptr;
                ++i;
            }
            spelling = text.substr(start, i - start);
            column = ColumnNamed(table, spelling);
            while (i < n && text16::IsSpace(text[i])) ++i;
        } else {
            return nullptr;
        }
        if (i >= n) return nullptr;
        char16_t d = text16::ToUpper(text[i]);
        if (d != u'A' && d != u'D') return nullptr;
        ++i;
        column = UsableColumn(table, column);
        if (column == 0) return nullptr;
        entries.push_back({column, uint8_t(d == u'D' ? 1 : 0), spelling});
    }
    if (entries.empty() || entries.size() > UINT16_MAX) return nullptr;
    std::vector<ExprSortEntry> keys;
    auto freeKeys = [&]() {
        for (ExprSortEntry& k : keys) FreeExprTree(names->pool, k.key);
    };
    for (const Entry& e : entries) {
        // A name keeps the author's spelling, as the same key read as an
        // expression does, so the written sort reads back the same.
        AttrExpr* key = CompileColumnReference(names, e.column, e.spelling);
        if (key == nullptr) {
            freeKeys();
            return nullptr;
        }
        keys.push_back({key, e.direction});
    }
    auto* list = static_cast<ExprSortList*>(
        shPoolAllocZero(names->pool, sizeof(ExprSortList) + keys.size() * sizeof(ExprSortEntry), names->owner));
    if (list == nullptr) {
        freeKeys();
        return nullptr;
    }
    list->count = uint16_t(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) ExprSortEntries(list)[k] = keys[k];
    return list;
}

}  // namespace

int ParseSortSpec(LXInstance* instance, const char16_t* text, ExprSortList** out, std::u16string* why) {
    if (instance == nullptr || out == nullptr) {
        return 0;
    }
    if (text == nullptr || text16::IsAllSpace(text)) {
        *out = nullptr;
        return 1;
    }
    ExprNameTable* names = NamesOf(instance);
    if (names == nullptr) {
        return 0;
    }
    if (ExprSortList* simple = ParseSimpleSortSpec(instance, names, text)) {
        *out = simple;
        return 1;
    }
    const char16_t* saved = names->text;
    names->text = text;
    ExprSortList* list = CompileSortList(names, true, why);
    names->text = saved;
    if (list == nullptr) {
        return 0;
    }
    *out = list;
    return 1;
}

int SetSortSpec(LXInstance* instance, const char16_t* text, std::u16string* why) {
    if (instance == nullptr || instance->tableData == nullptr) {
        return 0;
    }
    ExprSortList* list = nullptr;
    if (ParseSortSpec(instance, text, &list, why) != 1) {
        return 0;
    }
    TableData* table = instance->tableData;
    FreeSortSpec(instance, table->sort);
    table->sort = list;
    return 1;
}

std::string SortRefusal(const std::u16string& why) {
    std::string text = "the sort is not a list of sort keys";
    if (!why.empty()) text += ": " + text16::ToUtf8(why);
    return text;
}

void FreeSortSpec(LXInstance* instance, ExprSortList* list) {
    if (instance == nullptr || list == nullptr) {
        return;
    }
    ExprNameTable* names = NamesOf(instance);
    if (names != nullptr) {
        FreeSortList(names, list);
    }
}
