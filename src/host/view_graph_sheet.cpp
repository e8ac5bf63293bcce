/*
 * Finds the named graph under a screen point and opens the property sheet on a graph's live chart
 * model. The two steps share only the graph's name: the hit test hands it out, and the sheet looks
 * the object up again by it. Redraw then repaints the report window when the sheet calls back with
 * the instance.
 */
#include "host/view_graph_sheet.h"

#include "core/instance.h"
#include "definition/report_walk.h"
#include "graph/graph_chart.h"
#include "graph/graph_property_sheet.h"
#include "objects/graph.h"
#include "paint/hit_test.h"
#include "platform/shr/text16.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

// Returning 1 marks the match that the band walk hands back; unnamed graphs are passed over, and
// the comparison is case-sensitive.
int NamedGraph(LXInstance*, GobDefinition* object, void* value) {
    const auto* name = static_cast<const std::u16string*>(value);
    return object->name != nullptr && *name == object->name ? 1 : 0;
}

void Redraw(GraphModel*, void* user) {
    auto* instance = static_cast<LXInstance*>(user);
    if (instance->window != nullptr) InvalidateRect(instance->window, nullptr, TRUE);
}

}  // namespace

bool GraphUnderPoint(LXInstance* instance, POINT at, std::u16string* name) {
    if (instance == nullptr || instance->window == nullptr) return false;
    // Converts the by-value copy to client coordinates, which the hit test is given; the caller's
    // point stays as it was.
    ScreenToClient(instance->window, &at);
    ObjectHit hit;
    if (HitTestObjectAtPoint(instance, at.x, at.y, &hit) != hitObject || hit.object == nullptr) return false;
    // The object's type is compared in the low byte of kind alone, so higher bits do not matter.
    if ((hit.object->kind & 0xFF) != gobGraph || hit.object->name == nullptr) return false;
    *name = hit.object->name;
    return true;
}

bool ShowGraphProperties(LXInstance* instance, const std::u16string& name, std::string* why) {
    auto* object = static_cast<GraphDefinition*>(
        ForEachBandObject(instance, const_cast<std::u16string*>(&name), NamedGraph, gobGraph));
    if (object == nullptr) {
        *why = "the report has no graph '" + text16::ToUtf8(name) + "'";
        return false;
    }
    // A graph of the rows shown, or of a group, is built anew whenever it is
    // drawn: a sheet would edit a chart the next drawing throws away.
    if (object->range != 0 || instance->Flag3(lxFlag3NestedInstance)) {
        *why = "the graph '" + text16::ToUtf8(name) + "' is built anew for the rows it shows; its properties cannot be set";
        return false;
    }
    // A missing chart, an empty first slot and a graph of another class all end as null here, so
    // one test below covers them.
    auto* chart = object->chartCount > 0 && object->charts != nullptr && object->charts[0] != nullptr
                      ? dynamic_cast<EngineChart*>(object->charts[0]->graph)
                      : nullptr;
    if (chart == nullptr || chart->model() == nullptr) {
        *why = "the graph '" + text16::ToUtf8(name) + "' is not drawn yet";
        return false;
    }
    HWND owner = instance->window != nullptr ? GetAncestor(instance->window, GA_ROOT) : nullptr;
    // Only a negative result counts as failure.
    if (GraphShowPropertySheet(owner, chart->model(), graphPageGraph, Redraw, instance) < 0) {
        *why = "the graph's settings could not be copied";
        return false;
    }
    return true;
}
