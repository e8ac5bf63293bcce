// LXHTML32: tag text of HTML 3.2, script blocks and page assembly.
#include "web/html32_writer.h"
#include "web/shape_css.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "platform/win/sysmetrics.h"
#include "web/fine_units.h"
#include "web/html_escape.h"
#include "web/text_renderer.h"

namespace {

// A null text becomes an empty view, so callers can append or compare without a check. The view
// borrows the caller's characters and must not outlive them.
std::u16string_view View(const char16_t* text) { return text == nullptr ? std::u16string_view() : text; }

// Widened through unsigned char, so a byte above 0x7F stays in the range 0x80 to 0xFF and is not
// sign-extended into a wrong UTF-16 unit.
void AppendAscii(std::u16string* out, const char* text) {
    for (; *text != 0; ++text) out->push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

// A null buffer or an empty text is passed over here, so Assemble and the encoders hand over their
// results unchecked.
void ToBuffer(shTextBuffer* out, std::u16string_view text) {
    if (out != nullptr && !text.empty()) shTextBufferAppend(out, text);
}

}  // namespace

// Red sits in the lowest byte and blue in the third, the reverse of the order written: 0x0000FF
// gives #ff0000. The top byte is ignored. The result is seven characters and a closing zero, so
// out needs room for at least eight units.
void FormatRgb(uint32_t rgb, char16_t* out) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02lx%02lx%02lx", static_cast<unsigned long>(rgb & 0xFF),
                  static_cast<unsigned long>((rgb >> 8) & 0xFF), static_cast<unsigned long>((rgb >> 16) & 0xFF));
    size_t i = 0;
    for (; text[i] != 0; ++i) out[i] = static_cast<char16_t>(text[i]);
    out[i] = 0;
}

// Turns a colour code into a plain 0x00BBGGRR value. The flag bits are tested in this order and
// the first one set decides, whatever else the value holds. The marker 0xFFFFFFFF has the first
// bit set and would come out as the window colour, so callers for which it means "no colour" must
// test for it before the call.
uint32_t ResolveColorCode(uint32_t value) {
    if (value & 0x40000000u) return GetSysColor(COLOR_WINDOW);
    if (value & 0x2000000u) return GetSysColor(COLOR_WINDOWTEXT);
    if (value & 0x10000000u) return GetSysColor(COLOR_APPWORKSPACE);
    if (value & 0x4000000u) return GetSysColor(COLOR_BTNFACE);
    if (value & 0x8000000u) {
        const uint32_t index = value & 0xFFFFFF;
        // Below 128 the low 24 bits are a system colour index, from 128 on they name fixed
        // colours. The code 0x8000081 has index 129 and gives 0x0000FF, which FormatRgb writes as
        // #ff0000; 132 and above give white.
        if (index < 128) return GetSysColor(static_cast<int>(index));
        switch (index) {
        case 128: return 0xFF0000;
        case 129: return 0x0000FF;
        case 130:
        case 131: return 0x800080;
        default: return 0xFFFFFF;
        }
    }
    return value & 0xFFFFFF;
}

LXHTML32::LXHTML32(int32_t isMSIE, int32_t isNetscape, int32_t gridStyle)
    : isMSIE_(isMSIE), isNetscape_(isNetscape), gridStyle_(gridStyle) {}

LXHTML32::~LXHTML32() = default;

// Picks where text, markup and script go: into the open script block when scripts are collected
// for the head or tail, otherwise into the body. Between ScriptEnd and the next ScriptBegin no
// block is open, so text lands in the body even in those placements. Quoted and Number do not ask
// here and write straight to the body.
std::u16string* LXHTML32::Target() {
    return placement_ != kScriptInline && open_ != nullptr ? &open_->content : &body_;
}

// Null adds nothing at all, while an empty text still adds the blank.
void LXHTML32::BlankAnd(const char16_t* text) {
    if (text == nullptr) return;
    body_.push_back(u' ');
    body_.append(text);
}

// The value is escaped for use between double quotes, so a quote inside it cannot end the
// attribute. An empty text still gives a pair of quotes.
void LXHTML32::Quoted(std::u16string_view text) {
    body_.push_back(u'"');
    EscapeHtmlAttribute(&body_, text);
    body_.push_back(u'"');
}

void LXHTML32::Quoted(const char16_t* text) { Quoted(View(text)); }

// The format must take exactly one long. Callers pass 32-bit values, which the parameter widens,
// so %ld and %li fit whatever size a long has on the platform.
void LXHTML32::Number(const char* format, long value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    AppendAscii(&body_, text);
}

