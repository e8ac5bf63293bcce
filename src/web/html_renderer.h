// LXHTMLRenderer: the frame of every renderer that writes a report as an
// HTML page through a dialect writer: the page's opening and closing, the
// submit and data forms with their hidden fields, the page-level script
// blocks, paging, the names and ids of generated elements, and the text of
// the context the page posts back. The table, grid and absolute-position
// layouts derive from it and supply RenderBand and CreateRegion.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "web/client_model.h"
#include "web/template_args.h"
#include "web/text_renderer.h"

class LXHTML32;
struct ColumnControlFacts;
struct ThinBorderPage;
class LXHTMLGenArgs;
struct AttrExpr;
struct HtmlLink;
struct BandDefinition;
struct ColumnDefinition;
struct DropDownEntry;
struct GobDefinition;
struct LXInstance;

class LXHTMLRenderer : public LXTextRenderer, public WebClientScriptPage {
public:
    // Takes the settings over (null: Attach builds them from the report).
    explicit LXHTMLRenderer(LXHTMLGenArgs* settings);
    ~LXHTMLRenderer() override;
    LXHTMLRenderer(const LXHTMLRenderer&) = delete;
    LXHTMLRenderer& operator=(const LXHTMLRenderer&) = delete;

    void Attach(LXInstance* instance) override;
    void GetRowRange(int32_t* first, int32_t* end, int32_t* step) override;
    void BeginDocument() override;
    void BeginRow(int32_t row, int pageSection) override;
    void EndRow(int32_t, int) override {}
    // The band's event attributes (client script only).
    void WriteRegionEvents(shTextBuffer* out, BandDefinition* band) override;
    void EndDocument(shTextBuffer* out) override;

    // The client script library whose sections the page expands; the
    // built-in library unless a text is given here.
    void SetScriptLibrary(std::u16string library) {
        ownLibrary_ = std::move(library);
        library_ = ownLibrary_;
        sectionsPresent_.clear();
    }
    void SetUseReportWindow(int32_t flag) { useReportWindow_ = flag; }

    // Names and ids of generated page elements.
    std::u16string GetControlObjectName() const;
    // index -1 for a detail object with no index.
    std::u16string GetObjectName(const GobDefinition* object, int32_t index) const;
    std::u16string GetBandName(const BandDefinition* band, int32_t row) const;
    // 0 detail, 1 header, background or foreground, 2 footer, 3 summary, 4 groups.
    int32_t GetBandKind(const BandDefinition* band) const override;

    // The posted context: "(" control " " first row ")" and the data context.
    void WriteContext(std::u16string* out);
    void WriteDataContext(std::u16string* out);
    void WriteRowKeyValues(std::u16string* out, int buffer, int32_t row);
    // A value of a column (type by the column) as a context item.
    void WriteContextItem(std::u16string* out, int column, const void* value);
    static void WriteTildeEscaped(std::u16string* out, std::u16string_view text);

    // The frames written after the page body (the calendar frame, the
    // drop-down report frames).
    void WriteAfterPage(shTextBuffer* out);
    // The hidden frame and division that show a drop-down report's list,
    // holding this (the child report's) page: appended to out. A content
    // height above 0 and below the height replaces it (+ 20).
    void WriteDropDownFrame(std::u16string* out, const std::u16string& childPage, const std::u16string& control,
                            const std::u16string& column, int32_t width, int32_t height, int32_t contentHeight);

    // ---- The page's script model (html_client_script.cpp) ----
    // Includes a library section or library function once per page (not at
    // all when the page refers to the module's script file instead). Called
    // while the page's script block is open.
    void IncludeScriptSection(std::u16string* out, const char16_t* name) override;
    // The client definitions of columns, column objects and computed fields.
    WebClientModel& ClientModel() { return clientModel_; }
    // True once the object has its client definition on this page (a
    // computed field is then computed in the page).
    bool IsDefinedForClient(const GobDefinition* object) const { return clientModel_.IsDefined(object); }
    // The events of an object written as static text, then its appended
    // HTML (evaluated) after a blank.
    void WriteTextEvents(std::u16string* out, GobDefinition* object, AttrExpr* appendedHtml);

    // ---- Objects (html_objects.cpp) ----
    // The value text and presentation of an object at a row: position and
    // size in pixels, font, colours (bandColor stands behind a transparent
    // object), display-only switch, tab index and rows of a column. The
    // caller resets the style.
    void ComputePresentation(GobDefinition* object, CellStyle* style, std::u16string* text, int32_t row,
                             uint32_t bandColor);
    // Whether the object is written (its kind, button action, visible
    // expression; an object below a band of the given height is not).
    int IsObjectRendered(GobDefinition* object, CellStyle* objectStyle, CellStyle* bandStyle);
    // Whether the layout draws shapes (ellipses, round rectangles, frames)
    // itself.
    virtual bool DrawsShapes() const { return false; }
    void RenderObjectIfRendered(GobDefinition* object, CellStyle* objectStyle, CellStyle* bandStyle,
                                const char16_t* text);
    // For an object written as static text (a text, a computed field the
    // page does not compute, a column of a static page or one an input form
    // shows as text): appends its text events and appended HTML and returns
    // 1. Otherwise 0: the object writes its own events or is not written.
    int WriteObjectEvents(std::u16string* out, GobDefinition* object, CellStyle* style);
    // Writes the object by kind: a column as the control its edit style,
    // the page and the browser choose (html_control_choice.h).
    void RenderObject(GobDefinition* object, CellStyle* style, const char16_t* text);
    // The required bit of the column's edit style.
    static bool ColumnRequired(uint32_t editStyle) { return WebColumnRequired(editStyle); }

