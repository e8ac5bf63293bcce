// The label and crosstab roots' own operations. Their layouts and the
// crosstab generation belong to the presentation styles; until those exist
// the operations do nothing and answer 0 (the crosstab calculation and its
// column matching are in crosstab_calculate.cpp).
#include "definition/lorvantine.h"

void LXLabelLX::BuildLabelLayout() {}
void LXLabelLX::DrawLabelSheet(intptr_t, intptr_t) {}
void LXLabelLX::LabelSlot18() {}

void LXCrosstabLX::Regenerate() {}
void LXCrosstabLX::BuildFromBuffer() {}
int LXCrosstabLX::ExpandValueExpr(intptr_t, intptr_t) {
    return 0;
}
void LXCrosstabLX::SaveAsData(intptr_t, intptr_t) {}
int LXCrosstabLX::GetSourceColumns() {
    return 0;
}
void LXCrosstabLX::ModifyCrosstabGob(intptr_t, intptr_t, intptr_t) {}
