// The choice of a column's control by edit style, page and browser, and the
// display-only and current-browser rules it rests on.
#include <gtest/gtest.h>

#include "objects/column.h"
#include "web/html_control_choice.h"
#include "web/web_browser.h"

namespace {

using C = ColumnControl;

BrowserInfo Netscape(int version) {
    BrowserInfo b;
    b.isNetscape = 1;
    b.version = version;
    return b;
}
BrowserInfo Explorer(int version) {
    BrowserInfo b;
    b.isMSIE = 1;
    b.version = version;
    return b;
}

TEST(HtmlControlChoice, CurrentBrowser) {
    EXPECT_FALSE(IsCurrentBrowser(Netscape(4), 1));
    EXPECT_TRUE(IsCurrentBrowser(Netscape(5), 0));
    EXPECT_TRUE(IsCurrentBrowser(Netscape(6), 0));
    EXPECT_TRUE(IsCurrentBrowser(Explorer(6), 1));
    EXPECT_FALSE(IsCurrentBrowser(Explorer(6), 0));
    EXPECT_FALSE(IsCurrentBrowser(BrowserInfo{}, 0));
    EXPECT_TRUE(IsCurrentBrowser(BrowserInfo{}, 1));
}

TEST(HtmlControlChoice, DisplayOnly) {
    EXPECT_TRUE(ColumnDisplayOnly(colStyleEdit | kEditDisplayOnly, false, false, true));
    EXPECT_FALSE(ColumnDisplayOnly(colStyleDdlx | kEditDisplayOnly, false, false, true));
    EXPECT_TRUE(ColumnDisplayOnly(colStyleDdlx, true, false, true));
    EXPECT_TRUE(ColumnDisplayOnly(colStyleEdit, false, true, false));
    EXPECT_FALSE(ColumnDisplayOnly(colStyleEdit, false, true, true));
    EXPECT_FALSE(ColumnDisplayOnly(colStyleCheckbox, false, false, false));
}

// Each edit style on an input form, for a current browser (Internet
// Explorer 6 with JavaScript 4.0) and an old one (Netscape 4), in four
// situations: a plain column, outside the tab order without a link, outside
// the tab order with a link, and display only without a link. The display
// -only switch follows the presentation rule above.
TEST(HtmlControlChoice, InputFormTableByStyleAndBrowser) {
    struct Case {
        uint32_t style;
        C plain[2];         // {current, old}
        C outsideTab[2];
        C outsideTabLink[2];
        C displayOnly[2];
    } const cases[] = {
        {colStyleEdit, {C::Edit, C::Edit}, {C::Edit, C::StaticText}, {C::StaticText, C::StaticText},
         {C::Edit, C::StaticText}},
        {colStyleEditMask, {C::EditMask, C::EditMask}, {C::EditMask, C::StaticText},
         {C::StaticText, C::StaticText}, {C::EditMask, C::StaticText}},
        {colStyleInkEdit, {C::InkEdit, C::InkEdit}, {C::InkEdit, C::StaticText}, {C::StaticText, C::StaticText},
         {C::InkEdit, C::StaticText}},
        {colStyleDdlb, {C::DropDownList, C::DropDownList}, {C::StaticText, C::StaticText},
         {C::StaticText, C::StaticText}, {C::StaticText, C::StaticText}},
        {colStyleDdlx, {C::DropDownReport, C::DropDownReport}, {C::StaticText, C::StaticText},
         {C::StaticText, C::StaticText}, {C::DropDownReport, C::DropDownReport}},
        {colStyleRadioButtons, {C::RadioButtons, C::RadioButtons}, {C::RadioButtons, C::RadioButtons},
         {C::RadioButtons, C::RadioButtons}, {C::RadioButtons, C::RadioButtons}},
        {colStyleCheckbox, {C::CheckBox, C::CheckBox}, {C::CheckBox, C::CheckBox}, {C::CheckBox, C::CheckBox},
         {C::CheckBox, C::CheckBox}},
    };
    const BrowserInfo browsers[2] = {Explorer(6), Netscape(4)};
    const int32_t js40[2] = {1, 0};
    for (const Case& c : cases) {
        for (int b = 0; b < 2; ++b) {
            const bool current = IsCurrentBrowser(browsers[b], js40[b]);
            auto choose = [&](bool outside, bool link, bool displayOnlyBit) {
                ColumnControlFacts f;
                f.inputForm = true;
                f.editStyle = c.style | (displayOnlyBit ? kEditDisplayOnly : 0);
                f.currentBrowser = current;
                f.outsideTabOrder = outside;
                f.displayOnly = ColumnDisplayOnly(f.editStyle, false, outside, current);
                f.linkOrMarkup = link;
                f.codeTable = true;
                return ChooseColumnControl(f);
            };
            EXPECT_EQ(choose(false, false, false), c.plain[b]) << c.style << " browser " << b;
            EXPECT_EQ(choose(true, false, false), c.outsideTab[b]) << c.style << " outside, browser " << b;
            EXPECT_EQ(choose(true, true, false), c.outsideTabLink[b]) << c.style << " outside+link, browser " << b;
            EXPECT_EQ(choose(false, false, true), c.displayOnly[b]) << c.style << " display only, browser " << b;
        }
    }
}

TEST(HtmlControlChoice, StaticPagePicturesAndMissingCodeTable) {
    ColumnControlFacts f;
    f.editStyle = colStyleEdit;
    EXPECT_EQ(ChooseColumnControl(f), C::StaticText);
    f.editStyle = colStyleDdlb;
    EXPECT_EQ(ChooseColumnControl(f), C::StaticText);
    f.editStyle = colStyleRadioButtons;
    EXPECT_EQ(ChooseColumnControl(f), C::RadioButtons);
    f.editStyle = colStyleCheckbox;
    EXPECT_EQ(ChooseColumnControl(f), C::CheckBox);
    f.picture = true;
    EXPECT_EQ(ChooseColumnControl(f), C::Picture);
    // On an input form a picture column stays a picture whatever its style.
    f.inputForm = true;
    f.editStyle = colStyleDdlb;
    EXPECT_EQ(ChooseColumnControl(f), C::Picture);
    // A drop-down list without a code table is an edit.
    f.picture = false;
    f.codeTable = false;
    EXPECT_EQ(ChooseColumnControl(f), C::Edit);
}

}  // namespace
