// Shaped text: Pango layouts over the cairo context, one line each, with
// the metrics hinting off as for the direct glyph path.
#include "platform/win/text_shape.h"

#include <unicode/uchar.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/shr/memory_room.h"
#include "platform/shr/text16.h"
#include "platform/win/draw_library.h"

namespace lv::gdi {

namespace {

// The calling thread's Pango font map. Pango starts a thread of its own
// with a thread's first map and ends the process when it cannot: without
// room for that thread's stack (a memory limit reached), the work that
// wanted to shape text fails as memory that ran out instead.
// Threads whose Pango font map lives (Pango lets it go when its thread
// ends): the fonts it holds keep cairo's and fontconfig's caches in use.
std::atomic<int> gThreadsWithMaps{0};
struct ThreadMap {
    bool made = false;
    ~ThreadMap() {
        if (made) gThreadsWithMaps.fetch_sub(1, std::memory_order_acq_rel);
    }
};
thread_local ThreadMap tMap;

PangoFontMap* threadFontMap() {
    constexpr size_t kMargin = size_t(8) << 20;
    if (!shMemoryRoom(shThreadStackBytes() + kMargin)) throw std::bad_alloc();
    if (!tMap.made) {
        tMap.made = true;
        gThreadsWithMaps.fetch_add(1, std::memory_order_acq_rel);
    }
    return pango_cairo_font_map_get_default();
}

PangoFontDescription* describe(const ShapeFont& font, double pixels) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.c_str());
    pango_font_description_set_weight(d, PangoWeight(font.weight < 100 ? 100 : font.weight > 1000 ? 1000 : font.weight));
    pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, pixels * PANGO_SCALE);
    return d;
}

void setOptions(PangoContext* context) {
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, fo);
    cairo_font_options_destroy(fo);
    // Positions in fractions of a pixel, as the direct glyph path places them.
    pango_context_set_round_glyph_positions(context, FALSE);
}

// True when no installed font has a glyph for cp (asked once per character).
bool noFontHas(char32_t cp) {
    if (cp < 0x80) return false;
    static std::mutex mu;
    static std::unordered_map<char32_t, bool> known;
    std::lock_guard<std::mutex> lock(mu);
    auto it = known.find(cp);
    if (it != known.end()) return it->second;
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, FcChar32(cp));
    FcPattern* pat = FcPatternCreate();
    FcPatternAddCharSet(pat, FC_CHARSET, set);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fs = FcFontList(nullptr, pat, os);
    const bool none = fs == nullptr || fs->nfont == 0;
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    FcCharSetDestroy(set);
    known[cp] = none;
    return none;
}

// What stands for a character no font has: an empty square drawn by a font
// at the text's size (the shaper's own stand-in, a box of hexadecimal
// digits, has a size of its own and overflows the line).
constexpr char32_t kMissingGlyph = 0x25A1;

// UTF-8 of s with, for each UTF-8 byte offset, the UTF-16 index it starts at.
std::string toUtf8(const char16_t* s, int n, std::vector<int>* unitAt) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        char32_t c = s[i];
        const int start = i;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;  // a lone surrogate half
        if (c == 0) c = 0xFFFD;
        if (noFontHas(c) && !noFontHas(kMissingGlyph)) c = kMissingGlyph;
        const size_t before = out.size();
        appendUtf8(out, c);
        const int len = int(out.size() - before);
        if (unitAt)
            for (int k = 0; k < len; ++k) unitAt->push_back(start);
    }
    if (unitAt) unitAt->push_back(n);
    return out;
}

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool needsShaping(char32_t cp) {
    if (cp < 0x0300) return false;
    const UChar32 c = UChar32(cp);
    const int8_t type = u_charType(c);
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK) return true;
    const UCharDirection dir = u_charDirection(c);
    if (dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC || dir == U_ARABIC_NUMBER) return true;
    // Scripts whose letters change shape or order with their neighbours:
    // Indic, Thai, Lao, Tibetan, Myanmar, Khmer and Mongolian.
    return (cp >= 0x0900 && cp <= 0x109F) || (cp >= 0x1780 && cp <= 0x18AF);
}

int fallbackAdvanceUnits(const ShapeFont& font, int upem, char32_t cp) {
    PangoFontMap* map = threadFontMap();
    PangoContext* context = pango_font_map_create_context(map);
    setOptions(context);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* d = describe(font, double(upem));
    pango_layout_set_font_description(layout, d);
    char16_t units[2];
    int n = 1;
    if (cp >= 0x10000) {
        units[0] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
        units[1] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        n = 2;
    } else {
        units[0] = char16_t(cp);
    }
    const std::string text = toUtf8(units, n, nullptr);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    const int unknown = pango_layout_get_unknown_glyphs_count(layout);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    pango_font_description_free(d);
    g_object_unref(layout);
    g_object_unref(context);
    if (unknown > 0) return 0;
    return int(std::lround(double(logical.width) / PANGO_SCALE));
}

