/*
 * Writes a report as XSL-FO text. GenerateXSLFOText gives a paging renderer to TextRenderPass, and
 * each band is written by a region: PresentObject fills a CellStyle and a text for an object, then
 * RenderObject writes them through the LXXSLFO writer. Regions and renderer share running totals,
 * such as position, headerHeight, tallest and pageWidth, which place the next band and size the
 * page. EndDocument puts the prolog together last, since it needs the final totals, and then fills
 * in the page count. SaveAsXSLFO writes the result to a file.
 */
#include "xml/xslfo_renderer.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/instance.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/page_marks.h"
#include "objects/bitmap.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_factory.h"
#include "objects/groupbox.h"
#include "objects/line.h"
#include "objects/text.h"
#include "paint/edit_styles.h"
#include "paint/shown_text.h"
#include "platform/shr/files.h"
#include "platform/shr/path_policy.h"
#include "platform/shr/pool.h"
#include "objects/graph.h"
#include "platform/shr/text16.h"
#include "platform/shr/textbuffer.h"
#include "web/graph_image.h"
#include "web/html32_writer.h"
#include "web/text_render_pass.h"
#include "xml/xslfo_writer.h"

namespace {

// A colour with this bit set paints nothing of its own; FillFont then looks to the band's colour
// and after that to the instance's.
constexpr uint32_t kTransparentBit = 0x20000000u;
// The page's usable height: a detail row that would reach it starts a page.
constexpr int32_t kPageHeight = 10001;

// Lengths add up past the int range for objects at its edge (x="2147483647"):
// sums stop at its ends.
int32_t Sum(int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

int32_t Eval(LXInstance* instance, AttrExpr* holder) { return holder != nullptr ? EvalAttrLong(instance, holder) : 0; }

std::u16string EvalText(LXInstance* instance, AttrExpr* holder) {
    const char16_t* text = holder != nullptr ? EvalAttrString(instance, holder) : nullptr;
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// The family of a face: Helvetica, Times, Courier and the symbol faces.
const char16_t* FamilyOf(std::u16string_view face, int32_t family) {
    const std::u16string lower = text16::ToLower(face);
    // Families 0 and 2 are settled before the other names are looked at: "Courier New" with family
    // 2 becomes Helvetica, and only with another family does it become Courier.
    if (family == 0 || family == 2) return lower == u"wingdings" ? u"ZapfDingbats" : u"Helvetica";
    if (lower.rfind(u"courier", 0) == 0 || lower == u"lucida console") return u"Courier";
    if (lower == u"symbol") return u"Symbol";
    if (lower == u"webdings") return u"ZapfDingbats";
    return u"Times";
}

// A label's text: "&&" is an ampersand, "&nbsp;" a non-breaking space; any
// other ampersand marks a mnemonic and is dropped. The writer escapes what
// is left.
std::u16string FilterAmpersands(const std::u16string& text) {
    // Pairs are taken from the left, so "&&&File" becomes "&File": the first two make one
    // ampersand and the third is dropped as a mnemonic mark. A lone ampersand at the end is
    // dropped too.
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out.push_back(text[i]);
        } else if (text.compare(i, 2, u"&&") == 0) {
            out.push_back(u'&');
            ++i;
        } else if (text.compare(i, 6, u"&nbsp;") == 0) {
            out.push_back(u'\u00A0');
            i += 5;
        }
    }
    return out;
}

// A value of the rows is text, never a page mark.
void KeepAsText(std::u16string* text) {
    for (char16_t& c : *text)
        if (c == kXslFoPageNumberMark || c == kXslFoPageCountMark) c = u'\uFFFD';
}

// A region: one band written at a row.
class LXXSLFOAbsPositionRegion : public LXTextRegion {
public:
    enum Kind { body, before, after };
    LXXSLFOAbsPositionRegion(LXXSLFORenderer* renderer, BandDefinition* band, Kind kind)
        : renderer_(renderer), band_(band), kind_(kind) {}
    void Render(int32_t row, int headerCell, int32_t endRow) override;

private:
    LXXSLFORenderer* renderer_;
    BandDefinition* band_;
    Kind kind_;
};

// Writes the band's objects in chain order, then moves position down by the band's height or the
// tallest wrapped object, whichever is more. Body coordinates are relative to the end of the page
// header: with position 1200, headerHeight 500 and an object at y 30, the object is written at
// 730. A footer only records its height and leaves position alone.
void LXXSLFOAbsPositionRegion::Render(int32_t row, int, int32_t endRow) {
    LXXSLFORenderer* r = renderer_;
    LXXSLFO* w = r->Writer();
    if (w == nullptr || band_ == nullptr) return;
    // Only a body region acts on the page-break row, so a header or footer region given the same
    // row does not count the page a second time. The new page starts just below the header.
    if (row == kPageBreakRow) {
        if (kind_ != body) return;
        w->PageBreak();
        ++r->pageCount_;
        r->position = r->headerHeight;
        r->flowOffset = 0;
        return;
    }
    const int32_t height = r->BandHeight(band_);
    if (kind_ == after) w->BeginFooter();
    if (kind_ == before) w->BeginHeader();
    // Starts afresh for each band; EstimateWrappedHeight raises it while the objects are
    // presented.
    r->tallest = 0;
    // Several rows per detail: a column of a later row in the detail shows
    // the row at its offset (and is named after it); one whose row lies past
    // the pass's last row is left out.
    const int32_t lastEnd = std::min(endRow, r->EndRowOfPass());
    bool moved = false;
    for (GobDefinition* object = band_->firstGob; object != nullptr; object = object->next) {
        if (kind_ == after && (object->kind & 0xFF) == gobButton) continue;
        int32_t own = 0;
        if ((object->kind & 0xFF) == gobColumn)
            own = std::max<int32_t>(static_cast<ColumnDefinition*>(object)->rowInDetail, 0);
        if (own > 0 && row + own >= lastEnd) continue;
        // With row 4, a column whose rowInDetail is 1 is presented at row 5. The next object
        // without an offset finds moved set, goes back to row 4 and clears it, so the row is
        // switched only when it has to be.
        if (own > 0 || moved) {
            r->BeginRow(row + own, 0);
            moved = own > 0;
        }
        CellStyle style;
        style.Reset();
        std::u16string text;
        r->PresentObject(object, &style, &text);
        // The body's region begins below the page header's.
        if (kind_ == body && style.y != -1) style.y = Sum(Sum(style.y, r->position), -int64_t(r->headerHeight));
        if (kind_ == before && style.y != -1) style.y = Sum(style.y, r->position);
        // Measured before IsObjectRendered is asked, so an object that is not written still widens
        // the page. Objects whose x or width is -1, the mark for unset, are left out.
        if (style.x != -1 && style.width != -1) r->pageWidth = std::max(r->pageWidth, Sum(style.x, style.width));
        w->WriteEscapedText(u"     ", 1252, 0);
        if (r->IsObjectRendered(object)) r->RenderObject(object, &style, text);
        w->NewLine();
    }
    // The last object may have left the renderer on a later row; what follows this band must see
    // the detail's own row again.
    if (moved) r->BeginRow(row, 0);
    const int32_t advance = std::max(r->tallest, height);
    if (kind_ == after) {
        r->footerHeight = advance;
        w->EndFooter();
        return;
    }
    r->totalHeight = Sum(r->totalHeight, advance);
    r->position = Sum(r->position, advance);
    // The header's end is where each new page starts and what body coordinates are measured from,
    // so it is taken after position has been moved.
    if (kind_ == before) {
        r->headerHeight = r->position;
        w->EndHeader();
    }
}

}  // namespace

