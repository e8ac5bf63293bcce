// Crosstab definition to report: column names, headings, totals, the style
// string and the retrieval arguments of a generated crosstab report.
#include "styles/crosstab_def.h"

#include <algorithm>

#include "data/table_data.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_node.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_compute.h"
#include "styles/crosstab_texts.h"
#include "styles/name_label.h"

namespace {

// Upper bound for generated column names. Total names may use at most 39 characters, and a name
// that gets a number keeps four places free for the underscore and up to three digits.
constexpr size_t kNameWidth = 40;

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Takes both result column types and table column types. The codes 11 to 13 are not among the
// result types of crosstab_compute.h, so they matter only when a table column is tested.
bool IsNumberType(int type) {
    return type == 2 || type == 10 || type == 11 || type == 12 || type == 13;
}

// The argument part of a value for naming: x of "f(x for crosstab)" when x
// is a valid name, else empty.
std::u16string ValueArgument(std::u16string_view expression) {
    // For "sum(amount for crosstab)" the text after the parenthesis is "amount for crosstab)"; the
    // 14-character tail is cut off and "amount" remains.
    size_t open = expression.find(u'(');
    if (open == std::u16string_view::npos) return u"";
    std::u16string_view rest = expression.substr(open + 1);
    while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
    constexpr std::u16string_view kTail = u" for crosstab)";
    // The tail is compared without case and must end the text, so an expression that goes on after
    // the closing parenthesis has no argument for naming and its callers fall back to "val".
    if (rest.size() < kTail.size() || !text16::EqualNoCase(rest.substr(rest.size() - kTail.size()), kTail)) return u"";
    std::u16string_view before = rest.substr(0, rest.size() - kTail.size());
    if (!IsValidCrosstabName(before)) return u"";
    // Only the first word is kept. Without a blank, find gives npos and substr returns the whole
    // text.
    return std::u16string(before.substr(0, before.find(u' ')));
}

// The value (0-based) a value column shows.
int ValueOfColumn(const CrosstabCalc& calc, const CrosstabColumn* column, int values) {
    // std::clamp needs an upper bound no lower than the lower one, so having no values is answered
    // first. The 0 returned then is no valid index, and callers must test the count before they
    // use it.
    if (values <= 0) return 0;
    int v = column->position - calc.firstValueColumn - 1;
    // With firstValueColumn 2, position 3 gives value 0 and position 4 gives value 1. The clamp
    // keeps the result a valid index into the value texts and their source columns.
    return std::clamp(v, 0, values - 1);
}

int16_t LengthOf(int type) {
    return IsNumberType(type) ? 15 : 20;
}

// The crosstab function of a total column: a count's total is the sum of
// the counts; the totals of decimal columns are added, averaged and
// compared as decimals (the function's "dec" form), so that they are exact.
std::u16string CrosstabTotalFunction(const std::u16string& function, int type) {
    // Tested before the decimal form, so the total of a count is plain "sum" whatever the type.
    // With type 10, "avg" becomes "avgdec"; with type 2 it stays "avg".
    if (text16::EqualNoCase(function, u"count")) return u"sum";
    const bool decimalForm = text16::EqualNoCase(function, u"sum") || text16::EqualNoCase(function, u"avg") ||
                             text16::EqualNoCase(function, u"min") || text16::EqualNoCase(function, u"max");
    return type == crosstabTypeDecimal && decimalForm ? function + u"dec" : function;
}

uint8_t DecimalsOf(LXInstance* source, int16_t column, int type) {
    TableData* t = source != nullptr ? source->tableData : nullptr;
    // Columns are indexed from 1 and slotCount is an exclusive bound, so the 0 that
    // CrosstabSourceColumn returns for no source ends here with no decimal places.
    if (type != 10 || t == nullptr || column <= 0 || column >= t->slotCount) return 0;
    return t->columns[column].decimals;
}

}  // namespace

std::u16string CrosstabNameToLabel(std::u16string_view name) {
    return NameToLabel(name);
}

