// The XHTML page: its frame, the scripts around it, the client rows and
// the side files written when it ends.
#include "web/xhtml_renderer.h"
#include "web/object_presentation.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>

#include "core/instance.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/modified_rows.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/describe_entry.h"
#include "definition/group.h"
#include "definition/html_link.h"
#include "expression/attr_eval.h"
#include "expression/expr_names.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "platform/win/sysmetrics.h"
#include "web/client_library.h"
#include "web/client_script_values.h"
#include "web/css_writer.h"
#include "web/html_escape.h"
#include "web/html_renderer.h"
#include "web/nested_library_needs.h"
#include "web/page_context.h"
#include "web/template_expander.h"
#include "web/web_eval.h"
#include "web/xhtml_dom.h"
#include "web/xhtml_gen_args.h"
#include "web/xhtml_template_parser.h"
#include "web/xhtml_writer.h"
#include "web/xslt_page.h"
#include "xml/xml_document.h"

namespace {

// Marks a color value as transparent. WriteRowInfo tests it before formatting a color, as such a
// value has no color text of its own.
constexpr uint32_t kTransparentBit = 0x20000000u;

std::u16string Number(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    return AsciiText(text);
}

// The decimal digits of the value, as Number writes them.
void AppendNumber(std::u16string* out, long value) {
    // Room for the 20 digits of the largest 64-bit value and a sign. The digits are written from
    // the end of the array backwards, lowest first, so -45 puts down 5, then 4, then the minus.
    char16_t digits[24];
    char16_t* end = digits + 24;
    char16_t* at = end;
    // The subtraction is done unsigned because the lowest long has no positive counterpart:
    // negating it as a signed value would overflow.
    unsigned long rest = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // The loop tests at its end so that zero still gives one digit.
    do {
        *--at = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) *--at = u'-';
    out->append(at, size_t(end - at));
}

// Whether a kept text is the given one (one pass over both).
bool SameText(const std::u16string& kept, const char16_t* text) {
    // The kept text holds no zero character, so a shorter given text fails at its terminator and
    // is not read past it. A longer one is caught by the last test: kept "ab" against "abc" passes
    // the loop, then finds c where the end should be. The given text must not be null.
    const size_t n = kept.size();
    const char16_t* k = kept.data();
    for (size_t i = 0; i < n; ++i)
        if (text[i] != k[i]) return false;
    return text[n] == 0;
}

std::u16string Path16(const std::string& utf8) { return text16::FromUtf8(utf8); }

}  // namespace

LXXHTMLRenderer::LXXHTMLRenderer(LXXHTMLGenArgs* settings)
    : settings_(settings), args_(std::make_unique<LXHTMLTemplateArgs>(settings)),
      library_(ClientScriptLibrary()) {
    // Stands in until real settings are known: a renderer made without settings gets its form name
    // again in Attach.
    const char16_t* name = u"Default";
    if (settings != nullptr && settings->objectName != nullptr) name = settings->objectName;
    dataFormName_ = std::u16string(name) + u"_dataForm";
}

LXXHTMLRenderer::~LXXHTMLRenderer() {
    // The fragments belong to the page document the settings hold.
    for (auto& kept : nestedFragments_) DomRemove(kept.second);
    // The renderer owns the settings, both those passed to the constructor and those Attach makes.
    // They go after the fragments because they hold the page document.
    delete settings_;
}

LXXHTML10* LXXHTMLRenderer::Writer() const { return settings_ != nullptr ? settings_->writer : nullptr; }

// Embedded and Nested answer two different settings, nestedRun and quiet, and a page may be either
// without the other. Without settings both are false.
bool LXXHTMLRenderer::Embedded() const { return settings_ != nullptr && settings_->nestedRun != 0; }
bool LXXHTMLRenderer::Nested() const { return settings_ != nullptr && settings_->quiet != 0; }
bool LXXHTMLRenderer::XmlMode() const { return settings_ != nullptr && settings_->xmlWeb != 0; }

// While this holds, the last row of the primary buffer stands for a client-side template and not
// for data. BeginRow, AppendRegionEvents and WriteRowCreation treat row rows - 1 apart, and
// WriteControlCompletion reports one row less.
bool LXXHTMLRenderer::ClientPagingOutsideDataPass() const {
    return settings_ != nullptr && settings_->xmlPagingMethod == 2 && settings_->reuseStamp == 0;
}

// Counts the buffer as it is, including the template row that client paging keeps at its end.
int32_t LXXHTMLRenderer::RowCount() const {
    return instance_ != nullptr && instance_->tableData != nullptr ? GetRowCount(instance_->tableData, bufferPrimary)
                                                                   : 0;
}

// The pixel size and the vertical resolution come from Attach, so the result is of use only after
// that call.
WebObjectPage LXXHTMLRenderer::ObjectPage() const {
    WebObjectPage p;
    p.instance = instance_;
    p.settings = settings_;
    p.positioned = true;
    p.pixelUnit = screenPixel_;
    p.definedForClient = clientModel_.Defined();
    p.ownResolutionY = ownResolutionY_;
    p.fonts = &fonts_;
    p.shapes = true;
    return p;
}

void LXXHTMLRenderer::Attach(LXInstance* instance) {
    instance_ = instance;
    // A renderer made without settings runs as an XML page. The settings need the instance, which
    // is why they are made here and not in the constructor.
    if (settings_ == nullptr) {
        XhtmlRunRequest request;
        request.xmlWeb = 1;
        settings_ = new LXXHTMLGenArgs(instance, request);
        args_->SetSettings(settings_);
        dataFormName_ = std::u16string(settings_->objectName) + u"_dataForm";
    }
    clientModel_.Bind(instance, settings_);
    LXXHTML10* w = Writer();
    if (w == nullptr) return;
    // One screen pixel in the writer's fine units.
    w->EndFineUnits();
    // One pixel is turned into report units while the fine units are off, and that length back
    // into pixels once they are on. The result is how many fine units make one screen pixel. The
    // resolution has to be read in the same gap, and the lower limit of 1 guards against rounding
    // to zero.
    const int32_t units = PixelsToUnitsY(instance, 1);
    ownResolutionY_ = instance->screenPixelsPerInchY;
    w->BeginFineUnits();
    screenPixel_ = std::max(1, UnitsToPixelsY(instance, units));
}

void LXXHTMLRenderer::GetRowRange(int32_t* first, int32_t* end, int32_t* step) {
    const int32_t rows = RowCount();
    const int32_t across = instance_ != nullptr && instance_->rowsPerDetail > 0 ? instance_->rowsPerDetail : 1;
    *step = across;
    *first = 0;
    *end = rows;
    LXXHTMLGenArgs* s = settings_;
    if (s == nullptr) return;
    // Without a page size, and for embedded and nested pages, the range is the whole report. An
    // input form may narrow it by its row overrides, where -1 stands for none.
    if (s->pageSize == 0 || Embedded() || Nested()) {
        if (s->inputForm && s->firstRowOverride != -1) {
            *first = s->firstRowOverride;
            *end = s->lastRowOverride == -1 ? rows : s->lastRowOverride;
        }
    } else {
        *first = std::max(s->firstRowOnPage, 0);
        // Computed in 64 bits so that a huge page size cannot overflow. With first row 20, page
        // size 10 and 2 rows across, last is 40; a report of 35 rows then ends at 35.
        int64_t last = int64_t(*first) + int64_t(s->pageSize) * across;
        // A label page with several columns holds one row per label column instead, whatever the
        // page size says.
        if (instance_->presentationStyle == lxStyleLabel && instance_->labelColumns > 1)
            last = int64_t(*first) + instance_->labelColumns;
        *end = int32_t(std::min<int64_t>(last, rows));
    }
    // The page's own range is kept before client paging widens the returned one. Object names, the
    // repeated-row test in BeginRow and the ControlCompletion script count from these two.
    firstRow_ = *first;
    endRow_ = *end;
    // The client pages through all rows itself.
    if (ClientPagingOutsideDataPass()) {
        *first = 0;
        *end = rows;
    }
}