LXXSLFORenderer::LXXSLFORenderer(bool paging) : paging_(paging) {}
LXXSLFORenderer::~LXXSLFORenderer() = default;

// Has to come before the other calls, which use instance_ and writer_ without testing them.
void LXXSLFORenderer::Attach(LXInstance* instance) {
    instance_ = instance;
    const int style = instance->presentationStyle;
    // PlacePicture tests the same three styles for its extra 40.
    writer_ = std::make_unique<LXXSLFO>(instance, style == 1 || style == 4 || style == 9);
}

// Also keeps the range: BeginRow and BeginDetailRow read endRow_, so they depend on this call.
// Without table data the range is empty, and a rowsPerDetail of 0 or less gives a step of 1, so
// that a loop over the rows still advances.
void LXXSLFORenderer::GetRowRange(int32_t* first, int32_t* end, int32_t* step) {
    *first = 0;
    *end = instance_->tableData != nullptr ? GetRowCount(instance_->tableData, bufferPrimary) : 0;
    *step = instance_->rowsPerDetail > 0 ? instance_->rowsPerDetail : 1;
    firstRow_ = *first;
    endRow_ = *end;
}

void LXXSLFORenderer::BeginDocument() {
    writer_->BeginBody();
    pageWidth = totalHeight = position = flowOffset = footerHeight = 0;
}

void LXXSLFORenderer::BeginRow(int32_t row, int pageSection) {
    // With no rows at all, row 0 does not exist. The -1 makes PresentObject and RenderObject pass
    // over columns and BeginDetailRow return at once, while texts and lines are still written.
    currentRow_ = row == 0 && endRow_ == 0 ? -1 : row;
    pageSection_ = pageSection;
}

int32_t LXXSLFORenderer::BandHeight(const BandDefinition* band) const {
    return band != nullptr ? LengthY(band->height) : 0;
}

// Only units 1 needs the conversion; for other units the value comes back unchanged, so callers
// can pass coordinates through without testing the units themselves.
int32_t LXXSLFORenderer::FromPixels(int32_t value, bool horizontal) const {
    return instance_->units == 1 ? writer_->ToThousandths(value, horizontal) : value;
}

