/*
 * Translates the report's file and print dialogs into plain requests for the shell's callbacks,
 * and applies the answers to the dialog windows and the printer configuration. A file request
 * includes the combo boxes and check boxes of the dialog's extension; what the user picks there is
 * replayed as window messages, so the hook reacts as it would to real clicks. A print choice ends
 * as a registered printer that writes either the chosen file or a spool file kept per queue in
 * ViewChoosers. Spooled documents reach their queue only through SendSpooledDocuments, so that has
 * to run before RemoveSpools deletes the files.
 */
#include "host/view_choosers.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "host/print_queue.h"
#include "paint/print_manager.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi_config.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

std::string Utf8(const char16_t* text) { return text != nullptr ? text16::ToUtf8(text) : std::string(); }

// A text of a fixed buffer the shell filled (cut at its end when the shell
// left no NUL).
template <size_t N>
std::string Field(const char (&buffer)[N]) {
    return std::string(buffer, std::find(buffer, buffer + N, '\0'));
}

// Cuts the text to N - 1 bytes and always ends it with a NUL: in a buffer of 8, a text of 10 bytes
// keeps its first 7.
template <size_t N>
void SetField(char (&buffer)[N], const std::string& text) {
    size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
}

// The filter is a run of label and pattern texts, each ended by a NUL, with an empty text closing
// the list. Only whole pairs count: two pairs followed by a lone label give 2, matching the pairs
// FileTypesText passes to the shell.
size_t TypeCount(const char16_t* filter) {
    size_t n = 0;
    for (const char16_t* p = filter; p != nullptr && *p != 0;) {
        p += text16::Length(p) + 1;
        if (*p == 0) break;
        p += text16::Length(p) + 1;
        ++n;
    }
    return n;
}

// A list of a file dialog's extension with the label left of it, or one of
// its check boxes (no items; selected 1 when checked) with its own text.
struct ExtensionList {
    // Holds the button's window when checkBox is set.
    HWND combo;
    std::string label;
    std::vector<std::string> items;
    // Points into the strings of items, so items must not change once this is filled. Moving the
    // list keeps the pointers good; a copy would still point at the original's strings.
    std::vector<const char*> itemTexts;
    // For a combo box this is the index from CB_GETCURSEL, which is -1 when nothing is selected.
    int selected;
    bool checkBox = false;
};

std::u16string WindowText(HWND w) {
    // One extra unit leaves room for the NUL; the second resize cuts the text to what was really
    // copied, or to nothing on failure.
    std::u16string text(size_t(std::max(GetWindowTextLengthW(w), 0)) + 1, u'\0');
    text.resize(size_t(std::max(GetWindowTextW(w, text.data(), int(text.size())), 0)));
    return text;
}

bool IsClass(HWND w, std::u16string_view name) {
    char16_t buffer[64] = {};
    int n = GetClassNameW(w, buffer, 64);
    return n > 0 && text16::EqualNoCase(std::u16string(buffer, size_t(n)), std::u16string(name));
}

// Returning TRUE keeps the enumeration going; lParam is the vector being filled.
BOOL CollectChild(HWND w, LPARAM lParam) {
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(w);
    return TRUE;
}

// The enabled lists of the extension, each with the static text that ends
// left of it on its line as its label ("&" marks dropped).
std::vector<ExtensionList> ExtensionLists(HWND extension) {
    std::vector<ExtensionList> lists;
    if (extension == nullptr || !IsWindow(extension)) return lists;
    std::vector<HWND> children;
    EnumChildWindows(extension, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND combo : children) {
        // EnumChildWindows also reports deeper descendants, so the parent is compared to keep to
        // the extension's own controls.
        if (GetParent(combo) != extension || !IsClass(combo, u"ComboBox") || !IsWindowEnabled(combo)) continue;
        RECT at{};
        GetWindowRect(combo, &at);
        ExtensionList list{combo, {}, {}, {}, int(SendMessageW(combo, CB_GETCURSEL, 0, 0))};
        // The label is the static text with the smallest gap to the combo box that overlaps the 24
        // pixels below its top edge. For a box at left 120, top 40, a text ending at 110 (gap 10)
        // beats one ending at 90 (gap 30), and a text starting at 64 or lower is not considered.
        int nearest = INT32_MAX;
        for (HWND label : children) {
            RECT r{};
            GetWindowRect(label, &r);
            if (GetParent(label) != extension || !IsClass(label, u"Static") || r.right > at.left ||
                r.bottom <= at.top || r.top >= at.top + 24 || at.left - r.right >= nearest)
                continue;
            nearest = at.left - r.right;
            std::u16string text = WindowText(label);
            std::erase(text, u'&');
            list.label = text16::ToUtf8(text);
        }
        LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count && i < 1000; ++i) {
            LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0);
            std::u16string item(size_t(std::max<LRESULT>(length, 0)) + 1, u'\0');
            LRESULT got = SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item.data()));
            // A failed read still adds an empty item, so that positions in items stay equal to the
            // combo box's own indexes.
            item.resize(size_t(std::max<LRESULT>(got, 0)));
            list.items.push_back(text16::ToUtf8(item));
        }
        // A combo box without items offers no choice and is left out. Check boxes have no items
        // either, which is why they are gathered in a loop of their own.
        if (!list.items.empty()) lists.push_back(std::move(list));
    }
    for (HWND box : children) {
        if (GetParent(box) != extension || !IsClass(box, u"Button") || !IsWindowEnabled(box)) continue;
        // The low four bits of a button's style give its kind, so push buttons and radio buttons
        // drop out here.
        const LONG kind = GetWindowLongW(box, GWL_STYLE) & 0x0F;
        if (kind != BS_CHECKBOX && kind != BS_AUTOCHECKBOX) continue;
        std::u16string text = WindowText(box);
        std::erase(text, u'&');
        ExtensionList list{box, text16::ToUtf8(text), {}, {},
                           SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0, true};
        lists.push_back(std::move(list));
    }
    // The pointers are taken last, when no list gains items any more; adding one could move the
    // strings.
    for (ExtensionList& list : lists)
        for (const std::string& item : list.items) list.itemTexts.push_back(item.c_str());
    return lists;
}

