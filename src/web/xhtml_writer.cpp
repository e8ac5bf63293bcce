// The XHTML writer's page document: documents, the current element, and the
// element of each page construct with its attributes.
#include "web/xhtml_writer.h"

#include <libxml/tree.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/diagnostic_warning.h"
#include "core/instance.h"
#include "core/msgtext.h"
#include "paint/report_geometry.h"
#include "platform/shr/textbuffer.h"
#include "web/html32_writer.h"
#include "web/html_escape.h"
#include "web/html_stylesheet_writer.h"
#include "web/page_writers.h"
#include "web/shape_css.h"
#include "web/text_renderer.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_row_record.h"
#include "xml/xml_document.h"

// Given outer style keys, the writer shares them and the outer style document, which belong to the
// caller; sharedStyles_ then also changes how PartName builds names. Without them it owns its
// keys.
LXXHTML10::LXXHTML10(const XhtmlWriterArgs& args)
    : instance_(args.instance), objectName_(TextOrEmpty(args.objectName)), omitItemScript_(args.omitItemScript),
      shortName_(TextOrEmpty(args.shortName)), isMSIE_(args.isMSIE), isNetscape_(args.isNetscape),
      gridStyle_(args.gridStyle), browserVersion_(args.browserVersion), engine_(args.document),
      parser_(args.parser) {
    if (args.outerStyleKeys != nullptr) {
        sharedStyles_ = true;
        keys_ = static_cast<XhtmlStyleKeys*>(args.outerStyleKeys);
        styles_ = static_cast<LXXML*>(args.outerStyles);
        if (styles_ != nullptr) currentStyle_ = styles_->Root();
    } else {
        ownKeys_ = std::make_unique<XhtmlStyleKeys>();
        keys_ = ownKeys_.get();
    }
    BeginFineUnits();
    // Geometry worked out before the change of units no longer fits and has to be computed anew.
    // The destructor does the same after switching back, so the finer units last exactly as long
    // as this object.
    if (instance_ != nullptr) InvalidateObjectGeometry(instance_);
}

LXXHTML10::~LXXHTML10() {
    if (recordTarget_ != nullptr) xmlFreeNode(recordTarget_);
    if (instance_ == nullptr) return;
    EndFineUnits();
    InvalidateObjectGeometry(instance_);
}

void LXXHTML10::BeginFineUnits() { fine_.Begin(instance_); }

void LXXHTML10::EndFineUnits() { fine_.End(instance_); }

void LXXHTML10::ReportError(unsigned messageId) { SendDiagnosticWarning(MessageString(uint16_t(messageId))); }

// Starts a new page and makes its root the current element. It may be called again: all state of
// the previous page is dropped first, and after a failure there is no current element.
int32_t LXXHTML10::CreatePageDocument(bool form, bool noForm, const char16_t* formName) {
    // These are plain pointers into the page's tree, so they are cleared before page_ is released.
    current_ = nullptr;
    record_ = nullptr;
    recordBand_ = nullptr;
    cellOpen_ = false;
    detailBands_ = 0;
    detailRow_ = -1;
    templateLooks_.clear();
    records_.clear();
    page_.reset();
    if (engine_ == nullptr) {
        ReportError(134);
        return xhFail;
    }
    page_ = std::make_unique<LXXML>();
    // A form element is made only with form set and noForm not set. With both set the root is a
    // div that still gets the form's attributes below.
    const char16_t* rootName = !form || noForm ? u"div" : u"form";
    xmlNode* root = nullptr;
    int32_t status = page_->CreateDocument(u"", rootName, u"", u"", u"", &root);
    if (status < 0 || root == nullptr) {
        page_.reset();
        ReportError(134);
        return xhFail;
    }
    page_->RemoveDocumentType();
    current_ = root;
    if (form) {
        // An empty method and action are written as attributes, not left out, and the handler
        // cancels the browser's own submit.
        SetEmpty(root, "name", formName);
        SetEmpty(root, "method", nullptr);
        SetEmpty(root, "action", nullptr);
        Set(root, "onsubmit", u"{return false;}");
    }
    return xhOk;
}

// Cells held in a band's record are not nodes of the tree yet, so they do not show up here.
xmlNode* LXXHTML10::GetLastWritten() const { return current_ != nullptr ? current_->last : nullptr; }

// ---- create, attach, enter, leave ---------------------------------------------