int32_t LXXSLFORenderer::LengthY(int32_t value) const { return FromPixels(UnitsToPixelsY(instance_, value), false); }

void LXXSLFORenderer::RenderBand(BandDefinition* band, int32_t row, int headerCell) {
    LXXSLFOAbsPositionRegion::Kind kind = LXXSLFOAbsPositionRegion::body;
    if (band == instance_->footerBand) kind = LXXSLFOAbsPositionRegion::after;
    // headerBands is the head of a chain, so only the first header band is written as the page
    // header; the others in the chain go through as body bands.
    if (band == instance_->headerBands) kind = LXXSLFOAbsPositionRegion::before;
    LXXSLFOAbsPositionRegion region(this, band, kind);
    region.Render(row, headerCell, kNoEndRow);
}

// The region is made with new and no pointer to it is kept here, so it is the caller's to delete.
LXTextRegion* LXXSLFORenderer::CreateRegion(BandDefinition* band) {
    return new LXXSLFOAbsPositionRegion(this, band, LXXSLFOAbsPositionRegion::body);
}

// Starts a new page when the row and what belongs with it would not fit: the detail band, the
// headers of groups that begin here, the trailers of groups that end here and, after the last row,
// the summary. At position 9500, a detail of 300 comes to 9800 and stays; a trailer of 250 makes
// it 10050, which is past the limit, and the page breaks before the row.
void LXXSLFORenderer::BeginDetailRow() {
    if (!paging_ || currentRow_ < 0) return;
    const int32_t row = currentRow_;
    int64_t h = BandHeight(instance_->detailBand);
    GroupBreakRecord* brk = RowGroupBreaks(instance_, row);
    bool from = false;
    for (GroupDefinition* g = instance_->groups; g != nullptr; g = g->next) {
        // Once set, the flag stays set, so the groups further down the chain are counted as well.
        // The trailer loop below works the same way.
        if (brk != nullptr && g == brk->firstBegins) from = true;
        if (from && !g->headerSuppress) h += BandHeight(g->header);
    }
    bool ends = false;
    for (GroupDefinition* g = instance_->groups; g != nullptr; g = g->next) {
        if (brk != nullptr && g == brk->firstEnds) ends = true;
        if (ends) h += BandHeight(g->trailer);
    }
    if (row + 1 >= endRow_) h += BandHeight(instance_->summaryBand);
    // The sum is kept in 64 bits, so very tall bands cannot wrap it round to a small number and
    // suppress the break.
    h += position;
    if (h < kPageHeight) return;
    writer_->PageBreak();
    flowOffset = 0;
    ++pageCount_;
    // Has to precede the repeated group headers, since each region places itself at position and
    // then moves it on.
    position = headerHeight;
    // The enclosing groups' headers again, down to the first that starts
    // here (every group when none does).
    for (GroupDefinition* g = instance_->groups; g != nullptr; g = g->next) {
        // The header of a group that begins at this row was counted above as still to come;
        // writing it here as well would show it twice.
        if (brk != nullptr && g == brk->firstBegins) break;
        // A header without objects is passed over whole, so its height does not move position
        // either.
        if (g->headerSuppress || g->header == nullptr || g->header->firstGob == nullptr) continue;
        LXXSLFOAbsPositionRegion region(this, g->header, LXXSLFOAbsPositionRegion::body);
        region.Render(row, 0, kNoEndRow);
    }
}

// The body is complete by now, so the page width, the heights and the number of pages are known.
// Without paging, the page is made as tall as everything written.
void LXXSLFORenderer::EndDocument(shTextBuffer* out) {
    std::u16string text;
    writer_->WriteProlog(&text, pageWidth, paging_ ? 10000 : totalHeight, footerHeight, headerHeight);
    writer_->AppendStaticContent(&text);
    writer_->CloseDocument(&text);
    text += u"\r\n";
    // This replacement goes first, so that a page-count placeholder inside the fresh-page text
    // gets its number in the second loop. Both loops step past what they inserted and so never
    // search their own output again.
    const std::u16string fresh = writer_->BuildFreshPageText();
    for (size_t at = 0; (at = text.find(kFreshPageMarker, at)) != std::u16string::npos; at += fresh.size())
        text.replace(at, kFreshPageMarker.size(), fresh);
    const std::u16string count = text16::FromUtf8(std::to_string(pageCount_));
    const std::u16string_view pageCount = u"<fo:page-count/>";
    for (size_t at = 0; (at = text.find(pageCount, at)) != std::u16string::npos; at += count.size())
        text.replace(at, pageCount.size(), count);
    shTextBufferAppend(out, text);
}