namespace {

void AppendKeyNumber(std::u16string* key, int32_t value) {
    // The value goes in as its raw bytes, two characters for 32 bits. The width is fixed, so
    // numbers need no separator, and the key is compared in memory without being shown.
    key->append(reinterpret_cast<const char16_t*>(&value), sizeof value / sizeof(char16_t));
}

void AppendKeyText(std::u16string* key, const char16_t* text) {
    // The leading character tells a null text from an empty one, which may expand differently. The
    // closing zero keeps neighbours apart, so "ab" and "c" do not make the same key as "a" and
    // "bc".
    if (text == nullptr) {
        key->push_back(u'\1');
    } else {
        key->push_back(u'\2');
        key->append(text);
    }
    key->push_back(u'\0');
}

// Every value of the expansion's arguments but the row, and the section.
std::u16string ExpansionKey(const LXHTMLTemplateArgs& a, const char16_t* section) {
    std::u16string key;
    key.reserve(160);
    key = section;
    key.push_back(u'\0');
    // The numbers and the six texts here have to stay the same set that ArgsNumbers and ArgsTexts
    // give; an argument added to one and not the other would let the two lookups disagree.
    AppendKeyNumber(&key, a.column);
    AppendKeyNumber(&key, a.rowOffset);
    AppendKeyNumber(&key, a.autoSelect);
    for (int i = 0; i < 5; ++i) {
        AppendKeyNumber(&key, a.numbers[i]);
        AppendKeyNumber(&key, a.flags[i]);
    }
    for (const char16_t* text : {a.gobName, a.action, a.body, a.displayFormat, a.editFormat, a.text})
        AppendKeyText(&key, text);
    return key;
}

// Short texts are kept (the events of a control), up to this many.
constexpr size_t kKeptExpansionSize = 1024;
// Nothing is dropped to make room: once this many are kept, a new section is expanded anew at each
// request until ForgetExpansions empties the store.
constexpr size_t kKeptExpansions = 4096;

// Stands for the row's number in an expanded text kept for every row: a
// noncharacter, which no section holds; an expansion where it turns up more
// often than the row was asked for is not kept.
constexpr char16_t kRowMark = 0xFDD0;
constexpr char16_t kRowMarkText[] = {kRowMark, 0};

// The kept text with each mark replaced by the row's number (its digits).
void AppendWithRow(std::u16string* out, std::u16string_view text, std::u16string_view number) {
    // Copies the stretch before each mark, then the digits, and at last the rest. With row 12,
    // "a", mark, "b", mark gives "a12b12"; a text without marks is appended whole.
    size_t at = 0;
    for (size_t mark; (mark = text.find(kRowMark, at)) != std::u16string_view::npos; at = mark + 1) {
        out->append(text.substr(at, mark - at));
        out->append(number);
    }
    out->append(text.substr(at));
}

}  // namespace

namespace {

// The numbers and texts of the arguments that make an expansion's key.
void ArgsNumbers(const LXHTMLTemplateArgs& a, int32_t* numbers) {
    // Slots 0 to 2 take the single values, 3 to 7 the numbers and 8 to 12 the flags: 13 in all,
    // the length the caller's array must have.
    numbers[0] = a.column;
    numbers[1] = a.rowOffset;
    numbers[2] = a.autoSelect;
    for (int i = 0; i < 5; ++i) {
        numbers[3 + i] = a.numbers[i];
        numbers[8 + i] = a.flags[i];
    }
}

// The pointers are borrowed from the arguments and hold only as long as the caller's strings do;
// RememberExpansion copies the texts for that reason.
std::array<const char16_t*, 6> ArgsTexts(const LXHTMLTemplateArgs& a) {
    return {a.gobName, a.action, a.body, a.displayFormat, a.editFormat, a.text};
}

void AppendKept(std::u16string* out, std::u16string_view text, bool rowMarks, std::u16string_view row) {
    if (rowMarks)
        AppendWithRow(out, text, row);
    else
        out->append(text);
}

}  // namespace

void LXXHTMLRenderer::ForgetExpansions() {
    expansions_.clear();
    // The recent entries point into expansions_, so clearing the map without this would leave them
    // pointing at freed texts.
    for (RecentExpansion& r : recentExpansions_) r.kept = nullptr;
    nextRecentExpansion_ = 0;
}

// Looks through the small ring of recent expansions by comparing the arguments directly, which
// spares building a key. Null when none matches; the map is asked next.
const LXXHTMLRenderer::KeptExpansion* LXXHTMLRenderer::RecentExpansionOf(const char16_t* section) const {
    int32_t numbers[13];
    ArgsNumbers(*args_, numbers);
    const std::array<const char16_t*, 6> texts = ArgsTexts(*args_);
    const size_t count = recentExpansions_.size();
    for (size_t n = 1; n <= count; ++n) {
        // The search starts one past the last hit and reaches that hit last. Rows ask for their
        // sections in much the same order, so after a hit in slot 3 the next request is likely to
        // match slot 4.
        const size_t at = (lastRecentExpansion_ + n) % count;
        const RecentExpansion& r = recentExpansions_[at];
        if (r.kept == nullptr || !std::equal(numbers, numbers + 13, r.numbers) || !SameText(r.section, section))
            continue;
        bool same = true;
        // Null and empty texts count as different, as they do in ExpansionKey, so the given flag
        // is compared before the characters.
        for (size_t i = 0; i < texts.size() && same; ++i)
            same = (texts[i] != nullptr) == r.given[i] && (texts[i] == nullptr || SameText(r.texts[i], texts[i]));
        if (same) {
            // Moved on a hit as well as on a new entry, so that the next search continues from
            // here.
            lastRecentExpansion_ = at;
            return r.kept;
        }
    }
    return nullptr;
}

// Keeps the digits of the row asked for last, as a row's controls ask for the same number again
// and again. The view points into rowDigits_ and holds until another row is asked for.
std::u16string_view LXXHTMLRenderer::RowDigits(int32_t row) {
    if (row != digitsRow_) {
        rowDigits_.clear();
        AppendNumber(&rowDigits_, row);
        digitsRow_ = row;
    }
    return rowDigits_;
}

void LXXHTMLRenderer::RememberExpansion(const char16_t* section, const KeptExpansion* kept) {
    // Takes the next slot in turn, overwriting what it held. The kept expansion has to stay in
    // place until ForgetExpansions, as just its address is stored.
    RecentExpansion& r = recentExpansions_[nextRecentExpansion_];
    nextRecentExpansion_ = (nextRecentExpansion_ + 1) % recentExpansions_.size();
    r.section = section;
    ArgsNumbers(*args_, r.numbers);
    const std::array<const char16_t*, 6> texts = ArgsTexts(*args_);
    for (size_t i = 0; i < texts.size(); ++i) {
        r.given[i] = texts[i] != nullptr;
        // Assigning into the slot's own strings lets them reuse their memory; a null text is
        // emptied here and told apart by the given flag.
        if (texts[i] != nullptr)
            r.texts[i] = texts[i];
        else
            r.texts[i].clear();
    }
    r.kept = kept;
    lastRecentExpansion_ = size_t(&r - recentExpansions_.data());
}