xmlNode* LXXHTML10::Create(const char* tag) {
    // A real element cannot join a band that exists only as a record, so any recording ends first
    // and its cells become elements. The new element is not in the tree yet: the caller must
    // attach or free it.
    StopRecording();
    xmlNode* element =
        page_ != nullptr ? xmlNewDocNode(page_->Doc(), nullptr, reinterpret_cast<const xmlChar*>(tag), nullptr) : nullptr;
    if (element == nullptr) ReportError(136);
    return element;
}

// Takes over the element in each case: it is appended to the current one, or freed when there is
// none. A null element only fails, without a second report, so callers can pass a failed creation
// straight in.
int32_t LXXHTML10::Attach(xmlNode* element) {
    // Must come before current_ is used, because ending a recording can move it to the cell that
    // was open.
    StopRecording();
    if (element == nullptr) return xhFail;
    if (current_ == nullptr) {
        xmlFreeNode(element);
        ReportError(136);
        return xhFail;
    }
    DomAppend(current_, element);
    return xhOk;
}

// After this, what is written goes inside the element until the matching Leave. On failure the
// current element does not move.
int32_t LXXHTML10::Enter(xmlNode* element) {
    int32_t status = Attach(element);
    if (status >= 0) current_ = element;
    return status;
}

// In a recorded band current_ stays on the band while a cell is open. The first Leave therefore
// only closes the cell, and the next one closes the band and moves to its parent.
int32_t LXXHTML10::Leave() {
    if (record_ != nullptr && current_ == recordBand_) {
        if (cellOpen_) {
            cellOpen_ = false;
            return xhOk;
        }
        // The band is done: what it holds is its record.
        if (record_->Cells().empty()) XhtmlRecordedRow::Release(recordBand_);
        record_ = nullptr;
        recordBand_ = nullptr;
    }
    // The parent of the root is the document and not an element, so one Leave too many is reported
    // and the root stays current.
    if (current_ == nullptr || current_->parent == nullptr || current_->parent->type != XML_ELEMENT_NODE) {
        ReportError(142);
        return xhFail;
    }
    current_ = current_->parent;
    return xhOk;
}

void LXXHTML10::SetAttr(xmlNode* element, const char* name, std::u16string_view value) {
    if (element != nullptr && element == recordTarget_ && record_ != nullptr)
        record_->SetAttribute(name, value);
    else
        DomSetAttr(element, name, value);
}

// Null leaves the attribute out, while SetEmpty writes it with an empty value.
void LXXHTML10::Set(xmlNode* element, const char* name, const char16_t* value) {
    if (value != nullptr) SetAttr(element, name, value);
}

void LXXHTML10::SetEmpty(xmlNode* element, const char* name, const char16_t* value) {
    SetAttr(element, name, TextOrEmpty(value));
}

void LXXHTML10::BeginRecording() {
    if (current_ == nullptr || page_ == nullptr) return;
    if (recordTarget_ == nullptr) {
        recordTarget_ = xmlNewDocNode(nullptr, nullptr, reinterpret_cast<const xmlChar*>("div"), nullptr);
        if (recordTarget_ == nullptr) return;
    }
    XhtmlRecordedRow* row = nullptr;
    for (const auto& kept : records_) {
        // A record whose band no longer holds it is used again, so a long report does not need one
        // record for each row. It is cleared before it is attached to the new band.
        if (!kept->Held()) {
            row = kept.get();
            break;
        }
    }
    if (row == nullptr) {
        records_.push_back(std::make_unique<XhtmlRecordedRow>());
        row = records_.back().get();
    }
    row->Clear();
    row->Attach(current_);
    record_ = row;
    recordBand_ = current_;
    cellOpen_ = false;
}

// Turns the recorded cells into real elements and goes on in the tree. Calling it without a
// recording does nothing, so Create and Attach can call it each time.
void LXXHTML10::StopRecording() {
    if (record_ == nullptr) return;
    // The state is copied and cleared before the cells are unfolded, so the writer is no longer
    // recording when their elements are made.
    xmlNode* band = recordBand_;
    const bool open = cellOpen_;
    record_ = nullptr;
    recordBand_ = nullptr;
    cellOpen_ = false;
    if (!XhtmlRecordedRow::Unfold(band)) ReportError(136);
    // The open cell is the last one recorded, so it is now the band's last child. Making it
    // current lets further content go into it and lets its Leave lead back to the band.
    if (open && band->last != nullptr) current_ = band->last;
}

// Writes to the node directly and not through SetAttr, so it must not be given recordTarget_. The
// callers here pass elements from Create, which has already ended any recording.
void LXXHTML10::SetNumber(xmlNode* element, const char* name, long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    if (element != nullptr)
        xmlSetProp(element, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(text));
}

