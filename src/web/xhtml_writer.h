// LXXHTML10: the XHTML 1.0 dialect writer. Builds the page as an XML
// document (each control an element under a current element that begin
// operations descend into and end operations climb out of), keeps a text
// section for what goes outside the document (script elements, form and
// hidden-input text, style sheet links, expanded client-script sections),
// and records every CSS rule in a style document that the CSS writer later
// prints: root "Stylesheet", "rule" elements each with "selector" children
// (one selector text each) and one "declarations" element whose children
// are the declarations (element name = property, text = value). Looks that
// repeat share one rule with one selector per class.
//
// Position rules (one per placed element, so one per element of every row)
// are kept as their CSS text (a selector and its place's declarations, kept
// once a place) until something asks for the style document: they stand
// where they were written among the document's rules, and become rule
// elements there when the document is handed out (StyleDocument); the CSS
// writer takes them a piece at a time (StyleRules) without building them.
//
// Values reach the document as text nodes and attributes, which the
// document escapes once when serialised: callers pass plain text.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "web/fine_units.h"
#include "web/xhtml_selectors.h"
#include "web/template_expander.h"
#include "web/xhtml_template_parser.h"

typedef struct _xmlNode xmlNode;

class LXXML;
class SH_TEMPLATE_ARGS;
class XhtmlRecordedRow;
struct CellStyle;
struct LXInstance;
struct XhtmlWriterArgs;
struct shTextBuffer;

// The style keys of a run: look (or template control name) -> the style id
// that first had it, its rule and the selectors the rule holds. A nested
// run shares its outer page's table and style document.
struct XhtmlStyleKey {
    uint32_t id = 0;
    // The rule's element; its _private points back at this entry, whose
    // selectors not yet elements are printed after the element ones.
    xmlNode* rule = nullptr;
    XhtmlSelectors selectors;
};
using XhtmlStyleKeys = std::unordered_map<std::u16string, XhtmlStyleKey>;

class LXXHTML10 {
public:
    explicit LXXHTML10(const XhtmlWriterArgs& args);
    virtual ~LXXHTML10();
    LXXHTML10(const LXXHTML10&) = delete;
    LXXHTML10& operator=(const LXXHTML10&) = delete;

    // ---- documents ----
    // The page document: root "div" (form flag 0 or no-form set) or "form";
    // with the form flag the root gets name, method, action and onsubmit.
    int32_t CreatePageDocument(bool form, bool noForm, const char16_t* formName);
    // The style document (nothing when item script is omitted; a nested run
    // keeps the outer one).
    int32_t CreateStyleDocument();
    LXXML* PageDocument() const { return page_.get(); }
    // The style document with every rule written so far in it.
    LXXML* StyleDocument();
    bool HasStyleDocument() const { return styles_ != nullptr; }
    // The CSS text of every rule written so far (the document's rules with
    // the position rules not in it where they stand), as the CSS writer
    // prints it.
    std::string StyleRulesText() const;
    // The same handed out a piece at a time, without making the text of
    // the position rules: the document's rules are printed first (Size
    // then knows the whole), the position rules' pieces point into the
    // writer's own text, which must not change while they are handed out.
    class RulesText {
    public:
        size_t Size() const { return size_; }
        // Each piece in order to sink; false once sink answers false.
        bool Emit(const std::function<bool(std::string_view)>& sink) const;

    private:
        friend class LXXHTML10;
        struct Range {
            bool position;
            size_t first, end;  // lines, or bytes of the document's rules
        };
        const LXXHTML10* writer_ = nullptr;
        std::string documentRules_;
        std::vector<Range> ranges_;
        size_t size_ = 0;
    };
    RulesText StyleRules() const;
    XhtmlStyleKeys* StyleKeys() const { return keys_; }
    xmlNode* CurrentElement() const { return current_; }
    xmlNode* CurrentStyleNode() const { return currentStyle_; }
    // The last child of the current element (the element attached most
    // recently), or null.
    xmlNode* GetLastWritten() const;
    const std::u16string& TextSection() const { return text_; }
    LXXHTMLTemplateParser* Parser() const { return parser_; }
    void SetBrowserVersion(int32_t version) { browserVersion_ = version; }
    // Whether the detail bands after the first keep their plain text cells
    // (a div or span with attributes and at most one text) as a record on
    // the band's element instead of elements (web/xhtml_row_record.h), for
    // a page whose finished bands go to the generator's walk and are let
    // go. Anything else written in such a band makes the cells recorded so
    // far into elements and the band goes on as elements. Off by default.
    // Later detail rows kept as records (for a walk of the page as it is
    // written); the page's rows made from its first detail band (its style
    // rules then give a row's own look where it differs).
    void RecordDetailRows(bool on, bool rowsFromFirstDetail) {
        recordDetails_ = on;
        rowsFromFirstDetail_ = rowsFromFirstDetail;
    }

