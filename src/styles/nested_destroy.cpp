// The end of nested children (an object's, when its dataobject changes or
// it is deleted; every one of a report's, at its end), the answers the
// data layer's entry guard gets for a composite report's child, and the
// parent row's items a child's criteria refer to.
#include "core/instance.h"
#include "core/instance_services.h"
#include "data/buffer.h"
#include "data/column_props.h"
#include "data/items.h"
#include "data/nested_context.h"
#include "data/table_data.h"
#include "objects/report_gob.h"
#include "platform/shr/pool.h"
#include "styles/nested_child.h"

namespace {

// True when the instance is the child or lies below it.
bool IsWithin(LXInstance* instance, LXInstance* child) {
    for (LXInstance* in = instance; in != nullptr;) {
        if (in == child) return true;
        in = IsNestedChildReport(in) ? NestingLinkOf(in)->parent : nullptr;
    }
    return false;
}

// Destroys the child and every child made below it, and takes them off the
// root's list.
void DestroyChildTree(LXInstance* root, LXInstance* child) {
    NestingLink* rootLink = NestingLinkOf(root);
    if (rootLink == nullptr) return;
    for (;;) {
        // Deepest first: the list holds the newest first, and a child is
        // always made after its parent.
        NestedChildNode** at = nullptr;
        for (NestedChildNode** p = &rootLink->children; *p != nullptr; p = &(*p)->next) {
            if (IsWithin((*p)->child, child)) {
                at = p;
                break;
            }
        }
        if (at == nullptr) return;
        NestedChildNode* node = *at;
        *at = node->next;
        LXInstance* doomed = node->child;
        shPoolFree(root->pool, node);
        if (NestingLink* link = NestingLinkOf(doomed)) link->useCount = 0;
        Services().destroyInstance(doomed);
    }
}

}  // namespace

void DestroyNestedChildren(LXInstance* parent, ReportGobDefinition* object, bool removeRecords) {
    if (parent == nullptr || object == nullptr || parent->tableData == nullptr) return;
    LXInstance* root = NestedRootOf(parent);
    LXInstance* child = nullptr;
    int32_t rows = GetRowCount(parent->tableData, bufferPrimary);
    for (int32_t row = 0; row < rows; ++row) {
        NestedChildList* list = NestedListForRow(parent, object->band, row, false);
        int index0 = int(object->objectIndex) - 1;
        if (list == nullptr || index0 < 0 || index0 >= list->count || list->entries[index0] == nullptr) continue;
        NestedChildRecord* record = list->entries[index0];
        if (record->child != nullptr) child = record->child;
        if (removeRecords) {
            shPoolFree(parent->pool, record);
            for (int32_t i = index0; i + 1 < list->count; ++i) list->entries[i] = list->entries[i + 1];
            list->entries[--list->count] = nullptr;
        } else {
            int32_t parentRow = record->parentRow;
            *record = NestedChildRecord{};
            record->object = object;
            record->parentRow = parentRow;
            record->flags = nestedRecordNoRetrieve;
        }
    }
    // The rows of every record belong to the child: they go with it.
    if (child != nullptr) DestroyChildTree(root, child);
    object->owningRow = -1;
}

void DestroyAllNestedChildren(LXInstance* parent) {
    if (parent == nullptr || IsNestedChildReport(parent)) return;
    NestingLink* link = NestingLinkOf(parent);
    if (link == nullptr) return;
    while (link->children != nullptr) DestroyChildTree(parent, link->children->child);
}

namespace {

LXInstance* ActivateForRowZero(LXInstance* child) {
    NestingLink* link = NestingLinkOf(child);
    if (link == nullptr || link->parent == nullptr || link->object == nullptr) return nullptr;
    return ActivateNestedChild(link->parent, link->object, 0);
}

int ParentItemText(LXInstance* child, std::u16string_view name, std::u16string* text) {
    NestingLink* link = NestingLinkOf(child);
    LXInstance* parent = link != nullptr ? link->parent : nullptr;
    if (parent == nullptr || parent->tableData == nullptr) return -1;
    // The row being made, else the row the child was last activated for.
    int32_t row = parent->nestedContext != nullptr ? parent->nestedContext->currentNestedRow : -1;
    if (row < 0) row = link->row;
    if (row < 0 || row >= GetRowCount(parent->tableData, bufferPrimary)) return -1;
    std::u16string column(name);
    int number = GetColumnNumberOfName(parent, column.c_str());
    if (number < 1 || number >= parent->tableData->slotCount) return -1;
    int isNull = 0;
    if (IsItemNull(parent, bufferPrimary, row + 1, number, 0, &isNull) != 0) return -1;
    if (isNull != 0) return 0;
    char16_t* value = nullptr;
    int32_t length = 0;
    if (GetItemString(parent, bufferPrimary, row + 1, number, &value, 0, 0, &length, parent->pool, nullptr) != 0 ||
        value == nullptr)
        return -1;
    text->assign(value);
    shPoolFree(parent->pool, value);
    return 1;
}

}  // namespace

void InstallNestedDataServices() {
    NestedDataHooks hooks{};
    hooks.activate = ActivateForRowZero;
    hooks.release = ReleaseNestedInstance;
    hooks.writeBack = WriteBackNestedData;
    hooks.destroyAll = DestroyAllNestedChildren;
    hooks.parentItemText = ParentItemText;
    InstallNestedDataHooks(hooks);
}
