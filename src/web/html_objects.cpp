// How the HTML renderer writes one graphic object at one row: its value text
// and presentation, whether it is written at all, and the control, static
// text, picture, rule or box it becomes.
#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdio>

#include "control/dropdown_helper.h"
#include "core/instance.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/column_props.h"
#include "platform/shr/code_table_text.h"
#include "data/item_text.h"
#include "data/query_mode.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "definition/web_settings.h"
#include "definition/band_definition.h"
#include "definition/html_link.h"
#include "definition/report_walk.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/expr_names.h"
#include "expression/expr_node.h"
#include "objects/bitmap.h"
#include "objects/blob_objects.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/font_values.h"
#include "objects/gob.h"
#include "objects/gob_common.h"
#include "objects/gob_groups.h"
#include "objects/gob_pen_brush.h"
#include "objects/graph.h"
#include "objects/groupbox.h"
#include "objects/line.h"
#include "objects/ole_gob.h"
#include "objects/rect.h"
#include "objects/text.h"
#include "paint/shown_text.h"
#include "paint/report_geometry.h"
#include "platform/shr/clock.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "platform/win/gdi.h"
#include "platform/win/paint.h"
#include "web/html32_writer.h"
#include "web/html_control_choice.h"
#include "web/graph_image.h"
#include "web/control_labels.h"
#include "web/html_escape.h"
#include "web/html_gen_args.h"
#include "web/html_generate.h"
#include "web/html_presentation.h"
#include "web/object_presentation.h"
#include "web/shape_css.h"
#include "web/html_renderer.h"
#include "web/web_eval.h"
#include "web/web_names.h"
#include "xml/xml_items.h"

namespace {

// Bit that marks a colour value as see-through. It is tested in band colours, object backgrounds
// and group box text colours, so a value carrying it must not be taken for a plain RGB colour.
constexpr uint32_t kTransparentBit = 0x20000000u;

// X and Y turn an attribute in report units into pixels. A missing attribute gives -1, which the
// writers treat as an unset place or size, so a caller that needs a real number has to clamp it,
// as the pen widths do with a minimum of 1.
int32_t X(LXInstance* in, AttrExpr* a) { return a != nullptr ? UnitsToPixelsX(in, EvalAttrLong(in, a)) : -1; }
int32_t Y(LXInstance* in, AttrExpr* a) { return a != nullptr ? UnitsToPixelsY(in, EvalAttrLong(in, a)) : -1; }

// A graph sized to the display takes the report's display size (pixels;
// for a report without a window, the size Modify gave it) when both sides
// are set; false otherwise.
bool DisplaySizeOfGraph(const LXInstance* in, const GobDefinition* object, int32_t* width, int32_t* height) {
    // A width or height of zero or less counts as not set. The outputs are then left untouched, so
    // the caller must fill both itself, as the graph case and WriteGraph do from the object's own
    // box.
    if ((object->flags & gobFlagSizeToDisplay) == 0 || in->clientWidth <= 0 || in->clientHeight <= 0) return false;
    *width = in->clientWidth;
    *height = in->clientHeight;
    return true;
}

// Short form for this file: a doubled ampersand in a label becomes a single one.
std::u16string Label(std::u16string_view text) { return WebLabelText(text); }

// The font of a style. Heights come at the resolution in force (the
// writer's fine units), except that a report measured in pixels keeps its
// own resolution (ownResolution, when known), as its positions do; the CSS
// text gives the point size.
// The key of a font kept in a memo: its values and what its fields depend
// on besides; false for a font that is not kept (an expression among its
// values, a height in report units).
bool KeptFontKey(const LXInstance* in, const FontRecord* f, int32_t ownResolution, bool netscape,
                 WebFontMemo::Entry* key) {
    // An attribute with an expression tree can give another value on the next row, so a font with
    // even one of them must be worked out afresh each time. The list covers every attribute the
    // font record is read for here, including those the key does not store.
    for (const AttrExpr* v : {f->charset, f->face, f->family, f->height, f->italic, f->pitch, f->strikethrough,
                              f->weight, f->width, f->underline, f->orientation, f->escapement})
        if (v != nullptr && v->tree != nullptr) return false;
    // By this point no attribute has a tree, so the constant is the whole value. A missing
    // attribute counts as 0.
    auto value = [](const AttrExpr* v) { return v != nullptr ? v->longConstant : 0; };
    key->height = value(f->height);
    // Zero and negative heights may be kept. A positive height is in report units and is refused,
    // so such a font goes the long way through Font on every call.
    if (key->height > 0) return false;
    key->weight = value(f->weight);
    key->italic = value(f->italic);
    key->underline = value(f->underline);
    key->strikeOut = value(f->strikethrough);
    const char16_t* face = f->face != nullptr ? f->face->textConstant : nullptr;
    // At most 31 characters of the face are taken and the rest of the 32 is zeroed. The zeroing
    // matters because SameFontKey compares all 32 places, and leftovers behind a short name would
    // make equal fonts look different.
    size_t n = 0;
    for (; face != nullptr && n < 31 && face[n] != 0; ++n) key->face[n] = face[n];
    std::fill(key->face + n, key->face + 32, u'\0');
    // The same font record gives other pixel heights at another resolution, zoom, preview state or
    // unit, and other CSS text for Netscape. All of these belong to the key, or a style made for
    // one page setting would be handed to another.
    key->dpi = in->screenPixelsPerInchY;
    key->zoom = in->zoom;
    key->preview = in->Flag2(lxFlag2PrintPreview);
    key->previewZoom = in->previewZoom;
    key->units = in->units;
    key->ownResolution = ownResolution;
    key->netscape = netscape;
    return true;
}

// Compares the key fields alone, not the results stored beside them or the used mark, so a caller
// has to check used first. A field added to the key in KeptFontKey must be compared here too,
// otherwise two different fonts would share one result.
bool SameFontKey(const WebFontMemo::Entry& a, const WebFontMemo::Entry& b) {
    return a.height == b.height && a.weight == b.weight && a.italic == b.italic && a.underline == b.underline &&
           a.strikeOut == b.strikeOut && a.dpi == b.dpi && a.zoom == b.zoom && a.previewZoom == b.previewZoom &&
           a.units == b.units && a.ownResolution == b.ownResolution && a.preview == b.preview &&
           a.netscape == b.netscape && std::equal(a.face, a.face + 32, b.face);
}

// Fills the font part of a cell style. A font that KeptFontKey accepts is looked up in the memo
// first, and a hit copies the finished values. Otherwise the LOGFONT is built, the CSS text is
// composed and, when the font may be kept, the result is stored. A null font leaves the style as
// it was.
void Font(LXInstance* in, int32_t ownResolution, const FontRecord* font, CellStyle* style, bool netscape,
          WebFontMemo* memo) {
    if (font == nullptr) return;
    WebFontMemo::Entry key;
    // The key is filled completely only when KeptFontKey returns true, so everything that reads it
    // later depends on keep.
    const bool keep = memo != nullptr && KeptFontKey(in, font, ownResolution, netscape, &key);
    if (keep) {
        for (const WebFontMemo::Entry& e : memo->entries) {
            if (!e.used || !SameFontKey(e, key)) continue;
            style->fontHeight = e.fontHeight;
            style->averageCharWidth = e.averageCharWidth;
            style->fontWeight = e.fontWeight;
            style->italic = e.fontItalic;
            style->underline = e.fontUnderline;
            style->strikeOut = e.fontStrikeOut;
            // One more than the length is copied so that the closing zero comes along. The store
            // at the end of the method does the same.
            std::copy_n(e.font, e.fontLength + 1, style->font);
            return;
        }
    }
    LOGFONTW lf{};
    FontValuesToLogFont(in, font, &lf, nullptr);
    // A resolution that is not set falls back to 96, which also keeps the divisions below from
    // dividing by zero.
    const int32_t dpi = in->screenPixelsPerInchY > 0 ? in->screenPixelsPerInchY : 96;
    // LOGFONT gives a character height as a negative number and a cell height as a positive one.
    // From here on only the size matters.
    int32_t height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    // Rounded to the nearest point, and taken before the height is rescaled below, so the CSS size
    // follows the resolution in force. At 1440 dots per inch a height of 240 gives (240 * 72 +
    // 720) / 1440 = 12 points.
    const long points = (height * 72L + dpi / 2) / dpi;
    // Brings the pixel height back to the report's own resolution when it is measured in pixels.
    // With 1440 in force and 96 of its own, a height of 240 becomes (240 * 96 + 720) / 1440 = 16.
    // The product is made in 64 bits so that large heights do not overflow.
    if (in->units == 1 && ownResolution > 0 && ownResolution != dpi)
        height = int32_t((int64_t(height) * ownResolution + dpi / 2) / dpi);
    style->fontHeight = height;
    // An estimate from the height, not a measured width: a height of 16 gives 9, or 14 for
    // Netscape. It is at least 1 here, and the later divisions into characters per line and input
    // size rely on a value above zero.
    style->averageCharWidth = std::max(1, netscape ? height * 9 / 10 : height * 6 / 10);
    style->fontWeight = int16_t(lf.lfWeight);
    style->italic = lf.lfItalic != 0;
    style->underline = lf.lfUnderline != 0;
    style->strikeOut = lf.lfStrikeOut != 0;
    // "12pt "Face", sans-serif" (without the quotes for Netscape), the
    // face's first 31 characters without those that would end the rule, and
    // a browser without the face shows a sans-serif one as print's fallback
    // does; "12pt sans-serif" for an object without a face. 63 characters
    // at most.
    size_t n = 0;
    // Drops whatever comes after the 63rd character, so the closing zero written at index n stays
    // within 64 characters however long the face is.
    auto put = [&](char16_t c) {
        if (n < 63) style->font[n++] = c;
    };
    auto putText = [&](std::u16string_view text) {
        for (char16_t c : text) put(c);
    };
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, points);
    for (const char* p = digits; p < written.ptr; ++p) put(char16_t(*p));
    putText(u"pt ");
    std::u16string face;
    for (size_t i = 0; i < 31 && lf.lfFaceName[i] != 0; ++i) {
        const char16_t c = char16_t(lf.lfFaceName[i]);
        // These characters are left out, not replaced: a face "My;Font" is written as "MyFont".
        // Any of them could end the quoted name, the rule or the attribute that the style text is
        // put into.
        if (c != u'"' && c != u'<' && c != u'>' && c != u';' && c != u',') face.push_back(c);
    }
    // A face that is empty, or made of blanks alone after the filtering, is skipped together with
    // its quotes and comma, so the text is then just the size and "sans-serif".
    if (face.find_first_not_of(u' ') != std::u16string::npos) {
        if (!netscape) put(u'"');
        putText(face);
        if (!netscape) put(u'"');
        put(u',');
        put(u' ');
    }
    putText(u"sans-serif");
    style->font[n] = 0;
    if (!keep) return;
    // The memo is a ring: the new font replaces the entry at next, whether or not that one was in
    // use, and next wraps round at the end. No entry is searched for the least used.
    WebFontMemo::Entry& e = memo->entries[memo->next];
    memo->next = (memo->next + 1) % std::size(memo->entries);
    // Assigning the key overwrites the whole entry, so used and the results have to be set after
    // it.
    e = key;
    e.used = true;
    e.fontHeight = style->fontHeight;
    e.averageCharWidth = style->averageCharWidth;
    e.fontWeight = style->fontWeight;
    e.fontItalic = style->italic != 0;
    e.fontUnderline = style->underline != 0;
    e.fontStrikeOut = style->strikeOut != 0;
    e.fontLength = n;
    std::copy_n(style->font, n + 1, e.font);
}

}  // namespace