// Leaves the tag open after the name and the attributes: the caller adds the rest and the closing
// bracket. The blank keeps attrs apart from the quoted name.
void LXHTML32::NamedOpening(std::u16string_view tag, const char16_t* name, const char16_t* attrs) {
    Raw(tag);
    Quoted(name);
    Raw(u" ");
    Raw(attrs);
}

void LXHTML32::InputOpening(const char16_t* type, const char16_t* name, const char16_t* attrs) {
    Attribute(u"<INPUT TYPE=", type);
    NamedOpening(u" NAME=", name, attrs);
}

// Sizes of zero or less are left out, so the browser's own apply. A null value omits VALUE, but an
// empty one is still written.
void LXHTML32::SizesAndValue(int32_t size, int32_t maxLength, const char16_t* value) {
    if (size > 0) Number(" SIZE=%ld", size);
    if (maxLength > 0) Number(" MAXLENGTH=%ld", maxLength);
    if (value != nullptr) Attribute(u" VALUE=", value);
}

void LXHTML32::SourceAndAlt(std::u16string_view source, const char16_t* alt) {
    Attribute(u" SRC=", source);
    if (alt != nullptr) Attribute(u" ALT=", alt);
}

// Must run before the caller writes the events: for a disabled button it may empty that very
// string, and events written earlier would stay in the tag.
void LXHTML32::ButtonStyle(CellStyle* style, char16_t* events) {
    if (StyleGate()) {
        DropButtonFace(style);
        WriteStyleAttributes(style, true);
    }
    DisableOrDropEvents(style, events);
}

// Finishes the tag of a text field or text area. The window colour is dropped before the style is
// written, since both writers below read the same style. With withStyle true the style must not be
// null; both callers make sure of that.
void LXHTML32::EditTagEnd(CellStyle* style, bool withStyle, const char16_t* events, const char16_t* html) {
    if (withStyle) {
        DropWindowColor(style);
        WriteStyleAttributes(style, true);
        WriteEditLook(style);
    }
    Raw(events);
    BlankAnd(html);
    Raw(u">");
}

void LXHTML32::DropButtonFace(CellStyle* style) { DropButtonFaceColor(style); }

void LXHTML32::DropWindowColor(CellStyle* style) const { DropWindowColorOf(style, isMSIE_ != 0); }

// A browser that knows DISABLED gets the word and keeps the events. For others the events string
// is cut to nothing in the caller's own buffer, so the control stays visible but does not react.
// This is why events is not const here and in the button methods.
void LXHTML32::DisableOrDropEvents(CellStyle* style, char16_t* events) {
    if (style->enabled) return;
    if (KnowsDisabled())
        Raw(u" DISABLED");
    else if (events != nullptr)
        events[0] = 0;
}

void LXHTML32::AnchorBegin(const char16_t* name, const char16_t* href, const char16_t* target,
                           const char16_t* attrs, const char16_t* html) {
    Raw(u"<A HREF=");
    // A link from report data may name a script URL; only web and relative
    // links are written.
    Quoted(href != nullptr && IsSafeLinkUrl(href) ? View(href) : std::u16string_view(u"#"));
    Attribute(u" NAME=", name);
    Raw(u" ");
    if (target != nullptr) {
        Raw(u"TARGET= ");
        Quoted(target);
    }
    Raw(attrs);
    BlankAnd(html);
    Raw(u">");
}

void LXHTML32::AnchorEnd() { Raw(u"</A>"); }
void LXHTML32::LineBreak() { Raw(u"<BR>"); }

// The id and the style come first and attrs follows directly, with no blank put between, so attrs
// has to bring its own leading blank.
void LXHTML32::BlockBegin(const char16_t* tag, const char16_t* attrs, CellStyle* style, const char16_t* id) {
    Raw(tag);
    WriteIdAttribute(id);
    if (style != nullptr) WriteStyleAttributes(style, false);
    Raw(attrs);
    Raw(u">");
    BodyLineEnd();
}

void LXHTML32::BlockEnd(const char16_t* tag) {
    Raw(tag);
    BodyLineEnd();
}

void LXHTML32::DivBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) {
    BlockBegin(u"<DIV", attrs, style, id);
}

void LXHTML32::DivEnd() { BlockEnd(u"</DIV>"); }

// The action passes the same test as a link in AnchorBegin: one that is null or refused by
// IsSafeLinkUrl is replaced and does not reach the page.
void LXHTML32::FormBegin(const char16_t* name, const char16_t* method, const char16_t* action,
                         const char16_t* attrs) {
    Attribute(u"<FORM  NAME=", name);
    Attribute(u" METHOD=", method);
    Attribute(u" ACTION=", action != nullptr && IsSafeLinkUrl(action) ? View(action) : std::u16string_view(u""));
    Raw(attrs);
    Raw(u">");
    BodyLineEnd();
}

