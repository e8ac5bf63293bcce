// LXHTML32: the HTML 3.2 dialect writer. Keeps the page in a body, a prefix
// and a suffix section and two lists of script blocks (before and after the
// body), and writes them out in that fixed order when the page is assembled.
#pragma once

#include <list>
#include <string>

#include "web/html_writer.h"
#include "web/template_expander.h"

class LXHTML32 : public HtmlDialectWriter {
public:
    LXHTML32(int32_t isMSIE, int32_t isNetscape, int32_t gridStyle);
    ~LXHTML32() override;

    void AnchorBegin(const char16_t* name, const char16_t* href, const char16_t* target, const char16_t* attrs,
                     const char16_t* html) override;
    void AnchorEnd() override;
    void LineBreak() override;
    void DivBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) override;
    void DivEnd() override;
    void FormBegin(const char16_t* name, const char16_t* method, const char16_t* action,
                   const char16_t* attrs) override;
    void FormEnd() override;
    void HorizontalRule(CellStyle* style) override;
    void CalendarFrame(shTextBuffer* out, const char16_t* controlName) override;
    void LayerBegin(const char16_t* colorText) override;
    void Image(const char16_t* src, const char16_t* alt, int32_t height, int32_t width, const char16_t* attrs,
               CellStyle* style) override;
    void InputButton(const char16_t* name, const char16_t* value, char16_t* events, CellStyle* style,
                     const char16_t* attrs) override;
    void InputCheckbox(const char16_t* name, const char16_t* value, bool checked, const char16_t* events,
                       int16_t tabIndex, bool disabled, const char16_t* html, const char16_t* attrs) override;
    void InputHidden(const char16_t* name, const char16_t* value, const char16_t* html, CellStyle* style,
                     bool escapeAsHtml, const char16_t* attrs) override;
    void PictureButton(const char16_t* name, const char16_t* src, const char16_t* alt, char16_t* events,
                       CellStyle* style, const char16_t* attrs) override;
    void InputPassword(const char16_t* name, int32_t size, int32_t maxLength, const char16_t* value,
                       const char16_t* events, CellStyle* style, const char16_t* html, const char16_t* attrs) override;
    void InputRadio(const char16_t* name, const char16_t* value, bool checked, const char16_t* events,
                    int16_t tabIndex, bool disabled, const char16_t* html, const char16_t* attrs) override;
    void InputReset(const char16_t* name, const char16_t* value, const char16_t* reserved, CellStyle* style,
                    const char16_t* attrs) override;
    void InputSubmit(const char16_t* name, const char16_t* value, const char16_t* reserved, CellStyle* style,
                     const char16_t* attrs) override;
    void InputText(int32_t flag, const char16_t* controlName, const char16_t* name, int32_t size, int32_t maxLength,
                   const char16_t* value, const char16_t* events, CellStyle* style, const char16_t* html,
                   const char16_t* attrs) override;
    void Option(const char16_t* value, bool selected) override;
    void ScriptBegin(const char16_t* language, const char16_t* src) override;
    void ScriptEnd() override;
    void SelectBegin(const char16_t* name, const char16_t* events, CellStyle* style, const char16_t* html,
                     const char16_t* attrs) override;
    void SelectEnd() override;
    void SpanBegin(const char16_t* attrs, CellStyle* style, const char16_t* html, const char16_t* id) override;
    void SpanEnd() override;
    void TableBegin(bool borderFlag, CellStyle* style, int32_t border, int32_t reserved, int32_t cellSpacing,
                    int32_t cellPadding, int32_t width, int32_t rules, const char16_t* id) override;
    void TableEnd() override;
    void CellBegin(const char16_t* attrs, CellStyle* style, int32_t columnSpan, int32_t rowSpan, int32_t width,
                   bool noWrap) override;
    void CellEnd() override;
    void TextAreaBegin(const char16_t* name, int32_t rows, int32_t columns, bool wrap, const char16_t* events,
                       CellStyle* style, const char16_t* html, const char16_t* attrs) override;
    void TextAreaEnd() override;
    void HeaderCellBegin(const char16_t* attrs, CellStyle* style, int32_t columnSpan, int32_t rowSpan,
                         int32_t width) override;
    void HeaderCellEnd() override;
    void RowBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) override;
    void RowEnd() override;
    void Button(const char16_t* name, const char16_t* value, const char16_t* image, char16_t* events,
                CellStyle* style, const char16_t* attrs) override;
    void FieldsetBegin(const char16_t*, CellStyle*, const char16_t*) override {}
    void FieldsetEnd() override {}
    void LegendBegin(const char16_t*, CellStyle*, const char16_t*) override {}
    void LegendEnd() override {}
    void BeginFineUnits() override {}
    void EndFineUnits() override {}
    void Comment(const char16_t* text) override;
    void AddText(const char16_t* text, bool keepLineBreaks, bool blanksNonBreaking) override;
    void WriteMarkup(const char16_t* text) override;
    void WriteScript(const char16_t* text) override;
    void ExpandSection(const char16_t* library, const char16_t* section, SH_TEMPLATE_ARGS* args,
                       shTextBuffer* target) override;
    // The same for a library whose length is known (no pass to find its end).
    void ExpandSection(std::u16string_view library, const char16_t* section, SH_TEMPLATE_ARGS* args,
                       shTextBuffer* target);
    void ExpandTemplate(const char16_t* templateText, SH_TEMPLATE_ARGS* args, shTextBuffer* target) override;
    void NewLine() override;
    void UrlEncode(shTextBuffer* out, const char16_t* text) override;
    void ScriptStringEncode(shTextBuffer* out, const char16_t* text) override;
    void Assemble(shTextBuffer* out) override;
    void FormatColor(uint32_t color, char16_t* out) override;
    void AddToPrefix(const char16_t* text, bool prepend) override;
    void AddToSuffix(const char16_t* text, bool prepend) override;
    ScriptPlacement SetScriptPlacement(ScriptPlacement placement) override;
    void WriteStyleAttributes(CellStyle*, bool) override {}
    void WriteIdAttribute(const char16_t*) override {}
    // The look of a table row or cell that the page's style sheet does not
    // give (this writer's pages have none): a STYLE attribute with the
    // alignment, colours, emphasis and border (a header cell always states
    // its alignment and weight, which browsers otherwise centre and bold).
    virtual void WriteInlineLook(const CellStyle* style, bool header);
    // An edit control's own look for the row: a STYLE attribute with its
    // object's right or centred alignment, colours and emphasis.
    virtual void WriteEditLook(const CellStyle* style);
    void SetBrowserVersion(int32_t version) override { browserVersion_ = version; }