// Appends a section's text for the current arguments, trying three sources in turn: the recent
// ring, the map by full key, and a real expansion by the writer. A result from the map or a new
// one that is kept also enters the ring.
void LXXHTMLRenderer::Expand(std::u16string* out, const char16_t* section) {
    LXXHTML10* w = Writer();
    if (w == nullptr) return;
    // A section's text is the same for every row of a control but for the
    // row's number where it asks for it: it is expanded once a page, the
    // row's number put in for each row.
    if (const KeptExpansion* recent = RecentExpansionOf(section)) {
        AppendKept(out, recent->text, recent->rowMarks, RowDigits(args_->row));
        return;
    }
    std::u16string key = ExpansionKey(*args_, section);
    auto kept = expansions_.find(key);
    if (kept != expansions_.end()) {
        AppendKept(out, kept->second.text, kept->second.rowMarks, RowDigits(args_->row));
        RememberExpansion(section, &kept->second);
        return;
    }
    // Reset so that, after the expansion, these tell whether the section looked at the row at all
    // and how often it had the row's number written.
    args_->rowRead = false;
    args_->rowReads = 0;
    args_->rowText = kRowMarkText;
    shTextBuffer text{};
    w->ExpandSection(std::u16string_view(library_), section, args_.get(), &text);
    // Cleared at once, so that a second expansion below writes the real row number instead of the
    // mark.
    args_->rowText = nullptr;
    const std::u16string_view made = shTextBufferView(&text);
    const bool keep = made.size() <= kKeptExpansionSize && expansions_.size() < kKeptExpansions;
    // The section did not look at the row, so the text holds for any row with the same arguments
    // and is kept without marks.
    if (!args_->rowRead) {
        out->append(made);
        if (keep)
            RememberExpansion(section,
                              &expansions_.emplace(std::move(key), KeptExpansion{std::u16string(made), false}).first->second);
    } else if (std::count(made.begin(), made.end(), kRowMark) == args_->rowReads) {
        // As many marks as requests means that each request left its mark in the text and nothing
        // else did, so putting digits in their place gives what a direct expansion would.
        AppendWithRow(out, made, RowDigits(args_->row));
        if (keep)
            RememberExpansion(section,
                              &expansions_.emplace(std::move(key), KeptExpansion{std::u16string(made), true}).first->second);
    } else {
        // The mark came with another value: the section is expanded again
        // with the row's number, and not kept.
        shTextBuffer again{};
        w->ExpandSection(std::u16string_view(library_), section, args_.get(), &again);
        out->append(shTextBufferView(&again));
        shTextBufferFree(&again);
    }
    // made is a view into this buffer, so it is freed after the last use of made.
    shTextBufferFree(&text);
}

// Asked for every row and control: each name is looked up once.
bool LXXHTMLRenderer::HasSection(const char16_t* section) const {
    // The one asked last is most often asked again (every band row).
    if (lastSection_ != sectionsPresent_.end() && SameText(lastSection_->first, section)) return lastSection_->second;
    auto it = sectionsPresent_.find(std::u16string_view(section));
    if (it == sectionsPresent_.end()) {
        bool found = false;
        // A section that is not there is remembered as well, so a missing name costs one search of
        // the library and not one per row.
        FindTemplateSection(library_, section, &found);
        it = sectionsPresent_.emplace(section, found).first;
    }
    lastSection_ = it;
    return it->second;
}

// Brings a script section in once, either as a script file element or as text in out. A later
// request for the same name does nothing, whichever way was taken.
void LXXHTMLRenderer::IncludeScriptSection(std::u16string* out, const char16_t* name) {
    if (name == nullptr || writtenSections_.count(name) != 0) return;
    WebScriptFile file;
    // The conditions are ordered: WriteJSInclude writes to the page, so it must run only after the
    // section is known to belong to a module that has a script file. A negative answer from it
    // falls back to the text.
    const bool external = WebScriptModuleOf(name, &file) && settings_ != nullptr &&
                          settings_->scriptFiles[int(file)] != nullptr && settings_->WriteJSInclude(file, 0) >= 0;
    if (!external) Expand(out, name);
    writtenSections_.insert(name);
}

bool LXXHTMLRenderer::FocusIndicatorApplies() const {
    // Asked when the indicator's elements are written and again when its script is, so both have
    // to get the same answer; a change to the settings in between would leave one without the
    // other.
    return settings_ != nullptr && settings_->rowFocusIndicator != 0 && settings_->generateJavaScript != 0 &&
           instance_ != nullptr && !instance_->Flag2(lxFlag2PrintPreview) && instance_->focusIndicatorKind != 0;
}

void LXXHTMLRenderer::BeginDocument() {
    clientModel_.BeginPage();
    pageGobs_.clear();
    pageGobPlaces_.clear();
    nextPageGob_ = 0;
    fonts_ = WebFontMemo{};
    // The texts kept from an earlier page were made for its settings and rows, so a new page
    // starts with none.
    ForgetExpansions();
    // No row has begun; object names and group names test for a row below zero.
    currentRow_ = -1;
    LXXHTML10* w = Writer();
    if (w == nullptr) return;
    const bool embedded = Embedded();
    // Without a page document nothing below can be written, so the page stays empty.
    if (w->CreatePageDocument(embedded && !Nested(), false, dataFormName_.c_str()) < 0) return;
    w->CreateStyleDocument();
    LXXHTMLGenArgs* s = settings_;
    if (s->generateJavaScript && !embedded && !s->omitControlScript) {
        WritePageScript();
        if (FocusIndicatorApplies()) WriteRowFocusIndicator();
    }
    // EndDocument ends this element under the same conditions; a change here has to be made there
    // too.
    if (s->clientCallbackable && !XmlMode() && !embedded && !Nested())
        w->DivBegin(nullptr, nullptr, nullptr, nullptr, s->objectName);
    if (!s->fourGLWeb && !embedded && !Nested()) {
        // The onSubmit handler returns false, so the browser does not post this form when the user
        // submits it. The form with the action and the hidden fields is the one WritePageScript
        // writes.
        w->FormBegin(dataFormName_.c_str(), u"", u"", u" onSubmit=\"{return false;}\"");
    }
    pageWalk_.reset();
    pageWalkFailed_ = false;
    LXXHTMLTemplateParser* parser = w->Parser();
    const bool pageTemplate = parser != nullptr && parser->TemplateDocument() != nullptr &&
                              parser->TemplateDocument()->Root() != nullptr;
    // An XML page's rows are made in the browser from its first detail band.
    rowsFromFirstDetail_ = XmlMode() && !embedded && !Nested() && !pageTemplate;
    // With this generator the bands are walked while the page is being written. Without it
    // EndDocument runs the style sheet step over the finished tree, which is what a kept page and
    // a page with a template get.
    if (!keepPage_ && rowsFromFirstDetail_)
        pageWalk_ = std::make_unique<LXXSLTGenerator>(XsltSettingsOf(instance_, *s));
    // The walk takes later detail rows' cells from their records.
    w->RecordDetailRows(pageWalk_ != nullptr, rowsFromFirstDetail_);
}

