/*
 * Converts between the viewer's plain choices and GTK's file filters, print settings and page
 * setup. ParseFileTypes and MakeFileFilter turn a filter text into dialog filters, while
 * OfferedName and WithExtension tidy the name a save dialog starts from or ends with.
 * FillPrintSettings and ReadPrintChoice are the two directions of one mapping and must change
 * together. In a choice, pages count from 1 and paper sides are in tenths of a millimetre; in GTK,
 * pages count from 0 and the sides are handled here in millimetres.
 */
#include "view_choices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace lvcli {

namespace {

// Empty parts are kept, so positions stay meaningful: "a,,b" gives three parts, and an empty text
// gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A pattern whose letters match either case ("*.txt" -> "*.[tT][xX][tT]").
std::string AnyCase(const std::string& pattern) {
    std::string out;
    for (char c : pattern) {
        char lower = char(std::tolower(static_cast<unsigned char>(c)));
        char upper = char(std::toupper(static_cast<unsigned char>(c)));
        if (lower != upper)
            out += std::string("[") + lower + upper + "]";
        else
            out += c;
    }
    return out;
}

// The array's size comes from its type, so this works only on true arrays, not pointers. Longer
// text is cut to N - 1 bytes to leave room for the terminator.
template <size_t N>
void SetField(char (&buffer)[N], const std::string& text) {
    size_t n = std::min(text.size(), N - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

template <size_t N>
std::string Field(const char (&buffer)[N]) {
    // strnlen stops at the array's end, so a field filled to its last byte without a terminator is
    // still read within bounds.
    return std::string(buffer, strnlen(buffer, N));
}

// A new paper size of those sides (millimetres): a standard one within half
// a millimetre, else a custom one.
GtkPaperSize* PaperOfSize(double width, double height) {
    // FALSE leaves custom sizes out of the list. The list and its elements belong to the caller,
    // which is why the loop goes on after a match: it has to free the rest.
    GList* sizes = gtk_paper_size_get_paper_sizes(FALSE);
    GtkPaperSize* found = nullptr;
    for (GList* at = sizes; at != nullptr; at = at->next) {
        auto* size = static_cast<GtkPaperSize*>(at->data);
        // The match is taken as a copy because the element itself is freed just below. The first
        // match wins, and sides are compared in the order given, so 297 by 210 does not match a
        // size listed as 210 by 297.
        if (found == nullptr && std::fabs(gtk_paper_size_get_width(size, GTK_UNIT_MM) - width) < 0.5 &&
            std::fabs(gtk_paper_size_get_height(size, GTK_UNIT_MM) - height) < 0.5)
            found = gtk_paper_size_copy(size);
        gtk_paper_size_free(size);
    }
    g_list_free(sizes);
    if (found != nullptr) return found;
    // The name carries the sides in tenths of a millimetre, so different sizes get different
    // names: 100.5 by 200 gives "custom_1005x2000".
    const std::string name = "custom_" + std::to_string(int(std::lround(width * 10))) + "x" +
                             std::to_string(int(std::lround(height * 10)));
    return gtk_paper_size_new_custom(name.c_str(), "Report paper", width, height, GTK_UNIT_MM);
}

}  // namespace

std::vector<FileType> ParseFileTypes(const char* filter) {
    std::vector<FileType> types;
    if (filter == nullptr) return types;
    std::vector<std::string> parts = Split(filter, '\t');
    // Names and pattern lists alternate between tabs. "Text\t*.txt; *.log\tAll" gives one type
    // with two patterns; the last name has no list after it and is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileType type;
        type.name = parts[i];
        for (const std::string& p : Split(parts[i + 1], ';')) {
            std::string pattern = Trimmed(p);
            if (!pattern.empty()) type.patterns.push_back(pattern);
        }
        // A type without a usable pattern would be a filter that shows nothing, so it is left out.
        if (!type.patterns.empty()) types.push_back(type);
    }
    return types;
}

GtkFileFilter* MakeFileFilter(const FileType& type) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, type.name.c_str());
    for (const std::string& pattern : type.patterns)
        gtk_file_filter_add_pattern(filter, pattern == "*.*" ? "*" : AnyCase(pattern).c_str());
    return filter;
}