void LXHTML32::FormEnd() {
    Raw(u"</FORM>");
    BodyLineEnd();
}


// HTML 3.2 has no frames: its pages get no calendar frame, and the client
// script opens no calendar without one (the date stays a plain edit).
void LXHTML32::CalendarFrame(shTextBuffer*, const char16_t*) {}

// ILAYER is a tag of Netscape 4. A null or empty colour leaves BGCOLOR out, which is what the text
// made by FormatColor below leads to.
void LXHTML32::LayerBegin(const char16_t* colorText) {
    Raw(u"<ILAYER");
    if (colorText != nullptr && colorText[0] != 0) Attribute(u" BGCOLOR=", colorText);
    Raw(u">");
    BodyLineEnd();
}

// A height or width of -1 means not given and is left out; 0 is written. Null alt omits ALT, an
// empty one keeps it.
void LXHTML32::Image(const char16_t* src, const char16_t* alt, int32_t height, int32_t width,
                     const char16_t* attrs, CellStyle* style) {
    Attribute(u"<IMG SRC=", src);
    if (style != nullptr && style->borderStyle == 0) Attribute(u" border=", u"0");
    if (alt != nullptr) Attribute(u" ALT=", alt);
    if (height != -1) Number(" HEIGHT=%li", height);
    if (width != -1) {
        Number(" WIDTH=%li", width);
        // Marks in the caller's style that the tag already carries a width. It has to be set
        // before WriteStyleAttributes runs on that style, and it stays set after the call.
        if (style != nullptr) style->widthSet = 1;
    }
    if (style != nullptr) WriteStyleAttributes(style, true);
    Raw(attrs);
    Raw(u">");
}

void LXHTML32::InputButton(const char16_t* name, const char16_t* value, char16_t* events, CellStyle* style,
                           const char16_t* attrs) {
    InputOpening(u"button", name, attrs);
    Attribute(u" VALUE=", value);
    // ButtonStyle may empty the events, so it stands before the line that writes them.
    if (style != nullptr) ButtonStyle(style, events);
    Raw(events);
    Raw(u">");
}

// Shared by check boxes and radio buttons, which differ in the type alone. A tabIndex of -1 leaves
// TABINDEX out. Events are written for an enabled box and replaced by DISABLED otherwise.
void LXHTML32::CheckInput(const char16_t* type, const char16_t* name, const char16_t* value, bool checked,
                          const char16_t* events, int16_t tabIndex, bool disabled, const char16_t* html,
                          const char16_t* attrs) {
    InputOpening(type, name, attrs);
    if (checked) Raw(u" CHECKED");
    Attribute(u" VALUE=", value);
    if (tabIndex != -1) Number(" TABINDEX=%ld", tabIndex);
    // A box the page may not change is disabled: it shows its value and
    // takes no click (a page without script has nothing else to stop one).
    if (disabled)
        Raw(u" DISABLED");
    else
        Raw(events);
    BlankAnd(html);
    Raw(u">");
}

void LXHTML32::InputCheckbox(const char16_t* name, const char16_t* value, bool checked, const char16_t* events,
                             int16_t tabIndex, bool disabled, const char16_t* html, const char16_t* attrs) {
    CheckInput(u"checkbox", name, value, checked, events, tabIndex, disabled, html, attrs);
}

void LXHTML32::InputRadio(const char16_t* name, const char16_t* value, bool checked, const char16_t* events,
                          int16_t tabIndex, bool disabled, const char16_t* html, const char16_t* attrs) {
    CheckInput(u"radio", name, value, checked, events, tabIndex, disabled, html, attrs);
}

void LXHTML32::InputHidden(const char16_t* name, const char16_t* value, const char16_t* html, CellStyle* style,
                           bool, const char16_t* attrs) {
    InputOpening(u"hidden", name, attrs);
    // A backslash escapes nothing in an attribute: the value is always
    // escaped as markup.
    Attribute(u" VALUE=", value);
    if (style != nullptr) WriteStyleAttributes(style, false);
    Raw(html);
    Raw(u">");
}

