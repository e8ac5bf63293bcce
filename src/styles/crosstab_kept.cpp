#include "styles/crosstab_kept.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/band_definition.h"
#include "definition/report_walk.h"
#include "expression/attr_expr.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_factory.h"
#include "objects/text.h"
#include "styles/crosstab_appearance.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_writer.h"
#include "styles/grid_columns.h"

namespace {

// Stand-ins written into a value-group field's create request, replaced by
// each copy's own name, expression and place.
constexpr char16_t kName[] = u"lvkeptfieldname";
constexpr char16_t kExpression[] = u"lvkeptfieldexpression";
constexpr char16_t kX[] = u"lvkeptfieldx";
constexpr char16_t kWidth[] = u"lvkeptfieldwidth";
constexpr char16_t kText[] = u"lvkeptfieldtext";

std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool AllDigits(std::u16string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), Digit);
}

int32_t Number(std::u16string_view text) {
    int32_t n = 0;
    size_t i = 0;
    bool negative = !text.empty() && text[0] == u'-';
    if (negative) ++i;
    for (; i < text.size() && Digit(text[i]); ++i) n = n * 10 + (text[i] - u'0');
    return negative ? -n : n;
}

// The totals the generator writes: "sum(amount for all )",
// "sum(amount for group 1)" and "region + \" Total\"" over a column.
bool GeneratedTotal(std::u16string_view text, const std::set<std::u16string>& columns) {
    std::u16string t = Lower(text);
    const std::u16string total = u" + \" total\"";
    if (t.size() > total.size() && t.ends_with(total)) return columns.count(t.substr(0, t.size() - total.size())) > 0;
    for (std::u16string f : {u"sum(", u"max(", u"min(", u"avg("}) {
        if (!t.starts_with(f)) continue;
        std::u16string rest = t.substr(f.size());
        size_t space = rest.find(u' ');
        if (space == std::u16string::npos || columns.count(rest.substr(0, space)) == 0) return false;
        std::u16string tail = rest.substr(space);
        if (tail == u" for all )") return true;
        const std::u16string group = u" for group ";
        return tail.starts_with(group) && tail.ends_with(u")") &&
               AllDigits(std::u16string_view(tail).substr(group.size(), tail.size() - group.size() - 1));
    }
    return false;
}

// The names the generator gives its totals: "grand_sum_amount",
// "sum_amount_1", "comp3".
bool GeneratedTotalName(const std::u16string& name) {
    if (name.starts_with(u"comp") && AllDigits(std::u16string_view(name).substr(4))) return true;
    for (std::u16string f : {u"grand_", u"sum_", u"max_", u"min_", u"avg_", u"count_"})
        if (name.starts_with(f)) return true;
    return false;
}

// A column's key text at a level (1 the innermost) as the crosstab
// functions compare it: with more than two keys, the texts from the
// outermost down to that level.
std::optional<std::u16string> ColumnKeyText(const ColumnDesc& column, int level) {
    const int n = column.crosstabHeaderCount;
    if (column.crosstabHeaders == nullptr || level < 1 || level > n) return std::nullopt;
    std::u16string text;
    for (int i = n <= 2 ? n - level : 0; i <= n - level; ++i)
        if (column.crosstabHeaders[i] != nullptr) text += column.crosstabHeaders[i];
    return text;
}

bool InHeaderBand(const LXInstance* instance, const GobDefinition* object) {
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next)
        if (b == object->band) return true;
    return false;
}

// The headings the rebuild makes ("<name>_t" of a made column or field) and
// the texts over the column groups ("obj_<n>" in a header band).
bool MadeText(const LXInstance* instance, const GobDefinition* object, const std::set<std::u16string>& made) {
    std::u16string name = object->name != nullptr ? Lower(object->name) : u"";
    if (name.size() > 2 && name.ends_with(u"_t") && made.count(name.substr(0, name.size() - 2)) > 0) return true;
    return InHeaderBand(instance, object) && name.starts_with(u"obj_") && AllDigits(std::u16string_view(name).substr(4));
}

int CollectObject(LXInstance*, GobDefinition* object, void* value) {
    if (object->kind != gobCrosstab) static_cast<std::vector<GobDefinition*>*>(value)->push_back(object);
    return 0;
}

