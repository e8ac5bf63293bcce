#include "styles/tree_activity.h"

#include "core/instance.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "objects/gob.h"
#include "styles/tree.h"

int IsObjectVisibleInRow(LXInstance* in, const GobDefinition* object, int32_t row) {
    if (in == nullptr || object == nullptr || row < 0 || in->Flag2(lxFlag2Printing)) return 0;
    LXTree* tree = in->root != nullptr ? in->root->tree : nullptr;
    if (tree == nullptr || tree->RowCount() == 0) return 0;
    // A detail object is active where every node above the row is open.
    if (object->band != nullptr && object->band == in->detailBand)
        return tree->IsShownAtLevel(row, tree->GetLevelCount()) != 0 ? 1 : 0;
    // A group header's object only on the row of the current node of that
    // group's level.
    const TreeLevelNode* current = tree->CurrentNode();
    if (current == nullptr || current->row != row) return 0;
    int32_t level = 0;
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next, ++level)
        if (g->header != nullptr && g->header == object->band) return current->level == level ? 1 : 0;
    return 0;
}
