// Shared ground of the XML tests: reports with inline rows, temporary files
// and the real reader of the written documents (xmllint with XPath).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "control/control_window.h"
#include "core/instance.h"
#include "data/runtime.h"
#include "definition/compile_report.h"
#include "platform/shr/text16.h"

namespace xml_test {

// A compiled report whose rows are set up, destroyed at the end of the scope.
struct Report {
    explicit Report(const std::string& source) {
        char16_t error[lxErrorTextCapacity] = {};
        int32_t id = 0;
        instance = CompileReport(text16::FromUtf8(source).c_str(), error, nullptr, &id);
        EXPECT_NE(instance, nullptr) << text16::ToUtf8(error);
        if (instance != nullptr) {
            EXPECT_EQ(RunWindowlessSetup(instance), 1);
        }
    }
    ~Report() {
        if (instance != nullptr) lxDestroyInstance(instance);
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    LXInstance* instance = nullptr;
};

// A file name in a folder of its own, removed at the end of the scope.
struct TempFile {
    explicit TempFile(const std::string& name) {
        char pattern[] = "/tmp/lv-xml-XXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/" + name;
    }
    ~TempFile() { std::filesystem::remove_all(folder); }
    std::string folder, path;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What xmllint prints for an XPath over the file ("<error>" when it
// refuses the document). Paths and expressions are the tests' own.
inline std::string XPath(const std::string& path, const std::string& expression) {
    std::string command = "xmllint --nonet --xpath '" + expression + "' '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "<error>";
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int status = pclose(pipe);
    // xmllint answers 10 for an XPath with an empty result.
    if (status != 0 && WEXITSTATUS(status) != 10) return "<error>";
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// True when xmllint reads the file as a well-formed document.
inline bool WellFormed(const std::string& path) {
    std::string command = "xmllint --nonet --noout '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace xml_test