bool LXXSLFORenderer::IsObjectRendered(GobDefinition* object) {
    // Only the low byte of kind tells the type of object; the other bits are masked off here as in
    // the other tests of kind.
    switch (object->kind & 0xFF) {
    case gobEllipse: case gobRectangle: case gobRoundRectangle: case gobTableBlob: case gobCrosstab:
    case gobReport: case gobGroupBox: case gobInkPicture: return false;
    case gobGraph: case gobOle:
        // A graph is an image: written only when its images go somewhere.
        if (!WebGraphImageWriterInForce()) return false;
        break;
    case gobButton: {
        const int32_t action = Eval(instance_, static_cast<ButtonDefinition*>(object)->action);
        if (action == 3 || (action >= 8 && action <= 20)) return false;
        break;
    }
    default: break;
    }
    // The visible expression is evaluated last, for kinds that can be written at all. An object
    // without one is shown.
    return object->visible == nullptr || Eval(instance_, object->visible) != 0;
}

// Detail objects come back for each row, so the row is added to keep their names apart: an object
// "salary" at row 4 is "salary_4". Elsewhere the plain name is used.
std::u16string LXXSLFORenderer::GetObjectName(GobDefinition* object) const {
    if (object->name == nullptr || object->name[0] == 0) return u"no_name";
    std::u16string name = object->name;
    if (object->band == instance_->detailBand) name += u"_" + text16::FromUtf8(std::to_string(currentRow_));
    return name;
}

// Background and foreground count as 1 along with the whole chain of header bands. A band that
// matches nothing, such as a group's header or trailer, is 4.
int LXXSLFORenderer::GetBandKind(const BandDefinition* band) const {
    if (band == instance_->detailBand) return 0;
    if (band == instance_->backgroundBand || band == instance_->foregroundBand) return 1;
    for (const BandDefinition* h = instance_->headerBands; h != nullptr; h = h->next)
        if (h == band) return 1;
    if (band == instance_->footerBand) return 2;
    if (band == instance_->summaryBand) return 3;
    return 4;
}

namespace {
// With sizes held to this, points * 1000 in FillFont is at most 32,767,000 and fits an int32.
constexpr int64_t kLargestPoints = 32767;
}  // namespace

// Fills in the font, colours and code page. It also sets characterWidth_, which
// EstimateWrappedHeight uses, so it has to run first. The text is needed because its characters
// can decide the face.
void LXXSLFORenderer::FillFont(GobDefinition* object, CellStyle* style, const std::u16string& text) {
    std::unique_ptr<LXGob> gob(NewGobForDefinition(instance_, object));
    if (gob == nullptr) return;
    GobAttrSlots slots = gob->Slots();
    FontRecord* font = slots.font != nullptr ? *slots.font : nullptr;
    int32_t points = 10;
    std::u16string face;
    int32_t family = 0;
    if (font != nullptr) {
        style->italic = EvalAttrLongRaw(instance_, font->italic) != 0;
        style->underline = EvalAttrLongRaw(instance_, font->underline) != 0;
        style->strikeOut = EvalAttrLongRaw(instance_, font->strikethrough) != 0;
        style->fontWeight = int16_t(font->weight != nullptr ? EvalAttrLongRaw(instance_, font->weight) : 400);
        // Taken in 64 bits so that negating the lowest int32 cannot overflow. A height of -12 is
        // 12 points; a positive one that LengthY turns into 167 gives 167 * 72 / 1000 = 12; 0
        // gives the default of 10.
        const int64_t h = EvalAttrLongRaw(instance_, font->height);
        // Negative heights are points; positive ones report units. Sizes
        // past the largest a font takes are held to it.
        const int64_t size = h < 0 ? -h : h > 0 ? std::max<int64_t>(1, int64_t(LengthY(int32_t(h))) * 72 / 1000) : 10;
        points = int32_t(std::min<int64_t>(size, kLargestPoints));
        face = EvalText(instance_, font->face);
        family = EvalAttrLongRaw(instance_, font->family);
    }
    // From points to thousandths of an inch: 12 points are 166, and at zoom 150 they are 249. The
    // average character is taken as six tenths of that, here 149.
    int32_t fontHeight = points * 1000 / 72;
    if (instance_->zoom > 0 && instance_->zoom != 100) fontHeight = fontHeight * instance_->zoom / 100;
    style->fontHeight = fontHeight;
    characterWidth_ = fontHeight * 6 / 10;
    style->averageCharWidth = characterWidth_;
    // A single character that the ANSI code page lacks changes the face of the whole text,
    // whatever face the object asks for.
    const char16_t* familyName = NeedsUnicodeOutput(text) ? u"Cyberbit" : FamilyOf(face, family);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%ldpt ", static_cast<long>(points));
    const std::u16string fontText = text16::FromUtf8(prefix) + familyName;
    // At most 63 characters are copied, which leaves the 64th place for the terminator.
    const size_t n = std::min(fontText.size(), size_t(63));
    std::copy_n(fontText.begin(), n, style->font);
    style->font[n] = 0;
    if (slots.color != nullptr) style->textColor = ResolveColorCode(uint32_t(Eval(instance_, *slots.color)));
    if (slots.background != nullptr) {
        const int32_t mode = Eval(instance_, slots.background->mode);
        uint32_t color = uint32_t(Eval(instance_, slots.background->color));
        uint32_t bandColor =
            object->band != nullptr && object->band->color != nullptr ? uint32_t(Eval(instance_, object->band->color))
                                                                      : instance_->backgroundColor;
        // A transparent band shows the instance's background through. An object that is itself
        // transparent then takes the resulting colour as its backColor but keeps the transparent
        // mark; if even that colour has the bit, backColor is 0.
        if ((bandColor & kTransparentBit) != 0) bandColor = instance_->backgroundColor;
        if (mode == 1 || (color & kTransparentBit) != 0) {
            style->transparent = 1;
            color = bandColor;
        }
        style->backColor = color & kTransparentBit ? 0 : ResolveColorCode(color);
    } else {
        style->transparent = 1;
    }
    style->codePage = 1252;
}

