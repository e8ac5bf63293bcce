/*
 * Holds a text's font, alignment, display format and colours, and measures, places, shortens and
 * wraps text for a GDI device context. Text is measured by expanding its tilde escapes, selecting
 * a font without escapement and adding up character widths; rotation is worked out afterwards from
 * the level extent. New objects start from shared defaults that are loaded on first use. The
 * display format is kept as text beside a compiled form that is built again when needed. For
 * drawing, a caller puts its output between SelectTextAttributes and RestoreTextAttributes,
 * handing both the same state record.
 */
#include "graph/graph_text.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <cstring>
#include <string>

#include "graph/graph_color.h"
#include "platform/shr/format.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "resources/graph_strings.h"

namespace {

constexpr size_t kCompiledUnits = 512;
// Radians in one degree, taken as 3.141592 / 180. The cosine of 90 degrees comes out slightly
// above 0; Turned and AvailableLength handle right angles apart from the trigonometry.
constexpr double kDegree = 0.01745328888888889;

struct TextDefaults {
    bool ready = false;
    int32_t horizontal = 0;
    int32_t vertical = 1;
    int32_t autosize = 1;
    LOGFONTW font{};
    char16_t format[32] = {};
};

// Loads the font and format on the first call and again after GraphResetTextDefaults. A reload
// keeps alignment and autosize as they were, but drops a height given to
// GraphSetDefaultFontHeight.
TextDefaults& Defaults() {
    static TextDefaults d;
    if (!d.ready) {
        d.ready = true;
        d.font = LOGFONTW{};
        d.font.lfWeight = 400;
        d.font.lfOutPrecision = 3;
        d.font.lfClipPrecision = 0x30;
        d.font.lfQuality = 2;
        d.font.lfPitchAndFamily = 0x26;
        const char16_t* fallback = GraphString(5192);
        const std::u16string face = shProfileString(u"Graph", u"FontName", fallback != nullptr ? fallback : u"");
        // At most LF_FACESIZE - 1 characters are copied; the font was zeroed above, so the name
        // stays terminated.
        for (size_t i = 0; i < face.size() && i < LF_FACESIZE - 1; ++i) d.font.lfFaceName[i] = face[i];
        GraphLoadString(5191, d.format, 32);
    }
    return d;
}

size_t TextLength(const char16_t* text) {
    size_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0) ++n;
    }
    return n;
}

bool SameNoCase(const HeapString& text, std::u16string_view word) {
    return text.text() != nullptr && text16::EqualNoCase(text.view(), word);
}

// Only upper-case letters count as digits, so in ~H1f the number ends after the 1 and the f stays
// as text.
int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The advance widths of a font selected into a device context: the codes
// 0-255 from one table, every other character measured on its own.
class CharWidths {
public:
    // The font must already be selected into dc and stay so: the table is read now, but characters
    // from 256 up are measured at each call.
    explicit CharWidths(HDC dc) : dc_(dc) { ok_ = GetCharWidthW(dc, 0, 255, table_) != 0; }
    bool ok() const { return ok_; }
    // The width of the character at p; *units receives 1, or 2 for a pair.
    int Width(const char16_t* p, int* units) const {
        *units = 1;
        if (*p < 256) return table_[*p];
        // A surrogate pair is measured as one character. Reading p[1] relies on the text ending
        // with a 0.
        if (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) *units = 2;
        SIZE size{};
        GetTextExtentPoint32W(dc_, p, *units, &size);
        return size.cx;
    }

private:
    HDC dc_;
    int table_[256] = {};
    bool ok_ = false;
};

std::u16string Expanded(const char16_t* text) {
    // An escape takes at least two characters and gives at most one, so the source length is room
    // enough.
    std::u16string out(TextLength(text), u'\0');
    if (out.empty()) return out;
    ExpandEscapes(out.data(), text);
    out.resize(TextLength(out.c_str()));
    return out;
}

