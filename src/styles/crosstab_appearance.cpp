/*
 * Carries the look of a crosstab's old columns over a rebuild of the report. The constructor asks
 * the old report for each column's attributes through Describe and keeps the answers as texts, so
 * it must run while the old columns still exist. Apply then points the new description's entries
 * at those records, by name for row keys and by value number for the rest. The entries borrow the
 * records, so the CrosstabAppearance must outlive every use of the description.
 */
#include "styles/crosstab_appearance.h"

#include "core/instance.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "platform/shr/pool.h"
#include "styles/crosstab_calc.h"

std::u16string CrosstabPlainAnswer(LXInstance* report, const std::u16string& request) {
    char16_t* text = DescribeInstance(report, request.c_str());
    std::u16string answer = text != nullptr ? text : u"";
    // The answer has been copied above, so the pool text can go back before any of the returns.
    if (text != nullptr) shPoolFree(report->pool, text);
    if (answer.empty() || answer[0] == u'!' || answer[0] == u'?' || answer[0] == u'"' || answer[0] == u'\'' ||
        answer.find(u'\n') != std::u16string::npos)
        return u"";
    return answer;
}

namespace {

// The plain answer, or for an attribute set by an expression its default
// (the rebuild gives the expression back afterwards).
std::u16string LookAnswer(LXInstance* report, const std::u16string& request) {
    std::u16string plain = CrosstabPlainAnswer(report, request);
    if (!plain.empty()) return plain;
    // An empty plain answer does not tell a refusal from a quoted expression, so the request is
    // made again and the raw text examined.
    char16_t* text = DescribeInstance(report, request.c_str());
    std::u16string answer = text != nullptr ? text : u"";
    if (text != nullptr) shPoolFree(report->pool, text);
    size_t tab = answer.find(u'\t');
    if (answer.size() < 3 || answer[0] != u'"' || tab == std::u16string::npos) return u"";
    // The default stands between the opening quote and the tab: in an answer that starts with "255
    // and a tab, the tab is at 4 and three characters from 1 give 255.
    std::u16string value = answer.substr(1, tab - 1);
    if (value.find_first_of(u"\"~\n") != std::u16string::npos) return u"";
    return value;
}

}  // namespace

const char16_t* CrosstabAppearance::Keep(std::u16string text) {
    if (text.empty()) return nullptr;
    // A deque leaves its elements in place when it grows at the end, so pointers handed out
    // earlier stay good. A vector could move short strings and leave the records dangling.
    texts_.push_back(std::move(text));
    return texts_.back().c_str();
}