// Tells whether a computed field's expression yields a picture instead of text; WriteCompute asks
// this before it treats the value as text. While the report shows its definition the answer is
// false, and a field without a parsed expression is not a picture either.
bool IsPictureCompute(LXInstance* instance, const GobDefinition* object) {
    if (object == nullptr || (object->kind & 0xFF) != gobCompute || instance->Flag2(lxFlag2ShowDefinition)) return false;
    auto* c = static_cast<const ComputeDefinition*>(object);
    return c->expression != nullptr && c->expression->tree != nullptr &&
           ExprResultType(c->expression->tree) == exprBitmap;
}

// The page of a bitmap object that has several, handed on by WritePicture when it asks for the
// page's picture. Other kinds of object, and a bitmap without the attribute, give 0.
int32_t PicturePage(LXInstance* instance, const GobDefinition* object) {
    if (object == nullptr || (object->kind & 0xFF) != gobBitmap) return 0;
    auto* b = static_cast<const BitmapDefinition*>(object);
    return b->page != nullptr ? EvalAttrLong(instance, b->page) : 0;
}

// A bitmap is repeated at its own size when its stretch attribute is missing or evaluates to 0.
// The attribute is evaluated on each call, so the answer can differ from row to row.
bool IsTiledPicture(LXInstance* instance, const GobDefinition* object) {
    if (object == nullptr || (object->kind & 0xFF) != gobBitmap) return false;
    auto* b = static_cast<const BitmapDefinition*>(object);
    return b->stretch == nullptr || EvalAttrLong(instance, b->stretch) == 0;
}

// The text that stands for a picture. The accessible name of a bitmap or button comes first; when
// that is missing or empty, and for other kinds of object, the object's name is used, or the
// made-up one from WebObjectName.
std::u16string WebPictureText(LXInstance* instance, const GobDefinition* object) {
    if (object == nullptr) return std::u16string();
    AttrExpr* accessible = nullptr;
    if ((object->kind & 0xFF) == gobBitmap) accessible = static_cast<const BitmapDefinition*>(object)->accessibleName;
    if ((object->kind & 0xFF) == gobButton) accessible = static_cast<const ButtonDefinition*>(object)->accessibleName;
    const char16_t* said = accessible != nullptr ? EvalWebText(instance, accessible) : nullptr;
    if (said != nullptr && said[0] != 0) return said;
    std::u16string room;
    return std::u16string(WebObjectName(instance, object, &room));
}

// Returns a view, not a copy. It points into the object's own name or, for an object without one,
// into room, so room must live and stay unchanged as long as the view is used.
std::u16string_view WebObjectName(LXInstance* instance, const GobDefinition* object, std::u16string* room) {
    if (object != nullptr && object->name != nullptr && object->name[0] != 0) return object->name;
    struct Place {
        const GobDefinition* object;
        int32_t index;
    } place{object, 0};
    if (instance != nullptr && object != nullptr)
        ForEachBandObject(
            instance, &place,
            [](LXInstance*, GobDefinition* g, void* value) {
                // Counts the objects visited before the one looked for. If it is the third in the
                // walk, two are counted and the name becomes "o2_no_name". The number is a
                // position, so it changes when objects are added or moved in front.
                auto* p = static_cast<Place*>(value);
                if (g == p->object) return 1;
                ++p->index;
                return 0;
            },
            0);
    *room = u"o";
    char digits[16];
    const auto made = std::to_chars(digits, digits + sizeof digits, place.index);
    for (const char* d = digits; d < made.ptr; ++d) room->push_back(char16_t(*d));
    *room += u"_no_name";
    // The view refers to the caller's string, and not to a local, because it has to outlive this
    // call.
    return *room;
}

// Folds each "&&" into one "&" and leaves a single "&" alone: "Save && Close" becomes "Save &
// Close", "R&D" stays as it is, and "&&&" becomes "&&". Nothing is escaped for HTML here; that is
// left to the writing of the text.
std::u16string WebLabelText(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&') ++i;
    }
    return out;
}

// Asks the root object to translate a file name. When there is no root, the call reports failure
// or the answer is empty, the name comes back unchanged, so a caller can compare the two to learn
// whether a translation took place.
std::u16string HostFileName(LXInstance* instance, const char16_t* file) {
    std::u16string name = file != nullptr ? file : u"";
    char16_t mapped[1024] = {};
    if (!name.empty() && instance != nullptr && instance->root != nullptr &&
        instance->root->ResolveFileName(name.c_str(), mapped, 1024, 0, 0) != 0 && mapped[0] != 0)
        return mapped;
    return name;
}

// Appends "name=value" pairs joined by "&", names and values both URL encoded. With ampersandFirst
// the first pair gets a separator as well, for a link that already carries a query. A value that
// evaluates to null leaves its name with nothing after the equals sign.
void WriteWebLinkArgs(std::u16string* out, LXInstance* instance, int32_t row, const HtmlLink* link,
                      bool ampersandFirst) {
    if (link == nullptr || instance == nullptr) return;
    // The values of the row being written.
    TableData* table = instance->tableData;
    const int32_t saved = table != nullptr ? table->currentRow : -1;
    // The argument expressions read the table's current row, so it is moved to the row being
    // written and put back after the loop. A negative row leaves the current one in force. A
    // return added inside the loop would leave the table on the wrong row.
    if (table != nullptr && row >= 0) table->currentRow = row;
    for (int16_t i = 0; i < link->argCount; ++i) {
        const HtmlLinkArgument& a = link->args[i];
        if (i > 0 || ampersandFirst) out->push_back(u'&');
        UrlEncodeText(out, a.name != nullptr ? a.name : u"");
        out->push_back(u'=');
        char16_t* value = EvalExprAsText(instance, a.value);
        if (value != nullptr) {
            UrlEncodeText(out, value);
            // The evaluated text comes from the instance's pool and belongs to this method, so it
            // is freed there once it has been encoded.
            shPoolFree(instance->pool, value);
        }
    }
    if (table != nullptr) table->currentRow = saved;
}

// Adds a link's arguments to its address. "page.htm" with id=5 becomes "page.htm?id=5", and
// "page.htm?x=1" becomes "page.htm?x=1&id=5". An address already ending in "?" or "&" gets no
// second separator, and a link without arguments is returned without a "?".
std::u16string WebLinkWithArguments(LXInstance* instance, int32_t row, const char16_t* href, const HtmlLink* link) {
    std::u16string url = href != nullptr ? href : u"";
    if (link == nullptr || link->argCount <= 0) return url;
    if (url.find(u'?') == std::u16string::npos) url.push_back(u'?');
    // A link that already carries a query gets the arguments after an "&".
    WriteWebLinkArgs(&url, instance, row, link, url.back() != u'?' && url.back() != u'&');
    return url;
}

// A name the host translates wins over the resource base. A name it leaves unchanged is placed
// under the base if that is wanted and the address can be composed; otherwise the name itself is
// the source.
std::u16string WebPictureSource(LXInstance* instance, const char16_t* resourceBase, const char16_t* file,
                                bool underResourceBase) {
    std::u16string name = file != nullptr ? file : u"";
    if (name.empty() || instance == nullptr) return name;
    const std::u16string mapped = HostFileName(instance, name.c_str());
    if (mapped != name) return mapped;
    std::u16string url;
    if (underResourceBase && ComposeResourceURL(resourceBase, name.c_str(), &url) == 0) return url;
    return name;
}

std::u16string WebButtonPicture(LXInstance* instance, const char16_t* resourceBase, GobDefinition* button,
                                const char16_t* action) {
    auto* b = static_cast<ButtonDefinition*>(button);
    const bool base = resourceBase != nullptr && resourceBase[0] != 0;
    // The action's own picture: the one under the pages' resource base, else
    // the engine's own beside the page; else the button's picture file.
    std::u16string picture;
    if (action != nullptr && (b->buttonFlags & buttonFlagDefaultPicture) != 0) {
        // With a resource base this step is skipped and the picture is composed below from the
        // action's name, for example "Update.gif" for an action "Update". Without a base the
        // composing is tried only when this call gave nothing.
        if (!base) picture = WebActionPicture(b->action != nullptr ? EvalAttrLong(instance, b->action) : 0, action);
        const std::u16string file = std::u16string(action) + u".gif";
        // ComposeResourceURL answers 0 on success. Any other answer clears the text, so that a
        // half-made address is not mistaken for a picture and the button's own file gets its turn.
        if (picture.empty() && ComposeResourceURL(resourceBase, file.c_str(), &picture) != 0) picture.clear();
    }
    // The button's own file is evaluated only when the action gave no picture, so a default
    // picture takes precedence over it.
    const char16_t* file = picture.empty() && b->filename != nullptr ? EvalWebText(instance, b->filename) : nullptr;
    if (file != nullptr && file[0] != 0) {
        if (!base) picture = WebPagePicture(instance, file, 0, WebPictureKey(instance, button));
        // Without a base, a page picture equal to the file name means that the name came back as
        // it was, so it is still resolved through the host. An empty page picture is left empty,
        // and the callers then write a button with text.
        if (base || picture == file) picture = WebPictureSource(instance, resourceBase, file, true);
    }
    return picture;
}

std::u16string LXHTMLRenderer::PictureSource(const char16_t* file, bool underResourceBase) const {
    return WebPictureSource(instance_, settings_ != nullptr ? settings_->resourceBase : nullptr, file,
                            underResourceBase && settings_ != nullptr);
}

ThinBorderPage LXHTMLRenderer::ThinBorders() const {
    return ThinBorderPage{settings_ != nullptr && settings_->browser.isMSIE != 0,
                          settings_ != nullptr && settings_->positionedLayout != 0,
                          settings_ != nullptr && settings_->standardCompliant != 0, pixelUnit_};
}

// Without settings the page is not taken to be for a current browser, so the simpler controls are
// chosen.
bool LXHTMLRenderer::CurrentBrowser() const {
    return settings_ != nullptr && IsCurrentBrowser(settings_->browser, settings_->javaScript40);
}

// True for Netscape before version 6 on a positioned page. The writers of columns and buttons then
// put the control into a span and a data form of its own, each closed in reverse order.
bool LXHTMLRenderer::NetscapeLayered() const {
    return settings_ != nullptr && settings_->browser.isNetscape && settings_->browser.version < 6 &&
           settings_->positionedLayout;
}

// Collects the renderer's state into a WebObjectPage and leaves the work to PresentWebObject,
// which needs no renderer. The automatic height is passed by address, so the growth found for the
// objects of a row gathers in autoHeight_; it is not reset here.
void LXHTMLRenderer::ComputePresentation(GobDefinition* object, CellStyle* style, std::u16string* text, int32_t row,
                                         uint32_t bandColor) {
    WebObjectPage p;
    p.instance = instance_;
    p.settings = settings_;
    p.positioned = settings_ != nullptr && settings_->positionedLayout != 0;
    p.pixelUnit = pixelUnit_;
    p.definedForClient = clientModel_.Defined();
    p.ownResolutionY = ownResolutionY_;
    p.autoHeight = &autoHeight_;
    PresentWebObject(p, object, style, text, row, bandColor);
}

