// Tests' view of compound files through olefile (tests/tools/ole_list.py, run
// by the system's python3, where the Debian package python3-olefile lives),
// a reader independent of the engine, and a private folder per test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace testing_ole {

// The reader's answer for a file (see ole_list.py); "error" when it failed.
inline std::string OleList(const std::string& path, const std::string& stream = std::string()) {
    // The paths come from the tests' own private folders: no quote in them.
    std::string cmd = "/usr/bin/python3 tests/tools/ole_list.py '" + path + "'";
    if (!stream.empty()) cmd += " '" + stream + "'";
    cmd += " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return "error";
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p.get())) > 0) out.append(buffer, n);
    int status = pclose(p.release());
    return status == 0 ? out : "error: " + out;
}

// A private folder, removed with everything in it at the end of the scope.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lvtestXXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

}  // namespace testing_ole
