// The style-sheet HTML writers: class rules per distinct look, colours as
// CSS text, positions and sizes, and the HTML 4.0 constructs.
#include "web/html_stylesheet_writer.h"
#include "web/shape_css.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "core/instance.h"
#include "core/units.h"
#include "paint/report_geometry.h"
#include "platform/shr/clock.h"
#include "platform/shr/textbuffer.h"
#include "web/html_escape.h"
#include "web/text_renderer.h"

namespace {

// Each byte is widened through unsigned char, so a byte above 0x7F becomes a code unit from 0x80
// to 0xFF and is not sign-extended into 0xFFxx.
void AppendAscii(std::u16string* out, const char* text) {
    for (; *text != 0; ++text) out->push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

// The format must take exactly one unsigned long. The result is cut at 47 characters, which is
// ample for the short formats used here, such as "%lX" and "%lupx".
void AppendFormat(std::u16string* out, const char* format, unsigned long value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    AppendAscii(out, text);
}

// 0xFFFFFFFF marks a colour that was not given; 0 is a colour value of its own to this test.
bool IsSet(uint32_t color) { return color != 0xFFFFFFFFu; }

// The position is the mapping: cursor code n names entry n - 1, so 1 is "all-scroll" and 24 is
// "w-resize". A change of order or length must go together with the 1 to 24 range tests in
// CssCursorName and WriteDeclarations.
const char* const kCursors[] = {"all-scroll", "col-resize", "crosshair", "default",   "hand",      "help",
                                "move",       "no-drop",    "not-allowed", "pointer", "progress",  "row-resize",
                                "text",       "url",        "vertical-text", "wait",  "n-resize",  "ne-resize",
                                "nw-resize",  "s-resize",   "se-resize", "sw-resize", "e-resize",  "w-resize"};

}  // namespace

// Units 1 means pixels; with other units the value counts thousandths of an inch, and the point is
// set by moving digits, without floating point. 1250 gives "1.250in", 5 gives "0.005in" and -5
// gives "-.005in".
void AppendLength(std::string* out, int32_t value, int32_t units) {
    // The digits of the value ("%ld"), then for inches at least four
    // characters with the sign ("%04ld") split before the last three.
    char digits[24];
    // to_chars writes no terminating zero, so the length of the view comes from the end pointer it
    // returns.
    const auto made = std::to_chars(digits, digits + sizeof digits, static_cast<long>(value));
    std::string_view text(digits, size_t(made.ptr - digits));
    if (units == 1) {
        out->append(text);
        out->append("px");
        return;
    }
    const bool negative = value < 0;
    if (negative) {
        out->push_back('-');
        text.remove_prefix(1);
    }
    // The minus sign is already written and counts as one of the four characters, so a negative
    // value is padded to three digits. Either width leaves at least three characters, which the
    // split at size() - 3 below relies on.
    const size_t width = negative ? 3 : 4;
    std::string padded(text.size() < width ? width - text.size() : 0, '0');
    padded.append(text);
    out->append(padded, 0, padded.size() - 3);
    out->push_back('.');
    out->append(padded, padded.size() - 3, 3);
    out->append("in");
}

// The length is built as narrow text by AppendLength and then widened, which loses nothing because
// it holds just digits, sign, point and unit.
std::u16string FormatLength(int32_t value, int32_t units) {
    std::string text;
    AppendLength(&text, value, units);
    std::u16string out;
    AppendAscii(&out, text.c_str());
    return out;
}

// ---- LXHTML32WithStyleSheet -------------------------------------------------

LXHTML32WithStyleSheet::LXHTML32WithStyleSheet(LXInstance* instance, const char16_t* objectName, int32_t isMSIE,
                                               int32_t isNetscape, int32_t gridStyle)
    : LXHTML32(isMSIE, isNetscape, gridStyle), instance_(instance),
      objectName_(objectName != nullptr ? objectName : u"") {
    // The style element and the HTML comment within it are opened here and stay open while
    // WriteStyleRule adds rules to sheet_; Assemble closes them.
    sheet_.append(u"<STYLE ID=\"");
    EscapeHtmlText(&sheet_, objectName_ + u"_stylesheet", false, false);
    sheet_.append(u"\" TYPE=\"text/css\">\r\n<!--\r\n");
}

// The sheet goes out ahead of the page the base class assembles, so the classes stand before the
// elements that use them. All rules must be in sheet_ by now, and since the closing tags are
// appended to sheet_ itself, this is a step to take once, at the end.
void LXHTML32WithStyleSheet::Assemble(shTextBuffer* out) {
    sheet_.append(u"-->\r\n</STYLE>\r\n");
    shTextBufferAppend(out, sheet_);
    shTextBufferAppend(out, u"\r\n");
    LXHTML32::Assemble(out);
}

void LXHTML32WithStyleSheet::FormatColor(uint32_t color, char16_t* out) { FormatCssColor(color, isMSIE_ != 0, out); }

// A zero top byte means a plain RGB colour. Anything else is a colour code: with systemNames it
// becomes a CSS system colour name if the table has it, otherwise it is resolved to RGB. So
// 0x8000012 gives "buttontext" with names and an RGB text without. The buffer must hold at least
// 16 characters, for "buttonhighlight" and its terminator.
void FormatCssColor(uint32_t color, bool systemNames, char16_t* out) {
    if ((color & 0xFF000000u) == 0) {
        FormatRgb(color, out);
        return;
    }
    if (systemNames) {
        static const struct {
            uint32_t code;
            const char16_t* name;
        } kNames[] = {{0x2000000, u"windowtext"},     {0x4000000, u"buttonface"},      {0x8000000, u"scrollbar"},
                      {0x8000004, u"menu"},           {0x8000006, u"windowframe"},     {0x8000007, u"menutext"},
                      {0x800000A, u"activeborder"},   {0x800000B, u"inactiveborder"},  {0x800000D, u"highlight"},
                      {0x800000E, u"highlighttext"},  {0x8000010, u"buttonshadow"},    {0x8000012, u"buttontext"},
                      {0x8000014, u"buttonhighlight"}, {0x10000000, u"appworkspace"}, {0x40000000, u"window"}};
        for (const auto& n : kNames) {
            if (n.code != color) continue;
            size_t i = 0;
            for (; n.name[i] != 0; ++i) out[i] = n.name[i];
            out[i] = 0;
            return;
        }
    }
    // Reached when names are not wanted and also when the code is missing from the table.
    FormatRgb(ResolveColorCode(color), out);
}

// Returns null for a code outside 1 to 24, which callers must test before using the text.
const char* CssCursorName(int32_t code) { return code >= 1 && code <= 24 ? kCursors[code - 1] : nullptr; }

// The property text brings its own leading semicolon and its colon, as in ";COLOR:", because
// nothing is put between it and the value.
void LXHTML32WithStyleSheet::SheetColor(const char16_t* property, uint32_t color) {
    char16_t text[64];
    FormatColor(color, text);
    sheet_.append(property);
    sheet_.append(text);
}

namespace {

// The value in upper-case hexadecimal, exactly this many digits ("%04lX",
// "%08lX" of values that fit).
void AppendHex(std::u16string* out, uint32_t value, int digits) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    // Starts at the highest digit wanted and steps down four bits at a time, so leading zeros are
    // kept: 700 in four digits is "02BC".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out->push_back(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

// Builds the text by which WriteStyleRule recognises a look it has met before. Position and size
// are left out, so objects that differ just in those share one class; LXHTML40 writes them
// separately for each element.
std::u16string LXHTML32WithStyleSheet::StyleKey(const CellStyle& s) {
    std::u16string key;
    const std::u16string_view font(s.font);
    key.reserve(font.size() + 48);
    key.append(font);
    key.push_back(s.italic ? u'I' : u'N');
    key.push_back(s.underline ? u'U' : u'N');
    key.push_back(s.strikeOut ? u'S' : u'N');
    key.push_back(s.transparent ? u'T' : u'O');
    // Each code takes one character, counted from '0'; a border style of -1 becomes '/', which
    // keeps it apart from style 0.
    for (int code : {static_cast<int>(s.alignment), static_cast<int>(s.borderStyle), s.borderWidthKind, s.overflow,
                     s.wordBreak})
        key.push_back(static_cast<char16_t>(u'0' + code));
    AppendHex(&key, static_cast<uint16_t>(s.fontWeight), 4);
    AppendHex(&key, s.textColor, 8);
    AppendHex(&key, s.backColor, 8);
    AppendHex(&key, static_cast<uint32_t>(s.borderWidth), 8);
    key.push_back(static_cast<char16_t>(u'0' + s.cursor));
    // Corners are added just when one is not zero. The mark R is no hexadecimal digit, so it
    // cannot be mistaken for the start of the border colour that otherwise follows.
    if (s.cornerX != 0 || s.cornerY != 0) {
        key.push_back(u'R');
        AppendHex(&key, static_cast<uint32_t>(s.cornerX), 8);
        AppendHex(&key, static_cast<uint32_t>(s.cornerY), 8);
    }
    AppendHex(&key, s.borderColor, 8);
    return key;
}

// The first style with a given look registers its styleId and gets a rule in the sheet. A later
// style with the same key has its styleId replaced by the registered one and adds no rule. Either
// way className is filled in, which WriteStyleAttributes needs for the CLASS attribute.
void LXHTML32WithStyleSheet::WriteStyleRule(CellStyle* style) {
    std::u16string key = StyleKey(*style);
    auto found = keys_.find(key);
    const bool isNew = found == keys_.end();
    if (isNew)
        keys_.emplace(std::move(key), style->styleId);
    else
        style->styleId = found->second;

    // The class name is the object name followed by the id in hexadecimal, with underscores turned
    // into hyphens: "dw_1" and id 26 give "dw-11A".
    std::u16string name = objectName_;
    AppendFormat(&name, "%lX", style->styleId);
    for (char16_t& c : name)
        if (c == u'_') c = u'-';
    const size_t n = std::min<size_t>(name.size(), 63);
    name.copy(style->className, n);
    style->className[n] = 0;
    // A known look already has its rule in the sheet; just the class name was needed.
    if (!isNew) return;

    sheet_.push_back(u'.');
    sheet_.append(style->className);
    sheet_.push_back(u'{');
    WriteDeclarations(*style);
    sheet_.append(u"}\r\n");
}

// Each declaration brings its own leading semicolon, so any of them can be left out without
// repairing separators. Text, alignment and border declarations depend on a font being given;
// background, overflow and cursor do not.
void LXHTML32WithStyleSheet::WriteDeclarations(const CellStyle& s) {
    // Colour 0 counts as no background here. An opaque style whose colour is not set matches
    // neither branch and gets no background declaration.
    if (!s.transparent && s.backColor != 0 && IsSet(s.backColor)) {
        SheetColor(u";background-color:", s.backColor);
        // Without a width of its own the coloured element is stretched to its container. LXHTML40
        // sets widthSet before the rule is written to prevent this for sized elements.
        if (!s.widthSet) sheet_.append(u"; width:100%");
    } else if ((s.transparent || s.backColor == 0) && isMSIE_) {
        sheet_.append(u";background-color:transparent");
    }
    static const char16_t* const kOverflow[] = {u"", u";OVERFLOW:scroll", u";OVERFLOW:hidden", u";OVERFLOW:auto"};
    if (s.overflow >= 1 && s.overflow <= 3) sheet_.append(kOverflow[s.overflow]);

    const std::u16string_view font(s.font);
    if (!font.empty()) {
        if (IsSet(s.textColor)) SheetColor(u";COLOR:", s.textColor);
        if (isNetscape_) {
            // For Netscape the font text is split at its first blank: "12pt Arial" gives size 12pt
            // and family Arial. A text without a blank gives neither declaration.
            const size_t blank = font.find(u' ');
            if (blank != std::u16string_view::npos) {
                sheet_.append(u";font-size:");
                sheet_.append(font.substr(0, blank));
                sheet_.append(u";font-family:");
                sheet_.append(font.substr(blank + 1));
            }
        } else {
            // The FONT shorthand resets style and weight, so it has to come before the FONT-STYLE
            // and FONT-WEIGHT declarations below.
            sheet_.append(u";FONT:");
            sheet_.append(font);
        }
        sheet_.append(s.italic ? u";FONT-STYLE:italic" : u";FONT-STYLE:normal");
        // A weight of exactly 500 still counts as normal.
        sheet_.append(s.fontWeight > 500 ? u";FONT-WEIGHT:bold" : u";FONT-WEIGHT:normal");
        if (s.underline) sheet_.append(u";TEXT-DECORATION:underline");
        if (s.strikeOut) sheet_.append(u";TEXT-DECORATION:line-through");
        if (!s.underline && !s.strikeOut) sheet_.append(u";TEXT-DECORATION:none");
        sheet_.append(s.alignment == 1   ? u";TEXT-ALIGN:right"
                      : s.alignment == 2 ? u";TEXT-ALIGN:center"
                                         : u";TEXT-ALIGN:left");
        static const char16_t* const kBorder[] = {u";BORDER-STYLE:none",  u";BORDER-STYLE:groove",
                                                  u";BORDER-STYLE:solid", u";BORDER-STYLE:double",
                                                  u";BORDER-STYLE:none none solid", u";BORDER-STYLE:inset",
                                                  u";BORDER-STYLE:outset", u";BORDER-STYLE:outset",
                                                  u";BORDER-STYLE:inset"};
        if (s.borderStyle >= 0 && s.borderStyle <= 8) sheet_.append(kBorder[s.borderStyle]);
        if (s.borderStyle != 0 && s.borderStyle != -1) {
            // A width of 0 or more is written in pixels; a negative one means none was given, and
            // the width kind then picks a CSS keyword.
            if (s.borderWidth >= 0) {
                sheet_.append(u";BORDER-WIDTH:");
                AppendFormat(&sheet_, "%lupx", static_cast<unsigned long>(s.borderWidth));
            } else if (s.borderWidthKind == 0) {
                sheet_.append(u";BORDER-WIDTH:medium");
            } else if (s.borderWidthKind == 1) {
                sheet_.append(u";BORDER-WIDTH:thin");
            } else if (s.borderWidthKind == 2) {
                sheet_.append(u";BORDER-WIDTH:thick");
            }
        }
        // The signed test skips colours with the top bit set, among them the unset mark
        // 0xFFFFFFFF. Codes such as 0x40000000 still pass.
        if (static_cast<int32_t>(s.borderColor) >= 0) SheetColor(u";BORDER-COLOR:", s.borderColor);
        if (s.wordBreak == 1) sheet_.append(u";WORD-BREAK:break-all");
        if (s.wordBreak == 2) sheet_.append(u";WORD-BREAK:keep-all");
        if (font == u"DUMMY") sheet_.append(u";FONT-SIZE:0;LINE-HEIGHT:0");
    } else if (s.colorOnly) {
        // With no font, a style can still ask for its text colour alone.
        SheetColor(u";COLOR:", s.textColor);
    }
    if (s.cursor >= 1 && s.cursor <= 24) {
        sheet_.append(u";cursor:");
        AppendAscii(&sheet_, kCursors[s.cursor - 1]);
    }
}

// The rule comes first because it fills className. A tab index of -1 means no TABINDEX attribute.
void LXHTML32WithStyleSheet::WriteStyleAttributes(CellStyle* style, bool withTabIndex) {
    WriteStyleRule(style);
    if (style->className[0] != 0) {
        Raw(u" CLASS=");
        Raw(style->className);
    }
    if (!withTabIndex || style->tabIndex == -1) return;
    // These two values are written negated, for example -32766; browsers leave an element with a
    // negative TABINDEX out of the tab order.
    const long index = style->tabIndex == 32765 || style->tabIndex == 32766 ? -style->tabIndex : style->tabIndex;
    Number(" TABINDEX=%ld", index);
}

// A null style gives a bare rule.
void LXHTML32WithStyleSheet::HorizontalRule(CellStyle* style) {
    Raw(u"<hr");
    if (style != nullptr) WriteStyleAttributes(style, true);
    // A line's pen: its width, pattern and colour.
    if (style != nullptr && style->lineWidth > 0 && StyleGate()) {
        Raw(u" STYLE=\"");
        Raw(LineCss(*style));
        Raw(u"\"");
    }
    Raw(u">");
    BodyLineEnd();
}

// ---- LXHTML40 ----------------------------------------------------------------

LXHTML40::LXHTML40(LXInstance* instance, const char16_t* objectName, int32_t isMSIE, int32_t isNetscape,
                   int32_t gridStyle)
    : LXHTML32WithStyleSheet(instance, objectName, isMSIE, isNetscape, gridStyle) {
    // The units change before the geometry is invalidated, so that positions worked out in the
    // former units are not used in the new ones. The destructor does the same on the way back.
    BeginFineUnits();
    if (instance_ != nullptr) InvalidateObjectGeometry(instance_);
}

LXHTML40::~LXHTML40() {
    // The instance is used again here, so it must outlive the writer.
    if (instance_ == nullptr) return;
    EndFineUnits();
    InvalidateObjectGeometry(instance_);
}

void LXHTML40::BeginFineUnits() { fine_.Begin(instance_); }

void LXHTML40::EndFineUnits() { fine_.End(instance_); }

// Netscape before version 6 gets no id from here, because WriteStyleAttributes gives the element a
// generated layer id there and a second ID attribute would clash with it.
void LXHTML40::WriteIdAttribute(const char16_t* id) {
    if (id == nullptr || (isNetscape_ && browserVersion_ < 6)) return;
    Raw(u" ID=");
    Quoted(id);
}

// A value of -1 means not set for x, y, width and height. In grid style the position and offsets
// are left out, since the table places the cell. With inch units, an absolute style at x 1250 with
// y unset and a width of 50 percent gives "position:absolute; left:1.250in; width:50%".
void LXHTML40::PositionDeclarations(std::u16string* out, const CellStyle& s, bool withBackground) {
    const int32_t units = instance_ != nullptr ? instance_->units : 1;
    if (!gridStyle_) {
        out->append(s.absolute ? u"position:absolute" : u"position:relative");
        if (s.x != -1) out->append(u"; left:" + FormatLength(s.x, units));
        if (s.y != -1) out->append(u"; top:" + FormatLength(s.y, units));
    }
    // The report's background stands in for a transparent object's, but just when it is a colour
    // code; a plain RGB background, with a zero top byte, adds nothing.
    if (withBackground && s.transparent && instance_ != nullptr && (instance_->backgroundColor & 0xFF000000u)) {
        char16_t color[16];
        FormatRgb(ResolveColorCode(instance_->backgroundColor), color);
        out->append(u"; background-color:");
        out->append(color);
    }
    if (s.width != -1) {
        out->append(u"; width:");
        if (s.widthPercent)
            AppendFormat(out, "%lu%%", static_cast<unsigned long>(s.width));
        else
            out->append(FormatLength(s.width, units));
    }
    if (s.height != -1) out->append(u"; height:" + FormatLength(s.height, units));
    if (s.collapseBorders) out->append(u"; border-collapse:collapse");
}

// The shared class carries the look, and position and size are added per element: inline in a
// STYLE attribute, or for Netscape before version 6 as a sheet rule tied to a generated id.
void LXHTML40::WriteStyleAttributes(CellStyle* style, bool withTabIndex) {
    // Must precede the base call, which may write the class rule and adds a width of 100% when
    // this is not set.
    if (style->width != -1) style->widthSet = 1;
    LXHTML32WithStyleSheet::WriteStyleAttributes(style, withTabIndex);
    if (isNetscape_ && browserVersion_ < 6) {
        std::u16string layer = u"layer";
        // The number is drawn anew for each element, since the rule holds that element's own
        // position.
        AppendFormat(&layer, "%lX", shUniqueNumber());
        Sheet(u"#" + layer + u" {");
        PositionDeclarations(&sheet_, *style, true);
        Sheet(u"}\r\n");
        Raw(u" ID=");
        Raw(layer);
    } else {
        std::u16string declarations;
        PositionDeclarations(&declarations, *style, false);
        Raw(u" STYLE=\"");
        Raw(declarations);
        Raw(u"\"");
    }
    if (withTabIndex && style->displayOnly) Raw(u" READONLY");
}

// The style must not be null, as the content style is derived from it. An image takes the place of
// the caption, while the value still goes into the VALUE attribute; with neither, the button is
// empty.
void LXHTML40::Button(const char16_t* name, const char16_t* value, const char16_t* image, char16_t* events,
                      CellStyle* style, const char16_t* attrs) {
    Attribute(u"<BUTTON TYPE=", u"button");
    NamedOpening(u" NAME=", name, attrs);
    Attribute(u" VALUE=", value);
    // Takes the events text before it is written, so a change made to it there reaches the tag.
    ButtonStyle(style, events);
    Raw(events);
    Raw(u">");

    CellStyle content = ButtonContentStyle(*style, instance_, &fine_);
    if (image != nullptr) {
        Image(image, nullptr, -1, -1, nullptr, &content);
    } else if (value != nullptr) {
        DivBegin(nullptr, &content, nullptr);
        EscapeHtmlText(&body_, value, false, false);
        DivEnd();
    }
    Raw(u"</BUTTON>");
}

// Leaves the element open; the caller closes it with FieldsetEnd after the legend and content.
void LXHTML40::FieldsetBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) {
    BlockBegin(u"<FIELDSET", attrs, style, id);
}

void LXHTML40::FieldsetEnd() { BlockEnd(u"</FIELDSET>"); }

void LXHTML40::LegendBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) {
    BlockBegin(u"<LEGEND", attrs, style, id);
}

void LXHTML40::LegendEnd() { BlockEnd(u"</LEGEND>"); }

// Appends to the given buffer and not to the page body. The frame starts hidden and hides itself
// again when it loses focus. Its id is the control name plus "_calFrame", so "dw_1" gives
// "dw_1_calFrame"; a null name falls back to "htmllx".
void LXHTML40::CalendarFrame(shTextBuffer* out, const char16_t* controlName) {
    std::u16string text =
        u"<iframe src=\"javascript:false;\""
        u" style=\"display:none;position:absolute;width:172px;height:182px;z-index:32767;\" id=\"";
    EscapeHtmlText(&text, controlName != nullptr ? controlName : u"htmllx", false, false);
    text.append(
        u"_calFrame\" marginheight=\"0\" marginwidth=\"0\" noresize frameborder=\"0\" scrolling=\"no\""
        u" onblur=\"{this.style.display='none';}\"></iframe>\r\n");
    shTextBufferAppend(out, text);
}