// The columns of the report's value groups: row keys first, then groups of
// the same number of values.
struct ValueLayout {
    int rowKeys = 0;
    int values = 1;
    // The group (from 0) and value (from 0) of a column, or -1 for a row key
    // or a column outside the table.
    std::pair<int, int> Of(int column, int columns) const {
        if (column <= rowKeys || column > columns) return {-1, -1};
        return {(column - rowKeys - 1) / values, (column - rowKeys - 1) % values};
    }
    int Column(int group, int value) const { return rowKeys + group * values + value + 1; }
};

ValueLayout OldLayout(const TableData* table, const CrosstabCalc& calc) {
    ValueLayout layout;
    int most = 0;
    for (int c = 1; c < table->slotCount; ++c) most = std::max<int>(most, table->columns[c].crosstabValue);
    if (most == 0) {
        // Not calculated yet: the counts of the lists in use.
        layout.rowKeys = calc.firstValueColumn;
        layout.values = std::max<int>(calc.valueCount, 1);
        return layout;
    }
    while (layout.rowKeys + 1 < table->slotCount && table->columns[layout.rowKeys + 1].crosstabValue == 0)
        ++layout.rowKeys;
    layout.values = most;
    return layout;
}

// The names of the report's columns and objects (lower case).
std::set<std::u16string> NamesInUse(LXInstance* instance) {
    std::set<std::u16string> names;
    const TableData* table = instance->tableData;
    for (int c = 1; table != nullptr && c < table->slotCount; ++c)
        if (table->columns[c].name != nullptr) names.insert(Lower(table->columns[c].name));
    std::vector<GobDefinition*> objects;
    ForEachBandObject(instance, &objects, CollectObject, 0);
    for (const GobDefinition* o : objects)
        if (o->name != nullptr) names.insert(Lower(o->name));
    return names;
}

// Swaps a text of the definition for a stand-in while the object writes
// itself.
struct TextSwap {
    char16_t** slot;
    char16_t* kept;
    TextSwap(char16_t** s, const char16_t* text) : slot(s), kept(*s) { *slot = const_cast<char16_t*>(text); }
    ~TextSwap() { *slot = kept; }
    TextSwap(const TextSwap&) = delete;
    TextSwap& operator=(const TextSwap&) = delete;
};

void ReplaceAll(std::u16string* text, const std::u16string& from, const std::u16string& to) {
    for (size_t at = text->find(from); at != std::u16string::npos; at = text->find(from, at + to.size()))
        text->replace(at, from.size(), to);
}

}  // namespace

