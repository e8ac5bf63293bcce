// Print preview pages of a retrieved report as PNG files.
#pragma once

#include <string>
#include <vector>

struct LXInstance;

// Writes DIR/page-1.png, page-2.png, ...: each page of the printed report
// on the preview's sheet of the report's printer (the default one) at the
// zoom (percent, 0: 100) and the screen's 96 dpi, with the printable area's
// outline and, as the report's preview settings say, rulers with margin
// markers. The paths written go to *files; false with the reason in *why.
bool RenderPreviewPages(LXInstance* instance, const std::string& dir, int zoom, std::vector<std::string>* files,
                        std::string* why);
