// Which files that a report names (in its source or in its row data) the
// engine may open: only existing regular files inside folders that the host
// lists in its settings. Nothing is allowed unless a folder is listed, and a
// name is never searched for along a path.
//
// Settings, section [Lorvantine], folders separated by ";":
//   ProfileFolders  ini files read by profilestring() and profileint()
//   CursorFolders   cursor files named by pointer values
//   PublishFolders  folders web output publishes style sheets, XML, XSLT and
//                   script files into (cssgen, xmlgen, xsltgen, jsgen)
//   ScriptFolders   script files that generated pages name (htmlgen)
//   TraceFolders    trace files that XML import writes (import.xml)
//   PictureFolders  picture files of bitmap objects (BMP, PNG, JPEG, GIF)
//   PrintFolders    files a report's PRINT.FILENAME prints to
//   AutomationFolder the one folder of the automation hook: its request file
//                   and every file it writes (the hook is off without it)
#pragma once

#include <string>
#include <string_view>

enum class shPathUse { ProfileFile, CursorFile, PublishFolder, ScriptFile, TraceFile, PictureFile, PrintFile, AutomationFile };

// The canonical path (UTF-8, symbolic links and "." / ".." resolved) of the
// named file when it is allowed for the use; empty otherwise. A relative name
// is taken relative to the current directory only.
std::string shAllowedFilePath(shPathUse use, std::u16string_view name);
// The canonical path of a file to be written for the use: its folder must
// exist inside an allowed folder, and a file already there must be a
// regular file (a symbolic link counts where it leads). Empty otherwise.
std::string shAllowedOutputPath(shPathUse use, std::u16string_view name);
// Why shAllowedOutputPath refuses the name, as words that follow the
// file's name: "is not inside a folder the PrintFolders setting allows"
// (with "(the setting lists none)" when it lists no folder), "cannot be
// written: its folder '/x/reports' does not exist" (said only of a folder an
// allowed folder would hold), or "is not a regular file". Empty when the
// name is allowed.
std::string shOutputPathRefusal(shPathUse use, std::u16string_view name);
// The canonical path of an existing folder that is an allowed folder of the
// use or lies inside one; empty otherwise.
std::string shAllowedFolderPath(shPathUse use, std::u16string_view name);
// The first allowed folder of the use (canonical), empty when none is.
std::string shFirstAllowedFolder(shPathUse use);
