/*
 * Finds computed fields whose expression texts name each other in a circle and words the message
 * about it. FieldsOnCycles gathers the named fields of the bands, links them by the words in their
 * texts, and keeps those that lead back to themselves. Its two callers differ in the text they
 * supply through TextOf: one looks at the values still deferred during a compile, the other at a
 * report in which one field's expression is replaced. The check works on text, so it needs no
 * compiled expression tree.
 */
#include "definition/compute_cycles.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/instance.h"
#include "definition/attr_values.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "objects/compute.h"
#include "platform/shr/list.h"
#include "platform/shr/text16.h"

namespace {

struct Field {
    std::u16string name;
    // Borrowed from the expression, which must outlive the check.
    const char16_t* text;
    int32_t line;
    int32_t column;
    // Positions in the vector that FieldsOnCycles fills. They mean nothing in the copied and
    // sorted result, where only the name and the source position are used.
    std::vector<size_t> names;  // the fields its text names
};

// Other characters split words, so "a-b" and "a.b" each give "a" and "b". A digit may start a
// word, so a plain number is a word too and matters only if a field bears that name.
bool IsNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$' || c == u'#' || c == u'%' || c > 0x7F;
}

// The words of an expression text outside its quoted strings, lower-cased.
std::vector<std::u16string> WordsOf(const char16_t* text) {
    std::vector<std::u16string> words;
    for (const char16_t* p = text; p != nullptr && *p;) {
        if (*p == u'"' || *p == u'\'') {
            // A tilde takes the next character with it, so the inner quote in "a~"b" does not end
            // the string. The look at p[1] keeps a tilde at the very end from jumping past the
            // terminator.
            const char16_t quote = *p++;
            while (*p && *p != quote) p += (*p == u'~' && p[1]) ? 2 : 1;
            // A string left open stops at the terminator, where there is no closing quote to step
            // over.
            if (*p) ++p;
        } else if (IsNameChar(*p)) {
            const char16_t* start = p;
            while (*p && IsNameChar(*p)) ++p;
            words.push_back(text16::ToLower(std::u16string(start, size_t(p - start))));
        } else {
            ++p;
        }
    }
    return words;
}

// The text a field's expression stands for in the check; null leaves the
// field out.
using TextOf = std::function<const char16_t*(const ComputeDefinition*, int32_t* line, int32_t* column)>;

void CollectBand(const BandDefinition* band, const TextOf& textOf, std::vector<Field>* fields) {
    for (const GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next) {
        // A field without a name cannot be named by another, so it cannot be part of a cycle.
        if (r->kind != gobCompute || r->name == nullptr) continue;
        int32_t line = 0, column = 0;
        const char16_t* text = textOf(static_cast<const ComputeDefinition*>(r), &line, &column);
        if (text == nullptr) continue;
        // The links stay empty for now, since a text may name a field from a band not yet visited.
        fields->push_back(Field{r->name, text, line, column, {}});
    }
}

// True when field i reaches itself through the names.
bool OnCycle(const std::vector<Field>& fields, size_t i) {
    std::vector<char> seen(fields.size(), 0);
    // The walk starts from the names in the field's text and not from the field itself, so meeting
    // i later proves a way back. With a naming b, b naming c and c naming b, the fields b and c
    // are on a cycle, but a is not.
    std::vector<size_t> todo(fields[i].names);
    while (!todo.empty()) {
        size_t f = todo.back();
        todo.pop_back();
        if (f == i) return true;
        // Without this mark, a cycle that does not contain i would be walked forever.
        if (seen[f]) continue;
        seen[f] = 1;
        todo.insert(todo.end(), fields[f].names.begin(), fields[f].names.end());
    }
    return false;
}

