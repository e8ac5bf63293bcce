// The web output settings elements: htmltable, htmlgen, xhtmlgen, cssgen,
// xmlgen, xsltgen and jsgen. Each is a record of attribute values in the
// report pool (one pointer per kind in LXInstance) and a small element
// object that describes, modifies and writes it. The web page generator
// reads the records; the htmlgen run-time record also carries the page
// state and the switches that only Modify can set.
//
// Paths named here (publishPath, resourceBase, the script file names) are
// kept as text; whoever opens them goes through shAllowedFilePath or
// shAllowedOutputPath (platform/shr/path_policy.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "definition/object.h"

struct AttrExpr;
struct HtmlLink;
struct LXInstance;
struct KeywordEntry;

struct HTMLTableDefinition {
    AttrExpr* generateCSS;  // boolean
    AttrExpr* noWrap;       // boolean
    AttrExpr* border;       // integer
    AttrExpr* cellSpacing;  // integer
    AttrExpr* cellPadding;  // integer
    char16_t* styleSheet;   // plain text
    AttrExpr* width;        // integer
};

// The page state and run-time switches of the htmlgen settings; never part
// of the stored definition.
struct HTMLGenRuntime {
    int32_t firstRow;   // first row of the current page, 0-based; -1: not yet known
    int32_t pageRows;   // page size in rows; -1: to be computed from pageSize
    int32_t styleStamp;   // names the XHTML side files of a series; 0: none taken yet
    int32_t pageCounter;  // XHTML runs numbered since the stamp was taken
    int32_t fourGLWeb;
    int32_t disableDataContext;
    int32_t disableRowSelectedState;
    int32_t controlDisable;
    int32_t displayOnly;
    int32_t renderBackground;
    int32_t renderForeground;
    int32_t renderGraph;
    int32_t skipZeroHeightBandObjects;  // the inverse of RENDERGOBSINZEROHEIGHTBAND
    int32_t queryModeRendering;
    int32_t shareDataRendering;
    int32_t shareDataRenderingAsSlave;
    int32_t qvnetButtonRendering;
    char16_t* masterObjectName;  // report pool, or null
    int32_t standardCompliant;
    void* callback;  // installed by the host through the external interface
    int32_t clientCallbackable;
    int32_t pageCallbackRendering;
    int32_t doubleClickedEvent;
    int32_t rButtonDownEvent;
    uint32_t generationStamp;  // the stamp of the last generation run
    // Set by the web actions from the last posted context: the client asked
    // for its styles again.
    int32_t callbackRefreshRequest;
    // Set when an object depending on expressions was refreshed for a
    // band's rows: the next page regenerates its styles.
    int32_t regenerateRequest;
    int32_t reserved;
    // The last page's controls were written for a current browser (the
    // choice of an input or a text for a column depends on it); a posted
    // page is read as it was written.
    int32_t currentBrowserControls;
};

struct HTMLGenDefinition {
    AttrExpr* generateJavaScript;
    AttrExpr* clientEvents;
    AttrExpr* clientValidation;
    AttrExpr* clientComputedFields;
    AttrExpr* clientFormatting;
    AttrExpr* clientScriptable;
    AttrExpr* firstOnPage;
    AttrExpr* pageSize;
    HtmlLink* selfLink;  // selfLink and selfLinkArgs; null while neither was given
    AttrExpr* encodeSelfLinkArgs;
    AttrExpr* objectName;
    AttrExpr* browser;
    AttrExpr* htmlVersion;
    AttrExpr* resourceBase;
    AttrExpr* commonJSFile;
    AttrExpr* dateJSFile;
    AttrExpr* numberJSFile;
    AttrExpr* stringJSFile;
    AttrExpr* userJSFile;
    AttrExpr* netscapeLayers;
    AttrExpr* tabIndexBase;
    int16_t pagingMethod;  // 0 post back, 1 callback, 2 XML client side (not range checked)
    AttrExpr* generateDDLXFrames;
    HTMLGenRuntime* runtime;
    int32_t reserved[2];
};

