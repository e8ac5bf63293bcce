// The import of a file the host names, or that the user picks in the import
// open dialog when the host names none.
#pragma once

#include <cstdint>
#include <optional>

#include "data/text_import.h"

struct LXInstance;

// The import request a host hands in (the ImportFile slot, lParam of the
// import window message), laid out as hosts lay it out.
struct HostImportRequest {
    const char16_t* fileName;  // null: the user picks the file
    uint16_t flags;
    int32_t startRow;
    int32_t endRow;
    int16_t startColumn;
    int16_t endColumn;
    int16_t firstColumn;
};

// The engine's request for the host's; none for a null request or one
// without a file name (the user then picks the file).
std::optional<ImportRequest> RequestOfHost(const HostImportRequest* host);

// The import open dialog ("Select Import File", the four file types): a
// whole-file import request whose kind comes from the chosen file's
// extension; none when the user cancelled or the report may not prompt.
std::optional<ImportRequest> ChooseImportFile(LXInstance* instance);

// Imports by the request, or, without one, by the file the user picks (0
// when the dialog was cancelled). The result of ImportFileDispatch.
int ImportFileOrChoose(LXInstance* instance, const ImportRequest* request, int32_t* badRow);
