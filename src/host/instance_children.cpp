#include "host/instance_children.h"

#include "host/instance.h"
#include "host/instance_registry.h"

namespace {

// Creation style of a report that is the child of another report.
constexpr uint32_t kChildReportStyle = 0x10;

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
