#include "definition/describe_entry.h"

#include <cstring>
#include <string_view>

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/crosstab_retrieve.h"
#include "data/group_compute.h"
#include "data/table_data.h"
#include "definition/describe_modify.h"
#include "definition/lorvantine.h"
#include "definition/modify_state.h"
#include "definition/report_relayout.h"
#include "definition/syntax_context.h"
#include "expression/expr_names.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "definition/band_definition.h"
#include "objects/gob.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "styles/grid_columns.h"
#include "styles/label_layout.h"

namespace {

// The context of one request text: its pool owner goes when it ends.
class RequestContext {
public:
    RequestContext(LXInstance* instance, const char16_t* request, const char* ownerName) {
        std::memset(&ctx, 0, sizeof ctx);
        ctx.pool = instance->pool;
        ctx.owner = shPoolOwnerCreate(instance->pool, ownerName);
        ctx.instance = instance;
        ctx.lexer = shLexerCreate(ctx.pool, ctx.owner, request != nullptr ? request : u"");
    }
    ~RequestContext() {
        if (ctx.owner != nullptr) shPoolOwnerDestroy(ctx.pool, ctx.owner);
    }
    RequestContext(const RequestContext&) = delete;
    RequestContext& operator=(const RequestContext&) = delete;

    bool ok() const { return ctx.owner != nullptr && ctx.lexer != nullptr; }
    // The output as a string of the pool (outliving the owner).
    char16_t* TakeOutput() const {
        return shPoolStrDup(ctx.pool, std::u16string_view(ctx.outText != nullptr ? ctx.outText : u"",
                                                          size_t(ctx.outText != nullptr ? ctx.outLength : 0)));
    }

    SyntaxContext ctx;
};

// The instance whose definitions answer: a crosstab's source instance
// unless the crosstab is static.
LXInstance* DescribedInstance(LXInstance* instance) {
    if (instance->presentationStyle == lxStyleCrosstab && instance->crosstabSource != nullptr &&
        !instance->Flag3(lxFlag3CrosstabStatic))
        return instance->crosstabSource;
    return instance;
}

}  // namespace

char16_t* DescribeInstanceEx(LXInstance* instance, const char16_t* request, int* status, GobDefinition** object,
                             int16_t* column) {
    if (instance == nullptr) return nullptr;
    LXInstance* target = DescribedInstance(instance);
    RequestContext context(target, request, "Get_Describe");
    if (!context.ok()) return nullptr;
    ModifyState outer{};
    if (target != instance) {
        // The displayed crosstab answers "evaluate" requests.
        outer.outer = instance;
        context.ctx.modify = &outer;
    }
    DescribeFound found;
    LabelSourcesShown sources(dynamic_cast<LXLabelLX*>(target->root));
    int result = target->root != nullptr ? ExecuteDescribe(target->root, &context.ctx, &found) : 0;
    if (status != nullptr) *status = result;
    if (object != nullptr) *object = found.object;
    if (column != nullptr) *column = found.column;
    return context.TakeOutput();
}

char16_t* DescribeInstance(LXInstance* instance, const char16_t* request) {
    return DescribeInstanceEx(instance, request, nullptr, nullptr, nullptr);
}

namespace {

// Whether the object is still one of the detail band's (a request may have
// destroyed it).
bool IsDetailObject(const LXInstance* instance, const GobDefinition* object) {
    for (const GobDefinition* g = instance->detailBand != nullptr ? instance->detailBand->firstGob : nullptr; g != nullptr;
         g = g->next)
        if (g == object) return true;
    return false;
}

}  // namespace

char16_t* ModifyInstance(LXInstance* instance, const char16_t* request) {
    if (instance == nullptr || instance->root == nullptr) return nullptr;
    int32_t firstVisible = instance->tableData != nullptr ? instance->tableData->firstVisibleRow : -1;
    bool wasRunning = instance->Flag2(lxFlag2ModifyRunning);
    instance->SetFlag2(lxFlag2ModifyRunning, true);
    char16_t* error = nullptr;
    uint32_t flags = 0;
    std::vector<GobDefinition*> editorsChanged;
    {
        RequestContext context(instance, request, "lxModify");
        if (!context.ok()) {
            instance->SetFlag2(lxFlag2ModifyRunning, wasRunning);
            return nullptr;
        }
        if (instance->exprNames == nullptr) BuildExprNameTable(instance);
        ModifyState state{};
        context.ctx.modify = &state;
        instance->SetFlag4(lxFlag4GobDestroyedInModify, false);
        if (ExecuteModify(instance->root, &context.ctx) != 0 && context.ctx.HasError())
            error = shPoolStrDup(instance->pool, context.ctx.firstError);
        flags = state.flags;
        editorsChanged.swap(state.editorsChanged);
    }
    instance->SetFlag2(lxFlag2ModifyRunning, wasRunning);
    // A crosstab whose lists changed calculates again from the source rows
    // of its last retrieve (new columns for the new lists).
    if ((flags & lxModifyRegenerateCrosstab) != 0 && RecalculateCrosstabFromSnapshot(instance))
        flags |= lxModifyGridColumns;
    // The run time catches up with what the requests changed: a column
    // whose edit style changed gets its in-place editor anew (one still in
    // the report: the request may have destroyed objects).
    for (GobDefinition* column : editorsChanged)
        if (IsDetailObject(instance, column)) CurrentReportWorkers().RecreateEditControl(instance, column);
    RecalcAggregates(instance);
    if (flags & lxModifyAggregates) RecalcAllAndRegroup(instance);
    // The label copies are made again from their changed sources (once the
    // layout stands: a report being compiled builds it at its set-up).
    auto* labels = dynamic_cast<LXLabelLX*>(instance->root);
    if ((flags & lxModifyLabelLayout) != 0 && labels != nullptr && labels->labels != nullptr) {
        labels->LabelSlot18();
        labels->BuildLabelLayout();
        flags |= lxModifyLayoutChanged;
    }
    // The grid columns follow what the requests did to them: a list that
    // lost or gained objects or columns is built anew, moved columns are
    // taken in x order again, new widths are laid out again.
    if (flags & lxModifyGridRebuild) {
        ResetGridColumns(instance);
    } else if (flags & lxModifyGridOrder) {
        ResortGridColumns(instance);
    } else if ((flags & lxModifyGridWidths) != 0 && instance->gridColumns != nullptr) {
        instance->gridColumns->Arrange(false);
    }
    if (flags & (lxModifyGridRebuild | lxModifyGridOrder | lxModifyGridWidths)) flags |= lxModifyGridColumns;
    if (flags & (lxModifyLayoutChanged | lxModifyHeightsChanged | lxModifyGridColumns)) {
        RelayoutReport(instance);
        // A table command replaces the table data (the old record is freed):
        // the first visible row goes back into the report's current one,
        // within its rows.
        TableData* now = instance->tableData;
        if (now != nullptr && firstVisible >= 0 && firstVisible < GetRowCount(now, bufferPrimary))
            now->firstVisibleRow = firstVisible;
    }
    return error;
}

bool ModifyKeepingSyntaxState(LXInstance* instance, const char16_t* request) {
    if (instance == nullptr) return false;
    int16_t modified = instance->syntaxModified;
    char16_t* error = ModifyInstance(instance, request);
    bool taken = error == nullptr;
    if (error != nullptr) shPoolFree(instance->pool, error);
    // A host may destroy the report from an event of the Modify.
    if (IsLiveInstance(instance)) instance->syntaxModified = modified;
    return taken;
}
