// PrintManager: the report's print service. It opens the printer device
// context the report's print settings ask for, computes the margins in
// printer pixels, lays the report out again for the printer and prints it
// page by page (page ranges, even or odd pages, copies and collation,
// newspaper columns, pages across for reports wider than the paper) with a
// modeless cancel dialog, raising print start (0x913), print page (0x914)
// and print end (0x915). One print job runs at a time in the process: the
// cancel flag and the cancel dialog are the process's.
//
// A report never chooses the file it prints to: the output file comes from
// the host's caller (SetOutputFile); a PRINT.FILENAME of the report is
// honoured only inside a folder that the settings allow for print files
// ([Lorvantine] PrintFolders, none by default).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

struct LXInstance;
struct DEVMODEW;

// State bit (stateFlags): the report holds a caller's print document open.
constexpr uint32_t kStatePrintOpen = 0x40;

// One pair of a page range: pages from .. to, 1-based.
struct PrintPageRange {
    int32_t from;
    int32_t to;
};

// PRINT.PAGE.RANGE read into pairs: integers separated by commas, a pair
// written as two integers joined by a hyphen, a single number n meaning
// (n, n). The parse stops at a token that is no integer where one is
// expected or a pair not followed by a comma or the end; the pairs read so
// far apply. Empty (or null) text: no pairs, every page is printed.
std::vector<PrintPageRange> ParsePageRange(const char16_t* text);
// Whether page (1-based) is printed: some pair holds it (or there are no
// pairs), and the range include (0 all, 1 even pages only, 2 odd pages
// only) lets it through.
bool PagePrinted(const std::vector<PrintPageRange>& ranges, int include, int32_t page);

// Margins in printer pixels, measured from the printable area's edges.
struct PrintMargins {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class PrintManager {
public:
    explicit PrintManager(LXInstance* instance) : instance_(instance) {}
    PrintManager(const PrintManager&) = delete;
    PrintManager& operator=(const PrintManager&) = delete;

    // A new printer device context for the report's printer (PRINT.
    // PRINTERNAME, else the default printer; an unknown name falls back to
    // the default only with PRINT.CANUSEDEFAULTPRINTER) with a device mode
    // for the settings the report gives; null when there is no such
    // printer. The caller deletes it.
    HDC CreatePrinterDC(bool prompt);
    // The four margins for a printer device context whose printable area is
    // horzRes x vertRes pixels. Printing must be on (the report's units
    // convert at the printer's resolution).
    PrintMargins ComputeMargins(HDC dc, int32_t vertRes, int32_t horzRes);
    // Prints the report: 0 when every page was sent, -1 when the job was
    // cancelled, could not start, or no device context could be had, or
    // when another job runs. With a caller's device context the pages are
    // part of the caller's document (no StartDoc and no EndDoc).
    int PrintReport(bool showCancelDialog, HDC callerDc, bool useDialog);

    // The file the next document goes to, named by the host's caller (PDF,
    // or PostScript); empty: the report's
    // allowed PRINT.FILENAME, else the printer's own output.
    void SetOutputFile(std::u16string path, bool postScript) {
        outputFile_ = std::move(path);
        postScript_ = postScript;
    }
    // The file the document would go to: the caller's, else PRINT.FILENAME
    // when the settings allow it, else empty.
    std::u16string OutputFile() const;

    // The sheets the last job sent to the printer.
    int32_t PagesPrinted() const { return pagesPrinted_; }
    // Set while a device mode asked the printer for the copies.
    bool PrinterMakesCopies() const { return printerCopies_; }
    LXInstance* Instance() const { return instance_; }

private:
    friend class PrintJob;
    // Fills a device mode for the report's settings; false when no field
    // needs one.
    bool BuildDevMode(const char16_t* device, DEVMODEW* mode);

    LXInstance* instance_;
    std::u16string outputFile_;
    bool postScript_ = false;  // the caller's file is PostScript
    std::u16string device_;  // the printer the last device context was made for
    bool printerCopies_ = false;
    int32_t pagesPrinted_ = 0;
};

// True while a print job runs in this process.
bool PrintJobRunning();
// Cancels the running job of a report: 1 done, -1 when the report is not
// printing, 0 for a null instance.
int CancelReportPrint(LXInstance* instance);
