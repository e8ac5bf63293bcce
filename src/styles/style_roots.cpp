// The crosstab root's own operations. The crosstab generation belongs to
// the presentation styles; until it exists the operations do nothing and
// answer 0 (the crosstab calculation and its column matching are in
// crosstab_calculate.cpp; the label root's operations in label_layout.cpp).
#include "definition/lorvantine.h"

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
