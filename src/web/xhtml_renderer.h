// LXXHTMLRenderer: writes a laid-out report as an XHTML page through the
// XHTML writer: the page root and data form, the control script and the
// rows script that frame it, the client row model and the context the page
// posts back, and at the end the side files: the CSS style sheets, and in
// XML mode the XSLT style sheet and the XML data with the section that lets
// the browser transform them. LXXHTMLAbsPositionRenderer (below) places the
// bands and their objects by absolute positions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "web/client_model.h"
#include "web/object_presentation.h"
#include "web/template_args.h"
#include "web/text_renderer.h"
#include "web/web_names.h"

class LXXHTML10;
class LXXHTMLGenArgs;
class LXXSLTGenerator;
class LXGob;
typedef struct _xmlNode xmlNode;
struct BandDefinition;
struct GobDefinition;
struct HtmlLink;
struct AttrExpr;

// What EndDocument did beside the page text.
struct XhtmlSideFiles {
    bool styleSheet = false;        // the CSS file was written
    bool xslt = false;              // the XSLT style sheet was written
    bool xmlData = false;           // the XML data file was written
    bool inlineData = false;        // the XML data went into the page
    bool controlScript = false;     // the control script file was written
    bool rowsScript = false;        // the rows script file was written
    const char16_t* transform = nullptr;  // the transformation section expanded, or null
    std::u16string xmlText;         // the XML data when it was taken as text
};

class LXXHTMLRenderer : public LXTextRenderer, public WebClientScriptPage {
public:
    // Takes the settings over (null: Attach makes them for the report in
    // XML mode).
    explicit LXXHTMLRenderer(LXXHTMLGenArgs* settings);
    ~LXXHTMLRenderer() override;
    LXXHTMLRenderer(const LXXHTMLRenderer&) = delete;
    LXXHTMLRenderer& operator=(const LXXHTMLRenderer&) = delete;

    void Attach(LXInstance* instance) override;
    void GetRowRange(int32_t* first, int32_t* end, int32_t* step) override;
    void BeginDocument() override;
    void BeginRow(int32_t row, int outsideDetail) override;
    void EndRow(int32_t, int) override {}
    void WriteRegionEvents(shTextBuffer* out, BandDefinition* band) override;
    // The band row's attributes (its events, its row) appended to a text.
    void AppendRegionEvents(std::u16string* out, BandDefinition* band);
    void EndDocument(shTextBuffer* out) override;

    // Names of page elements.
    std::u16string GetControlObjectName() const;
    std::u16string GetObjectName(const GobDefinition* object, int32_t index) const;
    std::u16string GetBandName(const BandDefinition* band, int32_t row) const;
    // The same names appended to a text (asked for every row: no string of
    // their own).
    void AppendObjectName(std::u16string* out, const GobDefinition* object, int32_t index) const;
    void AppendBandName(std::u16string* out, const BandDefinition* band, int32_t row) const;
    // 0 detail, 1 header, background or foreground, 2 footer, 3 summary, 4 groups.
    int32_t GetBandKind(const BandDefinition* band) const override;

    // The context: header and the server part ("(xsl" with the stamps).
    void WriteContext(std::u16string* out) const;
    void WriteRowKeyValues(std::u16string* out, int buffer, int32_t row) const;

    // A library section once per page (or the module's script file linked
    // instead when one is configured).
    void IncludeScriptSection(std::u16string* out, const char16_t* name) override;

    // ---- objects (xhtml_controls.cpp) ----
    // hiddenByRow, when given, is set for an object that is not written
    // only because its visible expression hides it in this row.
    int IsObjectRendered(GobDefinition* object, CellStyle* objectStyle, CellStyle* bandStyle,
                         bool* hiddenByRow = nullptr);
    void RenderObjectIfRendered(GobDefinition* object, CellStyle* style, CellStyle* bandStyle,
                                const char16_t* text, int outsideDetail);
    void RenderObject(GobDefinition* object, CellStyle* style, const char16_t* text, int outsideDetail);

