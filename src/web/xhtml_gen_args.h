// LXXHTMLGenArgs: the settings of one XHTML generation run: the browser's
// client transforms, the resource bases and publish folders of the side
// files with their names for this run (numbered by the report's style stamp
// and page counter, the previous run's files removed), the page template,
// the XML document, and the XHTML writer the run writes through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "web/web_gen_args.h"
#include "web/web_names.h"

class CLX_ExportDataXHTMLTemplate;
class LXXHTML10;
class LXXHTMLTemplateParser;
class LXXML;
class XhtmlWriterFactory;

// What the caller of an XHTML run decides.
struct XhtmlRunRequest {
    int32_t xmlWeb = 0;
    int32_t reuseStamp = 0;
    int32_t nestedRun = 0;
    int32_t quiet = 0;
    // The caller places the side files itself (PlaceFilesIn): no warning
    // of a file without resource base or publish folder.
    int32_t callerPlacesFiles = 0;
    int32_t callerValue1 = 0;
    int32_t callerValue2 = 0;
    void* outerStyles = nullptr;  // passed on to the writer
    void* outerStyleKeys = nullptr;
    const char16_t* jsPublishPath = nullptr;  // null: the report's jsgen setting
    const char16_t* jsResourceBase = nullptr;
    // A nested page's parent rows ("_" and the row, innermost first), put
    // after its client object's name: each parent row's child is an object
    // of its own, with its own element names.
    std::u16string nameSuffix;
};

class LXXHTMLGenArgs : public LXWebGenArgs {
public:
    LXXHTMLGenArgs(LXInstance* instance, const XhtmlRunRequest& request);
    ~LXXHTMLGenArgs();

    // Includes a script file once per run through the writer: an open
    // script element (scriptOpen non-zero) is ended first and the new one
    // is left open; otherwise it is ended at once. kNoScriptName when the
    // file has no usable name; 0 otherwise.
    int32_t WriteJSInclude(WebScriptFile file, int32_t scriptOpen);
    // Places this run's side files in a folder the caller owns (a host
    // that serves them), their URLs the base followed by the file's name,
    // each file named after the page (WebSideFilePrefix of pageName; the
    // report's own prefix when that gives none).
    void PlaceFilesIn(const std::string& folder, std::u16string_view urlBase, std::u16string_view pageName);

    std::u16string filePrefix;
    int32_t styleStamp = 0;
    int32_t pageCounter = 0;
    int32_t number = 0;  // names this run's numbered files
    int32_t firstGeneration = 0;
    int32_t regenerateStyles = 0;
    int32_t nestedRun = 0;
    int32_t quiet = 0;
    int32_t callerPlacesFiles = 0;
    int32_t callerValue1 = 0;
    int32_t callerValue2 = 0;
    std::u16string shortName;
    std::u16string nameSuffix;  // see XhtmlRunRequest
    const char16_t* jsResourceBase = nullptr;
    const char16_t* jsPublishPath = nullptr;
    // URL and local path of each side file (WebSideFile order); empty when
    // it has none (a file this run does not write, or no allowed folder).
    WebOutputNames files[6];
    XhtmlTransforms transforms;
    int32_t xmlInline = 0;
    int32_t xmlPagingMethod = 0;
    int32_t reuseStamp = 0;
    int32_t omitItemScript = 0;
    int32_t omitControlScript = 0;
    int32_t callbackStyleRefresh = 0;
    int32_t sessionSpecific = 0;
    int32_t perPageStyles = 0;
    // The host transforms the page's data itself (its own loader): the page
    // gets no transformation section.
    int32_t hostTransforms = 0;
    std::unique_ptr<LXXML> document;
    CLX_ExportDataXHTMLTemplate* pageTemplate = nullptr;  // the report's current XHTML template, or null
    LXXHTMLTemplateParser* parser = nullptr;              // owned, may be null
    LXXHTML10* writer = nullptr;                          // owned; null while no writer module is installed
    const char16_t* cssResourceBase = nullptr;
    const char16_t* cssPublishPath = nullptr;
    const char16_t* xmlResourceBase = nullptr;
    const char16_t* xmlPublishPath = nullptr;
    const char16_t* xsltResourceBase = nullptr;
    const char16_t* xsltPublishPath = nullptr;

private:
    void ReadBases(LXInstance* in, const XhtmlRunRequest& request);
    void NameFiles();
    WebFileNaming Naming() const;
    XhtmlWriterFactory* factory_ = nullptr;
    void* outerStyles_ = nullptr;
    void* outerStyleKeys_ = nullptr;
};

// The report's current XHTML export template (a crosstab's from the
// report its data comes from), or null.
CLX_ExportDataXHTMLTemplate* FindXhtmlPageTemplate(LXInstance* instance);
