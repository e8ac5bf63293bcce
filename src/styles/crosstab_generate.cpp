/*
 * Turns the crosstab definition of a source report into a compiled report of its own. Both entry
 * points, static and dynamic, begin a calc through the same checks, fill it with value columns
 * (from rows, or as one template group), generate and compile the source text, then finish the
 * live report through describe and modify requests. The calc is the shared state: source
 * generation and finishing both rebuild their column description from it, so it must stay
 * unchanged between the two and is ended after the report is made. Failures come back as null, or
 * as empty text from the source step, with a reason for callers that passed a place for it.
 */
#include "styles/crosstab_generate.h"

#include <string>
#include <vector>

#include "core/instance.h"
#include "core/instance_services.h"
#include "core/msgtext.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "expression/attr_expr.h"
#include "expression/expr_names.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/crosstab_appearance.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_compute.h"
#include "styles/crosstab_def.h"
#include "styles/crosstab_lists.h"
#include "styles/crosstab_source.h"
#include "styles/crosstab_texts.h"
#include "styles/gen_entries.h"

namespace {

constexpr uint16_t kMessageTooManyColumns = 102;  // "Warning: Crosstab can hold up to 300 columns only."

// Callers may pass no place for the reason, so messages go through here rather than being assigned
// directly.
void Say(std::u16string* why, std::u16string_view text) {
    if (why != nullptr) *why = text;
}

// Copies the description and returns the original to the instance's pool, so callers own a plain
// string. A null description reads as "!", the same mark the callers already test for.
std::u16string Answer(LXInstance* instance, const std::u16string& request) {
    char16_t* text = DescribeInstance(instance, request.c_str());
    std::u16string out = text != nullptr ? text : u"!";
    if (text != nullptr) shPoolFree(instance->pool, text);
    return out;
}

// A null result from the modify call means success. The error text is freed unread, so callers
// learn that a request was refused but not why.
bool Apply(LXInstance* instance, const std::u16string& request) {
    char16_t* error = ModifyInstance(instance, request.c_str());
    if (error == nullptr) return true;
    shPoolFree(instance->pool, error);
    return false;
}

// Answers of "!" or "?" and empty ones count as 0, so a missing position gives a text at x 0
// rather than a failure. Otherwise the leading digits are taken.
int32_t Number(const std::u16string& text) {
    std::string s = text16::ToUtf8(text);
    return s.empty() || s[0] == '!' || s[0] == '?' ? 0 : std::atoi(s.c_str());
}

// The source's retrieve text with each argument placeholder given back as
// the argument's name (":name"): the generated report binds the same
// arguments. Names only ever stand in the text, never values.
std::u16string RetrieveText(const TableData* table) {
    // The names go in argument order, because the placeholders are filled from this list. A null
    // item array gives an empty list.
    std::vector<std::u16string> names;
    for (uint16_t i = 0; i < table->arguments.count && table->arguments.items != nullptr; ++i)
        names.push_back(u":" + std::u16string(CrosstabText(table->arguments.items[i].name)));
    return FillCrosstabPlaceholders(CrosstabText(table->selectText), names);
}

// The generated report's grid: per description entry its object name and
// the result column it shows (null for row keys and totals).
struct GridEntry {
    std::u16string name;
    const CrosstabColumn* column;
};

// Header texts over the columns of the new report, copied from each
// column's own heading (the generator names it after the column with "_t").
class HeaderTexts {
public:
    HeaderTexts(LXInstance* report, const CrosstabCalc& calc, std::vector<GridEntry> grid)
        : report_(report), calc_(calc), grid_(std::move(grid)) {}

    // The number of column entries (from index) whose header texts at the
    // key position are equal.
    int Span(size_t index, int position) const {
        // A row key, a total or a column without a header at this position stands alone, with a
        // span of 1.
        const CrosstabHeaderValue* first = Header(index, position);
        if (first == nullptr) return 1;
        int span = 1;
        for (size_t i = index + 1; i < grid_.size(); ++i) {
            // Totals neither count nor end the run. With entries Q1, Q1, total, Q1, Q2 and index
            // 0, the span is 3: the total is stepped over and Q2 stops the loop.
            if (grid_[i].column == nullptr) continue;  // totals between groups
            const CrosstabHeaderValue* h = Header(i, position);
            if (h == nullptr || CrosstabText(h->text) != CrosstabText(first->text)) break;
            ++span;
        }
        return span;
    }