bool CrosstabKeptObjects::Read(LXInstance* report, const CrosstabCalc& calc) {
    CrosstabSyntaxWriter writer(report, "CrosstabKeptText");
    const TableData* table = report->tableData;
    if (!writer.ok() || table == nullptr) return false;
    const int columns = table->slotCount - 1;
    const ValueLayout layout = OldLayout(table, calc);
    std::map<std::u16string, int> columnByName;
    std::set<std::u16string> made;
    for (int c = 1; c <= columns; ++c) {
        if (table->columns[c].name == nullptr) continue;
        columnByName[Lower(table->columns[c].name)] = c;
        made.insert(Lower(table->columns[c].name));
    }
    valueNames_.assign(size_t(layout.values), u"");
    valueNumbers_.assign(size_t(layout.values), 0);
    for (int v = 0; v < layout.values; ++v) {
        int c = layout.Column(0, v);
        if (c > columns) continue;
        valueNumbers_[size_t(v)] = c;
        if (table->columns[c].name != nullptr) valueNames_[size_t(v)] = Lower(table->columns[c].name);
    }

    std::vector<GobDefinition*> objects;
    ForEachBandObject(report, &objects, CollectObject, 0);
    // The column objects and the computed fields the rebuild makes: over the
    // crosstab's cells, the generator's totals and the "Grand Total" caption.
    std::vector<ComputeDefinition*> computes;
    std::vector<GobDefinition*> others;
    // The fields over one upper column group's cells (a crosstab function
    // with a level and a key): their level, the group whose key they name,
    // their text with the key as "@".
    struct Subtotal {
        int level;
        int group;
        std::u16string text;
    };
    std::map<const ComputeDefinition*, Subtotal> subtotals;
    for (GobDefinition* object : objects) {
        if (object->kind == gobColumn) continue;
        if (object->kind != gobCompute) {
            others.push_back(object);
            continue;
        }
        auto* compute = static_cast<ComputeDefinition*>(object);
        const AttrExpr* e = compute->expression;
        bool byRebuild = e == nullptr || e->text == nullptr || std::u16string_view(e->text) == u"\"Grand Total\"" ||
                         GeneratedTotal(e->text, made);
        CrosstabGroupCall call;
        if (!byRebuild && CrosstabFunctionCall(e->text, &call)) {
            // The generator's totals go; a field made by hand over the
            // crosstab's cells stays (a total once, one over a column group
            // per group).
            byRebuild = object->name == nullptr || GeneratedTotalName(Lower(object->name));
            if (!byRebuild && call.level > 0 && call.keyStart != std::u16string::npos) {
                Subtotal subtotal{call.level, -1, e->text};
                const std::u16string key(std::u16string_view(e->text).substr(call.keyStart + 1,
                                                                             call.keyEnd - call.keyStart - 2));
                if (key.starts_with(u"@")) {
                    subtotal.group = 0;
                } else {
                    // Expanded by an earlier rebuild: the group whose key it
                    // names.
                    for (int g = 0; layout.Column(g, layout.values - 1) <= columns && subtotal.group < 0; ++g) {
                        auto text = ColumnKeyText(table->columns[layout.Column(g, layout.values - 1)], call.level);
                        if (text && CrosstabExpressionText(*text) == key) subtotal.group = g;
                    }
                }
                subtotal.text.replace(call.keyStart, call.keyEnd - call.keyStart, u"\"@\"");
                if (subtotal.group >= 0) subtotals[compute] = subtotal;
            }
        }
        if (!byRebuild) {
            computes.push_back(compute);
        } else if (object->name != nullptr) {
            made.insert(Lower(object->name));
        }
    }

    // The column groups each field's values come from, through the fields
    // it names.
    std::map<std::u16string, size_t> computeByName;
    for (size_t i = 0; i < computes.size(); ++i)
        if (computes[i]->name != nullptr) computeByName[Lower(computes[i]->name)] = i;
    auto column = [&](const std::u16string& ref) {
        if (ref[0] == u'#') return Number(std::u16string_view(ref).substr(1));
        auto found = columnByName.find(ref);
        return found != columnByName.end() ? found->second : 0;
    };
    std::vector<std::set<int>> groups(computes.size());
    std::vector<int> state(computes.size(), 0);  // 1 being read, 2 read
    std::function<void(size_t)> read = [&](size_t i) {
        if (state[i] != 0) return;
        state[i] = 1;
        RewriteCrosstabRefs(computes[i]->expression->text, [&](const std::u16string& ref) -> std::optional<std::u16string> {
            auto [g, v] = layout.Of(column(ref), columns);
            if (g >= 0) groups[i].insert(g);
            auto field = computeByName.find(ref);
            if (g < 0 && field != computeByName.end()) {
                read(field->second);
                groups[i].insert(groups[field->second].begin(), groups[field->second].end());
            }
            return std::nullopt;
        });
        state[i] = 2;
    };
    for (size_t i = 0; i < computes.size(); ++i) read(i);
    for (size_t i = 0; i < computes.size(); ++i)
        if (auto found = subtotals.find(computes[i]); found != subtotals.end()) groups[i] = {found->second.group};
    auto textOf = [&](size_t i) -> std::u16string {
        auto found = subtotals.find(computes[i]);
        return found != subtotals.end() ? found->second.text : std::u16string(computes[i]->expression->text);
    };
    // A field's text with its value references by value number and its
    // references to other value-group fields alike: the copies of one field
    // read the same.
    auto canonical = [&](size_t i) {
        return RewriteCrosstabRefs(textOf(i), [&](const std::u16string& ref) -> std::optional<std::u16string> {
            auto [g, v] = layout.Of(column(ref), columns);
            if (g >= 0) return u"\x01" + CrosstabNumber(v);
            auto field = computeByName.find(ref);
            if (field != computeByName.end() && !groups[field->second].empty()) return std::u16string(u"\x02");
            return std::nullopt;
        });
    };
    auto base = [](const GobDefinition* o) { return o->name != nullptr ? Lower(o->name) : std::u16string(u"obj"); };

    std::vector<size_t> firstGroup;
    // The fields a text can stand over: a first-group field, or an earlier
    // rebuild's copy of one (its group).
    std::map<const GobDefinition*, int16_t> fieldOf;
    std::map<const GobDefinition*, int> copyGroup;
    for (size_t i = 0; i < computes.size(); ++i)
        if (groups[i] == std::set<int>{0}) firstGroup.push_back(i);
    std::vector<GobDefinition*> plain;
    for (size_t i = 0; i < computes.size(); ++i) {
        if (groups[i].size() == 1 && *groups[i].begin() > 0) {
            // An earlier rebuild's copy of a first-group field is made again.
            const std::u16string name = computes[i]->name != nullptr ? Lower(computes[i]->name) : u"";
            bool copy = std::any_of(firstGroup.begin(), firstGroup.end(), [&](size_t t) {
                const std::u16string stem = base(computes[t]) + u"_";
                return computes[t]->band == computes[i]->band && name.starts_with(stem) &&
                       AllDigits(std::u16string_view(name).substr(stem.size())) && canonical(t) == canonical(i);
            });
            if (copy) {
                copyGroup[computes[i]] = *groups[i].begin();
                continue;
            }
        }
        if (groups[i] != std::set<int>{0} || computes[i]->x == nullptr || computes[i]->width == nullptr) {
            plain.push_back(computes[i]);
            continue;
        }
        ComputeDefinition* c = computes[i];
        Field field;
        field.name = c->name != nullptr ? Lower(c->name) : u"";
        field.expression = textOf(i);
        if (auto found = subtotals.find(c); found != subtotals.end()) field.level = int16_t(found->second.level);
        field.x = c->x->text != nullptr ? Number(c->x->text) : 0;
        field.width = c->width->text != nullptr ? Number(c->width->text) : 0;
        if (c->band == report->detailBand) {
            field.place = Place::afterGroup;
        } else if (report->gridColumns != nullptr) {
            for (const GridColumnEntry& e : report->gridColumns->entries) {
                if (std::find(e.members.begin(), e.members.end(), c) == e.members.end()) continue;
                if (e.column->kind != gobColumn) break;
                auto [g, v] = layout.Of(static_cast<ColumnDefinition*>(e.column)->column, columns);
                if (g == 0) {
                    field.place = Place::underValue;
                    field.value = int16_t(v);
                }
                break;
            }
        }
        std::unique_ptr<LXGob> gob(NewGobForDefinition(report, c));
        if (gob == nullptr) continue;
        {
            TextSwap name(&c->name, kName), expression(&c->expression->text, kExpression), x(&c->x->text, kX),
                width(&c->width->text, kWidth);
            gob->WriteSyntax(&writer.ctx);
        }
        field.request = u"create " + writer.Take();
        fieldOf[c] = int16_t(fields_.size());
        fields_.push_back(std::move(field));
    }

    // The texts over the first group's value columns and fields are copied
    // per group; an earlier rebuild's copies are made again. A text of the
    // top header band stands over all groups: it is kept once.
    auto anchorOf = [&](const GobDefinition* object, int* group, int* value, int16_t* field) {
        *group = -1;
        if (report->gridColumns == nullptr) return;
        for (const GridColumnEntry& e : report->gridColumns->entries) {
            if (std::find(e.members.begin(), e.members.end(), object) == e.members.end()) continue;
            if (e.column->kind == gobColumn) {
                std::tie(*group, *value) = layout.Of(static_cast<ColumnDefinition*>(e.column)->column, columns);
            } else if (auto f = fieldOf.find(e.column); f != fieldOf.end()) {
                *group = 0;
                *field = f->second;
            } else if (auto c = copyGroup.find(e.column); c != copyGroup.end()) {
                *group = c->second;
            }
            return;
        }
    };
    auto oldX = [&](int column) { return Number(CrosstabPlainAnswer(report, u"#" + CrosstabNumber(column) + u".x")); };
    std::vector<GobDefinition*> later;
    std::vector<const BandDefinition*> textBands;
    for (GobDefinition* object : others) {
        if (object->kind != gobText) {
            plain.push_back(object);
            continue;
        }
        if (MadeText(report, object, made)) continue;
        auto* text = static_cast<TextDefinition*>(object);
        const bool header = InHeaderBand(report, object);
        int group = -1, value = -1;
        int16_t field = -1;
        anchorOf(object, &group, &value, &field);
        if (group > 0) later.push_back(object);
        if (group != 0 || (header && object->band->headerNumber == 0) || text->x == nullptr ||
            text->width == nullptr || text->text == nullptr || text->x->text == nullptr) {
            if (group <= 0) plain.push_back(object);
            continue;
        }
        Text copy;
        copy.name = object->name != nullptr ? Lower(object->name) : u"";
        copy.field = field;
        copy.value = int16_t(value);
        int32_t x = Number(text->x->text);
        copy.width = text->width->text != nullptr ? Number(text->width->text) : 0;
        if (field >= 0) {
            copy.offset = x - fields_[size_t(field)].x;
        } else {
            // In a key's header band: the group's key, over all its values.
            const int column = layout.Column(0, value);
            const int keys = table->columns[column].crosstabHeaderCount;
            const int band = object->band->headerNumber;
            if (header && band >= 1 && band <= keys) {
                copy.header = int16_t(band - 1);
                copy.value = 0;
                copy.offset = x - oldX(layout.Column(0, 0));
            } else {
                copy.offset = x - oldX(column);
            }
        }
        std::unique_ptr<LXGob> gob(NewGobForDefinition(report, object));
        if (gob == nullptr) continue;
        {
            TextSwap name(&object->name, kName), x(&text->x->text, kX), width(&text->width->text, kWidth);
            std::optional<TextSwap> words;
            if (copy.header >= 0) words.emplace(&text->text->text, kText);
            gob->WriteSyntax(&writer.ctx);
        }
        copy.request = u"create " + writer.Take();
        texts_.push_back(std::move(copy));
        textBands.push_back(object->band);
    }
    // A text over a later group named as a first-group text's copy is one.
    for (GobDefinition* object : later) {
        const std::u16string name = object->name != nullptr ? Lower(object->name) : u"";
        bool copy = false;
        for (size_t t = 0; t < texts_.size() && !copy; ++t) {
            const std::u16string stem = (texts_[t].name.empty() ? u"obj" : texts_[t].name) + u"_";
            copy = textBands[t] == object->band && name.starts_with(stem) &&
                   AllDigits(std::u16string_view(name).substr(stem.size()));
        }
        if (!copy) plain.push_back(object);
    }

    // The expressions given to the column objects: of the first group's
    // value columns (each group's columns get them), of the row keys (kept).
    valueExprs_.assign(size_t(layout.values), {});
    for (GobDefinition* object : objects) {
        if (object->kind != gobColumn) continue;
        const int column = static_cast<ColumnDefinition*>(object)->column;
        auto [g, v] = layout.Of(column, columns);
        if (g > 0 || (g < 0 && (column < 1 || column > layout.rowKeys))) continue;
        std::unique_ptr<LXGob> gob(NewGobForDefinition(report, object));
        if (gob == nullptr) continue;
        gob->WriteSyntax(&writer.ctx);
        std::vector<CrosstabExprAttribute> exprs = CrosstabExprAttributes(writer.Take());
        if (exprs.empty()) continue;
        if (g == 0) valueExprs_[size_t(v)] = std::move(exprs);
        else if (table->columns[column].name != nullptr)
            rowKeyExprs_.emplace_back(Lower(table->columns[column].name), std::move(exprs));
    }
    // In the report's order.
    std::stable_sort(plain.begin(), plain.end(), [&](GobDefinition* a, GobDefinition* b) {
        return std::find(objects.begin(), objects.end(), a) < std::find(objects.begin(), objects.end(), b);
    });
    for (GobDefinition* object : plain) {
        std::unique_ptr<LXGob> gob(NewGobForDefinition(report, object));
        if (gob == nullptr) continue;
        gob->WriteSyntax(&writer.ctx);
        plain_.push_back(u"create " + writer.Take());
    }
    return true;
}

