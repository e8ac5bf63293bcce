// The print job: lays the report out again in printer pixels, prints the
// pages of the page range (copies, collation, newspaper columns, pages
// across), raises the print events and puts the report back as it was,
// also when the job is cancelled or an error unwinds through it.
#include <algorithm>
#include <new>
#include <optional>

#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/msgtext.h"
#include "core/recovery.h"
#include "core/units.h"
#include "data/aggregate_values.h"
#include "data/entry.h"
#include "data/notify.h"
#include "data/paging.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "paint/band_regions.h"
#include "paint/gdi_cache.h"
#include "paint/nested_paint.h"
#include "paint/page_room.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/print_cancel.h"
#include "paint/print_manager.h"
#include "paint/report_geometry.h"
#include "paint/row_layout.h"
#include "platform/shr/files.h"
#include "platform/shr/path_policy.h"
#include "platform/shr/progress.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/gdiconst.h"
#include "platform/win/input.h"
#include "platform/win/window.h"
#include "styles/label_layout.h"

namespace {

// Everything the job changes in the instance, as it was before.
struct SavedView {
    uint32_t flags2;
    int16_t ppiX, ppiY;
    int16_t clientWidth, clientHeight;
    int32_t detailAreaHeight;
    int32_t hScroll, hScroll2, hSplit, vScroll, hColumn, vColumn, rowArea;
    int16_t pageLeft, pageTop;
    int32_t firstVisible, lastVisible;
    int16_t detailScrolls;
    char16_t* currentPrinter;
    LXPagingState paging;
    LabelFit labels;
};

// The temporary PostScript file of a document for a print queue, removed
// with the job.
class SpoolFile {
public:
    SpoolFile() = default;
    ~SpoolFile() {
        if (!path_.empty()) shFileDelete(path_);
    }
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;
    bool Make() {
        path_ = shTempFileName(u"lorvantine-print-");
        return !path_.empty();
    }
    const std::u16string& Path() const { return path_; }

private:
    std::u16string path_;
};

}  // namespace

// One run of PrintManager::PrintReport. The destructor gives everything
// back: the job's print state, the device context it owns, the cancel
// dialog and, while the report still lives, the report's view.
class PrintJob {
public:
    PrintJob(PrintManager* manager, HDC callerDc)
        : manager_(manager), in_(manager->Instance()), callerDc_(callerDc) {}
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    int Run(bool showCancelDialog, bool useDialog);

private:
    // With the manager's paper service, where the document goes when the
    // caller named no file (see PrintManager::SetPaperService); false, with
    // the reason in the manager, when it has nowhere to go.
    bool ChooseDestination();
    bool RefuseDestination(const std::string& why);
    // The file the document goes to (empty: the printer's own output) and
    // the data type it is written as (null: by the file's name).
    std::u16string Output() const;
    const char16_t* OutputType() const;
    void Save();
    void Restore();
    // Lays the report out for the printer; false, with the reason in the
    // manager, when the margins leave no room for the bands that must
    // share a page.
    bool LayOut();
    // The reason the margins leave no room on the page (empty: they do).
    std::u16string NoRoomBetweenMargins() const;
    int32_t LayoutPages() const;
    // Shows the layout page (0-based) through the paint: its rows and its
    // offset.
    void ShowLayoutPage(int32_t layoutPage);
    // Prints the sheets of page i (1-based), one a page across; false when the job was
    // cancelled or the printer refused a page.
    bool PrintPage(int32_t page);
    // Paints the newspaper columns of page i on the sheet that starts
    // across pixels into the report.
    void PaintColumns(int32_t page, int32_t across);
    void Notify(uint16_t code, std::initializer_list<intptr_t> words);
    // Pumps the thread's messages; a message whose handler destroyed the
    // report ends the job as a destroying event does.
    void Pump(bool justOne);