std::u16string CrosstabValueName(std::u16string_view expression) {
    if (expression.find(u'(') == std::u16string_view::npos)
        return IsValidCrosstabName(expression) ? std::u16string(expression) : u"val";
    std::u16string argument = ValueArgument(expression);
    return argument.empty() ? u"val" : argument;
}

std::u16string CrosstabFunctionName(std::u16string_view expression) {
    size_t open = expression.find(u'(');
    return open == std::u16string_view::npos ? u"" : std::u16string(expression.substr(0, open));
}

std::u16string CrosstabValueHeading(std::u16string_view expression) {
    if (expression.find(u'(') == std::u16string_view::npos) return u" ";
    std::u16string argument = ValueArgument(expression);
    // "sum(unit_price for crosstab)" is first put together as "sum of unit_price"; the label step
    // then turns it into "Sum Of Unit Price".
    return CrosstabNameToLabel(CrosstabFunctionName(expression) + u" of " + (argument.empty() ? u"val" : argument));
}

std::u16string EscapeCrosstabText(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        // The tilde is the escape character, so it has to be escaped as well or it would join with
        // the character after it. Each pass adds a layer: a lone quote becomes ~" after one pass
        // and ~~~" after two.
        if (c == u'"' || c == u'~') out.push_back(u'~');
        out.push_back(c);
    }
    return out;
}

bool IsCrosstabAggregateValue(std::u16string_view expression) {
    if (expression.size() <= 5) return false;
    for (std::u16string_view f : {u"sum(", u"max(", u"min(", u"count(", u"avg("}) {
        // The match is made at the very start and includes the parenthesis, so a leading blank or
        // a blank before "(" makes the value a plain one, which gets no subtotals and no grand
        // total.
        if (text16::EqualNoCase(expression.substr(0, std::min(f.size(), expression.size())), f)) return true;
    }
    return false;
}

int16_t CrosstabSourceColumn(LXInstance* instance, const AttrExpr* holder) {
    if (instance == nullptr || holder == nullptr || holder->tree == nullptr) return 0;
    // A count yields a number of rows rather than a value of the counted column, so that column's
    // type and decimals must not be passed on to the result.
    if (holder->text != nullptr && text16::EqualNoCase(CrosstabText(holder->text).substr(0, 6), u"count(")) return 0;
    TableData* t = instance->tableData;
    if (t == nullptr) return 0;
    int type = CrosstabTypeOfHolder(instance, holder);
    // A calculation's values have their aggregates registered (the tree
    // then names the aggregate, not its columns): their text is read again.
    AttrExpr* fresh = holder->text != nullptr ? CompileReportExpression(instance, holder->text, holder->opcode)
                                              : nullptr;
    // The holder's own tree is the fallback when the text is missing or does not compile again.
    const ExprNode* tree = fresh != nullptr && fresh->tree != nullptr ? fresh->tree : holder->tree;
    shPoolOwner* owner = shPoolOwnerCreate(instance->pool, "CrosstabSourceColumn");
    ExprCollector collector{instance->pool, owner, shListCreate(instance->pool, owner)};
    int16_t found = 0;
    if (collector.list != nullptr) {
        CollectColumnRefs(&collector, const_cast<ExprNode*>(tree));
        // The search ends at the first reference that fits, so in a product of two number columns
        // the one listed first becomes the source.
        for (void* item = shListFirst(collector.list); !shListAtEnd(collector.list) && found == 0;
             item = shListNext(collector.list)) {
            const auto* ref = static_cast<const ExprColumnRef*>(item);
            if (ref == nullptr || ref->column == 0 || ref->column >= t->slotCount) continue;
            int columnType = t->columns[ref->column].type;
            // A number expression accepts any numeric column type, while every other type needs an
            // exact match: a decimal expression passes over a column of type 2.
            if (columnType == type || (type == 2 && IsNumberType(columnType))) found = int16_t(ref->column);
        }
    }
    shListDestroy(collector.list);
    shPoolOwnerDestroy(instance->pool, owner);
    // The recompiled tree belongs to this function. It is freed only after the search, which works
    // on its nodes.
    if (fresh != nullptr) FreeExprTree(instance, fresh);
    return found;
}

