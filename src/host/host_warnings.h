// The engine's diagnostic warnings gathered while a host entry runs, so
// that the entry can hand them to its caller with its message.
#pragma once

#include <memory>
#include <string>

struct shDiagnosticService;

// While it lives, the warnings raised on the thread that made it are this
// collector's (its diagnostic service is active), and no other thread's
// call hears them; the thread's service before it comes back at its end.
// Collectors on one thread nest (an inner one hands its warnings on to the
// outer one at its end, as a step of the same call); a call the host makes
// from inside a callback (shHostCallScope) has no outer one and keeps its
// warnings. Each lives and dies on its own thread.
class WarningCollector {
public:
    WarningCollector();
    ~WarningCollector();
    WarningCollector(const WarningCollector&) = delete;
    WarningCollector& operator=(const WarningCollector&) = delete;

    // The warnings, each once in the order they came, separated by line
    // ends; empty when there were none.
    std::string Text() const;

private:
    struct Service;
    std::unique_ptr<Service> service_;
    shDiagnosticService* previous_ = nullptr;
};
