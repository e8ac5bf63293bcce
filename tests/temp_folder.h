// Removal of a test's temporary folder with everything in it (the engine's
// own removal takes only the plain files it put there).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/shr/text16.h"

// Removes the folder and what it holds; links inside are removed, never
// followed. Nothing for an empty path.
inline void RemoveTempFolder(const std::string& path) {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

inline void RemoveTempFolder(std::u16string_view path) { RemoveTempFolder(text16::ToUtf8(path)); }