    PrintManager* manager_;
    LXInstance* in_;
    HDC callerDc_;
    HDC dc_ = nullptr;
    bool ownsDc_ = false;
    bool callerSaved_ = false;
    bool saved_ = false;
    bool docStarted_ = false;
    std::optional<PrintJobState> state_;  // from the start of the run
    HWND disabledWindow_ = nullptr;
    HWND focus_ = nullptr;
    SavedView view_{};
    LXPagingState* paging_ = nullptr;
    std::vector<PrintPageRange> ranges_;
    int32_t pageHeight_ = 0;   // one layout page (one newspaper column), printer pixels
    int32_t layoutPages_ = 1;  // pages of the layout
    int32_t pages_ = 1;        // printed pages (sheets down) e
    int32_t columns_ = 1;
    int32_t columnStep_ = 0;
    int32_t acrossExtent_ = 0;
    int32_t printed_ = 0;  // sheets
    int32_t reportPagesPrinted_ = 0;
    bool refused_ = false;  // StartDoc or EndPage failed
    bool completed_ = false;  // the page loop ran to its end (not unwound)
    std::u16string destination_;  // chosen by ChooseDestination; empty: none chosen
    PrintOutput destinationKind_ = PrintOutput::Pdf;
    std::string queue_;  // the print queue the spool file goes to
    SpoolFile spool_;
    std::string title_;  // the document's name
    PrintMargins margins_;
};

void PrintJob::Save() {
    SavedView& v = view_;
    v.flags2 = in_->flags2;
    v.ppiX = in_->pixelsPerInchX;
    v.ppiY = in_->pixelsPerInchY;
    v.clientWidth = in_->clientWidth;
    v.clientHeight = in_->clientHeight;
    v.detailAreaHeight = in_->detailAreaHeight;
    v.hScroll = in_->hScrollPosition;
    v.hScroll2 = in_->hScrollPosition2;
    v.hSplit = in_->hSplitPosition;
    v.vScroll = in_->vScrollPosition;
    v.hColumn = in_->hColumnOffset;
    v.vColumn = in_->vColumnOffset;
    v.rowArea = in_->rowAreaOffset;
    v.pageLeft = in_->pageLeftOffset;
    v.pageTop = in_->pageTopOffset;
    TableData* t = in_->tableData;
    v.firstVisible = t != nullptr ? t->firstVisibleRow : 0;
    v.lastVisible = t != nullptr ? t->lastVisibleRow : 0;
    v.detailScrolls = in_->detailBand != nullptr ? in_->detailBand->scrollsWithRows : 0;
    v.currentPrinter = in_->currentPrinterName;
    v.paging = *paging_;
    v.labels = CurrentLabelFit(in_);
    saved_ = true;
}

void PrintJob::Restore() {
    const SavedView& v = view_;
    in_->flags2 = v.flags2;
    in_->pixelsPerInchX = v.ppiX;
    in_->pixelsPerInchY = v.ppiY;
    in_->hScrollPosition = v.hScroll;
    in_->hScrollPosition2 = v.hScroll2;
    in_->hSplitPosition = v.hSplit;
    in_->vScrollPosition = v.vScroll;
    in_->hColumnOffset = v.hColumn;
    in_->vColumnOffset = v.vColumn;
    in_->rowAreaOffset = v.rowArea;
    in_->pageLeftOffset = v.pageLeft;
    in_->pageTopOffset = v.pageTop;
    if (in_->detailBand != nullptr) in_->detailBand->scrollsWithRows = v.detailScrolls;
    in_->currentPrinterName = v.currentPrinter;
    // The page table of the printer layout goes; the window's layout below
    // makes its own.
    PageRecord* pages = paging_->pages;
    int32_t count = paging_->pageCount;
    *paging_ = v.paging;
    paging_->pages = pages;
    paging_->pageCount = count;
    ApplyLabelFit(in_, v.labels);
    FreeGdiCache(in_, true);
    InvalidateObjectGeometry(in_);
    // The window's layout again.
    LXRegion(in_).Layout(v.clientWidth, v.clientHeight);
    ComputeRowLayout(in_, true);
    if (TableData* t = in_->tableData) {
        t->firstVisibleRow = v.firstVisible;
        t->lastVisibleRow = v.lastVisible;
    }
    in_->stateFlags &= ~kStatePrintOpen;
}

