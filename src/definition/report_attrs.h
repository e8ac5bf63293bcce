// The report attribute table, shared by the report element, Describe and
// Modify.
#pragma once

#include <cstdint>

// The incomplete type is enough for the pointer returned below; a source that indexes or steps
// through the entries needs the full definition.
struct KeywordEntry;

// Each id has its number written out, so reordering the lines changes no value. The numbering has
// gaps at 4 to 6, 10, 98 to 104, 133 to 135, 138, 141 and 142, so a loop over the whole range also
// meets numbers without a name. Values must stay within the 16 bits of the underlying type.
enum ReportAttr : uint16_t {
    // Zero is a real attribute here, so a zero-initialised id reads as raAttributes and cannot
    // stand for "no attribute".
    raAttributes = 0, raColor = 1, raColumnCount = 2, raData = 3, raDataXml = 7, raDataXmlDtd = 8, raDataXmlSchema = 9, raDataXslFo = 11, raMessageTitle = 12, raProcessing = 13,
    raUnits = 14, raOleClientClass = 15, raOleClientName = 16, raPrintButtons = 17,
    raPrintCanUseDefaultPrinter = 18, raPrintClipText = 19, raPrintDocumentName = 20,
    raPrintMarginLeft = 21, raPrintMarginRight = 22, raPrintMarginTop = 23, raPrintMarginBottom = 24,
    raPrintOrientation = 25, raPrintOverridePrintJob = 26, raPrintPreview = 27, raPrintPrinterName = 28,
    raPrintPrompt = 29, raPrintPaperSize = 30, raPrintPaperSource = 31, raPrintColor = 32,
    raPrintCopies = 33, raPrintDuplex = 34, raPrintQuality = 35, raPrintScale = 36, raPrintFileName = 37,
    raPrintPageRange = 38, raPrintCollate = 39, raPrintPageRangeInclude = 40, raRowsPerDetail = 41,
    raPointer = 42, raSelectedMouse = 43, raTimerInterval = 44, raFontBias = 45, raLabelName = 46,
    raLabelWidth = 47, raLabelHeight = 48, raLabelColumns = 49, raLabelColumnsSpacing = 50,
    raLabelRows = 51, raLabelRowsSpacing = 52, raLabelTopDown = 53, raLabelShape = 54, raLabelSheet = 55,
    raLabelEllipseHeight = 56, raLabelEllipseWidth = 57, raGridColor = 58, raGridColumnMove = 59,
    raGridLines = 60, raRowResize = 61, raCrosstabDynamic = 62, raCrosstabIgnoreNew = 63,
    raPrintColumnsWidth = 64, raPrintColumns = 65, raPrintPreviewButtons = 66, raPrintPreviewRulers = 67,
    raPrintPreviewZoom = 68, raPrintPreviewOutline = 69, raRtHeaderFooter = 70, raRtBackColor = 71,
    raRtInitialFile = 72, raRtInputFieldBackColor = 73, raRtInputFieldsVisible = 74,
    raRtInputFieldNamesVisible = 75, raRtWordWrap = 76, raRtPopMenu = 77, raRtPictureFrame = 78,
    raRtReadOnly = 79, raRtDisplayOnly = 80, raRtReturnsVisible = 81, raRtRulerBar = 82,
    raRtSpacesVisible = 83, raRtTabBar = 84, raRtTabsVisible = 85, raRtControlCharsVisible = 86,
    raRtToolBar = 87, raRtStatusBar = 88, raCrosstabColumns = 89, raCrosstabRows = 90, raCrosstabSourceNames = 91, raCrosstabStaticMode = 92,
    raCrosstabValues = 93, raHeader = 94, raHelpCommand = 95,
    raHelpFile = 96, raHelpTypeId = 97, raHelpTypeIdSetSortExpr = 105, raHorizontalScrollPosition = 106,
    raHorizontalScrollPosition2 = 107, raHorizontalScrollSplit = 108, raHtmlLx = 109, raQueryClear = 110, raQueryMode = 111, raQuerySort = 112, raReadOnly = 113, raReplaceTabWithSpace = 114, raRetrieveAsNeeded = 115, raSelected = 116, raShowDefinition = 117,
    raSparse = 118, raTrailer = 120, raVerticalScrollPosition = 121, raZoom = 122, raVisualObjects = 123, raFirstRowOnPage = 124, raLastRowOnPage = 125,
    raNested = 126, raObjects = 127, raPrinter = 128, raBands = 129, raStorage = 130, raStoragePageSize = 131, raSelectedData = 132, raType = 136, raName = 137,
    // 119 stands out of numeric order here; it fills the place between raSparse and raTrailer.
    // Give every new id an explicit, unused number: one added right after raSyntaxModified without
    // a number would become 120, the value of raTrailer, and the enum would still compile.
    raSyntaxModified = 119, raSyntax = 139, raSyntaxData = 140, raStorageFull = 143, raNoUserPrompt = 144, raHideGrayLine = 145, raPrintCustomPageWidth = 146,
    // 151 is the highest id, so an array indexed directly by these ids needs 152 elements.
    raPrintCustomPageLength = 147, raScrollByPage = 148, raDataStoreHeight = 149, raDataStoreWidth = 150, raShowBackColorOnXp = 151,
};

const KeywordEntry* ReportAttributeTable(uint16_t* count);

// The rich-text option bit of a yes/no RICHTEXT attribute; 0 for the
// options the settings record does not keep.
uint32_t RichTextOptionBit(int32_t id);