    void SetScriptLibrary(std::u16string library) {
        library_ = std::move(library);
        sectionsPresent_.clear();
        lastSection_ = sectionsPresent_.end();
        ForgetExpansions();
    }
    LXXHTMLGenArgs* Settings() const { return settings_; }
    LXXHTML10* Writer() const;
    const std::u16string& DataFormName() const { return dataFormName_; }
    const XhtmlSideFiles& SideFiles() const { return sideFiles_; }
    const std::u16string& RowsScript() const { return rowsScript_; }
    // The client definitions of columns, column objects and computed fields.
    const WebClientModel& ClientModel() const { return clientModel_; }
    int32_t FirstRow() const { return firstRow_; }
    // Whether the page document is wanted whole once the page is written
    // (by whoever looks at the renderer then); by default it is. When not,
    // an XML page's finished bands are let go as the page is written.
    void KeepPageDocument(bool keep) { keepPage_ = keep; }
    int32_t EndRowOfRange() const { return endRow_; }

protected:
    WebObjectPage ObjectPage() const;
    bool Embedded() const;
    bool Nested() const;
    bool XmlMode() const;
    // The page's rows are made in the browser from its first detail band.
    bool RowsFromFirstDetail() const { return rowsFromFirstDetail_; }
    bool ClientPagingOutsideDataPass() const;
    int32_t RowCount() const;
    void Expand(std::u16string* out, const char16_t* section);
    bool HasSection(const char16_t* section) const override;
    void ExpandInto(std::u16string* out, const char16_t* section) override { Expand(out, section); }
    void WritePageScript();
    void WriteControlCompletion();
    void WriteRowCreation(std::u16string* out, int32_t row);
    void WriteRowInfo(std::u16string* out, int32_t row, bool keyed);
    void WriteRowFocusIndicator();
    bool FocusIndicatorApplies() const;
    // The style document's rules into the CSS file (and the second file
    // when the sheet is long). True when written.
    bool WriteStyleFiles(LXXHTML10* writer, const WebOutputNames& first, const WebOutputNames& second, bool* split);
    // Fine units of one screen pixel.
    int32_t ScreenPixel() const { return screenPixel_; }
    // On an XML page: the bands written before the last are walked into the
    // style sheet and data now and let go, so that the page document does
    // not grow with the rows. Called before a band begins.
    void WalkFinishedBands();
    friend class LXXHTMLAbsPositionRegion;

    // ---- controls (xhtml_controls.cpp) ----
    std::u16string ControlEvents(GobDefinition* object, const char16_t* section, int32_t column);
    void AppendControlEvents(std::u16string* out, GobDefinition* object, const char16_t* section, int32_t column);
    std::u16string AppendedHtml(AttrExpr* appended, bool withEvents);
    // The object a header text sorts the page by (see WriteStaticText):
    // its client name and sort type ("number" or "text").
    bool HeaderSortOf(const CellStyle* style, std::u16string* name, const char16_t** type) const;
    // The object's height by its definition (ObjectHeight without auto-size).
    int32_t DesignHeight(const GobDefinition* object);
    void WriteStaticText(GobDefinition* object, CellStyle* style, const char16_t* text, HtmlLink* link,
                         AttrExpr* valueIsHtml, AttrExpr* appended, bool isText, bool header);
    void WritePicture(GobDefinition* object, CellStyle* style, const char16_t* source, HtmlLink* link);
    void WriteColumn(GobDefinition* object, CellStyle* style, const char16_t* text);
    void WriteRadioButtons(GobDefinition* object, CellStyle* style, const char16_t* text, bool disabled);
    void WriteCheckBox(GobDefinition* object, CellStyle* style, const char16_t* text, bool disabled);
    void WriteDropDownList(GobDefinition* object, CellStyle* style, const char16_t* text);
    void WriteEdit(GobDefinition* object, CellStyle* style, const char16_t* text);
    // Sizes an input box to where print draws its object, border inside
    // (attrs gains the control's own look).
    void ControlInBox(GobDefinition* object, CellStyle* style, std::u16string* attrs);
    void WriteCompute(GobDefinition* object, CellStyle* style, const char16_t* text);
    void WriteButton(GobDefinition* object, CellStyle* style, const char16_t* text);
    void WriteGroupBox(GobDefinition* object, CellStyle* style, const char16_t* text);
    // The child's page made for the object at this row (see
    // nestedFragments_), placed at the style's position.
    void WriteNestedReport(GobDefinition* object, CellStyle* style);
    // The host's image of the graph for the current row, or its frame with
    // its title when the host gives none.
    void WriteGraph(GobDefinition* object, CellStyle* style);