// The file a queue's documents are spooled into (a new one for a queue not
// chosen before); empty when none can be made.
std::string SpoolOf(ViewChoosers& c, const std::string& queue) {
    // A queue used before gets the same file again, so documents printed to it gather in one place
    // until they are sent.
    for (const auto& [name, path] : c.spools)
        if (name == queue) return path;
    std::string path = text16::ToUtf8(shTempFileName(u"lorvantine-print-"));
    if (!path.empty()) c.spools.emplace_back(queue, path);
    return path;
}

}  // namespace

std::string FileTypesText(const char16_t* filter) {
    std::string out;
    for (const char16_t* p = filter; p != nullptr && *p != 0;) {
        std::string label = text16::ToUtf8(p);
        p += text16::Length(p) + 1;
        // A label without a pattern ends the list and is dropped, as in TypeCount.
        if (*p == 0) break;
        std::string pattern = text16::ToUtf8(p);
        p += text16::Length(p) + 1;
        // A tab inside either would end it early.
        std::replace(label.begin(), label.end(), '\t', ' ');
        // A tab in a pattern becomes a semicolon, the separator between patterns, while one in a
        // label becomes a space.
        std::replace(pattern.begin(), pattern.end(), '\t', ';');
        out += label + "\t" + pattern + "\t";
    }
    return out;
}

std::string PlainExtension(const char16_t* extension) {
    std::string e = Utf8(extension);
    // "*.csv" and ".csv" both give "csv". "*.*" is reduced to "*" and then refused as a pattern,
    // and "tar.gz" gives an empty text because of its inner dot.
    if (e.starts_with("*.")) e.erase(0, 2);
    else if (e.starts_with(".")) e.erase(0, 1);
    if (e.find_first_of("*?./\\") != std::string::npos) return {};
    return e;
}

