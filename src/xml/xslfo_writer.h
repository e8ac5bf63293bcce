// LXXSLFO: the spelling of an XSL-FO document (with SVG drawings for form
// controls and lines) for the XSL-FO renderers. One operation per construct;
// the constructs go into the body flow, the header (region-before) or the
// footer (region-after), which are assembled behind the prolog at the end.
// While a writer exists the report is held at 1000 units per inch, so that
// positions and sizes read from it are thousandths of an inch (a report in
// pixels keeps pixels, which the renderer converts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct CellStyle;
struct LXInstance;

// What a fresh-page marker stands for until the document is finished.
inline constexpr std::u16string_view kFreshPageMarker = u"<fo:freshpage/>";

class LXXSLFO {
public:
    enum Target : int16_t { targetHeader = 1, targetBody = 2, targetFooter = 4 };

    LXXSLFO(LXInstance* instance, bool gridStyle);
    ~LXXSLFO();
    LXXSLFO(const LXXSLFO&) = delete;
    LXXSLFO& operator=(const LXXSLFO&) = delete;

    // headerExtent: the height of the page header's region, 0 for none.
    void WriteProlog(std::u16string* out, int32_t pageWidth, int32_t pageHeight, int32_t footerExtent,
                     int32_t headerExtent = 0);
    void BeginBody();
    void BeginFooter();
    void EndFooter();
    void BeginHeader();
    void EndHeader();
    void BeginBlockContainer(CellStyle* style);
    void EndBlockContainer();
    void PageBreak();
    // placement may be null; height and width -1 when not set.
    void Picture(std::u16string_view file, int32_t height, int32_t width, const CellStyle* placement);
    void Button(std::u16string_view name, std::u16string_view text, CellStyle* style);
    void CheckBox(std::u16string_view name, std::u16string_view value, CellStyle* style, bool checked, bool tick,
                  bool fontSize);
    void PictureButton(std::u16string_view name, std::u16string_view file, std::u16string_view text,
                       const CellStyle* style);
    void PasswordField(std::u16string_view name, std::u16string_view text, CellStyle* style);
    int32_t MarkSize(const CellStyle* style, bool first, bool second) const;
    void RadioButton(std::u16string_view name, std::u16string_view value, CellStyle* style, bool checked, bool tick,
                     bool fontSize);
    void EditField(std::u16string_view name, std::u16string_view text, CellStyle* style);
    void DropDownField(std::u16string_view name, std::u16string_view text, CellStyle* style);
    void Line(const CellStyle* placement);
    void BeginTable(std::u16string* out, bool border, const CellStyle* box);
    void EndTable();
    void TableColumn(std::u16string* out, int32_t width);
    void BeginTableBody();
    void EndTableBody();
    void BeginTableRow();
    void EndTableRow();
    void BeginTableCell(CellStyle* style, int32_t columns, int32_t rows, int32_t width);
    void EndTableCell();
    void BeginTextContainer(std::u16string_view name, int32_t height, bool wrap, CellStyle* style);
    void EndTextContainer();
    void Comment(const char16_t* text);
    // A null text writes nothing. Line mode 1 or 3: CR LF before; 2 or 3: after.
    void Block(const char16_t* text, CellStyle* style, int lineMode);
    void Inline(const char16_t* text, CellStyle* style, int lineMode);
    void WriteEscapedText(const char16_t* text, int32_t codePage, int lineMode);
    void WriteRaw(const char16_t* text);
    void NewLine();
    static void WriteUrlEncoded(std::u16string* out, std::u16string_view text);
    static void WriteScriptEscaped(std::u16string* out, std::u16string_view text);
    void AppendStaticContent(std::u16string* out) const;
    void CloseDocument(std::u16string* out);

    // A length in thousandths of an inch, in inches ("8.500in").
    static std::u16string FormatLength(int32_t value);
    // A length of a report in pixels (its units held while the writer
    // exists) in thousandths of an inch, by the screen's resolution.
    int32_t ToThousandths(int32_t pixels, bool horizontal) const;
    // The text that replaces a fresh-page marker: a new page sequence with
    // the static content.
    std::u16string BuildFreshPageText() const;
    // The escaped form of a text (see WriteEscapedText).
    static void AppendEscaped(std::u16string* out, std::u16string_view text);
    // " background-color=..." and the rest of the box or font attributes.
    void WriteBoxAttributes(CellStyle* style);
    void WriteFontAttributes(const CellStyle* style);

    int16_t Target() const { return target_; }
    int32_t PageBreaks() const { return pageBreaks_; }
    const std::u16string& Body() const { return body_; }
    bool GridStyle() const { return gridStyle_; }

private:
    std::u16string& Current();
    void Raw(std::u16string_view text) { Current().append(text); }
    void Ascii(const char* text);
    void Color(uint32_t value);
    void Background(const CellStyle* style);
    void BorderOfKind(int kind);
    void OpenPlacement(const CellStyle* placement, int32_t secondWidth, int32_t height, bool* opened);
    void ClosePlacement(bool opened);
    void TextField(std::u16string_view content, CellStyle* style);
    void WriteMasters(std::u16string* out, const char* name, const std::u16string& width,
                      const std::u16string& height, int32_t footerExtent, int32_t headerExtent) const;

    LXInstance* instance_;
    bool gridStyle_;
    std::u16string body_, footer_, header_;
    int16_t target_ = targetBody;
    int32_t saved_[4] = {-1, -1, -1, -1};
    bool doubleByte_ = false;
    int32_t pageBreaks_ = 0;
};