PrintJob::~PrintJob() {
    // A refused job changed nothing: the running one's state stays.
    if (!state_) return;
    bool live = IsLiveInstance(in_);
    if (dc_ != nullptr) {
        if (docStarted_) {
            if (!completed_ || PrintCancelled() || refused_)
                AbortDoc(dc_);
            else
                EndDoc(dc_);
        }
        if (callerSaved_) RestoreDC(dc_, -1);
        if (ownsDc_) DeleteDC(dc_);
    }
    DestroyPrintCancelDialog();
    if (live && saved_) Restore();
    if (disabledWindow_ != nullptr && IsWindow(disabledWindow_)) EnableWindow(disabledWindow_, TRUE);
    if (focus_ != nullptr && IsWindow(focus_)) SetFocus(focus_);
    state_.reset();
}

void PrintJob::Notify(uint16_t code, std::initializer_list<intptr_t> words) {
    if (!IsEventEnabled(in_, code)) return;
    SetEventArgs(in_, words);
    NotifyOwner(in_, code);
}

void PrintJob::Pump(bool justOne) {
    PumpPrintMessages(justOne);
    if (!IsLiveInstance(in_)) throw LXReportDestroyed();
}

int32_t PrintJob::LayoutPages() const {
    if (paging_->pages == nullptr || paging_->pageCount <= 0) return 1;
    const PageRecord& last = paging_->pages[paging_->pageCount - 1];
    return std::max(last.pagesBefore + std::max(last.span, 1), 1);
}

std::u16string PrintJob::NoRoomBetweenMargins() const {
    PrinterPage page;
    page.paperWidth = GetDeviceCaps(dc_, PHYSICALWIDTH);
    page.paperHeight = GetDeviceCaps(dc_, PHYSICALHEIGHT);
    page.printableWidth = GetDeviceCaps(dc_, HORZRES);
    page.printableHeight = GetDeviceCaps(dc_, VERTRES);
    return MarginsLeaveNoRoom(in_, margins_, page);
}

