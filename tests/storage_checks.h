// Tests' view of storages: streams written and read back, compound files
// as olefile sees them (tests/tools/ole_list.py, run by the system's python3,
// where the Debian package python3-olefile lives: a reader independent of
// the engine), and a private folder per test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/com/istorage.h"

namespace testing_ole {

// Creates (replacing) a stream and writes the bytes into it.
inline HRESULT Put(IStorage* storage, const char16_t* name, const std::string& bytes) {
    IStream* stream = nullptr;
    HRESULT hr = storage->CreateStream(name, 0x1012, 0, 0, &stream);
    if (hr < 0) return hr;
    uint32_t n = 0;
    hr = stream->Write(bytes.data(), uint32_t(bytes.size()), &n);
    stream->Release();
    return hr < 0 ? hr : n == bytes.size() ? comOk : comFail;
}

// The stream's bytes (read a few at a time), or "<missing>".
inline std::string Get(IStorage* storage, const char16_t* name) {
    IStream* stream = nullptr;
    if (storage->OpenStream(name, nullptr, 0x10, 0, &stream) < 0) return "<missing>";
    std::string out;
    char buffer[5];
    uint32_t n = 0;
    while (stream->Read(buffer, sizeof buffer, &n) >= 0 && n > 0) out.append(buffer, n);
    stream->Release();
    return out;
}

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
