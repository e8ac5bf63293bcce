// Script URLs, the side-file names of XHTML pages and their places inside
// the publish folder.
#include "web/web_names.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/shr/path_policy.h"
#include "platform/shr/text16.h"

namespace {

std::u16string_view View(const char16_t* s) { return s != nullptr ? std::u16string_view(s) : std::u16string_view(); }

// A name that points somewhere of its own: "//" anywhere or a URL scheme.
bool NamesAnotherPlace(std::u16string_view name) {
    if (name.find(u"//") != std::u16string_view::npos) return true;
    size_t colon = name.find(u':');
    if (colon == std::u16string_view::npos) return false;
    // Only scheme characters may stand before the colon: "http:x" names another place, while
    // "js/a:b" does not, because "/" cannot be part of a scheme. A colon in first place leaves an
    // empty scheme and does not count either.
    for (size_t i = 0; i < colon; ++i) {
        char16_t c = name[i];
        bool schemeChar = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'+' || c == u'-' || c == u'.';
        if (!schemeChar) return false;
    }
    return colon > 0;
}

// Leaves exactly one "/" at the seam: "scripts" and "a.js", or "scripts/" and "/a.js", both give
// "scripts/a.js". Without a base the name is kept as it is, a leading "/" included.
std::u16string Join(std::u16string_view base, std::u16string_view name) {
    if (base.empty()) return std::u16string(name);
    std::u16string url(base);
    if (url.back() != u'/' && name.substr(0, 1) != u"/") url += u'/';
    if (url.back() == u'/' && name.substr(0, 1) == u"/") name.remove_prefix(1);
    url += name;
    return url;
}

// The format must hold exactly one %ld, which the cast to long matches.
std::u16string Numbered(const char* format, int32_t n) {
    char text[48];
    std::snprintf(text, sizeof text, format, long(n));
    return text16::FromUtf8(text);
}

size_t LastSeparator(std::u16string_view path) { return path.find_last_of(u"/\\"); }

// stat follows symbolic links, so a link to a folder counts as one.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int32_t ComposeResourceURL(const char16_t* resourceBase, const char16_t* name, std::u16string* url) {
    std::u16string_view n = View(name);
    if (n.empty() || NamesAnotherPlace(n)) return kNoScriptName;
    *url = Join(View(resourceBase), n);
    return 0;
}

int32_t ResolveResourceURL(const char16_t* resourceBase, const char16_t* name, char16_t* buffer, size_t capacity) {
    std::u16string url;
    int32_t rc = ComposeResourceURL(resourceBase, name, &url);
    if (rc != 0) return rc;
    const size_t base = View(resourceBase).size();
    // The size asked for with a base is larger than the URL: "/web" and "a.js" need 4 + 4 + 10 =
    // 18 characters, though "/web/a.js" and its null take 10. The buffer is not touched when this
    // test fails.
    const size_t needed = base != 0 ? base + View(name).size() + 10 : View(name).size() + 1;
    if (buffer == nullptr || capacity < needed || capacity <= url.size()) return kUrlBufferTooSmall;
    std::memcpy(buffer, url.c_str(), (url.size() + 1) * sizeof(char16_t));
    return 0;
}

std::u16string WebSideFileName(WebSideFile file, const WebFileNaming& n) {
    // With sessionSpecific alone and a styleStamp of 7, the sheets are "7.css" and "27.css";
    // perPageStyles puts the run's number there instead. The XML data and the rows script carry
    // the run's number in either mode.
    const int32_t value = n.perPageStyles != 0 ? n.number : n.styleStamp;
    const bool numbered = n.perPageStyles != 0 || n.sessionSpecific != 0;
    switch (file) {
    case WebSideFile::StyleSheet: return numbered ? Numbered("%ld.css", value) : u".css";
    case WebSideFile::SecondStyleSheet: return numbered ? Numbered("2%ld.css", value) : u"2.css";
    case WebSideFile::XmlData: return Numbered("%ld.xml", n.number);
    case WebSideFile::Xslt:
        if (!numbered) return n.oldXslDialect != 0 ? u"2.xsl" : u".xsl";
        return Numbered(n.oldXslDialect != 0 ? "2%ld.xsl" : "%ld.xsl", value);
    case WebSideFile::ControlScript: return n.sessionSpecific != 0 ? Numbered("_control%ld.js", n.styleStamp) : u"_control.js";
    case WebSideFile::RowsScript: return Numbered("_rows%ld.js", n.number);
    }
    return {};
}