    // Adds the text over grid entry index (spanning span column entries) in
    // header band band.
    void Add(size_t index, std::u16string_view text, int band, int span) {
        // Callers compute indexes without checking them against the grid, so a text for an entry
        // past the end is dropped here.
        if (index >= grid_.size()) return;
        const std::u16string& name = grid_[index].name;
        int32_t x = Number(Answer(report_, name + u".x"));
        size_t last = index;
        // Finds the grid entry of the last spanned column. The span counts value columns, with n
        // starting at 1 for the entry at index itself, so totals in between are passed over
        // without using up the span but still lie under the text.
        for (size_t i = index + 1, n = 1; i < grid_.size() && int(n) < span; ++i) {
            if (grid_[i].column == nullptr) continue;
            last = i;
            ++n;
        }
        const std::u16string& lastName = grid_[last].name;
        // The width runs to the right edge of the last column, not over a sum of widths, so gaps
        // and totals between are covered. With x 100 and a last column at 300 of width 80, right
        // is 380 and the text is 280 wide.
        int32_t right = Number(Answer(report_, lastName + u".x")) + Number(Answer(report_, lastName + u".width"));
        std::u16string heading = name + u"_t";
        // Vertical place and height come from the column's own "_t" heading, so that heading must
        // still exist when this runs. This is why the blank headings are destroyed after the
        // header texts are made.
        std::u16string request = u"create text(band=header[" + CrosstabNumber(band) + u"] name=" + FreeName() +
                                 u" text=\"" + EscapeCrosstabText(text) + u"\" x=\"" + CrosstabNumber(x) +
                                 u"\" y=\"" + Answer(report_, heading + u".y") + u"\" height=\"" +
                                 Answer(report_, heading + u".height") + u"\" width=\"" +
                                 CrosstabNumber(right - x) + u"\" alignment=\"2\" border=\"0\"";
        // A font attribute the heading does not answer is left out of the request instead of being
        // passed on as "!" or "?".
        for (const char16_t* font : {u"font.face", u"font.height", u"font.weight"}) {
            std::u16string value = Answer(report_, heading + u"." + font);
            if (!value.empty() && value[0] != u'!' && value[0] != u'?')
                request += std::u16string(u" ") + font + u"=\"" + EscapeCrosstabText(value) + u"\"";
        }
        // The closing parenthesis is added last because the font attributes are optional. A
        // refused request leaves the report without this text, and the remaining ones are still
        // tried.
        Apply(report_, request + u")");
    }

    size_t size() const { return grid_.size(); }
    const CrosstabColumn* ColumnAt(size_t i) const { return grid_[i].column; }

private:
    const CrosstabHeaderValue* Header(size_t index, int position) const {
        return CrosstabHeaderAt(grid_[index].column, position, calc_.columnKeyCount);
    }
    // "obj_N" with the first N not named in the report.
    std::u16string FreeName() {
        // The counter is kept between calls, so a search resumes after the last number tried. An
        // answer of "!" for the type is taken to mean that no object has the name.
        for (;;) {
            std::u16string name = u"obj_" + CrosstabNumber(++counter_);
            if (Answer(report_, name + u".type") == u"!") return name;
        }
    }