void LXXHTMLRenderer::WalkFinishedBands() {
    LXXHTML10* w = Writer();
    // A failure is remembered and ends the walking for this page; EndDocument then leaves the
    // step's result as failed.
    if (pageWalk_ == nullptr || pageWalkFailed_ || w == nullptr) return;
    // Between the bands below the page's root: the last band written stays
    // as it is, as something may still be added to it.
    xmlNode* parent = w->CurrentElement();
    // Walks only where the current element has children and lies below another element, which
    // means that the writer stands among the bands and not at the root itself.
    if (parent == nullptr || parent->last == nullptr || parent->parent == nullptr ||
        parent->parent->type != XML_ELEMENT_NODE)
        return;
    if (pageWalk_->WalkBefore(parent->last, true) < 0) pageWalkFailed_ = true;
}

void LXXHTMLRenderer::BeginRow(int32_t row, int outsideDetail) {
    const int32_t rows = RowCount();
    const int32_t across = instance_ != nullptr && instance_->rowsPerDetail > 0 ? instance_->rowsPerDetail : 1;
    // True when the row begun last is begun again at the page's end while more rows follow. With
    // 50 rows, one across and a page ending at 20, that is row 19 the second time: 20 reaches the
    // end and is below 50. It has to be worked out before currentRow_ changes.
    const bool repeatAtEnd = row == currentRow_ && row + across >= endRow_ && row + across < rows;
    // A report without rows still gets a call for row 0; it is turned into -1 so that no row
    // statements or group names are made for it.
    currentRow_ = row == 0 && rows == 0 ? -1 : row;
    outsideDetail_ = outsideDetail;
    if (settings_ == nullptr || instance_ == nullptr) return;
    if (outsideDetail == 0 && !Embedded() && currentRow_ >= 0) {
        std::u16string text;
        if (settings_->inputForm) WriteRowCreation(&text, row);
        // The last row under client paging is a template, so it gets a creation statement but no
        // row info.
        const bool templateRow = ClientPagingOutsideDataPass() && row == rows - 1;
        // Row info leaves the key out when a creation statement stands before it, as that one has
        // already carried the key.
        if (settings_->clientScriptable && !templateRow) WriteRowInfo(&text, row, !text.empty());
        rowsScript_ += text;
    }
    const bool summaryPaging =
        settings_->xmlPagingMethod == 1 || (settings_->xmlPagingMethod == 2 && settings_->reuseStamp);
    BandDefinition* summary = instance_->summaryBand;
    // A page that stops before the report's last row would end without the summary band. With
    // these paging methods it is rendered here, once, when the last row comes up again.
    if (summaryPaging && repeatAtEnd && summary != nullptr && summary->firstGob != nullptr && !summaryDone_) {
        summaryDone_ = 1;
        RenderBand(summary, row, 0);
    }
}

void LXXHTMLRenderer::WriteRegionEvents(shTextBuffer* out, BandDefinition* band) {
    if (out == nullptr || settings_ == nullptr) return;
    std::u16string text;
    AppendRegionEvents(&text, band);
    shTextBufferAppend(out, text);
}

void LXXHTMLRenderer::AppendRegionEvents(std::u16string* out, BandDefinition* band) {
    if (settings_ == nullptr) return;
    int32_t row = currentRow_;
    const int32_t rows = RowCount();
    // The template row has no number of its own. With 11 rows, row 10 being the template, the
    // detail band writes -1 and the other bands 9, the last real row.
    if (ClientPagingOutsideDataPass() && currentRow_ == rows - 1)
        row = instance_ != nullptr && band == instance_->detailBand ? -1 : rows - 2;
    const size_t start = out->size();
    if (settings_->generateJavaScript) {
        args_->Init(row, -1, u"lorvantine", 0);
        // The section gets the band kind as its second number, next to the row given to Init.
        args_->numbers[1] = GetBandKind(band);
        Expand(out, u"RegionEvents");
    }
    // The style sheet finds each band's row by this attribute; the events
    // section writes it when it is there.
    if (XmlMode() && (!settings_->generateJavaScript || !settings_->clientEvents || !HasSection(u"RegionEvents"))) {
        *out += u" row=\"";
        AppendNumber(out, row);
        *out += u'"';
    }
    // An embedded page keeps no row attribute.
    if (Embedded()) {
        // The search begins where this call started writing, so a row attribute already in out
        // stays. The cut takes the blank before the attribute along and runs to the end of the
        // text.
        const size_t at = out->find(u"row=", start);
        if (at != std::u16string::npos) out->erase(at > start && (*out)[at - 1] == u' ' ? at - 1 : at);
    }
}

// ---- Names ------------------------------------------------------------------

std::u16string LXXHTMLRenderer::GetControlObjectName() const {
    const char16_t* name = settings_ != nullptr && settings_->objectName != nullptr ? settings_->objectName : u"";
    return std::u16string(name) + u"_lorvantine";
}

std::u16string LXXHTMLRenderer::GetObjectName(const GobDefinition* object, int32_t index) const {
    std::u16string name;
    AppendObjectName(&name, object, index);
    return name;
}

// Builds short name, object name and a suffix that tells repeated objects apart. For a detail
// object b with short name a, index 2, first row 20 and current row 23 the name is a_b_2_3.
void LXXHTMLRenderer::AppendObjectName(std::u16string* name, const GobDefinition* object, int32_t index) const {
    // WebObjectName may return a view into this string, so it has to live as long as own is used.
    std::u16string room;
    const std::u16string_view own = WebObjectName(instance_, object, &room);
    if (settings_ != nullptr) name->reserve(name->size() + settings_->shortName.size() + own.size() + 24);
    if (settings_ != nullptr) *name += settings_->shortName;
    *name += u'_';
    *name += own;
    if (instance_ != nullptr && object != nullptr && object->band == instance_->detailBand && !Embedded()) {
        // Rows count from the page's first row, so the same place on each page has the same name.
        // The lower limit covers a first row below zero.
        const int32_t r = currentRow_ - std::max(firstRow_, 0);
        if (index != -1) {
            *name += u'_';
            AppendNumber(name, index);
        }
        *name += u'_';
        AppendNumber(name, r);
        return;
    }
    // A nested page's objects outside the detail band all end alike, and the index is left out.
    if (Nested()) {
        *name += u"_nested";
        return;
    }
    if (index != -1) {
        *name += u'_';
        AppendNumber(name, index);
    }
    // A group's header or trailer comes again for each of its groups: each
    // keeps its own names by the row it is shown at.
    if (instance_ != nullptr && object != nullptr && !Embedded() && GetBandKind(object->band) == 4 &&
        currentRow_ >= 0) {
        *name += u"_g";
        // Band kind 4 is what GetBandKind answers for a group's bands. The row is relative as in
        // the detail band, so a header shown at row 23 of a page starting at 20 ends in _g3.
        AppendNumber(name, currentRow_ - std::max(firstRow_, 0));
    }
}

std::u16string LXXHTMLRenderer::GetBandName(const BandDefinition* band, int32_t row) const {
    std::u16string name;
    AppendBandName(&name, band, row);
    return name;
}

