// LXInstance: the record behind every report.
//
// The instance is the first block of the report's own memory pool and is
// zero-filled at creation; destroying the pool frees it with every other
// block of the report. Every subsystem reaches a report through it. Fields
// keep their order and meaning; subsystems that own further fields add them
// where their code needs them.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct shPool;
struct shPoolOwner;
struct shHash;

struct TableData;
struct BandDefinition;
struct GroupDefinition;
struct GobDefinition;
struct AttrExpr;
struct ExprNameTable;
struct GridColumnList;
struct LibraryList;
struct NestedReportContext;
struct RichTextSettings;
struct SavedReportHolder;
struct TreeDefinition;
struct HTMLTableDefinition;
struct HTMLGenDefinition;
struct XHTMLGenDefinition;
struct CSSGenDefinition;
struct XMLGenDefinition;
struct XSLTGenDefinition;
struct JSGenDefinition;
class CLX_ExportDataXMLTemplateList;
class CLX_ImportDataXMLTemplateList;
class LXLorvantine;
class LXLorvantineCtrl;
class LXScreenRenderer;
struct LXRecoveryFrame;
struct AggregateList;
struct LXPagingState;
struct SelectionList;
struct LXPointerState;
struct AggregateValues;
struct ColumnDependency;
struct ObjectTimerRecord;
struct FontCacheEntry;
struct BrushCacheEntry;
struct PenCacheEntry;
struct OleContainerRecord;
struct KeptOleStream;

// The host's context record. The engine reads its first word (no prompts)
// and, at the run-time set-up of a report without a window, copies the
// fourth word into the instance's host word; the second and third words
// belong to the host.
struct LXHostContext {
    int32_t noUserPrompts;
    intptr_t hostData1 = 0;
    intptr_t hostData2 = 0;
    intptr_t hostWord = 0;
};

// What a crosstab keeps of the report it was generated from, so that a new
// select or procedure text can regenerate it: the base table record and the
// temporary file that holds the base rows.
struct CrosstabBaseRecord {
    TableData* table;
    char16_t* tempFileName;  // report pool
};

// Host callbacks kept in the instance.
// The notification callback is called as the owner window's procedure would
// be: (report window, WM_COMMAND, event code << 16 | control id, report
// window, host context).
using LXNotifyCallback = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     LXHostContext* context);
using LXFileNameCallback = int32_t (*)(intptr_t a, const char16_t* name, char16_t* buffer,
                                       int32_t capacity, intptr_t a2, intptr_t b);
// The host's replacement of the retrieval-criteria dialog: (report, the
// SELECT about to be sent, out: the statement to send instead, host
// context). 1 or more goes on with the new statement (null: the old one);
// anything else ends the retrieve.
struct LXInstance;
using LXCriteriaCallback = int32_t (*)(LXInstance* report, const char16_t* statement,
                                       const char16_t** newStatement, void* hostContext);

// Arguments of the owner notification in progress.
struct LXEventArgs {
    intptr_t words[6];  // arguments 1-6; a text argument holds its address
    char16_t* text;     // the event's own text (report pool), freed after delivery
};

// Presentation styles (report attribute "processing").
enum LXPresentationStyle : int16_t {
    lxStyleTabular = 0,  // tabular, form or group
    lxStyleGrid = 1,
    lxStyleLabel = 2,
    lxStyleGraph = 3,
    lxStyleCrosstab = 4,
    lxStyleNested = 5,
    lxStyleOle = 6,
    lxStyleRichText = 7,
    lxStyleTree = 8,
    lxStyleGridTree = 9,
};

// Creation style bits that the engine itself reads.
enum : uint32_t {
    lxCreateSplit = 0x1,
    lxCreateWindowless = 0x400,
    lxCreateRightToLeft = 0x800,
    lxCreateHScroll = 0x100000,
    lxCreateVScroll = 0x200000,
};

// First flag word.
enum : uint32_t {
    lxFlag1CanUseDefaultPrinter = 0x08000000,
    lxFlag1OverridePrintJob = 0x20000000,
    lxFlag1PrintClipText = 0x40000000,
};