std::string OfferedName(const char* name) {
    std::string n = name != nullptr ? name : "";
    size_t slash = n.find_last_of("/\\");
    // Both kinds of slash end a folder part, so "C:\out\a.pdf" becomes "a.pdf".
    if (slash != std::string::npos) n.erase(0, slash + 1);
    // A wildcard means the text is a pattern and not a name, so nothing is offered.
    if (n.find_first_of("*?") != std::string::npos) return {};
    return n;
}

std::string WithExtension(const std::string& path, const char* extension) {
    if (extension == nullptr || extension[0] == 0) return path;
    size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Only the last part of the path is searched for a dot: with "pdf", "/tmp/v1.2/report" becomes
    // "/tmp/v1.2/report.pdf", while "report.txt" and a path ending in "/" stay as they are.
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + "." + extension;
}

void FillPrintSettings(const lvViewPrintChoice& choice, GtkPrintSettings* settings, GtkPageSetup* setup) {
    std::string printer = Field(choice.printer);
    if (!printer.empty()) gtk_print_settings_set_printer(settings, printer.c_str());
    gtk_print_settings_set_n_copies(settings, std::max(choice.copies, 1));
    gtk_print_settings_set_collate(settings, choice.collate != 0);
    // The numbers 1 for even and 2 for odd are the ones ReadPrintChoice writes back.
    gtk_print_settings_set_page_set(settings, choice.pageSet == 1   ? GTK_PAGE_SET_EVEN
                                              : choice.pageSet == 2 ? GTK_PAGE_SET_ODD
                                                                    : GTK_PAGE_SET_ALL);
    gtk_print_settings_set_reverse(settings, choice.reverse != 0);
    gtk_print_settings_set_number_up(settings, std::max(choice.pagesPerSheet, 1));
    gtk_print_settings_set_scale(settings, choice.scale > 0 ? choice.scale : 100);
    std::vector<GtkPageRange> ranges;
    if (!choice.allPages) {
        for (const std::string& part : Split(Field(choice.pages), ',')) {
            int from = 0, to = 0;
            char tail = 0;
            // The %c catches text after a full range: "2-5" reads two values, while "2-5x" reads
            // three and is refused below. A single "3" reads one and becomes 3 to 3.
            int n = std::sscanf(part.c_str(), "%d-%d%c", &from, &to, &tail);
            if (n == 1) to = from;
            // GTK counts pages from 0 with both ends included, so "2-5" becomes 1 to 4. Parts that
            // start below 1 or run backwards are skipped.
            if ((n == 1 || n == 2) && from >= 1 && to >= from) ranges.push_back(GtkPageRange{from - 1, to - 1});
        }
    }
    // When no listed part was usable, all pages are printed, the same as with allPages set.
    if (ranges.empty()) {
        gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_ALL);
    } else {
        gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_RANGES);
        gtk_print_settings_set_page_ranges(settings, ranges.data(), int(ranges.size()));
    }
    // A negative value means no orientation was chosen, and the setup keeps its own.
    if (choice.landscape >= 0)
        gtk_page_setup_set_orientation(setup, choice.landscape == 1 ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                                    : GTK_PAGE_ORIENTATION_PORTRAIT);
    // The report's paper: the standard size of those sides when there is
    // one (the dialog names it), else a size of its own.
    if (choice.paperWidth > 0 && choice.paperHeight > 0) {
        // A choice of 2100 by 2970 is 210 by 297 millimetres, which is A4.
        GtkPaperSize* paper = PaperOfSize(choice.paperWidth / 10.0, choice.paperHeight / 10.0);
        gtk_page_setup_set_paper_size(setup, paper);
        gtk_print_settings_set_paper_size(settings, paper);
        // Both setters above keep their own copy of the size, so this one is still ours to free.
        gtk_paper_size_free(paper);
    }
}