std::vector<std::u16string> CrosstabListTexts(const AttrExpr* list) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < ListHolderCount(list); ++i) {
        const AttrExpr* item = ListHolderItem(list, i);
        // A missing item still takes an entry, so index i in the result stays the index of item i
        // in the holder.
        texts.emplace_back(CrosstabText(item != nullptr ? item->text : nullptr));
    }
    return texts;
}

// Works in one pass over the result columns. The out and isTotal vectors must grow together,
// because names are made unique by counting the earlier entries of the same kind. The values texts
// must be in the order of calc.values_, since both are read with the same index.
std::vector<CrosstabDescColumn> BuildCrosstabDescription(const CrosstabCalc& calc,
                                                         const std::vector<std::u16string>& rowKeys,
                                                         const std::vector<std::u16string>& values,
                                                         LXInstance* source) {
    std::vector<CrosstabDescColumn> out;
    const int keys = calc.columnKeyCount;
    const int valueCount = int(values.size());
    auto sourceOf = [&](const AttrExpr* holder) { return CrosstabSourceColumn(source, holder); };
    std::vector<int16_t> valueSources;
    // Looked up once per value, not per column: every column group repeats the same values, and
    // each lookup may compile an expression.
    for (int v = 0; v < valueCount; ++v) valueSources.push_back(sourceOf(ListHolderItem(calc.values_, v)));

    // Row keys.
    for (int i = 0; i < calc.firstValueColumn && i < calc.columnCount; ++i) {
        const CrosstabColumn* c = calc.columns[i];
        if (c == nullptr) continue;
        CrosstabDescColumn d{};
        d.name = CrosstabText(c->name);
        d.type = c->type;
        d.length = LengthOf(c->type);
        d.sourceColumn = sourceOf(ListHolderItem(calc.rowKeys_, i));
        // A column named by its key gets a label made from that name; otherwise the heading is the
        // row-key expression itself. The index is i and not out.size(), which falls behind when a
        // null column is skipped.
        d.heading = c->nameIsIdentifier != 0 ? CrosstabNameToLabel(d.name)
                                             : (size_t(i) < rowKeys.size() ? rowKeys[size_t(i)] : d.name);
        d.decimals = DecimalsOf(source, d.sourceColumn, d.type);
        out.push_back(std::move(d));
    }
    size_t firstTotal = out.size();  // totals are counted from the first value column on
    std::vector<bool> isTotal(out.size(), false);
    // Number for the "comp" fallback names. It advances for every value at every subtotal level,
    // even for values without a total, and runs on into the grand totals, so no two fallback names
    // share a number.
    uint32_t comp = 1;

    for (int i = calc.firstValueColumn; i < calc.columnCount; ++i) {
        const CrosstabColumn* c = calc.columns[i];
        if (c == nullptr) continue;
        int v = ValueOfColumn(calc, c, valueCount);
        CrosstabDescColumn d{};
        std::u16string base = valueCount > 0 ? CrosstabValueName(values[size_t(v)]) : u"val";
        // Counts the row-key and value columns whose names begin with this base. A single value
        // "amount" over three groups gives amount, amount_1 and amount_2. A base of 37 characters
        // or more leaves no room for the suffix, so its repeats are named val_1, val_2 and so on.
        int earlier = 0;
        for (size_t j = 0; j < out.size(); ++j)
            if (!isTotal[j] && StartsWith(out[j].name, base)) ++earlier;
        d.name = earlier == 0                           ? base
                 : base.size() + 4 > kNameWidth ? u"val_" + CrosstabNumber(earlier)
                                                         : base + u"_" + CrosstabNumber(earlier);
        // With a single value the calculated column's own name tells the groups apart; with
        // several values the heading has to say which value is shown.
        d.heading = valueCount == 1 ? std::u16string(CrosstabText(c->name)) : CrosstabValueHeading(values[size_t(v)]);
        d.type = c->type;
        d.length = LengthOf(c->type);
        d.sourceColumn = valueCount > 0 ? valueSources[size_t(v)] : 0;
        d.decimals = DecimalsOf(source, d.sourceColumn, d.type);
        out.push_back(std::move(d));
        isTotal.push_back(false);

        // Subtotals of the upper column groups ending here.
        for (int k = 1; k <= c->subtotalLevels; ++k) {
            // Each further level moves one header towards index 0: with three column keys, k = 1
            // reads header 1 and k = 2 reads header 0. A joined text that is not empty is
            // preferred to the header's plain text.
            const CrosstabHeaderValue* h = CrosstabHeaderAt(c, keys - k - 1, keys);
            std::u16string headerText(CrosstabText(h == nullptr                                            ? nullptr
                                              : h->joined != nullptr && h->joined[0] != u'\0' ? h->joined
                                                                                                : h->text));
            for (int a = 0; a < valueCount; ++a, ++comp) {
                if (!IsCrosstabAggregateValue(values[size_t(a)])) continue;
                std::u16string function = CrosstabFunctionName(values[size_t(a)]);
                std::u16string valueName = CrosstabValueName(values[size_t(a)]);
                std::u16string name = function + u"_" + valueName;
                std::u16string prefix = name.substr(0, valueName.size());
                int same = 0;
                for (size_t j = firstTotal; j < out.size(); ++j)
                    if (isTotal[j] && StartsWith(out[j].name, prefix)) ++same;
                // The first subtotal of a value keeps its plain name, such as sum_amount, and the
                // next becomes sum_amount_1. A name too long for its suffix, or longer than 39
                // characters by itself, is replaced by the numbered "comp" name.
                if (same > 0) {
                    name = name.size() + 4 > kNameWidth ? u"comp" + CrosstabNumber(comp) : name + u"_" + CrosstabNumber(same);
                } else if (name.size() > kNameWidth - 1) {
                    name = u"comp" + CrosstabNumber(comp);
                }
                CrosstabDescColumn t{};
                t.name = name;
                t.heading = u" ";
                // A total takes its type from the same value's column in the first group: with
                // firstValueColumn 2 and a = 1 that is columns[3].
                const CrosstabColumn* first = calc.firstValueColumn + a < calc.columnCount
                                                  ? calc.columns[calc.firstValueColumn + a]
                                                  : nullptr;
                t.type = first != nullptr ? first->type : c->type;
                t.length = 30;
                t.sourceColumn = valueSources[size_t(a)];
                // Value and level are written counting from 1, and the first subtotal level is 2.
                // The decimal average of the second value under header 1997 at k = 1 becomes
                // crosstabavgdec(2, 2, "1997").
                std::u16string f = CrosstabTotalFunction(function, t.type);
                // The expression as it is evaluated: the header is a string
                // literal of it; the writer escapes the whole text once more.
                t.compute = u"crosstab" + f + u"(" + CrosstabNumber(a + 1) + u", " + CrosstabNumber(k + 1) + u", \"" +
                            EscapeCrosstabText(headerText) + u"\")";
                out.push_back(std::move(t));
                // The mark keeps totals out of the count that numbers value columns, and value
                // columns out of the count that numbers totals.
                isTotal.push_back(true);
            }
        }
    }

    // Grand totals.
    for (int a = 0; a < valueCount; ++a, ++comp) {
        if (!IsCrosstabAggregateValue(values[size_t(a)])) continue;
        std::u16string function = CrosstabFunctionName(values[size_t(a)]);
        CrosstabDescColumn t{};
        t.name = u"grand_" + function + u"_" + CrosstabValueName(values[size_t(a)]);
        if (t.name.size() > kNameWidth - 1) t.name = u"comp" + CrosstabNumber(comp);
        t.heading = valueCount == 1 ? u"Grand Total " : u" ";
        const CrosstabColumn* first =
            calc.firstValueColumn + a < calc.columnCount ? calc.columns[calc.firstValueColumn + a] : nullptr;
        // Without any value column there is no type to copy, and the total is taken as a number.
        t.type = first != nullptr ? first->type : 2;
        t.length = 30;
        t.sourceColumn = valueSources[size_t(a)];
        std::u16string f = CrosstabTotalFunction(function, t.type);
        // Only the value number is passed; unlike a subtotal, a grand total names no level and no
        // header text.
        t.compute = u"crosstab" + f + u"(" + CrosstabNumber(a + 1) + u")";
        out.push_back(std::move(t));
        isTotal.push_back(true);
    }
    return out;
}