CrosstabAppearance::CrosstabAppearance(LXInstance* report) {
    const TableData* table = report != nullptr ? report->tableData : nullptr;
    if (table == nullptr || report->root == nullptr) return;
    // Slot 0 is passed over; columns count from 1, as in the "#1." requests built below.
    for (int c = 1; c < table->slotCount; ++c) {
        const ColumnDesc& column = table->columns[c];
        if (column.name == nullptr || (column.flags & colFlagDeleted) != 0) continue;
        const std::u16string object = u"#" + CrosstabNumber(c) + u".";
        auto read = [&](const char16_t* attribute) { return Keep(LookAnswer(report, object + attribute)); };
        Column entry;
        entry.name = column.name;
        entry.value = column.crosstabValue;
        DescObjectAttributes& a = entry.look;
        a.y = read(u"y");
        a.height = read(u"height");
        a.width = read(u"width");
        a.format = read(u"format");
        a.font.face = read(u"font.face");
        a.font.height = read(u"font.height");
        a.font.weight = read(u"font.weight");
        a.font.italic = read(u"font.italic");
        a.font.underline = read(u"font.underline");
        a.font.charset = read(u"font.charset");
        a.font.pitch = read(u"font.pitch");
        a.font.family = read(u"font.family");
        a.border = read(u"border");
        a.alignment = read(u"alignment");
        a.color = read(u"color");
        a.backgroundMode = read(u"background.mode");
        a.backgroundColor = read(u"background.color");
        // A column without a column object keeps the generator's look.
        bool whole = a.y && a.height && a.width && a.font.face && a.font.height && a.font.weight && a.font.charset &&
                     a.font.pitch && a.font.family && a.border && a.alignment && a.color && a.backgroundMode &&
                     a.backgroundColor;
        // Format, italic and underline may be missing without costing the column its look; they
        // just stay null.
        if (!whole) continue;
        // This is the first column that was kept, which need not be column 1. Its heading is the
        // only one asked, so if that font is incomplete the headings keep their defaults.
        if (columns_.empty()) {
            // The first column's heading gives the headings' font.
            const std::u16string heading = std::u16string(column.name) + u"_t.";
            auto font = [&](const char16_t* attribute) { return Keep(CrosstabPlainAnswer(report, heading + attribute)); };
            headingFont_.face = font(u"font.face");
            headingFont_.height = font(u"font.height");
            headingFont_.weight = font(u"font.weight");
            headingFont_.italic = font(u"font.italic");
            headingFont_.underline = font(u"font.underline");
            headingFont_.charset = font(u"font.charset");
            headingFont_.pitch = font(u"font.pitch");
            headingFont_.family = font(u"font.family");
            hasHeadingFont_ = headingFont_.face && headingFont_.height && headingFont_.weight && headingFont_.charset &&
                              headingFont_.pitch && headingFont_.family;
        }
        columns_.push_back(std::move(entry));
    }
}

const DescObjectAttributes* CrosstabAppearance::FindRowKey(const std::u16string& name) const {
    for (const Column& c : columns_)
        if (c.value == 0 && c.name == name) return &c.look;
    return nullptr;
}

const DescObjectAttributes* CrosstabAppearance::FindValue(size_t value,
                                                          const std::vector<std::u16string>& rowKeys) const {
    bool numbered = false;
    for (const Column& c : columns_) {
        // The parameter counts from 0 and the stored number from 1, so value 0 finds the first
        // column numbered 1.
        if (c.value == int16_t(value + 1)) return &c.look;
        numbered = numbered || c.value > 0;
    }
    // One numbered column proves the report was calculated, so a value without a match is new and
    // must not borrow a look by position.
    if (numbered) return nullptr;
    // Not calculated yet: one group of values after the row keys.
    size_t n = 0;
    for (const Column& c : columns_) {
        bool rowKey = false;
        for (const std::u16string& k : rowKeys) rowKey = rowKey || k == c.name;
        if (rowKey) continue;
        // With old columns region, year and qty and the row key region, value 0 gives year and
        // value 1 gives qty.
        if (n++ == value) return &c.look;
    }
    return nullptr;
}

void CrosstabAppearance::Apply(const CrosstabCalc& calc, DescAttributeSet* set,
                               std::vector<ResultSetDescEntry>* entries) const {
    if (hasHeadingFont_) set->headingFont = &headingFont_;
    const size_t rowKeys = calc.firstValueColumn;
    // At least 1, since it divides in the remainder below.
    const size_t values = calc.valueCount > 0 ? calc.valueCount : 1;
    std::vector<std::u16string> rowKeyNames;
    size_t columns = 0;
    for (ResultSetDescEntry& e : *entries) {
        // Computed entries are not counted, so they do not shift the positions of the columns
        // after them.
        if (e.compute != nullptr) continue;
        size_t index = columns++;
        if (index < rowKeys) {
            rowKeyNames.push_back(e.dbName);
            e.attributes = FindRowKey(e.dbName);
            continue;
        }
        // With two row keys and two values, columns 2, 3, 4 and 5 get values 0, 1, 0 and 1. The
        // row keys come first, so their names are complete by now.
        e.attributes = FindValue((index - rowKeys) % values, rowKeyNames);
    }
}
