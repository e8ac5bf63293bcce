// Graph texts: the text attribute object (font, colours, alignment,
// automatic sizing, display format and display expression) that every text
// of a chart and every displayed value is drawn with; the shared default
// text attributes; the host's record of a text; the "~" escapes; and the
// measuring, placing, fitting and drawing-state routines for rotated,
// multi-line text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graph/graph_attributes.h"
#include "graph/graph_heap.h"
#include "platform/win/gdi.h"

// The texts of a chart, as the graph functions select them.
enum : int {
    graphTextGraph = 0,
    graphTextIdTitle = 1,
    graphTextIdSeriesLabel = 2,
    graphTextIdCategoryLabel = 3,
    graphTextIdValuesLabel = 4,
    graphTextIdSeriesAxis = 5,
    graphTextIdCategoryAxis = 6,
    graphTextIdValuesAxis = 7,
    graphTextIdLegend = 8,
    graphTextIdPieLabels = 9,
};

// The alignment code that means "the text's own" in drawing calls.
constexpr int graphAlignOwn = 88;

// The host's record of one chart text. The vertical alignment, the format
// kind and the format colour are not part of it.
struct GraphTextRecord {
    uint8_t reserved[8];
    uint32_t textColor;
    uint32_t backColor;
    int16_t pattern;
    int32_t autosize;
    int32_t alignment;  // on writing, values other than 1 and 2 mean 0
    LOGFONTW font;      // on reading, lfHeight is 0 when autosize is set
    const char16_t* format;
    const char16_t* expression;
};

// A text drawing's saved device state (SelectTextAttributes).
struct GraphTextDrawState {
    bool transparent = false;
    int backMode = 0;
    HGDIOBJ oldFont = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = 0;
    COLORREF backColor = 0;
    UINT align = 0;
};

class GraphText : public GraphAttributeHolder {
public:
    // The shared defaults on the set (its colour the text colour, its back
    // colour the background, its pattern the background pattern).
    explicit GraphText(GraphAttributeSet* set);
    GraphText(const GraphText& source);
    GraphText(const GraphText& source, GraphAttributeSet* set);
    ~GraphText() override;

    int ObjectType() const override { return 50; }

    int horizontalAlignment() const { return horizontal_; }
    int verticalAlignment() const { return vertical_; }
    void SetAlignment(int horizontal, int vertical) {
        horizontal_ = horizontal;
        vertical_ = vertical;
    }
    bool autosize() const { return autosize_ != 0; }
    void SetAutosize(bool on) { autosize_ = on ? 1 : 0; }
    LOGFONTW& font() { return font_; }
    const LOGFONTW& font() const { return font_; }
    void SetFontHeight(int height) { font_.lfHeight = int16_t(height); }
    int formatKind() const { return formatKind_; }
    const HeapString& format() const { return format_; }
    const HeapString& expression() const { return expression_; }
    uint32_t formatColor() const { return formatColor_; }
    void SetFormatColor(uint32_t color) { formatColor_ = color; }

    // The record: 0.
    int GetTextAttributes(GraphTextRecord* record);
    // kind 0 keeps the text's format kind: 0.
    int SetTextAttributes(const GraphTextRecord& record, int kind);
    // 0 set, 1 unchanged (its own buffer), -1 no text, -2 does not compile.
    int SetDisplayFormat(const char16_t* format, int kind, bool store);
    // 1 when the format compiles for the kind (0: the text's), else 0.
    int ValidateFormat(const char16_t* format, int kind) const;
    // The compiled format for the text's kind, compiled on demand; null
    // when it does not compile.
    const char16_t* GetCompiledFormat();
    // -1 no text, 1 its own buffer, else 0.
    int SetDisplayExpression(const char16_t* expression);

