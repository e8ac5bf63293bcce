#include "core/instance_children.h"

#include "core/instance.h"
#include "core/instance_registry.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Creation style of a report that is the child of another report.
constexpr uint32_t kChildReportStyle = 0x10;
// More parent links than any real chain has: a chain that loops ends here.
constexpr int kMaxChainLength = 4096;

}  // namespace

bool AddChildInstance(LXInstance* parent, LXInstance* child) {
    if (parent == nullptr || child == nullptr || parent == child || child->parentInstance != nullptr ||
        (child->creationStyle & kChildReportStyle) == 0) {
        return false;
    }
    child->parentInstance = parent;
    child->nextChild = parent->firstChild;
    parent->firstChild = child;
    return true;
}

void RemoveChildInstance(LXInstance* child) {
    if (child == nullptr || child->parentInstance == nullptr) {
        return;
    }
    LXInstance* parent = child->parentInstance;
    child->parentInstance = nullptr;
    // A parent that already ended released its children (their links are
    // cleared); a dangling link is never followed.
    if (IsLiveInstance(parent)) {
        for (LXInstance** link = &parent->firstChild; *link != nullptr; link = &(*link)->nextChild) {
            if (*link == child) {
                *link = child->nextChild;
                break;
            }
        }
    }
    child->nextChild = nullptr;
}

void ReleaseChildInstances(LXInstance* parent) {
    if (parent == nullptr) {
        return;
    }
    LXInstance* child = parent->firstChild;
    parent->firstChild = nullptr;
    // A child that ended without leaving the list cannot be followed further.
    while (child != nullptr && IsLiveInstance(child)) {
        LXInstance* next = child->nextChild;
        child->parentInstance = nullptr;
        child->nextChild = nullptr;
        child = next;
    }
}

bool SetReportName(LXInstance* instance, const char16_t* name) {
    if (instance == nullptr) return false;
    char16_t* copy = nullptr;
    if (name != nullptr && (copy = shPoolStrDup(instance->pool, name)) == nullptr) return false;
    if (instance->reportName != nullptr) shPoolFree(instance->pool, instance->reportName);
    instance->reportName = copy;
    return true;
}

int IsAncestorReportName(LXInstance* instance, const char16_t* name) {
    if (name == nullptr) return 0;
    LXInstance* report = instance;
    for (int steps = 0; report != nullptr && steps < kMaxChainLength; ++steps) {
        if (report->reportName != nullptr && text16::EqualNoCase(report->reportName, name)) return 1;
        if ((report->creationStyle & kChildReportStyle) == 0) return 0;
        report = report->parentInstance;
    }
    return 0;
}
