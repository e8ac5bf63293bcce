// Names of web output: script URLs joined to the configured resource base,
// the side files of an XHTML page (style sheets, XML, XSLT, scripts) by
// paging mode, and their URLs and local paths inside an allowed publish
// folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t kNoScriptName = int32_t(0x80000000u);
constexpr int32_t kUrlBufferTooSmall = int32_t(0x80004005u);

// Joins the resource base and a script or resource name: the name alone
// when there is no base, else the base, one "/" and the name. 0, or
// kNoScriptName (nothing composed) when the name is empty or names a place
// of its own (a scheme or "//"): pages refer only to the configured base.
int32_t ComposeResourceURL(const char16_t* resourceBase, const char16_t* name, std::u16string* url);
// The same join into a caller's buffer of capacity characters; 0, or
// kUrlBufferTooSmall without writing when the buffer could be too small
// (base and name and 10, or the name and 1 when the name is taken alone).
int32_t ResolveResourceURL(const char16_t* resourceBase, const char16_t* name, char16_t* buffer, size_t capacity);

// The side files of an XHTML page.
enum class WebSideFile { StyleSheet, SecondStyleSheet, XmlData, Xslt, ControlScript, RowsScript };

struct WebFileNaming {
    int32_t perPageStyles = 0;
    int32_t sessionSpecific = 0;
    int32_t oldXslDialect = 0;
    int32_t number = 0;      // this run's number
    int32_t styleStamp = 0;  // the report's style stamp
};

// The file name (after the prefix) of a side file.
std::u16string WebSideFileName(WebSideFile file, const WebFileNaming& naming);
// The prefix of a page's side files made from the page's own name, so that
// the side files of pages of different names never share a name in one
// folder: the name itself, with "_" added when it ends in a digit or "_" (a
// number after it would otherwise read as part of another page's name).
// Empty for a name that is not a plain file name part.
std::u16string WebSideFilePrefix(std::u16string_view pageName);

struct WebOutputNames {
    std::u16string url;
    std::string path;  // local path (UTF-8); empty when nothing may be written
};

enum class WebNameResult { Done, NoFolder, Refused };

// The URL and local path of one side file. A publish path naming a file
// gives its folder and its base name as prefix (the prefix argument is then
// replaced). The prefix and the file name must be plain names (no "/", "\"
// or ".."); the folder must lie inside a publish folder that the settings
// allow. Done: both built; NoFolder: the folder is not an allowed folder,
// the URL holds the base only and the path is empty; Refused: a name would
// leave the folder, nothing built.
WebNameResult BuildOutputNames(const char16_t* resourceBase, const char16_t* publishPath, std::u16string_view prefix,
                               std::u16string_view fileName, WebOutputNames* out);

// True when the text is a plain file name part: not empty, no separators, no "..".
bool IsPlainPublishName(std::u16string_view name);