bool ChooseFileOnDesktop(ViewChoosers& c, HWND fileDialog, HWND extension, const OPENFILENAMEW& ofn,
                         const std::u16string& title, bool save, std::u16string* path) {
    if (c.file == nullptr) return false;
    std::string titleText = text16::ToUtf8(title);
    std::string types = FileTypesText(ofn.lpstrFilter);
    std::string folder = Utf8(ofn.lpstrInitialDir);
    // The search for the NUL stops at nMaxFile, so a buffer without one is not read past its end.
    std::string name = ofn.lpstrFile != nullptr ? text16::ToUtf8(std::u16string(
                                                      ofn.lpstrFile, std::find(ofn.lpstrFile, ofn.lpstrFile + ofn.nMaxFile, u'\0')))
                                                : std::string();
    std::string defaultExtension = PlainExtension(ofn.lpstrDefExt);
    // The request only borrows the texts, lists and choices held in locals here, so they must stay
    // unchanged until the callback returns.
    lvViewFileRequest request{};
    request.save = save ? 1 : 0;
    request.title = titleText.c_str();
    request.filter = types.c_str();
    request.filterIndex = int(ofn.nFilterIndex);
    request.folder = folder.c_str();
    request.name = name.c_str();
    request.extension = defaultExtension.c_str();
    request.overwritePrompt = (ofn.Flags & OFN_OVERWRITEPROMPT) != 0 ? 1 : 0;
    request.mustExist = (ofn.Flags & OFN_FILEMUSTEXIST) != 0 ? 1 : 0;
    std::vector<ExtensionList> lists = ExtensionLists(extension);
    std::vector<lvViewFileChoice> choices;
    for (const ExtensionList& list : lists)
        choices.push_back(lvViewFileChoice{list.label.c_str(), list.itemTexts.data(), int(list.items.size()),
                                           list.selected});
    request.choices = choices.empty() ? nullptr : choices.data();
    request.choiceCount = int(choices.size());
    std::vector<char> chosen(4096, '\0');
    int index = request.filterIndex;
    if (c.file(c.fileContext, &request, chosen.data(), chosen.size(), &index) == 0) return false;
    // The last byte is forced to NUL, so reading the path stops inside the buffer whatever the
    // shell wrote.
    chosen.back() = '\0';
    *path = text16::FromUtf8(chosen.data());
    if (path->empty()) return false;
    // Type indexes count from 1. The dialog is told only of a real change to a type that exists:
    // with 3 types and 1 preset, an answer of 2 is passed on, while 1, 0 and 4 are not.
    if (save && fileDialog != nullptr && index >= 1 && size_t(index) <= TypeCount(ofn.lpstrFilter) &&
        DWORD(index) != ofn.nFilterIndex)
        lvSaveFileChooseType(fileDialog, DWORD(index));
    // The items chosen in the extension's lists and the boxes checked, as the
    // user would choose them (the hook hears of each change).
    for (size_t i = 0; i < lists.size(); ++i) {
        HWND combo = lists[i].combo;
        if (lists[i].checkBox) {
            const int checked = choices[i].selected != 0 ? 1 : 0;
            // The window is tested again on each turn, because the hook's answer to an earlier
            // change may have closed or disabled this control.
            if (!IsWindow(combo) || !IsWindowEnabled(combo) || checked == lists[i].selected) continue;
            // BM_SETCHECK changes the box without telling its parent, so the click notice is sent
            // by hand. CB_SETCURSEL below is silent in the same way and is followed by
            // CBN_SELCHANGE.
            SendMessageW(combo, BM_SETCHECK, WPARAM(checked ? BST_CHECKED : BST_UNCHECKED), 0);
            if (IsWindow(extension))
                SendMessageW(extension, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(combo)), BN_CLICKED),
                             reinterpret_cast<LPARAM>(combo));
            continue;
        }
        // Compared with the combo box's present selection, not the one sent to the shell, since an
        // earlier notice may have moved it. A choice of -1 or one past the items is ignored.
        int chosen = choices[i].selected;
        if (!IsWindow(combo) || !IsWindowEnabled(combo) || chosen < 0 || chosen >= choices[i].count ||
            chosen == int(SendMessageW(combo, CB_GETCURSEL, 0, 0)))
            continue;
        SendMessageW(combo, CB_SETCURSEL, WPARAM(chosen), 0);
        if (IsWindow(extension))
            SendMessageW(extension, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(combo)), CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo));
    }
    return true;
}