// Guesses the line count from the average character width and multiplies the height by it. With
// width 1000 and characterWidth_ 99 a line holds 10 characters, so "alpha beta gamma" breaks at
// the space at index 10 and takes two lines: a height of 180 becomes 360. Nothing changes while a
// width or the height is unknown.
void LXXSLFORenderer::EstimateWrappedHeight(CellStyle* style, const std::u16string& source) {
    if (characterWidth_ <= 0 || style->width <= 0 || style->height <= 0) return;
    const size_t n = size_t(std::max(1, style->width / characterWidth_));
    // Trailing spaces take no line of their own. Without them the last character is never a space,
    // so start stays below text.size() and the unsigned subtraction in the loop cannot wrap.
    std::u16string text = source;
    while (!text.empty() && text.back() == u' ') text.pop_back();
    int32_t lines = 1;
    size_t start = 0;
    while (text.size() - start > n) {
        // The search starts at start + n, since a space right after a full line still ends it. A
        // word longer than the line runs on to the next space, and if there is none the rest
        // counts as one line.
        size_t cut = text.rfind(u' ', start + n);
        if (cut == std::u16string::npos || cut < start) cut = text.find(u' ', start + n);
        if (cut == std::u16string::npos) break;
        ++lines;
        start = cut + 1;
    }
    style->height = lines * style->height;
    tallest = std::max(tallest, style->height);
}

// Works out what RenderObject will write, for the row set by BeginRow. Coordinates come out
// relative to the band; the region moves y to its place on the page afterwards. The temporary gob
// serves only to find the object's attribute slots.
void LXXSLFORenderer::PresentObject(GobDefinition* object, CellStyle* style, std::u16string* text) {
    text->clear();
    const int kind = object->kind & 0xFF;
    std::unique_ptr<LXGob> gob(NewGobForDefinition(instance_, object));
    GobAttrSlots slots = gob != nullptr ? gob->Slots() : GobAttrSlots{};
    // Positions and sizes in thousandths of an inch, whatever the report's units.
    auto box = [&]() {
        // A slot the object lacks leaves the style's value as it was.
        if (slots.x != nullptr) style->x = FromPixels(Eval(instance_, *slots.x), true);
        if (slots.y != nullptr) style->y = FromPixels(Eval(instance_, *slots.y), false);
        if (slots.width != nullptr) style->width = FromPixels(Eval(instance_, *slots.width), true);
        if (slots.height != nullptr) style->height = FromPixels(Eval(instance_, *slots.height), false);
        if (slots.border != nullptr) style->borderStyle = int16_t(Eval(instance_, *slots.border));
    };
    const bool autosize = instance_->detailBand != nullptr && instance_->detailBand->autosize != 0;
    switch (kind) {
    case gobBitmap: {
        *text = EvalText(instance_, static_cast<BitmapDefinition*>(object)->filename);
        std::replace(text->begin(), text->end(), u'\\', u'/');
        box();
        // Set after box(), which would otherwise put the object's own border back.
        style->borderStyle = -1;
        break;
    }
    case gobColumn: {
        auto* column = static_cast<ColumnDefinition*>(object);
        // Without a real row the text stays empty and the style stays as it came, so the column
        // has no box to place or measure.
        if (currentRow_ < 0 || instance_->tableData == nullptr ||
            currentRow_ >= GetRowCount(instance_->tableData, bufferPrimary))
            break;
        *text = ShownColumnText(instance_, column, currentRow_);
        KeepAsText(text);
        box();
        style->alignment = int16_t(std::min(Eval(instance_, column->alignment), 3));
        FillFont(object, style, *text);
        // Needs both the width from box() and the character width from FillFont, hence its place
        // at the end.
        if (autosize) EstimateWrappedHeight(style, *text);
        break;
    }
    case gobCompute: {
        auto* compute = static_cast<ComputeDefinition*>(object);
        uint32_t color = 0;
        // Unlike a column's text, this one does not go through KeepAsText, so page marks in it
        // reach the writer and become page numbers.
        char16_t* value = FormatComputeValue(instance_, object, &color);
        if (value != nullptr) {
            *text = value;
            // The value comes from the instance's pool and has been copied by now, so it is given
            // back here. A null value leaves the text empty.
            shPoolFree(instance_->pool, value);
        }
        box();
        style->alignment = int16_t(std::min(Eval(instance_, compute->alignment), 3));
        FillFont(object, style, *text);
        if (autosize) EstimateWrappedHeight(style, *text);
        break;
    }
    case gobText: {
        auto* t = static_cast<TextDefinition*>(object);
        *text = EvalText(instance_, t->text);
        box();
        style->alignment = int16_t(std::min(Eval(instance_, t->alignment), 3));
        FillFont(object, style, *text);
        break;
    }
    case gobButton: {
        auto* b = static_cast<ButtonDefinition*>(object);
        *text = EvalText(instance_, b->text);
        box();
        FillFont(object, style, *text);
        // The button's codes are mapped to the style's: 1 becomes 0, 2 becomes 1 and anything else
        // 2, including the 0 that Eval gives when there is no expression.
        const int32_t align = Eval(instance_, b->htextalign);
        style->alignment = int16_t(align == 1 ? 0 : align == 2 ? 1 : 2);
        break;
    }
    case gobGroupBox:
        box();
        FillFont(object, style, *text);
        break;
    case gobLine: {
        auto* line = static_cast<LineDefinition*>(object);
        style->x = FromPixels(Eval(instance_, line->x1), true);
        style->y = FromPixels(Eval(instance_, line->y1), false);
        // x2 and y2 are end points, so the size is a difference and can be negative: x1 500 and x2
        // 200 give -300. As the height is relative, the line's end follows when the region moves
        // y.
        style->width = FromPixels(Eval(instance_, line->x2), true) - style->x;
        style->height = FromPixels(Eval(instance_, line->y2), false) - style->y;
        break;
    }
    case gobGraph:
    case gobOle: {
        const PictureBox g = PictureBoxOf(object);
        if (g.x != nullptr) style->x = FromPixels(Eval(instance_, g.x), true);
        if (g.y != nullptr) style->y = FromPixels(Eval(instance_, g.y), false);
        if (g.width != nullptr) style->width = FromPixels(Eval(instance_, g.width), true);
        if (g.height != nullptr) style->height = FromPixels(Eval(instance_, g.height), false);
        style->borderStyle = -1;
        break;
    }
    case gobEllipse: case gobRectangle: case gobRoundRectangle: box(); break;
    default: break;
    }
}

