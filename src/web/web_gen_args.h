// LXWebGenArgs: the settings one web generation run shares between HTML and
// XHTML output, as decided values that renderers, template callbacks and
// writers read directly. Defaults are those of a report without settings.
#pragma once

#include <cstdint>

#include "web/web_browser.h"

struct LXInstance;

struct LXWebGenArgs {
    const char16_t* resourceBase = nullptr;
    LXInstance* instance = nullptr;
    uint32_t generationStamp = 0;
    int32_t xmlWeb = 0;
    int32_t fourGLWeb = 0;
    int32_t gridStyle = 0;
    int32_t inputForm = 1;
    int32_t dropDownChild = 0;
    int32_t rowFocusIndicator = 0;
    int32_t renderBackground = 0, renderForeground = 0, renderGraph = 0, renderGobsInZeroHeightBand = 0;
    int32_t queryModeRendering = 0, shareDataRendering = 0, shareDataRenderingAsSlave = 0;
    int32_t qvNetButtonRendering = 0, disableDataContext = 0, disableRowSelectedState = 0;
    int32_t controlDisable = 0, standardCompliant = 0, clientCallbackable = 0, pageCallbackRendering = 0;
    int32_t pagingMethod = 0;  // 0 post back, 1 callback, 2 client-side XML
    int32_t firstRowOverride = -1;
    int32_t lastRowOverride = -1;
    int32_t generateJavaScript = 1;
    int32_t generateDDLXFrames = 1;
    int32_t clientEvents = 1;
    int32_t clientValidation = 1;
    int32_t clientScriptable = 0;
    int32_t clientFormatting = 1;
    int32_t clientComputedFields = 1;
    int32_t firstOnPage = 1;
    int32_t javaScript40 = 0;
    BrowserInfo browser;
    int32_t tabIndexBase = 0;
    int32_t pageSize = 0;
    int32_t firstRowOnPage = 0;
    const char16_t* objectName = nullptr;
    const char16_t* masterObjectName = nullptr;
    int32_t encodeSelfLinkArgs = 1;
    int32_t doubleClickedEvent = 0;
    int32_t rButtonDownEvent = 0;
};
