// Virtual printers: DCs whose pages go to a PDF or PostScript file through
// cairo, with the document calls StartDocW, StartPage, EndPage, EndDoc and
// AbortDoc.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/draw_library.h"
#include "platform/win/gdi_config.h"
#include "platform/win/gdi_internal.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace lv::gdi {

namespace {

// Finishing a PostScript document that shows a CFF font (the CJK faces)
// loses a block inside cairo 1.16 on every job. Nothing of ours is made
// while a document surface finishes, so leak checking looks away for the
// call alone (sanitizer builds only).
void closeDocumentSurface(cairo_surface_t* surface, bool destroy) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    if (destroy) {
        cairo_surface_destroy(surface);
    } else {
        cairo_surface_finish(surface);
    }
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

}  // namespace

struct PrinterJob {
    cairo_surface_t* surface = nullptr;
    bool raster = false;  // PNG: one image a page, written to path with the page's number for "%d"
    cairo_surface_t* page = nullptr;
    std::string path;  // empty: pages are drawn and discarded
    // The document's file: a new file beside path that takes its place
    // once the document is complete (a device is written directly).
    shFile* file = nullptr;
    bool pageOpen = false;
    int pages = 0;
    // With a sheet layout the pages are kept as recordings and laid onto the
    // sheets at the end of the document.
    bool laidOut = false;
    double widthPt = 0, heightPt = 0;
    std::vector<cairo_surface_t*> recorded;
    ~PrinterJob() {
        if (surface != nullptr) closeDocumentSurface(surface, true);
        if (page != nullptr) cairo_surface_destroy(page);
        for (cairo_surface_t* r : recorded) cairo_surface_destroy(r);
        shFileDiscard(file);
    }
};

bool HasSheetLayout(const PrinterConfig& c) {
    return c.pageSet != 0 || c.reverse || c.pagesPerSheet > 1 || (c.scale > 0 && c.scale != 100);
}

// Columns and rows of a sheet of n pages: across the sheet's long side.
void SheetGrid(int n, bool wide, int* columns, int* rows) {
    int a = 1, b = 1;
    switch (n) {
    case 2: a = 2; b = 1; break;
    case 4: a = 2; b = 2; break;
    case 6: a = 3; b = 2; break;
    case 9: a = 3; b = 3; break;
    case 16: a = 4; b = 4; break;
    default: break;
    }
    *columns = wide ? a : b;
    *rows = wide ? b : a;
}