void LXXHTMLRenderer::AppendBandName(std::u16string* out, const BandDefinition* band, int32_t row) const {
    // Returning for a null band matters below too: a report without a footer or summary has null
    // there, and a null band would match it.
    if (instance_ == nullptr || band == nullptr) return;
    const size_t start = out->size();
    if (settings_ != nullptr && settings_->objectName != nullptr) *out += settings_->objectName;
    if (band == instance_->detailBand) {
        *out += u"_detail_";
        AppendNumber(out, row);
        return;
    }
    for (const BandDefinition* h = instance_->headerBands; h != nullptr; h = h->next) {
        if (h != band) continue;
        *out += u"_header";
        // A header numbered zero or less is named without a number.
        if (band->headerNumber > 0) AppendNumber(out, band->headerNumber);
        return;
    }
    const char16_t* kind = band == instance_->footerBand       ? u"_footer"
                           : band == instance_->summaryBand    ? u"_summary"
                           : band == instance_->backgroundBand ? u"_background"
                           : band == instance_->foregroundBand ? u"_foreground"
                                                               : nullptr;
    if (kind != nullptr) {
        *out += kind;
        return;
    }
    for (const GroupDefinition* g = instance_->groups; g != nullptr; g = g->next) {
        if (band != g->header && band != g->trailer) continue;
        *out += band == g->header ? u"_groupheader" : u"_grouptrailer";
        // The level counts from zero and the name from one. The row follows because a group's
        // bands are written once for each of its groups.
        AppendNumber(out, g->level + 1);
        *out += u'_';
        AppendNumber(out, row);
        return;
    }
    // The band belongs to no place in this report, so the object name appended above is taken back
    // and out is left as it was.
    out->resize(start);
}

// The codes go to the scripts as they are: 0 detail, 1 headers, background and foreground, 2
// footer, 3 summary, and 4 for what is left, which AppendObjectName reads as a group band.
int32_t LXXHTMLRenderer::GetBandKind(const BandDefinition* band) const {
    if (instance_ == nullptr) return 4;
    if (band == instance_->detailBand) return 0;
    if (band == instance_->backgroundBand || band == instance_->foregroundBand) return 1;
    for (const BandDefinition* h = instance_->headerBands; h != nullptr; h = h->next)
        if (h == band) return 1;
    if (band == instance_->footerBand) return 2;
    if (band == instance_->summaryBand) return 3;
    return 4;
}

// ---- Context and rows ---------------------------------------------------------

void LXXHTMLRenderer::WriteContext(std::u16string* out) const {
    WebContextWriter writer(instance_, settings_);
    if (settings_ != nullptr) writer.SetXslStamps(settings_->styleStamp, settings_->pageCounter);
    writer.SetClientPaging(settings_ != nullptr && settings_->xmlPagingMethod == 2);
    // Taken from the settings and not from firstRow_, which GetRowRange may have raised to zero or
    // set from a row override.
    const int32_t first = settings_ != nullptr ? settings_->firstRowOnPage : 0;
    writer.WriteContext(out, first);
}

void LXXHTMLRenderer::WriteRowKeyValues(std::u16string* out, int buffer, int32_t row) const {
    WebContextWriter(instance_, settings_).WriteRowKeyValues(out, buffer, row);
}

// Writes one script call: the section's opening text, the quoted row key, the row's state, then a
// literal for each column, and the closing bracket. Nothing is written for a row outside the
// primary buffer, which BeginRow takes as the sign that row info needs the key itself.
void LXXHTMLRenderer::WriteRowCreation(std::u16string* out, int32_t row) {
    TableData* table = instance_->tableData;
    LXDataBuffer* primary = table != nullptr ? GetBuffer(table, bufferPrimary) : nullptr;
    if (primary == nullptr || row < 0 || row >= primary->rowCount) return;
    const bool clientSide = ClientPagingOutsideDataPass() && row == primary->rowCount - 1;
    const char16_t* section = clientSide ? u"ClientSideRowCreation" : u"RowCreation";
    // The statement continues its section: without the section, none.
    if (!HasSection(section)) return;
    // The template row's whole statement stands inside a string in double quotes, so its inner
    // texts use single quotes and the line ends by closing that outer string.
    const char16_t* quote = clientSide ? u"'" : u"\"";
    args_->Init(row, -1, nullptr, 0);
    Expand(out, section);
    std::u16string keys;
    WriteRowKeyValues(&keys, bufferPrimary, row);
    *out += quote;
    // The key values are data and may hold quotes or line ends, so they are escaped before they go
    // into the literal.
    EscapeScriptString(out, keys);
    *out += quote;
    *out += clientSide || RowIsNew(primary->Row(row)) ? u",2" : u",0";
    for (int c = 1; c < table->slotCount; ++c) {
        *out += u",";
        // The item may be a copy, so it is handed back by ReleaseItemCopy with the same row and
        // column once its literal has been built.
        void* value = primary->GetItem(row, c);
        std::u16string literal;
        WriteScriptValue(&literal, table->columns[c].type, value);
        // In the client-side form the line is itself a string in double quotes.
        if (clientSide && !literal.empty() && literal.front() == u'"')
            literal = u"'" + literal.substr(1, literal.size() - 2) + u"'";
        *out += literal;
        primary->ReleaseItemCopy(row, c, value);
    }
    *out += clientSide ? u");\";\r\n" : u");\r\n";
}

// Writes the row's info call: the key unless a creation statement has just carried it, the row's
// id, and for a selected row also the color it has when not selected.
void LXXHTMLRenderer::WriteRowInfo(std::u16string* out, int32_t row, bool keyed) {
    TableData* table = instance_->tableData;
    LXDataBuffer* primary = table != nullptr ? GetBuffer(table, bufferPrimary) : nullptr;
    const char16_t* section = keyed ? u"RowInfoCreationWithKey" : u"RowInfoCreation";
    if (primary == nullptr || row < 0 || row >= primary->rowCount || !HasSection(section)) return;
    args_->Init(row, -1, nullptr, 0);
    Expand(out, section);
    if (!keyed) {
        std::u16string keys;
        WriteRowKeyValues(&keys, bufferPrimary, row);
        *out += u"\"";
        EscapeScriptString(out, keys);
        *out += u"\"";
    }
    *out += u"," + Number(long(RowHeaderOf(primary->Row(row))->rowId));
    // IsRowSelected counts rows from one, the buffer from zero.
    if (IsRowSelected(instance_, row + 1) == 1) {
        // Stays as it is when the detail band has no height, no color setting or a color with the
        // transparent bit; otherwise FormatColor overwrites it.
        char16_t color[64] = u"transparent";
        BandDefinition* detail = instance_->detailBand;
        if (detail != nullptr && detail->height > 0 && detail->color != nullptr) {
            const uint32_t value = uint32_t(EvalAttrLong(instance_, detail->color));
            if ((value & kTransparentBit) == 0) Writer()->FormatColor(value, color);
        }
        *out += u",\"";
        EscapeScriptString(out, color);
        *out += u"\",1";
    }
    *out += u");\r\n";
}

// ---- Page scripts -----------------------------------------------------------

