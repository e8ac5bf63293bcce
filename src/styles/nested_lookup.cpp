/*
 * Turns an object name and a 1-based row into a nested child: it finds the object in the root's
 * name table, retrieves when the row's record has no child, then activates and releases the child.
 */
#include "styles/nested_lookup.h"

#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "objects/gob.h"
#include "objects/report_gob.h"
#include "platform/shr/hash.h"
#include "platform/shr/text16.h"
#include "styles/nested_child.h"

LXInstance* NestedChildByName(LXInstance* parent, const char16_t* name, int32_t row) {
    if (parent == nullptr || name == nullptr || name[0] == 0 || parent->root == nullptr ||
        parent->root->objectNames == nullptr || parent->tableData == nullptr)
        return nullptr;
    auto* gob = static_cast<LXGob*>(shHashFind(parent->root->objectNames, text16::ToLower(name)));
    GobDefinition* definition = gob != nullptr ? gob->definition : nullptr;
    // The cast below is unchecked, so only this kind test makes it valid.
    if (definition == nullptr || definition->kind != gobReport) return nullptr;
    auto* object = static_cast<ReportGobDefinition*>(definition);
    if (row < 1 || row > GetRowCount(parent->tableData, bufferPrimary)) return nullptr;
    // Records count rows from 0: with 5 rows, 1 to 5 become 0 to 4.
    const int32_t row0 = row - 1;
    NestedChildRecord* record = NestedRecordOf(parent, object, row0);
    if (record == nullptr || record->child == nullptr) {
        // Retrieving can notify the owner, so the parent must prove still live before it is used
        // again.
        if (RetrieveNestedChild(parent, object, row0, true) != 1 || !IsLiveInstance(parent)) return nullptr;
    }
    LXInstance* child = ActivateNestedChild(parent, object, row0);
    if (child != nullptr) ReleaseNestedInstance(child);
    return child;
}
