// LXHTMLGenArgs: the settings of one HTML generation run, read from the
// report's htmlgen and htmltable settings and the browser's user agent, with
// the dialect writer the run writes through and the once-only includes of
// the client script files.
#pragma once

#include <cstdint>

#include "web/web_gen_args.h"

class HtmlWriterFactory;
class LXHTML32;

class LXHTMLGenArgs : public LXWebGenArgs {
public:
    explicit LXHTMLGenArgs(LXInstance* instance);
    ~LXHTMLGenArgs();

    // Includes a script file once per run through the writer: an open
    // inline block (scriptBlockOpen 1) is ended first and opened again
    // afterwards. kNoScriptName when the file has no usable name; 0 otherwise.
    int32_t WriteJSInclude(WebScriptFile file, int32_t scriptBlockOpen);

    int32_t netscapeLayers = 0;
    int32_t htmlLX = 0;
    int32_t useStyleSheet = 0;
    int32_t html40 = 0;
    int32_t positionedLayout = 1;
    int32_t noWrap = 0;
    int32_t border = -1;
    int32_t cellSpacing = -1;
    int32_t cellPadding = -1;
    int32_t tableWidth = 0;
    LXHTML32* writer = nullptr;  // owned; null while no writer module is installed

private:
    HtmlWriterFactory* factory_ = nullptr;  // the one that made the writer
};