// Second flag word.
enum : uint32_t {
    // Query mode is being switched (the primary buffer holds no consistent
    // set of rows; the sharing views are not mirrored).
    lxFlag2QueryModeSwitching = 0x0001,
    lxFlag2QueryMode = 0x0002,
    lxFlag2PreviewRulers = 0x0004,
    lxFlag2NegativePreviewZoom = 0x0008,
    lxFlag2ReadOnly = 0x0010,
    lxFlag2ShowDefinition = 0x0020,
    lxFlag2SelectedMouse = 0x0100,
    lxFlag2PagesOutOfDate = 0x0200,
    lxFlag2AggregatesPending = 0x0400,
    lxFlag2RedrawOff = 0x0800,
    lxFlag2PrintPreview = 0x1000,
    lxFlag2ModifyRunning = 0x2000,
    lxFlag2Printing = 0x4000000,
    lxFlag2PreviewTurnedOn = 0x10000000,
    lxFlag2GraphSampleData = 0x40000000,
    lxFlag2RowPerPage = 0x80000000,
};

// Third flag word.
enum : uint32_t {
    lxFlag3CrosstabStatic = 0x40,
    lxFlag3NoUserPrompts = 0x80,
    lxFlag3Modify8000 = 0x8000,
    lxFlag3GridColumnsMovable = 0x20000,
    lxFlag3MetafileCopy = 0x40000,
    lxFlag3CollateCopies = 0x80000,
    lxFlag3ExplicitRowHeights = 0x00800000,  // some row has a detail height of its own
    lxFlag3NestedInstance = 0x01000000,
    lxFlag3NestedReport = 0x02000000,
    lxFlag3PrintPrompt = 0x10000000,
};

// State bits (stateFlags).
enum : uint32_t {
    lxStateHasExpressions = 0x80,    // an attribute value is a real expression
    lxStateDefinitionModified = 0x2000,  // the user moved or resized grid columns
    lxStateHasGraphs = 0x4000,       // the report has graph objects
    lxStateCrosstabChanged = 0x10000,  // a Modify changed the crosstab's lists: rebuild its columns
    lxStatePointerValues = 0x20000,  // some band or object has a pointer value
};

// Fourth flag word.
enum : uint32_t {
    lxFlag4ThemedBackground = 0x0040,
    lxFlag4GobDestroyedInModify = 0x0080,
    lxFlag4DescribeEvaluate = 0x0100,
    lxFlag4PreviewOutline = 0x0800,
    lxFlag4LoadingSavedRows = 0x1000,
    lxFlag4ScrollByPage = 0x4000,
    lxFlag4TabsToSpaces = 0x40000,
    lxFlag4XslFoOutput = 0x100000,
    lxFlag4HideGreyLine = 0x00200000,
    lxFlag4XmlImportTrace = 0x400000,
    lxFlag4WebPaging = 0x1000000,
    lxFlag4WebRendering = 0x04000000,
    lxFlag4PreviewButtons = 0x40000000,
    lxFlag4PrintButtons = 0x80000000,
};

struct LXInstance {
    char signature[4];  // "qlx" and a zero byte while the instance is valid
    shPool* pool;
    shPoolOwner* blockOwner;  // null for compiled instances
    HWND window;              // null while windowless
    uint32_t creationStyle;

    TableData* tableData;
    BandDefinition* headerBands;  // first of the chained header definitions
    BandDefinition* footerBand;
    BandDefinition* detailBand;
    BandDefinition* summaryBand;
    BandDefinition* backgroundBand;  // only when the source has one
    BandDefinition* foregroundBand;
    GroupDefinition* groups;  // ordered by level
    int16_t groupCount;
    int32_t groupHeaderHeight;  // sum of the group header heights, report units

    int32_t actionCode;
    int32_t clickedRow;
    GobDefinition* clickedObject;
    // Run time: the object selection (definition/selection_list.h); null: none.
    SelectionList* selection;

    // Compiled default display formats, set when a window is created.
    char16_t* numberFormat;    // "[GENERAL]"
    char16_t* dateTimeFormat;  // "[SHORTDATE] [TIME]"
    char16_t* dateFormat;      // "[SHORTDATE]"
    char16_t* timeFormat;      // "[TIME]"
    // Their editing copies: every variable-width date and time element in
    // its fixed-width form (set with the formats by the run-time set-up).
    char16_t* dateTimeEditFormat;
    char16_t* dateEditFormat;
    char16_t* timeEditFormat;
    char16_t decimalSeparator;  // the locale's, read by the run-time set-up

    int16_t charWidth;   // average character width of the screen font
    int16_t charHeight;  // its height
    int16_t pixelsPerInchX;
    int16_t screenPixelsPerInchX;
    int16_t pixelsPerInchY;
    int16_t screenPixelsPerInchY;

