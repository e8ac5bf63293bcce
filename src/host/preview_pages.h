// Print preview pages of a retrieved report as PNG files.
#pragma once

#include <string>
#include <vector>

struct LXInstance;

// Writes DIR/page-1.png, page-2.png, ...: the report's own window switched
// to print preview at the zoom (percent, 0: 100), sized to hold one sheet
// of the report's printer (the default one), and painted once for every
// previewed page, as the preview shows it (sheet, outline and, as the
// report's preview settings say, rulers with margin markers). The instance
// must have a window. The paths written go to *files; false with the
// reason in *why.
bool RenderPreviewPages(LXInstance* instance, const std::string& dir, int zoom, std::vector<std::string>* files,
                        std::string* why);