// Works out an object's text, place, font and colours for one row, ahead of IsWebObjectRendered
// and the writers. The style is filled in and not cleared: kinds that do not use a field leave it
// alone, so the caller must hand over one with its defaults set. Nothing is written to the page.
void PresentWebObject(const WebObjectPage& at, GobDefinition* object, CellStyle* style, std::u16string* text,
                      int32_t row, uint32_t bandColor) {
    text->clear();
    if (object == nullptr || at.instance == nullptr) return;
    LXInstance* in = at.instance;
    const LXWebGenArgs* settings = at.settings;
    const bool netscape = settings != nullptr && settings->browser.isNetscape;
    // Bordered columns, computed fields and texts keep their painted size.
    const ThinBorderPage page{settings != nullptr && settings->browser.isMSIE != 0, at.positioned,
                              settings != nullptr && settings->standardCompliant != 0, at.pixelUnit};
    // Used after the width is set, because the thin border corrections change the box itself. A
    // code of 0 or -1 is stored but means no border, so the box keeps its size.
    auto borders = [&](AttrExpr* border) {
        if (border == nullptr) return;
        style->borderStyle = int16_t(EvalAttrLong(in, border));
        if (style->borderStyle == -1 || style->borderStyle == 0) return;
        AdjustThinBorder(style, page);
        NarrowForThinBorder(style, 3, page);
        WidenForThinBorder(style, 3, page);
    };
    // A picture's frame: the object's border drawn inside its box.
    auto frame = [&](AttrExpr* border) {
        const int32_t code = border != nullptr ? EvalAttrLong(in, border) : 0;
        // Codes outside 1 to 8 draw no frame, and the style's border fields stay as the caller
        // gave them. Codes 5 to 8 get a frame two pixels wide, the others one.
        if (code < 1 || code > 8) return;
        style->borderStyle = int16_t(code);
        style->borderWidth = code >= 5 ? 2 : 1;
        style->borderInside = 1;
    };
    // A single-line auto-sizing object of an auto-sizing detail band grows
    // by the lines its text wraps to at its width.
    auto wrapLines = [&](AttrExpr* height) {
        if (object->band != in->detailBand || in->detailBand == nullptr || in->detailBand->autosize == 0 ||
            (object->flags & gobFlagHeightAutosize) == 0 || style->averageCharWidth <= 0 || style->width <= 0)
            return;
        // The characters per line come from the estimated width. A box of 90 with characters of 9
        // holds 10 per line; a text that wraps to 3 lines of height 16 asks for (3 - 1) * 16 = 32
        // more. The row keeps the largest growth of its objects, not their sum.
        const int32_t lines = CountTextLines(*text, style->width / style->averageCharWidth, true, -1);
        const int32_t lineHeight = Y(in, height);
        if (lines > 1 && lineHeight > 0 && at.autoHeight != nullptr)
            *at.autoHeight = std::max(*at.autoHeight, (lines - 1) * lineHeight);
    };
    // The object's own background, or with background mode 1 (and for an
    // object that states no background) the band's colour behind it: the
    // report's when the band itself is transparent.
    // The text's alignment for the row: 0 left, 1 right, 2 centre, 3
    // justified (above 3 counts as left).
    auto align = [&](AttrExpr* alignment) {
        const int32_t value = alignment != nullptr ? EvalAttrLong(in, alignment) : 0;
        style->alignment = int16_t(value >= 0 && value <= 3 ? value : 0);
    };
    auto colour = [&](AttrExpr* color, const BackgroundPair& background) {
        if (color != nullptr) style->textColor = uint32_t(EvalAttrLong(in, color));
        // Tells an object that states nothing about its background from one that states mode 0.
        // The first shows the band's colour, the second is painted in its own colour, or in white
        // when it gives no colour.
        const bool stated = background.mode != nullptr || background.color != nullptr;
        const int32_t mode = background.mode != nullptr ? EvalAttrLong(in, background.mode) : 0;
        if (!stated || mode == 1) {
            style->backColor = (bandColor & kTransparentBit) != 0 ? in->backgroundColor : bandColor;
            // The band's colour is recorded although the object counts as transparent, so a writer
            // can still know what lies behind the text.
            style->transparent = 1;
            return;
        }
        style->backColor = background.color != nullptr ? uint32_t(EvalAttrLong(in, background.color)) : 0xFFFFFFu;
        style->transparent = (style->backColor & kTransparentBit) != 0;
    };
    switch (object->kind & 0xFF) {
    case gobBitmap: {
        auto* b = static_cast<BitmapDefinition*>(object);
        // The file's name; the page's picture is made of it when it is
        // written (WritePicture).
        const char16_t* file = b->filename != nullptr ? EvalWebText(in, b->filename) : nullptr;
        if (file != nullptr) *text = file;
        style->x = X(in, b->x);
        style->y = Y(in, b->y);
        style->width = X(in, b->width);
        style->height = Y(in, b->height);
        frame(b->border);
        return;
    }
    case gobColumn: {
        auto* c = static_cast<ColumnDefinition*>(object);
        TableData* table = in->tableData;
        LXDataBuffer* primary = table != nullptr ? GetBuffer(table, bufferPrimary) : nullptr;
        // One data row can be shown by several rows of controls in the detail. A column with
        // rowInDetail 2 written for row 4 takes its value from row 6. Past the last row the method
        // returns with an empty text and a style without place or font.
        const int32_t itemRow = row + c->rowInDetail;
        if (primary == nullptr || itemRow < 0 || itemRow >= primary->rowCount) return;
        const int32_t saved = table->currentRow;
        // Every attribute evaluated from here to the end of the case must see the item's own row.
        // The old row is restored just before the return, so another way out of this case would
        // need the same restore.
        table->currentRow = itemRow;
        ShownColumnTextInto(in, c, itemRow, nullptr, text);
        style->x = X(in, c->x);
        style->y = Y(in, c->y);
        style->width = X(in, c->width);
        Font(in, at.ownResolutionY, c->font, style, netscape, at.fonts);
        colour(c->color, c->background);
        align(c->alignment);
        const bool current = settings != nullptr && IsCurrentBrowser(settings->browser, settings->javaScript40);
        const bool outside = c->tabSequence == colNoTabStop;
        const bool protect = c->protect != nullptr && EvalAttrLong(in, c->protect) != 0;
        style->displayOnly = ColumnDisplayOnly(c->editStyle, protect, outside, current);
        // On a current browser a column outside the tab order gets one high fixed index, so it
        // comes after the numbered controls. On other browsers it falls into the computed branch,
        // and display-only handling has to keep it from being edited.
        if (outside && current) {
            style->tabIndex = 32766;
        } else {
            const int32_t columns = table->slotCount - 1;
            const int32_t base = settings != nullptr ? settings->tabIndexBase : 0;
            // Gives each row its own run of numbers. With 5 slots in the table, row 2 and tab
            // sequence 30 the index is 2 * 5 + 30 / 10 = 13, plus the page's base, which lets
            // another report on the page start after this one.
            int16_t index = int16_t(int32_t(row) * (columns + 1) + c->tabSequence / 10 + base);
            // HTML 4 allows a tab index up to 32767. A larger sum turns negative in 16 bits and is
            // brought back into range: 40000 is stored as -25536 and becomes 7232. On very long
            // pages indexes can therefore repeat.
            if (index < 0) index = int16_t(int32_t(index) + 32768);
            style->tabIndex = index;
        }
        borders(c->border);
        const int32_t height = Y(in, c->height);
        // Room for two lines of text makes the column a multi-line one. A height of 64 with a font
        // of 16 gives 4 rows, one less when bit 0x08000000 of the edit style is set. The font must
        // already be known here, and a font height of 0 skips the test.
        if (style->fontHeight > 0 && height >= 2 * style->fontHeight) {
            style->multiLine = 1;
            style->textRows = int16_t(height / style->fontHeight - ((c->editStyle & 0x08000000u) != 0 ? 1 : 0));
        } else {
            style->textRows = 1;
            wrapLines(c->height);
        }
        table->currentRow = saved;
        return;
    }
    case gobCompute: {
        auto* c = static_cast<ComputeDefinition*>(object);
        *text = ShownComputeText(in, object, row < 0 ? 0 : row);
        style->x = X(in, c->x);
        style->y = Y(in, c->y);
        style->width = X(in, c->width);
        // A field that the page computes itself gets a fixed index just below that of columns
        // outside the tab order.
        if (at.definedForClient != nullptr && at.definedForClient->count(object) != 0) style->tabIndex = 32765;
        Font(in, at.ownResolutionY, c->font, style, netscape, at.fonts);
        colour(c->color, c->background);
        align(c->alignment);
        borders(c->border);
        // The height is left as it is for a Netscape page with positioned objects; elsewhere a
        // computed field may make its row grow just as a column does.
        if (!(netscape && at.positioned)) wrapLines(c->height);
        return;
    }
    case gobText: {
        auto* t = static_cast<TextDefinition*>(object);
        *text = XmlControlValueText(in, object, row < 0 ? 0 : row, false);
        style->x = X(in, t->x);
        style->y = Y(in, t->y);
        style->width = X(in, t->width);
        Font(in, at.ownResolutionY, t->font, style, netscape, at.fonts);
        colour(t->color, t->background);
        align(t->alignment);
        borders(t->border);
        return;
    }
    case gobLine: {
        auto* l = static_cast<LineDefinition*>(object);
        const int32_t x1 = X(in, l->x1), y1 = Y(in, l->y1), x2 = X(in, l->x2), y2 = Y(in, l->y2);
        const int32_t pen = l->pen.style != nullptr ? EvalAttrLong(in, l->pen.style) : 0;
        // Its pen as print draws it: a pattern only a pixel wide, no pen
        // draws nothing.
        style->lineStyle = pen;
        // Pen 5 draws nothing and pens 1 to 4 are one pixel wide. Any other pen takes its own
        // width, but at least 1, which also covers a missing width, since X gives -1 for that.
        style->lineWidth = pen == 5 ? 0 : pen >= 1 && pen <= 4 ? 1 : std::max(1, X(in, l->pen.width));
        if (l->pen.color != nullptr) style->textColor = uint32_t(EvalAttrLong(in, l->pen.color));
        style->x = x1;
        style->y = y1;
        style->width = x2 - x1;
        if (y1 != y2) {
            // A slanting (or upright) line: as long as it is, turned about
            // its start, the middle of its pen on the line; a page that
            // cannot turn it leaves it out (no height).
            const double dx = x2 - x1, dy = y2 - y1;
            // Length and angle replace the end point. For a line going 30 right and 40 down the
            // width is 50 and the turn is 5313, hundredths of a degree measured clockwise because
            // y grows downwards. An upright line going down has a turn of 9000.
            style->width = int32_t(std::lround(std::sqrt(dx * dx + dy * dy)));
            style->lineTurn = int32_t(std::lround(std::atan2(dy, dx) * 18000.0 / 3.14159265358979323846));
            style->y = y1 - style->lineWidth / 2;
            // Height 0 is the mark by which IsWebObjectRendered knows a slanting line. A level
            // line must not use it unless it is to be left out.
            style->height = 0;
            style->colorOnly = 1;
            return;
        }
        // A solid pen states its thickness, and a patterned one leaves the height unset with -1.
        // No pen gives height 0 and line width 0, which IsWebObjectRendered refuses with or
        // without shapes.
        style->height = pen == 0 ? std::max(1, X(in, l->pen.width)) : pen == 5 ? 0 : -1;
        style->colorOnly = 1;
        return;
    }
    case gobRectangle:
    case gobRoundRectangle:
    case gobEllipse: {
        // A shape: its box with the pen as its border and the brush as its
        // background; a round rectangle's corners and an ellipse as radii.
        auto shape = [&](const auto* r) {
            // One generic lambda serves the rectangle, round rectangle and ellipse definitions,
            // since it touches only members that all of them have. The corners are added by the
            // caller afterwards.
            style->x = X(in, r->x);
            style->y = Y(in, r->y);
            style->width = X(in, r->width);
            style->height = Y(in, r->height);
            const int32_t pen = r->pen.style != nullptr ? EvalAttrLong(in, r->pen.style) : 0;
            if (r->pen.color != nullptr) style->textColor = uint32_t(EvalAttrLong(in, r->pen.color));
            if (r->brush.color != nullptr) {
                uint32_t back = uint32_t(EvalAttrLong(in, r->brush.color));
                // The two extreme values are moved by one, a change that cannot be seen.
                // 0xFFFFFFFF is also what the group box writer stores for no background at all, so
                // a brush must not end up with it.
                if (back == 0) back = 1;
                if (back == 0xFFFFFFFFu) back = 0xFFFFFFFEu;
                style->backColor = back;
            }
            // Pens 0 to 4 get a border in style 2 with the pen's colour. Any other pen, 5
            // included, gets no border style, so only the filling is left to see.
            style->borderStyle = pen >= 0 && pen <= 4 ? 2 : 0;
            style->borderWidth = pen == 0 ? std::max(1, X(in, r->pen.width)) : 1;
            style->lineStyle = pen;
            // A hollow brush fills nothing.
            const int32_t hatch = r->brush.hatch != nullptr ? EvalAttrLong(in, r->brush.hatch) : 6;
            if (hatch < 0 || hatch > 6) style->transparent = 1;
            style->colorOnly = 1;
            style->borderInside = 1;
            // Six characters are the five letters and the closing zero. The shape has no text, but
            // its font field is not left empty.
            std::copy_n(u"DUMMY", 6, style->font);
        };
        if ((object->kind & 0xFF) == gobEllipse) {
            shape(static_cast<EllipseDefinition*>(object));
            // Radii of -1 mark the whole box as an ellipse, which sets it apart from a round
            // rectangle, whose radii are 0 or more.
            style->cornerX = style->cornerY = -1;
            return;
        }
        auto* r = static_cast<RectDefinition*>(object);
        shape(r);
        if ((object->kind & 0xFF) == gobRoundRectangle) {
            // The corners are quarters of an ellipse of the given size:
            // their radii are its half axes.
            style->cornerX = r->ellipseWidth != nullptr ? std::max(0, X(in, r->ellipseWidth)) / 2 : 0;
            style->cornerY = r->ellipseHeight != nullptr ? std::max(0, Y(in, r->ellipseHeight)) / 2 : 0;
        }
        return;
    }
    case gobInkPicture:
    case gobTableBlob: {
        // The ink's strokes and a blob's object are the window's: the page
        // shows their frame where print draws it.
        auto frame = [&](const auto* k) {
            style->x = X(in, k->x);
            style->y = Y(in, k->y);
            style->width = X(in, k->width);
            style->height = Y(in, k->height);
            const int32_t border = k->border != nullptr ? EvalAttrLong(in, k->border) : 0;
            // A border code outside 1 to 8, or no border at all, becomes style 2, so that the
            // place of the object can be seen on the page.
            style->borderStyle = int16_t(border >= 1 && border <= 8 ? border : 2);
            style->borderWidth = 1;
            style->colorOnly = 1;
            style->borderInside = 1;
            std::copy_n(u"DUMMY", 6, style->font);
        };
        if ((object->kind & 0xFF) == gobInkPicture)
            frame(static_cast<InkPicDefinition*>(object));
        else
            frame(static_cast<TableBlobDefinition*>(object));
        return;
    }
    case gobGraph:
    case gobOle: {
        const PictureBox box = PictureBoxOf(object);
        style->x = X(in, box.x);
        style->y = Y(in, box.y);
        // When the graph is sized to the display, the lambda-free helper has already set both
        // sides; its own width and height are read only when it declines.
        if (!DisplaySizeOfGraph(in, object, &style->width, &style->height)) {
            style->width = X(in, box.width);
            style->height = Y(in, box.height);
        }
        if ((object->kind & 0xFF) == gobGraph) frame(static_cast<GraphDefinition*>(object)->border);
        if ((object->kind & 0xFF) == gobOle) frame(static_cast<OleGobDefinition*>(object)->border);
        return;
    }
    case gobButton: {
        auto* b = static_cast<ButtonDefinition*>(object);
        const char16_t* label = b->text != nullptr ? EvalWebText(in, b->text) : nullptr;
        if (label != nullptr) *text = label;
        style->x = X(in, b->x);
        style->y = Y(in, b->y);
        style->width = X(in, b->width);
        style->height = Y(in, b->height);
        Font(in, at.ownResolutionY, b->font, style, netscape, at.fonts);
        const int32_t align = b->htextalign != nullptr ? EvalAttrLong(in, b->htextalign) : 0;
        // Maps the button's codes to those of the cell style: 1 becomes left, 2 becomes right, and
        // everything else, a missing attribute included, is centred.
        style->alignment = int16_t(align == 1 ? 0 : align == 2 ? 1 : 2);
        return;
    }
    case gobGroupBox: {
        auto* g = static_cast<GroupBoxDefinition*>(object);
        const char16_t* label = g->text != nullptr ? EvalWebText(in, g->text) : nullptr;
        if (label != nullptr) *text = label;
        style->x = X(in, g->x);
        style->y = Y(in, g->y);
        style->width = X(in, g->width);
        style->height = Y(in, g->height);
        Font(in, at.ownResolutionY, g->font, style, netscape, at.fonts);
        colour(g->color, g->background);
        const int32_t border = g->border != nullptr ? EvalAttrLong(in, g->border) : 0;
        style->borderStyle = int16_t(border);
        style->borderWidth = border >= 5 && border <= 8 ? 2 : 1;
        return;
    }
    default: return;
    }
}