bool PrintJob::LayOut() {
    in_->pixelsPerInchX = int16_t(GetDeviceCaps(dc_, LOGPIXELSX));
    in_->pixelsPerInchY = int16_t(GetDeviceCaps(dc_, LOGPIXELSY));
    SetMapMode(dc_, MM_TEXT);
    FreeGdiCache(in_, false);
    InvalidateObjectGeometry(in_);
    in_->hScrollPosition = in_->hScrollPosition2 = in_->hSplitPosition = 0;
    in_->vScrollPosition = in_->hColumnOffset = in_->vColumnOffset = in_->rowAreaOffset = 0;
    in_->SetFlag2(lxFlag2PrintPreview, false);
    int32_t horz = GetDeviceCaps(dc_, HORZRES);
    int32_t vert = GetDeviceCaps(dc_, VERTRES);
    margins_ = manager_->ComputeMargins(dc_, vert, horz);
    manager_->marginsRefusal_ = text16::ToUtf8(NoRoomBetweenMargins());
    if (!manager_->marginsRefusal_.empty()) return false;
    if (in_->presentationStyle == lxStyleLabel) {
        // As many labels a page as fit on it whole.
        int32_t width = 0, height = 0;
        LabelRoom(in_, margins_, PrinterPage{0, 0, horz, vert}, &width, &height);
        ApplyLabelFit(in_, LabelFitForPage(in_, width, height));
    }
    in_->pageLeftOffset = int16_t(std::min(margins_.left, 32767));
    in_->pageTopOffset = int16_t(std::min(margins_.top, 32767));
    LXRegion(in_).Layout(horz - margins_.right, vert - margins_.bottom - margins_.top);
    if (in_->detailBand != nullptr) in_->detailBand->scrollsWithRows = 1;
    pageHeight_ = std::max(in_->detailAreaHeight, 1);
    paging_->printablePageHeight = pageHeight_;
    paging_->printableWidth = horz - margins_.right;
    paging_->screenPages = false;
    ComputeRowLayout(in_, true);
    if (in_->Flag3(lxFlag3NestedReport)) ComputeNestedReportWidth(in_);
    layoutPages_ = LayoutPages();
    // Newspaper columns: a sheet holds PRINT.COLUMNS layout pages side by
    // side, each PRINT.COLUMNS.WIDTH wide.
    int32_t printable = std::max(horz - margins_.right - margins_.left, 1);
    int32_t reportWidth = ReportWidthPixels(in_);
    columns_ = in_->printColumns >= 2 ? in_->printColumns : 1;
    if (columns_ >= 2) {
        columnStep_ = std::max(UnitsToPixelsX(in_, in_->printColumnWidth), 1);
        reportWidth = columnStep_;
    } else {
        columnStep_ = printable;
    }
    pages_ = (layoutPages_ + columns_ - 1) / columns_;
    if (pages_ < 1) pages_ = 1;
    // Pages across: the report's width in whole printable widths; the
    // label style prints one.
    acrossExtent_ = columnStep_;
    if (in_->presentationStyle != lxStyleLabel && columns_ < 2 && reportWidth > columnStep_)
        acrossExtent_ = (reportWidth + columnStep_ - 1) / columnStep_ * columnStep_;
    // The page counters count layout pages, as the page functions read
    // them (a sheet of newspaper columns holds several).
    paging_->printLastPage = layoutPages_ - 1;
    return true;
}

void PrintJob::ShowLayoutPage(int32_t layoutPage) {
    TableData* t = in_->tableData;
    in_->vScrollPosition = layoutPage * pageHeight_;
    if (t == nullptr) return;
    int32_t first = -1, last = -1;
    PageTableRows(*paging_, layoutPage, &first, &last);
    bool changed = first != t->firstVisibleRow || last != t->lastVisibleRow;
    t->firstVisibleRow = first;
    t->lastVisibleRow = last;
    // Page aggregates follow the page's rows.
    if (changed) RecalcPageAggregates(in_);
}

void PrintJob::PaintColumns(int32_t page, int32_t across) {
    int32_t right = paging_->printableWidth;
    for (int32_t c = 1; c <= columns_; ++c) {
        int32_t layoutPage = (page - 1) * columns_ + (c - 1);
        int32_t x = margins_.left + (c - 1) * columnStep_;
        if (c > 1 && (x >= right || layoutPage >= layoutPages_)) break;
        in_->hColumnOffset = across - (c - 1) * columnStep_;
        paging_->printPage = layoutPage;
        paging_->newspaperColumn = columns_ >= 2 ? c : 0;
        ShowLayoutPage(layoutPage);
        PaintRecord paint;
        paint.dc = dc_;
        LXPainter painter(in_, &paint);
        in_->root->Accept(&painter);
        Pump(true);
        if (PrintCancelled()) break;
    }
    paging_->newspaperColumn = 0;
}

bool PrintJob::PrintPage(int32_t page) {
    for (int32_t across = 0; across < acrossExtent_; across += columnStep_) {
        if (PrintCancelled()) return false;
        if (StartPage(dc_) <= 0) {
            refused_ = true;
            return false;
        }
        SetMapMode(dc_, MM_TEXT);
        paging_->printPageAcross = across / columnStep_;
        PaintColumns(page, across);
        SelectClipRgn(dc_, nullptr);
        if (EndPage(dc_) < 0) {
            refused_ = true;
            return false;
        }
        ++printed_;
    }
    return !PrintCancelled();
}