// Netscape gets an image inside a raised block, wrapped in a link that carries the events; other
// browsers get an image input. The style is read in both branches and must not be null.
void LXHTML32::PictureButton(const char16_t* name, const char16_t* src, const char16_t* alt, char16_t* events,
                             CellStyle* style, const char16_t* attrs) {
    // A source that is null or refused by IsSafeLinkUrl becomes an empty address; the button
    // itself is still written.
    const std::u16string_view source = src != nullptr && IsSafeLinkUrl(src) ? View(src) : std::u16string_view();
    if (isNetscape_) {
        Raw(u"<DIV STYLE=\"DISPLAY:block;VISIBILITY:visible;BORDER-WIDTH:3px;BORDER-STYLE:outset;\">");
        // A disabled button gets no link and so no events. The closing part below tests the same
        // flag, so that the link's end tag appears exactly when its start was written.
        if (style->enabled) {
            Raw(u"<A HREF=\"#\" ");
            Raw(events);
            Raw(u">");
        }
        NamedOpening(u"<IMG NAME=", name, attrs);
        SourceAndAlt(source, alt);
        Number(" WIDTH=%ld", style->width);
        Number(" HEIGHT=%ld", style->height);
        Raw(style->enabled ? u"> </A>" : u"> ");
        Raw(u"</DIV>");
        return;
    }
    InputOpening(u"image", name, attrs);
    SourceAndAlt(source, alt);
    // An unset border becomes 7, which WriteInlineLook draws as outset, so the picture looks like
    // a button. The change stays in the caller's style.
    if (style->borderStyle == -1) style->borderStyle = 7;
    WriteStyleAttributes(style, true);
    if (!style->enabled) {
        // Internet Explorer from version 4 gets DISABLED and a grey filter. Elsewhere the events
        // are emptied, which works because they are written after this step.
        if (isMSIE_ && browserVersion_ >= 4)
            Raw(u" DISABLED style=\"filter:gray\"");
        else if (events != nullptr)
            events[0] = 0;
    }
    Raw(events);
    Raw(u">");
}

// Built like a text field but without EditTagEnd, so the style is written as it stands, its window
// colour not dropped first.
void LXHTML32::InputPassword(const char16_t* name, int32_t size, int32_t maxLength, const char16_t* value,
                             const char16_t* events, CellStyle* style, const char16_t* html,
                             const char16_t* attrs) {
    InputOpening(u"password", name, attrs);
    SizesAndValue(size, maxLength, value);
    if (style != nullptr && StyleGate()) {
        WriteStyleAttributes(style, true);
        WriteEditLook(style);
    }
    Raw(events);
    BlankAnd(html);
    Raw(u">");
}

void LXHTML32::ResetInput(const char16_t* type, const char16_t* name, const char16_t* value, CellStyle* style,
                          const char16_t* attrs) {
    InputOpening(type, name, attrs);
    Attribute(u" VALUE=", value);
    if (style != nullptr && StyleGate()) WriteStyleAttributes(style, true);
    Raw(u">");
}

// The unnamed argument is accepted and not written: neither reset nor submit buttons carry it in
// this writer.
void LXHTML32::InputReset(const char16_t* name, const char16_t* value, const char16_t*, CellStyle* style,
                          const char16_t* attrs) {
    ResetInput(u"reset", name, value, style, attrs);
}

void LXHTML32::InputSubmit(const char16_t* name, const char16_t* value, const char16_t*, CellStyle* style,
                           const char16_t* attrs) {
    ResetInput(u"submit", name, value, style, attrs);
}

void LXHTML32::InputText(int32_t, const char16_t*, const char16_t* name, int32_t size, int32_t maxLength,
                         const char16_t* value, const char16_t* events, CellStyle* style, const char16_t* html,
                         const char16_t* attrs) {
    InputOpening(u"text", name, attrs);
    SizesAndValue(size, maxLength, value);
    // The null test belongs here, because EditTagEnd uses the style without one. The gate is asked
    // too, unlike for a text area.
    EditTagEnd(style, style != nullptr && StyleGate(), events, html);
}

// No end tag is written, which HTML allows for OPTION; the caller adds the visible text after
// this.
void LXHTML32::Option(const char16_t* value, bool selected) {
    Attribute(u"<OPTION VALUE=", value);
    if (selected) Raw(u" SELECTED");
    Raw(u">");
}

// Builds the complete opening tag first, because in the head and tail placements it also serves as
// the key that decides whether a new block is needed. An empty src counts as none.
void LXHTML32::ScriptBegin(const char16_t* language, const char16_t* src) {
    std::u16string tag = u"<SCRIPT LANGUAGE=\"";
    EscapeHtmlText(&tag, View(language), false, false);
    tag.push_back(u'"');
    const bool hasSource = src != nullptr && src[0] != 0;
    if (hasSource) {
        tag.append(u" SRC=\"");
        EscapeHtmlText(&tag, src, false, false);
        tag.push_back(u'"');
    }
    tag.push_back(u'>');
    if (placement_ == kScriptInline) {
        body_.append(tag);
        // A script with a source gets no line break, so its element stays empty up to the end tag.
        if (!hasSource) BodyLineEnd();
        return;
    }
    // A script that follows one with the very same tag continues that block. Two pieces in the
    // same language end up in one element, and a source file asked for twice in a row is loaded by
    // one tag.
    if (last_ != nullptr && last_->tag == tag) {
        open_ = last_;
        return;
    }
    last_ = nullptr;
    std::list<ScriptBlock>& list = placement_ == kScriptHead ? headBlocks_ : tailBlocks_;
    // The blocks live in a list because open_ and last_ point at its elements: adding to a list
    // leaves those addresses valid, where a vector could move them.
    list.push_back(ScriptBlock{std::move(tag), {}});
    open_ = &list.back();
}

