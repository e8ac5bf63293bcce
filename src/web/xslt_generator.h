// LXXSLTGenerator: turns the XHTML page of a report into an XSLT style sheet
// and an XML data document. One walk over the page tree copies the layout
// into templates (the outer container into the root template, one template
// per distinct band row and per distinct cell) and moves every value into
// the data document: one "detail" or "band_<name>" element per band row,
// one element per cell. The browser (or xsltproc) applies the style sheet
// to the data and gets the page back; the client script re-applies it for
// paging and sorting.
//
// Cells: the walk recognises six kinds and hands each to its own operation
// (Write*Cell). They share the naming rules of NameCell (key, row suffix,
// data element, whether this row writes the template) and the helpers
// below; xslt_cells.cpp holds the operations of the kinds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _xmlNode xmlNode;
typedef struct _xmlNs xmlNs;

class LXXML;
class LXXHTMLGenArgs;
class XhtmlRecordedRow;
struct LXInstance;

// COM-style statuses of the generator.
constexpr int32_t xsOk = 0;
constexpr int32_t xsFail = int32_t(0x80004005u);  // E_FAIL

// The namespace names of the two style sheet dialects.
constexpr const char* kXsltNamespace = "http://www.w3.org/1999/XSL/Transform";
constexpr const char* kOldXslNamespace = "http://www.w3.org/TR/WD-xsl";

// Paging methods of a page.
enum : int32_t { xsPagingPostBack = 0, xsPagingCallback = 1, xsPagingXmlClient = 2 };

// What the generator reads of the report and of the page's settings.
struct XsltGeneratorSettings {
    bool oldDialect = false;   // MSXML 2.5 (Internet Explorer 4 and 5)
    int32_t pagingMethod = xsPagingPostBack;
    int32_t pageSize = 0;      // detail bands a page; 0 or less: all rows
    int32_t firstRow = 0;      // first row of the page, 0-based
    std::u16string dataRoot = u"htmllx";
    std::u16string stylesheetUrl;
    std::u16string controlName = u"htmllx";
    int32_t rowsPerDetail = 1;  // never below 1
    bool labelStyle = false;
    int32_t rowCount = 0;       // rows of the primary buffer
    bool summaryHasObjects = false;
    bool operator==(const XsltGeneratorSettings&) const = default;
};

// The number a text starts with (leading blanks, a sign and digits up to
// the first other character), 0 for none.
long XsltLeadingNumber(std::u16string_view text);

// An element of the given (ASCII) name.
bool XsltIsNamed(const xmlNode* node, const char* name);
// Whether an element's attribute of the given (ASCII) name has a value that
// is not empty (DomHasAttr, read in place where the value is one text).
bool XsltHasValue(const xmlNode* element, const char* name);
// Whether an element's attribute of the given (ASCII) name has the given
// (ASCII) value (DomAttr's value, read in place where it is one text).
bool XsltValueIs(const xmlNode* element, const char* name, const char* value);

// The settings of a run over a report: the paging, page and names of the
// XHTML settings, the rows of the instance.
XsltGeneratorSettings XsltSettingsOf(LXInstance* instance, const LXXHTMLGenArgs& args);

// The name rules of a cell: key split into prefix and row suffix, the data
// element's name, whether this row's cell writes the template, and the
// suffix text the template's copy carries in place of the row index.
struct XsltCellName {
    std::u16string key;
    std::u16string prefix;
    std::u16string dataName;
    std::u16string rowSuffixText;  // empty unless rowSuffixed and writeTemplate
    bool rowSuffixed = false;
    bool writeTemplate = true;
    int32_t suffixNumber = 0;
};

class LXXSLTGenerator {
public:
    explicit LXXSLTGenerator(const XsltGeneratorSettings& settings);
    ~LXXSLTGenerator();
    LXXSLTGenerator(const LXXSLTGenerator&) = delete;
    LXXSLTGenerator& operator=(const LXXSLTGenerator&) = delete;

