/*
 * Builds the markup of an XSL-FO document as UTF-16 text, piece by piece, in the order the caller
 * asks for it. Page content collects in three strings, body, header and footer, and the Begin and
 * End calls of the regions switch which one is written to. The finished text is the prolog, then
 * the static content, then the body with its closing tags. While a writer lives, its instance
 * measures at 1000 pixels per inch, so a pixel is a thousandth of an inch. In a style, a position
 * or size of -1 means not given and leaves its attribute out. Begin calls leave elements open, so
 * each needs its End call.
 */
#include "xml/xslfo_writer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/instance.h"
#include "expression/page_marks.h"
#include "paint/report_geometry.h"
#include "platform/shr/text16.h"
#include "web/html32_writer.h"
#include "web/text_renderer.h"

namespace {

constexpr const char16_t* kFoNamespace = u"http://www.w3.org/1999/XSL/Format";
constexpr const char16_t* kSvgNamespace = u"http://www.w3.org/2000/svg";
// Either of these flag bits in the instance's background colour makes the page background
// transparent, whatever the rest of the value says.
constexpr uint32_t kTransparentBits = 0x20000000u | 0x40000000u;

// Widens byte by byte without any code page, so it is right for plain ASCII only.
std::u16string AsciiText(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

template <typename... Args>
std::u16string Format(const char* format, Args... args) {
    // A result longer than 127 characters is cut off here, so this is for short numeric pieces;
    // text of open length has to be appended directly.
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return AsciiText(text);
}

// The red part sits in the lowest byte, so the bytes are written in the reverse of their order in
// the number: 0xFF8000 becomes "#0080ff". A value with anything above the low 24 bits is not a
// plain colour and comes out as silver.
std::u16string ColorText(uint32_t value) {
    if (value >= 0x1000000u) return u"silver";
    return Format("#%02lx%02lx%02lx", static_cast<unsigned long>(value & 0xFF),
                  static_cast<unsigned long>((value >> 8) & 0xFF), static_cast<unsigned long>((value >> 16) & 0xFF));
}

// An attribute value: every markup character escaped, characters XML
// cannot carry replaced.
void AppendAttributeValue(std::u16string* out, std::u16string_view text) {
    for (char16_t c : text) {
        switch (c) {
        case u'&': out->append(u"&amp;"); break;
        case u'<': out->append(u"&lt;"); break;
        case u'>': out->append(u"&gt;"); break;
        case u'"': out->append(u"&quot;"); break;
        // Line breaks and tabs are written as character references because an XML parser turns the
        // plain characters into blanks inside an attribute value.
        case u'\r': out->append(u"&#13;"); break;
        case u'\n': out->append(u"&#10;"); break;
        case u'\t': out->append(u"&#9;"); break;
        default: out->push_back(c < 0x20 || c == 0xFFFE || c == 0xFFFF ? char16_t(0xFFFD) : c);
        }
    }
}

// The attributes of one element: a later value of a name replaces the
// earlier one in its place, so that no element carries a name twice.
class Attributes {
public:
    // The list is searched from the start each time, which is fine for the dozen or so names of an
    // element, and keeps the attributes in the order they were first set.
    void Set(std::u16string_view name, std::u16string_view value) {
        for (auto& a : list_) {
            if (a.first == name) {
                a.second = value;
                return;
            }
        }
        list_.emplace_back(name, value);
    }
    bool Has(std::u16string_view name) const {
        for (const auto& a : list_)
            if (a.first == name) return true;
        return false;
    }
    // Values are stored unescaped and escaped here, so a caller that escaped a value before
    // setting it would get it escaped twice. The leading blank lets the result follow an element
    // name directly.
    void AppendTo(std::u16string* out) const {
        for (const auto& a : list_) {
            out->append(u" ");
            out->append(a.first);
            out->append(u"=\"");
            AppendAttributeValue(out, a.second);
            out->append(u"\"");
        }
    }

private:
    std::vector<std::pair<std::u16string, std::u16string>> list_;
};

// The font size in points from a font text ("10pt Helvetica"); 0 without.
int32_t FontPoints(const CellStyle* style) {
    if (style == nullptr) return 0;
    const std::u16string_view font(style->font);
    const size_t p = font.find(u'p');
    if (p == std::u16string_view::npos) return 0;
    int32_t n = 0;
    for (size_t i = 0; i < p && font[i] >= u'0' && font[i] <= u'9'; ++i) n = n * 10 + (font[i] - u'0');
    return n;
}

// The part of the font text before its first blank ("10pt").
std::u16string FontSizeText(const CellStyle* style) {
    const std::u16string_view font(style->font);
    // Without a blank, find returns npos and substr then yields the whole text.
    return std::u16string(font.substr(0, font.find(u' ')));
}

void SetBackground(Attributes* a, const CellStyle* style) {
    // A back colour of 0 counts as no colour, so it is written as transparent even where the
    // transparent flag is off.
    if (style->transparent || style->backColor == 0) {
        a->Set(u"background-color", u"transparent");
    } else {
        a->Set(u"background-color", ColorText(style->backColor));
    }
}

// The border of a border kind 1..8 (kind 0 is the caller's).
void SetBorderOfKind(Attributes* a, int kind) {
    static const char16_t* const kStyles[] = {nullptr,       u"groove",          u"solid",  u"double",
                                              u"none none solid", u"inset",    u"outset", u"outset", u"inset"};
    // Kinds outside the table write nothing at all. Callers rely on this: Button sets the kind to
    // -1 so that no second border joins its own.
    if (kind < 1 || kind > 8) return;
    a->Set(u"border-style", kStyles[kind]);
    a->Set(u"border-width", u"0.001in");
}

}  // namespace

LXXSLFO::LXXSLFO(LXInstance* instance, bool gridStyle) : instance_(instance), gridStyle_(gridStyle) {
    if (instance_ == nullptr) return;
    // The four resolutions have to be saved before they are overwritten: the destructor puts them
    // back, and ToThousandths reads the screen values from slots 1 and 3.
    saved_[0] = instance_->pixelsPerInchX;
    saved_[1] = instance_->screenPixelsPerInchX;
    saved_[2] = instance_->pixelsPerInchY;
    saved_[3] = instance_->screenPixelsPerInchY;
    // With 1000 pixels to the inch, geometry computed for the instance comes out in thousandths of
    // an inch, the unit FormatLength expects.
    instance_->pixelsPerInchX = instance_->screenPixelsPerInchX = 1000;
    instance_->pixelsPerInchY = instance_->screenPixelsPerInchY = 1000;
    // Geometry worked out at the former resolution no longer holds, so it has to be dropped after
    // the change, here and again when the resolution is restored.
    InvalidateObjectGeometry(instance_);
    // A CJK character takes two bytes in a double-byte ANSI code page.
    doubleByte_ = text16::ToAnsi(u"\u4E00").size() == 2;
}

// Gives the instance its own resolution back. The instance must therefore outlive the writer, and
// of two writers on one instance the later has to go first, or the 1000 it saved would be restored
// last.
LXXSLFO::~LXXSLFO() {
    if (instance_ == nullptr) return;
    instance_->pixelsPerInchX = saved_[0];
    instance_->screenPixelsPerInchX = saved_[1];
    instance_->pixelsPerInchY = saved_[2];
    instance_->screenPixelsPerInchY = saved_[3];
    InvalidateObjectGeometry(instance_);
}

// The string that output goes to at the moment. Fetch it anew after a change of target, since the
// reference stays with the old string.
std::u16string& LXXSLFO::Current() {
    if (target_ == targetFooter) return footer_;
    if (target_ == targetHeader) return header_;
    return body_;
}

void LXXSLFO::Ascii(const char* text) { Current().append(AsciiText(text)); }

// Sets the decimal point by text rather than by division, so no rounding or locale can creep in.
// At least four digits are made so that one always stands before the point: 1500 gives "1.500in",
// 5 gives "0.005in" and -250 gives "-0.250in".
std::u16string LXXSLFO::FormatLength(int32_t value) {
    const bool negative = value < 0;
    // Widened before the sign is turned, because the smallest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::u16string digits = Format("%04lld", negative ? -static_cast<long long>(value) : static_cast<long long>(value));
    std::u16string out = negative ? u"-" : u"";
    out += digits.substr(0, digits.size() - 3) + u"." + digits.substr(digits.size() - 3) + u"in";
    return out;
}

int32_t LXXSLFO::ToThousandths(int32_t pixels, bool horizontal) const {
    // Uses the saved screen resolution, not the instance's present one, which is 1000 while the
    // writer lives and would leave the value unchanged.
    int32_t dpi = saved_[horizontal ? 1 : 3];
    if (dpi <= 0) dpi = 96;
    const long long v = static_cast<long long>(pixels) * 1000;
    // Half the divisor is added away from zero so that the division rounds to the nearest: 1 pixel
    // at 96 per inch is (1000 + 48) / 96 = 10, and -1 pixel is -10.
    const long long t = (v >= 0 ? v + dpi / 2 : v - dpi / 2) / dpi;
    return static_cast<int32_t>(std::clamp<long long>(t, INT32_MIN, INT32_MAX));
}

void LXXSLFO::WriteMasters(std::u16string* out, const char* name, const std::u16string& width,
                           const std::u16string& height, int32_t footerExtent, int32_t headerExtent) const {
    out->append(u"<fo:simple-page-master\r\nmargin-right=\"0.25in\" margin-left=\"0.25in\"");
    // With a footer, the page's bottom margin is left out and the footer's extent becomes the
    // bottom margin of the body region further down.
    if (footerExtent == 0) out->append(u" margin-bottom=\"0.25in\"");
    out->append(u" margin-top=\"0.25in\"\r\npage-width=\"" + width + u"\" page-height=\"" + height +
                u"\" master-name=\"" + AsciiText(name) + u"\">\r\n");
    // The value of this attribute stays open. Each optional margin below starts with the quote
    // that ends the attribute before it and leaves its own open, and the last quote comes with the
    // end of the tag, so these pieces cannot be reordered or ended singly.
    out->append(u"<fo:region-body background-color=\"");
    const uint32_t background = instance_ != nullptr ? instance_->backgroundColor : 0xFFFFFFu;
    out->append((background & kTransparentBits) != 0 ? std::u16string(u"transparent")
                                                     : ColorText(ResolveColorCode(background) & 0xFFFFFFu));
    const std::u16string extent = FormatLength(footerExtent);
    if (footerExtent != 0) out->append(u"\" margin-bottom=\"" + extent);
    // The page header has a region of its own above the body's, which would
    // otherwise paint its background over it.
    const std::u16string top = FormatLength(headerExtent);
    if (headerExtent > 0) out->append(u"\" margin-top=\"" + top);
    // The regions in the order the page master's content takes them: the
    // body, the before region, the after region.
    out->append(u"\"/>\r\n");
    out->append(headerExtent > 0 ? u"<fo:region-before extent=\"" + top + u"\"/>\r\n" : u"<fo:region-before/>\r\n");
    if (footerExtent != 0) out->append(u"<fo:region-after extent=\"" + extent + u"\"/>\r\n");
    out->append(u"</fo:simple-page-master>\r\n");
}

// Writes everything up to the open page sequence. The static content and then the flow have to
// follow, in that order, as XSL-FO takes static content only ahead of the flow.
void LXXSLFO::WriteProlog(std::u16string* out, int32_t pageWidth, int32_t pageHeight, int32_t footerExtent,
                          int32_t headerExtent) {
    // The declared encoding fits only a file that stores the string's 16-bit units low byte first.
    out->append(u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\r\n");
    out->append(u"<fo:root xmlns:fo=\"" + std::u16string(kFoNamespace) + u"\">\r\n<fo:layout-master-set>\r\n");
    // The margins added, at most the largest length.
    const std::u16string width = pageWidth > 8000 ? FormatLength(std::min(pageWidth, INT32_MAX - 500) + 500) : u"8.5in";
    const std::u16string height =
        pageHeight > 10000 ? FormatLength(std::min(pageHeight, INT32_MAX - 1000) + 1000) : u"11in";
    // Both masters get the same measures, so the first page and the rest are laid out alike, but
    // the sequence master below refers to both names and needs both to exist.
    WriteMasters(out, "first", width, height, footerExtent, headerExtent);
    WriteMasters(out, "rest", width, height, footerExtent, headerExtent);
    out->append(
        u"<fo:page-sequence-master master-name=\"psmLX\">\r\n"
        u"<fo:repeatable-page-master-alternatives>\r\n"
        u"<fo:conditional-page-master-reference master-reference=\"first\"\r\n"
        u"page-position=\"first\" />\r\n"
        u"<fo:conditional-page-master-reference master-reference=\"rest\"\r\n"
        u"page-position=\"rest\" />\r\n"
        u"<!-- recommended fallback procedure -->\r\n"
        u"<fo:conditional-page-master-reference master-reference=\"rest\" />\r\n"
        u"</fo:repeatable-page-master-alternatives>\r\n"
        u"</fo:page-sequence-master>\r\n"
        u"</fo:layout-master-set>\r\n"
        u"<fo:page-sequence master-reference=\"psmLX\">\r\n");
}

// The flow opened here is closed by CloseDocument, or on the way by the text of
// BuildFreshPageText, which opens another.
void LXXSLFO::BeginBody() {
    target_ = targetBody;
    Raw(u"<fo:flow flow-name=\"xsl-region-body\">\r\n");
}

void LXXSLFO::BeginFooter() {
    target_ = targetFooter;
    Raw(u"<fo:static-content flow-name=\"xsl-region-after\">\r\n");
}

void LXXSLFO::EndFooter() {
    // The end tag has to be written before the target changes, or it would land in the body.
    Raw(u"</fo:static-content>\r\n");
    target_ = targetBody;
}

void LXXSLFO::BeginHeader() {
    target_ = targetHeader;
    Raw(u"<fo:static-content flow-name=\"xsl-region-before\">\r\n");
}

// Both static regions end with the same tag and both return to the body, so the footer's end
// serves the header too.
void LXXSLFO::EndHeader() { EndFooter(); }

// Turns a style into the attributes of a box and appends them to the element just being opened.
// This can raise the height in the caller's style, and code that reads the style afterwards sees
// the raised value.
void LXXSLFO::WriteBoxAttributes(CellStyle* style) {
    Attributes a;
    if (style != nullptr) {
        SetBackground(&a, style);
        if (style->borderStyle == 0) {
            if (style->transparent) {
                // A transparent box without a border still gets a thin one, in its back colour. A
                // colour with bits above the low 24 is replaced by the instance's resolved
                // background.
                a.Set(u"border-style", u"solid");
                a.Set(u"border-width", u"0.001in");
                uint32_t color = style->backColor;
                if (color >= 0x1000000u && instance_ != nullptr) color = ResolveColorCode(instance_->backgroundColor);
                a.Set(u"border-color", ColorText(color));
            } else {
                a.Set(u"border-style", u"none");
            }
        } else {
            SetBorderOfKind(&a, style->borderStyle);
        }
        a.Set(u"position", style->absolute ? u"absolute" : u"relative");
        // Only exactly -1 stands for not given; other negative positions are written as negative
        // lengths.
        if (style->x != -1) a.Set(u"left", FormatLength(style->x));
        if (style->y != -1) a.Set(u"top", FormatLength(style->y));
        if (style->width != -1) a.Set(u"width", FormatLength(style->width));
        if (style->height != -1) {
            // At least one line of the font: the size in points times 16.7.
            const int32_t points = FontPoints(style);
            if (points > 0) {
                const double least = points * 16.7;
                // Adding just under one rounds up to whole thousandths: 12 points need 200.4, so a
                // height of 150 becomes 201. A height that is already enough stays as it is.
                if (style->height < least) style->height = int32_t(least + 0.999999);
            }
            a.Set(u"height", FormatLength(style->height));
        }
    }
    a.AppendTo(&Current());
}

void LXXSLFO::WriteFontAttributes(const CellStyle* style) {
    if (style == nullptr) return;
    Attributes a;
    SetBackground(&a, style);
    // Without a font text only the background is written; colour, alignment and border are left to
    // what surrounds the element.
    if (style->font[0] != 0) {
        const std::u16string_view font(style->font);
        const size_t blank = font.find(u' ');
        a.Set(u"color", ColorText(style->textColor));
        // The font text is split at its first blank, so "10pt Courier New" gives the size "10pt"
        // and the family "Courier New". Without a blank the family is empty.
        a.Set(u"font-size", font.substr(0, blank));
        a.Set(u"font-family", blank == std::u16string_view::npos ? std::u16string_view() : font.substr(blank + 1));
        a.Set(u"font-style", style->italic ? u"italic" : u"normal");
        // Weights up to 500 are normal and all above are bold.
        a.Set(u"font-weight", style->fontWeight < 501 ? u"normal" : u"bold");
        // Underline and strike-out together make one decoration.
        if (style->underline && style->strikeOut) {
            a.Set(u"text-decoration", u"underline line-through");
        } else if (style->underline) {
            a.Set(u"text-decoration", u"underline");
        } else if (style->strikeOut) {
            a.Set(u"text-decoration", u"line-through");
        } else {
            a.Set(u"text-decoration", u"none");
        }
        const char16_t* align = style->alignment == 1   ? u"right"
                                : style->alignment == 2 ? u"center"
                                : style->alignment == 3 ? u"justify"
                                                        : u"left";
        a.Set(u"text-align", align);
        if (style->borderStyle == 0) a.Set(u"border-style", u"none");
        SetBorderOfKind(&a, style->borderStyle);
    }
    a.AppendTo(&Current());
}

void LXXSLFO::BeginBlockContainer(CellStyle* style) {
    Raw(u"<fo:block-container");
    WriteBoxAttributes(style);
    Raw(u">\r\n");
}

void LXXSLFO::EndBlockContainer() { Raw(u"</fo:block-container>\r\n"); }

void LXXSLFO::PageBreak() {
    // From a count of zero, thirty breaks are written as plain blocks and the next one resets the
    // count and takes the other way.
    if (pageBreaks_ <= 29) {
        ++pageBreaks_;
        Raw(u"<fo:block break-before=\"page\"/>\r\n");
        return;
    }
    pageBreaks_ = 0;
    // The marker stands for a change of page sequence, which closes the flow. Only the body has a
    // flow open, so static content keeps the plain break.
    if (target_ == targetBody) {
        Raw(kFreshPageMarker);
    } else {
        Raw(u"<fo:block break-before=\"page\"/>\r\n");
    }
}

// Ends the running page sequence and starts another with the same masters. Static content belongs
// to a single page sequence, so header and footer are repeated here, ahead of the flow; both must
// be complete when this is called.
std::u16string LXXSLFO::BuildFreshPageText() const {
    std::u16string out = u"</fo:flow>\r\n</fo:page-sequence>\r\n<fo:page-sequence master-reference=\"psmLX\">\r\n";
    out += header_;
    out += footer_;
    out += u"<fo:flow flow-name=\"xsl-region-body\">\r\n\r\n";
    return out;
}

// Shifts content by means of a table: an empty first column as wide as x, and an empty first row
// as high as y. The cell that takes the content is left open, and the flag handed back has to go
// to ClosePlacement. Without a placement or an x nothing is written, and y is then not applied
// either.
void LXXSLFO::OpenPlacement(const CellStyle* placement, int32_t secondWidth, int32_t height, bool* opened) {
    *opened = placement != nullptr && placement->x != -1;
    if (!*opened) return;
    Raw(u"<fo:table>\r\n<fo:table-column column-width=\"" + FormatLength(placement->x) + u"\"/>\r\n");
    if (secondWidth != -1) Raw(u"<fo:table-column column-width=\"" + FormatLength(secondWidth) + u"\"/>\r\n");
    Raw(u"<fo:table-body>\r\n");
    if (placement->y != -1) {
        // The spacer row fills only the first column; a cell in it is enough to give the row its
        // height.
        Raw(u"<fo:table-row><fo:table-cell height=\"" + FormatLength(placement->y) +
            u"\"><fo:block/></fo:table-cell></fo:table-row>\r\n");
    }
    Raw(u"<fo:table-row><fo:table-cell><fo:block/></fo:table-cell>\r\n<fo:table-cell");
    if (height != -1) Raw(u" height=\"" + FormatLength(height) + u"\"");
    Raw(u">\r\n");
}

void LXXSLFO::ClosePlacement(bool opened) {
    if (opened) Raw(u"</fo:table-cell>\r\n</fo:table-row>\r\n</fo:table-body>\r\n</fo:table>\r\n");
}

// The height comes before the width here, while OpenPlacement takes the width first. Both sizes
// apply to the picture itself and, when it is placed, to its cell as well.
void LXXSLFO::Picture(std::u16string_view file, int32_t height, int32_t width, const CellStyle* placement) {
    bool opened = false;
    OpenPlacement(placement, width, height, &opened);
    Raw(u"<fo:block><fo:external-graphic src=\"");
    AppendAttributeValue(&Current(), file);
    Raw(u"\"");
    if (height != -1) Raw(u" content-height=\"" + FormatLength(height) + u"\"");
    if (width != -1) Raw(u" content-width=\"" + FormatLength(width) + u"\"");
    Raw(u"/></fo:block>\r\n");
    ClosePlacement(opened);
}

void LXXSLFO::PictureButton(std::u16string_view, std::u16string_view file, std::u16string_view,
                            const CellStyle* style) {
    bool opened = false;
    // No height is passed for the cell, so it grows with the picture and the button's border
    // around it.
    OpenPlacement(style, style != nullptr ? style->width : -1, -1, &opened);
    Raw(u"<fo:block border-style=\"outset\" border-width=\"0.02in\" background-color=\"silver\" border-color=\"silver\">"
        u"\r\n<fo:external-graphic src=\"");
    AppendAttributeValue(&Current(), file);
    Raw(u"\"");
    if (style != nullptr && style->width != -1) Raw(u" content-width=\"" + FormatLength(style->width) + u"\"");
    if (style != nullptr && style->height != -1) Raw(u" content-height=\"" + FormatLength(style->height) + u"\"");
    Raw(u"/></fo:block>\r\n");
    ClosePlacement(opened);
}

void LXXSLFO::Button(std::u16string_view, std::u16string_view text, CellStyle* style) {
    Raw(u"<fo:block-container border-style=\"outset\" border-width=\"0.02in\"");
    // The outset border is already written, and XML forbids a second border-style on one element.
    // The change stays in the caller's style, and it also keeps the border out of the inner
    // block's font attributes.
    style->borderStyle = -1;
    // The box's own background, or silver for a button without one.
    std::u16string box;
    // WriteBoxAttributes writes to the current target, so the target's string is swapped out for
    // an empty one, filled, and swapped back. That leaves the attributes alone in box, where they
    // can be edited; the target must not change in between.
    std::swap(box, Current());
    WriteBoxAttributes(style);
    std::swap(box, Current());
    if (style->backColor == 0 || style->transparent) {
        const size_t at = box.find(u" background-color=\"transparent\"");
        // 31 is the length of the searched text with its leading blank and both quotes. The
        // attribute has to go before silver is added, or the name would stand twice.
        if (at != std::u16string::npos) box.erase(at, 31);
        box += u" background-color=\"silver\" border-color=\"silver\"";
    }
    Raw(box);
    Raw(u">\r\n<fo:block");
    WriteFontAttributes(style);
    Raw(u">\r\n");
    AppendEscaped(&Current(), text);
    Raw(u"\r\n</fo:block>\r\n</fo:block-container>\r\n");
}

void LXXSLFO::TextField(std::u16string_view content, CellStyle* style) {
    Raw(u"<fo:block-container");
    Attributes fixed;
    // The border for a field whose box attributes name none, which happens without a style or with
    // a border kind outside 0 to 8.
    fixed.Set(u"border-color", u"black");
    fixed.Set(u"border-style", u"solid");
    fixed.Set(u"border-width", u"0.001in");
    std::u16string box;
    std::swap(box, Current());
    // Collected apart from the target first, since what the box holds decides which of the border
    // attributes may still be added without repeating a name. A box of kind 4, for one, brings a
    // style and a width but no colour, and only black is added.
    WriteBoxAttributes(style);
    std::swap(box, Current());
    // The object's own border, where it has one, replaces the field's.
    if (box.find(u" border-style=") == std::u16string::npos) fixed.AppendTo(&Current());
    else if (box.find(u" border-color=") == std::u16string::npos) Raw(u" border-color=\"black\"");
    Raw(box);
    Raw(u">\r\n<fo:block");
    WriteFontAttributes(style);
    Raw(u">\r\n");
    AppendEscaped(&Current(), content);
    Raw(u"\r\n</fo:block>\r\n</fo:block-container>\r\n");
}

void LXXSLFO::PasswordField(std::u16string_view, std::u16string_view text, CellStyle* style) {
    // The text itself never reaches the document, only its length in 16-bit units, so a character
    // outside the basic plane shows as two asterisks.
    TextField(std::u16string(text.size(), u'*'), style);
}

void LXXSLFO::EditField(std::u16string_view, std::u16string_view text, CellStyle* style) { TextField(text, style); }

void LXXSLFO::DropDownField(std::u16string_view, std::u16string_view text, CellStyle* style) {
    TextField(text, style);
}

int32_t LXXSLFO::MarkSize(const CellStyle* style, bool first, bool second) const {
    // The same condition as in CheckBox and RadioButton: the font decides the size only when it is
    // asked for and no tick is. A 12 point font gives 120, any other case 100.
    if (!first && second) return FontPoints(style) * 10;
    return 100;
}

void LXXSLFO::CheckBox(std::u16string_view, std::u16string_view, CellStyle* style, bool checked, bool tick,
                       bool fontSize) {
    // A tick has a fixed drawing of 8 by 8, so the font size applies only without one. Sizing by
    // font reads the style's font text and needs a style.
    const bool sized = fontSize && !tick;
    const int32_t a = sized ? FontPoints(style) : 10;
    std::u16string size = u" width=\"8\" height=\"8\"";
    if (sized) {
        const std::u16string n = FontSizeText(style);
        size = u" width=\"" + n + u"\" height=\"" + n + u"\"";
    }
    Raw(u"<fo:instream-foreign-object>\r\n<svg:svg xmlns:svg=\"" + std::u16string(kSvgNamespace) + u"\"" + size +
        u">\r\n<svg:g style=\"fill:white; stroke:#000000\">\r\n<svg:rect x=\"0\" y=\"0\"" + size + u"/>\r\n");
    if (checked) {
        if (tick) {
            Raw(u"<svg:polyline points=\"1,4 3,7 7,1\"/>\r\n");
        } else if (fontSize) {
            // The corner points are fractions of the font size in whole numbers: 12 points give
            // 3,6 then 4,9 then 10,1, a tick that stays inside the 12 by 12 box.
            Raw(Format("<svg:polyline points=\"%d,%d %d,%d %d,%d\"/>\r\n", a / 4, a / 2, 3 * a / 8, 3 * a / 4, 7 * a / 8,
                       a / 8));
        } else {
            Raw(u"<svg:line x1=\"0\" y1=\"0\" x2=\"8\" y2=\"8\"/>\r\n<svg:line x1=\"0\" y1=\"8\" x2=\"8\" y2=\"0\"/>\r\n");
        }
    }
    Raw(u"</svg:g>\r\n</svg:svg>\r\n</fo:instream-foreign-object>\r\n");
}

void LXXSLFO::RadioButton(std::u16string_view, std::u16string_view, CellStyle* style, bool checked, bool tick,
                          bool fontSize) {
    std::u16string size = u" width=\"10\" height=\"10\"";
    std::u16string circle = u" cx=\"5\" cy=\"5\" r=\"4\"";
    int32_t a = 5;
    if (fontSize && !tick) {
        const std::u16string n = FontSizeText(style);
        const int32_t b = FontPoints(style) / 2;
        size = u" width=\"" + n + u"\" height=\"" + n + u"\"";
        // The circle is centred in a square of the font size, one unit short of its edge: 12
        // points give a centre of 6 and a radius of 5.
        circle = Format(" cx=\"%d\" cy=\"%d\" r=\"%d\"", b, b, b - 1);
        a = b;
    }
    Raw(u"<fo:instream-foreign-object>\r\n<svg:svg xmlns:svg=\"" + std::u16string(kSvgNamespace) + u"\"" + size +
        u">\r\n<svg:g style=\"fill:white; stroke:#000000\">\r\n<svg:circle" + circle + u"/>\r\n");
    // The dot's radius is four less than the centre but at least 1, so that it stays visible at
    // small sizes: a centre of 6 gives 2, and one of 5 or 4 gives 1.
    if (checked) Raw(Format("<svg:circle cx=\"%d\" cy=\"%d\" r=\"%d\" fill=\"black\"/>\r\n", a, a, a - 4 > 0 ? a - 4 : 1));
    Raw(u"</svg:g>\r\n</svg:svg>\r\n</fo:instream-foreign-object>\r\n");
}

void LXXSLFO::Line(const CellStyle* placement) {
    Raw(u"<fo:instream-foreign-object>\r\n<svg:svg xmlns:svg=\"" + std::u16string(kSvgNamespace) + u"\"");
    // Two heights are in play. The drawing area gets the real height, or 0.100in for 0, so that it
    // does not vanish, while the line's end drops to 0 for heights up to 200, which makes it
    // level. A height of 150 thus gives a level line in an area of 0.150in.
    if (placement != nullptr) {
        if (placement->width != -1) Raw(u" width=\"" + FormatLength(placement->width) + u"\"");
        if (placement->height != -1)
            Raw(u" height=\"" + FormatLength(placement->height == 0 ? 100 : placement->height) + u"\"");
    }
    Raw(u">\r\n<svg:g style=\"fill:currentColor; stroke:#000000; stroke-width:0.001in\">\r\n<svg:line x1=\"0\" y1=\"0\"");
    if (placement != nullptr) {
        if (placement->width != -1) Raw(u" x2=\"" + FormatLength(placement->width) + u"\"");
        if (placement->height != -1)
            Raw(u" y2=\"" + FormatLength(placement->height < 201 ? 0 : placement->height) + u"\"");
    }
    Raw(u"/>\r\n</svg:g>\r\n</svg:svg>\r\n</fo:instream-foreign-object>\r\n");
}

// Appends to the caller's string, as TableColumn does, while the body, rows, cells and EndTable go
// to the current target. The caller has to bring both together in the right order. Six inches is
// the least size either way: a width of 7200 gives 7.200in, one of 3000 gives 6in.
void LXXSLFO::BeginTable(std::u16string* out, bool border, const CellStyle* box) {
    const std::u16string height =
        box != nullptr && box->height > 6000 ? FormatLength(box->height) : std::u16string(u"6in");
    const std::u16string width = box != nullptr && box->width > 6000 ? FormatLength(box->width) : std::u16string(u"6in");
    out->append(u"<fo:block-container height=\"" + height + u"\" width=\"" + width +
                u"\" background-color=\"transparent\">\r\n<fo:table");
    if (border) {
        out->append(u" border-collapse=\"collapse\" border-color=\"black\" border-style=\"solid\" border-width=\"0.001in\""
                    u" height=\"" + height + u"\"");
    }
    out->append(u" background-color=\"transparent\">\r\n");
}

void LXXSLFO::EndTable() { Raw(u"</fo:table>\r\n</fo:block-container>\r\n"); }

void LXXSLFO::TableColumn(std::u16string* out, int32_t width) {
    out->append(u"<fo:table-column");
    // A width of 0 or less leaves the attribute out, so that the formatter chooses the width.
    if (width > 0) out->append(u" column-width=\"" + FormatLength(width) + u"\"");
    out->append(u"/>\r\n");
}

void LXXSLFO::BeginTableBody() { Raw(u"<fo:table-body>\r\n"); }
void LXXSLFO::EndTableBody() { Raw(u"</fo:table-body>\r\n"); }
void LXXSLFO::BeginTableRow() { Raw(u"<fo:table-row>\r\n"); }
void LXXSLFO::EndTableRow() { Raw(u"</fo:table-row>\r\n"); }

void LXXSLFO::BeginTableCell(CellStyle* style, int32_t columns, int32_t rows, int32_t width) {
    Raw(u"<fo:table-cell padding=\"2pt\"");
    if (style != nullptr) {
        // Called while the cell's start tag is still open, as the box attributes belong to the
        // cell itself. The alignment is added by hand because they do not include it.
        WriteBoxAttributes(style);
        const char16_t* align = style->alignment == 1   ? u"right"
                                : style->alignment == 2 ? u"center"
                                : style->alignment == 3 ? u"justify"
                                                        : u"left";
        Raw(u" text-align=\"" + std::u16string(align) + u"\"");
    }
    // A span of one is the default in XSL-FO, so only larger ones are written.
    if (columns > 1) Raw(Format(" number-columns-spanned=\"%d\"", static_cast<int>(columns)));
    if (rows > 1) Raw(Format(" number-rows-spanned=\"%d\"", static_cast<int>(rows)));
    // A percentage of the table's width.
    if (width > 0) Raw(Format(" width=\"%d%%\"", static_cast<int>(width)));
    Raw(u">\r\n");
}

void LXXSLFO::EndTableCell() { Raw(u"</fo:table-cell>\r\n"); }

void LXXSLFO::BeginTextContainer(std::u16string_view, int32_t height, bool wrap, CellStyle* style) {
    Raw(u"<fo:block-container border-color=\"black\" border-style=\"solid\" border-width=\"0.001in\"");
    // One height: the greater of the style's and the argument.
    const int32_t saved = style != nullptr ? style->height : -1;
    // Raised in the style before the box is written so that a single height attribute comes out.
    // An argument of 200 against a style of 150 gives 0.200in, and the caller's style keeps the
    // greater value.
    if (style != nullptr && height > 0 && height > style->height) style->height = height;
    std::u16string box;
    std::swap(box, Current());
    WriteBoxAttributes(style);
    std::swap(box, Current());
    for (const char16_t* name : {u" border-style=\"", u" border-width=\"", u" border-color=\""}) {
        // The fixed border stands first; the style's own is dropped.
        const size_t at = box.find(name);
        // Erases from the leading blank through the closing quote. The search for that quote
        // starts behind the opening one, and since quotes inside values are escaped, the next one
        // found does end the value.
        if (at != std::u16string::npos) box.erase(at, box.find(u'"', at + std::u16string_view(name).size()) + 1 - at);
    }
    Raw(box);
    // Without a style no box attribute carries the argument's height, so it is added here.
    if ((style == nullptr || saved == -1) && height > 0 && box.find(u" height=\"") == std::u16string::npos)
        Raw(u" height=\"" + FormatLength(height) + u"\"");
    Raw(u">\r\n<fo:block");
    WriteFontAttributes(style);
    // The block stays open for the text, and EndTextContainer closes it together with its
    // container.
    Raw(wrap ? u" wrap-option=\"wrap\">" : u" wrap-option=\"no-wrap\">");
}

void LXXSLFO::EndTextContainer() { Raw(u"</fo:block>\r\n</fo:block-container>\r\n"); }

void LXXSLFO::Comment(const char16_t* text) {
    Raw(u"<!-- ");
    if (text != nullptr) {
        std::u16string t = text;
        // XML allows no double hyphen inside a comment. The search resumes at the same place
        // rather than behind the replacement, so longer runs are split too: "---" becomes "- --"
        // and then "- - -".
        for (size_t at = 0; (at = t.find(u"--", at)) != std::u16string::npos;) t.replace(at, 2, u"- -");
        Raw(t);
    }
    // The blank before the end keeps a hyphen at the end of the text from running into the closing
    // mark.
    Raw(u" -->");
}

void LXXSLFO::Block(const char16_t* text, CellStyle* style, int lineMode) {
    // A null text writes no element at all, while an empty one still makes an empty block, which
    // carries its background and font.
    if (text == nullptr) return;
    Raw(u"<fo:block");
    WriteFontAttributes(style);
    Raw(u">");
    WriteEscapedText(text, style != nullptr ? style->codePage : 1252, lineMode);
    Raw(u"</fo:block>\r\n");
}

void LXXSLFO::Inline(const char16_t* text, CellStyle* style, int lineMode) {
    if (text == nullptr) return;
    Raw(u"<fo:inline");
    WriteFontAttributes(style);
    Raw(u">");
    WriteEscapedText(text, style != nullptr ? style->codePage : 1252, lineMode);
    Raw(u"</fo:inline>\r\n");
}

// For text between tags; attribute values go through AppendAttributeValue, which treats line
// breaks differently and knows no page marks.
void LXXSLFO::AppendEscaped(std::u16string* out, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
        case u'\n': out->push_back(c); break;
        // Carriage returns are dropped and line feeds kept, so both kinds of line ending come out
        // as one line feed.
        case u'\r': break;
        case u'"': out->append(u"&quot;"); break;
        case u'>': out->append(u"&gt;"); break;
        case u'&': out->append(u"&amp;"); break;
        case u'<': out->append(u"&lt;"); break;
        // The page marks of page() and pagecount() are the only markup a
        // text ever makes.
        case kXslFoPageNumberMark: out->append(u"<fo:page-number/>"); break;
        case kXslFoPageCountMark: out->append(u"<fo:page-count/>"); break;
        case 0x80: out->append(u"&#x20AC;"); break;
        case 0xA3:
            // The pair 0xA3 0xA4 is taken as one yen sign and both units are consumed; 0xA3 alone,
            // also at the very end of the text, passes unchanged.
            if (i + 1 < text.size() && text[i + 1] == 0xA4) {
                out->append(u"&#x00A5;");
                ++i;
            } else {
                out->push_back(c);
            }
            break;
        default:
            // XML 1.0 cannot hold these characters even as references, so the replacement
            // character stands in for each and the text keeps its length.
            if ((c < 0x20 && c != u'\t') || c == 0xFFFE || c == 0xFFFF) {
                out->push_back(0xFFFD);
            } else if (c >= 0xD800 && c <= 0xDBFF) {
                // A high surrogate stands only before a low one.
                if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                    out->push_back(c);
                    out->push_back(text[++i]);
                } else {
                    out->push_back(0xFFFD);
                }
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                // A low surrogate that follows a high one was consumed with it above, so one that
                // arrives here has no partner.
                out->push_back(0xFFFD);
            } else {
                out->push_back(c);
            }
        }
    }
}

