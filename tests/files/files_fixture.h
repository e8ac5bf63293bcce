// Shared ground of the files tests: reports compiled from source, streams
// written and read back, whole files.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/control_window.h"
#include "definition/compile_report.h"
#include "definition/report_syntax.h"
#include "core/instance.h"
#include "platform/com/istorage.h"
#include "platform/shr/text16.h"
#include "storage_checks.h"

namespace files_test {

// The sum of the three storage mode flags: 0x1000 + 0x2 + 0x10.
constexpr uint32_t kCreate = 0x1012;  // create, read-write, exclusive

// A small report with inline rows.
inline const char kReport[] =
    "release 10;\n"
    "lorvantine(units=1 processing=0)\n"
    "detail(height=20)\n"
    "table(column=(type=long name=id dbname=\"t.id\")\n"
    " column=(type=char(20) name=name dbname=\"t.name\"))\n"
    "text(band=detail text=\"Name\" x=\"1\" y=\"1\" height=\"10\" width=\"40\" name=t_1)\n"
    "data(1, \"Anna\", 2, \"Bo\", 3, null)\n";

// A compiled report, destroyed at the end of the scope.
struct Report {
    // A failed compile is reported with the compiler's text and leaves instance null. EXPECT is
    // used because ASSERT cannot return from a constructor.
    explicit Report(const std::string& source = kReport) {
        char16_t error[lxErrorTextCapacity] = {};
        int32_t id = 0;
        instance = CompileReport(text16::FromUtf8(source).c_str(), error, nullptr, &id);
        EXPECT_NE(instance, nullptr) << text16::ToUtf8(error);
    }
    // Takes over an instance made elsewhere, which must not be destroyed by the caller as well.
    // Null is accepted.
    explicit Report(LXInstance* loaded) : instance(loaded) {}
    ~Report() {
        if (instance != nullptr) lxDestroyInstance(instance);
    }
    // A copy would destroy the same instance a second time.
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    std::string Syntax() const { return instance != nullptr ? text16::ToUtf8(WriteReportSyntax(instance)) : "<none>"; }
    LXInstance* instance = nullptr;
};

using testing_ole::Get;
using testing_ole::Put;

inline std::u16string W(const std::string& s) {
    return text16::FromUtf8(s);
}

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string, just
// like an empty file.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes can be read back at once.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace files_test