struct XHTMLGenDefinition {
    AttrExpr* browser;
    void* runtime;  // set by the run time only
    int32_t reserved;
};

struct CSSGenDefinition {
    AttrExpr* resourceBase;
    AttrExpr* publishPath;
    AttrExpr* sessionSpecific;
    int32_t reserved;
};

struct XMLGenDefinition {
    AttrExpr* resourceBase;
    AttrExpr* publishPath;
    AttrExpr* inlineData;  // "inline"
    int32_t reserved;
};

struct JSGenDefinition {
    AttrExpr* resourceBase;
    AttrExpr* publishPath;
    int32_t reserved;
};

struct XSLTGenDefinition {
    AttrExpr* resourceBase;
    AttrExpr* publishPath;
    int32_t reserved;
};

// The seven kinds, in the order the root writes them.
enum WebSettingsKind : uint8_t {
    webHTMLTable,
    webHTMLGen,
    webXHTMLGen,
    webCSSGen,
    webXMLGen,
    webXSLTGen,
    webJSGen,
    webKindCount
};


// The element object of one record. It does not own the record (a block
// of the report pool that lives as long as the instance).
class LXWebSettings : public LXObject {
public:
    LXWebSettings(WebSettingsKind kind, void* record);
    // 1 answered, 0 not answered, -1 not an attribute of the element.
    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    // 1 done, 0 failed, -1 not an attribute of the element.
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;

    WebSettingsKind Kind() const { return kind_; }
    void* Record() const { return record_; }

private:
    WebSettingsKind kind_;
    void* record_;
};

class LXHTMLTable final : public LXWebSettings {
public:
    explicit LXHTMLTable(HTMLTableDefinition* r) : LXWebSettings(webHTMLTable, r) {}
};
class LXHTMLGen final : public LXWebSettings {
public:
    explicit LXHTMLGen(HTMLGenDefinition* r) : LXWebSettings(webHTMLGen, r) {}
};
class LXXHTMLGen final : public LXWebSettings {
public:
    explicit LXXHTMLGen(XHTMLGenDefinition* r) : LXWebSettings(webXHTMLGen, r) {}
};
class LXCSSGen final : public LXWebSettings {
public:
    explicit LXCSSGen(CSSGenDefinition* r) : LXWebSettings(webCSSGen, r) {}
};
class LXXMLGen final : public LXWebSettings {
public:
    explicit LXXMLGen(XMLGenDefinition* r) : LXWebSettings(webXMLGen, r) {}
};
class LXXSLTGen final : public LXWebSettings {
public:
    explicit LXXSLTGen(XSLTGenDefinition* r) : LXWebSettings(webXSLTGen, r) {}
};
class LXJSGen final : public LXWebSettings {
public:
    explicit LXJSGen(JSGenDefinition* r) : LXWebSettings(webJSGen, r) {}
};

// The element keyword of a kind in lower case ("htmltable").
const char16_t* WebSettingsKeyword(WebSettingsKind kind);
// The element's keyword table (for Describe "attributes").
const KeywordEntry* WebSettingsTable(WebSettingsKind kind, uint16_t* count);
// The instance's record of a kind, or null.
void* WebSettingsRecord(const LXInstance* instance, WebSettingsKind kind);
// Makes the record of a kind when the instance has none (zeroed; an htmlgen
// record gets a zeroed run-time record): the record, or null when memory is
// short.
void* EnsureWebSettingsRecord(LXInstance* instance, WebSettingsKind kind);
// A new element object over the instance's record of the kind; null when
// the instance has no such record.
LXWebSettings* CreateWebSettingsObject(LXInstance* instance, WebSettingsKind kind);
// Parses one element after its "(": 0, or 1 for a syntax error.
int ParseWebSettingsElement(SyntaxContext* ctx, WebSettingsKind kind);