// Lays the recorded pages onto the document's sheets: the chosen set, in
// the chosen order, n to a sheet, scaled. False when the surface failed.
bool LayOutSheets(PrinterJob* job, const PrinterConfig& c) {
    std::vector<cairo_surface_t*> pages;
    for (size_t i = 0; i < job->recorded.size(); ++i) {
        int number = int(i) + 1;
        if ((c.pageSet == 1 && number % 2 != 0) || (c.pageSet == 2 && number % 2 == 0)) continue;
        pages.push_back(job->recorded[i]);
    }
    if (c.reverse) std::reverse(pages.begin(), pages.end());
    int perSheet = c.pagesPerSheet;
    if (perSheet != 2 && perSheet != 4 && perSheet != 6 && perSheet != 9 && perSheet != 16) perSheet = 1;
    double scale = (c.scale > 0 ? c.scale : 100) / 100.0;
    // Several pages on a sheet: the grid runs along the long side, so a
    // portrait sheet holds two pages side by side turned as they are, each
    // shrunk to its cell.
    const double w = job->widthPt, h = job->heightPt;
    int columns = 1, rows = 1;
    SheetGrid(perSheet, w >= h, &columns, &rows);
    const double cellW = w / columns, cellH = h / rows;
    const double fit = std::min(cellW / w, cellH / h);
    for (size_t first = 0; first < pages.size(); first += size_t(perSheet)) {
        cairo_t* cr = cairo_create(job->surface);
        for (size_t k = 0; k < size_t(perSheet) && first + k < pages.size(); ++k) {
            int column = int(k) % columns, row = int(k) / columns;
            cairo_save(cr);
            double x = column * cellW + (cellW - w * fit) / 2, y = row * cellH + (cellH - h * fit) / 2;
            cairo_rectangle(cr, column * cellW, row * cellH, cellW, cellH);
            cairo_clip(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, fit * scale, fit * scale);
            cairo_set_source_surface(cr, pages[first + k], 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_show_page(cr);
        cairo_destroy(cr);
        if (cairo_surface_status(job->surface) != CAIRO_STATUS_SUCCESS) return false;
    }
    return true;
}

namespace {

// The printers, the configurations of the printer DCs and the document log
// are process-wide: reports print on several threads at once, so each is
// read and changed under this lock.
std::mutex& printerLock() {
    static auto* m = new std::mutex;
    return *m;
}

struct Printers {
    std::vector<PrinterConfig> list;
    std::u16string defaultName;
};

Printers& printers() {
    static Printers* p = [] {
        auto* ps = new Printers;
        PrinterConfig c;
        c.name = u"Lorvantine PDF Printer";
        ps->list.push_back(c);
        ps->defaultName = c.name;
        return ps;
    }();
    return *p;
}

// A DC's own copy of its printer's configuration, by index into a store
// whose elements stay where they are as it grows.
std::deque<PrinterConfig>& dcConfigs() {
    static auto* v = new std::deque<PrinterConfig>;
    return *v;
}

// The configuration of a printer DC (its index checked), or null.
const PrinterConfig* dcConfigOf(const DcObj* dc) {
    std::lock_guard<std::mutex> hold(printerLock());
    if (dc->printerIndex < 0 || size_t(dc->printerIndex) >= dcConfigs().size()) return nullptr;
    return &dcConfigs()[size_t(dc->printerIndex)];
}

struct PrinterLog {
    bool on = false;
    std::vector<std::string> lines;
};

PrinterLog& printerLog() {
    static auto* log = new PrinterLog;
    return *log;
}

// Why the calling thread's last document's file could not be written;
// empty when it was (threads print documents of their own at once).
std::string& documentError() {
    thread_local std::string text;
    return text;
}

void setDocumentError(int error) {
    documentError() = std::strerror(error != 0 ? error : EIO);
}

// Why a surface failed: the failed write of the document's file, else the
// system's reason for a write of the surface's own (PostScript pages go
// through a temporary file of cairo's), else cairo's.
void setSurfaceError(cairo_status_t status, int systemError, const shFile* file) {
    int error = shFileError(file);
    if (error == 0 && status == CAIRO_STATUS_WRITE_ERROR &&
        (systemError == ENOSPC || systemError == EFBIG || systemError == EIO || systemError == EDQUOT ||
         systemError == EROFS || systemError == EACCES))
        error = systemError;
    if (error != 0)
        setDocumentError(error);
    else
        documentError() = cairo_status_to_string(status);
}

void logLine(const std::string& line) {
    std::lock_guard<std::mutex> hold(printerLock());
    if (printerLog().on) printerLog().lines.push_back(line);
}

// Paper sizes of the standard codes, tenths of a millimetre.
bool standardPaper(short code, int* width, int* height) {
    switch (code) {
    case 1: *width = 2159; *height = 2794; return true;  // Letter
    case 5: *width = 2159; *height = 3556; return true;  // Legal
    case 8: *width = 2970; *height = 4200; return true;  // A3
    case 9: *width = 2100; *height = 2970; return true;  // A4
    case 11: *width = 1480; *height = 2100; return true; // A5
    default: return false;
    }
}

// The printer's settings with a device mode's fields laid over them.
PrinterConfig withDevMode(PrinterConfig c, const DEVMODEW* dm) {
    if (dm == nullptr) return c;
    if ((dm->dmFields & DM_ORIENTATION) != 0) c.landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
    int w = 0, h = 0;
    if ((dm->dmFields & DM_PAPERSIZE) != 0 && standardPaper(dm->dmPaperSize, &w, &h)) {
        c.paperWidth = w;
        c.paperHeight = h;
    }
    if ((dm->dmFields & DM_PAPERWIDTH) != 0 && dm->dmPaperWidth > 2 * c.marginX) c.paperWidth = dm->dmPaperWidth;
    if ((dm->dmFields & DM_PAPERLENGTH) != 0 && dm->dmPaperLength > 2 * c.marginY)
        c.paperHeight = dm->dmPaperLength;
    if ((dm->dmFields & DM_COLOR) != 0) c.color = dm->dmColor != DMCOLOR_MONOCHROME;
    return c;
}

// A copy of the printer of that name (the default one for an empty name).
bool findPrinter(const std::u16string& name, PrinterConfig* out) {
    std::lock_guard<std::mutex> hold(printerLock());
    Printers& p = printers();
    const std::u16string& want = name.empty() ? p.defaultName : name;
    for (const PrinterConfig& c : p.list)
        if (c.name == want) {
            if (out != nullptr) *out = c;
            return true;
        }
    return false;
}

int toPixels(int tenthsMm, int dpi) { return int(std::lround(tenthsMm * dpi / 254.0)); }

cairo_status_t discard(void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    if (length == 0) return CAIRO_STATUS_SUCCESS;
    return shFileWrite(static_cast<shFile*>(closure), data, length) == length ? CAIRO_STATUS_SUCCESS
                                                                              : CAIRO_STATUS_WRITE_ERROR;
}

bool endsWithPs(const std::string& p) {
    if (p.size() < 3) return false;
    std::string e = p.substr(p.size() - 3);
    for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
    return e == ".ps";
}

}  // namespace

void PrinterJobDeleter::operator()(PrinterJob* j) const { delete j; }

PrinterJobView printerView(const DcObj* dc) {
    PrinterJobView v;
    const PrinterConfig* config = dcConfigOf(dc);
    if (config == nullptr) return v;
    const PrinterConfig& c = *config;
    int pw = toPixels(c.paperWidth, c.dpi), ph = toPixels(c.paperHeight, c.dpi);
    int mx = toPixels(c.marginX, c.dpi), my = toPixels(c.marginY, c.dpi);
    if (c.landscape) {
        std::swap(pw, ph);
        std::swap(mx, my);
    }
    v.physWidth = pw;
    v.physHeight = ph;
    v.offsetX = mx;
    v.offsetY = my;
    v.color = c.color;
    return v;
}

HDC createPrinterDc(const char16_t* device, const DEVMODEW* devmode) {
    PrinterConfig found;
    if (!findPrinter(device ? std::u16string(device) : std::u16string(), &found)) return nullptr;
    PrinterConfig config = withDevMode(found, devmode);
    const PrinterConfig* c = &config;
    auto* dc = new DcObj(DcKind::Printer);
    int copies = devmode != nullptr && (devmode->dmFields & DM_COPIES) != 0 ? devmode->dmCopies : 1;
    logLine("CreateDC " + text16::ToUtf8(c->name) + " copies=" + std::to_string(copies) +
            " orientation=" + (c->landscape ? "2" : "1") + " paper=" + std::to_string(c->paperWidth) + "x" +
            std::to_string(c->paperHeight));
    {
        std::lock_guard<std::mutex> hold(printerLock());
        dcConfigs().push_back(*c);
        dc->printerIndex = int(dcConfigs().size() - 1);
    }
    dc->dpiX = dc->dpiY = c->dpi;
    dc->vector = true;
    PrinterJobView v = printerView(dc);
    dc->width = v.physWidth - 2 * v.offsetX;
    dc->height = v.physHeight - 2 * v.offsetY;
    resetState(dc);
    registerDc(dc);
    return static_cast<HDC>(addObject(dc));
}

std::mutex& documentFontLock() {
    static auto* lock = new std::mutex;  // kept for the process's life
    return *lock;
}

bool printerFinish(DcObj* dc, bool abort) {
    if (!dc->job) return false;
    std::lock_guard<std::mutex> fonts(documentFontLock());
    std::unique_ptr<PrinterJob, PrinterJobDeleter> job = std::move(dc->job);
    logLine(abort ? "AbortDoc" : "EndDoc");
    selectSurface(dc, nullptr, dc->width, dc->height, false);
    if (job->raster) return !abort;
    errno = 0;
    if (!abort && job->pageOpen && !job->laidOut) cairo_surface_show_page(job->surface);
    if (!abort && job->laidOut) {
        const PrinterConfig* config = dcConfigOf(dc);
        if (config != nullptr) LayOutSheets(job.get(), *config);
    }
    closeDocumentSurface(job->surface, false);
    int systemError = errno;
    cairo_status_t status = cairo_surface_status(job->surface);
    cairo_surface_destroy(job->surface);
    job->surface = nullptr;
    shFile* file = job->file;
    job->file = nullptr;
    if (abort || file == nullptr) {
        shFileDiscard(file);
        return !abort && status == CAIRO_STATUS_SUCCESS;
    }
    // The file takes the path's place only when every byte was written.
    if (status != CAIRO_STATUS_SUCCESS) {
        setSurfaceError(status, systemError, file);
        shFileDiscard(file);
        return false;
    }
    int error = 0;
    if (!shFileClose(file, &error)) {
        setDocumentError(error);
        return false;
    }
    return true;
}

}  // namespace lv::gdi

using namespace lv::gdi;

void lvGdiSetPrinter(const PrinterConfig& cfg) {
    if (cfg.name.empty() || cfg.dpi <= 0 || cfg.paperWidth <= 0 || cfg.paperHeight <= 0 ||
        cfg.marginX < 0 || cfg.marginY < 0 || 2 * cfg.marginX >= cfg.paperWidth ||
        2 * cfg.marginY >= cfg.paperHeight)
        return;
    std::lock_guard<std::mutex> hold(printerLock());
    Printers& p = printers();
    for (PrinterConfig& c : p.list)
        if (c.name == cfg.name) {
            c = cfg;
            return;
        }
    p.list.push_back(cfg);
}

std::string lvGdiDocumentError() { return documentError(); }

void lvGdiSetPrinterLog(bool on) {
    std::lock_guard<std::mutex> hold(printerLock());
    printerLog().on = on;
    printerLog().lines.clear();
}

std::vector<std::string> lvGdiPrinterLog() {
    std::lock_guard<std::mutex> hold(printerLock());
    return printerLog().lines;
}

int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, LPWSTR, const DEVMODEW*) {
    PrinterConfig c;
    if (!findPrinter(device ? std::u16string(device) : std::u16string(), &c)) return -1;
    return capability == DC_COPIES ? std::max(c.maxCopies, 1) : -1;
}

