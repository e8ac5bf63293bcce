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
#include "definition/band_definition.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "definition/lorvantine.h"
#include "definition/report_walk.h"
#include "definition/syntax_context.h"
#include "definition/table_element.h"
#include "objects/gob.h"
#include "expression/attr_expr.h"
#include "objects/compute.h"
#include "objects/gob_factory.h"
#include "platform/shr/pool.h"
#include "styles/crosstab_appearance.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_cleanup.h"
#include "styles/crosstab_compute.h"
#include "styles/crosstab_generate.h"
#include "styles/crosstab_texts.h"
#include "styles/grid_columns.h"

namespace {

// A context for Modify-side work and syntax writing on one report.
struct Context {
    SyntaxContext ctx{};
    explicit Context(LXInstance* instance, const char* name) {
        ctx.pool = instance->pool;
        ctx.owner = shPoolOwnerCreate(instance->pool, name);
        ctx.instance = instance;
    }
    ~Context() {
        if (ctx.owner != nullptr) shPoolOwnerDestroy(ctx.pool, ctx.owner);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    std::u16string Take() {
        std::u16string text = ctx.outText != nullptr ? std::u16string(ctx.outText, size_t(ctx.outLength)) : u"";
        ctx.outLength = 0;
        return text;
    }
};

int CollectObject(LXInstance*, GobDefinition* object, void* value) {
    if (object->kind != gobCrosstab) static_cast<std::vector<GobDefinition*>*>(value)->push_back(object);
    return 0;
}

std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

// The lower-case names of the table's columns.
std::vector<std::u16string> ColumnNames(const LXInstance* instance) {
    std::vector<std::u16string> names;
    const TableData* table = instance->tableData;
    for (int c = 1; table != nullptr && c < table->slotCount; ++c)
        if (table->columns[c].name != nullptr) names.push_back(Lower(table->columns[c].name));
    return names;
}

bool Contains(const std::vector<std::u16string>& names, const std::u16string& name) {
    for (const std::u16string& n : names)
        if (n == name) return true;
    return false;
}

// Whether an expression names a crosstab function or one of the columns.
bool UsesCrosstabCells(std::u16string_view text, const std::vector<std::u16string>& columns) {
    std::u16string lower = Lower(text);
    if (lower.find(u"crosstab") != std::u16string::npos) return true;
    auto word = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c >= 0x80;
    };
    for (size_t i = 0; i < lower.size();) {
        if (!word(lower[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < lower.size() && word(lower[i])) ++i;
        if (Contains(columns, lower.substr(start, i - start))) return true;
    }
    return false;
}

bool InHeaderBand(const LXInstance* instance, const GobDefinition* object) {
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next)
        if (b == object->band) return true;
    return false;
}

// Whether the rebuild makes the object again: the column objects, the
// computed fields over the crosstab's cells (crosstab functions, or the
// table's columns) and the "Grand Total" caption, the headings of those
// ("<name>_t") and the texts over the column groups ("obj_<n>" in a header
// band). Any other object of the report (a title, a line, a picture, a page
// number) is kept as it is.
bool RebuildMakesField(const GobDefinition* object, const std::vector<std::u16string>& columns) {
    if (object->kind == gobColumn) return true;
    if (object->kind != gobCompute) return false;
    const AttrExpr* e = static_cast<const ComputeDefinition*>(object)->expression;
    if (e == nullptr || e->text == nullptr) return true;
    return std::u16string_view(e->text) == u"\"Grand Total\"" || UsesCrosstabCells(e->text, columns);
}

bool RebuildMakesText(const LXInstance* instance, const GobDefinition* object,
                      const std::vector<std::u16string>& made) {
    std::u16string name = object->name != nullptr ? Lower(object->name) : u"";
    if (name.size() > 2 && name.ends_with(u"_t") && Contains(made, name.substr(0, name.size() - 2))) return true;
    if (!InHeaderBand(instance, object) || !name.starts_with(u"obj_") || name.size() == 4) return false;
    for (size_t i = 4; i < name.size(); ++i)
        if (name[i] < u'0' || name[i] > u'9') return false;
    return true;
}

// Create requests of the report's objects that the rebuild does not make.
bool KeptRequests(LXInstance* instance, std::vector<std::u16string>* requests) {
    Context writer(instance, "CrosstabKeptText");
    if (writer.ctx.owner == nullptr) return false;
    std::vector<std::u16string> made = ColumnNames(instance);
    std::vector<GobDefinition*> objects;
    ForEachBandObject(instance, &objects, CollectObject, 0);
    // A computed field over the made ones (a total of the grand totals) is
    // made too: repeated until no more fields are found.
    std::vector<GobDefinition*> kept = objects;
    for (bool found = true; found;) {
        found = false;
        for (size_t i = 0; i < kept.size();) {
            if (!RebuildMakesField(kept[i], made)) {
                ++i;
                continue;
            }
            if (kept[i]->name != nullptr) made.push_back(Lower(kept[i]->name));
            kept.erase(kept.begin() + ptrdiff_t(i));
            found = true;
        }
    }
    for (GobDefinition* object : kept) {
        if (object->kind == gobText && RebuildMakesText(instance, object, made)) continue;
        std::unique_ptr<LXGob> gob(NewGobForDefinition(instance, object));
        if (gob == nullptr) continue;
        gob->WriteSyntax(&writer.ctx);
        requests->push_back(u"create " + writer.Take());
    }
    return true;
}

bool Apply(LXInstance* instance, const std::u16string& request) {
    char16_t* error = ModifyInstance(instance, request.c_str());
    if (error == nullptr) return true;
    shPoolFree(instance->pool, error);
    return false;
}

// The generated report's table and objects as Modify requests.
bool ScratchRequests(LXInstance* scratch, std::vector<std::u16string>* requests) {
    Context writer(scratch, "CrosstabDynamicText");
    if (writer.ctx.owner == nullptr || scratch->root == nullptr || scratch->root->table == nullptr) return false;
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
    Services().destroyInstance(scratch);
    if (!written) return 1;
    // The objects added to the report by hand come back after the made ones
    // (one that no longer finds its band or name is left out).
    std::vector<std::u16string> kept;
    if (!KeptRequests(instance, &kept)) return 1;

    // Every object goes (the crosstab's definition stays), the table is
    // replaced, and the generated objects are made in the report.
    {
        Context cleanup(instance, "CrossTabCleanupDynamic");
        if (cleanup.ctx.owner == nullptr) return 1;
        CrossTabCleanupDynamic(instance->root, &cleanup.ctx);
    }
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
            if (!Apply(instance, request) && table) return 1;
            instance->presentationStyle = guard.style;
        }
    }
    for (const std::u16string& request : kept) Apply(instance, request);
    FinishCrosstabReport(instance, calc, instance, false);
    // The grid's columns are the new objects.
    FreeGridColumns(instance);
    RebuildGridColumns(instance, nullptr);
    instance->stateFlags &= ~uint32_t(lxStateCrosstabChanged);
    return 0;
}