void LXXSLFORenderer::RenderObject(GobDefinition* object, CellStyle* style, const std::u16string& text) {
    switch (object->kind & 0xFF) {
    case gobBitmap: WriteBitmap(object, style, text); break;
    case gobColumn:
        if (currentRow_ >= 0) WriteColumn(object, style, text);
        break;
    case gobCompute: WriteStaticText(object, style, text, false); break;
    case gobText: WriteStaticText(object, style, text, true); break;
    case gobButton: WriteButton(object, style, text); break;
    case gobLine: WriteLine(style); break;
    case gobGraph: case gobOle: WriteGraph(object, style); break;
    default: break;
    }
}

// A graph: drawn for the current row at its size in screen pixels, its
// image placed as a picture of its box.
void LXXSLFORenderer::WriteGraph(GobDefinition* object, CellStyle* style) {
    // The 500 rounds to the nearest pixel: 1260 thousandths are 120.96 pixels and give 121. A
    // negative size counts as 0, and the 64-bit product cannot overflow.
    const int32_t width = int32_t((int64_t(std::max(style->width, 0)) * 96 + 500) / 1000);
    const int32_t height = int32_t((int64_t(std::max(style->height, 0)) * 96 + 500) / 1000);
    PlacePicture(style, WebGraphImageSource(instance_, object, currentRow_, width, height, true));
}

// The container is opened with the full style, and the block inside it gets no border and no
// background, so that neither is applied twice. Both are put back before the container is closed.
// Only label texts ask for ampersand filtering; values of columns and computes keep theirs.
void LXXSLFORenderer::WriteStaticText(GobDefinition*, CellStyle* style, std::u16string text, bool ampersands) {
    if (ampersands) text = FilterAmpersands(text);
    writer_->BeginBlockContainer(style);
    const int16_t border = style->borderStyle;
    const int32_t transparent = style->transparent;
    style->borderStyle = -1;
    style->transparent = 1;
    writer_->Block(text.c_str(), style, 0);
    style->borderStyle = border;
    style->transparent = transparent;
    writer_->EndBlockContainer();
}

void LXXSLFORenderer::WriteBitmap(GobDefinition*, CellStyle* style, const std::u16string& file) {
    // Only a file in the host's picture folders; never a URL or other path.
    const std::string allowed = file.empty() ? std::string() : shAllowedFilePath(shPathUse::PictureFile, file);
    PlacePicture(style, text16::FromUtf8(allowed));
}