    LXHTMLGenArgs* Settings() const { return settings_; }
    LXHTML32* Writer() const;
    const std::u16string& DataFormName() const { return dataFormName_; }

protected:
    void WritePageScript();
    void WritePageState(const char16_t* callbackPaging);
    std::u16string EscapedContext();
    void WriteControlCompletion();
    void WriteRowFocusIndicator();
    // Client script definitions of rows and columns.
    virtual void WriteRowCreation(std::u16string* out, int32_t row);
    virtual void WriteRowInfo(std::u16string* out, int32_t row, bool keyOmitted);
    virtual void WriteColumnCreation(int column);
    void WriteColumn(GobDefinition* object, CellStyle* style, const char16_t* text);
    void WriteCompute(GobDefinition* object, CellStyle* style, const char16_t* text);
    void WriteButton(GobDefinition* object, CellStyle* style, const char16_t* text);
    void WriteGroupBox(GobDefinition* object, CellStyle* style, const char16_t* text);
    void WriteGraph(GobDefinition* object, CellStyle* style);
    // Row 0 of query mode with query sort: the column's sort order chosen.
    void WriteQuerySortColumn(GobDefinition* object, CellStyle* style, const char16_t* text);
    void PrepareSelection(CellStyle* style);
    // The script array of a drop-down report column's options (display and
    // data value per child row), with an empty entry last when asked.
    void WriteDropDownOptions(const std::u16string& gob, const std::vector<DropDownEntry>& entries, bool emptyEntry);
    // On a page that shares its data, the column's client drop-down object
    // tied to the master object its child report names.
    void WriteSharedDropDown(const ColumnDefinition* column, const std::u16string& gob);
    void WriteStaticText(GobDefinition* object, CellStyle* style, const char16_t* text, HtmlLink* link,
                         AttrExpr* valueIsHtml, AttrExpr* appended, bool escapeAmpersands);
    void WritePicture(GobDefinition* object, CellStyle* style, const char16_t* file, HtmlLink* link);
    // The image itself, its source as given.
    void WriteImage(GobDefinition* object, CellStyle* style, const char16_t* source, HtmlLink* link);
    // The event attributes of an input control (web control mode with
    // client script): the section with the column's arguments.
    std::u16string ControlEvents(GobDefinition* object, const char16_t* section, bool autoSelect,
                                 int32_t caseConversion, bool nilIsNull, bool focusRectangle, bool calendar,
                                 const std::u16string& onOff);
    bool CurrentBrowser() const;
    // A picture's source: the host's mapping of the file name, else (when
    // asked) the name under the resource base, else the name itself.
    std::u16string PictureSource(const char16_t* file, bool underResourceBase) const;
    // The page facts the thin-border adjustments depend on.
    ThinBorderPage ThinBorders() const;
    // The facts a column's control is chosen by (html_control_choice.h).
    ColumnControlFacts ColumnFacts(GobDefinition* object, const CellStyle* style) const;
    // A Netscape page before version 6 in positioned layout: controls go in
    // layers with forms of their own.
    bool NetscapeLayered() const;
    // True when the page's library has the section.
    bool HasSection(const char16_t* section) const override;
    // Expands a library section into a text with the arguments as they are.
    void ExpandInto(std::u16string* out, const char16_t* section) override;
    // The section and the optional double-click and right-button sections.
    void WriteEventSections(std::u16string* out, const char16_t* section);
    // Expands a library section at the current target with the template
    // arguments as they are.
    void Expand(const char16_t* section);
    bool WebControlMode() const;
    bool ClientScript() const;
    bool FocusIndicatorApplies() const;

    LXInstance* instance_ = nullptr;
    LXHTMLGenArgs* settings_;
    std::unique_ptr<LXHTMLTemplateArgs> args_;
    // The library the page expands: the built-in one (not copied per page)
    // or ownLibrary_.
    std::u16string_view library_;
    std::u16string ownLibrary_;
    int32_t currentRow_ = -1;
    int32_t pageSection_ = 0;
    int32_t firstRow_ = 0;
    int32_t endRow_ = 0;
    int32_t useReportWindow_ = 1;
    int32_t calendarShown_ = 0;
    // Pixels by which the band row's auto-sizing objects outgrow their boxes
    // (their text wraps to more lines); the positioned layout adds it to the
    // content height.
    int32_t autoHeight_ = 0;
    int32_t ownResolutionY_ = 0;  // the report's own vertical resolution
    int32_t pixelUnit_ = 1;
    std::u16string afterPage_;
    // Column objects whose drop-down report options were written on the page.
    std::set<std::u16string> dropDownArrays_;
    std::u16string dataFormName_;
    char16_t highlight_[64] = {};  // the selection colour's text while the state is expanded
    std::set<std::u16string> includedSections_;        // for the renderer's life
    WebClientModel clientModel_{this, args_.get()};  // its defined objects are the page's
    mutable std::map<std::u16string, bool> sectionsPresent_;  // HasSection's answers for ownLibrary_
};

// The patterns the server's display formats give "[SHORTDATE]", "[LONGDATE]"
// and "[TIME]", escaped for the page's string literals, so that the page's
// script shows and reads dates and times as the server writes them.
void PageDatePatterns(std::u16string* shortDate, std::u16string* longDate, std::u16string* time);

// The negative and positive currency patterns of the [intl] settings
// (iNegCurr 0-7, iCurrency 0-3, sCurrency, iCurrDigits).
void IntlCurrencyFormats(int32_t negative, int32_t positive, std::u16string_view symbol, int32_t digits,
                         std::u16string* negativeFormat, std::u16string* positiveFormat);
