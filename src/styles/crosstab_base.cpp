#include "styles/crosstab_base.h"

#include <unordered_map>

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

// The crosstab's own table while a regeneration runs with a base table
// current, by report (reports run on their own threads).
thread_local std::unordered_map<const LXInstance*, TableData*> tTargets;
std::unordered_map<const LXInstance*, TableData*>& RegenerationTargets() {
    return tTargets;
}

}  // namespace

TableData* CrosstabRegenerationTarget(const LXInstance* instance) {
    auto found = tTargets.find(instance);
    return found != tTargets.end() ? found->second : nullptr;
}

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
        // The crosstab's own table is where a crosstab root rebuilds its
        // rows; it is current again afterwards unless the regeneration made
        // a new one current (a dynamic crosstab replaces its table).
        TableData* own = instance->tableData;
        RegenerationTargets()[instance] = own;
        instance->tableData = base->table;
        instance->root->Regenerate();
        RegenerationTargets().erase(instance);
        if (!IsLiveInstance(instance)) return true;
        if (instance->tableData == base->table) instance->tableData = own;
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