namespace {

ValueLayout NewLayout(const CrosstabCalc& calc) {
    ValueLayout layout;
    layout.rowKeys = calc.firstValueColumn;
    layout.values = std::max<int>(calc.valueCount, 1);
    return layout;
}

int GroupCount(const TableData* table, const ValueLayout& layout) {
    return table != nullptr ? std::max(table->slotCount - 1 - layout.rowKeys, 0) / layout.values : 0;
}

// A number attribute of a column's object.
int32_t ColumnAt(LXInstance* report, int column, const char16_t* attribute) {
    return Number(CrosstabPlainAnswer(report, u"#" + CrosstabNumber(column) + u"." + attribute));
}

// The copies' names of an object, group by group: the first keeps the
// object's name, later ones take the group's number (or the next free one);
// an unnamed object's first copy stays unnamed, later ones are "obj_<n>".
std::vector<std::u16string> CopyNames(const std::u16string& own, int groups, std::set<std::u16string>* used) {
    std::vector<std::u16string> names;
    std::u16string name = own.empty() ? u"obj" : own;
    std::u16string stem = name.size() > 40 ? name.substr(0, 34) : name;
    for (int g = 0; g < groups; ++g) {
        std::u16string copy = name;
        for (int n = g; g > 0 || name.size() > 40 || used->count(copy) > 0; ++n) {
            if (g == 0 && own.empty()) break;
            copy = stem + u"_" + CrosstabNumber(n);
            if (used->count(copy) == 0) break;
        }
        if (g == 0 && own.empty()) copy.clear();
        else used->insert(copy);
        names.push_back(copy);
    }
    return names;
}

// A create request written with the stand-in name, given the copy's name
// (none: the name goes).
void PutName(std::u16string* request, const std::u16string& name) {
    const std::u16string from = u"name=" + std::u16string(kName) + u" ";
    ReplaceAll(request, from, name.empty() ? std::u16string() : u"name=" + name + u" ");
}

}  // namespace

