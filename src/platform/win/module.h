// Modules loaded at run time: the optional sibling plug-ins of the engine
// (the rich-text control). A module loads only from an absolute path to an
// existing regular file that the host configured; a bare or relative name is
// never searched for along any path, so that no file placed beside a report
// or in the current folder can be run.
#pragma once

#include "platform/win/types.h"

using FARPROC = void (*)();

// ERROR_MOD_NOT_FOUND: what GetLastError reports for a module that is not
// loaded (a relative name, no such file, not a loadable module).
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

// The module at the absolute path, loaded (or its count raised when it is
// loaded already); null, with ERROR_MOD_NOT_FOUND, otherwise.
HMODULE LoadLibraryW(LPCWSTR path);
// The exported entry, or null (ERROR_PROC_NOT_FOUND).
FARPROC GetProcAddress(HMODULE module, const char* name);
// Lowers the module's count; it is unloaded when no one holds it.
BOOL FreeLibrary(HMODULE module);