// Sets the attributes written in a text such as a control's events. Null text sets nothing and
// succeeds. Parsed texts are kept, up to a limit on their length and number, because the same ones
// return with every row.
int32_t LXXHTML10::Parse(xmlNode* element, const char16_t* text) {
    if (text == nullptr) return xhOk;
    if (element == nullptr) return xhInvalidArg;
    if (element == recordTarget_ && record_ != nullptr) {
        const std::u16string_view view(text);
        // A text that sets none of the attributes the walk reads (a
        // control's events) is read only if the cell's element is made.
        if (!AttributeTextMaySet(view, {"id", "class", "valueishtml", "type"})) {
            record_->SetAttributeText(view);
            return xhOk;
        }
        // Into the record: the pairs as SetAttributePairs sets them.
        const std::vector<std::pair<std::string, std::string>>* pairs = &recordPairs_;
        auto kept = parsedAttributes_.find(view);
        if (kept != parsedAttributes_.end()) {
            pairs = &kept->second;
        } else if (view.size() > kKeptAttributeText || parsedAttributes_.size() >= kKeptAttributeTexts) {
            ParseAttributePairs(view, &recordPairs_);
        } else {
            XhtmlAttributePairs parsed;
            ParseAttributePairs(view, &parsed);
            pairs = &parsedAttributes_.emplace(std::u16string(view), std::move(parsed)).first->second;
        }
        for (const auto& [name, value] : *pairs) record_->SetAttribute(name, value);
        return xhOk;
    }
    // The same texts (a control's events) come with every row: each is
    // read once.
    const std::u16string_view view(text);
    // The mark covers one text only. It is cleared at once, so the next text of the same element
    // is looked up and kept as usual.
    if (attributesOnce_) {
        attributesOnce_ = false;
        return ParseAttributeText(element, view);
    }
    // The texts used last are compared directly, length first, which avoids the lookup in the
    // larger store.
    for (const KeptAttributes* recent : recentAttributes_) {
        if (recent != nullptr && recent->first.size() == view.size() &&
            std::memcmp(recent->first.data(), view.data(), view.size() * sizeof(char16_t)) == 0)
            return SetAttributePairs(element, recent->second);
    }
    auto kept = parsedAttributes_.find(view);
    if (kept == parsedAttributes_.end()) {
        if (view.size() > kKeptAttributeText || parsedAttributes_.size() >= kKeptAttributeTexts)
            return ParseAttributeText(element, view);
        XhtmlAttributePairs pairs;
        ParseAttributePairs(view, &pairs);
        kept = parsedAttributes_.emplace(std::u16string(view), std::move(pairs)).first;
    }
    // The list holds pointers to entries of parsedAttributes_, so entries must not be removed or
    // moved while they are listed. The index wraps to 0 after the last slot, so the oldest one is
    // replaced.
    recentAttributes_[nextRecentAttributes_] = &*kept;
    nextRecentAttributes_ = (nextRecentAttributes_ + 1) % recentAttributes_.size();
    return SetAttributePairs(element, kept->second);
}

int32_t LXXHTML10::Style(xmlNode* element, CellStyle* style, const char16_t* className, bool withTabIndex,
                         const char16_t* id) {
    // Without a style nothing is written, not even the class name or the tab index.
    return style != nullptr ? WriteStyleAttributes(element, style, className, withTabIndex, id) : xhOk;
}

namespace {

void AppendNumber(std::u16string* out, uint32_t number) {
    // The largest 32-bit number has 10 digits, so the buffer is big enough. std::to_chars writes
    // no ending zero, hence the loop up to made.ptr.
    char digits[16];
    const auto made = std::to_chars(digits, digits + sizeof digits, number);
    for (const char* d = digits; d != made.ptr; ++d) out->push_back(char16_t(*d));
}

}  // namespace

std::u16string LXXHTML10::PartName(const char16_t* part, uint32_t number, uint32_t nesting, bool numbered) {
    std::u16string name;
    PartName(&name, part, number, nesting, numbered);
    return name;
}

