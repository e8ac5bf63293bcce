// Non-local recovery of the long-running entries.
//
// When a host notification destroys the report that is running an entry,
// the notifier throws LXReportDestroyed; the entry that armed the recovery
// catches it and answers -1. It never leaves the library: every exported
// entry catches everything.
#pragma once

#include <exception>

class LXReportDestroyed final : public std::exception {
public:
    const char* what() const noexcept override { return "report destroyed during a notification"; }
};

// The instance's recovery frame: non-null while an entry has armed recovery.
struct LXRecoveryFrame {
    int depth;  // nesting of the entries that armed it
};

// The result an entry gives when the report went away under it.
constexpr int lxResultReportDestroyed = -1;