void LXXHTMLRenderer::WritePageScript() {
    // Gathers the control's script in order: the common library, the control's creation, the date
    // and number formats, and the column statements for an input form. The submit form goes
    // straight to the writer on the way, ahead of the script element at the end.
    LXXHTML10* w = Writer();
    LXXHTMLGenArgs* s = settings_;
    const std::u16string control = s->objectName;
    const bool xml = XmlMode();
    // Rendering by page callbacks writes no control script. It just marks the date section as
    // written when an input form has a date or time column, as EndDocument looks for that mark
    // before it adds the calendar.
    if (s->pageCallbackRendering) {
        TableData* table = instance_->tableData;
        for (int c = 1; s->inputForm && table != nullptr && c < table->slotCount; ++c) {
            const ColumnDesc& d = table->columns[c];
            if (d.type >= colTypeDateTime && d.type <= colTypeTimestamp && d.name != nullptr && d.dbName != nullptr)
                writtenSections_.insert(u"DatetimeManagement");
        }
        return;
    }
    args_->Init(-1, -1, nullptr, 0);
    s->WriteJSInclude(WebScriptFile::User, 0);
    std::u16string script;
    // The library goes into the script text when no file is set for it. With a file set, nothing
    // is expanded here.
    if (!Nested() && s->scriptFiles[int(WebScriptFile::Common)] == nullptr) {
        Expand(&script, u"CommonClassHeader");
        // The page's nested reports script themselves through this library
        // (an XML page shows them without scripts): it holds what they use.
        WebLibraryNeeds children;
        if (!xml && firstRow_ >= 0) children = NestedReportsLibraryNeeds(instance_, firstRow_);
        // The arguments hold a pointer to the local needs, so it is taken back before children
        // goes out of scope.
        args_->SetAlsoNeeded(&children);
        Expand(&script, u"CommonClass");
        args_->SetAlsoNeeded(nullptr);
        writtenSections_.insert(u"CommonClass");
    }
    // A document posts nothing back: it has no form to post.
    if (!s->fourGLWeb && !Nested() && !s->documentPage) {
        std::u16string action;
        if (s->selfLink != nullptr && s->selfLink->link != nullptr) {
            const char16_t* link = EvalWebText(instance_, s->selfLink->link);
            if (link != nullptr) action = link;
        }
        // The form is written even without a self link, with this text as its action.
        if (action.empty()) action = u"****** ERROR NO SELF LINK SPECIFIED! ******";
        const std::u16string form = control + u"_submitForm";
        if (xml)
            w->FormBeginText(form.c_str(), u"post", action.c_str());
        else
            w->FormBegin(form.c_str(), u"post", action.c_str(), nullptr);
        // An XML page's tree is turned into style sheet and data, so its forms are written as text
        // beside the tree; an HTML page gets real elements.
        auto hidden = [&](const char16_t* name, const char16_t* value) {
            if (xml)
                w->HiddenInputText(name, value, true);
            else
                w->InputHidden(name, value, nullptr, nullptr);
        };
        if (s->selfLink != nullptr) {
            for (int16_t i = 0; i < s->selfLink->argCount; ++i) {
                const HtmlLinkArgument& a = s->selfLink->args[i];
                const char16_t* value = EvalWebText(instance_, a.value);
                // An argument that evaluates to null becomes a hidden field with an empty value,
                // so the field is still posted.
                const std::u16string kept = value != nullptr ? value : u"";
                hidden(a.name, kept.c_str());
            }
        }
        hidden((control + u"_action").c_str(), u"none");
        hidden((control + u"_context").c_str(), u"");
        if (xml)
            w->FormEndText();
        else
            w->FormEnd();
    }
    args_->Init(-1, -1, nullptr, 0);
    Expand(&script, u"ControlCreation");

    // The regional formats, escaped for the string literals they go into.
    auto intl = [](const char16_t* key, const char16_t* absent) {
        std::u16string out;
        EscapeScriptString(&out, shProfileString(u"intl", key, absent));
        return out;
    };
    std::u16string shortDate, longDate, time;
    PageDatePatterns(&shortDate, &longDate, &time);
    args_->Init(-1, -1, nullptr, 0);
    // The arguments take plain pointers, so the three strings have to live until Expand has
    // returned. Init comes first to clear what the previous expansion set.
    args_->action = shortDate.c_str();
    args_->body = longDate.c_str();
    args_->displayFormat = time.c_str();
    Expand(&script, u"IntlDateFormats");
    std::u16string negative, positive, negativeEscaped, positiveEscaped;
    // The settings are read with fallbacks: a dollar sign, two digits and the formats numbered
    // zero when the profile has no entry.
    IntlCurrencyFormats(shProfileInt(u"intl", u"iNegCurr", 0), shProfileInt(u"intl", u"iCurrency", 0),
                        shProfileString(u"intl", u"sCurrency", u"$"), shProfileInt(u"intl", u"iCurrDigits", 2),
                        &negative, &positive);
    EscapeScriptString(&negativeEscaped, negative);
    EscapeScriptString(&positiveEscaped, positive);
    const std::u16string decimal = intl(u"sDecimal", u".");
    const std::u16string thousand = intl(u"sThousand", u",");
    args_->Init(-1, -1, nullptr, 0);
    args_->action = positiveEscaped.c_str();
    args_->body = negativeEscaped.c_str();
    args_->displayFormat = decimal.c_str();
    args_->editFormat = thousand.c_str();
    Expand(&script, u"IntlNumberFormats");

    TableData* table = instance_->tableData;
    // Columns count from 1 to the slot count, as in the row statements, so the values there match
    // the columns declared here.
    if (s->inputForm && table != nullptr)
        for (int c = 1; c < table->slotCount; ++c) clientModel_.WriteColumnCreation(&script, c);

    const WebOutputNames& file = s->files[int(WebSideFile::ControlScript)];
    const std::u16string path = Path16(file.path);
    // Linking to a file takes both a URL and a path; with one missing, the script stays in the
    // page.
    const bool toFile = !file.url.empty() && !path.empty();
    // The control script is rewritten on the first run or with new styles. On other runs the page
    // still links to the file, which is expected from an earlier run.
    const bool writeFile = toFile && (s->firstGeneration || s->regenerateStyles);
    if (xml) {
        w->ScriptBeginText(u"text/javascript", toFile ? file.url.c_str() : nullptr, nullptr);
        w->ScriptEndText(script.c_str(), toFile ? path.c_str() : nullptr, writeFile);
    } else {
        w->ScriptBegin(u"text/javascript", toFile ? file.url.c_str() : nullptr, nullptr);
        w->ScriptEnd(script.c_str(), toFile ? path.c_str() : nullptr, writeFile);
    }
    // Records whether the file was written in this run, not whether the page links to it.
    sideFiles_.controlScript = writeFile;
}

void LXXHTMLRenderer::WriteRowFocusIndicator() {
    LXXHTML10* w = Writer();
    const std::u16string control = settings_->objectName;
    // Kind 1 is a frame made of four hidden elements, one dotted border each, told apart by the
    // side at the end of the id. They have no size here. The other kinds use one hidden picture.
    if (instance_->focusIndicatorKind == 1) {
        static const struct {
            const char16_t* side;
            const char16_t* border;
        } kSides[] = {{u"left", u"LEFT"}, {u"top", u"TOP"}, {u"right", u"RIGHT"}, {u"bottom", u"BOTTOM"}};
        for (const auto& k : kSides) {
            const std::u16string attrs =
                std::u16string(u"style=\"POSITION:absolute; WIDTH:0px; HEIGHT:0px; BACKGROUND-COLOR:transparent; "
                               u"BORDER-") +
                k.border + u":1px dotted; OVERFLOW: hidden; VISIBILITY: hidden;\"";
            const std::u16string id = control + u"_rowfocusindicator_" + k.side;
            w->DivBegin(nullptr, attrs.c_str(), nullptr, nullptr, id.c_str());
            w->DivEnd();
        }
        return;
    }
    const std::u16string id = control + u"_rowfocusindicator";
    // The id holds the object name, which comes from the report, so it is quoted as an attribute
    // value before it is joined to the text.
    const std::u16string attrs =
        u"id=" + XhtmlQuoted(id) + u" style=\"POSITION:absolute; LEFT:0px; TOP:0px; VISIBILITY: hidden;\"";
    w->Image(nullptr, instance_->focusIndicatorPicture, u"Focus", -1, -1, attrs.c_str(), nullptr);
}