// For collected scripts nothing is written here, since WriteScriptBlocks adds the end tags. The
// block is remembered in last_ so that the next ScriptBegin can continue it.
void LXHTML32::ScriptEnd() {
    if (placement_ == kScriptInline) {
        Raw(u"</SCRIPT>");
        BodyLineEnd();
        return;
    }
    last_ = open_;
    open_ = nullptr;
}

void LXHTML32::SelectBegin(const char16_t* name, const char16_t* events, CellStyle* style, const char16_t* html,
                           const char16_t* attrs) {
    NamedOpening(u"<SELECT NAME=", name, attrs);
    Raw(u" ");
    if (style != nullptr && StyleGate()) {
        WriteStyleAttributes(style, true);
        WriteEditLook(style);
    }
    Raw(events);
    BlankAnd(html);
    // Written without asking KnowsDisabled, and the events stay in the tag, unlike for buttons.
    if (style != nullptr && !style->enabled) Raw(u" DISABLED");
    Raw(u">");
}

void LXHTML32::SelectEnd() { Raw(u"</SELECT>"); }

void LXHTML32::SpanBegin(const char16_t* attrs, CellStyle* style, const char16_t* html, const char16_t* id) {
    Raw(u"<SPAN");
    WriteIdAttribute(id);
    if (style != nullptr) WriteStyleAttributes(style, false);
    Raw(attrs);
    BlankAnd(html);
    Raw(u">");
}

void LXHTML32::SpanEnd() { Raw(u"</SPAN>"); }

// For spacing, padding, border and width, -1 means not given, while 0 is written as a real value.
// The unnamed argument is not used.
void LXHTML32::TableBegin(bool borderFlag, CellStyle* style, int32_t border, int32_t, int32_t cellSpacing,
                          int32_t cellPadding, int32_t width, int32_t rules, const char16_t* id) {
    Raw(u"<TABLE");
    WriteIdAttribute(id);
    if (style != nullptr) {
        // Set before the style is written, as in Image, because the width gets its own attribute
        // further down.
        if (width != -1) style->widthSet = 1;
        WriteStyleAttributes(style, false);
    }
    if (cellSpacing != -1) Number(" CELLSPACING=%li", cellSpacing);
    if (cellPadding != -1) Number(" CELLPADDING=%li", cellPadding);
    // An explicit width wins over the flag: with border 0 and borderFlag true the table gets
    // BORDER=0.
    if (border != -1)
        Number(" BORDER=%li", border);
    else if (borderFlag)
        Raw(u" BORDER");
    static const char16_t* const kRules[] = {u" RULES=ALL", u" RULES=COLS", u" RULES=GROUPS", u" RULES=NONE",
                                             u" RULES=ROWS"};
    // The number is an index into the table above, 0 for ALL up to 4 for ROWS; other values write
    // no RULES.
    if (rules >= 0 && rules <= 4) Raw(kRules[rules]);
    if (width != -1) Number(" WIDTH=%li", width);
    Raw(u">");
    BodyLineEnd();
}

void LXHTML32::TableEnd() {
    Raw(u"</TABLE>");
    BodyLineEnd();
}

// Shared by data and header cells, which differ in the tag and in the defaults that
// WriteInlineLook has to undo. Spans of 1 or less are left out, 1 being what HTML assumes. A
// vertical alignment of 2 writes nothing, like other values not listed.
void LXHTML32::CellOpen(const char16_t* tag, const char16_t* attrs, CellStyle* style, int32_t columnSpan,
                        int32_t rowSpan, int32_t width, bool noWrap, bool header) {
    Raw(tag);
    if (width > 0 && style != nullptr) style->widthSet = 1;
    if (noWrap) Raw(u" NOWRAP");
    if (style != nullptr) {
        WriteStyleAttributes(style, false);
        WriteInlineLook(style, header);
        if (style->verticalAlign == 0) Raw(u" VALIGN=BASELINE");
        if (style->verticalAlign == 1) Raw(u" VALIGN=BOTTOM");
        if (style->verticalAlign == 3) Raw(u" VALIGN=TOP");
    }
    if (columnSpan > 1) Number(" COLSPAN=%ld", columnSpan);
    if (rowSpan > 1) Number(" ROWSPAN=%ld", rowSpan);
    if (width > 0) Number(" WIDTH=%ld", width);
    Raw(attrs);
    Raw(u">");
}