protected:
    struct ScriptBlock {
        std::u16string tag;      // the opening tag, without a line end
        std::u16string content;
    };

    // Style attributes are written unless the browser is Netscape before 6.
    bool StyleGate() const { return !isNetscape_ || browserVersion_ >= 6; }
    // Disabled controls: DISABLED is understood by IE 4 and Netscape 6 on.
    bool KnowsDisabled() const {
        return (isMSIE_ && browserVersion_ >= 4) || (isNetscape_ && browserVersion_ >= 6);
    }
    void Raw(std::u16string_view text) { body_.append(text); }
    void Raw(const char16_t* text) {
        if (text != nullptr) body_.append(text);
    }
    // A blank and the text when the text is given.
    void BlankAnd(const char16_t* text);
    // A double quote, the text escaped for an attribute, a double quote.
    void Quoted(const char16_t* text);
    void Quoted(std::u16string_view text);
    void Number(const char* format, long value);
    // An attribute: its name (with the blank before it and the "=") and the
    // value quoted.
    void Attribute(std::u16string_view name, const char16_t* value) {
        Raw(name);
        Quoted(value);
    }
    void Attribute(std::u16string_view name, std::u16string_view value) {
        Raw(name);
        Quoted(value);
    }
    // The opening of a named element: the tag up to its "NAME=", the name
    // quoted, a blank and attrs. An input's opening gives its type first.
    void NamedOpening(std::u16string_view tag, const char16_t* name, const char16_t* attrs);
    void InputOpening(const char16_t* type, const char16_t* name, const char16_t* attrs);
    // The SIZE and MAXLENGTH of an edit when positive, its VALUE when given.
    void SizesAndValue(int32_t size, int32_t maxLength, const char16_t* value);
    // An image's SRC and, when given, its ALT.
    void SourceAndAlt(std::u16string_view source, const char16_t* alt);
    // A push button's style (the button face dropped) when the browser takes
    // styles, and DISABLED or no events for a disabled one.
    void ButtonStyle(CellStyle* style, char16_t* events);
    // The end of an edit's tag: the style with the window colour dropped
    // when withStyle, the events, html and ">".
    void EditTagEnd(CellStyle* style, bool withStyle, const char16_t* events, const char16_t* html);
    void BodyLineEnd() { body_.append(u"\r\n"); }
    // The button-face adjustment of push buttons: an opaque style with the
    // button-face background writes no background.
    static void DropButtonFace(CellStyle* style);
    // The window-colour adjustment of edits: a lowered, opaque style on the
    // window colour writes no background (and, for IE, no border).
    void DropWindowColor(CellStyle* style) const;
    // Writes the DISABLED attribute when the browser knows it, else empties
    // the events text in place.
    void DisableOrDropEvents(CellStyle* style, char16_t* events);
    void CheckInput(const char16_t* type, const char16_t* name, const char16_t* value, bool checked,
                    const char16_t* events, int16_t tabIndex, bool disabled, const char16_t* html,
                    const char16_t* attrs);
    void ResetInput(const char16_t* type, const char16_t* name, const char16_t* value, CellStyle* style,
                    const char16_t* attrs);
    std::u16string* Target();
    // An element that starts a block: tag, id, style (no tab index), attrs,
    // ">" and a line end; and its end tag with a line end.
    void BlockBegin(const char16_t* tag, const char16_t* attrs, CellStyle* style, const char16_t* id);
    void BlockEnd(const char16_t* tag);
    void CellOpen(const char16_t* tag, const char16_t* attrs, CellStyle* style, int32_t columnSpan, int32_t rowSpan,
                  int32_t width, bool noWrap, bool header);

    int32_t isMSIE_;
    int32_t isNetscape_;
    int32_t gridStyle_;
    int32_t browserVersion_ = 0;
    std::u16string body_;

private:
    void AddToSection(std::u16string* section, const char16_t* text, bool prepend);
    static void WriteScriptBlocks(std::u16string* out, const std::list<ScriptBlock>& blocks);

    std::u16string prefix_;
    std::u16string suffix_;
    std::list<ScriptBlock> headBlocks_;
    std::list<ScriptBlock> tailBlocks_;
    ScriptPlacement placement_ = kScriptHead;
    ScriptBlock* open_ = nullptr;
    ScriptBlock* last_ = nullptr;
    SH_TEMPLATE_EXPANDER expander_;
};

// "#rrggbb" of a COLORREF (red in the low byte).
void FormatRgb(uint32_t rgb, char16_t* out);
// The RGB value of a colour value: system colour codes resolved.
uint32_t ResolveColorCode(uint32_t value);