// Hands over only what the decision needs: the instance, the settings and whether the page can
// draw shapes. The place of the object is read from the style that ComputePresentation filled
// before.
int LXHTMLRenderer::IsObjectRendered(GobDefinition* object, CellStyle* objectStyle, CellStyle* bandStyle) {
    WebObjectPage p;
    p.instance = instance_;
    p.settings = settings_;
    p.shapes = DrawsShapes();
    return IsWebObjectRendered(p, object, objectStyle, bandStyle);
}

// Decides whether an object appears, first by its place in the band, then by its kind and the
// page, and last by its visible attribute. hiddenByRow is set only in that last step, so a caller
// can tell an object hidden for this row from one the page leaves out altogether.
int IsWebObjectRendered(const WebObjectPage& at, GobDefinition* object, CellStyle* objectStyle, CellStyle* bandStyle,
                        bool* hiddenByRow) {
    if (hiddenByRow != nullptr) *hiddenByRow = false;
    LXInstance* instance = at.instance;
    const LXWebGenArgs* settings = at.settings;
    if (object == nullptr || instance == nullptr) return 0;
    // An object that starts below the end of its band is left out. In a band 40 high one at 41 is
    // dropped and one at exactly 40 still passes. A band without a positive height, or a missing
    // style, skips the test.
    if (objectStyle != nullptr && bandStyle != nullptr && bandStyle->height > 0 && bandStyle->height < objectStyle->y)
        return 0;
    switch (object->kind & 0xFF) {
    case gobBitmap: case gobColumn: case gobCompute: case gobRectangle: case gobText: case gobGroupBox: break;
    case gobRoundRectangle: case gobEllipse: case gobInkPicture: case gobTableBlob:
        // Drawn by the XHTML page (HTML tables have no shapes).
        if (!at.shapes) return 0;
        break;
    case gobLine:
        // A slanting line only where the page turns it.
        if (objectStyle != nullptr && objectStyle->height == 0 && !(at.shapes && objectStyle->lineWidth > 0))
            return 0;
        break;
    case gobGraph:
    case gobOle:
        if (settings == nullptr || !settings->renderGraph) return 0;
        break;
    case gobButton: {
        // A document shows its buttons as print draws them.
        if (settings != nullptr && settings->documentPage) break;
        // Buttons are not part of a print preview. The document page is tested first and so keeps
        // its buttons even then.
        if (instance->Flag2(lxFlag2PrintPreview)) return 0;
        auto* b = static_cast<ButtonDefinition*>(object);
        const int32_t action = b->action != nullptr ? EvalAttrLong(instance, b->action) : 0;
        const bool inputForm = settings != nullptr && settings->inputForm;
        // These groups of action codes each need a feature of the page: an input form, query mode
        // or the net buttons. WriteButton tests the last two groups again when it picks the
        // action's name, so a code moved here has to be moved there as well.
        if (action >= 10 && action <= 13 && !inputForm) return 0;
        if (action >= 18 && action <= 20 && (settings == nullptr || !settings->queryModeRendering)) return 0;
        if ((action == 3 || action == 8 || action == 9 || (action >= 14 && action <= 17)) &&
            (settings == nullptr || !settings->qvNetButtonRendering))
            return 0;
        break;
    }
    default: return 0;
    }
    // An object without a visible attribute is shown. The attribute may be an expression, so the
    // answer holds for the current row only.
    const bool visible = object->visible == nullptr || EvalAttrLong(instance, object->visible) != 0;
    if (!visible && hiddenByRow != nullptr) *hiddenByRow = true;
    return visible;
}

void LXHTMLRenderer::RenderObjectIfRendered(GobDefinition* object, CellStyle* objectStyle, CellStyle* bandStyle,
                                            const char16_t* text) {
    if (IsObjectRendered(object, objectStyle, bandStyle)) RenderObject(object, objectStyle, text);
}

// Sends the object to the writer for its kind. The caller is expected to have asked
// IsObjectRendered, since nothing is checked again here, and a kind without a case writes nothing.
// A null text is replaced by an empty one, so the writers can read its first character.
void LXHTMLRenderer::RenderObject(GobDefinition* object, CellStyle* style, const char16_t* text) {
    LXHTML32* w = Writer();
    if (w == nullptr || object == nullptr) return;
    const char16_t* value = text != nullptr ? text : u"";
    switch (object->kind & 0xFF) {
    case gobBitmap: {
        auto* b = static_cast<BitmapDefinition*>(object);
        WritePicture(object, style, value, b->htmlLink);
        return;
    }
    case gobColumn:
        // The sort row of query mode chooses each column's order.
        if (currentRow_ == 0 && settings_ != nullptr && settings_->queryModeRendering &&
            instance_->Flag2(lxFlag2QueryMode) && instance_->querySort != 0)
            WriteQuerySortColumn(object, style, value);
        else if (currentRow_ >= 0)
            WriteColumn(object, style, value);
        return;
    case gobCompute: WriteCompute(object, style, value); return;
    case gobLine: w->HorizontalRule(style); return;
    case gobRectangle:
        // A rectangle is an empty division; everything to be seen of it comes from the style.
        w->DivBegin(nullptr, style, nullptr);
        w->DivEnd();
        return;
    case gobText: {
        auto* t = static_cast<TextDefinition*>(object);
        WriteStaticText(object, style, value, t->htmlLink, t->htmlValueIsHtml, t->htmlAppendedHtml, true);
        return;
    }
    case gobButton: WriteButton(object, style, value); return;
    case gobGraph: case gobOle: WriteGraph(object, style); return;
    case gobGroupBox: WriteGroupBox(object, style, value); return;
    default: return;
    }
}

