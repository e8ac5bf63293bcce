// The table's queries about shared data: a report may show the rows of
// another report (its share-data owner).
#include "data/table_data.h"
#include "definition/table_element.h"
#include "core/instance.h"

bool LXTable::IsSharingData() const {
    return instance != nullptr && instance->tableData != nullptr && instance->tableData->shareOwner != nullptr;
}

LXLorvantine* LXTable::GetSharedDataSource() const {
    return IsSharingData() ? instance->tableData->shareOwner->root : nullptr;
}
