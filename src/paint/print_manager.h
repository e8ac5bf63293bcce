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

struct BandDefinition;
struct PaintRecord;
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
    // The height the report's top and bottom margins leave of the printable
    // area (0 or less when they leave none: top and bottom are then 0).
    int32_t roomDown = 0;
};

// What a document is written as.
enum class PrintOutput { Pdf, PostScript, Png };

// The print preview's sheet, in screen pixels (at the preview zoom where
// said), rulers included.
struct PreviewGeometry {
    int32_t pageWidth = 0;   // the paper at the zoom plus two ruler strips
    int32_t pageHeight = 0;
    int32_t width = 0;       // the printable area at 100 %
    int32_t height = 0;
    int32_t printableWidth = 0;   // printer pixels
    int32_t printableHeight = 0;  // printer pixels
    int32_t paperWidth = 0;  // the paper at 100 %
    int32_t paperHeight = 0;
    int32_t offsetX = 0;     // unprintable strips at 100 %
    int32_t offsetY = 0;
    int32_t stripRight = 0;
    int32_t stripBottom = 0;
    PrintMargins margins;         // from the sheet's edges to the printable area, rulers included
    PrintMargins printerMargins;  // as printing computes them, printer pixels
    int32_t printerPpiX = 96;
    int32_t printerPpiY = 96;
    int32_t screenPpiX = 96;
    int32_t screenPpiY = 96;
    int32_t rulerX = 0;  // thickness of the left and right rulers
    int32_t rulerY = 0;  // of the top and bottom rulers
    int32_t zoom = 100;
};
// A ruler strip's thickness at a resolution: 18 pixels at 96 dpi.
int32_t RulerThickness(int32_t pixelsPerInch);
// What MarginCursorAt answers besides 0 (inside the printable area): the
// cursors of the module's resources 3 (a left or right margin) and 5 (a top
// or bottom margin), or the window class's own cursor.
constexpr int kMarginCursorAcross = 3;
constexpr int kMarginCursorDown = 5;
constexpr int kClassCursor = -1;

// Where a job's pages go when its printer would draw and discard them (a
// printer without output of its own, as the library's own printer is): a
// host that must not hear "printed" for such pages lends this to the print
// manager for its call.
class PaperService {
public:
    virtual ~PaperService() = default;
    // The print queue the report's document goes to; empty, with the
    // reason, when there is none.
    virtual std::string QueueFor(LXInstance* instance, std::string* why) = 0;
    // Hands the complete PostScript file to the queue as one job; false
    // with the reason when it was not taken.
    virtual bool Send(const std::string& queue, const std::string& file, const std::string& title,
                      std::string* why) = 0;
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
    // printer, or it cannot be opened, with the reason in
    // DestinationRefusal. The caller deletes it.
    HDC CreatePrinterDC(bool prompt);
    // The print dialog: shows the report's print settings and its page
    // count, and applies what the user chose (page range, collation,
    // copies, device settings, printer). A device context for the chosen
    // printer, or null when the user cancelled.
    HDC RunPrintDialog();
    // The sheet the report's pages are laid out on (its printer and paper
    // settings), tenths of a millimetre, upright; 0 x 0 without a printer.
    void PaperOfReport(int* width, int* height);
    // The four margins for a printer device context whose printable area is
    // horzRes x vertRes pixels. Printing must be on (the report's units
    // convert at the printer's resolution).
    PrintMargins ComputeMargins(HDC dc, int32_t vertRes, int32_t horzRes);
    // Prints the report: 0 when every page was sent, -1 when the job was
    // cancelled, could not start, or no device context could be had, or
    // when another job runs. With a caller's device context the pages are
    // part of the caller's document (no StartDoc and no EndDoc).
    // With useDialog (and no caller's device context) the print dialog
    // chooses the printer first; a cancelled dialog prints nothing (-1).
    int PrintReport(bool showCancelDialog, HDC callerDc, bool useDialog);

