#include "data/entry.h"

#include <optional>

#include "data/data_services.h"
#include "data/nested_context.h"
#include "data/share_data.h"
#include "data/table_data.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/recovery.h"
#include "platform/shr/pool.h"

RecoveryArm::RecoveryArm(LXInstance* instance) : instance_(instance) {
    if (instance_->recovery == nullptr) {
        instance_->recovery =
            static_cast<LXRecoveryFrame*>(shPoolAllocZero(instance_->pool, sizeof(LXRecoveryFrame)));
    }
    if (instance_->recovery != nullptr) {
        ++instance_->recovery->depth;
        armed_ = true;
    }
}

RecoveryArm::~RecoveryArm() {
    if (armed_ && IsLiveInstance(instance_) && instance_->recovery != nullptr) {
        --instance_->recovery->depth;
    }
}

namespace {

NestedDataHooks gNestedHooks{};

// A child of a report object: flagged and linked to its parent.
bool IsNestedChildInstance(const LXInstance* instance) {
    return instance != nullptr && instance->Flag3(lxFlag3NestedInstance) && instance->nestedContext != nullptr &&
           instance->nestedContext->link != nullptr;
}

}  // namespace

void InstallNestedDataHooks(const NestedDataHooks& hooks) {
    gNestedHooks = hooks;
}

const NestedDataHooks& NestedHooks() {
    return gNestedHooks;
}

NestedContextGuard::NestedContextGuard(LXInstance* instance, bool followShare) : target_(instance) {
    if (followShare && instance != nullptr && instance->tableData != nullptr &&
        instance->tableData->shareOwner != nullptr) {
        target_ = instance->tableData->shareOwner;
    }
    // A nested child works on the data of parent row 0 (the one row of a
    // composite report), held for the length of the entry; busy for another
    // row, the entry finds no instance.
    if (IsNestedChildInstance(target_) && gNestedHooks.activate != nullptr) {
        target_ = gNestedHooks.activate(target_);
        activated_ = target_ != nullptr;
    }
}

NestedContextGuard::~NestedContextGuard() {
    if (activated_ && gNestedHooks.release != nullptr) gNestedHooks.release(target_);
}

// The reports that show the resolved report's rows follow its buffers.
void NestedContextGuard::NotifyRowChange(int keepPosition) {
    if (HasSharers(target_)) ResyncSharedViews(target_, keepPosition != 0);
}

void NestedContextGuard::NotifyReset() {
    if (HasSharers(target_)) SyncSharedBuffers(target_);
}

void NestedContextGuard::SyncNested() {
    if (activated_ && gNestedHooks.writeBack != nullptr) gNestedHooks.writeBack(target_);
}

int RunDataEntry(LXInstance* instance, const EntryOptions& options, EntryWorker worker, void* context) {
    if (!IsInstanceValid(instance, nullptr)) {
        return options.noInstanceCode;
    }
    if (!options.crosstabApplies && instance->presentationStyle == lxStyleCrosstab) {
        return options.crosstabCode;
    }
    try {
        RecoveryArm arm(instance);
        NestedContextGuard guard(instance, options.followShare);
        LXInstance* target = guard.Instance();
        if (target == nullptr || !IsInstanceValid(target, nullptr)) {
            return options.noInstanceCode;
        }
        // The report that owns the data raises its own notifications: it is
        // armed as well.
        std::optional<RecoveryArm> armTarget;
        if (target != instance) {
            armTarget.emplace(target);
        }
        int result = worker(target, context);
        if (options.after & entryAfterRowsChanged) guard.NotifyRowChange(1);
        if (options.after & entryAfterReordered) guard.NotifyRowChange(0);
        if (options.after & entryAfterReset) guard.NotifyReset();
        if (options.after & entryAfterSyncNested) guard.SyncNested();
        return result;
    } catch (const LXReportDestroyed&) {
        return lxResultReportDestroyed;
    } catch (...) {
        return lxResultReportDestroyed;
    }
}

void VerifyInstanceAlive(LXInstance* instance) {
    if (!IsInstanceValid(instance, nullptr)) {
        throw LXReportDestroyed();
    }
}