    // Walks the page tree from node (a document or an element): xsOk or a
    // negative status; xsFail for a null node. After WalkBefore, the page's
    // root finishes the walk begun there.
    int32_t Generate(xmlNode* node);
    // While the page is still being written: walks everything before stop
    // (opening stop's ancestors as the walk does, their attributes taken
    // again when the walk finishes) so that finished parts need not wait
    // for the end. With release, the children walked below the root are
    // freed from the page. Ancestors the walk would copy whole are not
    // opened: the walk then stops short and takes the rest at the end.
    // Children put before the root's walked ones later (its style sheet
    // links) are walked as its first, as a walk of the whole page would.
    int32_t WalkBefore(xmlNode* stop, bool release);
    // Whether the detail rows of a page posted back go to the data's spool
    // as text once finished, without entering the data document (the
    // default), or enter it and are spooled from there. The saved data is
    // the same.
    void WriteRowsAsText(bool asText) { rowsAsText_ = asText; }
    // The element whose children WalkBefore walked last (null before).
    xmlNode* WalkedParent() const { return open_.empty() ? nullptr : open_.back().element; }
    // XML client paging with several rows per detail: moves the placeholder
    // row's cells out of the last detail into a "detail" of row -1.
    int32_t SeparatePlaceholderRow();
    // The style sheet and the data as UTF-8 files, the data as UTF-16 text.
    int32_t SaveStylesheet(std::u16string_view path);
    int32_t SaveData(std::u16string_view path);
    int32_t SaveDataToText(std::u16string* out);

    LXXML* Stylesheet() const { return style_.get(); }
    LXXML* Data() const { return data_.get(); }
    const XsltGeneratorSettings& Settings() const { return settings_; }

    // ---- name rules ----
    // Cuts name at its last "_". 1 when the suffix is numeric (converts to a
    // non-zero number, or is "0"); the suffix goes into the class suffix
    // fields and *firstBand tells whether its number is below the rows per
    // detail. 0 (fields unchanged) without "_".
    int SplitClassName(std::u16string_view name, std::u16string* prefix, bool* firstBand);
    int SplitIdName(std::u16string_view name, std::u16string* prefix, std::u16string* suffix) const;
    // The rules every cell shares; textCell: the extra conditions of text
    // cells (inside a detail band row, not the label style, within the band
    // row's rows).
    XsltCellName NameCell(std::u16string_view key, bool textCell);
    // NameCell's answer for a text cell whose key is UTF-8: true, with its
    // data name appended to *dataName, when the cell is row-suffixed and
    // does not write the template (a later row's cell); the class suffix
    // fields are set as NameCell sets them.
    // place: the cell's place in its row (names are remembered by place).
    bool LaterRowCellName(std::string_view key, std::string* dataName, size_t place = size_t(-1));
    // "_{$pagerow}" or "_{$pagerow+N}" for a cell suffix.
    std::u16string RowSuffixText(int32_t suffixNumber) const;

    // ---- style sheet helpers ----
    // An element of the XSLT namespace ("template", "value-of", ...), not
    // yet in the tree.
    xmlNode* NewXsl(const char* localName);
    // A data element, not yet in the tree (null for a name XML refuses).
    xmlNode* NewData(std::u16string_view name);
    // A "detail" data element with the row (none when empty), not yet in
    // the tree.
    xmlNode* NewDetailRow(std::u16string_view row);
    // A detail row as NewDetailRow makes it (its row attribute alone, of
    // characters an attribute writes as they stand, no children), with
    // that row.
    static bool IsPlainDetailRow(const xmlNode* row, std::string_view* value);
    // Characters an attribute writes as they stand.
    static bool IsPlainAttributeText(std::string_view text);
    int32_t AddPageRowVariable(xmlNode* templ);
    int32_t AddPageRowParam(xmlNode* templ);
    // The top-level element whose "match" (else "name") equals name, from
    // the last backwards; *found null when there is none.
    int32_t FindTemplate(std::u16string_view name, xmlNode** found) const;
    int32_t AddTabIndexCase(xmlNode* target, std::u16string_view tabIndex, bool namedTemplate);
    // "{@row+N}" in the copy's attributes becomes the row's number + N.
    int32_t ResolveRowOffsets(xmlNode* copy);
    // An attribute value that starts with "{" is written so that XSLT
    // outputs it as it stands (its braces doubled). deep: descendants too.
    int32_t EscapeAttributeBraces(xmlNode* copy, bool deep = false);
    int32_t PadLastPage();
    // The diagnostic of a failure (message id) through the host's service.
    void ReportFailure(unsigned messageId);