    LXInstance* instance_ = nullptr;
    LXXHTMLGenArgs* settings_;
    std::unique_ptr<LXHTMLTemplateArgs> args_;
    std::u16string library_;
    mutable std::map<std::u16string, bool, std::less<>> sectionsPresent_;  // HasSection's answers for library_
    mutable std::map<std::u16string, bool, std::less<>>::const_iterator lastSection_ = sectionsPresent_.end();
    // Expanded sections by section and the arguments but the row (see
    // Expand), for the page being written: the text, where the row's
    // number stands as a mark when the section asked for it.
    struct KeptExpansion {
        std::u16string text;
        bool rowMarks = false;
    };
    std::unordered_map<std::u16string, KeptExpansion> expansions_;
    // The kept expansions asked for last, by their arguments as they were
    // (the controls of every row ask for the same ones in turn): found again
    // without making their key.
    struct RecentExpansion {
        std::u16string section;
        int32_t numbers[13] = {};  // column, row offset, auto-select, the numbers and flags
        std::u16string texts[6];   // object name, action, body, formats, text
        bool given[6] = {};
        const KeptExpansion* kept = nullptr;
    };
    std::array<RecentExpansion, 8> recentExpansions_;
    size_t nextRecentExpansion_ = 0;
    // The one found last: the next one asked for is most often the one
    // after it (the same controls in the same order every row).
    mutable size_t lastRecentExpansion_ = 0;
    // The decimal digits of the row whose number is put into kept texts.
    std::u16string_view RowDigits(int32_t row);
    int32_t digitsRow_ = 0;
    std::u16string rowDigits_ = u"0";
    void ForgetExpansions();
    const KeptExpansion* RecentExpansionOf(const char16_t* section) const;
    void RememberExpansion(const char16_t* section, const KeptExpansion* kept);
    int32_t currentRow_ = -1;
    int32_t outsideDetail_ = 0;
    int32_t firstRow_ = -1;
    int32_t endRow_ = -1;
    std::set<std::u16string> writtenSections_;
    std::u16string pageTail_;
    std::u16string rowsScript_;
    int32_t screenPixel_ = 1;
    int32_t ownResolutionY_ = 0;  // the report's own vertical resolution
    int32_t calendarNeeded_ = 0;
    int32_t summaryDone_ = 0;
    std::u16string dataFormName_;
    WebClientModel clientModel_{this, args_.get()};  // its defined objects are the page's
    XhtmlSideFiles sideFiles_;
    // The pages of the band row's nested reports, copied into the page
    // document and not yet placed (owned until WriteNestedReport places them).
    std::map<const GobDefinition*, xmlNode*> nestedFragments_;
    // The XSLT step's walk while the page is written (XML pages of their
    // own: not embedded, nested or laid over a page template).
    std::unique_ptr<LXXSLTGenerator> pageWalk_;
    bool rowsFromFirstDetail_ = false;
    // The objects of the page's definitions, found once a page.
    // (Each in the order first asked for, with its place by definition:
    // every row asks in the same order, so the next one is tried first.)
    std::vector<std::pair<const GobDefinition*, LXGob*>> pageGobs_;
    std::unordered_map<const GobDefinition*, size_t> pageGobPlaces_;
    size_t nextPageGob_ = 0;
    bool pageWalkFailed_ = false;
    bool keepPage_ = true;
    // Texts made again for every band row and cell, kept for their room:
    // the band's attributes and name, a text cell's events and name.
    std::u16string bandEvents_, bandName_, cellEvents_, cellName_, cellText_, objectText_;
    // The fonts the page's objects made last.
    mutable WebFontMemo fonts_;
};

// The page root's style: position, height and width in the report's units
// (the page width "100%" when nothing was written), the report's colour,
// and the frame of grid-like reports.
std::u16string XhtmlPageRootStyle(LXInstance* instance, LXXHTML10* writer, bool nested, bool explorer,
                                  int32_t pageHeight, int32_t pageWidth);

class LXXHTMLAbsPositionRenderer : public LXXHTMLRenderer {
public:
    explicit LXXHTMLAbsPositionRenderer(LXXHTMLGenArgs* settings) : LXXHTMLRenderer(settings) {}

    void BeginDocument() override;
    bool RendersBackground() override;
    bool RendersForeground() override;
    bool RendersZeroHeightBands() override;
    void RenderBand(BandDefinition* band, int32_t row, int headerCell) override;
    LXTextRegion* CreateRegion(BandDefinition* band) override;
    void EndDocument(shTextBuffer* out) override;

    // The bottom of the last band written and the right edge of the widest
    // object, in the writer's units.
    int32_t PageHeight() const { return pageHeight_; }
    int32_t PageWidth() const { return pageWidth_; }

private:
    friend class LXXHTMLAbsPositionRegion;
    // Renders the nested report's child for the parent row as a nested page
    // of this one: its fragment goes to nestedFragments_; its height (in
    // this page's units) is returned, -1 when the object has no child there.
    int32_t RenderNestedReport(GobDefinition* object, int32_t row);
    // Frees the fragments no object placed.
    void DropNestedFragments();
    int32_t overflowHeight_ = 0;
    int32_t pageHeight_ = 0;
    int32_t pageWidth_ = 0;
    int32_t regionCounter_ = 0;
    int32_t detailCounter_ = 0;
};