// Every refusal comes before the first write to choice, so a false result leaves it as it was.
// Keep new checks above that point. choice is also read: its incoming landscape counts when there
// is no setup.
bool ReadPrintChoice(GtkPrintSettings* settings, GtkPageSetup* setup, const char* printer,
                     lvViewPrintChoice* choice) {
    std::string file;
    if (const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI)) {
        gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
        // Fails for a URI that is not a local file, since the output can only go to a path.
        if (path == nullptr) return false;
        gchar* utf8 = g_filename_to_utf8(path, -1, nullptr, nullptr, nullptr);
        g_free(path);
        if (utf8 == nullptr) return false;
        file = utf8;
        g_free(utf8);
        // A path too long for the field is refused, because a shortened one would name another
        // file. The equal case is refused as well, as the terminator needs a byte.
        if (file.size() >= sizeof choice->file) return false;
    }
    std::string name = printer != nullptr ? printer : "";
    if (name.empty() && file.empty()) return false;
    // The report writes PDF and PostScript only.
    const char* format = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
    std::string kind = format != nullptr ? format : "pdf";
    // The format matters only for output to a file; when none is set it counts as "pdf".
    if (!file.empty() && kind != "pdf" && kind != "ps") return false;
    SetField(choice->printer, name);
    SetField(choice->file, file);
    choice->postScript = !file.empty() && kind == "ps" ? 1 : 0;

    // The pages: all, or the ranges listed (1-based; what does not fit the
    // field is left out whole).
    choice->allPages = 1;
    choice->pages[0] = 0;
    if (gtk_print_settings_get_print_pages(settings) == GTK_PRINT_PAGES_RANGES) {
        int n = 0;
        GtkPageRange* ranges = gtk_print_settings_get_page_ranges(settings, &n);
        std::string pages;
        for (int i = 0; i < n; ++i) {
            // Back to counting from 1: a range of 1 to 4 becomes "2-5". An end below the start,
            // which GTK may use for an open range, is raised to the start.
            int from = std::max(ranges[i].start, 0) + 1, to = std::max(ranges[i].end, ranges[i].start) + 1;
            std::string part = from == to ? std::to_string(from) : std::to_string(from) + "-" + std::to_string(to);
            // The added 1 is for the comma, and the comparison leaves a byte for the terminator.
            // The first range that does not fit ends the list, so later, shorter ones are left out
            // too.
            if (pages.size() + part.size() + 1 >= sizeof choice->pages) break;
            pages += (pages.empty() ? "" : ",") + part;
        }
        g_free(ranges);
        // allPages is cleared only when some range was kept, so an empty list means all pages.
        if (!pages.empty()) {
            choice->allPages = 0;
            SetField(choice->pages, pages);
        }
    }
    choice->copies = std::max(gtk_print_settings_get_n_copies(settings), 1);
    choice->collate = gtk_print_settings_get_collate(settings) ? 1 : 0;
    // How the pages go onto sheets.
    GtkPageSet set = gtk_print_settings_get_page_set(settings);
    choice->pageSet = set == GTK_PAGE_SET_EVEN ? 1 : set == GTK_PAGE_SET_ODD ? 2 : 0;
    choice->reverse = gtk_print_settings_get_reverse(settings) ? 1 : 0;
    choice->pagesPerSheet = std::max(gtk_print_settings_get_number_up(settings), 1);
    double scale = gtk_print_settings_get_scale(settings);
    // Checking the range first also keeps the conversion to int in bounds; anything outside 1 to
    // 1000 becomes 100 percent.
    choice->scale = scale >= 1 && scale <= 1000 ? int(std::lround(scale)) : 100;
    // Zero sides mean no paper is known, and FillPrintSettings then leaves the paper alone.
    choice->paperWidth = choice->paperHeight = 0;
    if (setup != nullptr) {
        GtkPageOrientation o = gtk_page_setup_get_orientation(setup);
        // A choice has no value for reversed pages, so both landscape forms become 1 and both
        // portrait forms 0.
        choice->landscape = o == GTK_PAGE_ORIENTATION_LANDSCAPE || o == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE ? 1 : 0;
        if (GtkPaperSize* paper = gtk_page_setup_get_paper_size(setup)) {
            // Rounding matters because a side such as 215.9 times 10 may fall just under 2159,
            // which a plain cast would cut to 2158.
            choice->paperWidth = int(std::lround(gtk_paper_size_get_width(paper, GTK_UNIT_MM) * 10));
            choice->paperHeight = int(std::lround(gtk_paper_size_get_height(paper, GTK_UNIT_MM) * 10));
        }
    } else if (choice->landscape < 0) {
        // Without a setup the caller's orientation stands, and only an undecided negative one
        // becomes portrait.
        choice->landscape = 0;
    }
    return true;
}

}  // namespace lvcli
