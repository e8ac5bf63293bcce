// The texts that name a page's controls and head its columns.
#include "web/control_labels.h"

#include <algorithm>
#include <climits>

#include "core/instance.h"
#include "definition/band_definition.h"
#include "definition/report_walk.h"
#include "objects/gob.h"
#include "objects/text.h"
#include "paint/report_geometry.h"
#include "web/object_presentation.h"
#include "web/web_eval.h"

namespace {

bool Tabular(const LXInstance* in) {
    const int p = in->presentationStyle;
    return p == lxStyleTabular || p == lxStyleGrid || p == lxStyleCrosstab || p == lxStyleGridTree;
}

// Whether an object of the detail band stands under the span.
bool OverDetail(LXInstance* in, int32_t left, int32_t right) {
    // The spans are half open, so touching edges do not overlap: a header from 0 to 100 does not
    // stand over an object that starts at 100.
    for (const GobDefinition* g = in->detailBand->firstGob; g != nullptr; g = g->next) {
        const int kind = g->kind & 0xFF;
        if (kind != gobColumn && kind != gobCompute && kind != gobText) continue;
        const int32_t x = ObjectX(in, g);
        if (x < right && left < x + ObjectWidth(in, g)) return true;
    }
    return false;
}

}  // namespace

std::vector<const GobDefinition*> WebColumnHeaders(LXInstance* in) {
    std::vector<const GobDefinition*> headers;
    if (in == nullptr || !Tabular(in) || in->headerBands == nullptr || in->detailBand == nullptr) return headers;
    // The first pass finds the largest y among the texts, the second collects the texts at exactly
    // that y. A text placed even one unit higher is not part of the line. Without any text the
    // second pass finds nothing either.
    int32_t lowest = INT32_MIN;
    for (const GobDefinition* g = in->headerBands->firstGob; g != nullptr; g = g->next)
        if ((g->kind & 0xFF) == gobText) lowest = std::max(lowest, ObjectY(in, g));
    for (const GobDefinition* g = in->headerBands->firstGob; g != nullptr; g = g->next) {
        if ((g->kind & 0xFF) != gobText || ObjectY(in, g) != lowest) continue;
        const int32_t x = ObjectX(in, g);
        if (OverDetail(in, x, x + ObjectWidth(in, g))) headers.push_back(g);
    }
    if (headers.size() < 2) headers.clear();
    return headers;
}

// The header that shares the most width with the object wins. For an object from 100 to 200, a
// header from 50 to 130 shares 30 and one from 130 to 260 shares 70, so the second is taken. On a
// tie the first stays, and a header that shares nothing is never chosen. The header list is built
// anew on each call.
const GobDefinition* WebColumnHeaderOf(LXInstance* in, const GobDefinition* object) {
    if (object == nullptr || in == nullptr || object->band != in->detailBand) return nullptr;
    const int32_t left = ObjectX(in, object), right = left + ObjectWidth(in, object);
    const GobDefinition* best = nullptr;
    int32_t bestShared = 0;
    for (const GobDefinition* h : WebColumnHeaders(in)) {
        const int32_t x = ObjectX(in, h);
        const int32_t shared = std::min(right, x + ObjectWidth(in, h)) - std::max(left, x);
        if (shared > bestShared) {
            best = h;
            bestShared = shared;
        }
    }
    return best;
}

namespace {

// The walk in ControlAccessibleName fills this in. The position and height are those of the
// labelled object, and gap means something only once before is set.
struct LabelSearch {
    const GobDefinition* column;
    int32_t x, y, height;
    const GobDefinition* named = nullptr;   // the text NAME_t
    const GobDefinition* before = nullptr;  // the nearest text before it on its line
    int32_t gap = 0;
};

// Whether a field (a column or computed field) of the object's band other
// than the object stands on its line (y to y + height) between left and
// right.
bool FieldBetween(LXInstance* in, const GobDefinition* object, int32_t left, int32_t right, int32_t y,
                  int32_t height) {
    if (object->band == nullptr) return false;
    for (const GobDefinition* g = object->band->firstGob; g != nullptr; g = g->next) {
        const int kind = g->kind & 0xFF;
        if (g == object || (kind != gobColumn && kind != gobCompute)) continue;
        const int32_t x = ObjectX(in, g), top = ObjectY(in, g);
        // A height of at least 1 lets an object without height still take part in the line test.
        const int32_t bottom = top + std::max<int32_t>(1, ObjectHeight(in, g, nullptr, 0, false));
        if (bottom <= y || top >= y + height) continue;
        // Only a field that lies wholly between the two edges counts; one that reaches past either
        // edge does not.
        if (x >= left && x + ObjectWidth(in, g) <= right) return true;
    }
    return false;
}

}  // namespace

std::u16string ControlAccessibleName(LXInstance* in, const GobDefinition* object) {
    const std::u16string own = object->name != nullptr ? object->name : u"";
    LabelSearch search{object, ObjectX(in, object), ObjectY(in, object),
                       std::max<int32_t>(1, ObjectHeight(in, object, nullptr, 0, false))};
    ForEachBandObject(
        in, &search,
        [](LXInstance* instance, GobDefinition* g, void* value) {
            auto* s = static_cast<LabelSearch*>(value);
            if ((g->kind & 0xFF) != gobText) return 0;
            const std::u16string_view name = g->name != nullptr ? g->name : u"";
            const std::u16string_view column = s->column->name != nullptr ? s->column->name : u"";
            // This test comes before the band test, so the text qty_t names the object qty from
            // whichever band the walk visits. An object without a name is excluded, as a text
            // called just _t would otherwise match it.
            if (!column.empty() && name.size() == column.size() + 2 && name.substr(0, column.size()) == column &&
                name.substr(column.size()) == u"_t") {
                s->named = g;
                return 1;
            }
            if (g->band != s->column->band) return 0;
            const int32_t right = ObjectX(instance, g) + ObjectWidth(instance, g);
            const int32_t y = ObjectY(instance, g);
            // The text must end at or before the object's left edge and share some height with it.
            // For an object at 300, texts ending at 120 and 280 leave gaps of 180 and 20, and the
            // second is kept.
            if (right > s->x || y + s->height <= s->y || y >= s->y + s->height) return 0;
            if (s->before == nullptr || s->x - right < s->gap) {
                s->before = g;
                s->gap = s->x - right;
            }
            return 0;
        },
        gobText);
    // Its own text first, then the header over its column, then the text
    // before it on its line when no other field stands between them.
    const GobDefinition* label = search.named != nullptr ? search.named : WebColumnHeaderOf(in, object);
    if (label == nullptr && search.before != nullptr &&
        !FieldBetween(in, object, ObjectX(in, search.before) + ObjectWidth(in, search.before), search.x, search.y,
                      search.height))
        label = search.before;
    // The casts hold because each of the three sources yields only objects of kind gobText. A new
    // source of labels must keep to that.
    const char16_t* said = label != nullptr && static_cast<const TextDefinition*>(label)->text != nullptr
                               ? EvalWebText(in, static_cast<const TextDefinition*>(label)->text)
                               : nullptr;
    std::u16string text = said != nullptr ? WebLabelText(said) : std::u16string();
    while (!text.empty() && (text.back() == u':' || text.back() == u' ')) text.pop_back();
    // A label with nothing left after trailing colons and spaces are removed counts as none, and
    // the object's own name is used. That name may itself be empty.
    return text.empty() ? own : text;
}