int PrintJob::Run(bool showCancelDialog, bool useDialog) {
    // One job at a time on a thread (an event of a running job may not
    // print); other threads print jobs of their own.
    if (PrintJobActive() || in_->Flag2(lxFlag2Printing) || (in_->stateFlags & kStatePrintOpen) != 0) return -1;
    if (in_->root == nullptr) return -1;
    manager_->pagesPrinted_ = manager_->reportPagesPrinted_ = manager_->reportPages_ = 0;
    manager_->noPageSelected_ = false;
    manager_->marginsRefusal_.clear();
    manager_->destinationRefusal_.clear();
    paging_ = EnsurePagingState(in_);
    if (paging_ == nullptr) return -1;
    state_.emplace(in_);
    if (callerDc_ != nullptr) {
        dc_ = callerDc_;
        callerSaved_ = SaveDC(dc_) != 0;
    } else {
        // The print dialog chooses the printer unless the report shows no
        // dialogs; a cancelled dialog prints nothing.
        dc_ = useDialog && !in_->NoUserPrompts() ? manager_->RunPrintDialog() : manager_->CreatePrinterDC(false);
        ownsDc_ = true;
        if (!IsLiveInstance(in_)) throw LXReportDestroyed();
    }
    if (dc_ == nullptr) return -1;
    if (ownsDc_ && manager_->paper_ != nullptr && !ChooseDestination()) return -1;
    Save();
    in_->SetFlag2(lxFlag2Printing, true);
    HWND window = in_->window;
    focus_ = GetFocus();
    if (window != nullptr && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        disabledWindow_ = window;
    }
    // Margins that leave no room on the page print nothing.
    if (!LayOut()) return -1;
    ranges_ = ParsePageRange(in_->printPageRange);
    manager_->reportPages_ = pages_;
    // A range that selects none of the report's pages prints nothing: no
    // document is started (it would be an empty one).
    bool selected = false;
    for (int32_t page = 1; page <= pages_ && !selected; ++page)
        selected = PagePrinted(ranges_, in_->printPageRangeInclude, page);
    if (!selected) {
        manager_->noPageSelected_ = true;
        return -1;
    }
    if (showCancelDialog && !in_->NoUserPrompts()) {
        std::u16string device = manager_->device_;
        std::u16string port = Output();
        CreatePrintCancelDialog(window, MessageString(147, {device.c_str(), port.c_str()}));
    }
    if (ownsDc_) {
        SetAbortProc(dc_, nullptr);
        std::u16string name = in_->printDocumentName != nullptr && in_->printDocumentName[0] != 0
                                  ? std::u16string(in_->printDocumentName).substr(0, 255)
                                  : std::u16string(u"Lorvantine");
        std::u16string output = Output();
        DOCINFOW info{};
        info.cbSize = sizeof info;
        info.lpszDocName = name.c_str();
        info.lpszOutput = output.empty() ? nullptr : output.c_str();
        info.lpszDatatype = OutputType();
        title_ = text16::ToUtf8(name);
        if (StartDocW(dc_, &info) < 1) {
            refused_ = true;
            SetPrintCancelled(true);
        } else {
            docStarted_ = true;
        }
    }
    if (!PrintCancelled()) Notify(evPrintStart, {pages_});
    int32_t copies = in_->printCopies;
    bool collate = in_->Flag3(lxFlag3CollateCopies);
    int32_t passes = copies < 2 || (!collate && manager_->PrinterMakesCopies()) ? 1 : copies;
    bool oneCopyText = passes == 1;
    for (int32_t copy = 1; copy <= passes && !PrintCancelled(); ++copy) {
        for (int32_t page = 1; page <= pages_; ++page) {
            if (PrintCancelled()) break;
            paging_->printPage = (page - 1) * columns_;
            if (!PagePrinted(ranges_, in_->printPageRangeInclude, page)) continue;
            if (IsEventEnabled(in_, evPrintPage)) {
                SetEventArgs(in_, {page, copy});
                if (NotifyOwner(in_, evPrintPage) != 0) continue;
            }
            Pump(false);
            if (PrintCancelled()) break;
            SetPrintCancelText(oneCopyText ? MessageString(146, {long(page), long(pages_)})
                                           : MessageString(162, {long(page), long(pages_), long(copy)}));
            if (!PrintPage(page)) {
                if (refused_) SetPrintCancelled(true);
                break;
            }
            ++reportPagesPrinted_;
            shProgressNote("pages printed", reportPagesPrinted_, pages_);
        }
    }
    completed_ = true;
    manager_->pagesPrinted_ = printed_;
    manager_->reportPagesPrinted_ = reportPagesPrinted_;
    Notify(evPrintEnd, {printed_});
    paging_->printPage = 0;
    // The document ends here rather than with the job, so that a document
    // whose file could not be written whole fails the job.
    if (docStarted_ && !PrintCancelled() && !refused_) {
        docStarted_ = false;
        if (EndDoc(dc_) <= 0) refused_ = true;
    }
    if (!queue_.empty() && !PrintCancelled() && !refused_) {
        // The document is complete: the queue takes it as one job.
        std::string why;
        if (!manager_->paper_->Send(queue_, text16::ToUtf8(spool_.Path()), title_, &why)) {
            manager_->destinationRefusal_ = why;
            refused_ = true;
        }
    }
    return PrintCancelled() || refused_ ? -1 : 0;
}

