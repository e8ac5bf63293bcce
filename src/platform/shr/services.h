// Services the host lends the shared library, looked up by number
// (shGetService), and the warning output that goes through the host's
// diagnostic service (service 3).
#pragma once

#include <cstdint>

// The base of every service a host installs; the number says which kind it is.
struct shService {
    virtual ~shService() = default;
};

enum : int { shServiceDiagnostic = 3 };

// Service 3: the host's diagnostic service. Its first operation tells
// whether the host wants diagnostics now (a positive value: active); its
// warning sink shows a caption and a text the way the host likes.
struct shDiagnosticService : shService {
    virtual int32_t Active() = 0;
    virtual void ShowWarning(const char16_t* caption, const char16_t* text) = 0;
};

// Installs a service under its number (null removes it); returns the
// previous one. Numbers outside 0..31 are refused (null is returned and
// nothing changes). The library never owns or deletes a service.
shService* shSetService(int number, shService* service);

// The service installed under the number, or null.
shService* shGetService(int number);

// The calling thread's own diagnostic service: while one is set, the
// warnings raised on this thread go to it and never to the process's
// service 3 or to another thread's. An entry that gathers the warnings of
// its call sets it for the call and puts the previous one back (null: none)
// when it returns. Returns the thread's previous one.
shDiagnosticService* shSetThreadDiagnosticService(shDiagnosticService* service);

// While it lives, around a call into the host (a row writer, a progress
// reporter, an argument prompt), the thread has no diagnostic service of
// its own: a call the host makes from there gathers its own warnings and
// hands none to the call that called the host, nested calls alike.
class shHostCallScope {
public:
    shHostCallScope() : previous_(shSetThreadDiagnosticService(nullptr)) {}
    ~shHostCallScope() { shSetThreadDiagnosticService(previous_); }
    shHostCallScope(const shHostCallScope&) = delete;
    shHostCallScope& operator=(const shHostCallScope&) = delete;

private:
    shDiagnosticService* previous_;
};

// The calling thread's own diagnostic service when it set one, else
// service 3 when the host installed it, else null.
shDiagnosticService* shGetDiagnosticService();

// True while the thread's diagnostic service (shGetDiagnosticService) is
// there and its first operation answers a positive value.
bool shDiagnosticsActive();

// Hands the caption and the text to the thread's diagnostic service's
// warning sink (shGetDiagnosticService); without one nothing is shown. Null texts are passed as empty ones.
void shReportWarning(const char16_t* caption, const char16_t* text);