// Builds the name that serves as the class of a part. With short name "r", nesting 2, part "band"
// and number 3, shared styles give "r_2_band_3"; otherwise it is "r_band_3", or "orders_band_3"
// when the template's prefix is "orders". Without numbered the last underscore is left out, as in
// "r_hr1".
void LXXHTML10::PartName(std::u16string* name, const char16_t* part, uint32_t number, uint32_t nesting,
                         bool numbered) {
    name->clear();
    if (sharedStyles_) {
        *name += shortName_;
        *name += u'_';
        AppendNumber(name, nesting);
        *name += u'_';
    } else if (parser_ != nullptr && parser_->GetNamePrefix() != nullptr) {
        *name += parser_->GetNamePrefix();
        *name += u'_';
    } else {
        *name += shortName_;
        *name += u'_';
    }
    *name += part;
    if (numbered) *name += u'_';
    AppendNumber(name, number);
    // Building a name also makes it the parser's current control, so a later template lookup finds
    // this part. Row 0 outside the detail band keeps the template's style from being skipped.
    if (!sharedStyles_ && parser_ != nullptr) parser_->SetCurrentControl(*name, false, 0);
}

// ---- page constructs ----------------------------------------------------------

void LXXHTML10::FormatColor(uint32_t color, char16_t* out) { FormatCssColor(color, isMSIE_ != 0, out); }

int32_t LXXHTML10::AnchorBegin(const char16_t* name, const char16_t* href, const char16_t* target,
                               const char16_t* attrs, const char16_t* html) {
    xmlNode* a = Create("a");
    if (a == nullptr) return xhFail;
    // Links built from data may only lead to http, https or relative URLs.
    SetEmpty(a, "href", IsSafeLinkUrl(TextOrEmpty(href)) ? href : u"#");
    // The "_a" keeps the link's name apart from that of the control inside it. MergeGenerated adds
    // the same ending when it looks for a link in the template, so both must change together.
    SetEmpty(a, "name", IsGiven(name) ? (std::u16string(name) + u"_a").c_str() : u"");
    Set(a, "target", target);
    Parse(a, attrs);
    Parse(a, html);
    return Enter(a);
}

// The closing methods of the page constructs are a plain Leave, which does not check what kind of
// element it closes. Begin and end calls must therefore pair up in order.
int32_t LXXHTML10::AnchorEnd() { return Leave(); }

// Opens a band as a div named by PartName. From the second detail band on, when recordDetails_ is
// set, the cells go into a record and not into the tree.
int32_t LXXHTML10::BandBegin(int32_t number, const char16_t* attrs, CellStyle* style, const char16_t* bandName,
                             const char16_t* id, uint32_t nesting) {
    // Made in room kept from band to band.
    std::u16string& name = bandName_;
    PartName(&name, IsGiven(bandName) ? bandName : u"band", uint32_t(number), nesting, true);
    if (gridStyle_ && style != nullptr) style->borderStyle = 9;
    const bool detail = IsGiven(bandName) && std::u16string_view(bandName) == u"detail";
    // The marker attribute is built again only when the kind of band changes, since many bands of
    // one kind usually follow each other.
    if (IsGiven(bandName) && bandKind_ != bandName) {
        bandKind_ = bandName;
        bandHtml_ = u"__qvband=" + XhtmlQuoted(bandName);
    }
    // A detail band's events carry its row: read once, not kept.
    attributesOnce_ = detail;
    const int32_t status =
        DivBegin(name.c_str(), attrs, style, IsGiven(bandName) ? bandHtml_.c_str() : nullptr, id);
    // Parse clears the mark only when it gets a text. Without this a band that has no attributes
    // would pass it on to the next element.
    attributesOnce_ = false;
    // Uses the count before it is raised below: the first detail band is row 0, the second row 1.
    // Other bands, and runs without rowsFromFirstDetail_, get -1.
    detailRow_ = rowsFromFirstDetail_ && detail ? detailBands_ : -1;
    // The first detail band lays out the rows' template: it stays elements.
    if (status >= 0 && detail && (recordDetails_ || rowsFromFirstDetail_) && detailBands_++ > 0 && recordDetails_)
        BeginRecording();
    return status;
}

int32_t LXXHTML10::BandEnd() { return DivEnd(); }

// Attach accepts the null of a failed Create and returns the failure.
int32_t LXXHTML10::LineBreak() { return Attach(Create("br")); }

int32_t LXXHTML10::DivBegin(const char16_t* className, const char16_t* attrs, CellStyle* style,
                            const char16_t* html, const char16_t* id) {
    return Block("div", className, attrs, style, id, html);
}