// A picture of the box (none for an empty source); the flow continues
// below the box.
void LXXSLFORenderer::PlacePicture(CellStyle* style, const std::u16string& source) {
    // The picture is written at y less flowOffset, but the new offset is reckoned from the
    // original y. With flowOffset 300, y 500 and height 200 it is written at 200 and flowOffset
    // becomes 700, or 740 in the three styles below. An empty source still moves the offset.
    const int32_t top = style->y;
    if (!source.empty()) {
        if (style->y != -1) style->y = Sum(style->y, -int64_t(flowOffset));
        writer_->Picture(source, style->height, style->width, style);
    }
    const int style_ = instance_->presentationStyle;
    flowOffset = Sum(Sum(top, std::max(style->height, 0)), style_ == 1 || style_ == 4 || style_ == 9 ? 40 : 0);
}

void LXXSLFORenderer::WriteButton(GobDefinition* object, CellStyle* style, const std::u16string& text) {
    auto* b = static_cast<ButtonDefinition*>(object);
    const int32_t action = Eval(instance_, b->action);
    const char16_t* actionName = nullptr;
    switch (action) {
    case 1: case 2: actionName = u"Retrieve"; break;
    case 4: actionName = u"PageNext"; break;
    case 5: actionName = u"PagePrior"; break;
    case 6: actionName = u"PageFirst"; break;
    case 7: actionName = u"PageLast"; break;
    case 10: actionName = u"DeleteRow"; break;
    case 11: actionName = u"AppendRow"; break;
    case 12: actionName = u"InsertRow"; break;
    case 13: actionName = u"Update"; break;
    default: break;
    }
    const std::u16string label = FilterAmpersands(text);
    std::u16string file;
    // A button with the default-picture flag takes its file name from its action, such as
    // "Update.gif"; otherwise its own filename is used. Both pass the path check, and when that
    // leaves nothing the button is written with its label alone.
    if (actionName != nullptr && (b->buttonFlags & buttonFlagDefaultPicture) != 0) {
        file = std::u16string(actionName) + u".gif";
    } else {
        file = EvalText(instance_, b->filename);
    }
    const std::string allowed = file.empty() ? std::string() : shAllowedFilePath(shPathUse::PictureFile, file);
    const std::u16string name = GetObjectName(object);
    if (!allowed.empty()) {
        writer_->PictureButton(name, text16::FromUtf8(allowed), label, style);
    } else {
        writer_->Button(name, label, style);
    }
}

void LXXSLFORenderer::WriteColumn(GobDefinition* object, CellStyle* style, const std::u16string& text) {
    auto* column = static_cast<ColumnDefinition*>(object);
    style->displayOnly = 1;
    // Radio buttons and check boxes do not use the text: they read the item's value again to
    // compare it with their data values, which can differ from what is shown.
    switch (column->editStyle & colStyleMask) {
    case colStyleRadioButtons: WriteRadioButtons(object, style); break;
    case colStyleCheckbox: WriteCheckBox(object, style); break;
    default: WriteStaticText(object, style, text, false); break;
    }
}

// Writes the entries in two passes, one for the marks and one for the labels, the left-hand part
// first. With a mark size of 150, entries are 250 apart vertically. For text on the right the
// labels start 250 further right; for text on the left the marks go to width - 250.
void LXXSLFORenderer::WriteRadioButtons(GobDefinition* object, CellStyle* style) {
    auto* column = static_cast<ColumnDefinition*>(object);
    const uint32_t flags = column->editStyle;
    const bool tick = (flags & 0x40000000u) != 0, fontSize = (flags & 0x20000000u) != 0;
    const bool leftText = (flags & 0x80000000u) != 0;
    const int32_t m = writer_->MarkSize(style, tick, fontSize);
    const int32_t step = Sum(m, 100);
    const std::vector<CodeTableEntry> entries = CodeTableEntries(instance_, column->column);
    const std::u16string value = ItemValueText(instance_, currentRow_, column->column);
    const std::u16string name = GetObjectName(object);
    const int32_t across = column->limit;
    const int32_t top = style->y;
    for (int pass = 0; pass < 2; ++pass) {
        const bool marks = (pass == 0) != leftText;
        for (size_t i = 0; i < entries.size(); ++i) {
            // With a limit of 2, the y moves down after the second and the fourth entry. With a
            // limit of 0 or less it does not move.
            const bool endsLine = across > 0 && (i + 1) % size_t(across) == 0;
            writer_->BeginBlockContainer(style);
            if (marks) {
                writer_->RadioButton(name, entries[i].data, style, value == entries[i].data, tick, fontSize);
            } else {
                writer_->Block(FilterAmpersands(entries[i].display).c_str(), style, endsLine ? 2 : 0);
            }
            writer_->EndBlockContainer();
            if (endsLine && style->y != -1) style->y = Sum(style->y, step);
        }
        if (pass == 0) {
            if (style->x != -1) style->x = Sum(style->x, leftText ? int64_t(style->width) - m - 100 : int64_t(m) + 100);
            // The second pass starts at the top again, so that each label lines up with its mark.
            style->y = top;
        }
    }
}