bool lvGdiSetDefaultPrinter(const std::u16string& name) {
    if (name.empty() || !findPrinter(name, nullptr)) return false;
    std::lock_guard<std::mutex> hold(printerLock());
    printers().defaultName = name;
    return true;
}

std::u16string lvGdiDefaultPrinter() {
    std::lock_guard<std::mutex> hold(printerLock());
    return printers().defaultName;
}

bool lvGdiGetPrinter(const std::u16string& name, PrinterConfig* out) {
    return out != nullptr && findPrinter(name, out);
}

int StartDocW(HDC hdc, const DOCINFOW* di) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || dc->kind != DcKind::Printer || dc->job || !di) return SP_ERROR;
    std::unique_ptr<PrinterJob, PrinterJobDeleter> job(new PrinterJob);
    const PrinterConfig* config = dcConfigOf(dc);
    if (config == nullptr) return SP_ERROR;
    const PrinterConfig& c = *config;
    // The data type chooses the language ("PostScript" or "PDF"); without
    // one a name ending in ".ps" means PostScript, and so does a printer's
    // own output that it writes as PostScript.
    std::u16string type = di->lpszDatatype != nullptr ? std::u16string(di->lpszDatatype) : std::u16string();
    if (di->lpszOutput && di->lpszOutput[0]) {
        job->path = text16::ToUtf8(di->lpszOutput);
    } else {
        job->path = c.defaultOutput;
        if (c.defaultPostScript && type.empty()) type = u"PostScript";
    }
    PrinterJobView v = printerView(dc);
    double wpt = v.physWidth * 72.0 / dc->dpiX, hpt = v.physHeight * 72.0 / dc->dpiY;
    bool postScript = type == u"PostScript" || (type != u"PDF" && endsWithPs(job->path));
    if (type == u"PNG") {
        if (job->path.empty()) return SP_ERROR;
        job->raster = true;
        dc->job = std::move(job);
        record(dc, "StartDocW", {}, di->lpszDocName ? std::u16string(di->lpszDocName) : u"");
        logLine("StartDoc " + (di->lpszDocName ? text16::ToUtf8(di->lpszDocName) : std::string()));
        static std::atomic<int> rasterIds{0};
        return ++rasterIds;
    }
    documentError().clear();
    cairo_write_func_t write = discard;
    if (!job->path.empty()) {
        job->file = shFileOpenWrite(text16::FromUtf8(job->path));
        if (job->file == nullptr) {
            setDocumentError(errno);
            return SP_ERROR;
        }
        write = writeToFile;
    }
    {
        // Making a document surface reads the time zone (mktime) through
        // the C library, whose own lock ThreadSanitizer cannot see: threads
        // that start documents at once make their surfaces one at a time
        // (a moment each), so that a host checked by it hears of no race.
        static std::mutex surfaces;
        std::lock_guard<std::mutex> hold(surfaces);
        job->surface = postScript ? cairo_ps_surface_create_for_stream(write, job->file, wpt, hpt)
                                  : cairo_pdf_surface_create_for_stream(write, job->file, wpt, hpt);
    }
    if (cairo_surface_status(job->surface) != CAIRO_STATUS_SUCCESS) {
        documentError() = cairo_status_to_string(cairo_surface_status(job->surface));
        return SP_ERROR;
    }
    job->laidOut = HasSheetLayout(c);
    job->widthPt = wpt;
    job->heightPt = hpt;
    if (di->lpszDocName && cairo_surface_get_type(job->surface) == CAIRO_SURFACE_TYPE_PDF)
        cairo_pdf_surface_set_metadata(job->surface, CAIRO_PDF_METADATA_TITLE,
                                       text16::ToUtf8(di->lpszDocName).c_str());
    dc->job = std::move(job);
    record(dc, "StartDocW", {}, di->lpszDocName ? std::u16string(di->lpszDocName) : u"");
    logLine("StartDoc " + (di->lpszDocName ? text16::ToUtf8(di->lpszDocName) : std::string()));
    static std::atomic<int> jobIds{0};
    return ++jobIds;
}