namespace {

// A one-line layout of s as drawShapedText lays it out.
// On a document surface (PDF, PostScript) characters the font lacks come
// first from the TrueType fallback face: cairo 1.16 loses a block of every
// document into which it writes a subset of a CID-keyed CFF face (the Noto
// CJK faces), so a host that printed all day would grow. Droid Sans
// Fallback has the ideographs and kana, at the same full-width advances as
// the CFF faces the layout measured with; what it lacks (Hangul among
// them) still comes from any face that has it.
ShapeFont documentFont(cairo_t* cr, const ShapeFont& font) {
    static const std::string fallbacks = [] {
        std::string list;
        for (const char* family : {"Droid Sans Fallback"}) {
            FcPattern* pat = FcPatternCreate();
            FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
            FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
            FcFontSet* fs = FcFontList(nullptr, pat, os);
            if (fs != nullptr && fs->nfont > 0) list += std::string(",") + family;
            if (fs) FcFontSetDestroy(fs);
            FcObjectSetDestroy(os);
            FcPatternDestroy(pat);
        }
        return list;
    }();
    const cairo_surface_type_t type = cairo_surface_get_type(cairo_get_target(cr));
    if (fallbacks.empty() || (type != CAIRO_SURFACE_TYPE_PDF && type != CAIRO_SURFACE_TYPE_PS)) return font;
    ShapeFont document = font;
    document.family += fallbacks;
    return document;
}

PangoLayout* shapedLayout(PangoContext* context, const ShapeFont& font, const std::string& text) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* d = describe(font, font.emPixels);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    return layout;
}

}  // namespace

bool otherThreadsHoldFontMaps() {
    return gThreadsWithMaps.load(std::memory_order_acquire) > (tMap.made ? 1 : 0);
}

void forgetThreadFontMap() {
    if (!tMap.made) return;
    pango_cairo_font_map_set_default(nullptr);
    tMap.made = false;
    gThreadsWithMaps.fetch_sub(1, std::memory_order_acq_rel);
}

std::vector<double> shapedUnitWidths(const ShapeFont& font, const char16_t* s, int n) {
    std::vector<double> widths(size_t(n > 0 ? n : 0), 0.0);
    if (n <= 0) return widths;
    std::vector<int> unitAt;
    const std::string text = toUtf8(s, n, &unitAt);
    PangoFontMap* map = threadFontMap();
    PangoContext* context = pango_font_map_create_context(map);
    setOptions(context);
    PangoLayout* layout = shapedLayout(context, font, text);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_cluster_extents(it, nullptr, &logical);
        const int index = pango_layout_iter_get_index(it);
        if (index >= 0 && size_t(index) < unitAt.size() && unitAt[size_t(index)] < n)
            widths[size_t(unitAt[size_t(index)])] += double(logical.width) / PANGO_SCALE * font.xscale;
    } while (pango_layout_iter_next_cluster(it));
    pango_layout_iter_free(it);
    g_object_unref(layout);
    g_object_unref(context);
    return widths;
}

std::vector<ShapedRun> drawShapedText(cairo_t* cr, const ShapeFont& font, const char16_t* s, int n) {
    std::vector<ShapedRun> runs;
    if (!cr || n <= 0) return runs;
    std::vector<int> unitAt;
    const std::string text = toUtf8(s, n, &unitAt);
    threadFontMap();  // the context is made over it
    PangoContext* context = pango_cairo_create_context(cr);
    setOptions(context);
    PangoLayout* layout = shapedLayout(context, documentFont(cr, font), text);
    // The runs and the fonts that draw them.
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        if (!run) continue;
        ShapedRun r;
        if (PangoFont* pf = run->item->analysis.font) {
            PangoFontDescription* used = pango_font_describe(pf);
            if (const char* family = pango_font_description_get_family(used)) r.family = family;
            pango_font_description_free(used);
        }
        const int from = run->item->offset, to = run->item->offset + run->item->length;
        if (from >= 0 && to <= int(text.size()) && from <= to)
            r.text.assign(s + unitAt[size_t(from)], s + unitAt[size_t(to)]);
        runs.push_back(std::move(r));
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    // Pango places the layout's top-left corner at the current point: move
    // up by the baseline so the first line's baseline meets the origin.
    const double baseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    cairo_save(cr);
    if (font.xscale != 1) cairo_scale(cr, font.xscale, 1);
    cairo_move_to(cr, 0, -baseline);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    g_object_unref(context);
    return runs;
}

}  // namespace lv::gdi
