/*
 * Turns a CellStyle into inline CSS text by appending declarations to one string, each closed by a
 * semicolon so that results can be joined. LineCss draws a pen as a top border; ShapeCss sets the
 * box size, takes its border from the pen or from FrameCss, then adds fill and corners. The shape
 * borders get their pixel widths from FrameWidth and PenWidth, so a caller that asks those gets
 * the number the CSS carries.
 */
#include "web/shape_css.h"

#include <string>

#include "web/html32_writer.h"
#include "web/text_renderer.h"

namespace {

void AppendNumber(std::u16string* out, int64_t value) {
    for (char c : std::to_string(value)) out->push_back(char16_t(c));
}

void AppendPixels(std::u16string* out, int32_t value) {
    AppendNumber(out, value);
    out->append(u"px");
}

void AppendColor(std::u16string* out, uint32_t color) {
    char16_t text[16];
    FormatRgb(ResolveColorCode(color), text);
    out->append(text);
}

}  // namespace

const char16_t* PenCssStyle(int32_t pen) {
    switch (pen) {
    case 1:
    case 3: return u"dashed";
    case 2:
    case 4: return u"dotted";
    default: return u"solid";
    }
}

std::u16string LineCss(const CellStyle& s) {
    // border:none has to come first: written after border-top, the shorthand would reset it and
    // the line would vanish.
    std::u16string css = u"border:none;border-top:";
    AppendPixels(&css, s.lineWidth > 0 ? s.lineWidth : 1);
    css.push_back(u' ');
    css.append(PenCssStyle(s.lineStyle));
    css.push_back(u' ');
    AppendColor(&css, s.textColor != 0xFFFFFFFFu ? s.textColor : 0);
    css.append(u";margin:0;padding:0;height:0;");
    if (s.width > 0) {
        css.append(u"width:");
        AppendPixels(&css, s.width);
        css.push_back(u';');
    }
    if (s.lineTurn != 0) {
        css.append(u"transform-origin:0 50%;transform:rotate(");
        // lineTurn counts hundredths of a degree: 1205 gives 12, the point, then 0 and 5, hence
        // rotate(12.05deg).
        AppendNumber(&css, s.lineTurn / 100);
        css.push_back(u'.');
        const int32_t hundredths = (s.lineTurn < 0 ? -s.lineTurn : s.lineTurn) % 100;
        css.push_back(char16_t(u'0' + hundredths / 10));
        css.push_back(char16_t(u'0' + hundredths % 10));
        css.append(u"deg);");
    }
    return css;
}

std::u16string FrameCss(const CellStyle& s) {
    // The test also keeps borderStyle a valid index into the nine entries of kBorder. Style 4
    // names three values, for top, sides and bottom, so just the bottom edge is drawn.
    if (s.borderStyle < 1 || s.borderStyle > 8) return std::u16string();
    // A frame of the object's border kind: drawn lines black, lowered and
    // raised ones in two shades of grey.
    static const char16_t* const kBorder[] = {u"",       u"solid", u"solid", u"double", u"none none solid",
                                              u"groove", u"ridge", u"ridge", u"groove"};
    std::u16string css = u"box-sizing:border-box;border-style:";
    css.append(kBorder[s.borderStyle]);
    css.append(u";border-width:");
    AppendPixels(&css, FrameWidth(s));
    css.append(s.borderStyle >= 5 ? u";border-color:#a0a0a0;" : u";border-color:#000000;");
    return css;
}

int32_t FrameWidth(const CellStyle& s) {
    if (s.borderStyle < 1 || s.borderStyle > 8) return 0;
    // The conditional binds last: style 1 gives 2 with borderWidth 6 and 1 with borderWidth 1,
    // while styles 5 to 8 give 2 at any borderWidth.
    return s.borderStyle >= 5 || s.borderWidth > 1 ? 2 : 1;
}

int32_t PenWidth(const CellStyle& s) {
    // Unlike a frame, a pen keeps its full borderWidth: 6 stays 6, and zero or less becomes 1.
    // lineStyle 5 yields 0, so ShapeCss writes no border.
    return s.borderStyle == 2 && s.lineStyle != 5 ? (s.borderWidth > 0 ? s.borderWidth : 1) : 0;
}

std::u16string ShapeCss(const CellStyle& s, int32_t width, int32_t height, bool min, bool pen) {
    std::u16string css = u"box-sizing:border-box;width:";
    AppendPixels(&css, width);
    css.append(min ? u";min-height:" : u";height:");
    AppendPixels(&css, height);
    css.push_back(u';');
    if (pen) {
        if (PenWidth(s) > 0) {
            css.append(u"border:");
            AppendPixels(&css, PenWidth(s));
            css.push_back(u' ');
            css.append(PenCssStyle(s.lineStyle));
            css.push_back(u' ');
            AppendColor(&css, s.textColor != 0xFFFFFFFFu ? s.textColor : 0);
            css.push_back(u';');
        }
    } else {
        css.append(FrameCss(s));
    }
    // No colour (0) and transparent leave the box unfilled.
    if (!s.transparent && s.backColor != 0 && s.backColor != 0xFFFFFFFFu) {
        css.append(u"background-color:");
        AppendColor(&css, s.backColor);
        css.push_back(u';');
    }
    // A -1 in either radius is enough for the ellipse; testing it first keeps -1 from being
    // written as a length.
    if (s.cornerX == -1 || s.cornerY == -1) {
        css.append(u"border-radius:50%;");
    } else if (s.cornerX > 0 || s.cornerY > 0) {
        css.append(u"border-radius:");
        AppendPixels(&css, s.cornerX);
        css.append(u" / ");
        AppendPixels(&css, s.cornerY);
        css.push_back(u';');
    }
    return css;
}

std::u16string CssUrl(std::u16string_view url) {
    std::u16string out = u"\"";
    for (char16_t c : url) {
        // A raw line end would break off a quoted CSS string, so it is dropped.
        if (c == u'\r' || c == u'\n') continue;
        if (c == u'"' || c == u'\\') out.push_back(u'\\');
        out.push_back(c);
    }
    out.push_back(u'"');
    return out;
}

std::u16string TiledPictureCss(std::u16string_view url, int32_t width, int32_t height) {
    std::u16string css = u"display:inline-block;vertical-align:top;width:";
    AppendPixels(&css, width);
    css.append(u";height:");
    AppendPixels(&css, height);
    css.append(u";background-image:url(");
    css.append(CssUrl(url));
    css.append(u");background-repeat:repeat;background-position:0 0;");
    return css;
}