int StartPage(HDC hdc) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !dc->job) return SP_ERROR;
    if (!dc->job->pageOpen) {
        if (dc->job->raster) {
            PrinterJobView sheet = printerView(dc);
            cairo_surface_t* page =
                cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheet.physWidth, sheet.physHeight);
            if (cairo_surface_status(page) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(page);
                return SP_ERROR;
            }
            cairo_t* cr = cairo_create(page);
            cairo_set_source_rgb(cr, 1, 1, 1);  // paper
            cairo_paint(cr);
            cairo_destroy(cr);
            dc->job->page = page;
        } else if (dc->job->laidOut) {
            cairo_rectangle_t extents{0, 0, dc->job->widthPt, dc->job->heightPt};
            cairo_surface_t* page = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
            if (cairo_surface_status(page) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(page);
                return SP_ERROR;
            }
            dc->job->page = page;
        }
        dc->job->pageOpen = true;
        selectSurface(dc, dc->job->page != nullptr ? dc->job->page : dc->job->surface, dc->width, dc->height, false);
    }
    record(dc, "StartPage", {dc->job->pages + 1});
    logLine("StartPage " + std::to_string(dc->job->pages + 1));
    return 1;
}

int EndPage(HDC hdc) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !dc->job || !dc->job->pageOpen) return SP_ERROR;
    if (dc->job->raster) {
        cairo_surface_flush(dc->job->page);
        std::string path = dc->job->path;
        size_t at = path.find("%d");
        if (at != std::string::npos) path.replace(at, 2, std::to_string(dc->job->pages + 1));
        cairo_status_t written = cairo_surface_write_to_png(dc->job->page, path.c_str());
        if (written != CAIRO_STATUS_SUCCESS) documentError() = cairo_status_to_string(written);
        selectSurface(dc, nullptr, dc->width, dc->height, false);
        cairo_surface_destroy(dc->job->page);
        dc->job->page = nullptr;
        dc->job->pageOpen = false;
        if (written != CAIRO_STATUS_SUCCESS) return SP_ERROR;
        dc->job->pages++;
        record(dc, "EndPage", {dc->job->pages});
        logLine("EndPage " + std::to_string(dc->job->pages));
        return 1;
    }
    if (dc->job->laidOut) {
        // The page waits for the sheets.
        cairo_surface_flush(dc->job->page);
        selectSurface(dc, nullptr, dc->width, dc->height, false);
        dc->job->recorded.push_back(dc->job->page);
        dc->job->page = nullptr;
        dc->job->pageOpen = false;
        dc->job->pages++;
        record(dc, "EndPage", {dc->job->pages});
        logLine("EndPage " + std::to_string(dc->job->pages));
        return 1;
    }
    errno = 0;
    {
        std::lock_guard<std::mutex> fonts(documentFontLock());
        cairo_show_page(beginDraw(dc));
    }
    int systemError = errno;
    dc->job->pageOpen = false;
    dc->job->pages++;
    selectSurface(dc, nullptr, dc->width, dc->height, false);
    record(dc, "EndPage", {dc->job->pages});
    logLine("EndPage " + std::to_string(dc->job->pages));
    // A page the document's file could not take ends the job.
    cairo_status_t status = cairo_surface_status(dc->job->surface);
    if (status != CAIRO_STATUS_SUCCESS || shFileError(dc->job->file) != 0) {
        setSurfaceError(status, systemError, dc->job->file);
        return SP_ERROR;
    }
    return 1;
}

int EndDoc(HDC hdc) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !dc->job) return SP_ERROR;
    bool pageWritten = !dc->job->pageOpen || EndPage(hdc) > 0;
    record(dc, "EndDoc", {});
    return printerFinish(dc, !pageWritten) && pageWritten ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
    DcObj* dc = lookupDc(hdc);
    if (!dc || !dc->job) return SP_ERROR;
    // A job is abandoned from destructors too, where nothing may escape:
    // memory that ran out meanwhile still ends it (the job goes with the
    // unwinding, and its file with it).
    try {
        record(dc, "AbortDoc", {});
        printerFinish(dc, true);
    } catch (const std::bad_alloc&) {
        dc->job.reset();
    }
    return 1;
}

int SetAbortProc(HDC hdc, ABORTPROC) {
    DcObj* dc = lookupDc(hdc);
    return dc && dc->kind == DcKind::Printer ? 1 : SP_ERROR;
}
