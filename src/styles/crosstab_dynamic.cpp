// The columns of a dynamic crosstab made again from the data after each
// calculation: the report's table and objects are replaced by those the
// generator writes for the calculated column groups (one group of value
// columns per distinct column-key combination, with subtotals and grand
// totals), the header data names the groups, and the cells then fill the
// rows as they fill a static crosstab's.
#include "styles/crosstab_dynamic.h"

#include <memory>
#include <string>
#include <vector>

#include "core/instance.h"
#include "core/instance_services.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "definition/header_bands.h"
#include "definition/lorvantine.h"
#include "definition/report_walk.h"
#include "definition/syntax_context.h"
#include "definition/table_element.h"
#include "objects/gob.h"
#include "objects/gob_factory.h"
#include "platform/shr/pool.h"
#include "styles/crosstab_appearance.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_cleanup.h"
#include "styles/crosstab_compute.h"
#include "styles/crosstab_generate.h"
#include "styles/crosstab_kept.h"
#include "styles/crosstab_texts.h"
#include "styles/crosstab_writer.h"
#include "styles/grid_columns.h"

namespace {

int CollectObject(LXInstance*, GobDefinition* object, void* value) {
    if (object->kind != gobCrosstab) static_cast<std::vector<GobDefinition*>*>(value)->push_back(object);
    return 0;
}

// The generated report's table and objects as Modify requests.
bool ScratchRequests(LXInstance* scratch, std::vector<std::u16string>* requests) {
    CrosstabSyntaxWriter writer(scratch, "CrosstabDynamicText");
    if (!writer.ok() || scratch->root == nullptr || scratch->root->table == nullptr) return false;
    scratch->root->table->WriteSyntax(&writer.ctx);
    requests->push_back(writer.Take());
    std::vector<GobDefinition*> objects;
    ForEachBandObject(scratch, &objects, CollectObject, 0);
    for (GobDefinition* object : objects) {
        std::unique_ptr<LXGob> gob(NewGobForDefinition(scratch, object));
        if (gob == nullptr) continue;
        gob->WriteSyntax(&writer.ctx);
        requests->push_back(u"create " + writer.Take());
    }
    return true;
}

}  // namespace

int BuildDynamicColumns(LXInstance* instance, CrosstabCalc* calc) {
    TableData* own = instance != nullptr ? instance->tableData : nullptr;
    if (own == nullptr || instance->root == nullptr) return 1;
    // The row keys are named as the definition names them (by their
    // expressions, which a Modify of the lists may have changed).
    if (!NameCrosstabRowKeyColumns(calc)) return 1;
    std::u16string why;
    // The new columns keep the look of the report's columns.
    CrosstabAppearance look(instance);
    std::u16string text = CrosstabReportSource(calc, instance, true, &why, &look);
    if (text.empty()) return 1;
    char16_t error[lxErrorTextCapacity] = {};
    LXInstance* scratch = lxCompile(text.c_str(), error, instance->hostContext, 0);
    if (scratch == nullptr) return 1;
    std::vector<std::u16string> requests;
    bool written = ScratchRequests(scratch, &requests);
    // The made objects stand in the made layout's header bands.
    const std::vector<HeaderBandShape> headerBands = HeaderBandShapes(scratch);
    Services().destroyInstance(scratch);
    if (!written) return 1;
    // The objects added to the report by hand come back after the made ones;
    // which column each stands over is read from a grid column list of the
    // objects as they are now.
    FreeGridColumns(instance);
    RebuildGridColumns(instance, nullptr);
    CrosstabKeptObjects kept;
    if (!kept.Read(instance, *calc)) return 1;

    // Every object goes (the crosstab's definition stays), the table is
    // replaced, and the generated objects are made in the report.
    {
        CrosstabSyntaxWriter cleanup(instance, "CrossTabCleanupDynamic");
        if (!cleanup.ok()) return 1;
        CrossTabCleanupDynamic(instance->root, &cleanup.ctx);
    }
    if (!AddHeaderBands(instance, headerBands)) return 1;
    {
        // A Modify from outside never creates a crosstab's column objects
        // (the crosstab makes them); the rebuild does, as the grid style
        // the crosstab is drawn in.
        struct StyleGuard {
            LXInstance* instance;
            int16_t style;
            ~StyleGuard() { instance->presentationStyle = style; }
        } guard{instance, instance->presentationStyle};
        for (const std::u16string& request : requests) {
            bool table = &request == &requests.front();
            if (!table) instance->presentationStyle = lxStyleGrid;
            if (!ApplyCrosstabRequest(instance, request) && table) return 1;
            instance->presentationStyle = guard.style;
        }
    }
    // The made objects over each column belong to it (the fields made again
    // between the columns move them aside with their headings).
    FreeGridColumns(instance);
    RebuildGridColumns(instance, nullptr);
    kept.Make(instance, *calc);
    FinishCrosstabReport(instance, calc, instance, false);
    // The grid's columns are the new objects; the texts of the groups go
    // over them where they stand, and then belong to them.
    FreeGridColumns(instance);
    RebuildGridColumns(instance, nullptr);
    if (kept.MakeGroupTexts(instance, *calc)) {
        FreeGridColumns(instance);
        RebuildGridColumns(instance, nullptr);
    }
    // The bands the layout no longer fills go (a band that holds an object
    // added by hand stays).
    RemoveEmptyHeaderBands(instance, int(headerBands.size()));
    instance->stateFlags &= ~uint32_t(lxStateCrosstabChanged);
    return 0;
}
