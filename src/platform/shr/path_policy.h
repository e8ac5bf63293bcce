// Which files that a report names (in its source or in its row data) the
// engine may open: only existing regular files inside folders that the host
// lists in its settings. Nothing is allowed unless a folder is listed, and a
// name is never searched for along a path.
//
// Settings, section [Lorvantine], folders separated by ";":
//   ProfileFolders  ini files read by profilestring() and profileint()
//   CursorFolders   cursor files named by pointer values
#pragma once

#include <string>
#include <string_view>

enum class shPathUse { ProfileFile, CursorFile };

// The canonical path (UTF-8, symbolic links and "." / ".." resolved) of the
// named file when it is allowed for the use; empty otherwise. A relative name
// is taken relative to the current directory only.
std::string shAllowedFilePath(shPathUse use, std::u16string_view name);