    // Resolution words to 1000 per inch and back.
    void BeginFineUnits();
    void EndFineUnits();

    // ---- page constructs (slots 1-41, 44-63) ----
    virtual void FormatColor(uint32_t color, char16_t* out);
    virtual int32_t AnchorBegin(const char16_t* name, const char16_t* href, const char16_t* target,
                                const char16_t* attrs, const char16_t* html);
    virtual int32_t AnchorEnd();
    virtual int32_t BandBegin(int32_t number, const char16_t* attrs, CellStyle* style, const char16_t* bandName,
                              const char16_t* id, uint32_t nesting);
    virtual int32_t BandEnd();
    virtual int32_t LineBreak();
    virtual int32_t DivBegin(const char16_t* className, const char16_t* attrs, CellStyle* style,
                             const char16_t* html, const char16_t* id);
    virtual int32_t DivEnd();
    virtual int32_t FormBegin(const char16_t* name, const char16_t* method, const char16_t* action,
                              const char16_t* attrs);
    virtual int32_t FormEnd();
    virtual int32_t HorizontalRule(CellStyle* style, uint32_t nesting);
    virtual void CalendarFrame(shTextBuffer* out);
    virtual int32_t Image(const char16_t* name, const char16_t* src, const char16_t* alt, int32_t height,
                          int32_t width, const char16_t* html, CellStyle* style);
    // The style is required.
    virtual int32_t InputButton(const char16_t* name, const char16_t* value, const char16_t* html,
                                CellStyle* style);
    virtual int32_t InputCheckbox(const char16_t* name, const char16_t* value, bool checked, const char16_t* events,
                                  int16_t tabIndex, bool disabled, const char16_t* html);
    virtual int32_t InputHidden(const char16_t* name, const char16_t* value, const char16_t* html, CellStyle* style);
    // The style is required.
    virtual int32_t PictureButton(const char16_t* name, const char16_t* src, const char16_t* alt,
                                  const char16_t* events, CellStyle* style);
    virtual int32_t InputPassword(const char16_t* name, int32_t size, int32_t maxLength, const char16_t* value,
                                  const char16_t* events, CellStyle* style, const char16_t* html);
    virtual int32_t InputRadio(const char16_t* name, const char16_t* value, bool checked, const char16_t* events,
                               int16_t tabIndex, bool disabled, const char16_t* html);
    virtual int32_t InputReset(const char16_t* name, const char16_t* value, const char16_t* html, CellStyle* style);
    virtual int32_t InputSubmit(const char16_t* name, const char16_t* value, const char16_t* html, CellStyle* style);
    virtual int32_t InputText(int32_t reserved, const char16_t* name, int32_t size, int32_t maxLength,
                              const char16_t* value, const char16_t* events, CellStyle* style, const char16_t* html);
    // The link goes into the text section, and into the page tree unless
    // the page is transformed from XML (whose text section already holds it).
    virtual int32_t StyleSheetLink(const char16_t* href, const char16_t* id, bool inPageTree);
    virtual int32_t OptionBegin(const char16_t* value, bool selected, bool notInList);
    virtual int32_t OptionEnd();
    virtual int32_t ScriptBegin(const char16_t* type, const char16_t* src, const char16_t* id);
    // Inline (no file name): the text goes into the element as "/*" and a
    // CDATA section ending "//". With a file name it is written to that file
    // when writeFile is set. A null text only ends the element.
    virtual int32_t ScriptEnd(const char16_t* scriptText, const char16_t* fileName, bool writeFile);
    virtual int32_t SelectBegin(const char16_t* name, const char16_t* events, CellStyle* style, const char16_t* html);
    virtual int32_t SelectEnd();
    virtual int32_t SpanBegin(const char16_t* attrs, CellStyle* style, const char16_t* html, const char16_t* id);
    virtual int32_t SpanEnd();
    virtual int32_t TableBegin(bool borderFlag, CellStyle* style, int32_t border, int32_t reserved, int32_t cellSpacing,
                               int32_t cellPadding, int32_t width, const char16_t* id);
    virtual int32_t TableEnd();
    virtual int32_t CellBegin(const char16_t* attrs, CellStyle* style, int32_t columnSpan, int32_t rowSpan,
                              int32_t width, bool noWrap);
    virtual int32_t CellEnd();
    virtual int32_t TextAreaBegin(const char16_t* name, int32_t rows, int32_t columns, bool wrap,
                                  const char16_t* events, CellStyle* style, const char16_t* html);
    virtual int32_t TextAreaEnd();
    virtual int32_t HeaderCellBegin(const char16_t* attrs, CellStyle* style, int32_t columnSpan, int32_t rowSpan,
                                    int32_t width);
    virtual int32_t HeaderCellEnd();
    virtual int32_t RowBegin(const char16_t* attrs, CellStyle* style, const char16_t* id);
    virtual int32_t RowEnd();
    virtual int32_t VerticalRule(uint32_t index, CellStyle* style, uint32_t nesting);
    virtual int32_t VerticalRuleSelectors(int32_t height, uint32_t count, uint32_t nesting);
    // Text-section forms.
    virtual void FormBeginText(const char16_t* name, const char16_t* method, const char16_t* action);
    virtual void FormEndText();
    virtual void HiddenInputText(const char16_t* name, const char16_t* value, bool escapeAsHtml);
    virtual void ScriptBeginText(const char16_t* type, const char16_t* src, const char16_t* id);
    virtual int32_t ScriptEndText(const char16_t* scriptText, const char16_t* fileName, bool writeFile);
    // The style is required.
    virtual int32_t Button(const char16_t* name, const char16_t* image, const char16_t* text, const char16_t* html,
                           CellStyle* style, int32_t reserved);
    virtual int32_t WriteCursorDeclaration(int32_t cursor);
    virtual int32_t FieldsetBegin(const char16_t* className, const char16_t* attrs, CellStyle* style,
                                  const char16_t* id);
    virtual int32_t FieldsetEnd();
    virtual int32_t LegendBegin(const char16_t* className, const char16_t* attrs, CellStyle* style,
                                const char16_t* id);
    virtual int32_t LegendEnd();
    // A node of the page template, placed at the style's position.
    virtual int32_t PlaceTemplateElement(xmlNode* node, CellStyle* style);
    virtual int32_t Comment(const char16_t* text);
    // A text node of plain text (see DomTextFromMarkup for HTML-ready text).
    virtual int32_t AddText(const char16_t* text, int32_t reserved = 0);
    // A well-formed fragment with one root becomes elements; anything else
    // a text node. markAsHtml sets valueishtml="1" on the current element.
    virtual int32_t WriteMarkupText(const char16_t* text, bool markAsHtml);
    virtual void ExpandSection(const char16_t* library, const char16_t* section, SH_TEMPLATE_ARGS* args,
                               shTextBuffer* target);
    // The same over a library whose length is known (a long library is not
    // measured again for every section).
    void ExpandSection(std::u16string_view library, const char16_t* section, SH_TEMPLATE_ARGS* args,
                       shTextBuffer* target);
    virtual void ExpandTemplate(const char16_t* templateText, SH_TEMPLATE_ARGS* args, shTextBuffer* target);
    virtual void UrlEncode(shTextBuffer* out, const char16_t* text);
    virtual void ScriptStringEncode(shTextBuffer* out, const char16_t* text);
    // The text section only, or the serialised page document.
    virtual int32_t Assemble(shTextBuffer* out, bool textSectionOnly);
    virtual void ReportError(unsigned messageId);

