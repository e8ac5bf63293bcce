// The engine's diagnostic warnings gathered while a host entry runs, so
// that the entry can hand them to its caller with its message.
#pragma once

#include <memory>
#include <string>

struct shService;

// While it lives, the host's diagnostic service is this collector's (active);
// the service installed before comes back at its end.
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
    shService* previous_ = nullptr;
};
