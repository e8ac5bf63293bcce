// The label style's layout (the label root's operations are in
// label_layout.cpp): where each label of a block lies, and the copy of a
// detail object for one label.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"

struct AttrExpr;
struct LXInstance;
struct GobDefinition;
class LXLabelLX;

// Where the label root draws the outlines of a block of labels
// (DrawLabelSheet's second argument points to one): the painter's device
// context, pane and update region (null: everything is drawn).
struct LabelSheetTarget {
    HDC dc = nullptr;
    int16_t pane = 0;
    HRGN updateRegion = nullptr;
};

// A label of a block: its column and row among the labels and its origin
// (report units) within the block. Slots are filled across each row first,
// or down each column first with label.topdown.
struct LabelSlot {
    int32_t column = 0;
    int32_t row = 0;
    int32_t x = 0;
    int32_t y = 0;
};
LabelSlot LabelSlotPlace(const LXInstance* instance, int32_t slot);
// Labels per block: columns x rows, at least 1.
int32_t LabelsPerBlock(const LXInstance* instance);
// Appends to the detail band the copy of a source object for a slot: its
// own positions moved to the label and cut at its edges, its visibility and
// data following the slot's row. Null when the band has no object.
GobDefinition* MakeLabelCopy(LXLabelLX* root, GobDefinition* source, int32_t slot);

// While it lives, the hidden source objects of a label report answer with
// their own visible values (the report's source text and Describe); a null
// root or another style's root does nothing.
class LabelSourcesShown {
public:
    explicit LabelSourcesShown(LXLabelLX* root);
    ~LabelSourcesShown();
    LabelSourcesShown(const LabelSourcesShown&) = delete;
    LabelSourcesShown& operator=(const LabelSourcesShown&) = delete;

private:
    struct Shown {
        GobDefinition* object;
        AttrExpr* hidden;
    };
    std::vector<Shown> shown_;
};