    LXInstance* report_;
    // Held by reference, so the calc must outlive this object.
    const CrosstabCalc& calc_;
    std::vector<GridEntry> grid_;
    unsigned counter_ = 0;
};

// The header texts of the header bands above the column headings.
void AddHeaderTexts(HeaderTexts& h, const CrosstabCalc& calc, const std::vector<std::u16string>& columnKeys,
                    const std::vector<std::u16string>& values, bool dynamic) {
    const int keys = calc.columnKeyCount;
    const int valueCount = int(values.size());
    // Band 1 names the lists. With one value and the keys year and quarter, the value's heading
    // stands over entry 0, year over entry 1 and quarter over entry 2. Key labels start at entry 1
    // even when several values leave entry 0 without a text.
    if (valueCount == 1) h.Add(0, CrosstabValueHeading(values[0]), 1, 1);
    for (int k = 0; k < keys && size_t(k) < columnKeys.size(); ++k) {
        const std::u16string& key = columnKeys[size_t(k)];
        // A key that is an expression rather than a plain name has no label to derive, so it gets
        // a blank.
        h.Add(size_t(k) + 1, IsValidCrosstabName(key) ? CrosstabNameToLabel(key) : u" ", 1, 1);
    }
    // A calc column index works as a grid index here because the row keys come first, one entry
    // per column, and no totals precede the first value column.
    size_t firstValue = calc.firstValueColumn;
    for (int k = 0; k < keys; ++k) {
        // With several values the column headings show the value names, so the innermost key needs
        // a band of its own. With one value those headings show that key already.
        if (k == keys - 1 && valueCount == 1) break;  // the column headings say it
        for (size_t i = firstValue; i < h.size();) {
            const CrosstabColumn* c = h.ColumnAt(i);
            if (c == nullptr) {
                ++i;
                continue;
            }
            const CrosstabHeaderValue* v = CrosstabHeaderAt(c, k, keys);
            // A template group is the one group there is, so its text spans a single column and
            // the loop stops after it.
            int span = dynamic ? 1 : h.Span(i, k);
            // Key k goes to band k + 2, since band 1 holds the names: the outermost key lands in
            // header[2].
            h.Add(i, v != nullptr ? CrosstabText(v->text) : u"", k + 2, span);
            if (dynamic) break;
            // Moves past the columns just covered, counting value columns and stepping over totals
            // among them. The span is at least 1, so the loop makes progress.
            for (int n = 0; n < span && i < h.size(); ++i) {
                if (h.ColumnAt(i) != nullptr) ++n;
            }
        }
    }
    // Subtotals and grand totals: the group's text and the value heading.
    int levelOfTotals = keys >= 2 ? 2 : 1;
    for (size_t i = firstValue; i < h.size(); ++i) {
        const CrosstabColumn* c = h.ColumnAt(i);
        if (c == nullptr || c->subtotalLevels == 0) continue;
        // Subtotals follow directly after the column that closes their group, level by level and
        // within a level in value order. The running index depends on that order.
        size_t total = i + 1;
        for (int k = 1; k <= c->subtotalLevels; ++k) {
            // Level 1 totals the group one step out from the innermost key. With three keys, level
            // 1 reads position 1 and level 2 reads position 0.
            const CrosstabHeaderValue* v = CrosstabHeaderAt(c, keys - k - 1, keys);
            for (int a = 0; a < valueCount; ++a) {
                // A value that is not an aggregate has no total entry, so it must not advance the
                // index, or later texts would stand over the wrong column.
                if (!IsCrosstabAggregateValue(values[size_t(a)])) continue;
                std::u16string text = std::u16string(CrosstabText(v != nullptr ? v->text : nullptr)) + u" " +
                                      CrosstabValueHeading(values[size_t(a)]);
                while (!text.empty() && text.back() == u' ') text.pop_back();
                h.Add(total++, text, levelOfTotals, 1);
            }
        }
    }
    // The grand totals are the last grid entries, one per aggregate value, so their start is found
    // by counting back from the end. With 12 entries and two aggregates among three values, grand
    // is 10 and the texts go over entries 10 and 11.
    if (valueCount > 1) {
        size_t grand = h.size();
        for (int a = valueCount - 1; a >= 0; --a)
            if (IsCrosstabAggregateValue(values[size_t(a)])) --grand;
        for (int a = 0; a < valueCount; ++a) {
            if (!IsCrosstabAggregateValue(values[size_t(a)])) continue;
            std::u16string text = u"Total " + CrosstabValueHeading(values[size_t(a)]);
            while (!text.empty() && text.back() == u' ') text.pop_back();
            h.Add(grand++, text, levelOfTotals, 1);
        }
    }
}

// Removes the single-blank texts the generator left in the last header
// band (headings of subtotal columns).
void CleanUpLastHeaderBand(LXInstance* report, const std::vector<GridEntry>& grid, int lastBand) {
    // Both tests are needed: the blank marks a heading without words, and the band keeps a text
    // that was moved elsewhere.
    for (const GridEntry& g : grid) {
        std::u16string heading = g.name + u"_t";
        if (Answer(report, heading + u".text") == u" " &&
            Answer(report, heading + u".band") == u"header[" + CrosstabNumber(lastBand) + u"]")
            Apply(report, u"destroy " + heading);
    }
}

// The new report is set up without a window: it is hidden until a host
// shows it, and a host that wants a window creates one over it.
bool SetUpReport(LXInstance* report) {
    return RunWindowlessSetup(report) != 0;
}

// Generates, compiles and finishes the new report of a prepared calc.
LXInstance* GenerateCrosstabSyntax(CrosstabCalc* calc, LXInstance* source, bool dynamic, std::u16string* why) {
    std::u16string text = CrosstabReportSource(calc, source, dynamic, why);
    // Empty text means generation failed and has already stored its reason.
    if (text.empty()) return nullptr;
    char16_t error[lxErrorTextCapacity] = {};
    LXInstance* report = lxCompile(text.c_str(), error, source->hostContext, 0);
    if (report == nullptr) {
        Say(why, error);
        return nullptr;
    }
    if (!SetUpReport(report)) {
        // Nobody else holds the new report yet, so it is destroyed here before the failure is
        // returned.
        Services().destroyInstance(report);
        Say(why, u"the crosstab report could not be set up");
        return nullptr;
    }
    FinishCrosstabReport(report, calc, source, dynamic);
    return report;
}

// Starts the calc of a definition over the source's current table.
CrosstabCalc* BeginDefinition(LXInstance* source, CrosstabDefinition** crosstab, bool needRows, std::u16string* why) {
    *crosstab = FindCrosstabObject(source);
    // The definition is handed out even when a later check fails, so callers judge success by the
    // returned calc.
    CrosstabDefinition* x = *crosstab;
    if (x == nullptr || x->columns == nullptr || x->rows == nullptr || x->values == nullptr) {
        Say(why, u"the report has no crosstab definition with columns, rows and values");
        return nullptr;
    }
    TableData* table = source->tableData;
    // A static crosstab takes its columns from the rows and needs at least one. A dynamic one
    // needs just the table.
    if (table == nullptr || (needRows && (table->primaryBuffer == nullptr || table->primaryBuffer->rowCount == 0))) {
        Say(why, u"the crosstab's source has no rows");
        return nullptr;
    }
    BuildExprNameTable(source);
    CrosstabCalc* calc = BeginCrosstabCalc(source, x, crosstabModeColumns, x->columns->text, x->rows->text,
                                           x->values->text);
    if (calc == nullptr) {
        // The lists are examined for a precise message after the calc could not begin. The general
        // wording stands in when that examination finds nothing.
        std::u16string problem = CrosstabListsProblem(source, x->columns->text, x->rows->text, x->values->text);
        Say(why, problem.empty() ? u"a crosstab list does not compile over the source or is empty" : problem);
        return nullptr;
    }
    // From here on the calc exists, so a failure must end it. On success the caller takes it over
    // and ends it.
    if (!AddCrosstabRowKeyColumns(calc)) {
        EndCrosstabCalc(calc);
        Say(why, u"out of memory");
        return nullptr;
    }
    return calc;
}

}  // namespace

