// The per-run decisions of an XHTML page: client paging, whether styles are
// regenerated or made per page, which scripts may be left out, the number
// that names this run's side files (with the stamp and counter the report
// keeps between runs), clearing the previous run's files, and the object
// and short names of the client report object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the report keeps between XHTML runs.
struct XhtmlRunState {
    int32_t styleStamp = 0;   // 0: no run has numbered files yet
    int32_t pageCounter = 0;  // runs numbered since the stamp was taken
    int32_t regenerateRequest = 0;
    int32_t callbackRefreshRequest = 0;
};

// Facts of the report and of the caller for one run.
struct XhtmlPageInput {
    int32_t xmlWeb = 0;
    int32_t pagingMethod = 0;  // 0 post back, 1 callback, 2 client-side XML
    int32_t hasControlWindow = 0;
    int32_t pageSize = 0;
    int32_t rowsPerDetail = 1;
    int32_t rows = 0;  // rows of the primary buffer
    int32_t firstRowOnPage = 0;
    int32_t hasNestedReports = 0;
    int32_t isNestedStyle = 0;
    int32_t hasGroups = 0;
    int32_t summaryHasHeight = 0;
    int32_t reuseStamp = 0;
};

struct XhtmlPageDecision {
    int32_t xmlPagingMethod = 0;
    int32_t firstRowOnPage = 0;
    int32_t regenerateStyles = 0;
    int32_t callbackStyleRefresh = 0;
    int32_t perPageStyles = 0;
    int32_t omitItemScript = 0;
    int32_t omitControlScript = 0;
    int32_t firstGeneration = 0;
    int32_t number = 0;          // names this run's files
    int32_t clearPrevious = 0;   // 1: the files of previousNumber are to be removed
    int32_t previousNumber = 0;
};

// Decides one run and advances the kept state (stamp taken through
// newStamp on the first run with rows, counter advanced, the regenerate
// request cleared).
XhtmlPageDecision DecideXhtmlPage(const XhtmlPageInput& in, XhtmlRunState* state, uint32_t (*newStamp)());

// Where the side files of a run are published.
struct XhtmlPublishPaths {
    const char16_t* css = nullptr;
    const char16_t* xml = nullptr;
    const char16_t* xslt = nullptr;
    const char16_t* js = nullptr;
};

// Removes the files the previous run of this series wrote under the given
// number: its XML data (xmlWeb), its rows script, and when styles are
// regenerated its two style sheets and its XSLT (xmlWeb). Only plain files
// named prefix + the numbered name inside an allowed publish folder are
// touched. The count of files removed.
int RemovePreviousRunFiles(std::u16string_view prefix, const XhtmlPageDecision& d, int32_t xmlWeb,
                           int32_t oldXslDialect, const XhtmlPublishPaths& paths);

// The client object name when the settings name none: the report's object
// name, else for a nested run the last word of a window title other than
// "Preview - (untitled)", else "webLX".
std::u16string XhtmlObjectName(std::u16string_view reportName, int32_t nestedRun, std::u16string_view title);
// The short name: "objWebLorvantineControl" at the start becomes "lx".
std::u16string XhtmlShortName(std::u16string_view objectName);
