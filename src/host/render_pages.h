// Draws a retrieved report's screen view page by page onto image surfaces
// and writes each page as a PNG file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

struct LXInstance;

// The size of one rendered screen page, pixels.
constexpr int kRenderPageWidth = 800;
constexpr int kRenderPageHeight = 600;

// Lays the report out as a screen view of kRenderPageWidth x kRenderPageHeight
// pages (zoom in percent, 0: 100) and writes DIR/page-1.png, page-2.png, ...
// (DIR is created when missing). The paths written go to *files; false with
// the reason in *why when a page could not be written.
bool RenderPagesToPng(LXInstance* instance, const std::string& dir, int zoom, std::vector<std::string>* files,
                      std::string* why);

// Compiles a report, retrieves it from the database as `run` does and hands
// the retrieved instance to retrieved (whose answer is the result; the
// instance goes afterwards). 0 done, else the run's error code with the
// reason in message.
int RunRetrievedReport(const char* source, size_t length, const char* database, const char* const* argNames,
                       const char* const* argValues, size_t argCount,
                       int (*retrieved)(LXInstance* instance, void* context, char* message, size_t capacity),
                       void* context, char* message, size_t capacity);

// Sets the view up as one screen page (96 dpi) and lays the rows out on it.
void LayOutScreenPages(LXInstance* instance, int zoom);

// The first row of every screen page of the layout, in order: a page holds
// the rows that fit whole in the detail area ({0} without rows: the bands
// alone make one page).
std::vector<int> ScreenPageFirstRows(LXInstance* instance);

// The y in the detail area at which the screen page that begins at
// firstRow starts: the row's y, less the group headers repeated above it.
int32_t ScreenPageTop(LXInstance* instance, int firstRow);

// Paints the screen page that begins at firstRow into dc (the view's size).
void PaintScreenPage(LXInstance* instance, HDC dc, int firstRow);