void FinishCrosstabReport(LXInstance* report, CrosstabCalc* calc, LXInstance* source, bool templateGroup) {
    std::vector<std::u16string> rowKeys = CrosstabListTexts(calc->rowKeys_);
    std::vector<std::u16string> values = CrosstabListTexts(calc->values_);
    std::vector<std::u16string> columnKeys = CrosstabListTexts(calc->columnKeys_);
    // The description's order is the grid's: row keys, value columns each
    // with its subtotals, grand totals.
    std::vector<GridEntry> grid;
    std::vector<CrosstabDescColumn> desc = BuildCrosstabDescription(*calc, rowKeys, values, source);
    // Walks the description while c counts the entries without a compute, keeping c in step with
    // the calc's columns. For a row key, a value, a subtotal and a value, with firstValueColumn 1,
    // the grid gets null, columns[1], null and columns[2].
    for (size_t i = 0, c = 0; i < desc.size(); ++i) {
        const CrosstabColumn* column = nullptr;
        if (desc[i].compute.empty()) {
            if (c < calc->columnCount && c >= calc->firstValueColumn) column = calc->columns[c];
            ++c;
        }
        grid.push_back({desc[i].name, column});
    }
    Apply(report, CrosstabSparseText(*calc) + CrosstabSortText(*calc));
    // A report generated dynamic is dynamic already (then the request is
    // refused and changes nothing).
    Apply(report, templateGroup ? std::u16string(u" lorvantine.crosstab.dynamic = yes")
                                : CrosstabHeaderDataText(*calc));
    if (templateGroup) {
        SetDynamicHeaderTexts(report, *calc);
    } else {
        ParseCrosstabHeaderData(report, *calc);
    }
    // The grid is copied in, not moved, because the clean-up below still needs it.
    HeaderTexts headers(report, *calc, grid);
    AddHeaderTexts(headers, *calc, columnKeys, values, templateGroup);
    // The column headings stand in the last band: one for the names, one per key, and one more
    // when several values need their own. Two keys with one value give 3, and with three values 4.
    CleanUpLastHeaderBand(report, grid, calc->columnKeyCount + 1 + (values.size() > 1 ? 1 : 0));
}