bool ChoosePrintOnDesktop(ViewChoosers& c, lvPrintChoice* choice) {
    if (c.print == nullptr) return false;
    lvViewPrintChoice p{};
    p.allPages = choice->pageChoice ? 0 : 1;
    // A page text wins over the from and to numbers; without one, pages 2 to 5 are offered as
    // "2-5".
    if (choice->pageChoice && !choice->pages.empty())
        SetField(p.pages, text16::ToUtf8(choice->pages));
    else if (choice->pageChoice)
        SetField(p.pages, std::to_string(choice->fromPage) + "-" + std::to_string(choice->toPage));
    p.minPage = choice->minPage;
    p.maxPage = choice->maxPage;
    p.copies = std::max(choice->copies, 1);
    p.collate = choice->collate ? 1 : 0;
    // The report's 1 (landscape) goes out as 1, its 2 (portrait) as 0 and anything else as -1. On
    // the way back, 1 gives 1, and any other answer gives 2 unless the report had 0, which it
    // keeps.
    p.landscape = choice->orientation == 1 ? 1 : choice->orientation == 2 ? 0 : -1;
    SetField(p.printer, text16::ToUtf8(choice->printerName));
    // The paper the report is laid out on, so that the dialog prints what
    // the preview shows unless the user picks another.
    p.paperWidth = choice->paperWidth;
    p.paperHeight = choice->paperHeight;
    p.pageSet = 0;
    p.reverse = 0;
    p.pagesPerSheet = 1;
    p.scale = 100;
    if (c.print(c.printContext, &p) == 0) return false;

    // Where the document goes: a printer of the window system that writes
    // the chosen file, or the queue's spool file.
    std::string printer = Field(p.printer);
    std::string file = Field(p.file);
    // A file without a printer gets a name of its own, since the configuration is registered and
    // found by name. With neither there is nowhere to print.
    if (printer.empty()) printer = file.empty() ? std::string() : "Print to File";
    if (printer.empty()) return false;
    PrinterConfig config;
    // Starting from an existing configuration means that the fields not set below keep its values.
    if (!lvGdiGetPrinter(u"", &config)) return false;
    config.name = text16::FromUtf8(printer);
    config.maxCopies = 1;
    config.landscape = false;  // the orientation is the document's
    if (!file.empty()) {
        // A chosen file is written in the format the dialog asked for; a queue's spool file is
        // always PostScript.
        config.defaultOutput = file;
        config.defaultPostScript = p.postScript != 0;
    } else {
        config.defaultOutput = SpoolOf(c, printer);
        config.defaultPostScript = true;
        if (config.defaultOutput.empty()) return false;
    }
    // The paper is taken over only when both measures are given, so half an answer cannot mix two
    // sizes.
    if (p.paperWidth > 0 && p.paperHeight > 0) {
        config.paperWidth = p.paperWidth;
        config.paperHeight = p.paperHeight;
    }
    // The print job lays the pages onto sheets as the dialog says.
    config.pageSet = p.pageSet == 1 || p.pageSet == 2 ? p.pageSet : 0;
    config.reverse = p.reverse != 0;
    config.pagesPerSheet = p.pagesPerSheet;
    // A scale outside 1 to 1000 falls back to 100 instead of being clamped: 1000 stays, 1001
    // becomes 100.
    config.scale = p.scale >= 1 && p.scale <= 1000 ? p.scale : 100;
    lvGdiSetPrinter(config);
    // The printer is read back to make sure the registration took hold under this name and output;
    // otherwise the print would go somewhere else.
    PrinterConfig set;
    if (!lvGdiGetPrinter(config.name, &set) || set.name != config.name || set.defaultOutput != config.defaultOutput)
        return false;

    std::u16string pages = p.allPages ? std::u16string() : text16::FromUtf8(Field(p.pages));
    std::vector<PrintPageRange> ranges = ParsePageRange(pages.c_str());
    // Without ranges the whole document prints. With two, say 2 to 4 and 7 to 7, fromPage and
    // toPage take 2 and 4 and the full text is kept in pages; a single range needs only the two
    // numbers.
    choice->pageChoice = !ranges.empty();
    choice->pages.clear();
    if (!ranges.empty()) {
        choice->fromPage = ranges.front().from;
        choice->toPage = ranges.front().to;
        if (ranges.size() > 1) choice->pages = pages;
    }
    // Copies are held between 1 and 999: 0 becomes 1 and 5000 becomes 999.
    choice->copies = std::clamp(p.copies, 1, 999);
    choice->collate = p.collate != 0;
    // Portrait stays the printer's own orientation when the report left it
    // to the printer (the printer is portrait).
    choice->orientation = p.landscape == 1 ? 1 : choice->orientation == 0 ? 0 : 2;
    choice->printerName = config.name;
    return true;
}

void UseDefaultPrintQueue(ViewChoosers& c) {
    const std::string queue = DefaultPrintQueue();
    PrinterConfig config;
    if (queue.empty() || !lvGdiGetPrinter(u"", &config)) return;
    config.name = text16::FromUtf8(queue);
    config.maxCopies = 1;
    config.landscape = false;
    config.defaultOutput = SpoolOf(c, queue);
    config.defaultPostScript = true;
    // Leaving before anything is registered keeps the present default printer. Past this point the
    // printer is registered first, and then made the default by its name.
    if (config.defaultOutput.empty()) return;
    lvGdiSetPrinter(config);
    lvGdiSetDefaultPrinter(config.name);
}

std::vector<std::string> SendSpooledDocuments(ViewChoosers& c, const std::string& title) {
    std::vector<std::string> refused;
    for (const auto& [queue, path] : c.spools) {
        std::error_code error;
        // An empty file means nothing was printed to the queue since the last send. A size that
        // cannot be read skips the queue too, and is tested second because file_size sets the
        // error.
        if (std::filesystem::file_size(path, error) == 0 || error) continue;
        std::string why;
        // A refusal is noted and the loop goes on, so one queue cannot hold up the others.
        // Emptying the file instead of deleting it lets the next document for the queue use the
        // same path.
        if (!SendToPrintQueue(queue, path, title, &why)) refused.push_back(why);
        // Sent or refused, the document is done with.
        if (truncate(path.c_str(), 0) != 0) std::filesystem::remove(path, error);
    }
    return refused;
}

void RemoveSpools(ViewChoosers& c) {
    for (const auto& spool : c.spools) {
        // A file that is already gone or cannot be removed is passed over, and the list is cleared
        // either way, so the next use of a queue makes a new file.
        std::error_code error;
        std::filesystem::remove(spool.second, error);
    }
    c.spools.clear();
}