    // An element given no class name of its own shares its look's class;
    // its position rule then goes by its id, when it has one.
    virtual int32_t WriteStyleAttributes(xmlNode* element, CellStyle* style, const char16_t* className,
                                         bool withTabIndex, const char16_t* id = nullptr);

    // ---- style document ----
    // name only: a new element that becomes the current style node; name and
    // value: a declaration; value only: a text child, then the parent
    // becomes current.
    int32_t AddStyleNode(const char16_t* name, const char16_t* value);
    xmlNode* FindRuleByKey(std::u16string_view key) const;
    // The style key of a look (grid reports begin with "G", others "N").
    std::u16string StyleKey(const CellStyle& style) const;

protected:
    // create / attach / enter / leave of the page document.
    xmlNode* Create(const char* tag);
    int32_t Attach(xmlNode* element);
    int32_t Enter(xmlNode* element);
    int32_t Leave();
    void Set(xmlNode* element, const char* name, const char16_t* value);
    void SetEmpty(xmlNode* element, const char* name, const char16_t* value);
    void SetNumber(xmlNode* element, const char* name, long value);
    int32_t Parse(xmlNode* element, const char16_t* text);
    int32_t Style(xmlNode* element, CellStyle* style, const char16_t* className, bool withTabIndex,
                  const char16_t* id = nullptr);
    // Names of bands, rules and vertical lines: nested, template or plain.
    std::u16string PartName(const char16_t* part, uint32_t number, uint32_t nesting, bool numbered);
    void PartName(std::u16string* name, const char16_t* part, uint32_t number, uint32_t nesting, bool numbered);
    int32_t ResetInput(const char* type, const char16_t* name, const char16_t* value, const char16_t* html,
                       CellStyle* style);
    int32_t CheckInput(const char* type, const char16_t* name, const char16_t* value, bool checked,
                       const char16_t* events, int16_t tabIndex, bool disabled, const char16_t* html);
    int32_t Block(const char* tag, const char16_t* className, const char16_t* attrs, CellStyle* style,
                  const char16_t* id, const char16_t* html);
    bool WriteScriptFile(const char16_t* scriptText, const char16_t* fileName);
    // Attributes of an element, or of the cell being recorded when the
    // element is recordTarget_ (the elements' methods write to either).
    void SetAttr(xmlNode* element, const char* name, std::u16string_view value);
    // The band being recorded goes on as elements: its recorded cells are
    // made, an open one becoming the current element.
    void StopRecording();
    // Begins the record of a detail band that was just entered.
    void BeginRecording();
    bool Recording() const { return record_ != nullptr; }

