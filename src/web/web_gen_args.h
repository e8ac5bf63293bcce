// LXWebGenArgs: the settings one web generation run shares between HTML and
// XHTML output, as decided values that renderers, template callbacks and
// writers read directly. Defaults are those of a report without settings;
// Build reads them from a report's htmlgen settings and run-time record.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "web/script_includes.h"
#include "web/web_browser.h"

struct HTMLGenRuntime;
struct HtmlLink;
struct LXInstance;

// The five script files a page may include.
enum class WebScriptFile { Common, Date, Number, String, User };

// The module of a library section or function whose script file may stand
// in for it (the module table of the page writers); false for other names.
bool WebScriptModuleOf(std::u16string_view name, WebScriptFile* file);

struct LXWebGenArgs {
    LXWebGenArgs();
    ~LXWebGenArgs();
    // The text fields point into the object's own copies.
    LXWebGenArgs(const LXWebGenArgs&) = delete;
    LXWebGenArgs& operator=(const LXWebGenArgs&) = delete;

    const char16_t* resourceBase = nullptr;
    const char16_t* scriptFiles[5] = {};  // by WebScriptFile
    ScriptIncludes includedScripts;       // script URLs written in this run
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
    // A page that nothing posts back (an exported document): every button
    // is shown as print draws it, and none acts.
    int32_t documentPage = 0;
    const char16_t* actionURL = nullptr;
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
    const char16_t* userAgent = nullptr;  // outside input: read bounded, never written
    HtmlLink* selfLink = nullptr;
    int32_t encodeSelfLinkArgs = 1;
    int32_t doubleClickedEvent = 0;
    int32_t rButtonDownEvent = 0;
    // The report's htmlgen run-time record, or the run's own when the
    // report has none (its page state then lasts one run).
    HTMLGenRuntime* state = nullptr;

    // A copy of text kept as long as the object; null stays null.
    const char16_t* Keep(const char16_t* text);
    // The URL of a script file on the resource base; 0, or kNoScriptName
    // (nothing composed) when the file has no usable name.
    int32_t ComposeJSURL(WebScriptFile file, std::u16string* url) const;

protected:
    // Reads the shared settings of the report: a new generation stamp, the
    // run-time switches, the htmlgen attributes with their defaults, the
    // page size (cached in the run-time record) and the page's first row.
    void Build(LXInstance* in);

private:
    std::deque<std::u16string> kept_;
    std::unique_ptr<HTMLGenRuntime> ownState_;
};
