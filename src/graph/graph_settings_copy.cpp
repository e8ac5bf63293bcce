/*
 * Carries a chart's settings into another chart in three separate parts: the general settings, the
 * 3-D view, and one axis at a time. Texts and axes travel through records: the record is read from
 * the source, the height of self-sizing texts is put back into it, and only then is it set on the
 * target. Plain values are assigned directly. The target is marked dirty last, once its new values
 * are in place.
 */
#include "graph/graph_settings_copy.h"

#include <algorithm>

#include "graph/graph_axis.h"
#include "graph/graph_engine.h"
#include "graph/graph_functions.h"
#include "graph/graph_legend.h"
#include "graph/graph_model.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_types.h"
#include "graph/graph_value.h"

namespace {

// A failed read leaves the target's text as it was. The two ids differ where one source text feeds
// another slot, as the legend's text does for text 0.
void CopyText(GraphModel* target, const GraphModel* source, int from, int to) {
    GraphTextRecord record{};
    if (GraphGetTextAttributes(const_cast<GraphModel*>(source), from, &record) != 0) return;
    GraphKeepTextHeight(source->TextById(from), &record);
    GraphSetTextAttributes(target, to, record);
}

}  // namespace

int GraphCopySettings(GraphModel* target, const GraphModel* source) {
    target->rendered = 0;
    if (target->type != source->type) GraphSetType(target, source->type, false);
    target->spacing = source->spacing;
    target->overlap = source->overlap;
    CopyText(target, source, graphTextLegend, 0);
    CopyText(target, source, graphTextLegend, graphTextLegend);
    CopyText(target, source, graphTextPieLabels, graphTextPieLabels);
    if (target->legend != nullptr && source->legend != nullptr) target->legend->location = source->legend->location;
    // A missing title or label text becomes an empty string, so GraphSetTitle gets a string in
    // either case.
    const char16_t* title =
        source->title != nullptr && source->title->label().text() != nullptr ? source->title->label().text() : u"";
    GraphSetTitle(target, title);
    CopyText(target, source, graphTextTitle, graphTextTitle);
    if (target->seriesSort != source->seriesSort) GraphSetSeriesSort(target, source->seriesSort);
    if (source->categories != nullptr) GraphSetCategorySort(target, source->categories->sortOrder);
    target->rendered = 0;
    GraphMarkDirty(target);
    return 0;
}

int GraphCopy3DView(GraphModel* target, const GraphModel* source) {
    target->rendered = 0;
    target->elevation = int16_t(std::clamp<int>(source->elevation, -90, 90));
    target->rotation = int16_t(std::clamp<int>(source->rotation, -90, 90));
    target->perspective = int16_t(std::clamp<int>(source->perspective, 1, 100));
    GraphSetDepth(target, GraphGetDepth(source));
    GraphMarkDirty(target);
    return 0;
}

int GraphCopyAxisSettings(GraphModel* target, const GraphModel* source, int axis) {
    GraphAxis* to = target->Axis(axis);
    GraphAxis* from = source->Axis(axis);
    // Checked before the target is touched, so a bad id leaves its flags alone.
    if (to == nullptr || from == nullptr) return -1;
    target->rendered = 0;
    GraphAxisRecord record{};
    from->GetAttributes(&record);
    GraphKeepAxisTextHeights(from, &record);
    to->SetAttributes(record);
    GraphMarkDirty(target);
    return 0;
}

void GraphKeepTextHeight(const GraphText* text, GraphTextRecord* record) {
    // Other texts keep the height in the record, and a null text changes nothing.
    if (text != nullptr && record->autosize != 0) record->font.lfHeight = text->font().lfHeight;
}

void GraphKeepAxisTextHeights(const GraphAxis* axis, GraphAxisRecord* record) {
    GraphKeepTextHeight(axis->valueText, &record->valueText);
    GraphKeepTextHeight(axis->label != nullptr ? axis->label->text() : nullptr, &record->labelText);
}