    uint32_t backgroundColor;  // "color"; 0x40000000 until set
    int16_t layoutWidth;
    int16_t layoutHeight;
    int16_t pendingColumn;  // -1: none
    int16_t units;          // 0-3

    LXHostContext* hostContext;
    LXRecoveryFrame* recovery;  // armed by the long-running entries

    int32_t timerWanted;
    int32_t timerInterval;  // milliseconds
    int32_t timerRunning;

    ExprNameTable* exprNames;  // built on demand
    shHash* definitionNames;   // by lower-cased name; null after compile
    int32_t objectCount;

    char16_t* sparseColumnText;  // TAB-separated names or numbers
    GobDefinition** sparseObjects;  // the objects the text names, in its order
    int16_t sparseColumnCount;

    int16_t presentationStyle;  // LXPresentationStyle
    GridColumnList* gridColumns;
    int32_t gridColor;  // "GRID.COLOR"; -1 when not given
    LibraryList* libraryList;

    // Print settings.
    char16_t* printDocumentName;
    char16_t* printerName;
    char16_t* printFileName;
    char16_t* printPageRange;
    int32_t printMarginLeft;
    int32_t printMarginRight;
    int32_t printMarginTop;
    int32_t printMarginBottom;
    int32_t printColumnWidth;
    int16_t printOrientation;
    int16_t printPaperSize;
    int16_t printPaperSource;
    int16_t printCopies;
    int16_t printQuality;
    int16_t printColorMode;
    int16_t printDuplex;
    int16_t printScale;
    int16_t printColumns;
    int16_t printPageRangeInclude;

    char16_t* currentPrinterName;
    uint32_t flags1;

    // Label settings.
    char16_t* labelName;
    int16_t labelWidth;
    int16_t labelHeight;
    int16_t labelRows;
    int16_t labelRowSpacing;
    int16_t labelColumns;
    int16_t labelColumnSpacing;
    int16_t labelTopDown;
    int16_t labelSheet;
    int16_t labelShape;
    int16_t labelEllipseHeight;
    int16_t labelEllipseWidth;

    int32_t rowsPerDetail;  // starts at 1
    char16_t* pointerText;  // "pointer" as written; compiled into pointer
    AttrExpr* pointer;
    int16_t zoom;  // percent, 0 means 100

    int16_t libraryNameCount;
    char16_t** libraryNames;  // null-terminated, lower-cased
    int16_t previewZoom;      // percent, 0 means 100
    int16_t nextObjectNumber; // starts at 1000
    int16_t gridLines;
    char16_t* messageTitle;
    // A warning no box showed (the report or its host suppresses them),
    // kept for the host to say (report pool); null: none.
    char16_t* pendingWarning;

    char16_t* helpFile;
    char16_t* helpTypeIds[9];
    int16_t helpCommand;

    HCURSOR resizeCursor;
    NestedReportContext* nestedContext;
    int16_t fontBias;
    int16_t rowResize;
    // 1 when the source made the crosstab dynamic ("CROSSTAB.DYNAMIC"), so
    // that the written source keeps it.
    int16_t crosstabDynamic;
    // 1 once a change of the crosstab's lists made a static crosstab dynamic.
    uint8_t crosstabMadeDynamic;
    LXInstance* crosstabSource;
    RichTextSettings* richText;
    SavedReportHolder* savedFile;
    // The streams of the loaded file's "olestg" that no OLE object reads,
    // kept for its saves (files/saved_report_ole.h; in the pool).
    KeptOleStream* keptOleStreams;

    LXEventArgs eventArgs;
    LXNotifyCallback notifyCallback;
    uint32_t eventMask1;
    uint32_t eventMask2;

    // Settings element records.
    HTMLTableDefinition* htmlTable;
    HTMLGenDefinition* htmlGen;
    XHTMLGenDefinition* xhtmlGen;
    CSSGenDefinition* cssGen;
    XMLGenDefinition* xmlGen;
    XSLTGenDefinition* xsltGen;
    JSGenDefinition* jsGen;

    CLX_ExportDataXMLTemplateList* exportTemplates;  // XHTML and PDF lists chained to it
    CLX_ImportDataXMLTemplateList* importTemplates;
    char16_t* xmlImportTraceFile;  // import.xml TRACEFILE, report pool; opened only through the path policy