    // Measuring and placing (strings are expanded here; dc is the
    // measuring context).
    int LineCount(const char16_t* text) const;
    int LineHeight(HDC dc) const;
    // 0; 1 for an empty string (0 x 0); -1 the font cannot be made.
    int MeasureTextExtent(HDC dc, const char16_t* text, int* width, int* height) const;
    // The extent turned by the escapement: 0, or 1 for an empty string.
    int RotatedExtent(HDC dc, const char16_t* text, int* width, int* height);
    // The origin that centres the text in the box (x, y in and out): 0, 1
    // for an empty string, -2 when measuring fails.
    int PlaceText(HDC dc, const char16_t* text, int boxWidth, int boxHeight, int* x, int* y);
    // Moves (x, y) by lines - 1 lines along the text's rotation: 0, or -1
    // for fewer than 1 line.
    int NextLineOffset(HDC dc, int lines, int* x, int* y) const;
    int AvailableLength(HDC dc, int x, int y, int left, int top, int width, int height);
    // Cuts the text (in place) to what fits from the anchor in the box: 0,
    // -1 no text, -2 no font.
    int FitText(HDC dc, int x, int y, int left, int top, int width, int height, char16_t* text);
    // The text (expanded) as it fits in width: whole when it fits, else as
    // many of its first characters as fit with an ellipsis after them;
    // empty when not even the ellipsis fits (or the font cannot be made).
    std::u16string Ellipsized(HDC dc, const char16_t* text, int width) const;
    // The text (expanded) broken into lines of at most width, after a space
    // or hyphen where a line has one, else inside a word: at most lines of
    // them, the last ending in an ellipsis when text is left over.
    std::u16string Wrapped(HDC dc, const char16_t* text, int width, int lines) const;
    // Shrinks an automatically sized font to the box: 0, -1 not automatic,
    // -2 empty box, -3 empty text.
    int AutoFitFont(HDC dc, const char16_t* text, int boxWidth, int boxHeight);
    // The escapement into 0..3599; output precision 7 when turned, else 0.
    int NormalizeEscapement();

    // Selects font, colours and alignment (88: the text's own) into dc;
    // withOrientation also turns the glyphs with the baseline.
    int SelectTextAttributes(HDC dc, int horizontal, int vertical, bool withOrientation, GraphTextDrawState* state);
    static int RestoreTextAttributes(HDC dc, GraphTextDrawState* state);

    // A font of the text's LOGFONTW (the caller deletes it).
    HFONT CreateFont(bool withEscapement) const;

private:
    void ApplyDefaults();
    void CopyFrom(const GraphText& source);
    char16_t* Compile(const char16_t* format, int kind) const;

    int32_t horizontal_ = 0;
    int32_t vertical_ = 1;
    int32_t autosize_ = 1;
    LOGFONTW font_{};
    int32_t formatKind_ = 1;
    HeapString format_{place()};
    HeapString expression_{place()};
    char16_t* compiled_ = nullptr;
    uint32_t formatColor_ = 0;
};

// Measures many texts of one text object on one device context (the tick
// labels of an axis): its font is selected once, its character widths read
// once, for as long as the measurer lives.
class GraphTextMeasurer {
public:
    GraphTextMeasurer(GraphText* text, HDC dc);
    ~GraphTextMeasurer();
    GraphTextMeasurer(const GraphTextMeasurer&) = delete;
    GraphTextMeasurer& operator=(const GraphTextMeasurer&) = delete;
    // As GraphText::RotatedExtent: 0, 1 for an empty text, -1 without a
    // font.
    int RotatedExtent(const char16_t* text, int* width, int* height) const;

private:
    struct Parts;
    GraphText* text_;
    int escapement_ = 0;
    std::unique_ptr<Parts> parts_;
};

// "~" escapes: ~ and one to three decimal digits, b, f or v, h and up to
// two hexadecimal digits, n, o and up to three octal digits, r, t; any
// other character stands for itself. out holds at least as many characters
// as in (the result is never longer).
void ExpandEscapes(char16_t* out, const char16_t* in);

// The shared default text attributes (initialised on first use, the face
// from the settings' Graph/FontName).
const LOGFONTW& GraphDefaultFont();
void GraphSetDefaultFontHeight(int height);
bool GraphDefaultAutosize();
void GraphSetDefaultAutosize(bool on);
const char16_t* GraphDefaultFormat();
// Forgets the defaults so that the next use reads the settings again.
void GraphResetTextDefaults();

// A number formatted with "[General]" into the buffer; null when the format
// cannot be compiled.
char16_t* FormatGeneralNumber(char16_t* out, size_t capacity, double value);
