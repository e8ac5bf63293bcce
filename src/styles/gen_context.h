// The state of one report source generation: its inputs, the options the
// style string sets, the screen metrics, the text written so far and the
// working state of the writers; the generator's unit conversions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shr/messages.h"
#include "platform/win/gdi.h"
#include "styles/gen_records.h"

class GenDatabase;
class GenMeasure;
struct shHash;
struct shPool;
struct shPoolOwner;

// Style and attributes of the column objects the style string sets.
struct GenColumnStyle {
    int32_t color = 0;
    int32_t backgroundColor = 536870912;
    int32_t backgroundMode = 1;
    int32_t border = 0;
    bool autoSelect = true;
    bool autoHScroll = true;
    bool autoVScroll = false;
    bool focusRectangle = false;
};

// Style and attributes of the heading and label texts.
struct GenTextStyle {
    int32_t color = 0;
    int32_t backgroundColor = 536870912;
    int32_t backgroundMode = 1;
    int32_t border = 0;
    int32_t alignment = 2;
};

// Rich-text settings of the report element (processing 7).
struct GenRichText {
    bool headerFooter = true, wordWrap = true, popMenu = true, displayOnly = false, rulerBar = false,
         tabBar = false, toolBar = false, pictureFrame = false, inputFieldNamesVisible = false,
         inputFieldsVisible = true, tabsVisible = false, returnsVisible = false, spacesVisible = false;
    int32_t inputFieldBackColor = 1073741824;
    int32_t backColor = 1073741824;
    std::optional<std::u16string> initialFile;
};

// What the style string says (defaults: a tabular report).
struct GenStyle {
    int32_t layoutType = 1;   // 1 tabular..., 2 form, 3 label, 4 graph, 5 crosstab, 6 group/tree, 7 nested, 8 ole
    int32_t processing = 0;
    int32_t units = 0;        // 0 report units, 1 pixels, 2 1/1000 inch, 3 1/1000 cm
    int32_t reportColor = 1073741824;
    int32_t timerInterval = 0;
    int32_t rowResize = 0;
    int32_t rowsPerDetail = 1;
    std::optional<std::u16string> messageTitle;
    int32_t leftMargin = 0, headerTopMargin = 0, headerBottomMargin = 0, detailTopMargin = 0,
            detailBottomMargin = 0, horizontalSpread = 0, verticalSpread = 0, verticalSize = 0;
    bool leftMarginGiven = false, headerTopGiven = false, headerBottomGiven = false, detailTopGiven = false,
         detailBottomGiven = false, horizontalSpreadGiven = false, verticalSpreadGiven = false,
         verticalSizeGiven = false;
    int32_t headerLevels = 0;
    bool readOnly = false;
    bool qualifyNames = false;
    bool query = false;
    LOGFONTW columnFont{};
    LOGFONTW textFont{};
    GenColumnStyle column;
    GenTextStyle text;
    // Label sheet.
    int16_t labelWidth = 0, labelHeight = 0, labelRows = 0, labelRowsSpacing = 0, labelColumns = 0,
            labelColumnsSpacing = 0, labelEllipseHeight = 0, labelEllipseWidth = 0;
    bool labelTopDown = false, labelSheet = false;
    std::optional<std::u16string> labelShape;
    std::optional<std::u16string> labelName;
    int16_t printMarginLeft = 0, printMarginRight = 0, printMarginTop = 0, printMarginBottom = 0;
    bool previewButtons = false;
    bool crosstabDynamic = false;
    GenRichText richText;
    int32_t htmlBorder = 0, htmlCellPadding = 1, htmlCellSpacing = 1;
    bool htmlGenerateCss = false, htmlNoWrap = false;
    // Crosstab clause.
    std::optional<std::u16string> crosstabColumns, crosstabRows, crosstabValues, crosstabSourceNames;
    int32_t crosstabNumRows = 0, crosstabNumValues = 0, crosstabNumColumns = 0;
    std::vector<std::u16string> crosstabComputations;
    bool crosstabOnly = false;
    // Group clause.
    std::vector<int32_t> groupColumns;
    bool groupNewPage = false, groupResetPageCount = false;
    std::optional<std::u16string> title;
    // Tree settings (tree styles only).
    bool tree = false;
    bool treeConnectLines = false, treeLeafConnectLines = false, treeNodeIcon = false;
    int32_t treeIndent = 0, treeExpandLevel = 0, treeStateIconMode = 0;
};

// Metrics of one of the generator's fonts, as measured.
struct GenFontMetrics {
    LOGFONTW pixels{};     // the font as created for measuring
    int32_t lineHeight = 13;
    int32_t averageWidth = 5;
    int32_t points = 8;
};

struct SyntaxGenContext {
    // Inputs.
    GenDatabase* database = nullptr;                 // from a select
    ResultSetDescription* description = nullptr;     // from a description
    std::vector<GenArgument> arguments;              // empty: none
    std::optional<std::u16string> source;            // select, query form or procedure call
    std::u16string styleString;
    std::optional<int32_t> prescanUnits;             // from "units=" in the style string
    GenMeasure* measure = nullptr;
    std::optional<LOGFONTW> descHeadingFont;         // the description's heading font, in pixels
    shPool* pool = nullptr;                          // the generator's own blocks
    shPoolOwner* owner = nullptr;

    // Output.
    std::u16string out;
    std::u16string error;

    // Screen metrics.
    int32_t charWidth = 10, charHeight = 16, dpiX = 96, dpiY = 96, screenWidth = 1024;
    int32_t maxColumnWidth = 0;  // report units

    GenStyle style;

    // Working state.
    std::vector<DbResultColumn> columns;  // the select's result columns
    int32_t qualifyLevel = 1;
    int32_t columnCount = 0;
    bool updatable = false;               // the table element named an update table
    shHash* names = nullptr;              // object names written so far
    int32_t duplicateCounter = 1;
    std::optional<std::u16string> cachedColumnAttributes;
    std::optional<std::u16string> cachedTextAttributes;
    GenFontMetrics columnFont;
    GenFontMetrics textFont;

    // Appending to the generated text; Escaped writes a value for the inside
    // of double quotes (the one escaping writer of every quoted value).
    void Append(std::u16string_view text) { out += text; }
    void Escaped(std::u16string_view text);
    void Number(long long value);
    // Sets the message of the string table as the error.
    void Fail(uint16_t id, std::initializer_list<shMsgArg> values = {});
};

// Conversions between the context's units and pixels (integer arithmetic,
// division truncating toward zero; unknown units behave as report units).
int32_t GenUnitsToPixelsX(const SyntaxGenContext& ctx, int32_t value);
int32_t GenUnitsToPixelsY(const SyntaxGenContext& ctx, int32_t value);
int32_t GenPixelsToUnitsX(const SyntaxGenContext& ctx, int32_t value);
int32_t GenPixelsToUnitsY(const SyntaxGenContext& ctx, int32_t value);

// Decimal text of a number.
std::u16string GenNumberText(long long value);
// "yes" or "no".
inline const char16_t* GenYesNo(bool value) { return value ? u"yes" : u"no"; }