int32_t LXXHTML10::Block(const char* tag, const char16_t* className, const char16_t* attrs, CellStyle* style,
                         const char16_t* id, const char16_t* html) {
    // Only a div or span directly in the recorded band becomes a recorded cell. One inside an open
    // cell, or any other tag, goes on to Create, which ends the recording and turns the band into
    // elements.
    if (record_ != nullptr && current_ == recordBand_ && !cellOpen_ &&
        (std::strcmp(tag, "div") == 0 || std::strcmp(tag, "span") == 0)) {
        // A cell of a recorded band: its attributes go to the record.
        record_->BeginCell(std::strcmp(tag, "div") == 0 ? "div" : "span");
        Style(recordTarget_, style, className, false, id);
        Set(recordTarget_, "id", id);
        Parse(recordTarget_, attrs);
        Parse(recordTarget_, html);
        // current_ is not moved, since the cell has no node; this flag alone tells Leave and
        // AddText that a cell is open.
        cellOpen_ = true;
        return xhOk;
    }
    xmlNode* e = Create(tag);
    if (e == nullptr) return xhFail;
    Style(e, style, className, false, id);
    Set(e, "id", id);
    Parse(e, attrs);
    Parse(e, html);
    return Enter(e);
}

int32_t LXXHTML10::DivEnd() { return Leave(); }

int32_t LXXHTML10::FormBegin(const char16_t* name, const char16_t* method, const char16_t* action,
                             const char16_t* attrs) {
    xmlNode* f = Create("form");
    if (f == nullptr) return xhFail;
    SetEmpty(f, "name", name);
    // A form that never posts (its submit ends in its script) names no way
    // or place to post to.
    if (IsGiven(method)) Set(f, "method", method);
    if (IsGiven(action) && IsSafeLinkUrl(action)) Set(f, "action", action);
    Parse(f, attrs);
    return Enter(f);
}

int32_t LXXHTML10::FormEnd() { return Leave(); }

// Writes a rule as a leaf element with its own numbered class.
int32_t LXXHTML10::HorizontalRule(CellStyle* style, uint32_t nesting) {
    // Counted before the name is made, so the first rule is "hr1". CreatePageDocument does not
    // reset the counter, so numbers go on from one page to the next.
    ++ruleCounter_;
    const std::u16string name = PartName(u"hr", ruleCounter_, nesting, false);
    xmlNode* hr = Create("hr");
    if (hr == nullptr) return xhFail;
    Style(hr, style, name.c_str(), true);
    // The line's pen drawn as print draws it (a slanting line turned).
    if (style != nullptr && style->lineWidth > 0) Set(hr, "style", LineCss(*style).c_str());
    return Attach(hr);
}

// Adds markup text to the buffer, not a node to the page. The frame starts hidden and hides itself
// again when it loses the focus. Its id is the object name followed by "_calFrame".
void LXXHTML10::CalendarFrame(shTextBuffer* out) {
    std::u16string text =
        u"<iframe src=\"javascript:false;\""
        u" style=\"display:none;position:absolute;width:172px;height:182px;z-index:32767;\" id=";
    text += XhtmlQuoted(objectName_ + u"_calFrame");
    text +=
        u" marginheight=\"0\" marginwidth=\"0\" noresize=\"noresize\" frameborder=\"0\" scrolling=\"no\""
        u" onblur=\"{this.style.display='none';}\"></iframe>\r\n";
    shTextBufferAppend(out, text);
}

int32_t LXXHTML10::Image(const char16_t* name, const char16_t* src, const char16_t* alt, int32_t height,
                         int32_t width, const char16_t* html, CellStyle* style) {
    xmlNode* img = Create("img");
    if (img == nullptr) return xhFail;
    SetEmpty(img, "src", src);
    Set(img, "alt", alt);
    // -1 means the size is not given; 0 is written as a real value.
    if (height != -1) SetNumber(img, "height", height);
    if (width != -1) {
        SetNumber(img, "width", width);
        // Set before Style, which is handed the same object and so sees that the width is already
        // fixed. The caller's style is changed.
        if (style != nullptr) style->widthSet = 1;
    }
    Style(img, style, name, true);
    Parse(img, html);
    return Attach(img);
}

int32_t LXXHTML10::InputButton(const char16_t* name, const char16_t* value, const char16_t* html,
                               CellStyle* style) {
    // Tested before the element is made, so nothing has to be freed. The style is needed below for
    // its colour and its enabled state.
    if (style == nullptr) return xhInvalidArg;
    xmlNode* e = Create("input");
    if (e == nullptr) return xhFail;
    Set(e, "type", u"button");
    SetEmpty(e, "name", name);
    SetEmpty(e, "value", value);
    // Works on the caller's style and must run before Style writes it out.
    DropButtonFaceColor(style);
    Style(e, style, name, true);
    if (!style->enabled) Set(e, "disabled", u"disabled");
    Parse(e, html);
    return Attach(e);
}

