// The data entry pattern: every host entry that reaches a report's data
// validates the report, switches to the report that owns the data, runs one
// worker, lets the views that share the data catch up and returns a small
// signed code.
//
// Every entry arms the instance's recovery (its depth counts the running
// entries): a notification whose handler destroys the report throws
// LXReportDestroyed, and the entry answers -1 without touching the report
// again. Nothing thrown leaves an entry.
#pragma once

#include <cstdint>
#include <type_traits>

struct LXInstance;

// Entry result codes.
enum : int {
    lxOk = 1,
    lxNothing = 0,
    lxBadRow = -1,  // also: the report was destroyed during the call
    lxBadColumn = -2,
    lxNoCurrentItem = -3,
    lxNoObject = -4,
    lxBadInstance = -5,
    lxNullValue = -6,
    lxBadExpression = -7,
    lxCancelled = -9,
    lxWrongStyle = -13,
    lxNoGuardInstance = -14,
    lxOutOfRange = -15,
};

// Arms an instance's recovery for the length of an entry or a window
// message: a notification whose host destroys the report throws
// LXReportDestroyed past it. Disarming reads the record only while the
// registry says it still lives, so a report that went away is never touched.
class RecoveryArm {
public:
    explicit RecoveryArm(LXInstance* instance);
    ~RecoveryArm();
    RecoveryArm(const RecoveryArm&) = delete;
    RecoveryArm& operator=(const RecoveryArm&) = delete;

private:
    LXInstance* instance_;
    bool armed_ = false;
};

// Yields the instance an entry works on: the report that owns the data when
// following shares, and the report itself otherwise. A nested child report
// is activated for parent row 0 for the length of the guard (null when it
// is busy for another parent row) and released at its end.
class NestedContextGuard {
public:
    NestedContextGuard(LXInstance* instance, bool followShare);
    ~NestedContextGuard();
    NestedContextGuard(const NestedContextGuard&) = delete;
    NestedContextGuard& operator=(const NestedContextGuard&) = delete;

    LXInstance* Instance() const { return target_; }
    // kind 1: rows were added or removed; 0: reordered.
    void NotifyRowChange(int kind);
    void NotifyReset();
    void SyncNested();

private:
    LXInstance* target_;
    bool activated_ = false;
};

// After-steps of an entry.
enum : unsigned {
    entryAfterRowsChanged = 0x1,  // NotifyRowChange(1)
    entryAfterReordered = 0x2,    // NotifyRowChange(0)
    entryAfterReset = 0x4,        // NotifyReset
    entryAfterSyncNested = 0x8,   // SyncNested
};

struct EntryOptions {
    bool followShare = false;     // entries that change rows
    bool crosstabApplies = true;  // false: the crosstab style answers crosstabCode
    int crosstabCode = 0;
    int noInstanceCode = lxBadInstance;
    unsigned after = 0;
};

using EntryWorker = int (*)(LXInstance* target, void* context);

// Runs one entry. Returns the worker's result, the entry's codes for a bad
// instance or style, or -1 when the report was destroyed during the call
// (or anything else was thrown).
int RunDataEntry(LXInstance* instance, const EntryOptions& options, EntryWorker worker, void* context);

// The same with any callable int(LXInstance*).
template <class F>
int RunDataEntry(LXInstance* instance, const EntryOptions& options, F&& worker) {
    using Fn = std::remove_reference_t<F>;
    return RunDataEntry(
        instance, options, [](LXInstance* target, void* context) { return (*static_cast<Fn*>(context))(target); },
        const_cast<void*>(static_cast<const void*>(&worker)));
}

// Throws LXReportDestroyed unless the report is still valid; inside an
// entry this ends the entry with -1.
void VerifyInstanceAlive(LXInstance* instance);