    int32_t WriteStyleRule(xmlNode* element, CellStyle* style, const char16_t* className, bool* selectorPresent);
    // A detail row's cell on a page whose rows are made from the first
    // detail band (XML pages) carries its own look in its position rule
    // where its class is not the one the first band's cell had (the page
    // takes every row's class from there), and a cell its row hides is
    // hidden there.
    struct RowLook {
        const XhtmlStyleKey* own = nullptr;   // the row's look
        const XhtmlStyleKey* over = nullptr;  // the look of the first band's cell
        bool hidden = false;
    };
    void RowOwnLook(std::u16string_view id, RowLook* look);
    static void AppendRowLook(std::string* out, const RowLook& look);
    int32_t WritePositionRule(const CellStyle& style, std::u16string_view name, bool byId,
                              const RowLook* look = nullptr);
    // Puts the position rules kept as text into the style document in place
    // of their placeholders.
    void FlushPositionRules();
    // Forgets the position rules kept as text (the style document is made
    // anew).
    void ForgetPositionRules();
    int32_t WriteDeclarations(xmlNode* element, const CellStyle& style);
    int32_t Declare(const char* name, std::u16string_view value);
    int32_t DeclareColor(const char* name, uint32_t color);
    xmlNode* NewStyleElement(const char* name);
    // A selector element added to a rule after its selectors (those kept
    // as text made elements first).
    void AddSelectorBefore(xmlNode* rule, std::u16string_view text);
    // The selectors kept as text made elements of their rules.
    void FlushSelectors(XhtmlStyleKey* entry);
    void FlushSelectors();
    bool TemplatePlaces();

