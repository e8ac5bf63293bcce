// Draws a retrieved report's screen view page by page onto image surfaces
// and writes each page as a PNG file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

typedef struct _cairo_surface cairo_surface_t;

struct LXInstance;

// The least size of one rendered screen page, pixels; a page is as wide as
// the report when the report is wider.
constexpr int kRenderPageWidth = 800;
constexpr int kRenderPageHeight = 600;

// One page of the screen view: the rows it shows and the y in the detail
// area at which it starts.
struct ScreenPage {
    int32_t firstRow;
    int32_t lastRow;  // -1: no rows (the bands alone)
    int32_t top;
};

// Lays the report out as a screen view of pages as wide as the report (at
// least kRenderPageWidth) and kRenderPageHeight high (zoom in percent, 0:
// 100), one PNG file a page of the layout's page table, and writes
// DIR/page-1.png, page-2.png, ... (DIR is created when missing). The paths
// written go to *files; false with the reason in *why when a page could not
// be written.
bool RenderPagesToPng(LXInstance* instance, const std::string& dir, int zoom, std::vector<std::string>* files,
                      std::string* why);
// Writes a page's pixels as a PNG file of the pages' folder. The file is
// made beside the name and takes its place once whole: a failed write
// leaves a page already there as it was, and a symbolic link (or a device,
// a pipe) standing at the name is replaced, never written through. False
// with the reason in *why.
bool WritePagePng(cairo_surface_t* surface, const std::string& path, std::string* why);

// Compiles a report, retrieves it from the database as `run` does and hands
// the retrieved instance to retrieved (whose answer is the result; the
// instance goes afterwards). 0 done, else the run's error code with the
// reason in message (line and column of a compile refusal; may be null).
// With window the report is set up in a window of its own (not shown on
// any desktop) rather than without one.
int RunRetrievedReport(const char* source, size_t length, const char* database, const char* const* argNames,
                       const char* const* argValues, size_t argCount,
                       int (*retrieved)(LXInstance* instance, void* context, char* message, size_t capacity),
                       void* context, char* message, size_t capacity, int* line = nullptr, int* column = nullptr,
                       bool window = false);

// Rows handed on while the retrieve fetches them. When the report lets its
// rows go out in fetch order (as `run` writes them: no sort, filter,
// computed column, child report or crosstab), begin is asked once the
// report is set up on its database; when it answers true, row gets each
// fetched row and answers as a row hook does (data/retrieve.h: release a
// row it is done with). retrieved is called afterwards as ever, with the
// rows kept.
// When row stopped the retrieve, failure gives the run's answer (1) with
// its reason in message; 0 when the stream did not stop it.
struct RunRowStream {
    bool (*begin)(LXInstance* instance, void* context) = nullptr;
    int (*row)(void* context, LXInstance* instance, int32_t row) = nullptr;
    int (*failure)(void* context, char* message, size_t capacity) = nullptr;
};
int RunStreamedReport(const char* source, size_t length, const char* database, const char* const* argNames,
                      const char* const* argValues, size_t argCount, const RunRowStream& stream,
                      int (*retrieved)(LXInstance* instance, void* context, char* message, size_t capacity),
                      void* context, char* message, size_t capacity, int* line, int* column);

// Sets the view up as one screen page (96 dpi, instance->clientWidth wide)
// and lays the rows out on pages of its detail area, keeping the page
// table.
void LayOutScreenPages(LXInstance* instance, int zoom);

// Every page of the layout's page table in order (a row taller than a page
// runs over several); one page without rows.
std::vector<ScreenPage> ScreenPages(LXInstance* instance);
// The first row of every page.
std::vector<int> ScreenPageFirstRows(LXInstance* instance);

// Paints a page into dc (the view's size) on the report's background.
void PaintScreenPage(LXInstance* instance, HDC dc, const ScreenPage& page);
// The first page that begins at firstRow.
void PaintScreenPage(LXInstance* instance, HDC dc, int firstRow);
