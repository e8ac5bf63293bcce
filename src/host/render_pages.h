// Draws a retrieved report's screen view page by page onto image surfaces
// and writes each page as a PNG file.
#pragma once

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

// Paints the screen page that begins at firstRow into dc (the view's size).
void PaintScreenPage(LXInstance* instance, HDC dc, int firstRow);
