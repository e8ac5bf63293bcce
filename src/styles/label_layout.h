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

// The labels of a block across and down. A block is the sheet's
// (label.columns x label.rows) unless a printed or previewed page holds
// fewer: it then holds as many as fit whole on the page, and its band ends
// just below its last label (the label's outline included) within the
// page, so that a block is a page.
struct LabelGrid {
    int32_t columns = 1;
    int32_t rows = 1;
};
LabelGrid LabelBlockGrid(const LXInstance* instance);
// How the block is fitted to a page: the columns and rows it holds and
// its band's height (report units), 0 for the sheet's.
struct LabelFit {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t height = 0;
    bool operator==(const LabelFit&) const = default;
};
LabelFit CurrentLabelFit(const LXInstance* instance);
// The fit for a page whose room is width x height pixels at the report's
// present resolution: as many whole labels as the room holds, at least one
// each way (0 where the sheet's block fits as it is).
LabelFit LabelFitForPage(const LXInstance* instance, int32_t width, int32_t height);
// Fits the blocks of a label report so; the label copies are made again
// when that changes the block. Another style's report is left as it is.
void ApplyLabelFit(LXInstance* instance, LabelFit fit);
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