    LXInstance* instance_;
    std::u16string objectName_;
    int32_t omitItemScript_;
    std::u16string shortName_;
    int32_t isMSIE_;
    int32_t isNetscape_;
    int32_t gridStyle_;
    int32_t browserVersion_ = 0;
    bool sharedStyles_ = false;
    LXXML* engine_;  // the run's XML document object; documents of the writer are made beside it
    std::unique_ptr<LXXML> page_;
    std::unique_ptr<LXXML> ownStyles_;
    LXXML* styles_ = nullptr;
    LXXHTMLTemplateParser* parser_;
    xmlNode* current_ = nullptr;
    xmlNode* currentStyle_ = nullptr;
    std::u16string text_;
    SH_TEMPLATE_EXPANDER expander_;
    std::unique_ptr<XhtmlStyleKeys> ownKeys_;
    XhtmlStyleKeys* keys_ = nullptr;
    uint32_t ruleCounter_ = 0;
    FineUnits fine_;
    // The selector being added, as UTF-8.
    std::string selector_;
    // Template declarations still pending for the rule being written.
    std::unique_ptr<XhtmlDeclarations> pending_;
    // Attribute texts read before (short ones, up to a number of them).
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
    };
    std::unordered_map<std::u16string, std::vector<std::pair<std::string, std::string>>, TextHash, std::equal_to<>>
        parsedAttributes_;
    static constexpr size_t kKeptAttributeText = 2048;
    static constexpr size_t kKeptAttributeTexts = 4096;
    // The kept texts read last (each control's events come again at the
    // next row): compared as they stand before the table is asked.
    using KeptAttributes = std::pair<const std::u16string, std::vector<std::pair<std::string, std::string>>>;
    std::array<const KeptAttributes*, 8> recentAttributes_{};
    size_t nextRecentAttributes_ = 0;
    // The looks met last, each with its style key and, once there is one,
    // its entry: the cells of every row repeat them, and the key is long to
    // make. A look is what StyleKey reads of a cell style.
    struct Look {
        std::array<char16_t, 64> font{};
        int32_t flags[4] = {};  // italic, underline, strike-out, transparent
        int32_t codes[5] = {};  // alignment, border style and width kind, overflow, word break
        int32_t fontWeight = 0, borderWidth = 0, cursor = 0, cornerX = 0, cornerY = 0;
        uint32_t textColor = 0, backColor = 0, borderColor = 0;
        bool operator==(const Look&) const = default;
    };
    static Look LookOf(const CellStyle& style);
    // Whether a cell style has the look (LookOf(style) == look).
    static bool IsLook(const Look& look, const CellStyle& style);
    struct KnownLook {
        Look look;
        std::u16string key;
        XhtmlStyleKey* entry = nullptr;  // entries of the key table never move
        // The look's own class (cells without a class name), once the
        // entry's rule holds its selector.
        std::u16string className;
        bool classInRule = false;
    };
    std::array<KnownLook, 8> knownLooks_;
    size_t knownLookCount_ = 0;
    size_t nextKnownLook_ = 0;
    size_t lastLook_ = 0;
    // The band being begun: its name, the kind its html was made for and
    // that html; whether the next attribute text is read without keeping it.
    std::u16string bandName_;
    std::u16string bandKind_;
    std::u16string bandHtml_;
    bool attributesOnce_ = false;
    // The last script element was begun in the text section.
    bool scriptInText_ = false;
    // Detail rows kept as records (RecordDetailRows): the band recorded,
    // its record, whether a cell of it is open, the element that stands for
    // the cell while its attributes are set, and the records (reused once
    // no band holds them).
    bool recordDetails_ = false;
    bool rowsFromFirstDetail_ = false;
    int32_t detailBands_ = 0;
    // The number of the detail band being written among the page's recorded
    // details (0 the first, which the rows are made from; -1 outside one),
    // the entry of the style rule given last, and the look of each cell of
    // the first detail band by its name without the row's number.
    int32_t detailRow_ = -1;
    const XhtmlStyleKey* ruleEntry_ = nullptr;
    std::unordered_map<std::u16string, const XhtmlStyleKey*, TextHash, std::equal_to<>> templateLooks_;
    xmlNode* recordBand_ = nullptr;
    XhtmlRecordedRow* record_ = nullptr;
    bool cellOpen_ = false;
    xmlNode* recordTarget_ = nullptr;
    std::vector<std::unique_ptr<XhtmlRecordedRow>> records_;
    std::vector<std::pair<std::string, std::string>> recordPairs_;
    // Position rules not yet in the style document: each line a selector
    // and the declarations of its place ("{...}" CR LF, kept once for the
    // lines of one place), as text in chunks (a text never crosses two; it
    // never moves once written); and the runs of lines written one after
    // the other, each standing in the document as an empty placeholder
    // element where its rules belong.
    std::vector<std::string> positionText_;
    std::string_view KeepPositionText(std::string_view text);
    struct PositionLine {  // one a placed element: kept small
        const char* selector;
        uint32_t selectorBytes;
        uint32_t place;  // in positionPlaces_
    };
    std::deque<PositionLine> positionLines_;  // never moved as it grows
    std::deque<std::string_view> positionPlaces_;
    std::string positionDeclarations_;  // the declarations being made
    // The declarations of the places written last, with what they depend on.
    struct Place {
        int32_t x, y, width, height, units;
        bool widthPercent, absolute;
        const XhtmlStyleKey* own;
        const XhtmlStyleKey* over;
        bool hidden;
        int32_t layer;
        bool borderInside;
        bool operator==(const Place&) const = default;
    };
    struct KnownPlace {
        Place place{};
        bool valid = false;
        uint32_t index = 0;  // in positionPlaces_
        uint64_t lastUse = 0;
    };
    // The one used longest ago goes for a new place (a band's place changes
    // every row, its cells' places do not).
    std::array<KnownPlace, 8> knownPlaces_;
    uint64_t placeUses_ = 0;
    struct PositionRun {
        xmlNode* placeholder;
        size_t firstLine;
        size_t endLine;
        size_t bytes;
    };
    std::vector<PositionRun> positionRuns_;

    friend class XhtmlFactory;
};

// Installs the XHTML writer and page template parser as the ones XHTML
// runs make (web/page_writers.h).
void InstallXhtmlWriters();
