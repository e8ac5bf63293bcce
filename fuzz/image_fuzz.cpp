// Fuzz target: any bytes as a compiled report. A refused image leaves
// nothing behind; a loaded one must answer for itself: it writes source that
// compiles, and its own image loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "definition/compile_report.h"
#include "definition/definition_image.h"
#include "definition/report_syntax.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "host/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int attached = OnProcessAttach(nullptr);
    (void)attached;
    LXInstance* instance = ReadDefinitionImage(data, size);
    if (instance == nullptr) {
        return 0;
    }
    std::u16string source = WriteReportSyntax(instance);
    char16_t error[lxErrorTextCapacity];
    LXInstance* compiled = lxCompile(source.c_str(), error, nullptr, 0);
    if (compiled == nullptr) {
        std::abort();  // a loaded report whose source the compiler refuses
    }
    lxDestroyInstance(compiled);
    std::vector<uint8_t> again = WriteDefinitionImage(instance);
    if (!again.empty()) {
        LXInstance* copy = ReadDefinitionImage(again.data(), again.size());
        if (copy == nullptr) {
            std::abort();  // an image the writer made must load
        }
        lxDestroyInstance(copy);
    }
    lxDestroyInstance(instance);
    return 0;
}
