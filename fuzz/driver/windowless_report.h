// Reports for the fuzz targets: compiled from source and set up without a
// window, as a host that keeps a report as a data store has them.
#pragma once

#include "control/control_window.h"
#include "core/instance.h"
#include "data/runtime.h"
#include "definition/compile_report.h"

// The report of the source, set up; null when it does not compile or set up.
inline LXInstance* NewWindowlessReport(const char16_t* source) {
    char16_t error[lxErrorTextCapacity];
    LXInstance* report = lxCompile(source, error, nullptr, 0);
    if (report != nullptr && RunWindowlessSetup(report) == 0) {
        lxDestroyInstance(report);
        return nullptr;
    }
    return report;
}