std::u16string CrosstabStyleString(const CrosstabStyle& s) {
    // The headers are one per column key, one more, and another when several values are shown: two
    // column keys give 3 with one value and 4 with two.
    std::u16string out = u" style(type=crosstab headers = " + CrosstabNumber(s.columnKeys + 1 + (s.values > 1 ? 1 : 0)) +
                         u") lorvantine(crosstab.dynamic = " + (s.dynamic ? u"yes" : u"no") +
                         u" units=" + CrosstabNumber(s.units) + u")  crosstab(crosstabonly = yes numrows = " +
                         CrosstabNumber(s.rowKeys) + u"  numcolumns = " + CrosstabNumber(s.columnKeys) +
                         u" numvalues = " + CrosstabNumber(s.values) + u" columns = \"";
    // Each list text stands inside a quoted string of the style, so its own quotes and tildes must
    // be escaped or the string would end early.
    out += EscapeCrosstabText(s.columnsText) + u"\" rows = \"" + EscapeCrosstabText(s.rowsText) +
           u"\" values = \"" + EscapeCrosstabText(s.valuesText) + u"\" sourcenames = \"";
    std::u16string names;
    for (size_t i = 0; i < s.sourceNames.size(); ++i) names += (i > 0 ? u", " : u"") + s.sourceNames[i];
    // The source names are joined first and escaped as one text, because they share one quoted
    // string.
    out += EscapeCrosstabText(names) + u"\" computations = ";
    bool anyAggregate = false;
    for (const std::u16string& v : s.valueTexts) anyAggregate = anyAggregate || IsCrosstabAggregateValue(v);
    // The computations entry is written even when no value aggregates, then as an empty pair of
    // quotes. Otherwise sum and avg values give "sum" "avg", each name quoted and followed by a
    // blank.
    if (!anyAggregate) {
        out += u"\"\"";
    } else {
        for (const std::u16string& v : s.valueTexts) {
            std::u16string function = CrosstabFunctionName(v);
            if (v.size() <= 5 || function.size() > 19) break;
            if (v.find(u'(') == std::u16string::npos) continue;
            out += u"\"" + function + u"\" ";
        }
    }
    return out + u") ";
}

std::vector<CrosstabArgument> CrosstabArguments(const TableArgumentList& arguments) {
    std::vector<CrosstabArgument> out;
    // A list without items gives no arguments, whatever its count says.
    for (uint16_t i = 0; i < arguments.count && arguments.items != nullptr; ++i) {
        const TableArgument& a = arguments.items[i];
        int16_t single = 0;
        switch (a.type) {
        case 1: single = 3; break;
        case 2: single = 1; break;
        case 3: single = 5; break;
        case 4: single = 7; break;
        case 5: single = 9; break;
        case 10: single = 11; break;
        // An unknown type is passed on as a string.
        default: single = 3; break;
        }
        // Single codes are odd, so adding one for a list never meets another type's code: a number
        // is 1 and a number array 2, a date 7 and a date array 8.
        out.push_back({std::u16string(CrosstabText(a.name)), int16_t(single + (a.isList != 0 ? 1 : 0))});
    }
    return out;
}
