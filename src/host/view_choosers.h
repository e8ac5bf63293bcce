// The desktop view's file and print dialogs: the report's requests carried to
// the shell's choosers and their answers back, and the documents printed to
// a print queue sent to it once they are complete.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lorvantine.h"
#include "platform/win/dialog.h"

struct ViewChoosers {
    lvViewFileChooser file = nullptr;
    void* fileContext = nullptr;
    lvViewPrintChooser print = nullptr;
    void* printContext = nullptr;
    // The print queues chosen so far, each with the file its documents are
    // written into before they go to it.
    std::vector<std::pair<std::string, std::string>> spools;
};

// Asks the shell for the file of an open (save false) or save dialog: true
// with the path. The type chosen in a save dialog is chosen in its window
// first, so that the caller's hook hears of it, and then the items chosen
// in the lists of its extension (null: none).
bool ChooseFileOnDesktop(ViewChoosers& c, HWND fileDialog, HWND extension, const OPENFILENAMEW& ofn,
                         const std::u16string& title, bool save, std::u16string* path);
// Asks the shell for the print choices: true with the choice filled in and
// its printer known to the window system (the chosen queue's, or one that
// writes the chosen file).
bool ChoosePrintOnDesktop(ViewChoosers& c, lvPrintChoice* choice);
// Makes the desktop's default print queue (when there is one) the printer a
// print without the dialog goes to, its documents spooled as a chosen
// queue's are; else the default printer stays as it was.
void UseDefaultPrintQueue(ViewChoosers& c);
// Sends every complete document spooled for a queue to it (and empties its
// file); the reasons of the queues that refused one.
std::vector<std::string> SendSpooledDocuments(ViewChoosers& c, const std::string& title);
// Removes the spool files.
void RemoveSpools(ViewChoosers& c);

// The parts of a file dialog's request as the shell gets them: the types as
// description and pattern pairs each followed by a tab, and the default
// extension without a leading "*." or "." (empty when it is a pattern).
std::string FileTypesText(const char16_t* filter);
std::string PlainExtension(const char16_t* extension);