    // The file the next document goes to, named by the host's caller, and
    // what it is written as (PNG: one file a page, the page's number in
    // place of "%d" in the name); empty: the report's allowed
    // PRINT.FILENAME, else the printer's own output.
    void SetOutputFile(std::u16string path, PrintOutput kind) {
        outputFile_ = std::move(path);
        outputKind_ = kind;
    }
    // The file the document would go to: the caller's, else PRINT.FILENAME
    // when the settings allow it, else empty.
    std::u16string OutputFile() const;
    // With a paper service (null: none), a job without the caller's file
    // prints to the report's PRINT.FILENAME as PDF when the settings allow
    // it and refuses a name they do not allow; without PRINT.FILENAME a
    // printer with output of its own prints as ever, else the document goes
    // as PostScript to the queue the service names, once complete; with no
    // queue the job prints nothing. A refused job answers -1 and says why in
    // DestinationRefusal.
    void SetPaperService(PaperService* service) {
        paper_ = service;
        if (service != nullptr) destinationRefusal_.clear();
    }
    // Why the last job printed nothing, or its document was not taken, for
    // want of a place to print to (a printer not found among them); empty
    // otherwise.
    const std::string& DestinationRefusal() const { return destinationRefusal_; }

    // The sheets the last job sent to the printer.
    int32_t PagesPrinted() const { return pagesPrinted_; }
    // The report's pages the last job printed (copies counted; a page
    // printed as several sheets across counts once), and the pages its
    // layout had.
    int32_t ReportPagesPrinted() const { return reportPagesPrinted_; }
    int32_t ReportPages() const { return reportPages_; }
    // The last job printed nothing because its page range (with the
    // even/odd choice) selects none of the report's pages: it started no
    // document and returned -1.
    bool NoPageSelected() const { return noPageSelected_; }
    // Why the last job printed nothing because the top and bottom margins
    // leave no room on the page for the bands that must share it (the
    // header bands, the footer and one detail row, or the summary): names
    // the margins and the page's height. Empty otherwise.
    const std::string& MarginsRefusal() const { return marginsRefusal_; }
    // Set while a device mode asked the printer for the copies.
    bool PrinterMakesCopies() const { return printerCopies_; }
    LXInstance* Instance() const { return instance_; }

    // ---- Print preview ----
    // The sheet's geometry for the report's printer (a US Letter sheet at
    // the screen's resolution without one) at the preview zoom; with zoom
    // to fit (flag 0x8 of the second flag word) the zoom is chosen first for
    // a client area of the size given.
    void ComputePreviewGeometry(int32_t clientWidth, int32_t clientHeight);
    // The largest zoom (percent, at most 100) at which the sheet and its
    // rulers fit the client area both ways.
    int32_t FitPreviewZoom(int32_t clientWidth, int32_t clientHeight) const;
    const PreviewGeometry& Preview() const { return preview_; }
    // Draws the sheet, the printable area's outline, and with rulers the
    // rulers and the margin markers, scrolled by the report's scroll
    // positions.
    void DrawPreviewPage(HDC dc);
    // Why the preview shows no pages: the margins leave no room on the
    // sheet for what a page must hold, as a print job would refuse them
    // (MarginsRefusal). Empty while they leave room. The preview then
    // lays out no pages and shows the reason on its sheet.
    const std::string& PreviewRefusal() const { return previewRefusal_; }
    // Writes the preview's refusal inside the sheet's printable area.
    void DrawPreviewRefusal(HDC dc);
    // The cursor for a client point (0 inside the printable area, else
    // kMarginCursorAcross, kMarginCursorDown or kClassCursor); a point on a
    // margin's marker in a ruler becomes the margin a drag moves.
    int MarginCursorAt(int32_t x, int32_t y);
    // Button down, mouse move and button up on a margin: the drag line is
    // drawn on the window's device context with the R2_NOTXORPEN mix, and
    // the dropped margin becomes Modify "lorvantine.print.margin.SIDE=N"
    // (report units), then event 0x919. EndMarginDrag: 1 applied, 0 no
    // margin was dragged, -1 the Modify was refused.
    void BeginMarginDrag(int32_t x, int32_t y);
    void TrackMarginDrag(HDC windowDc, int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight);
    int EndMarginDrag(int32_t x, int32_t y);
    // The margin the last cursor query found under the mouse (11 left, 12
    // right, 13 top, 14 bottom; 0 none): what a button press drags.
    int MarginDragKind() const { return dragKind_; }