namespace {

// "PROPERTY#rrggbb;" of a colour code.
void AppendCssColor(std::u16string* look, const char16_t* property, uint32_t value) {
    char16_t text[16];
    FormatRgb(ResolveColorCode(value), text);
    look->append(property);
    look->append(text);
    look->push_back(u';');
}

}  // namespace

// Collects CSS declarations, each ending in a semicolon, and writes them as one STYLE attribute.
// Header cells are centred and bold in browsers by default, so for them the plain look has to be
// spelled out and the centred one needs nothing.
void LXHTML32::WriteInlineLook(const CellStyle* style, bool header) {
    std::u16string look;
    auto color = [&](const char16_t* property, uint32_t value) { AppendCssColor(&look, property, value); };
    // Header cells are centred unless told otherwise; justified text is
    // written as left-aligned.
    if (style->alignment == 1)
        look.append(u"text-align:right;");
    else if (style->alignment == 2)
        look.append(header ? u"" : u"text-align:center;");
    else if (header)
        look.append(u"text-align:left;");
    // True when the style names a real font; an empty name and the name DUMMY count as none.
    // Without a font, text colour is written only for a colorOnly style, and bold only for a
    // header cell.
    const bool text = style->font[0] != 0 && std::u16string_view(style->font) != u"DUMMY";
    // The marker is tested before the code is resolved, as it would otherwise turn into the window
    // colour. A colour that resolves to black is left out.
    if ((text || style->colorOnly) && style->textColor != 0xFFFFFFFFu && ResolveColorCode(style->textColor) != 0)
        color(u"color:", style->textColor);
    // Here the code itself is compared with 0, not the resolved colour, so a system colour that
    // happens to be black is still written.
    if (!style->transparent && style->backColor != 0 && style->backColor != 0xFFFFFFFFu)
        color(u"background-color:", style->backColor);
    // The object's face and size (its family a sans-serif one where the
    // face is missing), as print shows them: the browser's own otherwise.
    if (text) {
        // The font shorthand resets weight and slant in CSS, so it must come before the
        // font-weight and font-style declarations below; placed after them it would cancel both.
        look.append(u"font:");
        // Double quotes around a family name become single ones, because the STYLE attribute is
        // itself enclosed in double quotes and would end at the first of them.
        for (const char16_t* c = style->font; *c != 0; ++c) look.push_back(*c == u'"' ? u'\'' : *c);
        look.push_back(u';');
    }
    // Weights above 500 count as bold: 700 does, 400 and 500 do not.
    if ((text || header) && style->fontWeight > 500)
        look.append(u"font-weight:bold;");
    else if (header)
        look.append(u"font-weight:normal;");
    if (style->italic) look.append(u"font-style:italic;");
    if (style->underline) look.append(u"text-decoration:underline;");
    if (style->strikeOut) look.append(u"text-decoration:line-through;");
    // The object's border around the cell's text.
    static const char16_t* const kBorder[] = {u"",        u"groove", u"solid",  u"double", u"none none solid",
                                              u"inset",   u"outset", u"outset", u"inset"};
    // Styles outside 1 to 8 draw no border, and the test keeps the index inside the table. Style 4
    // names top, sides and bottom in turn, so it draws a line under the text and nothing else.
    if (style->borderStyle >= 1 && style->borderStyle <= 8) {
        look.append(u"border-style:");
        look.append(kBorder[style->borderStyle]);
        // Widths 0 and 1 give one pixel, anything larger two, a negative one the browser's thin
        // line.
        look.append(style->borderWidth >= 0 && style->borderWidth <= 1 ? u";border-width:1px;"
                    : style->borderWidth > 1                          ? u";border-width:2px;"
                                                                      : u";border-width:thin;");
    }
    // Must stay ahead of pop_back, which is undefined on an empty string. It also spares cells
    // without a look of their own an empty attribute.
    if (look.empty()) return;
    look.pop_back();
    Raw(u" STYLE=\"");
    Raw(look);
    Raw(u"\"");
}