void LXXSLFORenderer::WriteCheckBox(GobDefinition* object, CellStyle* style) {
    auto* column = static_cast<ColumnDefinition*>(object);
    const uint32_t flags = column->editStyle;
    // These bits are not those of the radio buttons: 0x20000000 asks for the tick here but for the
    // font size there. Only the left-text bit is the same.
    const bool tick = (flags & 0x20000000u) != 0, fontSize = (flags & 0x10000000u) != 0;
    const bool leftText = (flags & 0x80000000u) != 0;
    const int32_t m = writer_->MarkSize(style, tick, fontSize);
    const auto* settings = static_cast<const CheckboxSettings*>(column->styleSettings);
    const std::u16string value = ItemValueText(instance_, currentRow_, column->column);
    // The box is checked only when the value equals the "on" value exactly. Without settings it is
    // unchecked and its label is empty.
    const bool checked = settings != nullptr && settings->on != nullptr && value == settings->on;
    const std::u16string label = settings != nullptr && settings->text != nullptr ? FilterAmpersands(settings->text) : u"";
    const std::u16string name = GetObjectName(object);
    for (int part = 0; part < 2; ++part) {
        writer_->BeginBlockContainer(style);
        if ((part == 0) != leftText) {
            writer_->CheckBox(name, value, style, checked, tick, fontSize);
        } else {
            writer_->Block(label.c_str(), style, 0);
        }
        writer_->EndBlockContainer();
        if (part == 0 && style->x != -1)
            style->x = Sum(style->x, leftText ? int64_t(style->width) - m - 100 : int64_t(m) + 100);
    }
    writer_->NewLine();
}

void LXXSLFORenderer::WriteLine(CellStyle* style) {
    style->transparent = 1;
    writer_->BeginBlockContainer(style);
    writer_->Line(style);
    writer_->EndBlockContainer();
}

namespace {

// Marks the instance as producing XSL-FO while a rendering runs. The destructor puts back the
// earlier value instead of clearing the flag, so nested scopes and exceptions leave it as it was.
// A copy would restore it twice, so copying is ruled out.
class XslFoScope {
public:
    explicit XslFoScope(LXInstance* instance) : instance_(instance), was_(instance->Flag4(lxFlag4XslFoOutput)) {
        instance_->SetFlag4(lxFlag4XslFoOutput, true);
    }
    ~XslFoScope() { instance_->SetFlag4(lxFlag4XslFoOutput, was_); }
    XslFoScope(const XslFoScope&) = delete;
    XslFoScope& operator=(const XslFoScope&) = delete;

private:
    LXInstance* instance_;
    bool was_;
};

}  // namespace

// Tells whether the text has a character that the ANSI code page cannot hold. ASCII and 0xA0 to
// 0xFF pass at once; the others are converted one at a time.
bool NeedsUnicodeOutput(std::u16string_view text) {
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) continue;
        if (c == kXslFoPageNumberMark || c == kXslFoPageCountMark) continue;  // written as digits
        const std::string ansi = text16::ToAnsi(std::u16string(1, c));
        // A real question mark was passed over above as ASCII, so a "?" here can only be the
        // converter's substitute.
        if (ansi.size() != 1 || ansi == "?") return true;
    }
    return false;
}

// Appends to *out without clearing it, and returns false when nothing was written. The four styles
// below have no such output and leave *out untouched.
bool GenerateXSLFOText(LXInstance* instance, std::u16string* out) {
    if (instance == nullptr) return false;
    switch (instance->presentationStyle) {
    case lxStyleGraph: case lxStyleNested: case lxStyleOle: case lxStyleRichText: return false;
    default: break;
    }
    shTextBuffer text{};
    {
        XslFoScope scope(instance);
        LXXSLFORenderer renderer(true);
        TextRenderPass(&renderer, instance).Run(&text, 0);
    }
    const bool made = text.length > 0;
    out->append(shTextBufferView(&text));
    shTextBufferFree(&text);
    return made;
}

// Returns the row count, or -1 on a failure, so 0 is a success for a report without rows. The text
// is made in full before the file is opened, so a failed rendering does not touch the file.
int32_t SaveAsXSLFO(LXInstance* instance, const std::u16string& fileName) {
    std::u16string text;
    try {
        if (!GenerateXSLFOText(instance, &text)) return -1;
    } catch (...) {
        return -1;
    }
    shFile* file = shFileOpenWrite(fileName);
    if (file == nullptr) return -1;
    // UTF-16 takes two bytes for each char16_t, so another count means a short write and the file
    // is discarded. A failing close counts as a failure too.
    if (shFileWriteEncoded(file, text, shEncUtf16LE) != text.size() * 2) {
        shFileDiscard(file);
        return -1;
    }
    if (!shFileClose(file)) return -1;
    return instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
}