// Selects a font into dc for as long as it lives.
class SelectedFont {
public:
    SelectedFont(HDC dc, HFONT font) : dc_(dc), font_(font) {
        if (font_ != nullptr) old_ = SelectObject(dc_, font_);
    }
    ~SelectedFont() {
        if (font_ != nullptr) {
            // A font must not be deleted while it is selected, so the old one goes back first. The
            // object owns font_: callers hand over the result of CreateFont and do not delete it
            // themselves.
            SelectObject(dc_, old_);
            DeleteObject(font_);
        }
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;
    bool ok() const { return font_ != nullptr; }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

// ---- shared defaults ----

const LOGFONTW& GraphDefaultFont() {
    return Defaults().font;
}

void GraphSetDefaultFontHeight(int height) {
    Defaults().font.lfHeight = int16_t(height);
}

bool GraphDefaultAutosize() {
    return Defaults().autosize != 0;
}

void GraphSetDefaultAutosize(bool on) {
    Defaults().autosize = on ? 1 : 0;
}

const char16_t* GraphDefaultFormat() {
    return Defaults().format;
}

void GraphResetTextDefaults() {
    Defaults().ready = false;
}

// Writes the value in the format of string 5191, which is loaded and compiled anew at each call.
// Null when out has no room or the format does not compile.
char16_t* FormatGeneralNumber(char16_t* out, size_t capacity, double value) {
    if (out == nullptr || capacity == 0) return nullptr;
    char16_t format[32] = {};
    GraphLoadString(5191, format, 32);
    char16_t compiled[kCompiledUnits] = {};
    if (shFormatCompileNumber(compiled, kCompiledUnits, format) != shFormatOk) return nullptr;
    shFormatNumber(out, capacity, compiled, value, 0);
    return out;
}

// ---- escapes ----

void ExpandEscapes(char16_t* out, const char16_t* in) {
    if (out == nullptr) return;
    size_t o = 0;
    for (size_t i = 0; in != nullptr && in[i] != 0;) {
        const char16_t c = in[i++];
        if (c != u'~') {
            out[o++] = c;
            continue;
        }
        const char16_t k = in[i];
        // A tilde at the very end is dropped.
        if (k == 0) break;
        ++i;
        int code = -1;
        if (k >= u'0' && k <= u'9') {
            code = k - u'0';
            // Up to three decimal digits, cut to the low byte: ~065 gives A, ~0651 gives A and
            // then 1, and ~300 gives 300 - 256 = 44, a comma.
            for (int n = 1; n < 3 && in[i] >= u'0' && in[i] <= u'9'; ++n) code = code * 10 + (in[i++] - u'0');
            code &= 0xFF;
        } else if (k == u'B' || k == u'b') {
            code = 8;
        } else if (k == u'F' || k == u'f' || k == u'V' || k == u'v') {
            code = 11;
        } else if (k == u'H' || k == u'h') {
            int digits = 0;
            code = 0;
            for (; digits < 2 && HexDigit(in[i]) >= 0; ++digits) code = code * 16 + HexDigit(in[i++]);
            // ~H without a digit after it vanishes, and reading goes on with the next character.
            if (digits == 0) continue;
        } else if (k == u'N' || k == u'n') {
            code = 10;
        } else if (k == u'O' || k == u'o') {
            int digits = 0;
            code = 0;
            // Up to three octal digits: ~O101 is 65, the letter A.
            for (; digits < 3 && in[i] >= u'0' && in[i] <= u'7'; ++digits) code = code * 8 + (in[i++] - u'0');
            if (digits == 0) continue;
            code &= 0xFF;
        } else if (k == u'R' || k == u'r') {
            code = 13;
        } else if (k == u'T' || k == u't') {
            code = 9;
        } else {
            // Any other character stands for itself, so ~~ writes one tilde.
            code = k;
        }
        // A code of 0 would end the text: it is left out.
        if (code != 0) out[o++] = char16_t(code);
    }
    out[o] = 0;
}

// ---- GraphText ----

GraphText::GraphText(GraphAttributeSet* set) : GraphAttributeHolder(set) {
    ApplyDefaults();
}

GraphText::GraphText(const GraphText& source) : GraphAttributeHolder(source) {
    CopyFrom(source);
}

GraphText::GraphText(const GraphText& source, GraphAttributeSet* set) : GraphAttributeHolder(source, set) {
    CopyFrom(source);
}

GraphText::~GraphText() {
    FreeBlock(compiled_);
}

void GraphText::ApplyDefaults() {
    const TextDefaults& d = Defaults();
    horizontal_ = d.horizontal;
    vertical_ = d.vertical;
    autosize_ = d.autosize;
    font_ = d.font;
    formatKind_ = 1;
    formatColor_ = 0;
    SetDisplayFormat(d.format, 1, true);
}

// The compiled format is left out: each object frees its own block when destroyed, so a shared one
// would be freed twice. GetCompiledFormat builds the copy's form when it is asked for.
void GraphText::CopyFrom(const GraphText& source) {
    horizontal_ = source.horizontal_;
    vertical_ = source.vertical_;
    autosize_ = source.autosize_;
    font_ = source.font_;
    formatKind_ = source.formatKind_;
    formatColor_ = source.formatColor_;
    format_.AssignString(source.format_);
    expression_.AssignString(source.expression_);
}

// Kinds 0 and 1 compile as string formats, 2 as a number format and 3 to 5 as date and time
// formats; other kinds give null. The caller owns the block and frees it with FreeBlock.
char16_t* GraphText::Compile(const char16_t* format, int kind) const {
    if (kind < 0 || kind > 5 || format == nullptr) return nullptr;
    auto* buffer = static_cast<char16_t*>(AllocZeroed(kCompiledUnits * sizeof(char16_t)));
    if (buffer == nullptr) return nullptr;
    int result = shFormatInvalid;
    if (kind <= 1) result = shFormatCompileString(buffer, kCompiledUnits, format);
    else if (kind == 2) result = shFormatCompileNumber(buffer, kCompiledUnits, format);
    else result = shFormatCompileDateTime(buffer, kCompiledUnits, format);
    if (result != shFormatOk) {
        FreeBlock(buffer);
        return nullptr;
    }
    return buffer;
}

// Kind 0 keeps the current kind. Returns 1 when given the object's own text with an unchanged kind
// (the pointer is compared, not the characters), -1 for null and -2 when the format does not
// compile. After -2 the stored text is still the old one, and GetCompiledFormat compiles that
// under the kind set here.
int GraphText::SetDisplayFormat(const char16_t* format, int kind, bool store) {
    if (format == nullptr) return -1;
    if (format == format_.text() && (kind == 0 || kind == formatKind_)) return 1;
    FreeBlock(compiled_);
    compiled_ = nullptr;
    if (kind != 0) formatKind_ = kind;
    compiled_ = Compile(format, formatKind_);
    if (compiled_ == nullptr) return -2;
    // When just the kind changes, the pointer may be the object's own text, which is then not
    // assigned to itself.
    if (store && format != format_.text()) format_.Assign(format);
    return 0;
}

// A trial compile; the object's own format and kind stay as they are.
int GraphText::ValidateFormat(const char16_t* format, int kind) const {
    if (format == nullptr) return 0;
    char16_t* compiled = Compile(format, kind == 0 ? formatKind_ : kind);
    if (compiled == nullptr) return 0;
    FreeBlock(compiled);
    return 1;
}

// Here [TIME] goes with kind 5 alone and [General] with the others, so after a change of kind the
// text is swapped to match. The block still belongs to the object and lasts until SetDisplayFormat
// replaces it; null when the format does not compile.
const char16_t* GraphText::GetCompiledFormat() {
    if (format_.empty()) SetDisplayFormat(GraphDefaultFormat(), formatKind_, true);
    if (formatKind_ != 5 && SameNoCase(format_, u"[TIME]")) {
        SetDisplayFormat(u"[General]", formatKind_, true);
    } else if (formatKind_ == 5 && SameNoCase(format_, u"[General]")) {
        SetDisplayFormat(u"[TIME]", formatKind_, true);
    }
    if (compiled_ == nullptr) compiled_ = Compile(format_.text(), formatKind_);
    return compiled_;
}

int GraphText::SetDisplayExpression(const char16_t* expression) {
    if (expression == nullptr) return -1;
    if (expression == expression_.text()) return 1;
    expression_.Assign(expression);
    return 0;
}

int GraphText::GetTextAttributes(GraphTextRecord* record) {
    if (record == nullptr) return -1;
    record->alignment = horizontal_;
    record->autosize = autosize_;
    record->font = font_;
    // With autosize on, the height is something AutoFitFont works out and not a setting, so it is
    // reported as 0.
    if (autosize_ != 0) record->font.lfHeight = 0;
    record->format = format_.GetBuffer();
    record->expression = expression_.GetBuffer();
    record->textColor = Color();
    record->backColor = BackColor();
    record->pattern = int16_t(set() != nullptr ? set()->pattern() : 0);
    return 0;
}

// A null format or expression keeps the present one, kind 0 keeps the present kind, and an
// alignment other than 1 or 2 becomes 0. The vertical alignment is left alone.
int GraphText::SetTextAttributes(const GraphTextRecord& record, int kind) {
    horizontal_ = record.alignment == 1 || record.alignment == 2 ? record.alignment : 0;
    autosize_ = record.autosize;
    font_ = record.font;
    if (record.format != nullptr) SetDisplayFormat(record.format, kind, true);
    if (record.expression != nullptr && record.expression != expression_.text()) {
        expression_.Assign(record.expression);
    }
    if (set() != nullptr) {
        ApplyAttributes(set());
        // Asked for again because ApplyAttributes has run in between: the colours and pattern go
        // to the set the object has now.
        if (GraphAttributeSet* own = set()) {
            own->color()->SetColor(record.textColor);
            own->back()->SetColor(record.backColor);
            own->SetPattern(record.pattern);
        }
    }
    return 0;
}

// ---- measuring ----

HFONT GraphText::CreateFont(bool withEscapement) const {
    LOGFONTW lf = font_;
    // Level text has an extent that is a plain sum of widths and line heights, which is why the
    // measuring methods pass false. The caller owns the font.
    if (!withEscapement) {
        lf.lfEscapement = 0;
        lf.lfOrientation = 0;
    }
    return CreateFontIndirectW(&lf);
}

// Newlines are counted after expansion, so a~Nb has two lines; empty text counts as one.
int GraphText::LineCount(const char16_t* text) const {
    const std::u16string expanded = Expanded(text);
    return int(std::count(expanded.begin(), expanded.end(), u'\n')) + 1;
}

int GraphText::LineHeight(HDC dc) const {
    SelectedFont font(dc, CreateFont(false));
    TEXTMETRICW tm{};
    if (!font.ok() || !GetTextMetricsW(dc, &tm)) return 0;
    return tm.tmHeight + tm.tmExternalLeading;
}

namespace {

// The extent of expanded text in the font selected into the context whose
// metrics and widths are given.
void LinesExtent(const std::u16string& expanded, const TEXTMETRICW& tm, const CharWidths& widths, int* width,
                 int* height) {
    // The width is only ever raised, so the caller hands it in as 0. Each newline adds a line,
    // even at the end: with a height of 16 and a leading of 1, a~Nb~N gives 3 * 17 = 51.
    int lines = 1;
    int line = 0;
    for (size_t i = 0; i < expanded.size();) {
        const char16_t c = expanded[i];
        if (c == u'\n') {
            *width = std::max(*width, line);
            line = 0;
            ++lines;
            ++i;
            continue;
        }
        int units = 1;
        if (c != u'\r') line += widths.Width(expanded.c_str() + i, &units);
        i += size_t(units);
    }
    *width = std::max(*width, line);
    *height = (tm.tmHeight + tm.tmExternalLeading) * lines;
}

// An extent turned by an escapement (tenths of a degree, 0..3599).
void Turned(int escapement, int w, int h, int* width, int* height) {
    const int e = escapement;
    if (e == 0 || e == 1800) {
        *width = w;
        *height = h;
    } else if (e == 900 || e == 2700) {
        *width = h;
        *height = w;
    } else {
        // The upright box around the turned rectangle; b lies 90 degrees further on, so its cosine
        // has the size of the sine of a. An extent of 100 x 20 at 300 becomes 87 + 10 = 97 wide
        // and 50 + 17 = 67 high, each term rounded by itself.
        const double a = e / 10.0 * kDegree;
        const double b = a + 90.0 * kDegree;
        *width = int(std::fabs(w * std::cos(a)) + 0.5) + int(std::fabs(h * std::cos(b)) + 0.5);
        *height = int(std::fabs(w * std::sin(a)) + 0.5) + int(std::fabs(h * std::sin(b)) + 0.5);
    }
}

}  // namespace

// The extent of the text as if it were level, whatever the escapement. Returns 1 for text that
// expands to nothing, -1 without a font and -2 without widths, with an extent of 0 x 0 in these
// cases.
int GraphText::MeasureTextExtent(HDC dc, const char16_t* text, int* width, int* height) const {
    *width = 0;
    *height = 0;
    const std::u16string expanded = Expanded(text);
    if (expanded.empty()) return 1;
    SelectedFont font(dc, CreateFont(false));
    if (!font.ok()) return -1;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    CharWidths widths(dc);
    if (!widths.ok()) return -2;
    LinesExtent(expanded, tm, widths, width, height);
    return 0;
}

// What a measurer holds while it lives, so that many texts can be measured with one font and one
// width table.
struct GraphTextMeasurer::Parts {
    Parts(HDC context, HFONT font) : dc(context), selected(context, font), widths(context) {
        GetTextMetricsW(context, &tm);
    }
    HDC dc;
    // Must stay declared before widths: members are built in this order, and the widths are read
    // from the font selected here.
    SelectedFont selected;
    CharWidths widths;
    TEXTMETRICW tm{};
};

// Font and escapement are taken once, so later changes to the text object go unnoticed. The font
// stays selected in dc until destruction: dc must live that long, and no other font may be left
// selected in it meanwhile. With a null argument, or when the font or widths fail, parts_ is null
// and RotatedExtent returns -1.
GraphTextMeasurer::GraphTextMeasurer(GraphText* text, HDC dc) : text_(text) {
    if (text_ == nullptr || dc == nullptr) return;
    text_->NormalizeEscapement();
    escapement_ = text_->font().lfEscapement;
    parts_ = std::make_unique<Parts>(dc, text_->CreateFont(false));
    if (!parts_->selected.ok() || !parts_->widths.ok()) parts_.reset();
}

GraphTextMeasurer::~GraphTextMeasurer() = default;

int GraphTextMeasurer::RotatedExtent(const char16_t* text, int* width, int* height) const {
    *width = 0;
    *height = 0;
    if (parts_ == nullptr) return -1;
    const std::u16string expanded = Expanded(text);
    if (expanded.empty()) return 1;
    int w = 0, h = 0;
    LinesExtent(expanded, parts_->tm, parts_->widths, &w, &h);
    Turned(escapement_, w, h, width, height);
    return 0;
}

int GraphText::NormalizeEscapement() {
    // The remainder keeps the sign of its left side, so 3600 is added before the second one: -900
    // becomes 2700, 4500 becomes 900 and 3600 becomes 0.
    font_.lfEscapement = (font_.lfEscapement % 3600 + 3600) % 3600;
    // Replaces whatever output precision the font had, including the one from the defaults.
    font_.lfOutPrecision = font_.lfEscapement != 0 ? 7 : 0;
    return 0;
}

int GraphText::RotatedExtent(HDC dc, const char16_t* text, int* width, int* height) {
    int w = 0, h = 0;
    const int measured = MeasureTextExtent(dc, text, &w, &h);
    if (measured != 0) {
        *width = 0;
        *height = 0;
        return measured;
    }
    NormalizeEscapement();
    Turned(font_.lfEscapement, w, h, width, height);
    return 0;
}

// On entry x and y are the top left corner of the box, on return the point to draw at. They stay
// unchanged for empty text (1) and when measuring fails (-2).
int GraphText::PlaceText(HDC dc, const char16_t* text, int boxWidth, int boxHeight, int* x, int* y) {
    int w = 0, h = 0;
    const int measured = MeasureTextExtent(dc, text, &w, &h);
    if (measured == 1) return 1;
    if (measured != 0) return -2;
    int x0 = 0, u = 0;
    switch (horizontal_) {
    case 0:
        x0 = *x + 1;
        u = -(w / 2);
        break;
    case 2:
        x0 = *x + boxWidth - 1;
        u = w / 2;
        break;
    default:
        x0 = *x + boxWidth / 2;
        u = 0;
        break;
    }
    // With vertical_ 1 the point lies half the text's height below the middle of the box,
    // otherwise above it: y 10, a box 40 high and text 12 high give y0 = 31 and then 37 or 25.
    int c = h / 2;
    if (vertical_ == 1) c = -c;
    const int y0 = *y + boxHeight / 2 + 1;
    if (font_.lfEscapement == 0) {
        *x = x0;
        *y = y0 - c;
        return 0;
    }
    // Here u is the shift along the line and c the shift across it, and both are turned by the
    // escapement. Since y grows downwards, its part is subtracted.
    const double a = font_.lfEscapement * 0.1 * kDegree;
    *x = x0 + int16_t(int(u * std::cos(a) - c * std::sin(a)));
    *y = y0 - int16_t(int(u * std::sin(a) + c * std::cos(a)));
    return 0;
}

// Moves the point to the start of the given line, counted from 1: with a line height of 17 the
// third line of level text lies 34 lower. A number below 1 returns -1 and moves nothing.
int GraphText::NextLineOffset(HDC dc, int lines, int* x, int* y) const {
    if (lines < 1) return -1;
    const int a = LineHeight(dc) * (lines - 1);
    if (font_.lfEscapement == 0) {
        *y += a;
        return 0;
    }
    // Lines follow each other at 270 degrees to the writing direction, which is straight down for
    // level text and to the right for an escapement of 900.
    const double angle = (font_.lfEscapement / 10.0 + 270.0) * kDegree;
    *x += int(a * std::cos(angle));
    *y -= int(a * std::sin(angle));
    return 0;
}

// The length a line of text through x, y can have inside the box. At right angles this is the full
// width or height of the box, wherever the point lies.
int GraphText::AvailableLength(HDC dc, int x, int y, int left, int top, int width, int height) {
    NormalizeEscapement();
    const int e = font_.lfEscapement;
    if (e == 0 || e == 1800) return width;
    if (e == 900 || e == 2700) return height;
    const double a = e / 10.0 * kDegree;
    const double cs = std::cos(a), sn = std::sin(a);
    auto chord = [&](int px, int py) {
        // Distances from the point to the four sides; dividing by the cosine or sine turns them
        // into lengths along the slanted line. From the middle of a 100 x 100 box at 450, each
        // side is 50 / 0.7071, cut to 70, and the chord is 70 + 70 = 140.
        double dl = px - left, dr = width - dl, dt = py - top, db = height - dt;
        // A cosine or sine this close to 0 would blow the quotient up beyond what an int can hold.
        if (std::fabs(cs) > 0.00001) {
            dl /= cs;
            dr /= cs;
        }
        if (std::fabs(sn) > 0.00001) {
            dt /= sn;
            db /= sn;
        }
        const int il = std::abs(int(dl)), ir = std::abs(int(dr)), it = std::abs(int(dt)), ib = std::abs(int(db));
        return std::min(ir, it) + std::min(il, ib);
    };
    // The chord is also taken one line height further on and the shorter one counts, so the length
    // holds for both sides of the line.
    int nx = x, ny = y;
    NextLineOffset(dc, 2, &nx, &ny);
    return std::min(chord(x, y), chord(nx, ny));
}

// Cuts text in place to the part of its first line that fits, with the escapes expanded; a tilde
// written this way would be read as an escape by a second call. No room gives an empty text and 0,
// while -2 and -3 leave the text as it was.
int GraphText::FitText(HDC dc, int x, int y, int left, int top, int width, int height, char16_t* text) {
    if (text == nullptr) return -1;
    if (width <= 0 || height <= 0) {
        text[0] = 0;
        return 0;
    }
    const int available = AvailableLength(dc, x, y, left, top, width, height);
    if (available <= 0) {
        text[0] = 0;
        return 0;
    }
    const std::u16string expanded = Expanded(text);
    SelectedFont font(dc, CreateFont(false));
    if (!font.ok()) return -2;
    CharWidths widths(dc);
    if (!widths.ok()) return -3;
    int sum = 0;
    size_t out = 0;
    for (size_t i = 0; i < expanded.size();) {
        if (expanded[i] == u'\n') break;
        int units = 1;
        const int w = expanded[i] == u'\r' ? 0 : widths.Width(expanded.c_str() + i, &units);
        if (sum + w > available) break;
        sum += w;
        // The output stays within the length of the input because expansion never lengthens text.
        // A pair is copied whole or not at all.
        for (int k = 0; k < units; ++k) text[out++] = expanded[i + size_t(k)];
        i += size_t(units);
    }
    text[out] = 0;
    return 0;
}

namespace {

constexpr char16_t kEllipsis[] = u"\u2026";

// The first line of expanded text as it fits in width, with the font
// selected: whole when it is all of the text and fits, else as many of its
// first characters as fit with an ellipsis after them; empty when not even
// the ellipsis fits.
std::u16string EllipsizedLine(std::u16string expanded, const CharWidths& widths, int width) {
    const size_t line = expanded.find(u'\n');
    const bool oneLine = line == std::u16string::npos;
    if (!oneLine) expanded.resize(line);
    int units = 1;
    const int ellipsis = widths.Width(kEllipsis, &units);
    // The widest prefix that leaves room for the ellipsis, and whether the
    // whole line fits.
    int sum = 0;
    size_t fits = 0;
    bool whole = true;
    for (size_t i = 0; i < expanded.size();) {
        const int w = expanded[i] == u'\r' ? 0 : widths.Width(expanded.c_str() + i, &units);
        if (sum + w > width) {
            whole = false;
            break;
        }
        sum += w;
        i += size_t(units);
        // With 10 for each character and for the ellipsis, and a width of 45, fits ends at 3:
        // three characters and the ellipsis take 40, a fourth would make it 50.
        if (sum + ellipsis <= width) fits = i;
    }
    // A first line that fits still gets an ellipsis when more lines follow it.
    if (whole && oneLine) return expanded;
    if (ellipsis > width) return std::u16string();
    return expanded.substr(0, fits) + kEllipsis;
}

}  // namespace

std::u16string GraphText::Ellipsized(HDC dc, const char16_t* text, int width) const {
    SelectedFont font(dc, CreateFont(false));
    CharWidths widths(dc);
    if (!font.ok() || !widths.ok()) return std::u16string();
    return EllipsizedLine(Expanded(text), widths, width);
}

// Fills line after line, joined by newlines, and hands the rest to EllipsizedLine on reaching the
// last line allowed. For ab cde at 10 a character and a width of 40, the run stops before d, goes
// back to the space and gives ab, then cde. Without a font, widths or at least one line the result
// is empty.
std::u16string GraphText::Wrapped(HDC dc, const char16_t* text, int width, int lines) const {
    const std::u16string expanded = Expanded(text);
    SelectedFont font(dc, CreateFont(false));
    CharWidths widths(dc);
    if (!font.ok() || !widths.ok() || lines < 1) return std::u16string();
    std::u16string out;
    size_t at = 0;
    for (int line = 1; at < expanded.size(); ++line) {
        while (at < expanded.size() && expanded[at] == u' ') ++at;
        if (at >= expanded.size()) break;
        if (line > 1) out += u'\n';
        if (line == lines) {
            out += EllipsizedLine(expanded.substr(at), widths, width);
            break;
        }
        // The longest run that fits, broken after its last space or hyphen
        // when it has one, else inside the word (one character at least).
        int sum = 0, units = 1;
        size_t end = at, breakAt = std::u16string::npos;
        while (end < expanded.size() && expanded[end] != u'\n') {
            const int w = expanded[end] == u'\r' ? 0 : widths.Width(expanded.c_str() + end, &units);
            // Without the test on end, a character wider than the line would never be passed and
            // the outer loop would not finish.
            if (sum + w > width && end > at) break;
            sum += w;
            end += size_t(units);
            if (expanded[end - 1] == u' ' || expanded[end - 1] == u'-') breakAt = end;
        }
        size_t next = end;
        // The newline is used up here, so at moves on even when the line is empty, and empty lines
        // in the text are kept.
        if (end < expanded.size() && expanded[end] == u'\n') {
            next = end + 1;
        } else if (end < expanded.size() && breakAt != std::u16string::npos && expanded[end] != u' ') {
            // Reached when the run stopped inside a word. If it stops at a space, the word before
            // is whole and stays: abc def at a width of 30 gives abc.
            end = next = breakAt;
        }
        size_t last = end;
        while (last > at && expanded[last - 1] == u' ') --last;
        out += expanded.substr(at, last - at);
        at = next;
    }
    return out;
}

// Scales the font height by the smaller ratio of box to turned extent: one line at height -20
// measuring 100 x 40, in a box of 150 x 50, gets 1.25 and so -25. The present height is the
// starting point, so 0 stays 0. Returns -1 with autosize off, -2 for an empty box and -3 when
// there is no extent to scale.
int GraphText::AutoFitFont(HDC dc, const char16_t* text, int boxWidth, int boxHeight) {
    if (autosize_ == 0) return -1;
    if (boxWidth <= 0 || boxHeight <= 0) return -2;
    int w = 0, h = 0;
    if (RotatedExtent(dc, text, &w, &h) != 0 || w <= 0 || h <= 0) return -3;
    const int n = LineCount(text);
    double f = std::min(double(boxWidth) / w, double(boxHeight) / h);
    if (n > 1 && f < 0.5) f *= n;
    font_.lfHeight = int16_t(int(f * font_.lfHeight));
    return 0;
}

// ---- drawing state ----

int GraphText::SelectTextAttributes(HDC dc, int horizontal, int vertical, bool withOrientation,
                                    GraphTextDrawState* state) {
    *state = {};
    const uint32_t back = BackColor();
    state->transparent = (back & graphColorTransparent) != 0 || set() == nullptr;
    // The background mode is changed, and later put back, for transparent text alone; other text
    // is drawn in the mode the context already has.
    if (state->transparent) state->backMode = SetBkMode(dc, TRANSPARENT);
    // Written to font_ itself, so the orientation outlasts this call.
    if (withOrientation) font_.lfOrientation = font_.lfEscapement;
    state->font = CreateFont(true);
    if (state->font != nullptr) state->oldFont = SelectObject(dc, state->font);
    // A format colour other than 0 wins over the text's own colour; the mask keeps the 24 colour
    // bits.
    const uint32_t ink = formatColor_ != 0 ? formatColor_ : Color();
    state->textColor = SetTextColor(dc, ink & 0x00FFFFFFu);
    state->backColor = SetBkColor(dc, back & 0x00FFFFFFu);
    const int h = horizontal == graphAlignOwn ? horizontal_ : horizontal;
    const int v = vertical == graphAlignOwn ? vertical_ : vertical;
    state->align = SetTextAlign(dc, TextAlignFlags(h, v));
    return 0;
}

// Takes the state that SelectTextAttributes filled for the same context. The old font is selected
// before the temporary one is deleted, since a selected font must not be deleted.
int GraphText::RestoreTextAttributes(HDC dc, GraphTextDrawState* state) {
    if (state->transparent && state->backMode != 0) SetBkMode(dc, state->backMode);
    SetTextColor(dc, state->textColor);
    SetBkColor(dc, state->backColor);
    SetTextAlign(dc, state->align);
    if (state->font != nullptr) {
        SelectObject(dc, state->oldFont);
        DeleteObject(state->font);
    }
    *state = {};
    return 0;
}