    uint32_t flags2;
    uint32_t flags3;
    uint32_t flags4;
    uint32_t stateFlags;  // lxState... bits

    // Report element settings that have no bit in the flag words.
    int16_t printPreviewSetting;  // "PRINT.PREVIEW"
    int16_t htmlLx;               // "HTMLLX"
    int16_t syntaxModified;       // "SYNTAX.MODIFIED"

    int32_t pictureOption;
    LXScreenRenderer* currentRenderer;
    LXScreenRenderer* screenRenderer;
    int16_t previousZoom;
    int16_t fontOption;
    int32_t customPageWidth;
    int32_t customPageLength;

    LXLorvantine* root;
    LXLorvantineCtrl* ctrl;
    TreeDefinition* tree;
    LXFileNameCallback fileNameCallback;
    LXCriteriaCallback criteriaCallback;
    int32_t reportWidth;  // rightmost edge of the objects placed so far, report units
    AggregateList* pageAggregates;    // the aggregates over a page's rows; null: none
    AggregateList* objectAggregates;  // graph, crosstab and object aggregates; null: none
    AggregateValues* pageValues;      // run time: values of the page list
    AggregateValues* objectValues;    // run time: values of the object list
    // Run time: objects to repaint when the visible rows change, when the
    // clock ticks, and when the current row changes.
    ColumnDependency* pageRefreshDependents;
    ColumnDependency* timerDependents;
    ColumnDependency* currentRowDependents;

    // Layout offsets in pixels, kept by the scroll manager and the print
    // preview; ObjectXToWindow and ObjectYToWindow combine them.
    int32_t hScrollPosition;
    int32_t hScrollPosition2;  // second pane of a horizontally split report
    int32_t hSplitPosition;    // left edge of the second pane
    int32_t hColumnOffset;     // shift of the current newspaper column or page across
    int32_t vScrollPosition;
    int32_t vColumnOffset;     // vertical shift of the current newspaper column
    int32_t rowAreaOffset;
    int32_t headerOffset;
    int16_t pageLeftOffset;    // printable origin while printing or previewing
    int16_t pageTopOffset;
    // A nested child drawn inside its parent's window (HasNestedParent):
    // the nested object's origin in the parent window, pixels.
    int32_t nestedOriginX;
    int32_t nestedOriginY;

    // Run-time records that the teardown releases.
    intptr_t hostWord;          // the host context's fourth word, copied by the set-up
    UINT_PTR secondTimerId;     // a second timer of the report window; 0: none
    int16_t focusIndicatorKind; // row focus indicator: 0 none, 1 outline, 2 the hand bitmap, else a bitmap or picture
    HBITMAP focusIndicatorBitmap;
    int16_t focusIndicatorX;          // offsets of the indicator from the row's top-left corner
    int16_t focusIndicatorY;
    char16_t* focusIndicatorPicture;  // report pool
    char16_t* tempFileName;           // a temporary file of the report, deleted at teardown (report pool)
    char16_t* criteriaData;           // kept retrieval criteria: tab-separated rows (report pool), or null
    CrosstabBaseRecord* crosstabBase; // null: none kept
    // Child reports (creation style 0x10): the parent links each child into
    // its list; the child's nextChild is its link in that list.
    LXInstance* parentInstance;
    LXInstance* firstChild;
    LXInstance* nextChild;
    // The name the report was loaded by (a drop-down child records its
    // report's name); report pool, null: none.
    char16_t* reportName;
    // Paging and printing state that the page functions read (data/paging.h);
    // null until the layout or an output path makes it.
    LXPagingState* paging;
    // Query mode: row 0 is the sort row ("QUERYSORT" on); the sort list
    // names its columns instead of numbering them ("QUERYSORT" name).
    int16_t querySort;
    int16_t querySortByName;
    // The query-mode child windows: an edit, a static and the sort row's
    // list popup; made once when query mode is first switched on.
    HWND queryEditWindow;
    HWND queryStaticWindow;
    HWND queryListWindow;
    // The mouse pointer's cursor cache and sizing state
    // (expression/report_pointer.h); null until first used.
    LXPointerState* pointerState;