// Shared by check boxes and radio buttons, which differ only in the type. These inputs take no
// style. A tabIndex of -1 leaves the attribute out.
int32_t LXXHTML10::CheckInput(const char* type, const char16_t* name, const char16_t* value, bool checked,
                              const char16_t* events, int16_t tabIndex, bool disabled, const char16_t* html) {
    xmlNode* e = Create("input");
    if (e == nullptr) return xhFail;
    Set(e, "type", AsciiText(type).c_str());
    SetEmpty(e, "name", name);
    if (checked) Set(e, "checked", u"checked");
    SetEmpty(e, "value", value);
    if (tabIndex != -1) SetNumber(e, "tabindex", tabIndex);
    // A disabled input gets no disabled attribute. Its click is cancelled instead, and the
    // caller's events are not written.
    if (disabled)
        Set(e, "onclick", u"{return false;}");
    else
        Parse(e, events);
    Parse(e, html);
    return Attach(e);
}

int32_t LXXHTML10::InputCheckbox(const char16_t* name, const char16_t* value, bool checked, const char16_t* events,
                                 int16_t tabIndex, bool disabled, const char16_t* html) {
    return CheckInput("checkbox", name, value, checked, events, tabIndex, disabled, html);
}

int32_t LXXHTML10::InputRadio(const char16_t* name, const char16_t* value, bool checked, const char16_t* events,
                              int16_t tabIndex, bool disabled, const char16_t* html) {
    return CheckInput("radio", name, value, checked, events, tabIndex, disabled, html);
}

int32_t LXXHTML10::InputHidden(const char16_t* name, const char16_t* value, const char16_t* html,
                               CellStyle* style) {
    xmlNode* e = Create("input");
    if (e == nullptr) return xhFail;
    Set(e, "type", u"hidden");
    SetEmpty(e, "name", name);
    SetEmpty(e, "value", value);
    // A hidden input cannot take the focus, so no tab index is asked for.
    Style(e, style, name, false);
    Parse(e, html);
    return Attach(e);
}

int32_t LXXHTML10::InputPassword(const char16_t* name, int32_t size, int32_t maxLength, const char16_t* value,
                                 const char16_t* events, CellStyle* style, const char16_t* html) {
    xmlNode* e = Create("input");
    if (e == nullptr) return xhFail;
    Set(e, "type", u"password");
    SetEmpty(e, "name", name);
    // Sizes of 0 or less mean not given, and the browser's default applies.
    if (size > 0) SetNumber(e, "size", size);
    if (maxLength > 0) SetNumber(e, "maxlength", maxLength);
    // Null leaves the value out, unlike the buttons, which get an empty one.
    Set(e, "value", value);
    Style(e, style, name, true);
    Parse(e, events);
    Parse(e, html);
    return Attach(e);
}

// Shared by the reset and submit buttons, which differ only in the type.
int32_t LXXHTML10::ResetInput(const char* type, const char16_t* name, const char16_t* value, const char16_t* html,
                              CellStyle* style) {
    xmlNode* e = Create("input");
    if (e == nullptr) return xhFail;
    Set(e, "type", AsciiText(type).c_str());
    SetEmpty(e, "name", name);
    SetEmpty(e, "value", value);
    Style(e, style, name, true);
    Parse(e, html);
    return Attach(e);
}

int32_t LXXHTML10::InputReset(const char16_t* name, const char16_t* value, const char16_t* html, CellStyle* style) {
    return ResetInput("reset", name, value, html, style);
}

int32_t LXXHTML10::InputSubmit(const char16_t* name, const char16_t* value, const char16_t* html,
                               CellStyle* style) {
    return ResetInput("submit", name, value, html, style);
}

int32_t LXXHTML10::InputText(int32_t, const char16_t* name, int32_t size, int32_t maxLength, const char16_t* value,
                             const char16_t* events, CellStyle* style, const char16_t* html) {
    xmlNode* e = Create("input");
    if (e == nullptr) return xhFail;
    Set(e, "type", u"text");
    SetEmpty(e, "name", name);
    if (size > 0) SetNumber(e, "size", size);
    if (maxLength > 0) SetNumber(e, "maxlength", maxLength);
    Set(e, "value", value);
    if (style != nullptr) {
        // Changes the caller's style, so it has to come before Style. Without a style the input
        // gets neither class nor tab index.
        DropWindowColorOf(style, isMSIE_ != 0);
        Style(e, style, name, true);
    }
    Parse(e, events);
    Parse(e, html);
    return Attach(e);
}