// Ends the rows script. BeginRow has gathered the row statements in rowsScript_; the state,
// control info, context and completion calls are added after them, so this must run once the last
// row is done.
void LXXHTMLRenderer::WriteControlCompletion() {
    LXXHTML10* w = Writer();
    LXXHTMLGenArgs* s = settings_;
    const bool xml = XmlMode();
    const std::u16string id = std::u16string(s->objectName) + u"_rowscript";
    const WebOutputNames& file = s->files[int(WebSideFile::RowsScript)];
    const std::u16string path = Path16(file.path);
    // Inline XML data keeps this script in the page as well, even when a file could be written.
    const bool toFile = !s->xmlInline && !file.url.empty() && !path.empty();
    TableData* table = instance_->tableData;
    std::u16string sort;
    if (char16_t* answer = DescribeInstance(instance_, u"lorvantine.table.sort")) {
        // "?" and "!" answer a report without a sort: the page has none to post.
        const std::u16string_view text(answer);
        if (text != u"?" && text != u"!") EscapeScriptString(&sort, answer);
        // The answer comes from the instance's pool and goes back to it; sort already has its
        // escaped copy.
        shPoolFree(instance_->pool, answer);
    }
    char16_t highlight[64] = {};
    w->FormatColor(GetSysColor(COLOR_HIGHLIGHT), highlight);
    // Posting back is the default. An XML page with paging method 1 uses callbacks, unless its
    // styles are made anew without a callback refresh; method 2 pages in the client. An HTML page
    // uses callbacks by its own paging method or when rendered that way.
    const char16_t* paging = u"LX_PAGING_POSTBACK";
    if (xml) {
        if (s->xmlPagingMethod == 1 && (!s->regenerateStyles || s->callbackStyleRefresh))
            paging = u"LX_PAGING_CALLBACK";
        else if (s->xmlPagingMethod == 2)
            paging = u"LX_PAGING_XMLCLIENTSIDE";
    } else if (s->pagingMethod == 1 || s->pageCallbackRendering) {
        paging = u"LX_PAGING_CALLBACK";
    }
    LXHTMLTemplateArgs& a = *args_;
    a.Init(-1, -1, nullptr, 0);
    // The template row kept for client paging is not data, so it is taken off the count the client
    // gets.
    a.numbers[0] = RowCount() - (ClientPagingOutsideDataPass() ? 1 : 0);
    a.numbers[1] = table != nullptr ? GetRowCount(table, bufferDelete) : 0;
    a.numbers[2] = table != nullptr ? GetRowCount(table, bufferFilter) : 0;
    a.numbers[3] = ModifiedRowCount(instance_);
    a.numbers[4] = instance_->rowsPerDetail;
    a.action = sort.c_str();
    a.body = u"true";
    a.flags[0] = s->fourGLWeb;
    a.flags[1] = FocusIndicatorApplies();
    a.text = highlight;
    a.displayFormat = paging;
    Expand(&rowsScript_, u"ControlState");
    a.Init(-1, -1, nullptr, 0);
    a.numbers[0] = xml ? 2 : 1;
    Expand(&rowsScript_, u"ControlInfo");
    if (FocusIndicatorApplies()) {
        a.Init(-1, -1, nullptr, 0);
        a.numbers[0] = instance_->focusIndicatorX;
        a.numbers[1] = instance_->focusIndicatorY;
        a.flags[0] = instance_->focusIndicatorKind == 1;
        Expand(&rowsScript_, u"RowFocusIndicator");
    }
    std::u16string context, escaped;
    WriteContext(&context);
    // The context becomes a string literal in the script, so it is escaped as a whole.
    EscapeScriptString(&escaped, context);
    a.Init(-1, -1, nullptr, 0);
    a.action = escaped.c_str();
    Expand(&rowsScript_, u"AssignContext");
    if (!s->fourGLWeb) {
        a.Init(-1, -1, nullptr, 0);
        // A page without a master object passes an empty name, not null.
        const std::u16string parent = s->masterObjectName != nullptr ? s->masterObjectName : u"";
        a.action = parent.c_str();
        Expand(&rowsScript_, Nested() ? u"NestedFormFieldAssign" : u"FormFieldAssign");
    }
    a.Init(-1, -1, nullptr, 0);
    a.numbers[0] = firstRow_;
    a.numbers[1] = endRow_;
    if (s->xmlPagingMethod == 2) {
        const int64_t across = std::max<int32_t>(1, instance_->rowsPerDetail);
        // Client paging needs the end of a full page even where the rows run out. With first row
        // 0, page size 10, 2 across and an end row of 7 the client gets 20. The 64-bit product
        // avoids overflow.
        a.numbers[1] = int32_t(std::max<int64_t>(endRow_, int64_t(firstRow_) + int64_t(s->pageSize) * across));
    }
    Expand(&rowsScript_, u"ControlCompletion");
    // Nothing is written to the page, but rowsScript_ is complete by now: EndDocument puts it into
    // the callback answer.
    if (xml && s->omitControlScript) return;
    const bool writeFile = toFile;
    if (xml) {
        w->ScriptBeginText(u"text/javascript", toFile ? file.url.c_str() : nullptr, id.c_str());
        w->ScriptEndText(rowsScript_.c_str(), toFile ? path.c_str() : nullptr, writeFile);
    } else {
        w->ScriptBegin(u"text/javascript", toFile ? file.url.c_str() : nullptr, id.c_str());
        w->ScriptEnd(rowsScript_.c_str(), toFile ? path.c_str() : nullptr, writeFile);
    }
    sideFiles_.rowsScript = writeFile;
}

// ---- The end of the page ------------------------------------------------------

bool LXXHTMLRenderer::WriteStyleFiles(LXXHTML10* w, const WebOutputNames& first, const WebOutputNames& second,
                                      bool* split) {
    *split = false;
    // Writes the rules through the style sheet writer piece by piece instead of joining them into
    // one text first. A non-zero cut means that the rules went over into the second file, which
    // then needs a link of its own.
    LXCSSWriter writer(instance_);
    int32_t cut = 0;
    const std::u16string firstPath = Path16(first.path), secondPath = Path16(second.path);
    // The position rules go from the writer's text to the files.
    const LXXHTML10::RulesText rules = w->StyleRules();
    if (writer.WriteEmitted(rules.Size(), [&](const LXCSSWriter::PieceSink& sink) { return rules.Emit(sink); },
                            firstPath.c_str(), secondPath.empty() ? nullptr : secondPath.c_str(), &cut) < 0) {
        // When the writer gave no code of its own, the general one for an unwritable file is
        // reported. The page goes on without a new style sheet.
        w->ReportError(unsigned(writer.errorCode != 0 ? writer.errorCode : kCssCannotWrite));
        return false;
    }
    *split = cut != 0;
    return true;
}