// Writes a text without a control: a span on a positioned page, then an anchor if there is a link,
// then the text itself, closed in the reverse order. Columns, computed fields, texts and buttons
// without an action all end up here when nothing can be entered.
void LXHTMLRenderer::WriteStaticText(GobDefinition* object, CellStyle* style, const char16_t* text, HtmlLink* link,
                                     AttrExpr* valueIsHtml, AttrExpr* appended, bool escapeAmpersands) {
    LXHTML32* w = Writer();
    const bool positioned = settings_ != nullptr && settings_->positionedLayout;
    if (positioned) {
        std::u16string events;
        WriteTextEvents(&events, object, appended);
        // A box that does not grow with its text clips it; a one-line box
        // breaks a long word rather than wrapping below itself.
        const int kind = object->kind & 0xFF;
        if ((kind == gobColumn || kind == gobCompute || kind == gobText) &&
            (object->flags & gobFlagHeightAutosize) == 0) {
            // A style without a height takes the object's own. That number decides whether the box
            // has one line and is also written into the style below, because clipping needs a
            // height to clip to.
            const int32_t height = style->height >= 0
                                       ? style->height
                                       : UnitsToPixelsY(instance_, ObjectHeight(instance_, object, nullptr, 0, false));
            style->overflow = 2;
            // The same limit of two font heights that makes a column multi-line in
            // PresentWebObject: with a font of 16, a box of 31 has one line and a box of 32 has
            // two.
            if (style->fontHeight == 0 || height < 2 * style->fontHeight) style->wordBreak = 1;
            if (style->height < 0) {
                style->height = height;
                // The height was still unset when the border was worked out with the width, so the
                // correction for it is made up for here.
                WidenForThinBorder(style, 2, ThinBorders());
            }
        }
        w->SpanBegin(events.empty() ? nullptr : events.c_str(), style, nullptr, nullptr);
    }
    const char16_t* href = link != nullptr && link->link != nullptr ? EvalWebText(instance_, link->link) : nullptr;
    const bool anchored = href != nullptr && href[0] != 0;
    if (anchored) {
        // The address takes in the values of the row being written, and both it and the target are
        // kept in strings of their own while the remaining expressions are evaluated.
        const std::u16string url = WebLinkWithArguments(instance_, currentRow_, href, link);
        const char16_t* target = link->target != nullptr ? EvalWebText(instance_, link->target) : nullptr;
        const std::u16string kept = target != nullptr ? target : u"";
        w->AnchorBegin(GetObjectName(object, -1).c_str(), url.c_str(), kept.empty() ? nullptr : kept.c_str(), nullptr,
                       nullptr);
    }
    // With the flag set a doubled ampersand is folded into one, as in a label. Columns and
    // computed fields pass false, because an "&&" in their data belongs to the value.
    const std::u16string shown = escapeAmpersands ? Label(text) : std::u16string(text);
    // A value declared to be HTML goes out as it stands, tags included; any other goes through
    // AddText. The attribute is evaluated for each row.
    if (valueIsHtml != nullptr && EvalAttrLong(instance_, valueIsHtml) != 0)
        w->WriteMarkup(shown.c_str());
    else
        w->AddText(shown.c_str(), false, false);
    if (anchored) w->AnchorEnd();
    if (positioned) w->SpanEnd();
}

// A graph: drawn for the current row into a bitmap of its size, which the
// host's graph-image callback turns into the image's address (none without
// a callback or when it declines).
void LXHTMLRenderer::WriteGraph(GobDefinition* object, CellStyle* style) {
    LXInstance* in = instance_;
    LXHTML32* w = Writer();
    const PictureBox g = PictureBoxOf(object);
    // Pixels of the screen, whatever the writer measures in.
    int32_t width = 0, height = 0;
    // The display size is already in screen pixels and needs no conversion, so the writer's units
    // are left alone in that case.
    if (!DisplaySizeOfGraph(in, object, &width, &height)) {
        // The two sides are converted outside the fine units so that the picture has screen
        // pixels. BeginFineUnits has to follow on every path, since the objects written next count
        // on the fine units.
        w->EndFineUnits();
        width = g.width != nullptr ? UnitsToPixelsX(in, EvalAttrLong(in, g.width)) : 0;
        height = g.height != nullptr ? UnitsToPixelsY(in, EvalAttrLong(in, g.height)) : 0;
        w->BeginFineUnits();
    }
    const std::u16string source = WebGraphImageSource(in, object, currentRow_, width, height, useReportWindow_ != 0);
    WriteImage(object, style, source.c_str(), nullptr);
}

// A group box: a field set with its legend on Internet Explorer from 4, a
// framed division with the label on its top edge elsewhere.
void LXHTMLRenderer::WriteGroupBox(GobDefinition* object, CellStyle* style, const char16_t* text) {
    auto* g = static_cast<GroupBoxDefinition*>(object);
    LXHTML32* w = Writer();
    LXInstance* in = instance_;
    const std::u16string label = Label(text);
    // Frame and label are two elements with different places and borders, so each works on a copy
    // and takes a style number of its own. The caller's style stays unchanged and is still read
    // below for the label's place.
    CellStyle box = *style, caption = *style;
    box.styleId = shUniqueNumber();
    caption.styleId = shUniqueNumber();
    const bool stated = g->background.mode != nullptr || g->background.color != nullptr;
    const uint32_t back = g->background.color != nullptr ? uint32_t(EvalAttrLong(in, g->background.color)) : 0;
    // The box shows what lies behind it when it states no background, when its mode is 1 or when
    // its colour has the transparent bit. The last case counts even if a mode of 0 is stated.
    const bool clearBack = !stated || (g->background.mode != nullptr && EvalAttrLong(in, g->background.mode) == 1) ||
                           (back & kTransparentBit) != 0;
    const uint32_t color = g->color != nullptr ? uint32_t(EvalAttrLong(in, g->color)) : 0;
    auto noBackground = [](CellStyle* s) {
        s->backColor = 0xFFFFFFFFu;
        s->transparent = 1;
    };
    // Measured on the screen; a report not measured in pixels places its
    // objects at the writer's resolution.
    int32_t labelWidth = MeasureLineWidth(in, g->font, label);
    if (in->units != 1) {
        HDC screen = GetDC(nullptr);
        const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
        if (screen != nullptr) ReleaseDC(nullptr, screen);
        // The label was measured at the screen's resolution and is brought to that of the other
        // objects. A label of 60 at 96 dots per inch becomes 60 * 1440 / 96 = 900 when the writer
        // works with 1440.
        if (dpi > 0 && in->screenPixelsPerInchX > 0) labelWidth = labelWidth * in->screenPixelsPerInchX / dpi;
    }
    if (settings_ != nullptr && settings_->browser.isMSIE && settings_->browser.version >= 4) {
        // A field set has a frame of its own in the browser, so the plain box border is not stated
        // a second time.
        if (box.borderStyle == 2) box.borderStyle = 0;
        if (clearBack) noBackground(&box);
        // Unset places stay unset; a place moved past the edge stops there.
        if (box.borderStyle <= 0 && box.transparent) {
            if (box.x >= 0) box.x = std::max(box.x - UnitsToPixelsX(in, 11), 0);
            if (box.y >= 0) box.y = std::max(box.y - UnitsToPixelsY(in, 6), 0);
        }
        // Keeps the field set from getting so low that its legend would fill it; 30 is in the
        // report's units.
        box.height = std::max(box.height, UnitsToPixelsY(in, 30));
        w->FieldsetBegin(nullptr, &box, nullptr);
        // The browser places a legend on the frame by itself, so its position and height are left
        // unset and only the width is given.
        caption.x = caption.y = caption.height = -1;
        caption.width = labelWidth;
        const int32_t room = box.width - UnitsToPixelsX(in, 12);
        // A label wider than the box less 12 units is cut to that room and clipped, so it does not
        // stretch the field set. A box narrower than 12 units gives a width of 0, not a negative
        // one.
        if (caption.width > room) {
            caption.width = std::max(room, 0);
            caption.overflow = 2;
        }
        if ((color & kTransparentBit) != 0) caption.textColor = 0xFFFFFFFFu;
        if (clearBack) noBackground(&caption);
        w->LegendBegin(nullptr, &caption, nullptr);
        w->AddText(label.c_str(), false, false);
        w->LegendEnd();
        w->FieldsetEnd();
        return;
    }
    // The frame starts half a line down, where the label's middle is.
    const int32_t half = std::max(style->fontHeight, 0) / 2;
    // With a font height of 16 the frame starts 8 lower, plus one unit, and is 8 less high, so its
    // lower edge stays within a unit of where it was.
    box.y += half + UnitsToPixelsY(in, 1);
    box.height = std::max(box.height - half, 0);
    // The frame goes out before the label. The label is written later and with a background of its
    // own, so it lies over the frame's top edge and interrupts the line.
    w->DivBegin(nullptr, &box, nullptr);
    w->DivEnd();
    caption.x = style->x + UnitsToPixelsX(in, 9);
    caption.height = -1;
    caption.borderStyle = 0;
    caption.transparent = 0;
    caption.width = labelWidth;
    const int32_t room = style->width - UnitsToPixelsX(in, 9);
    if (caption.width > room) {
        caption.width = std::max(room, 0);
        caption.overflow = 2;
    }
    w->DivBegin(nullptr, &caption, nullptr);
    w->AddText(label.c_str(), false, false);
    w->DivEnd();
}

