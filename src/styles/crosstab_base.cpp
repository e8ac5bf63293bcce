#include "styles/crosstab_base.h"

#include "definition/lorvantine.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/keyword.h"
#include "platform/shr/pool.h"

namespace {

void DeleteBaseFile(LXInstance* instance, CrosstabBaseRecord* base) {
    if (base->tempFileName != nullptr) {
        DeleteTempFile(base->tempFileName);
        shPoolFree(instance->pool, base->tempFileName);
        base->tempFileName = nullptr;
    }
}

}  // namespace

bool KeepCrosstabBase(LXInstance* instance, TableData* table, char16_t* tempFileName) {
    if (instance == nullptr) {
        return false;
    }
    ReleaseCrosstabBase(instance);
    auto* base = static_cast<CrosstabBaseRecord*>(shPoolAllocZero(instance->pool, sizeof(CrosstabBaseRecord)));
    if (base == nullptr) {
        if (tempFileName != nullptr) {
            DeleteTempFile(tempFileName);
            shPoolFree(instance->pool, tempFileName);
        }
        return false;
    }
    base->table = table;
    base->tempFileName = tempFileName;
    instance->crosstabBase = base;
    return true;
}

bool RegenerateFromCrosstabBase(LXInstance* instance) {
    CrosstabBaseRecord* base = instance != nullptr ? instance->crosstabBase : nullptr;
    if (base == nullptr) {
        return false;
    }
    // The record is taken first: the regeneration runs once even when it
    // keeps a new base record.
    instance->crosstabBase = nullptr;
    DeleteBaseFile(instance, base);
    if (instance->root != nullptr) {
        // The report's own table record is current again however the
        // regeneration ends (unless it ended the report).
        struct CurrentTable {
            LXInstance* instance;
            TableData* own;
            ~CurrentTable() {
                if (IsLiveInstance(instance)) instance->tableData = own;
            }
        } current{instance, instance->tableData};
        instance->tableData = base->table;
        instance->root->Regenerate();
    }
    shPoolFree(instance->pool, base);
    return true;
}

void ReleaseCrosstabBase(LXInstance* instance) {
    CrosstabBaseRecord* base = instance != nullptr ? instance->crosstabBase : nullptr;
    if (base == nullptr) {
        return;
    }
    instance->crosstabBase = nullptr;
    DeleteBaseFile(instance, base);
    shPoolFree(instance->pool, base);
}