bool PrintJob::RefuseDestination(const std::string& why) {
    manager_->destinationRefusal_ = why + "; nothing was printed";
    return false;
}

bool PrintJob::ChooseDestination() {
    if (!manager_->outputFile_.empty()) return true;
    // A report names its print file in its source: only inside a folder the
    // settings allow for print files.
    const char16_t* named = in_->printFileName;
    if (named != nullptr && named[0] != 0) {
        std::string allowed = shAllowedOutputPath(shPathUse::PrintFile, named);
        if (allowed.empty()) {
            return RefuseDestination("the print file '" + text16::ToUtf8(named) + "' " +
                                     shOutputPathRefusal(shPathUse::PrintFile, named));
        }
        destination_ = text16::FromUtf8(allowed);
        destinationKind_ = PrintOutput::Pdf;
        return true;
    }
    PrinterConfig config;
    if (lvGdiGetPrinter(manager_->device_, &config) && !config.defaultOutput.empty()) return true;
    // The printer has no paper: the print queue, else nowhere.
    std::string why;
    queue_ = manager_->paper_->QueueFor(in_, &why);
    if (queue_.empty()) {
        // The reason says what of the queue is missing.
        return RefuseDestination("the report has no print file and " +
                                 (why.empty() ? std::string("there is no print queue to print to") : why));
    }
    if (!spool_.Make()) return RefuseDestination("cannot make a temporary file for the print queue");
    destination_ = spool_.Path();
    destinationKind_ = PrintOutput::PostScript;
    return true;
}

std::u16string PrintJob::Output() const {
    return destination_.empty() ? manager_->OutputFile() : destination_;
}

const char16_t* PrintJob::OutputType() const {
    bool chosen = !destination_.empty();
    if (!chosen && manager_->outputFile_.empty()) return nullptr;
    PrintOutput kind = chosen ? destinationKind_ : manager_->outputKind_;
    return kind == PrintOutput::PostScript ? u"PostScript" : kind == PrintOutput::Png ? u"PNG" : u"PDF";
}

int PrintManager::PrintReport(bool showCancelDialog, HDC callerDc, bool useDialog) {
    LXInstance* in = instance_;
    if (in == nullptr) return -1;
    RecoveryArm arm(in);
    try {
        PrintJob job(this, callerDc);
        return job.Run(showCancelDialog, useDialog);
    } catch (const LXReportDestroyed&) {
        return lxResultReportDestroyed;
    }
}

bool PrintJobRunning() { return PrintJobActive(); }

int CancelReportPrint(LXInstance* instance) {
    if (instance == nullptr) return 0;
    return CancelPrintJobOf(instance) ? 1 : -1;
}