void LXXSLFO::WriteEscapedText(const char16_t* text, int32_t, int lineMode) {
    if (text == nullptr) return;
    // The line mode says where a line break goes around the text: 1 before it, 2 after it, 3 on
    // both sides, any other value nowhere.
    if (lineMode == 1 || lineMode == 3) Raw(u"\r\n");
    AppendEscaped(&Current(), text);
    if (lineMode == 2 || lineMode == 3) Raw(u"\r\n");
}

// Nothing is escaped here, so the text must already be well-formed markup for the place it lands
// in.
void LXXSLFO::WriteRaw(const char16_t* text) {
    if (text != nullptr) Raw(text);
}

void LXXSLFO::NewLine() { Raw(u"\r\n"); }

void LXXSLFO::WriteUrlEncoded(std::u16string* out, std::u16string_view text) {
    for (char16_t c : text) {
        // The slash is encoded too, so this suits a single part of an address and would break a
        // whole path. Characters beyond ASCII pass unchanged.
        const bool encoded = c == u' ' || c == u'"' || c == u'#' || c == u'%' || c == u'&' || c == u'/' ||
                             (c >= u':' && c <= u'@') || (c >= u'[' && c <= u'^') || c == u'`' ||
                             (c >= u'{' && c <= u'~');
        if (encoded) {
            // Each character in the set is at least 0x20, so the number always has two digits and
            // the field width never pads with a blank: a space becomes %20.
            out->append(Format("%%%2X", static_cast<unsigned>(c)));
        } else {
            out->push_back(c);
        }
    }
}

// Fits text for a script string in double quotes; single quotes are left as they are.
void LXXSLFO::WriteScriptEscaped(std::u16string* out, std::u16string_view text) {
    for (char16_t c : text) {
        switch (c) {
        case u'\n': out->append(u"\\n"); break;
        case u'\r': out->append(u"\\r"); break;
        case u'"': out->append(u"\\\""); break;
        case u'\\': out->append(u"\\\\"); break;
        default: out->push_back(c);
        }
    }
}

// Belongs between WriteProlog and the body's flow, once header and footer are complete.
// CloseDocument appends the body alone, so leaving this out loses both regions.
void LXXSLFO::AppendStaticContent(std::u16string* out) const {
    out->append(header_);
    out->append(footer_);
}

void LXXSLFO::CloseDocument(std::u16string* out) {
    // Goes to the current target, which must be the body again by now; with a header or footer
    // still open the closing tags would miss the document's end.
    Raw(u"</fo:flow>\r\n</fo:page-sequence>\r\n</fo:root>");
    out->append(body_);
}