std::optional<std::u16string> CrosstabKeptObjects::GroupRef(const std::u16string& ref, int g,
                                                            const LXInstance* report, const CrosstabCalc& calc,
                                                            bool* lost) const {
    const ValueLayout layout = NewLayout(calc);
    const TableData* table = report->tableData;
    for (size_t v = 0; v < valueNames_.size(); ++v) {
        bool named = ref == valueNames_[v] && !ref.empty();
        bool numbered = ref == u"#" + CrosstabNumber(valueNumbers_[v]);
        if (!named && !numbered) continue;
        if (int(v) >= layout.values) {
            if (lost != nullptr) *lost = true;
            return std::nullopt;
        }
        int c = layout.Column(g, int(v));
        if (numbered) return u"#" + CrosstabNumber(c);
        return table->columns[c].name != nullptr ? std::u16string(table->columns[c].name) : ref;
    }
    for (size_t o = 0; o < fields_.size(); ++o)
        if (!fields_[o].name.empty() && ref == fields_[o].name && size_t(g) < names_[o].size() &&
            !names_[o][size_t(g)].empty())
            return names_[o][size_t(g)];
    return std::nullopt;
}

void CrosstabKeptObjects::Make(LXInstance* report, const CrosstabCalc& calc) {
    std::vector<std::u16string> requests;
    const TableData* table = report->tableData;
    CrosstabSyntaxWriter writer(report, "CrosstabKeptCopies");
    const ValueLayout layout = NewLayout(calc);
    const int groups = GroupCount(table, layout);
    std::set<std::u16string> used = NamesInUse(report);
    names_.clear();
    // A field over an upper column group's cells is copied after the last
    // group of each such group, naming its key; the others after every
    // group.
    std::vector<std::vector<std::optional<std::u16string>>> keys;
    for (const Field& field : fields_) {
        std::vector<std::optional<std::u16string>> key(static_cast<size_t>(groups));
        int copies = 0;
        for (int g = 0; g < groups; ++g) {
            if (field.level == 0) {
                key[size_t(g)] = u"";
            } else {
                const int last = layout.rowKeys + (g + 1) * layout.values - 1;
                const CrosstabColumn* column = last < calc.columnCount ? calc.columns[last] : nullptr;
                const int n = calc.columnKeyCount;
                const CrosstabHeaderValue* h = CrosstabHeaderAt(column, n - field.level, n);
                if (h != nullptr && column->subtotalLevels >= field.level - 1)
                    key[size_t(g)] = std::u16string(
                        CrosstabText(h->joined != nullptr && h->joined[0] != u'\0' ? h->joined : h->text));
            }
            if (key[size_t(g)]) ++copies;
        }
        std::vector<std::u16string> made = CopyNames(field.name, copies, &used);
        // A field's first copy keeps even an empty name's "obj".
        if (field.name.empty() && !made.empty()) made[0] = u"obj";
        std::vector<std::u16string> names(static_cast<size_t>(groups));
        for (int g = 0, k = 0; g < groups; ++g)
            if (key[size_t(g)]) names[size_t(g)] = made[size_t(k++)];
        names_.push_back(std::move(names));
        keys.push_back(std::move(key));
    }
    // A field naming another is made after it: each round makes what it
    // can, until a round makes nothing.
    auto apply = [&](std::vector<std::u16string>* pending) {
        for (bool made = true; made && !pending->empty();) {
            made = false;
            std::vector<std::u16string> left;
            for (const std::u16string& request : *pending) {
                if (ApplyCrosstabRequest(report, request)) made = true;
                else left.push_back(request);
            }
            pending->swap(left);
        }
    };
    fieldX_.assign(fields_.size(), std::vector<int32_t>(size_t(groups), INT32_MIN));
    auto quoted = [&](const std::u16string& text) {
        WriteQuoted(&writer.ctx, text.c_str());
        return writer.Take();
    };
    // First the detail band's fields, which stand between the columns: the
    // columns then move aside for them, with what stands over and under
    // them; then the other fields where the columns now are.
    for (bool detail : {true, false}) {
        for (size_t f = 0; f < fields_.size() && table != nullptr && writer.ok(); ++f) {
            const Field& field = fields_[f];
            if ((field.place == Place::afterGroup) != detail) continue;
            for (int g = 0; g < groups; ++g) {
                if (!keys[f][size_t(g)]) continue;
                bool lost = false;
                std::u16string expression = RewriteCrosstabRefs(field.expression, [&](const std::u16string& ref) {
                    return GroupRef(ref, g, report, calc, &lost);
                });
                if (lost) break;  // its value is no longer calculated
                if (field.level > 0) expression = ExpandCrosstabAtReferences(expression, *keys[f][size_t(g)]);
                int32_t x = field.x, width = field.width;
                if (field.place == Place::afterGroup) {
                    int last = layout.Column(g, layout.values - 1);
                    x = ColumnAt(report, last, u"x") + ColumnAt(report, last, u"width") - 1;
                } else if (field.place == Place::underValue) {
                    if (field.value >= layout.values) break;
                    int c = layout.Column(g, field.value);
                    x = ColumnAt(report, c, u"x");
                    width = ColumnAt(report, c, u"width");
                } else {
                    x += ColumnAt(report, layout.Column(g, 0), u"x") - ColumnAt(report, layout.Column(0, 0), u"x");
                }
                fieldX_[f][size_t(g)] = x;
                std::u16string request = field.request;
                PutName(&request, names_[f][size_t(g)]);
                ReplaceAll(&request, quoted(kExpression), quoted(expression));
                ReplaceAll(&request, quoted(kX), quoted(CrosstabNumber(x)));
                ReplaceAll(&request, quoted(kWidth), quoted(CrosstabNumber(width)));
                requests.push_back(RetargetCrosstabSyntax(request, [&](const std::u16string& ref) {
                    return GroupRef(ref, g, report, calc, nullptr);
                }));
            }
        }
        if (detail) {
            apply(&requests);
            ResetGridColumns(report);
            requests.insert(requests.begin(), plain_.begin(), plain_.end());
        }
    }
    apply(&requests);
}

