/*
 * Clears a folder of page pictures numbered above a given count. Each entry's name is turned into
 * a page number, with 0 for names of another shape, and that number alone selects what is removed.
 */
#include "stale_pages.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace lvcli {
namespace {

// K of "page-K.png", or 0 for any other name.
long PageNumber(std::string_view name) {
    constexpr std::string_view kPrefix = "page-", kSuffix = ".png";
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return 0;
    const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // Nine digits at most keep the number below 1000000000, which fits even a 32-bit long.
    if (digits.empty() || digits.size() > 9 || digits.front() == '0') return 0;
    long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

bool RemovePagesBeyond(const char* dir, long pages, std::string* why) {
    std::error_code error;
    std::filesystem::directory_iterator entries(dir, error);
    if (error) {
        *why = "cannot read the folder '" + std::string(dir) + "': " + error.message();
        return false;
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        // With pages at 3, page-4.png goes on to removal while page-3.png and other names (0) are
        // skipped.
        if (PageNumber(entry.path().filename().string()) <= pages) continue;
        if (entry.is_directory(error)) continue;
        // remove also returns false, without an error, when the file is already gone; that is no
        // failure.
        if (!std::filesystem::remove(entry.path(), error) && error) {
            *why = "cannot remove '" + entry.path().string() + "' of an earlier render: " + error.message();
            return false;
        }
    }
    return true;
}

}  // namespace lvcli