// Chooses between three ways to show a picture: an empty frame if there is no source, a division
// with a repeated background, or an image. Bitmaps, columns that hold picture names and computed
// pictures all pass through here.
void LXHTMLRenderer::WritePicture(GobDefinition* object, CellStyle* style, const char16_t* file, HtmlLink* link) {
    // The picture beside the page (or as the host names it); a picture that
    // cannot be read shows nothing, as in print.
    WebPictureSize own;
    std::u16string source = WebPagePicture(instance_, file != nullptr ? file : u"", PicturePage(instance_, object),
                                           WebPictureKey(instance_, object), &own);
    // The name may be a file path with backslashes, but in an address on the page the separator is
    // a forward slash.
    std::replace(source.begin(), source.end(), u'\\', u'/');
    // The frame is drawn by style rules inside the box, which Netscape before version 6 is not
    // given.
    const bool framed = style->borderInside && style->borderStyle >= 1 && style->borderStyle <= 8 &&
                        (settings_ == nullptr || !settings_->browser.isNetscape || settings_->browser.version >= 6);
    if (source.empty()) {
        // A picture that does not read leaves its frame, as print draws it.
        if (framed && style->width > 0 && style->height > 0) {
            std::u16string attrs = u" STYLE=\"";
            EscapeHtmlAttribute(&attrs, ShapeCss(*style, style->width, style->height, false, false));
            attrs += u"\"";
            const bool positioned = settings_ != nullptr && settings_->positionedLayout;
            Writer()->DivBegin(attrs.c_str(), positioned ? style : nullptr, nullptr);
            Writer()->DivEnd();
        }
        return;
    }
    // Repeated at its own size across a box of another size.
    const bool linked = link != nullptr && link->link != nullptr;
    // The picture is repeated only if its own size is known and differs from the box. One of 16 by
    // 16 in a box of 64 by 32 is repeated; in a box of 16 by 16 it goes out as an image. A linked
    // picture is left to WriteImage, which writes the anchor.
    if (!linked && IsTiledPicture(instance_, object) && own.width > 0 && style->width > 0 && style->height > 0 &&
        (own.width != style->width || own.height != style->height) &&
        (settings_ == nullptr || !settings_->browser.isNetscape || settings_->browser.version >= 6)) {
        // A division has no ALT text, so the role and the label tell assistive technology that it
        // is a picture and what it shows.
        std::u16string attrs = u" ROLE=\"img\" ARIA-LABEL=\"";
        EscapeHtmlAttribute(&attrs, WebPictureText(instance_, object));
        attrs += u"\" STYLE=\"";
        EscapeHtmlAttribute(&attrs, TiledPictureCss(source, style->width, style->height) +
                                        (framed ? FrameCss(*style) : std::u16string()));
        attrs += u"\"";
        const bool positioned = settings_ != nullptr && settings_->positionedLayout;
        Writer()->DivBegin(attrs.c_str(), positioned ? style : nullptr, nullptr);
        Writer()->DivEnd();
        return;
    }
    WriteImage(object, style, source.c_str(), link);
}

// Writes an image element with its optional link. Graphs come here as well, without a link.
void LXHTMLRenderer::WriteImage(GobDefinition* object, CellStyle* style, const char16_t* file, HtmlLink* link) {
    LXHTML32* w = Writer();
    const char16_t* href = link != nullptr && link->link != nullptr ? EvalWebText(instance_, link->link) : nullptr;
    const bool anchored = href != nullptr && href[0] != 0;
    if (anchored) {
        const std::u16string url = WebLinkWithArguments(instance_, currentRow_, href, link);
        w->AnchorBegin(GetObjectName(object, -1).c_str(), url.c_str(), nullptr, nullptr, nullptr);
    }
    const bool netscape = settings_ != nullptr && settings_->browser.isNetscape;
    const std::u16string alt = WebPictureText(instance_, object);
    // On such a page the span carries the position and the image only its size. In the other
    // branch the image gets the style itself.
    if (netscape && settings_->positionedLayout) {
        w->SpanBegin(nullptr, style, nullptr, nullptr);
        w->Image(file, alt.c_str(), style->height, style->width, nullptr, nullptr);
        w->SpanEnd();
    } else {
        // At the size print draws it: stretched over its box, its frame
        // inside it.
        std::u16string frame;
        // The frame is added only for a style that draws its border inside the box, which
        // PresentWebObject sets for valid border codes alone.
        if (style->borderInside && style->borderStyle >= 1 && style->borderStyle <= 8 && !netscape) {
            frame = u" STYLE=\"";
            EscapeHtmlAttribute(&frame, FrameCss(*style));
            frame += u"\"";
        }
        w->Image(file, alt.c_str(), style->height, style->width, frame.empty() ? nullptr : frame.c_str(), style);
    }
    if (anchored) w->AnchorEnd();
}

void LXHTMLRenderer::WriteCompute(GobDefinition* object, CellStyle* style, const char16_t* text) {
    auto* c = static_cast<ComputeDefinition*>(object);
    LXHTML32* w = Writer();
    // A computed field whose value names a picture shows the picture.
    if (IsPictureCompute(instance_, object)) {
        WritePicture(object, style, text, c->htmlLink);
        return;
    }
    // A field that the page recalculates has to be an input, so that its script can put the new
    // value in. It is marked display-only because the user is not meant to type there.
    // WriteObjectEvents uses the same test to leave such a field out.
    if (WebControlMode() && settings_->inputForm && IsDefinedForClient(object)) {
        std::u16string events;
        if (ClientScript()) {
            args_->Init(currentRow_, -1, object->name, 0);
            args_->numbers[1] = GetBandKind(object->band);
            ExpandInto(&events, u"ComputeEvents");
        }
        const char16_t* appended = c->htmlAppendedHtml != nullptr ? EvalWebText(instance_, c->htmlAppendedHtml) : nullptr;
        const std::u16string html = appended != nullptr ? appended : u"";
        style->displayOnly = 1;
        // The width in characters: 90 with an average of 9 gives 10. Without a font the size is 0.
        const int32_t size = style->averageCharWidth > 0 ? style->width / style->averageCharWidth : 0;
        std::u16string named = html + u" ARIA-LABEL=\"";
        EscapeHtmlAttribute(&named, ControlAccessibleName(instance_, object));
        named += u"\"";
        w->InputText(1, settings_->objectName, GetObjectName(object, -1).c_str(), size, -1, text,
                     events.empty() ? nullptr : events.c_str(), style, named.c_str(), nullptr);
        return;
    }
    WriteStaticText(object, style, text, c->htmlLink, c->htmlValueIsHtml, c->htmlAppendedHtml, false);
}

// Tries the forms of a button in order: a disabled picture of it for a document, a button with
// events where the page has a client script, a link back to the page where it has none, a submit
// or reset button in a plain form, and finally just its text. Each form returns, so the order
// decides.
void LXHTMLRenderer::WriteButton(GobDefinition* object, CellStyle* style, const char16_t* text) {
    auto* b = static_cast<ButtonDefinition*>(object);
    LXHTML32* w = Writer();
    if ((b->buttonFlags & buttonFlagEnabled) == 0) style->enabled = 0;
    const int32_t code = b->action != nullptr ? EvalAttrLong(instance_, b->action) : 0;
    const char16_t* action = nullptr;
    // The name is found only for codes 1 to 20 whose feature is switched on. With a null action
    // the later branches see a button that does nothing of its own: the link is skipped and the
    // events get an empty action.
    if (WebControlMode() && code >= 1 && code <= 20) {
        const bool net = code == 3 || code == 8 || code == 9 || (code >= 14 && code <= 17);
        const bool query = code >= 18;
        if ((!net || settings_->qvNetButtonRendering) && (!query || settings_->queryModeRendering))
            action = ButtonActionWebName(code);
    }
    const std::u16string label = Label(text);
    const std::u16string name = b->name != nullptr ? b->name : u"no_name";
    if (settings_->documentPage) {
        // Shown as print draws it, with its picture; nothing to press.
        style->enabled = 0;
        const std::u16string picture = WebButtonPicture(instance_, settings_->resourceBase, object,
                                                        ButtonActionWebName(code));
        // A picture button without a label takes the picture's text, so that it still has
        // something to be called by.
        if (!picture.empty())
            w->Button(name.c_str(), (label.empty() ? WebPictureText(instance_, object) : label).c_str(),
                      picture.c_str(), nullptr, style, u" DISABLED");
        else
            w->InputButton(name.c_str(), label.c_str(), nullptr, style, u" DISABLED");
        return;
    }
    if (WebControlMode() && ClientScript()) {
        std::u16string events;
        // args_ is shared by all the templates of the renderer. It must be set up again for this
        // button before the expansion, or values of the object written before would show through.
        args_->Init(currentRow_, -1, b->name, 0);
        args_->action = action != nullptr ? action : u"";
        const bool uneventful = settings_->qvNetButtonRendering && (b->buttonFlags & buttonFlagSuppressEvents) != 0;
        ExpandInto(&events, uneventful ? u"UneventfulButtonEvents" : u"ButtonEvents");
        char16_t* ev = events.empty() ? nullptr : events.data();
        const bool layered = NetscapeLayered();
        if (layered) {
            // The span and the form are opened around the control and closed in reverse order
            // after it, under the same condition.
            w->SpanBegin(nullptr, style, nullptr, nullptr);
            w->FormBegin(DataFormName().c_str(), u"", u"", nullptr);
        }
        const std::u16string picture = WebButtonPicture(instance_, settings_->resourceBase, object, action);
        if (!picture.empty())
            w->Button(name.c_str(), (label.empty() ? WebPictureText(instance_, object) : label).c_str(),
                      picture.c_str(), ev, style, nullptr);
        else
            w->InputButton(name.c_str(), label.c_str(), ev, style, nullptr);
        if (layered) {
            w->FormEnd();
            w->SpanEnd();
        }
        return;
    }
    // Without a client script the press becomes a request to the page's own address. The link
    // carries the object's name, the action and the page's context, so the server can carry on
    // where the page was.
    if (WebControlMode() && action != nullptr) {
        std::u16string href;
        const char16_t* self = settings_->selfLink != nullptr && settings_->selfLink->link != nullptr
                                   ? EvalWebText(instance_, settings_->selfLink->link)
                                   : nullptr;
        href = self != nullptr && self[0] != 0 ? self : u"****** ERROR NO SELF LINK SPECIFIED! ******";
        // Makes sure there is a query to which the context can be added with "&". An address that
        // has one already keeps it.
        if (href.find(u'?') == std::u16string::npos) href += u"?";
        std::u16string context;
        WriteContext(&context);
        href += u"&";
        AppendActionQuery(&href, settings_->objectName, action, context);
        w->AnchorBegin(name.c_str(), href.c_str(), nullptr, nullptr, nullptr);
        w->AddText(label.c_str(), false, false);
        w->AnchorEnd();
        return;
    }
    if (!WebControlMode() && settings_->inputForm && settings_->actionURL != nullptr && settings_->actionURL[0] != 0) {
        // Action 3 empties the form again; every other code sends it.
        if (code == 3)
            w->InputReset(name.c_str(), label.c_str(), nullptr, style, nullptr);
        else
            w->InputSubmit(name.c_str(), label.c_str(), nullptr, style, nullptr);
        return;
    }
    WriteStaticText(object, style, text, nullptr, nullptr, nullptr, true);
}

// ---- Columns --------------------------------------------------------------------

ColumnControlFacts LXHTMLRenderer::ColumnFacts(GobDefinition* object, const CellStyle* style) const {
    // Gathers what ChooseColumnControl needs to know about a column. WriteObjectEvents and
    // WriteColumn both ask through here, so they come to the same control, and the events are
    // neither written twice nor lost.
    auto* c = static_cast<ColumnDefinition*>(object);
    TableData* table = instance_ != nullptr ? instance_->tableData : nullptr;
    // Column numbers start at 1, and slotCount is the first number past the end. A number outside
    // gives no description, which then counts as having no code table.
    const ColumnDesc* desc = table != nullptr && c->column > 0 && c->column < table->slotCount
                                 ? &table->columns[c->column]
                                 : nullptr;
    ColumnControlFacts facts;
    facts.inputForm = settings_ != nullptr && settings_->inputForm != 0;
    facts.editStyle = c->editStyle;
    facts.picture = (c->columnFlags & colFlagBitmapName) != 0;
    facts.currentBrowser = CurrentBrowser();
    facts.displayOnly = style != nullptr && style->displayOnly != 0;
    facts.outsideTabOrder = c->tabSequence == colNoTabStop;
    // It is enough that the HTML attribute exists; whether it is true for this row is only asked
    // when the text is written.
    facts.linkOrMarkup = (c->htmlLink != nullptr && c->htmlLink->link != nullptr) || c->htmlValueIsHtml != nullptr;
    facts.codeTable = desc != nullptr && desc->values != nullptr && desc->values[0] != 0;
    return facts;
}