    // ---- Print preview in the report window ----
    // Entering or leaving preview, and a printer, paper, margin or zoom
    // change: in preview the sheet's geometry, the printer's resolution
    // and printable row height, the rows laid out for the printer and
    // scaled to the sheet, the previewed page's rows and the bands placed
    // on the sheet; after preview the window's own layout again.
    void UpdatePreviewMetrics();
    // A band's rectangle on the sheet (kind 1 header, 2 footer, 3 detail,
    // 4 foreground, 5 background; tops relative to the printable area's
    // top) and its clip regions in the window.
    void PlaceBandInPreview(int kind, BandDefinition* band);
    // Every band of the report placed on the sheet.
    void PlacePreviewBands();
    // Paints the previewed sheet: the report once, or with newspaper
    // columns once a column; with several sheets across, each of them with
    // the pages that follow the previewed one.
    void PaintPreview(PaintRecord* paint);
    // Sheets the preview shows side by side: as many as the window's width
    // holds at the preview zoom (1 with a split window).
    int32_t PreviewPagesAcross() const;
    // With sheets side by side, the one (0 the first) under a window x;
    // 0 with one sheet.
    int32_t PreviewSheetAt(int32_t x) const;
    // Puts a sheet in the first's place as the window's own state: its
    // page's rows shown and the bands placed on it, one sheet width further
    // right per sheet (painting, and hit testing a point on it); sheet 0
    // gives the first back.
    void ShowPreviewSheet(int32_t sheet);
    // With newspaper columns, the column (0 the first) of the sheet shown
    // under a window x; 0 without columns.
    int32_t PreviewColumnAt(int32_t x) const;
    // Puts a newspaper column of the shown sheet in the first's place: its
    // layout page's rows, one column width further right per column; 0
    // gives the first back.
    void ShowPreviewColumn(int32_t column);

private:
    friend class PrintJob;
    // Fills a device mode for the report's settings; false when no field
    // needs one.
    bool BuildDevMode(const char16_t* device, DEVMODEW* mode);
    // A device context for a printer, with the device mode the report's
    // settings ask for.
    HDC CreateDeviceContext(const std::u16string& device);
    // The report's page count as its print preview lays it out; 0 when
    // none can be had.
    int32_t CountPages();
    bool PreviewInCentimetres() const;
    void DrawRulers(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void DrawMarginMarkers(HDC dc, int32_t top, int32_t bottom, int32_t left, int32_t right);
    // One sheet: the report once, or once a newspaper column.
    void PaintPreviewSheet(PaintRecord* paint);

    LXInstance* instance_;
    std::u16string outputFile_;
    PrintOutput outputKind_ = PrintOutput::Pdf;  // of the caller's file
    std::u16string device_;  // the printer the last device context was made for
    bool printerCopies_ = false;
    int32_t pagesPrinted_ = 0;
    int32_t reportPagesPrinted_ = 0;
    int32_t reportPages_ = 0;
    bool noPageSelected_ = false;
    std::string marginsRefusal_;
    PaperService* paper_ = nullptr;
    std::string destinationRefusal_;
    PreviewGeometry preview_;
    std::string previewRefusal_;
    int dragKind_ = 0;  // 11 left, 12 right, 13 top, 14 bottom margin; 0 none
    int32_t dragSheet_ = 0;  // the sheet whose margin is dragged (sheets side by side)
    // The sheet shown in the first's place, and the first's page and
    // horizontal scroll to give back.
    int32_t sheetShown_ = 0;
    int32_t sheetFirstPage_ = 0;
    int32_t sheetScroll_ = 0;
    int32_t columnShown_ = 0;  // likewise a newspaper column, and the first's offset
    int32_t columnOffset_ = 0;
    int32_t dragLast_ = 0;
    int32_t dragStart_ = 0;
    bool dragLinePending_ = false;
    bool previewShown_ = false;  // the report is laid out for the preview
};

// The print manager of a report shown in print preview (not a nested
// child drawn in its parent, not while it prints); null otherwise.
PrintManager* PreviewManagerOf(const LXInstance* instance);

// While it lives, a report in print preview with sheets side by side (or
// newspaper columns) has the sheet and column under window x in the
// first's place, so that what is hit there is what they show; the first
// comes back at its end. Nothing for other reports or a point on the first.
class PreviewSheetScope {
public:
    PreviewSheetScope(LXInstance* instance, int32_t x);
    ~PreviewSheetScope();
    PreviewSheetScope(const PreviewSheetScope&) = delete;
    PreviewSheetScope& operator=(const PreviewSheetScope&) = delete;

private:
    PrintManager* manager_ = nullptr;
    int32_t sheet_ = 0;
    int32_t column_ = 0;
};
// True while a print job runs on the calling thread.
bool PrintJobRunning();
// Cancels the running job of a report (on whatever thread it prints): 1
// done, -1 when the report is not printing, 0 for a null instance.
int CancelReportPrint(LXInstance* instance);
