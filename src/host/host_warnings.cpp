/*
 * Gathers a thread's diagnostic warnings by swapping in a service of its own for the collector's
 * lifetime, storing them as UTF-8 and joining them on request.
 */
#include "host/host_warnings.h"

#include <algorithm>
#include <vector>

#include "platform/shr/services.h"
#include "platform/shr/text16.h"

struct WarningCollector::Service final : shDiagnosticService {
    std::vector<std::string> texts;

    int32_t Active() override { return 1; }
    void ShowWarning(const char16_t*, const char16_t* text) override {
        std::string line = text16::ToUtf8(text != nullptr ? text : u"");
        // Empty texts and repeats are dropped here; the linear search keeps the order of arrival.
        if (!line.empty() && std::find(texts.begin(), texts.end(), line) == texts.end()) texts.push_back(line);
    }
};

WarningCollector::WarningCollector() : service_(std::make_unique<Service>()) {
    previous_ = shSetThreadDiagnosticService(service_.get());
}

WarningCollector::~WarningCollector() {
    // Restored before the forwarding below; service_ is still alive then, because members are
    // destroyed only after this body ends.
    shSetThreadDiagnosticService(previous_);
    // The call this one served is part of an outer one: it hears them too.
    if (previous_ != nullptr) {
        for (const std::string& text : service_->texts) {
            const std::u16string line = text16::FromUtf8(text);
            previous_->ShowWarning(u"", line.c_str());
        }
    }
}

std::string WarningCollector::Text() const {
    std::string all;
    for (const std::string& text : service_->texts) all += (all.empty() ? "" : "\n") + text;
    return all;
}