std::u16string CrosstabReportSource(CrosstabCalc* calc, LXInstance* source, bool dynamic, std::u16string* why,
                                   const CrosstabAppearance* look) {
    std::vector<std::u16string> rowKeys = CrosstabListTexts(calc->rowKeys_);
    std::vector<std::u16string> values = CrosstabListTexts(calc->values_);
    // The entries' compute pointers refer to strings held here, so this vector must stay alive and
    // unchanged until the generator has run.
    std::vector<CrosstabDescColumn> columns = BuildCrosstabDescription(*calc, rowKeys, values, source);
    ResultSetDescription description;
    DescAttributeSet attributes;
    attributes.source = source;
    description.attributes = &attributes;
    for (const CrosstabDescColumn& c : columns) {
        ResultSetDescEntry e;
        e.dbName = c.name;
        e.type = c.type;
        e.length = c.length;
        e.heading = c.heading.c_str();
        e.decimals = c.decimals;
        // A null compute marks a real result column; the totals carry an expression.
        e.compute = c.compute.empty() ? nullptr : c.compute.c_str();
        description.entries.push_back(e);
    }
    // Runs after the defaults are filled in and before generation, so the kept look can override
    // them.
    if (look != nullptr) look->Apply(*calc, &attributes, &description.entries);
    CrosstabStyle style;
    style.columnKeys = calc->columnKeyCount;
    style.rowKeys = calc->rowKeyCount;
    style.values = calc->valueCount;
    style.dynamic = dynamic;
    style.units = source->units;
    style.columnsText = CrosstabText(calc->columnKeys_ != nullptr ? calc->columnKeys_->text : nullptr);
    style.rowsText = CrosstabText(calc->rowKeys_ != nullptr ? calc->rowKeys_->text : nullptr);
    style.valuesText = CrosstabText(calc->values_ != nullptr ? calc->values_->text : nullptr);
    // The new report's lists name the select's columns as the source does.
    style.sourceNames = CrosstabSourceNames(source);
    style.valueTexts = values;

    GenRequest request;
    request.description = &description;
    // The table is read without a check, so the source must have one. The calls from this file
    // come after BeginDefinition has made sure of it.
    request.source = RetrieveText(source->tableData);
    for (const CrosstabArgument& a : CrosstabArguments(source->tableData->arguments))
        request.arguments.push_back({a.name, uint8_t(a.type)});
    request.style = CrosstabStyleString(style);
    std::u16string text, error;
    if (!GenerateFromDesc(request, &text, &error)) {
        Say(why, error);
        return u"";
    }
    return text;
}

LXInstance* CrossTabDef(LXInstance* source, std::u16string* why) {
    if (source == nullptr) return nullptr;
    CrosstabDefinition* crosstab = nullptr;
    CrosstabCalc* calc = BeginDefinition(source, &crosstab, true, why);
    if (calc == nullptr) return nullptr;
    calc->dataValues = 1;
    LXDataBuffer* buffer = source->tableData->primaryBuffer;
    // Copies the row pointers, not the rows: the computation works on the buffer's own data.
    std::vector<ItemSlot*> rows(buffer->rows, buffer->rows + buffer->rowCount);
    LXInstance* report = nullptr;
    if (ComputeCrosstabCells(calc, rows.data(), int32_t(rows.size())) == 0) {
        report = GenerateCrosstabSyntax(calc, source, false, why);
    } else {
        Say(why, u"out of memory");
    }
    // Too many columns is not a failure: the report is returned and the reason is set as well.
    // Callers must therefore test the returned pointer, not whether a reason was stored.
    if (report != nullptr && calc->overflow != 0) {
        std::u16string text = MessageString(kMessageTooManyColumns);
        ShowDbErrorBox(source, text.c_str(), false);
        Say(why, text);
    }
    EndCrosstabCalc(calc);
    return report;
}

LXInstance* CrossTabDefDynamic(LXInstance* source, std::u16string* why) {
    if (source == nullptr) return nullptr;
    CrosstabDefinition* crosstab = nullptr;
    CrosstabCalc* calc = BeginDefinition(source, &crosstab, false, why);
    if (calc == nullptr) return nullptr;
    // Written to the source report's own crosstab object, so the setting remains after this call,
    // even when no report results.
    crosstab->dynamic = 1;
    LXInstance* report = nullptr;
    if (MakeCrosstabTemplateGroup(calc)) {
        report = GenerateCrosstabSyntax(calc, source, true, why);
    } else {
        Say(why, u"out of memory");
    }
    // Reached whether or not a report was made, so the calc is ended once on both paths.
    EndCrosstabCalc(calc);
    return report;
}
