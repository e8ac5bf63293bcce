// ModifyState: what a Modify request records for its entry to act on once
// the attribute has been changed (re-stacking bands, re-measuring heights,
// rebuilding a crosstab), and the outer instance of a crosstab's definition.
#pragma once

#include <cstdint>
#include <vector>

struct LXInstance;
struct GobDefinition;

enum : uint32_t {
    lxModifyLayoutChanged = 0x01,        // bands must be re-stacked
    lxModifyLabelLayout = 0x02,
    lxModifyGridColumns = 0x04,
    lxModifyAggregates = 0x08,
    lxModifyRegenerateCrosstab = 0x10,
    lxModifyCrosstabDefinition = 0x20,   // reset after each request
    lxModifyStop = 0x40,
    lxModifyHeightsChanged = 0x80,
    // The grid column list after the request: widths laid out again,
    // columns taken again in the order of their x, or the list rebuilt.
    lxModifyGridWidths = 0x100,
    lxModifyGridOrder = 0x200,
    lxModifyGridRebuild = 0x400,
};

struct ModifyState {
    uint32_t flags;
    LXInstance* outer;  // the displayed crosstab instance, or null
    std::vector<GobDefinition*> editorsChanged;  // column objects whose edit style changed
};

struct SyntaxContext;

// Sets a flag of the context's Modify state, when it has one.
void NoteModify(SyntaxContext* ctx, uint32_t flag);
// Notes a column object whose in-place editor is to be made anew for its
// changed edit style once the request has run.
void NoteEditorChanged(SyntaxContext* ctx, GobDefinition* column);
