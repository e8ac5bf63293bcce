/*
 * A single process-wide callback slot: installing again replaces the earlier callback, and null
 * empties it.
 */
#include "styles/grid_header_select.h"

namespace {

GridHeaderSelect gSelect = nullptr;

}  // namespace

void SetGridHeaderSelect(GridHeaderSelect select) {
    gSelect = select;
}

void SelectGridColumnOfHeader(LXInstance* instance, GobDefinition* column) {
    if (gSelect != nullptr) gSelect(instance, column);
}