// The link always goes into text_, which grows with each call; with inPageTree it is also put into
// the page as a node.
int32_t LXXHTML10::StyleSheetLink(const char16_t* href, const char16_t* id, bool inPageTree) {
    if (inPageTree) {
        xmlNode* link = Create("link");
        if (link == nullptr) return xhFail;
        Set(link, "id", id);
        Set(link, "rel", u"Stylesheet");
        SetEmpty(link, "href", href);
        Set(link, "type", u"text/css");
        Set(link, "media", u"all");
        // The link goes before the first child of the current element. If there is no child to put
        // it before, the node was never attached and must be freed here; the text form below is
        // still written.
        if (current_ != nullptr && current_->children != nullptr)
            DomInsertBefore(current_->children, link);
        else
            xmlFreeNode(link);
    }
    text_ += id != nullptr ? u"<link id=" + XhtmlQuoted(id) + u" rel=" : std::u16string(u"<link rel=");
    text_ += u"\"Stylesheet\" href=" + XhtmlQuoted(TextOrEmpty(href)) + u" type=\"text/css\" media=\"all\" />";
    return xhOk;
}

int32_t LXXHTML10::OptionBegin(const char16_t* value, bool selected, bool notInList) {
    xmlNode* e = Create("option");
    if (e == nullptr) return xhFail;
    SetEmpty(e, "value", value);
    if (selected) Set(e, "selected", u"selected");
    // Not an HTML attribute but a mark of its own, for a value that the caller says is not in the
    // list.
    if (notInList) Set(e, "notinoption", u"true");
    return Enter(e);
}

int32_t LXXHTML10::OptionEnd() { return Leave(); }

int32_t LXXHTML10::SelectBegin(const char16_t* name, const char16_t* events, CellStyle* style,
                               const char16_t* html) {
    xmlNode* e = Create("select");
    if (e == nullptr) return xhFail;
    SetEmpty(e, "name", name);
    Style(e, style, name, true);
    Parse(e, events);
    Parse(e, html);
    // A select without a style counts as enabled.
    if (style != nullptr && !style->enabled) Set(e, "disabled", u"disabled");
    return Enter(e);
}

int32_t LXXHTML10::SelectEnd() { return Leave(); }

// Unlike a span written through Block, this one goes through Create, so inside a recorded band it
// ends the recording.
int32_t LXXHTML10::SpanBegin(const char16_t* attrs, CellStyle* style, const char16_t* html, const char16_t* id) {
    xmlNode* e = Create("span");
    if (e == nullptr) return xhFail;
    Style(e, style, nullptr, false);
    Set(e, "id", id);
    Parse(e, attrs);
    Parse(e, html);
    return Enter(e);
}

int32_t LXXHTML10::SpanEnd() { return Leave(); }

int32_t LXXHTML10::TableBegin(bool borderFlag, CellStyle* style, int32_t border, int32_t, int32_t cellSpacing,
                              int32_t cellPadding, int32_t width, const char16_t* id) {
    xmlNode* e = Create("table");
    if (e == nullptr) return xhFail;
    if (style != nullptr) {
        // Must be set before Style reads the object, as in the cells below.
        if (width != -1) style->widthSet = 1;
        Style(e, style, nullptr, false);
    }
    Set(e, "id", id);
    if (cellSpacing != -1) SetNumber(e, "cellspacing", cellSpacing);
    if (cellPadding != -1) SetNumber(e, "cellpadding", cellPadding);
    // With borderFlag a border of -1 or 0 is written as "border". Without the flag, 0 is written
    // as "0" and -1 writes nothing. A border of 2 is written as "2" in both cases.
    if ((border == -1 || border == 0) && borderFlag)
        Set(e, "border", u"border");
    else if (border != -1)
        SetNumber(e, "border", border);
    if (width != -1) SetNumber(e, "width", width);
    return Enter(e);
}

int32_t LXXHTML10::TableEnd() { return Leave(); }

int32_t LXXHTML10::CellBegin(const char16_t* attrs, CellStyle* style, int32_t columnSpan, int32_t rowSpan,
                             int32_t width, bool noWrap) {
    xmlNode* e = Create("td");
    if (e == nullptr) return xhFail;
    if (noWrap) Set(e, "nowrap", u"nowrap");
    if (style != nullptr) {
        if (width > 0) style->widthSet = 1;
        Style(e, style, nullptr, false);
        // Alignment 1 is right and 2 is centre. Other values write nothing, because browsers align
        // data cells to the left by default.
        if (style->alignment == 1) AddStyleNode(u"align", u"right");
        if (style->alignment == 2) AddStyleNode(u"align", u"center");
    }
    // A span of 1 is HTML's default and is left out, as are smaller numbers.
    if (columnSpan > 1) SetNumber(e, "colspan", columnSpan);
    if (rowSpan > 1) SetNumber(e, "rowspan", rowSpan);
    if (width > 0) SetNumber(e, "width", width);
    Parse(e, attrs);
    return Enter(e);
}