    // ---- cells (xslt_cells.cpp) ----
    int32_t WriteTextCell(xmlNode* cell, bool markup);
    int32_t WriteLinkCell(xmlNode* cell);
    int32_t WriteCheckBoxCell(xmlNode* cell, xmlNode* input);
    int32_t WriteRadioButtonCell(xmlNode* cell, xmlNode* input);
    int32_t WriteEditFieldCell(xmlNode* cell);
    int32_t WriteDropDownListCell(xmlNode* cell);
    // List helpers: appends option under *holder and moves *holder to it,
    // with the test (or "not(node())" when empty) that marks it selected;
    // an "xsl:with-param" into a call; the block of the option template
    // that shows a value outside the list.
    int32_t AppendOptionWithSelectedTest(xmlNode* option, xmlNode** holder, std::u16string_view test);
    int32_t AppendWithParam(xmlNode* call, std::u16string_view name, std::u16string_view select);
    int32_t AppendNotInListOption(xmlNode* optionTemplate);

    // ---- walk state the cells read ----
    xmlNode* StyleRoot() const { return styleRoot_; }
    // Gives the ids (and label references) of elements in a rows' template
    // that still name the template's row the row suffix.
    void RowSuffixInnerIds(xmlNode* node);
    xmlNode* DataPosition() const { return dataPos_; }
    bool InsideDetail() const { return insideDetail_; }
    int32_t DetailSuffixNumber() const { return detailSuffixNumber_; }
    const std::u16string& DetailSuffixText() const { return detailSuffixText_; }

private:
    enum class Kind { Text, Markup, CheckBox, Radio, Link, EditField, List, Container, Static, StaticResolved };
    Kind Classify(xmlNode* element, xmlNode** input);
    int32_t GenerateNode(xmlNode* node);
    int32_t WalkPartBefore(xmlNode* stop, bool release);
    // The detail row made outside the data: put in its place, or spooled.
    void AttachOpenRow();
    void SpoolOpenRow();
    int32_t WalkElement(xmlNode* element);
    // A band row whose cells the page writer kept as a record: its cells
    // go straight into the data when every one is a later row's text cell,
    // else they are made as elements and walked as such.
    int32_t WalkRecordedRow(xmlNode* element, XhtmlRecordedRow* row);
    // 1 when the cells were taken, 0 when they must be walked as elements,
    // -1 on failure.
    int TakeRecordedCells(const XhtmlRecordedRow& row);
    // The data cells kept for the open row made as its elements.
    bool MakeKeptCells();
    int32_t WritePendingApplyTemplates();
    int32_t BandRowStep(xmlNode* element, bool* dropped, std::u16string* idSuffix);
    int32_t CopyAndDescend(xmlNode* element, bool resolve, bool dropped, const std::u16string& idSuffix);
    // The two halves of CopyAndDescend around the walk of the children.
    int32_t OpenCopy(xmlNode* element, bool resolve, bool dropped, xmlNode** copy);
    int32_t CloseCopy(xmlNode* copy, const std::u16string& idSuffix);
    // An element WalkBefore has opened: its copy and how far its children
    // were walked.
    struct OpenElement {
        xmlNode* element = nullptr;
        xmlNode* copy = nullptr;
        bool resolve = false;
        bool dropped = false;
        std::u16string idSuffix;
        xmlNode* next = nullptr;         // the next child to walk
        xmlNode* firstWalked = nullptr;  // the first child walked (kept children only)
        bool released = false;           // walked children were freed
        bool justOpened = false;         // templateJustOpened_ when its children began
        xmlNode* output = nullptr;       // output_ when its children began
        xmlNode* outputLast = nullptr;   // the last child of output then
    };
    int32_t OpenForWalk(xmlNode* element, bool* opened);
    int32_t WalkChildren(OpenElement& frame, xmlNode* stop, bool release);
    int32_t WalkLeadingChildren(OpenElement& frame);
    int32_t FinishWalk();
    int32_t DeepCopyIntoBand(xmlNode* element, bool resolve);
    // A shallow (or deep) copy of a page node into the style sheet.
    xmlNode* CopyToStyle(xmlNode* node, bool deep);
    int32_t Append(xmlNode* parent, xmlNode* child);
    // Fallback of the cell kinds not written here: the cell as it stands,
    // like a static element.
    int32_t WriteStaticCell(xmlNode* cell);
    // A template that will never be matched still needs a name.
    void NameUnmatched(xmlNode* templ);

