// What the desktop's file and print dialogs carry across: the report's file
// types as GTK file filters, the name a save dialog offers and gives back,
// and the print dialog's settings to and from the report's print choice.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "lorvantine.h"

namespace lvcli {

struct FileType {
    std::string name;
    std::vector<std::string> patterns;
};
// The types of a filter text: description and patterns (separated by ";")
// each followed by a tab. A description without its patterns is dropped.
std::vector<FileType> ParseFileTypes(const char* filter);
// A filter (a floating reference) that matches the type's patterns without
// regard to the case of letters, "*.*" matching every file.
GtkFileFilter* MakeFileFilter(const FileType& type);
// The name a save dialog offers for the request's name: none for a pattern
// such as "*.prn", else its last part.
std::string OfferedName(const char* name);
// The chosen path with the default extension added when its name has none.
std::string WithExtension(const std::string& path, const char* extension);

// The dialog's first settings from the report's choice.
void FillPrintSettings(const lvViewPrintChoice& choice, GtkPrintSettings* settings, GtkPageSetup* setup);
// The user's choice read from the dialog's settings and page set-up and the
// chosen printer's name: the file the settings name (print to file) or the
// printer. False when it cannot be printed (no printer, or a file that is
// no local file).
bool ReadPrintChoice(GtkPrintSettings* settings, GtkPageSetup* setup, const char* printer,
                     lvViewPrintChoice* choice);

}  // namespace lvcli