int32_t LXXHTML10::CellEnd() { return Leave(); }

// The element is entered, not just attached, because its text follows as a child through AddText
// and TextAreaEnd closes it.
int32_t LXXHTML10::TextAreaBegin(const char16_t* name, int32_t rows, int32_t columns, bool wrap,
                                 const char16_t* events, CellStyle* style, const char16_t* html) {
    xmlNode* e = Create("textarea");
    if (e == nullptr) return xhFail;
    SetEmpty(e, "name", name);
    if (rows > 0) SetNumber(e, "rows", rows);
    if (columns > 0) SetNumber(e, "cols", columns);
    Set(e, "wrap", wrap ? u"soft" : u"off");
    if (style != nullptr) {
        // Has to run before Style, since it changes the style that Style writes.
        DropWindowColorOf(style, isMSIE_ != 0);
        Style(e, style, name, true);
    }
    Parse(e, events);
    Parse(e, html);
    return Enter(e);
}

int32_t LXXHTML10::TextAreaEnd() { return Leave(); }

int32_t LXXHTML10::HeaderCellBegin(const char16_t* attrs, CellStyle* style, int32_t columnSpan, int32_t rowSpan,
                                   int32_t width) {
    xmlNode* e = Create("th");
    if (e == nullptr) return xhFail;
    if (style != nullptr) {
        if (width > 0) style->widthSet = 1;
        Style(e, style, nullptr, false);
        if (style->alignment == 1) AddStyleNode(u"align", u"right");
        // Browsers centre header cells by default. Left must therefore be written out, while
        // centre, alignment 2, needs nothing; in data cells it is the other way round.
        if (style->alignment != 1 && style->alignment != 2) AddStyleNode(u"align", u"left");
    }
    if (columnSpan > 1) SetNumber(e, "colspan", columnSpan);
    if (rowSpan > 1) SetNumber(e, "rowspan", rowSpan);
    if (width > 0) SetNumber(e, "width", width);
    Parse(e, attrs);
    return Enter(e);
}

int32_t LXXHTML10::HeaderCellEnd() { return Leave(); }

int32_t LXXHTML10::RowBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) {
    xmlNode* e = Create("tr");
    if (e == nullptr) return xhFail;
    Style(e, style, nullptr, false);
    Set(e, "id", id);
    Parse(e, attrs);
    return Enter(e);
}

int32_t LXXHTML10::RowEnd() { return Leave(); }

// Block records only div and span, so a fieldset or legend inside a recorded band ends the
// recording and becomes a real element.
int32_t LXXHTML10::FieldsetBegin(const char16_t* className, const char16_t* attrs, CellStyle* style,
                                 const char16_t* id) {
    return Block("fieldset", className, attrs, style, id, nullptr);
}

int32_t LXXHTML10::FieldsetEnd() { return Leave(); }

int32_t LXXHTML10::LegendBegin(const char16_t* className, const char16_t* attrs, CellStyle* style,
                               const char16_t* id) {
    return Block("legend", className, attrs, style, id, nullptr);
}

int32_t LXXHTML10::LegendEnd() { return Leave(); }

int32_t LXXHTML10::Comment(const char16_t* text) {
    // Null text gives an empty comment. Without a page the creation fails and is reported, and
    // Attach returns the failure.
    xmlNode* c = page_ != nullptr ? page_->CreateComment(TextOrEmpty(text)) : nullptr;
    if (c == nullptr) ReportError(136);
    return Attach(c);
}

int32_t LXXHTML10::AddText(const char16_t* text, int32_t) {
    if (text == nullptr) return xhOk;
    // A recorded cell holds one text, and an open cell guarantees that Cells() is not empty. A
    // second text for the same cell becomes a node: Attach then ends the recording, and the text
    // lands in the unfolded cell behind the first.
    if (record_ != nullptr && cellOpen_ && current_ == recordBand_ && !record_->Cells().back().hasText) {
        record_->SetText(std::u16string_view(text));
        return xhOk;
    }
    xmlNode* t = page_ != nullptr ? page_->CreateTextNode(text) : nullptr;
    if (t == nullptr) ReportError(136);
    return Attach(t);
}
