// The choice of how a column is written on an HTML page: as which input
// control, or as a picture or static text, from its edit style, the page and
// the browser. The writers of the controls follow this choice.
#pragma once

#include <cstdint>

struct BrowserInfo;

// The display-only bit of a column's edit style word (every style but the
// drop-down report).
constexpr uint32_t kEditDisplayOnly = 0x200000;

enum class ColumnControl {
    StaticText,
    Picture,
    RadioButtons,
    CheckBox,
    DropDownList,
    DropDownReport,
    Edit,
    InkEdit,
    EditMask,
};

struct ColumnControlFacts {
    bool inputForm = false;      // the page edits rows
    uint32_t editStyle = 0;      // style code and flags
    bool picture = false;        // shown as a picture (bitmapname)
    bool currentBrowser = false; // see IsCurrentBrowser
    bool displayOnly = false;    // the presentation's display-only switch
    bool outsideTabOrder = false;
    bool linkOrMarkup = false;   // html.link or html.valueishtml given
    bool codeTable = false;      // the column has a code table
};

// Netscape from version 5, or any browser when the page uses JavaScript 1.x
// of the 4.0 level.
bool IsCurrentBrowser(const BrowserInfo& browser, int32_t javaScript40);

// Display only for the page: the edit style says so (not a drop-down
// report), the protect expression is true, or the column is outside the tab
// order on a browser that is not current.
bool ColumnDisplayOnly(uint32_t editStyle, bool protect, bool outsideTabOrder, bool currentBrowser);

// The control the column is written as.
ColumnControl ChooseColumnControl(const ColumnControlFacts& facts);
