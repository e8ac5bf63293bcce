/*
 * Keeps the process's services in a table of atomic slots and picks the diagnostic service that
 * receives warnings, the thread's own before the shared one.
 */
#include "platform/shr/services.h"

#include <atomic>

namespace {

constexpr int kServiceSlots = 32;
std::atomic<shService*> g_services[kServiceSlots];
// The warnings of the call a thread is in go to its own service.
thread_local shDiagnosticService* t_diagnostics = nullptr;

}  // namespace

shService* shSetService(int number, shService* service) {
    if (number < 0 || number >= kServiceSlots) return nullptr;
    // One atomic step, so threads installing under the same number each get back the service they
    // replaced.
    return g_services[number].exchange(service);
}

shService* shGetService(int number) {
    if (number < 0 || number >= kServiceSlots) return nullptr;
    return g_services[number].load();
}

shDiagnosticService* shSetThreadDiagnosticService(shDiagnosticService* service) {
    shDiagnosticService* previous = t_diagnostics;
    t_diagnostics = service;
    return previous;
}

shDiagnosticService* shGetDiagnosticService() {
    if (t_diagnostics != nullptr) return t_diagnostics;
    // An empty slot, or a service of another type in it, gives null.
    return dynamic_cast<shDiagnosticService*>(shGetService(shServiceDiagnostic));
}

bool shDiagnosticsActive() {
    shDiagnosticService* service = shGetDiagnosticService();
    return service != nullptr && service->Active() > 0;
}

void shReportWarning(const char16_t* caption, const char16_t* text) {
    // Active is not asked here, so a warning is passed on even when it would answer zero.
    if (shDiagnosticService* service = shGetDiagnosticService())
        service->ShowWarning(caption != nullptr ? caption : u"", text != nullptr ? text : u"");
}
