// How a column is written on an HTML page.
#include "web/html_control_choice.h"

#include "objects/column.h"
#include "web/web_browser.h"

bool IsCurrentBrowser(const BrowserInfo& browser, int32_t javaScript40) {
    if (browser.isNetscape) return browser.version >= 5;
    return javaScript40 != 0;
}

bool ColumnDisplayOnly(uint32_t editStyle, bool protect, bool outsideTabOrder, bool currentBrowser) {
    const uint32_t code = editStyle & colStyleMask;
    if (code != colStyleDdlx && (editStyle & kEditDisplayOnly) != 0) return true;
    return protect || (outsideTabOrder && !currentBrowser);
}

ColumnControl ChooseColumnControl(const ColumnControlFacts& f) {
    const uint32_t code = f.editStyle & colStyleMask;
    // Without an input form the lock facts are never read. Radio buttons and check boxes still
    // keep their own form, and every other style becomes text.
    if (!f.inputForm) {
        if (f.picture) return ColumnControl::Picture;
        if (code == colStyleRadioButtons) return ColumnControl::RadioButtons;
        if (code == colStyleCheckbox) return ColumnControl::CheckBox;
        return ColumnControl::StaticText;
    }
    const bool locked = f.displayOnly || f.outsideTabOrder;
    // On a current browser a locked column stays editable unless it has a link or HTML markup:
    // locked with linkOrMarkup false gives Edit, with it true StaticText. On other browsers the
    // lock alone gives StaticText.
    const bool editable = f.currentBrowser ? (!locked || !f.linkOrMarkup) : !locked;
    if (f.picture) return ColumnControl::Picture;
    switch (code) {
    case colStyleDdlb:
        // Both drop-down styles test locked rather than editable, so a lock turns them into text
        // on every browser.
        if (locked) return ColumnControl::StaticText;
        return f.codeTable ? ColumnControl::DropDownList : ColumnControl::Edit;
    case colStyleDdlx: return locked ? ColumnControl::StaticText : ColumnControl::DropDownReport;
    // Returned even when locked, so whoever writes these controls has to deal with the lock.
    case colStyleRadioButtons: return ColumnControl::RadioButtons;
    case colStyleCheckbox: return ColumnControl::CheckBox;
    case colStyleEdit: return editable ? ColumnControl::Edit : ColumnControl::StaticText;
    case colStyleInkEdit: return editable ? ColumnControl::InkEdit : ColumnControl::StaticText;
    case colStyleEditMask: return editable ? ColumnControl::EditMask : ColumnControl::StaticText;
    default: return ColumnControl::StaticText;
    }
}
