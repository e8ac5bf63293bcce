#include "web/nested_library_needs.h"

#include "core/instance.h"
#include "data/buffer.h"
#include "objects/report_gob.h"
#include "styles/nested_child.h"
#include "web/web_gen_args.h"

namespace {

// The settings a child's own page is written with (those its client script
// depends on).
struct ChildPageSettings : LXWebGenArgs {
    explicit ChildPageSettings(LXInstance* child) {
        Build(child);
        // A page without script asks nothing of the library.
        if (generateJavaScript == 0) inputForm = clientEvents = clientScriptable = rowFocusIndicator = 0;
    }
};

// Nested reports rarely go deeper than a few levels; a report that nests
// itself is refused where children are made.
constexpr int kDeepest = 16;

void AddNeeds(LXInstance* parent, int32_t row, int depth, WebLibraryNeeds* needs) {
    if (parent == nullptr || parent->tableData == nullptr || depth > kDeepest) return;
    if (row < 0 || row >= GetRowCount(parent->tableData, bufferPrimary)) return;
    for (ReportGobDefinition* object : ReportObjectsOf(parent)) {
        if (RetrieveNestedChild(parent, object, row, true) == 0) continue;
        LXNestedReport activator(true);
        LXInstance* child = activator.Activate(parent, int(object->objectIndex) - 1, row, object->band, object);
        if (child == nullptr) continue;
        const ChildPageSettings settings(child);
        if (settings.generateJavaScript == 0) continue;
        needs->Add(settings);
        AddNeeds(child, 0, depth + 1, needs);
    }
}

}  // namespace

WebLibraryNeeds NestedReportsLibraryNeeds(LXInstance* parent, int32_t row) {
    WebLibraryNeeds needs;
    if (parent != nullptr && parent->Flag3(lxFlag3NestedReport)) AddNeeds(parent, row, 0, &needs);
    return needs;
}