// Writes the events of an object that is shown as plain text and returns 1 if it did so. It
// returns 0 for an object that becomes a control, because the control writes its own, and for one
// that is not shown.
int LXHTMLRenderer::WriteObjectEvents(std::u16string* out, GobDefinition* object, CellStyle* style) {
    if (object == nullptr || instance_ == nullptr || settings_ == nullptr) return 0;
    AttrExpr* appended = nullptr;
    switch (object->kind & 0xFF) {
    case gobText: appended = static_cast<TextDefinition*>(object)->htmlAppendedHtml; break;
    case gobCompute:
        // A field the page computes is an input that writes its own events.
        if (WebControlMode() && settings_->inputForm && IsDefinedForClient(object)) return 0;
        appended = static_cast<ComputeDefinition*>(object)->htmlAppendedHtml;
        break;
    case gobColumn:
        if (settings_->inputForm && ChooseColumnControl(ColumnFacts(object, style)) != ColumnControl::StaticText)
            return 0;
        appended = static_cast<ColumnDefinition*>(object)->htmlAppendedHtml;
        break;
    default: return 0;
    }
    // No band style is given, so the test against the end of the band does not take place here.
    if (!IsObjectRendered(object, style, nullptr)) return 0;
    WriteTextEvents(out, object, appended);
    return 1;
}

// Expands the named template sections into the event attributes of a column's control. The result
// is empty when the page has no client script, and the callers then pass a null pointer to the
// writer.
std::u16string LXHTMLRenderer::ControlEvents(GobDefinition* object, const char16_t* section, bool autoSelect,
                                             int32_t caseConversion, bool nilIsNull, bool focusRectangle,
                                             bool calendar, const std::u16string& onOff) {
    std::u16string events;
    if (!WebControlMode() || !ClientScript()) return events;
    auto* c = static_cast<ColumnDefinition*>(object);
    LXHTMLTemplateArgs& a = *args_;
    a.Init(currentRow_, c->column, object->name, c->rowInDetail);
    a.numbers[0] = caseConversion;
    a.numbers[1] = GetBandKind(object->band);
    a.autoSelect = autoSelect;
    a.flags[0] = ColumnRequired(c->editStyle);
    a.flags[1] = nilIsNull;
    a.flags[2] = focusRectangle;
    a.flags[3] = calendar;
    // Only the address is stored, so the caller's string has to stay alive until the sections
    // below have been written.
    if (!onOff.empty()) a.text = onOff.c_str();
    WriteEventSections(&events, section);
    return events;
}

// Writes a column as the control that ChooseColumnControl names. The markup, identifier and
// accessible name common to the controls are prepared first, and each case then adds its own
// events and options. PresentWebObject must have filled the style before, since size, rows and tab
// index are read from it.
void LXHTMLRenderer::WriteColumn(GobDefinition* object, CellStyle* style, const char16_t* text) {
    auto* c = static_cast<ColumnDefinition*>(object);
    LXHTML32* w = Writer();
    TableData* table = instance_->tableData;
    const ColumnDesc* desc = table != nullptr && c->column > 0 && c->column < table->slotCount
                                 ? &table->columns[c->column]
                                 : nullptr;
    const ColumnControlFacts facts = ColumnFacts(object, style);
    // Outside an input form nothing can be entered, whatever the column's own protection says. The
    // facts were taken before this change.
    if (!facts.inputForm) style->displayOnly = 1;
    const uint32_t s = c->editStyle;
    const char16_t* appended = c->htmlAppendedHtml != nullptr ? EvalWebText(instance_, c->htmlAppendedHtml) : nullptr;
    const std::u16string html = appended != nullptr ? appended : u"";
    const char16_t* htmlText = html.empty() ? nullptr : html.c_str();
    std::u16string id;
    if (settings_->shareDataRendering && WebControlMode() && ClientScript()) {
        args_->Init(currentRow_, c->column, object->name, c->rowInDetail);
        ExpandInto(&id, u"CellControlId");
    }
    const char16_t* idText = id.empty() ? nullptr : id.c_str();
    // The control's name for assistive technology (its label text, or the
    // header over its column) after the report's own markup.
    std::u16string named = html;
    named += u" ARIA-LABEL=\"";
    EscapeHtmlAttribute(&named, ControlAccessibleName(instance_, object));
    named += u"\"";
    const char16_t* namedHtml = named.c_str();
    const std::u16string name = GetObjectName(object, -1);
    const bool layered = NetscapeLayered();
    auto wrapBegin = [&] {
        if (!layered) return;
        w->SpanBegin(nullptr, style, nullptr, nullptr);
        w->FormBegin(DataFormName().c_str(), u"", u"", nullptr);
    };
    auto wrapEnd = [&] {
        if (!layered) return;
        w->FormEnd();
        w->SpanEnd();
    };
    const std::vector<CodeTablePair> pairs =
        facts.codeTable ? ParseCodeTableText(desc->values) : std::vector<CodeTablePair>();
    // A code table entry without a data part stands for itself: its display text is also the value
    // sent.
    auto dataOf = [](const CodeTablePair& p) { return p.hasData ? p.data : p.display; };

    switch (ChooseColumnControl(facts)) {
    case ColumnControl::Picture: WritePicture(object, style, text, c->htmlLink); return;
    case ColumnControl::StaticText:
        WriteStaticText(object, style, text, c->htmlLink, c->htmlValueIsHtml, c->htmlAppendedHtml, false);
        return;
    case ColumnControl::Edit:
    case ColumnControl::InkEdit:
    case ColumnControl::EditMask: {
        const uint32_t code = s & colStyleMask;
        std::u16string events;
        if (code == colStyleEditMask) {
            const bool calendar = (s & 0x2000000u) != 0;
            // Remembers for the whole page that a calendar is in use; once set it is not cleared
            // here.
            if (calendar) calendarShown_ = 1;
            auto* m = static_cast<EditMaskSettings*>(c->styleSettings);
            events = ControlEvents(object, calendar ? u"InputEventsCalendar" : u"InputEvents", true, 0, false,
                                   m != nullptr && m->focusRectangle != 0, calendar, u"");
        } else {
            // The settings are of another type for each edit style, so the pointer is read as
            // EditSettings only when the style really is the plain edit one. Ink edit comes
            // through here with a null pointer.
            auto* e = code == colStyleEdit ? static_cast<EditSettings*>(c->styleSettings) : nullptr;
            const bool onKeyPress = true;
            // Two bits are turned into one number, and the first takes precedence if both are set:
            // 1 for 0x80000000, 2 for 0x40000000, 0 for neither.
            const int32_t caseConversion = (s & 0x80000000u) ? 1 : (s & 0x40000000u) ? 2 : 0;
            events = ControlEvents(object, onKeyPress ? u"InputEventsEdit" : u"InputEvents", (s & 0x20000000u) != 0,
                                   caseConversion, (s & 0x100000u) != 0, e != nullptr && e->focusRectangle != 0,
                                   false, u"");
        }
        const char16_t* ev = events.empty() ? nullptr : events.c_str();
        wrapBegin();
        // A mask works on a single line, so a masked column keeps the input field however high it
        // is.
        if (style->multiLine && code != colStyleEditMask) {
            w->TextAreaBegin(name.c_str(), style->textRows, -1, (s & 0x08000000u) == 0, ev, style, namedHtml,
                             idText);
            w->AddText(text, true, false);
            w->TextAreaEnd();
        } else {
            const int32_t size = style->averageCharWidth > 0 ? style->width / style->averageCharWidth : 0;
            if (code == colStyleEdit && (s & 0x10000000u) != 0)
                w->InputPassword(name.c_str(), size, c->limit, text, ev, style, namedHtml, idText);
            else
                w->InputText(WebControlMode() ? 1 : 0, settings_->objectName, name.c_str(), size, c->limit, text, ev,
                             style, namedHtml, idText);
        }
        wrapEnd();
        return;
    }
    case ColumnControl::DropDownList:
    case ColumnControl::DropDownReport: {
        std::vector<DropDownEntry> entries;
        // Rows come from the child report only for this edit style and when they can be read. If
        // not, the code below falls back to the column's code table.
        const bool childRows = (s & colStyleMask) == colStyleDdlx && DropDownEntries(instance_, c, &entries);
        // Internet Explorer shows the child report itself in a frame under
        // the control; the options then come from a script array.
        const bool frames = childRows && !entries.empty() && settings_->browser.isMSIE &&
                            settings_->generateDDLXFrames != 0;
        const std::u16string events =
            ControlEvents(object, frames ? u"InputEventsDDLXText" : u"InputEventsWithAcceptText", false, 0,
                          (s & colStyleMask) == colStyleDdlx && (s & 0x800000u) != 0, false, false, u"");
        const std::u16string gob = object->name != nullptr ? object->name : u"no_name";
        const bool emptyRow =
            std::any_of(entries.begin(), entries.end(), [](const DropDownEntry& e) { return e.display.empty(); });
        const bool nullable = (s & 0x80000000u) != 0 && (s & 0x800000u) != 0;
        // The option array and the frame are shared by all rows, so they are written once for each
        // column name. The insert is reached only with frames, so a page without them records
        // nothing.
        const bool firstArray = frames && dropDownArrays_.insert(gob).second;
        if (firstArray) {
            // Has to come before the shared object, whose script refers to the array made here. An
            // empty entry is asked for only if the rows bring none of their own.
            WriteDropDownOptions(gob, entries, !emptyRow && (text[0] == 0 || nullable));
            if (settings_->shareDataRendering) WriteSharedDropDown(c, gob);
        }
        wrapBegin();
        // May narrow the style's width, so it must run before the control is opened; the frame's
        // width below is taken from the narrowed value too.
        PrepareSelection(style);
        w->SelectBegin(name.c_str(), events.empty() ? nullptr : events.c_str(), style, namedHtml, idText);
        bool matched = false;
        if (childRows) {
            // An empty choice first: with frames for an empty value; else
            // when no row offers one and the item is empty or may be null.
            if (frames ? text[0] == 0 : !emptyRow && (text[0] == 0 || nullable)) {
                w->Option(u"", text[0] == 0);
                w->NewLine();
            }
            for (const DropDownEntry& e : entries) {
                // Only the first row with the item's text is selected, even if several rows show
                // the same one.
                const bool selected = !matched && e.display == text;
                matched = matched || selected;
                // With frames only the item's own row is an option.
                if (frames && !selected) continue;
                w->Option(e.data.c_str(), selected);
                w->AddText(e.display.c_str(), false, false);
                w->NewLine();
            }
            // A value that no row offers is added as an option of its own, otherwise the browser
            // would show the first entry and the item would seem to have changed.
            if (!matched && text[0] != 0) {
                w->Option(text, true);
                w->AddText(text, false, false);
                w->NewLine();
            }
            w->SelectEnd();
            wrapEnd();
            if (firstArray) {
                const auto* ddlx = static_cast<const DropDownReportSettings*>(c->styleSettings);
                int32_t width = style->width;
                // The height is taken from the control's width before the percentage is applied. A
                // control 100 wide at 150 percent gets a frame 150 wide and 200 high.
                const int32_t height = 2 * width;
                if (ddlx != nullptr && ddlx->percentWidth > 0) width = width * ddlx->percentWidth / 100;
                GenerateDropDownHTML(DropDownChildOf(instance_, c), instance_,
                                     settings_->objectName != nullptr ? settings_->objectName : u"", gob, width,
                                     height, &afterPage_);
            }
            return;
        }
        // A value that is empty (or null) where the code table has no
        // empty entry shows as a blank choice, so that choosing any entry
        // changes it.
        if (text[0] == 0 && !pairs.empty() &&
            std::none_of(pairs.begin(), pairs.end(), [](const CodeTablePair& p) { return p.display.empty(); })) {
            w->Option(u"", true);
            w->NewLine();
            matched = true;
        }
        for (const CodeTablePair& p : pairs) {
            const bool selected = !matched && p.display == text;
            matched = matched || selected;
            w->Option(dataOf(p).c_str(), selected);
            w->AddText(p.display.c_str(), false, false);
            w->NewLine();
        }
        // A value outside the code table is still shown, selected.
        if (!matched && (text[0] != 0 || pairs.empty())) {
            w->Option(text, true);
            w->AddText(text, false, false);
            w->NewLine();
        }
        w->SelectEnd();
        wrapEnd();
        return;
    }
    case ColumnControl::RadioButtons: {
        const std::u16string events = ControlEvents(object, u"InputEventsRadio", false, 0, false, false, false, u"");
        const bool outside = c->tabSequence == colNoTabStop;
        const bool disabled = outside || style->displayOnly;
        // A button outside the tab order gets -1 and is disabled as well; the others take the
        // index worked out for the row.
        const int16_t tabIndex = outside ? -1 : style->tabIndex;
        const int32_t columns = std::max<int32_t>(1, c->limit);
        const bool positioned = settings_->positionedLayout != 0;
        if (positioned) w->SpanBegin(nullptr, style, nullptr, nullptr);
        const bool left = (s & 0x80000000u) != 0;
        // One row's buttons are one group (one name), each labelled by its
        // option's text.
        const std::u16string entry = layered ? name : std::u16string(settings_->objectName) + u"_" + name;
        for (size_t i = 0; i < pairs.size(); ++i) {
            // Starts a new line after every group of columns buttons. With 5 options in 2 columns
            // the breaks come before the third and the fifth. The limit is raised to at least 1
            // above, so the remainder is always defined.
            if (i != 0 && i % size_t(columns) == 0) {
                w->LineBreak();
                w->NewLine();
            }
            const std::u16string label = Label(pairs[i].display);
            w->WriteMarkup(u"<LABEL>");
            if (left) w->AddText(label.c_str(), false, false);
            // The button's text serves as its name. An option without text falls back to the
            // accessible name of the whole column, so no button goes without one.
            w->InputRadio(entry.c_str(), dataOf(pairs[i]).c_str(), pairs[i].display == text,
                          events.empty() ? nullptr : events.c_str(), tabIndex, disabled,
                          label.empty() ? namedHtml : htmlText, idText);
            if (!left) w->AddText(label.c_str(), false, false);
            w->WriteMarkup(u"</LABEL>");
        }
        if (positioned) w->SpanEnd();
        return;
    }
    case ColumnControl::CheckBox: {
        auto* box = static_cast<CheckboxSettings*>(c->styleSettings);
        const std::u16string on = box != nullptr && box->on != nullptr ? box->on : u"";
        const std::u16string off = box != nullptr && box->off != nullptr ? box->off : u"";
        // Builds the pair of script literals for the template: "Y" and "N" become 'Y', 'N'. The
        // values are escaped first, so a quote in one of them does not end its literal.
        std::u16string onOff = u"'";
        EscapeScriptString(&onOff, on);
        onOff += u"', '";
        EscapeScriptString(&onOff, off);
        onOff += u"'";
        const std::u16string events =
            ControlEvents(object, u"InputEventsCheckbox", false, 0, false, false, false, onOff);
        const bool outside = c->tabSequence == colNoTabStop;
        const bool disabled = outside || style->displayOnly;
        const bool left = (s & 0x80000000u) != 0;
        const std::u16string label = Label(box != nullptr && box->text != nullptr ? box->text : u"");
        const bool positioned = settings_->positionedLayout != 0;
        if (positioned) w->SpanBegin(nullptr, style, nullptr, nullptr);
        // A box with its text is labelled by it; one without, by the text
        // that names its column.
        if (!label.empty()) w->WriteMarkup(u"<LABEL>");
        if (left) w->AddText(label.c_str(), false, false);
        // The box is checked when the item equals the on value exactly; a value that is neither on
        // nor off shows as unchecked.
        w->InputCheckbox(name.c_str(), text, on == text, events.empty() ? nullptr : events.c_str(),
                         outside ? int16_t(-1) : style->tabIndex, disabled, label.empty() ? namedHtml : htmlText,
                         idText);
        if (!left) w->AddText(label.c_str(), false, false);
        if (!label.empty()) w->WriteMarkup(u"</LABEL>");
        if (positioned) w->SpanEnd();
        w->NewLine();
        return;
    }
    }
}