bool CrosstabKeptObjects::MakeGroupTexts(LXInstance* report, const CrosstabCalc& calc) const {
    const TableData* table = report->tableData;
    CrosstabSyntaxWriter writer(report, "CrosstabKeptTexts");
    if (table == nullptr || !writer.ok()) return false;
    const ValueLayout layout = NewLayout(calc);
    const int groups = GroupCount(table, layout);
    auto quoted = [&](const std::u16string& text) {
        WriteQuoted(&writer.ctx, text.c_str());
        return writer.Take();
    };
    // The column objects' expressions, naming their own group's columns and
    // fields.
    for (int g = 0; g < groups; ++g) {
        for (int v = 0; v < layout.values && size_t(v) < valueExprs_.size(); ++v) {
            const std::u16string object = u"#" + CrosstabNumber(layout.Column(g, v)) + u".";
            for (const CrosstabExprAttribute& a : valueExprs_[size_t(v)]) {
                bool lost = false;
                std::u16string value = RetargetCrosstabValue(a.value, [&](const std::u16string& ref) {
                    return GroupRef(ref, g, report, calc, &lost);
                });
                if (!lost) ApplyCrosstabRequest(report, object + a.attribute + u"=" + quoted(value));
            }
        }
    }
    for (int c = 1; c <= layout.rowKeys && c < table->slotCount; ++c) {
        if (table->columns[c].name == nullptr) continue;
        for (const auto& [name, exprs] : rowKeyExprs_) {
            if (name != Lower(table->columns[c].name)) continue;
            for (const CrosstabExprAttribute& a : exprs)
                ApplyCrosstabRequest(report, u"#" + CrosstabNumber(c) + u"." + a.attribute + u"=" + quoted(a.value));
        }
    }

    std::set<std::u16string> used = NamesInUse(report);
    // The group's key at a level (from the outermost), read from its first
    // value column.
    auto key = [&](int g, int level) -> std::optional<std::u16string> {
        const ColumnDesc& column = table->columns[layout.Column(g, 0)];
        if (column.crosstabHeaders == nullptr || level >= column.crosstabHeaderCount ||
            column.crosstabHeaders[level] == nullptr)
            return std::nullopt;
        return std::u16string(column.crosstabHeaders[level]);
    };
    bool made = false;
    for (const Text& text : texts_) {
        std::vector<std::u16string> names = CopyNames(text.name, groups, &used);
        for (int g = 0; g < groups; ++g) {
            int32_t x = 0, width = text.width;
            std::optional<std::u16string> words;
            if (text.field >= 0) {
                const std::vector<int32_t>& at = fieldX_[size_t(text.field)];
                if (size_t(g) >= at.size() || at[size_t(g)] == INT32_MIN) continue;  // no copy of the field
                // Where the copy stands now that the columns are laid out.
                const std::u16string& field = names_[size_t(text.field)][size_t(g)];
                std::u16string now = field != u"obj" ? CrosstabPlainAnswer(report, field + u".x") : u"";
                x = (now.empty() ? at[size_t(g)] : Number(now)) + text.offset;
            } else if (text.header >= 0) {
                // Once over the groups that share the key, spanning them.
                words = key(g, text.header);
                if (!words || (g > 0 && key(g - 1, text.header) == words)) continue;
                int last = g;
                while (last + 1 < groups && key(last + 1, text.header) == words) ++last;
                x = ColumnAt(report, layout.Column(g, 0), u"x") + text.offset;
                if (last > g || layout.values > 1) {
                    int end = layout.Column(last, layout.values - 1);
                    width = ColumnAt(report, end, u"x") + ColumnAt(report, end, u"width") - x;
                }
            } else {
                if (text.value >= layout.values) break;
                x = ColumnAt(report, layout.Column(g, text.value), u"x") + text.offset;
            }
            std::u16string request = text.request;
            PutName(&request, names[size_t(g)]);
            ReplaceAll(&request, quoted(kX), quoted(CrosstabNumber(x)));
            ReplaceAll(&request, quoted(kWidth), quoted(CrosstabNumber(width)));
            if (words) ReplaceAll(&request, quoted(kText), quoted(*words));
            made = ApplyCrosstabRequest(report, RetargetCrosstabSyntax(request, [&](const std::u16string& ref) {
                                            return GroupRef(ref, g, report, calc, nullptr);
                                        })) ||
                   made;
        }
    }
    return made;
}
