// The run-time record of a graphic object (GobDefinition::runtime): made
// zeroed on demand and read by layout, painting and the crosstab code. The
// definition image does not carry it.
#pragma once

#include <cstdint>

struct shList;

struct GobRuntime {
    int32_t x;       // pixels, as last laid out
    int32_t y;
    int32_t width;
    int32_t height;
    uint32_t flags;  // owned by the code that lays the object out
    void* data;      // kind-specific run-time data
    // Sliding (paint/sliding.h): the objects that can push this one left
    // and up (lists in the report's pool; null until built) and the slide
    // group (only objects of the same group are neighbours). The slid x and
    // y are cached in x and y.
    shList* leftList;
    shList* aboveList;
    uint16_t slideGroup;
    // The object's cell in the table grid of a table-shaped text renderer
    // (web/table_renderer.h); null when the renderer does not include it.
    void* tableCell;
    // Label copies (styles/label_layout.h): the object the copy was made
    // from and its label's slot + 1 (the copy shows the data row slot rows
    // after its block's first row); null and 0 for any other object.
    struct GobDefinition* labelSource;
    int32_t labelSlot;
    // A column the run time keeps out of the tab order (data/tab_order.h):
    // the tab sequence it declared, which its syntax, Describe and the
    // definition image still give; 0 for any other object.
    int16_t declaredTabSequence;
};