// The selection controls: disabled with the page's controls, and a box
// without a border narrowed as a lowered one would be.
void LXHTMLRenderer::PrepareSelection(CellStyle* style) {
    // The style is changed for good, so this belongs directly before the selection is written.
    if (settings_->controlDisable) style->enabled = 0;
    if (style->borderStyle != 0) return;
    // The border code is set to 5 only for the call, because the narrowing depends on it, and is
    // then put back so that no border is drawn.
    style->borderStyle = 5;
    NarrowForThinBorder(style, 2, ThinBorders());
    style->borderStyle = 0;
}

// In query mode the first row holds a sort order in place of data. RenderObject sends columns here
// for row 0, and the item's text is compared with the wording of the choices, so both must come
// from the same source.
void LXHTMLRenderer::WriteQuerySortColumn(GobDefinition* object, CellStyle* style, const char16_t* text) {
    auto* c = static_cast<ColumnDefinition*>(object);
    LXHTML32* w = Writer();
    const std::u16string events =
        ControlEvents(object, u"InputEventsWithAcceptText", false, 0, false, false, false, u"");
    const char16_t* appended = c->htmlAppendedHtml != nullptr ? EvalWebText(instance_, c->htmlAppendedHtml) : nullptr;
    const std::u16string html = appended != nullptr ? appended : u"";
    const std::u16string name = GetObjectName(object, -1);
    const bool layered = NetscapeLayered();
    if (layered) {
        w->SpanBegin(nullptr, style, nullptr, nullptr);
        w->FormBegin(DataFormName().c_str(), u"", u"", nullptr);
    }
    PrepareSelection(style);
    w->SelectBegin(name.c_str(), events.empty() ? nullptr : events.c_str(), style,
                   html.empty() ? nullptr : html.c_str(), nullptr);
    bool matched = false;
    // The text of a choice is also its value, and the one equal to the item's text is selected.
    for (int id : {280, 281}) {
        const std::u16string choice = SortChoiceText(id);
        const bool selected = choice == text;
        matched = matched || selected;
        w->Option(choice.c_str(), selected);
        w->AddText(choice.c_str(), false, false);
        w->NewLine();
    }
    const std::u16string unsorted = SortChoiceText(282);
    if (!matched) w->Option(unsorted.c_str(), true);
    w->AddText(unsorted.c_str(), false, false);
    w->NewLine();
    w->SelectEnd();
    if (layered) {
        w->FormEnd();
        w->SpanEnd();
    }
}

// A page that shares its data: the drop-down's client object over its
// option array, tied to the master object its child report names (and
// sharing that master's rows when the child is a share-data slave).
void LXHTMLRenderer::WriteSharedDropDown(const ColumnDefinition* c, const std::u16string& gob) {
    LXInstance* child = DropDownChildOf(instance_, c);
    const HTMLGenDefinition* gen = child != nullptr ? child->htmlGen : nullptr;
    const HTMLGenRuntime* rt = gen != nullptr ? gen->runtime : nullptr;
    // Without a master object to refer to there is nothing to tie the drop-down to, and no script
    // is written.
    if (rt == nullptr || rt->masterObjectName == nullptr || rt->masterObjectName[0] == 0) return;
    const auto* ddlx = static_cast<const DropDownReportSettings*>(c->styleSettings);
    // Looks the name up in the child report. A missing or unknown name gives "0", so the
    // constructor call always has its full list of arguments.
    auto number = [child](const char16_t* name) {
        int n = name != nullptr ? GetColumnNumberOfName(child, name) : 0;
        return std::u16string(text16::FromUtf8(std::to_string(n > 0 ? n : 0)));
    };
    const std::u16string control = settings_->objectName != nullptr ? settings_->objectName : u"";
    const std::u16string object = control + u"." + gob + u"_DDLXObj";
    // For control dw_1, column 3 named dept, data column 1 and display column 2 this gives
    // dw_1.dept_DDLXObj = new HTLX_DDLXClass(dw_1,dw_1.dept_options,1,2,"dept",3); and so needs
    // the array that WriteDropDownOptions writes.
    std::u16string script = object + u" = new HTLX_DDLXClass(" + control + u"," + control + u"." + gob +
                            u"_options," + number(ddlx != nullptr ? ddlx->dataColumn : nullptr) + u"," +
                            number(ddlx != nullptr ? ddlx->displayColumn : nullptr) + u",\"" + gob + u"\"," +
                            text16::FromUtf8(std::to_string(c->column)) + u");";
    if (rt->shareDataRenderingAsSlave != 0) script += object + u".share(" + rt->masterObjectName + u");";
    LXHTML32* w = Writer();
    w->ScriptBegin(u"JavaScript", nullptr);
    w->WriteScript(script.c_str());
    w->ScriptEnd();
}

// Writes the options as a script array of display and data pairs. One row "Sales" with data "10"
// and an empty entry gives dw_1.dept_options = [ ["Sales","10"], ["",""] ]; for control dw_1 and
// column dept.
void LXHTMLRenderer::WriteDropDownOptions(const std::u16string& gob, const std::vector<DropDownEntry>& entries,
                                          bool emptyEntry) {
    LXHTML32* w = Writer();
    auto encoded = [w](const std::u16string& text) {
        shTextBuffer out{};
        w->ScriptStringEncode(&out, text.c_str());
        // The text is copied out before the buffer is freed, since the view points into the
        // buffer.
        std::u16string result(shTextBufferView(&out));
        shTextBufferFree(&out);
        return result;
    };
    std::u16string script = std::u16string(settings_->objectName != nullptr ? settings_->objectName : u"") + u"." +
                            gob + u"_options = [";
    bool first = true;
    bool nullEntry = false;
    for (const DropDownEntry& e : entries) {
        if (!first) script += u",";
        first = false;
        // A row whose display is null becomes an empty pair. It also serves as the empty choice,
        // so the one asked for by emptyEntry is not added a second time.
        if (e.displayNull) {
            script += u" [\"\",\"\"]";
            nullEntry = true;
            continue;
        }
        script += u" [\"" + encoded(e.display) + u"\",\"" + encoded(e.data) + u"\"]";
    }
    // The empty pair goes last, and the comma is left out when it is the first element, so a list
    // without rows still makes a valid array.
    if (emptyEntry && !nullEntry) script += first ? u" [\"\",\"\"]" : u", [\"\",\"\"]";
    script += u" ];";
    w->ScriptBegin(u"JavaScript", nullptr);
    w->WriteScript(script.c_str());
    w->ScriptEnd();
}