void LXXHTMLRenderer::EndDocument(shTextBuffer* out) {
    LXXHTML10* w = Writer();
    if (w == nullptr || settings_ == nullptr) return;
    LXXHTMLGenArgs* s = settings_;
    const bool xml = XmlMode();
    const bool embedded = Embedded();
    const bool nested = Nested();
    // A data pass repeats an earlier run's stamp under client paging: only the data is wanted, so
    // scripts, transformation and page are left out.
    const bool dataPass = s->reuseStamp != 0 && s->xmlPagingMethod == 2;
    if (!s->fourGLWeb && !nested) w->FormEnd();
    // True for a later page of an XML callback run whose styles still stand. The answer is then
    // the data document and not a page.
    const bool continuing = s->xmlPagingMethod == 1 && !s->firstGeneration && !s->regenerateStyles;
    if (!embedded) {
        if (s->clientCallbackable && !xml && !nested) w->DivEnd();
        // Comes before the style sheet step and before Assemble, as the script element has to be
        // in the page by then.
        if (s->generateJavaScript && !dataPass) WriteControlCompletion();

        // Style sheets.
        const bool styles = (s->firstGeneration || s->regenerateStyles) && !nested && !ClientPagingOutsideDataPass();
        const WebOutputNames& css = s->files[int(WebSideFile::StyleSheet)];
        const WebOutputNames& css2 = s->files[int(WebSideFile::SecondStyleSheet)];
        bool second = false;
        // split stays false unless the files were written, so a second link appears only for a
        // second file made in this run.
        if (styles && !css.path.empty() && w->HasStyleDocument())
            sideFiles_.styleSheet = WriteStyleFiles(w, css, css2, &second);
        // An XML page's links stand in its text section, outside what the
        // transformation makes: the page holds each once.
        if (second)
            w->StyleSheetLink(css2.url.c_str(), (std::u16string(s->objectName) + u"_stylesheet1").c_str(), !xml);
        // The link is written even when the file is not made anew, so that the page finds the one
        // from an earlier run.
        if (!nested && !css.url.empty())
            w->StyleSheetLink(css.url.c_str(), (std::u16string(s->objectName) + u"_stylesheet").c_str(), !xml);

    }
    if (!embedded && xml) {
        // The XSLT style sheet and the XML data from the page tree.
        const bool writeStyles = (s->firstGeneration || s->regenerateStyles) && !ClientPagingOutsideDataPass();
        const bool transform = !continuing && !dataPass;
        XsltPageFiles files;
        // An empty path tells the step to write no style sheet file.
        if (writeStyles) files.stylesheetPath = Path16(s->files[int(WebSideFile::Xslt)].path);
        // Without a transformation the page cannot load a data file, so the data is taken as text
        // for the answer, whatever the setting says.
        const bool inlineData = s->xmlInline != 0 || !transform;
        files.inlineData = inlineData;
        if (!inlineData) files.dataPath = Path16(s->files[int(WebSideFile::XmlData)].path);
        std::u16string dataText;
        // Stays failed when the walk has failed or its settings no longer fit, so that nothing
        // below counts the files as written.
        int32_t result = xsFail;
        if (pageWalk_ == nullptr) {
            result = RunXsltStep(XsltSettingsOf(instance_, *s), w->PageDocument()->Root(), files,
                                 inlineData ? &dataText : nullptr);
        } else if (!pageWalkFailed_ && pageWalk_->Settings() == XsltSettingsOf(instance_, *s)) {
            // Finishes the walk begun while the bands were written. That is right only if the
            // settings are still those it started with, hence the comparison above.
            result = RunXsltStep(*pageWalk_, w->PageDocument()->Root(), files, inlineData ? &dataText : nullptr);
        } else if (!pageWalkFailed_) {
            pageWalk_->ReportFailure(136);
        }
        // Dropped here in each case, before the outcome is used, as nothing later needs the walk.
        pageWalk_.reset();
        const bool ok = result >= 0;
        if (ok) {
            sideFiles_.xslt = writeStyles && !files.stylesheetPath.empty();
            sideFiles_.xmlData = !inlineData && !files.dataPath.empty();
            sideFiles_.inlineData = inlineData && transform;
            sideFiles_.xmlText = dataText;
        }
        if (ok && transform && !s->hostTransforms) {
            const XhtmlTransforms& t = s->transforms;
            // The order of the tests decides: Mozilla comes first and has an inline form, the
            // older MSXML is next and has none, and the newer one takes the rest in two forms.
            const char16_t* section = t.transformMozilla
                                          ? (s->xmlInline ? u"TransformInlineMozilla" : u"TransformMozilla")
                                      : t.transformMsxml25 ? u"TransformMSXML25"
                                      : s->xmlInline       ? u"TransformInlineMSXML40"
                                                           : u"TransformMSXML40";
            std::u16string escaped;
            if (s->xmlInline) EscapeScriptString(&escaped, dataText);
            args_->Init(-1, -1, nullptr, 0);
            args_->action = s->files[int(WebSideFile::Xslt)].url.c_str();
            // The body is either the data itself as an escaped string or the URL of the data file;
            // the section chosen above has to match.
            args_->body = s->xmlInline ? escaped.c_str() : s->files[int(WebSideFile::XmlData)].url.c_str();
            w->ExpandSection(std::u16string_view(library_), section, args_.get(), nullptr);
            sideFiles_.transform = section;
        } else if (s->xmlPagingMethod == 1 && out != nullptr && !(ok && transform)) {
            // A callback answer: the data document carries the rows script
            // in its root element.
            if (!ok) {
                // The step failed, so it is run again for the data alone, with no file paths, to
                // have a document that can carry the script.
                XsltPageFiles text;
                text.inlineData = true;
                RunXsltStep(XsltSettingsOf(instance_, *s), w->PageDocument()->Root(), text, &dataText);
            }
            // The last opening bracket belongs to the root's end tag. The answer is cut there and
            // the script put in before it; if there is no bracket, the script goes out alone.
            const size_t at = dataText.rfind(u'<');
            std::u16string script = rowsScript_;
            // A "]]>" in the script would end the CDATA section early, so it is split over two
            // sections: "]]" ends the first and ">" starts the next. The search goes on 12
            // characters later, past the "]]>" just put in, which would otherwise be found again.
            for (size_t p = script.find(u"]]>"); p != std::u16string::npos; p = script.find(u"]]>", p + 12))
                script.replace(p, 3, u"]]]]><![CDATA[>");
            shTextBufferAppend(out, std::u16string_view(dataText).substr(0, at == std::u16string::npos ? 0 : at));
            shTextBufferAppend(out, u"<![CDATA[" + script + u"]]>");
            if (at != std::u16string::npos) shTextBufferAppend(out, std::u16string_view(dataText).substr(at));
        }
    }
    if (out == nullptr) return;
    // A callback page and a data pass answer with data, so no page is put together for them and
    // the calendar and tail below are left out.
    const bool skipPage = xml && (continuing || dataPass);
    // In XML mode the page is its text section (scripts, forms, links and
    // the transformation); the page tree went into the style sheet and data.
    if (!skipPage && !nested) w->Assemble(out, xml && !embedded);
    if (!embedded && !skipPage && s->inputForm && s->generateJavaScript) {
        // Both conditions are needed: a control asked for the calendar, and the date section was
        // written or, under callback rendering, marked as written.
        if (calendarNeeded_ && writtenSections_.count(u"DatetimeManagement") != 0) w->CalendarFrame(out);
        shTextBufferAppend(out, pageTail_);
    }
}
