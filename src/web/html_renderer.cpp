// The HTML renderer's frame: page, forms, paging, page scripts, names and
// the posted context.
#include "web/html_renderer.h"
#include "web/object_presentation.h"
#include "web/html_stylesheet_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/instance.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/changed_rows.h"
#include "data/modified_rows.h"
#include "data/row_select.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/describe_entry.h"
#include "definition/group.h"
#include "definition/html_link.h"
#include "objects/gob.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/format_compile.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/textbuffer.h"
#include "platform/win/sysmetrics.h"
#include "web/client_library.h"
#include "web/html32_writer.h"
#include "web/html_escape.h"
#include "web/html_gen_args.h"
#include "web/page_context.h"
#include "web/web_names.h"
#include "web/web_eval.h"

namespace {

// Going through unsigned char keeps a byte above 127 from being sign-extended into a wrong 16-bit
// character where char is signed.
std::u16string Ascii(const char* text) {
    std::u16string out;
    for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

// The result is cut at 95 characters by the fixed buffer, so this suits numbers and other short
// patterns. The arguments must match the format, as for printf.
template <typename... Args>
std::u16string Format(const char* format, Args... args) {
    char text[96];
    std::snprintf(text, sizeof text, format, args...);
    return Ascii(text);
}

std::u16string Number(long value) { return Format("%ld", value); }

// The built-in client script library (the template of id 400), in place.
std::u16string_view LoadTemplate(int id) { return id == 400 ? ClientScriptLibrary() : std::u16string_view(); }

}  // namespace

// The patterns are read into locals and escaped from there, so the results can be put between the
// quotes of a script string as they are. Earlier contents of the three outputs are dropped.
void PageDatePatterns(std::u16string* shortDate, std::u16string* longDate, std::u16string* time) {
    std::u16string patterns[3];
    shFormatDatePatterns(&patterns[0], &patterns[1], &patterns[2]);
    for (std::u16string* out : {shortDate, longDate, time}) out->clear();
    EscapeScriptString(shortDate, patterns[0]);
    EscapeScriptString(longDate, patterns[1]);
    EscapeScriptString(time, patterns[2]);
}

// Builds one number pattern and places the symbol and sign around it by the two codes. With both
// codes 0, symbol "$" and 2 digits, the positive format is "$#,##0.00" and the negative one
// "($#,##0.00)". A code outside its table falls back to entry 0.
void IntlCurrencyFormats(int32_t negative, int32_t positive, std::u16string_view symbol, int32_t digits,
                         std::u16string* negativeFormat, std::u16string* positiveFormat) {
    std::u16string n = u"#,##0";
    // The cap of 30 bounds the zeros when the setting holds a huge number; 0 or less leaves out
    // the decimal point too.
    if (digits > 0) n += u"." + std::u16string(static_cast<size_t>(std::min(digits, 30)), u'0');
    const std::u16string s(symbol);
    if (positive < 0 || positive > 3) positive = 0;
    if (negative < 0 || negative > 7) negative = 0;
    const std::u16string positives[] = {s + n, n + s, s + u" " + n, n + u" " + s};
    const std::u16string negatives[] = {u"(" + s + n + u")", u"-" + s + n, s + u"-" + n, s + n + u"-",
                                        u"(" + n + s + u")", u"-" + n + s, n + u"-" + s, n + s + u"-"};
    *positiveFormat = positives[positive];
    *negativeFormat = negatives[negative];
}

// The settings may be null: the renderer then starts under the name "Default", and Attach creates
// settings from the instance and renames the data form.
LXHTMLRenderer::LXHTMLRenderer(LXHTMLGenArgs* settings)
    : settings_(settings), args_(std::make_unique<LXHTMLTemplateArgs>(settings)), library_(LoadTemplate(400)) {
    const char16_t* name = settings != nullptr && settings->objectName != nullptr ? settings->objectName : u"Default";
    dataFormName_ = std::u16string(name) + u"_dataForm";
}

// The renderer owns its settings, both those handed to the constructor and those made by Attach,
// so a caller must not delete them as well.
LXHTMLRenderer::~LXHTMLRenderer() { delete settings_; }

LXHTML32* LXHTMLRenderer::Writer() const { return settings_ != nullptr ? settings_->writer : nullptr; }

bool LXHTMLRenderer::WebControlMode() const { return settings_ != nullptr && settings_->htmlLX != 0; }
bool LXHTMLRenderer::ClientScript() const { return settings_ != nullptr && settings_->generateJavaScript != 0; }

// The state script, the indicator's own script section and its HTML elements all ask this one
// question, so that the client is not told of an indicator the page leaves out. Print preview
// shows none.
bool LXHTMLRenderer::FocusIndicatorApplies() const {
    return settings_ != nullptr && settings_->rowFocusIndicator != 0 && instance_ != nullptr &&
           !instance_->Flag2(lxFlag2PrintPreview) && instance_->focusIndicatorKind != 0;
}

// Has to run before a document is begun, since the page script and the row script use the instance
// without testing it.
void LXHTMLRenderer::Attach(LXInstance* instance) {
    instance_ = instance;
    if (settings_ == nullptr) {
        settings_ = new LXHTMLGenArgs(instance);
        // The template arguments were built on a null settings pointer and must be given the new
        // one before a section is expanded.
        args_->SetSettings(settings_);
        dataFormName_ = std::u16string(settings_->objectName) + u"_dataForm";
    }
    clientModel_.Bind(instance, settings_);
    LXHTML32* w = Writer();
    if (w == nullptr) return;
    // One pixel of the report's own resolution in the writer's units.
    w->EndFineUnits();
    // One pixel is turned into report units with fine units off and back into pixels with them on,
    // which gives its size on the fine scale. Swapping the steps would measure both ways on the
    // same scale. The writer is left in fine units.
    const int32_t units = PixelsToUnitsX(instance, 1);
    ownResolutionY_ = instance->screenPixelsPerInchY;
    w->BeginFineUnits();
    pixelUnit_ = UnitsToPixelsX(instance, units);
}

// Gives the rows to write as a half-open range, first included and end not, with the step between
// details. It also keeps the range for the posted context and the completion script, so it has to
// run before BeginDocument, which already writes the context.
void LXHTMLRenderer::GetRowRange(int32_t* first, int32_t* end, int32_t* step) {
    const int32_t rows =
        instance_ != nullptr && instance_->tableData != nullptr ? GetRowCount(instance_->tableData, bufferPrimary) : 0;
    *step = instance_ != nullptr && instance_->rowsPerDetail > 0 ? instance_->rowsPerDetail : 1;
    *first = 0;
    *end = rows;
    // A page holds pageSize details, not rows: from row 20 with a step of 2 and a page size of 10,
    // the end is 40, or 25 if the table has only 25 rows. The sum is made in 64 bits so that a
    // large page size cannot overflow before it is cut to the row count.
    if (settings_ != nullptr && WebControlMode() && settings_->pageSize > 0) {
        *first = std::max(settings_->firstRowOnPage, 0);
        *end = static_cast<int32_t>(std::min<int64_t>(int64_t(*first) + int64_t(*step) * settings_->pageSize, rows));
    } else if (settings_ != nullptr && settings_->inputForm && settings_->firstRowOverride != -1) {
        *first = settings_->firstRowOverride;
        *end = settings_->lastRowOverride == -1 ? rows : settings_->lastRowOverride;
    }
    firstRow_ = *first;
    endRow_ = *end;
}

// The section is filled from whatever args_ holds at that moment, so callers set their values
// first.
void LXHTMLRenderer::Expand(const char16_t* section) {
    if (LXHTML32* w = Writer()) w->ExpandSection(library_, section, args_.get(), nullptr);
}

// Opens the page from the outside in: the callback's DIV, the scripts and the focus indicator,
// then the data form. EndDocument closes form and DIV under the same conditions, so a change to a
// condition here must be made there too. Outside web control mode only a form for a given action
// URL is opened.
void LXHTMLRenderer::BeginDocument() {
    LXHTML32* w = Writer();
    if (w == nullptr) return;
    if (!WebControlMode()) {
        if (settings_->actionURL != nullptr && settings_->actionURL[0] != 0)
            w->FormBegin(nullptr, u"POST", settings_->actionURL, nullptr);
        return;
    }
    // No row is current yet; BeginRow sets the real one.
    currentRow_ = -1;
    clientModel_.BeginPage();
    if (settings_->clientCallbackable) {
        std::u16string div = u"<DIV ID=\"";
        EscapeHtmlText(&div, settings_->objectName, false, false);
        div += u"\" >\r\n";
        w->AddToPrefix(div.c_str(), true);
    }
    if (ClientScript()) {
        WritePageScript();
        if (FocusIndicatorApplies()) WriteRowFocusIndicator();
    }
    // The data form only holds the input fields, and its handler stops the browser from submitting
    // it. Posting has its own form, named with "_submitForm", which the page script writes. With
    // fourGLWeb neither is written.
    if (!settings_->fourGLWeb) w->FormBegin(dataFormName_.c_str(), u"", u"", u" onSubmit=\"{return false;}\"");
}

void LXHTMLRenderer::EndDocument(shTextBuffer* out) {
    LXHTML32* w = Writer();
    if (w == nullptr) return;
    if (WebControlMode()) {
        if (!settings_->fourGLWeb) w->FormEnd();
        if (settings_->clientCallbackable) w->AddToSuffix(u"</DIV>\r\n", false);
        if (ClientScript()) WriteControlCompletion();
    } else if (settings_->actionURL != nullptr && settings_->actionURL[0] != 0) {
        w->FormEnd();
    }
    // Assembling comes last, when the closing tags and the completion script have reached the
    // writer. Without an output buffer the page simply stays in the writer.
    if (out != nullptr) w->Assemble(out);
}

// Sets the row that GetObjectName puts into the names of detail objects, so it must be called
// before a row's objects are named. In web control mode it also writes the row's script, except
// for page sections.
void LXHTMLRenderer::BeginRow(int32_t row, int pageSection) {
    const int32_t rows =
        instance_ != nullptr && instance_->tableData != nullptr ? GetRowCount(instance_->tableData, bufferPrimary) : 0;
    // Row 0 of an empty table is no real row and is kept as -1, while row 0 of a filled table
    // stays 0.
    currentRow_ = row == 0 && rows == 0 ? -1 : row;
    pageSection_ = pageSection;
    LXHTML32* w = Writer();
    if (pageSection != 0 || !WebControlMode() || w == nullptr) return;
    std::u16string text;
    const bool slave = settings_->shareDataRendering && settings_->shareDataRenderingAsSlave;
    // A slave in shared rendering does not create rows of its own; the page script writes the
    // "ShareData" section for it instead. In query mode that section is left out, so here the
    // slave creates its rows after all.
    if (settings_->inputForm && (instance_->Flag2(lxFlag2QueryMode) || !slave)) WriteRowCreation(&text, row);
    if (settings_->clientScriptable) WriteRowInfo(&text, row, !text.empty());
    // A row with nothing to say gets no empty script block.
    if (text.empty()) return;
    w->ScriptBegin(u"JavaScript", nullptr);
    w->WriteScript(text.c_str());
    w->ScriptEnd();
}

// Writes, in this order, the user and common scripts, the form used for posting, the control's
// state, the context, the regional formats and the columns. Called by BeginDocument once the
// writer and the web control mode are known to be there.
void LXHTMLRenderer::WritePageScript() {
    LXHTML32* w = Writer();
    LXHTMLGenArgs* s = settings_;
    const std::u16string control = s->objectName;
    // A callback's answer carries only state and context, without the classes, the submit form or
    // the column scripts.
    if (s->pageCallbackRendering) {
        WritePageState(u"LX_PAGING_CALLBACK");
        return;
    }
    s->WriteJSInclude(WebScriptFile::User, 0);
    // The common classes come from their script file when one is configured.
    if (s->WriteJSInclude(WebScriptFile::Common, 0) == kNoScriptName) {
        w->ScriptBegin(u"JavaScript", nullptr);
        args_->Init(-1, -1, nullptr, 0);
        Expand(u"CommonClassHeader");
        Expand(u"CommonClass");
        w->ScriptEnd();
    }

    if (!s->fourGLWeb) {
        std::u16string action;
        if (s->selfLink != nullptr && s->selfLink->link != nullptr) {
            const char16_t* link = EvalWebText(instance_, s->selfLink->link);
            if (link != nullptr) action = link;
        }
        // The form is written even when there is no link or its expression gives nothing. The
        // message then stands in the action, where the missing link is easy to see in the page's
        // source.
        if (action.empty()) action = u"****** ERROR NO SELF LINK SPECIFIED! ******";
        w->FormBegin((control + u"_submitForm").c_str(), u"POST", action.c_str(), nullptr);
        if (s->selfLink != nullptr) {
            for (int16_t i = 0; i < s->selfLink->argCount; ++i) {
                const HtmlLinkArgument& a = s->selfLink->args[i];
                const char16_t* value = EvalWebText(instance_, a.value);
                // A null result is sent as an empty value, so the argument still arrives under its
                // name.
                const std::u16string kept = value != nullptr ? value : u"";
                w->InputHidden(a.name, kept.c_str(), nullptr, nullptr, s->encodeSelfLinkArgs != 0, nullptr);
                w->NewLine();
            }
        }
        // Both fields start with neutral values, "none" and empty. The real context is handed to
        // the client further down, in the "AssignContext" section.
        w->InputHidden((control + u"_action").c_str(), u"none", nullptr, nullptr, true, nullptr);
        w->NewLine();
        w->InputHidden((control + u"_context").c_str(), u"", nullptr, nullptr, true, nullptr);
        w->NewLine();
        w->FormEnd();
    }

    w->ScriptBegin(u"JavaScript", nullptr);
    // With a null argument the state goes into the script block opened just above, and the context
    // is left to this method.
    WritePageState(nullptr);
    LXHTMLTemplateArgs& a = *args_;
    TableData* table = instance_->tableData;
    const bool queryMode = instance_->Flag2(lxFlag2QueryMode);
    a.Init(-1, -1, nullptr, 0);
    a.numbers[0] = 0;
    Expand(u"ControlInfo");
    if (!queryMode && s->shareDataRendering && s->shareDataRenderingAsSlave) Expand(u"ShareData");
    if (s->queryModeRendering && queryMode) {
        Expand(u"QueryModeOn");
        if (instance_->querySort) Expand(u"QuerySortOn");
    }
    if (FocusIndicatorApplies()) {
        a.numbers[0] = instance_->focusIndicatorX;
        a.numbers[1] = instance_->focusIndicatorY;
        a.flags[0] = instance_->focusIndicatorKind == 1;
        Expand(u"RowFocusIndicator");
    }
    // args_ is given bare pointers to characters, so this string and the ones below must stay
    // alive until their section has been expanded.
    std::u16string escaped = EscapedContext();
    a.Init(-1, -1, nullptr, 0);
    a.action = escaped.c_str();
    Expand(u"AssignContext");

    // The regional formats, read each time the page is written. They go
    // into string literals of the page, so they are escaped for one.
    auto intl = [](const char16_t* key, const char16_t* absent) {
        std::u16string out;
        EscapeScriptString(&out, shProfileString(u"intl", key, absent));
        return out;
    };
    std::u16string shortDate, longDate, time;
    PageDatePatterns(&shortDate, &longDate, &time);
    a.Init(-1, -1, nullptr, 0);
    a.action = shortDate.c_str();
    a.body = longDate.c_str();
    a.displayFormat = time.c_str();
    Expand(u"IntlDateFormats");

    std::u16string negative, positive, negativeEscaped, positiveEscaped;
    // Without regional settings the defaults give "$#,##0.00" and "($#,##0.00)".
    IntlCurrencyFormats(shProfileInt(u"intl", u"iNegCurr", 0), shProfileInt(u"intl", u"iCurrency", 0),
                        shProfileString(u"intl", u"sCurrency", u"$"), shProfileInt(u"intl", u"iCurrDigits", 2),
                        &negative, &positive);
    // The whole format is escaped, not just its digits, because the currency symbol comes from the
    // settings and may hold a character that would end the script string.
    EscapeScriptString(&negativeEscaped, negative);
    EscapeScriptString(&positiveEscaped, positive);
    const std::u16string decimal = intl(u"sDecimal", u".");
    const std::u16string thousand = intl(u"sThousand", u",");
    a.Init(-1, -1, nullptr, 0);
    a.action = positiveEscaped.c_str();
    a.body = negativeEscaped.c_str();
    a.displayFormat = decimal.c_str();
    a.editFormat = thousand.c_str();
    Expand(u"IntlNumberFormats");
    w->ScriptEnd();

    if (s->inputForm && table != nullptr) {
        w->ScriptBegin(u"JavaScript", nullptr);
        // Slots are counted from 1; slot 0 gets no column script.
        for (int c = 1; c < table->slotCount; ++c) WriteColumnCreation(c);
        w->ScriptEnd();
    }
}

// The context is built in full before it is escaped, because the escaping is for the script string
// around it and is no part of the context format.
std::u16string LXHTMLRenderer::EscapedContext() {
    std::u16string context, escaped;
    WriteContext(&context);
    EscapeScriptString(&escaped, context);
    return escaped;
}

// The page's state for the client: "ControlState" with the buffers' counts,
// the sort and the paging kind. A client callback's page writes it (and the
// context) as its only script block; paging is then the callback's.
void LXHTMLRenderer::WritePageState(const char16_t* callbackPaging) {
    LXHTML32* w = Writer();
    LXHTMLGenArgs* s = settings_;
    TableData* table = instance_->tableData;
    std::u16string sort;
    if (char16_t* answer = DescribeInstance(instance_, u"lorvantine.table.sort")) {
        // "?" and "!" answer a report without a sort: the page has none to post.
        const std::u16string_view text(answer);
        if (text != u"?" && text != u"!") EscapeScriptString(&sort, answer);
        // The answer belongs to the instance's pool and is freed here, after its text has been
        // copied into sort. A null answer leaves sort empty.
        shPoolFree(instance_->pool, answer);
    }
    // The highlight colour is that of the machine writing the page, not of the user's browser.
    w->FormatColor(GetSysColor(COLOR_HIGHLIGHT), highlight_);
    if (callbackPaging != nullptr) w->ScriptBegin(u"JavaScript", nullptr);
    LXHTMLTemplateArgs& a = *args_;
    a.Init(-1, -1, nullptr, 0);
    // An instance without table data reports 0 for its three buffers.
    a.numbers[0] = table != nullptr ? GetRowCount(table, bufferPrimary) : 0;
    a.numbers[1] = table != nullptr ? GetRowCount(table, bufferDelete) : 0;
    a.numbers[2] = table != nullptr ? GetRowCount(table, bufferFilter) : 0;
    a.numbers[3] = ModifiedRowCount(instance_);
    a.numbers[4] = instance_->rowsPerDetail;
    a.action = sort.c_str();
    a.body = s->html40 ? u"true" : u"false";
    a.flags[0] = s->fourGLWeb;
    a.displayFormat = callbackPaging != nullptr ? callbackPaging : u"LX_PAGING_POSTBACK";
    a.flags[1] = FocusIndicatorApplies();
    a.text = highlight_;
    // Only a full page creates the control; a callback merely brings new state for it.
    if (callbackPaging == nullptr) Expand(u"ControlCreation");
    Expand(u"ControlState");
    // The block belongs to the caller here and stays open for the sections that follow.
    if (callbackPaging == nullptr) return;
    std::u16string escaped = EscapedContext();
    a.Init(-1, -1, nullptr, 0);
    a.action = escaped.c_str();
    Expand(u"AssignContext");
    w->ScriptEnd();
}

// Kind 1 is a frame of four hidden, dotted DIVs, one for each side, with ids such as
// "Default_rowfocusindicator_left". Another kind is a single hidden picture whose id has no side.
// They start with no size or place of their own, so changing an id here would part them from a
// client script that looks them up.
void LXHTMLRenderer::WriteRowFocusIndicator() {
    LXHTML32* w = Writer();
    if (!WebControlMode() || !settings_->html40 || !ClientScript() || !FocusIndicatorApplies()) return;
    const std::u16string control = settings_->objectName;
    if (instance_->focusIndicatorKind == 1) {
        static const struct {
            const char16_t* side;
            const char16_t* border;
        } kSides[] = {{u"left", u"LEFT"}, {u"top", u"TOP"}, {u"right", u"RIGHT"}, {u"bottom", u"BOTTOM"}};
        for (const auto& k : kSides) {
            const std::u16string attrs =
                std::u16string(u" style=\"POSITION:absolute; WIDTH:0px; HEIGHT:0px; BACKGROUND-COLOR:transparent; "
                               u"BORDER-") +
                k.border + u":1px dotted; OVERFLOW: hidden; VISIBILITY: hidden;\"";
            const std::u16string id = control + u"_rowfocusindicator_" + k.side;
            w->DivBegin(attrs.c_str(), nullptr, id.c_str());
            w->DivEnd();
        }
        return;
    }
    std::u16string attrs = u" id=\"";
    EscapeHtmlText(&attrs, control, false, false);
    attrs += u"_rowfocusindicator\" style=\"POSITION:absolute; LEFT:0px; TOP:0px; VISIBILITY: hidden;\"";
    w->Image(instance_->focusIndicatorPicture, u"Focus", -1, -1, attrs.c_str(), nullptr);
    w->NewLine();
}

void LXHTMLRenderer::WriteControlCompletion() {
    LXHTML32* w = Writer();
    // The completion script goes to the tail of the page's scripts. The earlier placement is put
    // back afterwards so that later scripts go where they did before.
    const ScriptPlacement previous = w->SetScriptPlacement(kScriptTail);
    w->ScriptBegin(u"JavaScript", nullptr);
    args_->Init(-1, -1, nullptr, 0);
    // These are the bounds kept by the last GetRowRange.
    args_->numbers[0] = firstRow_;
    args_->numbers[1] = endRow_;
    // Left out with fourGLWeb because that page has none of the forms written here.
    if (!settings_->fourGLWeb) Expand(u"FormFieldAssign");
    Expand(u"ControlCompletion");
    w->ScriptEnd();
    w->SetScriptPlacement(previous);
}

void LXHTMLRenderer::WriteAfterPage(shTextBuffer* out) {
    LXHTML32* w = Writer();
    if (!WebControlMode() || w == nullptr) return;
    if (calendarShown_ && settings_->html40 && settings_->inputForm && ClientScript()) {
        shTextBuffer frame{};
        w->CalendarFrame(&frame, settings_->objectName);
        // The calendar's frame goes ahead of what has been gathered for the end of the page. It
        // stays in afterPage_, so this method is to be called once a page.
        afterPage_.insert(0, shTextBufferView(&frame));
        shTextBufferFree(&frame);
    }
    shTextBufferAppend(out, afterPage_);
}

// Appends a hidden iframe and a hidden DIV around the child page, with ids made of control and
// column, such as "Default_city_frame" and "Default_city_ddlx". Content lower than the box shrinks
// it to the content plus 20: with a height of 200, content of 90 gives 110.
void LXHTMLRenderer::WriteDropDownFrame(std::u16string* out, const std::u16string& childPage,
                                        const std::u16string& control, const std::u16string& column, int32_t width,
                                        int32_t height, int32_t contentHeight) {
    LXHTML32* w = Writer();
    if (w == nullptr) return;
    const std::u16string id = control + u"_" + column;
    if (contentHeight > 0 && contentHeight < height) height = contentHeight + 20;
    char16_t colour[64] = u"#FFFFFF";
    if (instance_ != nullptr && (instance_->backgroundColor & 0x20000000u) == 0)
        w->FormatColor(instance_->backgroundColor, colour);
    // White stands in when the colour is formatted as an empty text; the 8 characters copied
    // include the closing zero.
    if (colour[0] == 0) std::char_traits<char16_t>::copy(colour, u"#FFFFFF", 8);
    *out += u"<iframe src=\"javascript:false;\" id=\"" + id + u"_frame\" ";
    *out += u"marginheight=\"0\" marginwidth=\"0\" noresize ";
    *out += u"frameborder=\"0\" scrolling=\"no\" ";
    *out += u"style=\"position:absolute;display:none;\">";
    *out += u"</iframe>\r\n";
    *out += u"<div id=\"" + id + u"_ddlx\" ";
    *out += u"style=\"position:absolute;display:none;width:" + FormatLength(width, 1) +
            u";height:" + FormatLength(height, 1) +
            u";z-index:32767;border:1px solid black;overflow:auto";
    *out += u";background-color:" + std::u16string(colour) + u";\" ";
    args_->Init(-1, -1, column.c_str(), 0);
    args_->text = control.c_str();
    // Expanded while the DIV's tag is still open, so this section must yield attributes; the ">"
    // comes right after it.
    ExpandInto(out, u"InputEventsDDLX");
    *out += u">\r\n<script language=\"JavaScript\">\r\n";
    ExpandInto(out, u"DropDownLXFrame");
    *out += u"\r\n</script>\r\n";
    *out += childPage;
    *out += u"</div>\r\n";
    // args_ outlives this call, but the control name belongs to the caller, so the pointer is
    // taken back.
    args_->text = nullptr;
}

// ---- Names -----------------------------------------------------------------

std::u16string LXHTMLRenderer::GetControlObjectName() const {
    const char16_t* name = settings_ != nullptr && settings_->objectName != nullptr ? settings_->objectName : u"";
    return std::u16string(name) + u"_lorvantine";
}

// Only detail objects are numbered, since they repeat with each row. In row 4 an object "price"
// becomes "price_4", and with index 2 "price_2_4". Objects of other bands keep their plain name.
std::u16string LXHTMLRenderer::GetObjectName(const GobDefinition* object, int32_t index) const {
    std::u16string room;
    std::u16string name(WebObjectName(instance_, object, &room));
    if (instance_ == nullptr || object->band != instance_->detailBand) return name;
    if (index == -1) return name + u"_" + Number(currentRow_);
    return name + u"_" + Number(index) + u"_" + Number(currentRow_);
}

// The band is found by comparing pointers with the instance's bands. Detail and group names end in
// the row, and group levels count from 1: the header of level 0 at row 12 is
// "Default_groupheader1_12". A first number of 0 leaves a header as plain "_header". A band that
// is not found gives an empty name.
std::u16string LXHTMLRenderer::GetBandName(const BandDefinition* band, int32_t row) const {
    const std::u16string c = settings_ != nullptr && settings_->objectName != nullptr ? settings_->objectName : u"";
    if (instance_ == nullptr || band == nullptr) return std::u16string();
    if (band == instance_->detailBand) return c + u"_detail_" + Number(row);
    for (const BandDefinition* h = instance_->headerBands; h != nullptr; h = h->next)
        if (h == band) return c + u"_header" + (band->headerNumber > 0 ? Number(band->headerNumber) : u"");
    if (band == instance_->footerBand) return c + u"_footer";
    if (band == instance_->summaryBand) return c + u"_summary";
    if (band == instance_->backgroundBand) return c + u"_background";
    if (band == instance_->foregroundBand) return c + u"_foreground";
    for (const GroupDefinition* g = instance_->groups; g != nullptr; g = g->next) {
        if (band == g->header) return c + u"_groupheader" + Number(g->level + 1) + u"_" + Number(row);
        if (band == g->trailer) return c + u"_grouptrailer" + Number(g->level + 1) + u"_" + Number(row);
    }
    return std::u16string();
}

// Background and foreground share kind 1 with the headers. Group bands have no test of their own
// and fall through to 4, as does a renderer without an instance.
int32_t LXHTMLRenderer::GetBandKind(const BandDefinition* band) const {
    if (instance_ == nullptr) return 4;
    if (band == instance_->detailBand) return 0;
    if (band == instance_->backgroundBand || band == instance_->foregroundBand) return 1;
    for (const BandDefinition* h = instance_->headerBands; h != nullptr; h = h->next)
        if (h == band) return 1;
    if (band == instance_->footerBand) return 2;
    if (band == instance_->summaryBand) return 3;
    return 4;
}

// ---- Posted context ---------------------------------------------------------

void LXHTMLRenderer::WriteTildeEscaped(std::u16string* out, std::u16string_view text) {
    WebContextWriter::WriteTildeEscaped(out, text);
}

// This and the methods below make a fresh context writer for each call, so nothing is carried from
// one call to the next except through the instance and settings.
void LXHTMLRenderer::WriteContextItem(std::u16string* out, int column, const void* value) {
    WebContextWriter(instance_, settings_).WriteContextItem(out, column, value);
}

void LXHTMLRenderer::WriteRowKeyValues(std::u16string* out, int buffer, int32_t row) {
    WebContextWriter(instance_, settings_).WriteRowKeyValues(out, buffer, row);
}

// The first row comes from the last GetRowRange, which is how the posted context knows where the
// page began.
void LXHTMLRenderer::WriteContext(std::u16string* out) { WebContextWriter(instance_, settings_).WriteContext(out, firstRow_); }

void LXHTMLRenderer::WriteDataContext(std::u16string* out) { WebContextWriter(instance_, settings_).WriteDataContext(out); }