// The counterpart of WriteInlineLook for controls: it writes no font and no border, and the colour
// and the emphasis do not depend on a font being named.
void LXHTML32::WriteEditLook(const CellStyle* style) {
    // Controls take neither their cell's colours nor its emphasis from it.
    std::u16string look;
    if (style->alignment == 1) look.append(u"text-align:right;");
    if (style->alignment == 2) look.append(u"text-align:center;");
    auto color = [&](const char16_t* property, uint32_t value) { AppendCssColor(&look, property, value); };
    if (style->textColor != 0xFFFFFFFFu && ResolveColorCode(style->textColor) != 0) color(u"color:", style->textColor);
    if (!style->transparent && style->backColor != 0 && style->backColor != 0xFFFFFFFFu)
        color(u"background-color:", style->backColor);
    if (style->fontWeight > 500) look.append(u"font-weight:bold;");
    if (style->italic) look.append(u"font-style:italic;");
    if (style->underline) look.append(u"text-decoration:underline;");
    if (style->strikeOut) look.append(u"text-decoration:line-through;");
    if (look.empty()) return;
    look.pop_back();
    Raw(u" STYLE=\"");
    Raw(look);
    Raw(u"\"");
}

void LXHTML32::CellBegin(const char16_t* attrs, CellStyle* style, int32_t columnSpan, int32_t rowSpan,
                         int32_t width, bool noWrap) {
    CellOpen(u"<TD", attrs, style, columnSpan, rowSpan, width, noWrap, false);
}

void LXHTML32::CellEnd() { Raw(u"</TD>"); }

void LXHTML32::TextAreaBegin(const char16_t* name, int32_t rows, int32_t columns, bool wrap,
                             const char16_t* events, CellStyle* style, const char16_t* html,
                             const char16_t* attrs) {
    NamedOpening(u"    <TEXTAREA NAME=", name, attrs);
    if (rows > 0) Number(" ROWS=%ld", rows);
    if (columns > 0) Number(" COLS=%ld", columns);
    Raw(wrap ? u" WRAP" : u" WRAP=\"off\"");
    // The style is written whenever there is one; StyleGate is not asked here, as it is in
    // InputText.
    EditTagEnd(style, style != nullptr, events, html);
}

void LXHTML32::TextAreaEnd() { Raw(u"</TEXTAREA>"); }

void LXHTML32::HeaderCellBegin(const char16_t* attrs, CellStyle* style, int32_t columnSpan, int32_t rowSpan,
                               int32_t width) {
    CellOpen(u"<TH", attrs, style, columnSpan, rowSpan, width, false, true);
}

void LXHTML32::HeaderCellEnd() { Raw(u"</TH>"); }

void LXHTML32::RowBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) {
    Raw(u"<TR");
    WriteIdAttribute(id);
    if (style != nullptr) {
        // The height is hidden as -1 while the row's attributes are written and then put back, so
        // the caller's style comes out unchanged.
        const int32_t height = style->height;
        style->height = -1;
        WriteStyleAttributes(style, false);
        style->height = height;
        // A band's own colour behind its row.
        if (!style->transparent && style->backColor != 0xFFFFFFFFu) {
            // Unlike in cells, a colour code of 0 is written here, so a row can be black;
            // transparent and the no-colour marker are what leave the row without a colour.
            char16_t color[16];
            FormatRgb(ResolveColorCode(style->backColor), color);
            Raw(u" STYLE=\"background-color:");
            Raw(color);
            Raw(u"\"");
        }
    }
    Raw(attrs);
    Raw(u">");
}

void LXHTML32::RowEnd() { Raw(u"</TR>"); }

// Without a picture this is a plain input button, whose tag can show text but no image.
void LXHTML32::Button(const char16_t* name, const char16_t* value, const char16_t* image, char16_t* events,
                      CellStyle* style, const char16_t* attrs) {
    if (image == nullptr || image[0] == 0) {
        InputButton(name, value, events, style, attrs);
        return;
    }
    // A button showing its picture, the value as the picture's text.
    Attribute(u"<BUTTON TYPE=", u"button");
    NamedOpening(u" NAME=", name, attrs);
    if (style != nullptr) ButtonStyle(style, events);
    Raw(events);
    Raw(u">");
    // No sizes and no style are passed, so the picture keeps its own size. A null value becomes an
    // empty text, which keeps the ALT attribute in the tag.
    Image(image, value != nullptr ? value : u"", -1, -1, nullptr, nullptr);
    Raw(u"</BUTTON>");
}

void LXHTML32::HorizontalRule(CellStyle* style) {
    Raw(u"<hr");
    if (style != nullptr) WriteStyleAttributes(style, true);
    // A line's pen: its width, pattern and colour.
    if (style != nullptr && style->colorOnly && StyleGate()) {
        Raw(u" STYLE=\"");
        Raw(LineCss(*style));
        Raw(u"\"");
    }
    Raw(u">");
    BodyLineEnd();
}

// Goes where Target points, so a comment made while a head or tail script block is open becomes
// part of that block.
void LXHTML32::Comment(const char16_t* text) {
    std::u16string* target = Target();
    target->append(u"<!-- ");
    target->append(View(text));
    target->append(u" -->");
}

