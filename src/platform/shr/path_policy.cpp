/*
 * Decides whether a named file or folder lies inside the folders a setting lists for a use, and
 * answers its resolved path or an empty string. Each query reads the setting into a list of
 * canonical folders, resolves the name to the same form and compares the two as text, so both
 * sides must be canonical before the comparison. Files to be written need more steps, because a
 * file that does not exist yet cannot be resolved: its folder is resolved instead and the last
 * part is added back. No state is kept between calls.
 */
#include "platform/shr/path_policy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/shr/settings.h"
#include "platform/shr/text16.h"

namespace {

// Empty when the path does not exist or cannot be resolved, which callers treat as a refusal. With
// a null buffer realpath allocates the result, so it is freed here.
std::string Canonical(const std::string& path) {
    if (path.empty()) return {};
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

const char16_t* SettingOf(shPathUse use) {
    switch (use) {
    case shPathUse::ProfileFile: return u"ProfileFolders";
    case shPathUse::CursorFile: return u"CursorFolders";
    case shPathUse::PublishFolder: return u"PublishFolders";
    case shPathUse::ScriptFile: return u"ScriptFolders";
    case shPathUse::TraceFile: return u"TraceFolders";
    case shPathUse::PictureFile: return u"PictureFolders";
    case shPathUse::PrintFile: return u"PrintFolders";
    case shPathUse::AutomationFile: return u"AutomationFolder";
    }
    return u"";
}

// A listed folder that does not exist drops out, since it has no canonical form; the order of the
// rest is kept for shFirstAllowedFolder.
std::vector<std::string> AllowedFolders(shPathUse use) {
    std::u16string list = shProfileString(u"Lorvantine", SettingOf(use), u"");
    std::vector<std::string> folders;
    size_t start = 0;
    // The bound includes list.size() so that the part after the last ";" is seen too. For "/a;"
    // the parts are "/a" and an empty one at start 3, which is skipped; start then becomes 4 and
    // the loop ends.
    while (start <= list.size()) {
        size_t end = list.find(u';', start);
        if (end == std::u16string::npos) end = list.size();
        std::u16string_view part = std::u16string_view(list).substr(start, end - start);
        while (!part.empty() && part.front() == u' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == u' ') part.remove_suffix(1);
        // Only absolute folders count: a relative one would move with the
        // current directory.
        if (!part.empty() && part.front() == u'/') {
            std::string folder = Canonical(text16::ToUtf8(part));
            if (!folder.empty()) folders.push_back(folder);
        }
        start = end + 1;
    }
    return folders;
}

// Strictly inside: the folder itself does not count. The "/" after the prefix matters:
// "/data/out2/x" begins with "/data/out" but is not in it. The root is a case of its own because
// it already ends in "/".
bool Inside(const std::string& path, const std::string& folder) {
    if (folder == "/") return path.size() > 1;
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool InsideAny(const std::string& path, const std::vector<std::string>& folders, bool orEqual) {
    for (const std::string& folder : folders) {
        if (Inside(path, folder) || (orEqual && path == folder)) return true;
    }
    return false;
}

// A name whose last part is a symbolic link to something that is not there
// (yet): the name the link leads to, links after links followed; a write
// through it would make that file. Empty for a loop of links.
std::string FollowDanglingLinks(std::string path) {
    // The hop limit ends a loop of links, such as two links that name each other.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> target(PATH_MAX + 1);
        // readlink adds no terminator, so the string is built from the length it answers.
        ssize_t n = ::readlink(path.c_str(), target.data(), PATH_MAX);
        if (n <= 0) return {};
        std::string next(target.data(), size_t(n));
        // A relative target counts from the folder that holds the link, not from the current
        // directory: "/out/a" leading to "b" gives "/out/b".
        if (next.front() != '/') {
            size_t slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = next;
    }
    return {};
}

// The system calls take zero-terminated paths, so a name with a zero unit inside would be cut
// short there and a different name would be checked.
bool UsableName(std::u16string_view name) {
    return !name.empty() && name.find(u'\0') == std::u16string_view::npos;
}

}  // namespace

// The answer is the resolved path, not the name given, so a caller that opens it opens the path
// that was compared with the folders.
std::string shAllowedFilePath(shPathUse use, std::u16string_view name) {
    if (!UsableName(name)) return {};
    std::vector<std::string> folders = AllowedFolders(use);
    if (folders.empty()) return {};
    std::string path = Canonical(text16::ToUtf8(name));
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return InsideAny(path, folders, false) ? path : std::string();
}

std::string shAllowedOutputPath(shPathUse use, std::u16string_view name) {
    if (!UsableName(name) || name.back() == u'/') return {};
    std::vector<std::string> folders = AllowedFolders(use);
    if (folders.empty()) return {};
    std::string utf8 = text16::ToUtf8(name);
    struct stat st{};
    // stat follows links, so a link whose target is missing fails here and goes on to
    // FollowDanglingLinks.
    if (::stat(utf8.c_str(), &st) == 0) {
        // An existing file: where it really is, and only a regular file.
        std::string path = Canonical(utf8);
        if (path.empty() || !S_ISREG(st.st_mode)) return {};
        return InsideAny(path, folders, false) ? path : std::string();
    }
    // A link to a file not there yet counts where it leads.
    utf8 = FollowDanglingLinks(utf8);
    if (utf8.empty()) return {};
    size_t slash = utf8.rfind('/');
    // Only the folder has to exist, and resolving it removes links and ".." before the comparison.
    // A slash at index 0 needs "/" spelled out, as the text before it is empty.
    std::string folder = Canonical(slash == std::string::npos ? "." : slash == 0 ? "/" : utf8.substr(0, slash));
    std::string leaf = slash == std::string::npos ? utf8 : utf8.substr(slash + 1);
    // The leaf is joined on as plain text and not resolved, so "." and ".." must be refused here:
    // they would name a folder, perhaps one outside.
    if (folder.empty() || leaf.empty() || leaf == "." || leaf == "..") return {};
    std::string path = folder == "/" ? "/" + leaf : folder + "/" + leaf;
    return InsideAny(path, folders, false) ? path : std::string();
}

// Asks shAllowedOutputPath first, so the two agree on what is allowed, then goes through the
// causes again to pick the words. The general "is not inside" text is the answer wherever no
// closer reason applies.
std::string shOutputPathRefusal(shPathUse use, std::u16string_view name) {
    if (!shAllowedOutputPath(use, name).empty()) return {};
    const std::string setting = text16::ToUtf8(SettingOf(use));
    const std::string outside = "is not inside a folder the " + setting + " setting allows";
    const std::vector<std::string> folders = AllowedFolders(use);
    if (folders.empty()) return outside + " (the setting lists none)";
    if (!UsableName(name)) return outside;
    const std::string path = FollowDanglingLinks(text16::ToUtf8(name));
    if (path.empty()) return outside;
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        const std::string real = Canonical(path);
        return !S_ISREG(st.st_mode) && InsideAny(real, folders, false) ? "is not a regular file" : outside;
    }
    // A folder that is not there, said only where an allowed folder would
    // hold it: the nearest folder above it that is there is allowed.
    const auto parent = [](const std::string& p) {
        const size_t slash = p.rfind('/');
        return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : p.substr(0, slash);
    };
    const std::string folder = parent(path);
    if (::stat(folder.c_str(), &st) == 0) return outside;
    std::string above = folder;
    while (above != "." && above != "/" && ::stat(above.c_str(), &st) != 0) above = parent(above);
    // Here the allowed folder itself counts, as the missing folder may be directly below it.
    return InsideAny(Canonical(above), folders, true) ? "cannot be written: its folder '" + folder + "' does not exist"
                                                      : outside;
}

std::string shAllowedFolderPath(shPathUse use, std::u16string_view name) {
    if (!UsableName(name)) return {};
    std::vector<std::string> folders = AllowedFolders(use);
    if (folders.empty()) return {};
    std::string path = Canonical(text16::ToUtf8(name));
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    // Unlike the file queries, this one accepts a listed folder itself as well as those below it.
    return InsideAny(path, folders, true) ? path : std::string();
}

// First in the order of the setting among the folders that exist: with "/gone;/out" and no
// "/gone", the answer is "/out".
std::string shFirstAllowedFolder(shPathUse use) {
    std::vector<std::string> folders = AllowedFolders(use);
    return folders.empty() ? std::string() : folders.front();
}