    // The report window's own state (control/report_window.h).
    int16_t clientWidth;  // client area, pixels
    int16_t clientHeight;
    char16_t pendingSysChar;      // only while event 0x912 runs
    uint32_t lastTimerRefresh;    // tick of the last refresh of the time-dependent objects
    int32_t objectTimerCount;     // the painter's one-shot object timers
    ObjectTimerRecord* objectTimers;
    int32_t wheelRemainder;       // accumulated mouse-wheel delta
    GobDefinition* pressedButton; // the button object last pressed, and its 0-based row
    int32_t pressedButtonRow;
    // Item editing (data/item_edit.h): the text under test while item-changed,
    // item-error or a validation rule runs (null otherwise), the mark of a
    // running item-changed event (a nested AcceptText raises no second one),
    // and what refused the last refused text.
    const char16_t* pendingItemText;
    bool itemChangedRunning;
    uint8_t itemRefusal;  // the check that refused the last text (data/item_edit.h's ItemRefusal)
    bool rowFocusChangedRunning;  // the row-focus-changed event runs (data/row_select.h)

    // The painter's caches of fonts, brushes and pens (paint/gdi_cache.h).
    FontCacheEntry* fontCache;
    BrushCacheEntry* brushCache;
    PenCacheEntry* penCache;
    int16_t gdiCacheReset;    // non-zero: the next brush selection frees the cache first
    int16_t keepPrintColors;  // colours reach a two-colour printer unchanged
    // The window's band layout (control/band_regions.h).
    int16_t hScrollStep;       // pixels of one horizontal scroll line
    int32_t detailAreaHeight;  // the visible detail area, pixels
    // OLE objects (ole/): the record shared with the host (report pool, made
    // on first use) and whether an object of the report is UI-active.
    OleContainerRecord* oleContainer;
    bool oleUiActive;

    // Readers.
    bool HasPresentationStyle(int16_t style) const { return presentationStyle == style; }
    bool IsGridLikeStyle() const {
        return presentationStyle == lxStyleGrid || presentationStyle == lxStyleCrosstab ||
               presentationStyle == lxStyleGridTree;
    }
    bool HasGridColumnList() const { return gridColumns != nullptr; }
    bool HasNestedParent() const;  // nested-report flag set and a parent named
    bool NoUserPrompts() const { return (flags3 & lxFlag3NoUserPrompts) != 0; }
    bool IsWindowless() const { return window == nullptr && (creationStyle & lxCreateWindowless); }

    // Flag bits: a reader and a yes/no setter per word.
    bool Flag1(uint32_t bit) const { return (flags1 & bit) != 0; }
    bool Flag2(uint32_t bit) const { return (flags2 & bit) != 0; }
    bool Flag3(uint32_t bit) const { return (flags3 & bit) != 0; }
    bool Flag4(uint32_t bit) const { return (flags4 & bit) != 0; }
    void SetFlag1(uint32_t bit, bool on) { flags1 = on ? (flags1 | bit) : (flags1 & ~bit); }
    void SetFlag2(uint32_t bit, bool on) { flags2 = on ? (flags2 | bit) : (flags2 & ~bit); }
    void SetFlag3(uint32_t bit, bool on) { flags3 = on ? (flags3 | bit) : (flags3 & ~bit); }
    void SetFlag4(uint32_t bit, bool on) { flags4 = on ? (flags4 | bit) : (flags4 & ~bit); }
};

// Byte size of the instance's root block in the definition image.
constexpr uint32_t lxInstanceImageBytes = 1004;

// Every instance is entered in the registry of live instances by the code
// that makes it (RegisterLiveInstance, host/instance_registry.h) and leaves it
// in lxDestroyInstance.

// The signature of a live instance.
bool HasInstanceSignature(const LXInstance* instance);

// The report root of an instance: 1 with the root, 0 (and null) for a null
// instance.
int GetInstanceLorvantine(LXInstance* instance, LXLorvantine** root);
// The root of the report whose window this is: 1, or 0 and null when the
// handle is no window or holds no instance.
int GetWindowLorvantine(HWND window, LXLorvantine** root);
// The instance in window long 0, or null when the handle is no window or
// holds no live instance.
LXInstance* GetWindowInstance(HWND window);
// The result code of an operation given a handle that is no live report.
constexpr int lxBadHandle = -5;

// The window's instance; null for a nested report's or another handle.
LXInstance* lxGetInstance(HWND window);
// Copies the names, lower-cased, into the report's pool; the list serves
// file lookups only when a name holds ".exe", ".dll" or ".qvd". 0, or -5 for
// an instance that is not live or is a nested report's.
int lxSetLibraryList(LXInstance* instance, const char16_t* const* names, int32_t count);