    XsltGeneratorSettings settings_;
    std::unique_ptr<LXXML> style_;
    std::unique_ptr<LXXML> data_;
    xmlNs* xsl_ = nullptr;
    xmlNode* styleRoot_ = nullptr;
    xmlNode* dataRoot_ = nullptr;
    xmlNode* output_ = nullptr;
    xmlNode* dataPos_ = nullptr;
    bool rootTemplateMade_ = false;
    bool insideBandRow_ = false;
    bool templateJustOpened_ = false;
    bool rootApplyPending_ = false;
    bool detailTemplateOpen_ = false;
    // The number of the detail band row the rows' template was made from
    // (-1: none yet).
    int32_t templateSuffixNumber_ = -1;
    bool insideDetail_ = false;
    std::u16string currentRow_;
    int32_t firstRowSeen_ = -1;
    int32_t lastRowSeen_ = -1;
    std::u16string detailSuffixText_;
    int32_t detailSuffixNumber_ = 0;
    std::u16string classSuffixText_ = u"0";
    int32_t classSuffixNumber_ = 0;
    int32_t unmatched_ = 0;  // templates named for want of a match
    bool spoolRows_ = false;  // finished detail rows leave the data document
    bool rowsAsText_ = true;
    xmlNode* openRow_ = nullptr;        // the detail row being made outside the data
    xmlNode* openRowAnchor_ = nullptr;  // the data root's last child when it began
    xmlNode* spareTemplate_ = nullptr;  // a template element dropped untouched
    xmlNode* spareRow_ = nullptr;       // a detail row spooled as text, for the next
    // The data cells of the open detail row when its cells came from a
    // record: names and texts (UTF-8) in keptBytes_, written as text when
    // the row is spooled, made as elements when it is put in the data.
    struct KeptCell {
        uint32_t name, nameSize;
        bool hasText;
        uint32_t text, textSize;
    };
    std::string keptBytes_;
    std::vector<KeptCell> keptCells_;
    // LaterRowCellName: the number rules of a key cut at its last "_", and
    // the names found good by the cells' places.
    bool LaterRowCellNumber(std::string_view key, size_t cut, std::string* dataName, bool checkName,
                            std::string* known);
    std::array<std::string, 16> laterNames_;
    std::string keptText_;
    int walkDepth_ = 0;
    std::vector<OpenElement> open_;
    // Room kept from one band row to the next: its class and id and their
    // prefixes, the ancestors of where a part of the walk stops.
    std::u16string bandClass_, bandId_, bandClassPrefix_, bandIdPrefix_;
    std::vector<xmlNode*> chain_;
};