// The fields of every band, in the order the report walks them, that name
// each other in a cycle.
std::vector<Field> FieldsOnCycles(const LXInstance* instance, const TextOf& textOf) {
    std::vector<Field> fields;
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) CollectBand(b, textOf, &fields);
    for (const BandDefinition* b : {instance->detailBand, instance->footerBand, instance->summaryBand,
                                    instance->backgroundBand, instance->foregroundBand}) {
        CollectBand(b, textOf, &fields);
    }
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        CollectBand(g->header, textOf, &fields);
        CollectBand(g->trailer, textOf, &fields);
    }
    std::unordered_map<std::u16string, size_t> byName;
    // Names are compared in lower case, as the words are. With duplicate names the first field
    // collected keeps the entry.
    for (size_t i = 0; i < fields.size(); ++i) byName.emplace(text16::ToLower(fields[i].name), i);
    for (Field& field : fields) {
        for (const std::u16string& word : WordsOf(field.text)) {
            auto it = byName.find(word);
            // A field named twice in one text is entered twice, which does no harm because OnCycle
            // marks what it has visited.
            if (it != byName.end()) field.names.push_back(it->second);
        }
    }
    std::vector<Field> cycle;
    for (size_t i = 0; i < fields.size(); ++i)
        if (OnCycle(fields, i)) cycle.push_back(fields[i]);
    return cycle;
}

std::u16string CycleText(const std::vector<Field>& cycle) {
    std::u16string names;
    // For fields a and b the list reads "a, b", in the order of the vector passed in.
    for (const Field& f : cycle) names += (names.empty() ? u"" : u", ") + f.name;
    return u"computed fields refer to each other in a cycle: " + names + u".";
}

}  // namespace

bool RefuseComputedFieldCycles(SyntaxContext* ctx) {
    // An error already recorded is left to stand, and without deferred values there is nothing to
    // check.
    if (ctx->deferred == nullptr || shListCount(ctx->deferred) == 0 || ctx->HasError()) return false;
    std::unordered_map<const AttrExpr*, const DeferredValue*> left;
    // The list keeps its own position for shListNext, so no other walk of the same list may run
    // inside this loop.
    for (void* item = shListFirst(ctx->deferred); item != nullptr; item = shListNext(ctx->deferred)) {
        const auto* entry = static_cast<const DeferredValue*>(item);
        // Keyed by the holder's address, which is how the lookup below recognizes a field whose
        // expression is still waiting.
        left.emplace(entry->holder, entry);
    }
    // Only the fields still waiting for their expression: the others were
    // compiled, so nothing they name waits for them.
    std::vector<Field> cycle =
        FieldsOnCycles(ctx->instance, [&](const ComputeDefinition* r, int32_t* line, int32_t* column) {
            auto it = left.find(r->expression);
            if (it == left.end() || it->first->text == nullptr) return static_cast<const char16_t*>(nullptr);
            *line = it->second->line;
            *column = it->second->column;
            return static_cast<const char16_t*>(it->first->text);
        });
    if (cycle.empty()) return false;
    // The earliest field in the source comes first, as its position is the one reported.
    std::stable_sort(cycle.begin(), cycle.end(), [](const Field& a, const Field& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    // A field without a recorded position has 0 here and is reported at 1.
    const int32_t line = std::max(cycle[0].line, 1);
    const int32_t column = std::max(cycle[0].column, 1);
    std::u16string text = u"Line " + text16::FromUtf8(std::to_string(line)) + u"  Column " +
                          text16::FromUtf8(std::to_string(column)) + u": " + CycleText(cycle);
    // A long list of names is cut so that the text and its terminator fit the context's buffer.
    size_t n = std::min(text.size(), size_t(lxFirstErrorCapacity - 1));
    text.copy(ctx->firstError, n);
    ctx->firstError[n] = 0;
    ctx->errorLine = line;
    ctx->errorColumn = column;
    return true;
}

// Answers whether the report would hold a cycle if the field had this expression, without changing
// the field. The result is empty when there is none; a cycle elsewhere in the report is named as
// well.
std::u16string ComputedFieldCycle(const LXInstance* instance, const ComputeDefinition* field, const AttrExpr* expression) {
    if (instance == nullptr) return std::u16string();
    std::vector<Field> cycle = FieldsOnCycles(instance, [&](const ComputeDefinition* r, int32_t*, int32_t*) {
        const AttrExpr* e = r == field ? expression : r->expression;
        return e != nullptr ? static_cast<const char16_t*>(e->text) : nullptr;
    });
    return cycle.empty() ? std::u16string() : CycleText(cycle);
}