// The text is escaped before it reaches Target, in contrast to WriteMarkup and WriteScript below,
// which append what they get as it is and expect finished markup or script.
void LXHTML32::AddText(const char16_t* text, bool keepLineBreaks, bool blanksNonBreaking) {
    if (text != nullptr) EscapeHtmlText(Target(), text, keepLineBreaks, blanksNonBreaking);
}

void LXHTML32::WriteMarkup(const char16_t* text) { Target()->append(View(text)); }
void LXHTML32::WriteScript(const char16_t* text) { Target()->append(View(text)); }

void LXHTML32::ExpandSection(const char16_t* library, const char16_t* section, SH_TEMPLATE_ARGS* args,
                             shTextBuffer* target) {
    ExpandSection(View(library), section, args, target);
}

// The section is expanded into a string of its own first and then goes either to the caller's
// buffer or, when that is null, to the place where the page is being written. ExpandTemplate works
// the same way.
void LXHTML32::ExpandSection(std::u16string_view library, const char16_t* section, SH_TEMPLATE_ARGS* args,
                             shTextBuffer* target) {
    std::u16string out;
    expander_.ExpandSection(library, View(section), &out, args);
    if (target != nullptr)
        ToBuffer(target, out);
    else
        Target()->append(out);
}

void LXHTML32::ExpandTemplate(const char16_t* templateText, SH_TEMPLATE_ARGS* args, shTextBuffer* target) {
    std::u16string out;
    expander_.ExpandTemplate(View(templateText), &out, args);
    if (target != nullptr)
        ToBuffer(target, out);
    else
        Target()->append(out);
}

void LXHTML32::NewLine() { Target()->append(u"\r\n"); }

void LXHTML32::UrlEncode(shTextBuffer* out, const char16_t* text) {
    std::u16string encoded;
    UrlEncodeText(&encoded, View(text));
    ToBuffer(out, encoded);
}

void LXHTML32::ScriptStringEncode(shTextBuffer* out, const char16_t* text) {
    std::u16string encoded;
    EscapeScriptString(&encoded, View(text));
    ToBuffer(out, encoded);
}

// Joins neighbouring blocks whose tags are equal apart from case, so tags A, a, B give two
// elements, the first holding both contents. Such neighbours arise when the placement was changed
// and set back, which makes ScriptBegin start a new block. An empty list writes nothing.
void LXHTML32::WriteScriptBlocks(std::u16string* out, const std::list<ScriptBlock>& blocks) {
    const ScriptBlock* previous = nullptr;
    for (const ScriptBlock& block : blocks) {
        if (previous == nullptr) {
            out->append(block.tag);
            out->append(u"\r\n");
        } else if (!text16::EqualNoCase(previous->tag, block.tag)) {
            out->append(u"</SCRIPT>\r\n");
            out->append(block.tag);
            out->append(u"\r\n");
        }
        out->append(block.content);
        previous = &block;
    }
    if (previous != nullptr) out->append(u"</SCRIPT>\r\n");
}

// The pieces go straight into the output, its room made once.
void LXHTML32::Assemble(shTextBuffer* out) {
    std::u16string head, tail;
    WriteScriptBlocks(&head, headBlocks_);
    WriteScriptBlocks(&tail, tailBlocks_);
    if (out == nullptr) return;
    shTextBufferReserve(out, head.size() + prefix_.size() + body_.size() + suffix_.size() + tail.size());
    for (const std::u16string* piece : {&head, &prefix_, &body_, &suffix_, &tail}) ToBuffer(out, *piece);
}

// Gives an empty text whatever the colour is, so a caller that passes it on to LayerBegin gets a
// layer without BGCOLOR.
void LXHTML32::FormatColor(uint32_t, char16_t* out) { out[0] = 0; }

// Prepending puts the newest text first: prepending A and then B leaves BA.
void LXHTML32::AddToSection(std::u16string* section, const char16_t* text, bool prepend) {
    if (text == nullptr) return;
    if (prepend)
        section->insert(0, text);
    else
        section->append(text);
}

void LXHTML32::AddToPrefix(const char16_t* text, bool prepend) { AddToSection(&prefix_, text, prepend); }
void LXHTML32::AddToSuffix(const char16_t* text, bool prepend) { AddToSection(&suffix_, text, prepend); }

// Answers the former placement so that a caller can set it back afterwards.
ScriptPlacement LXHTML32::SetScriptPlacement(ScriptPlacement placement) {
    const ScriptPlacement previous = placement_;
    // Both pointers lead into the list of the old placement. Kept after a change, they would send
    // new script there or join it to a block in the wrong part of the page. Setting the same
    // placement again keeps an open block open.
    if (placement != placement_) {
        open_ = nullptr;
        last_ = nullptr;
    }
    placement_ = placement;
    return previous;
}