std::u16string WebSideFilePrefix(std::u16string_view pageName) {
    if (!IsPlainPublishName(pageName)) return std::u16string();
    std::u16string prefix(pageName);
    const char16_t last = prefix.back();
    // Page "page1" with number 2 gives "page1_2.css"; without the "_" it would be "page12.css",
    // the name page "page" gets with number 12.
    if ((last >= u'0' && last <= u'9') || last == u'_') prefix += u'_';
    return prefix;
}

bool IsPlainPublishName(std::u16string_view name) {
    // An inner null character is refused because it would end the path early once it is passed on
    // as a C string.
    return !name.empty() && name.find_first_of(u"/\\") == std::u16string_view::npos &&
           name.find(u"..") == std::u16string_view::npos && name.find(char16_t(0)) == std::u16string_view::npos;
}

WebNameResult BuildOutputNames(const char16_t* resourceBase, const char16_t* publishPath, std::u16string_view prefix,
                               std::u16string_view fileName, WebOutputNames* out) {
    out->url.clear();
    out->path.clear();
    std::u16string folder(View(publishPath));
    std::u16string base(View(resourceBase));
    if (resourceBase == nullptr && LastSeparator(folder) != std::u16string::npos) {
        // A local folder as the base: file URLs, always with "/".
        base = folder[0] == u'/' ? u"file://" : u"file:///";
        for (char16_t c : folder) base += c == u'\\' ? u'/' : c == u':' ? u'|' : c;
    }
    std::u16string filePrefix(prefix);
    std::string canonical = folder.empty() ? std::string() : shAllowedFolderPath(shPathUse::PublishFolder, folder);
    if (canonical.empty()) {
        // A publish path naming a file: its folder, and its base name as prefix.
        size_t sep = LastSeparator(folder);
        std::u16string_view last = sep == std::u16string::npos ? std::u16string_view(folder)
                                                               : std::u16string_view(folder).substr(sep + 1);
        size_t dot = last.rfind(u'.');
        // Without a dot in its last part the path is not taken for a file, and the call ends as
        // NoFolder.
        if (sep != std::u16string::npos && dot != std::u16string_view::npos) {
            // "/out/page.htm" gives the prefix "page" and the folder "/out/". The prefix is copied
            // before the resize, which overwrites the text that last points into.
            filePrefix = std::u16string(last.substr(0, dot));
            folder.resize(sep + 1);
            canonical = shAllowedFolderPath(shPathUse::PublishFolder, folder);
        }
    }
    // Tested after a file's base name may have replaced the prefix, so that name has to be plain
    // too. Both outputs are still empty here.
    if (!IsPlainPublishName(filePrefix) || !IsPlainPublishName(fileName) ||
        (!folder.empty() && folder.find(u"..") != std::u16string::npos))
        return WebNameResult::Refused;
    out->url = base;
    if (folder.empty() || canonical.empty() || !IsFolder(canonical)) return WebNameResult::NoFolder;
    if (!out->url.empty() && out->url.back() != u'/') out->url += u'/';
    out->url += filePrefix;
    out->url += fileName;
    // Built on the canonical folder just tested, not on the publish path as it was given.
    out->path = canonical + "/" + text16::ToUtf8(filePrefix + std::u16string(fileName));
    return WebNameResult::Done;
}
