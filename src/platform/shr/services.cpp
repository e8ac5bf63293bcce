#include "platform/shr/services.h"

#include <atomic>

namespace {

constexpr int kServiceSlots = 32;
std::atomic<shService*> g_services[kServiceSlots];

}  // namespace

shService* shSetService(int number, shService* service) {
    if (number < 0 || number >= kServiceSlots) return nullptr;
    return g_services[number].exchange(service);
}

shService* shGetService(int number) {
    if (number < 0 || number >= kServiceSlots) return nullptr;
    return g_services[number].load();
}

shDiagnosticService* shGetDiagnosticService() {
    return dynamic_cast<shDiagnosticService*>(shGetService(shServiceDiagnostic));
}

bool shDiagnosticsActive() {
    shDiagnosticService* service = shGetDiagnosticService();
    return service != nullptr && service->Active() > 0;
}

void shReportWarning(const char16_t* caption, const char16_t* text) {
    if (shDiagnosticService* service = shGetDiagnosticService())
        service->ShowWarning(caption != nullptr ? caption : u"", text != nullptr ? text : u"");
}
