// The HTML dialect writer: one operation per page construct (table, row,
// cell, form, inputs, select, script, image, text ...) that knows how the
// construct is spelled in one HTML dialect, where its text goes and how its
// values are escaped. The HTML renderers write every tag through it.
#pragma once

#include <cstdint>


class SH_TEMPLATE_ARGS;
struct CellStyle;
struct shTextBuffer;

// Where script text goes while a script block is open.
enum ScriptPlacement : int32_t { kScriptHead = 0, kScriptInline = 1, kScriptTail = 2 };

// Texts may be null, which leaves out the part that uses them. Names, values
// and URLs are escaped for the attribute they go into; attrs, html and
// events are attribute text of the renderer's own, written as given. An
// events text may be emptied in place (first character set to 0) by the
// operations that take it writable.
class HtmlDialectWriter {
public:
    virtual ~HtmlDialectWriter() = default;
    virtual void AnchorBegin(const char16_t* name, const char16_t* href, const char16_t* target,
                             const char16_t* attrs, const char16_t* html) = 0;
    virtual void AnchorEnd() = 0;
    virtual void LineBreak() = 0;
    virtual void DivBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) = 0;
    virtual void DivEnd() = 0;
    virtual void FormBegin(const char16_t* name, const char16_t* method, const char16_t* action,
                           const char16_t* attrs) = 0;
    virtual void FormEnd() = 0;
    virtual void HorizontalRule(CellStyle* style) = 0;
    virtual void CalendarFrame(shTextBuffer* out, const char16_t* controlName) = 0;
    virtual void LayerBegin(const char16_t* colorText) = 0;
    virtual void Image(const char16_t* src, const char16_t* alt, int32_t height, int32_t width,
                       const char16_t* attrs, CellStyle* style) = 0;
    // The style is required.
    virtual void InputButton(const char16_t* name, const char16_t* value, char16_t* events, CellStyle* style,
                             const char16_t* attrs) = 0;
    virtual void InputCheckbox(const char16_t* name, const char16_t* value, bool checked, const char16_t* events,
                               int16_t tabIndex, bool disabled, const char16_t* html, const char16_t* attrs) = 0;
    // escapeAsHtml is kept for the callers; the value is always escaped for
    // the attribute.
    virtual void InputHidden(const char16_t* name, const char16_t* value, const char16_t* html, CellStyle* style,
                             bool escapeAsHtml, const char16_t* attrs) = 0;
    // The style is required.
    virtual void PictureButton(const char16_t* name, const char16_t* src, const char16_t* alt, char16_t* events,
                               CellStyle* style, const char16_t* attrs) = 0;
    virtual void InputPassword(const char16_t* name, int32_t size, int32_t maxLength, const char16_t* value,
                               const char16_t* events, CellStyle* style, const char16_t* html,
                               const char16_t* attrs) = 0;
    virtual void InputRadio(const char16_t* name, const char16_t* value, bool checked, const char16_t* events,
                            int16_t tabIndex, bool disabled, const char16_t* html, const char16_t* attrs) = 0;
    virtual void InputReset(const char16_t* name, const char16_t* value, const char16_t* reserved, CellStyle* style,
                            const char16_t* attrs) = 0;
    virtual void InputSubmit(const char16_t* name, const char16_t* value, const char16_t* reserved,
                             CellStyle* style, const char16_t* attrs) = 0;
    virtual void InputText(int32_t flag, const char16_t* controlName, const char16_t* name, int32_t size,
                           int32_t maxLength, const char16_t* value, const char16_t* events, CellStyle* style,
                           const char16_t* html, const char16_t* attrs) = 0;
    virtual void Option(const char16_t* value, bool selected) = 0;
    virtual void ScriptBegin(const char16_t* language, const char16_t* src) = 0;
    virtual void ScriptEnd() = 0;
    virtual void SelectBegin(const char16_t* name, const char16_t* events, CellStyle* style, const char16_t* html,
                             const char16_t* attrs) = 0;
    virtual void SelectEnd() = 0;
    virtual void SpanBegin(const char16_t* attrs, CellStyle* style, const char16_t* html, const char16_t* id) = 0;
    virtual void SpanEnd() = 0;
    // rules: 0 all, 1 cols, 2 groups, 3 none, 4 rows, other values no rules.
    virtual void TableBegin(bool borderFlag, CellStyle* style, int32_t border, int32_t reserved, int32_t cellSpacing,
                            int32_t cellPadding, int32_t width, int32_t rules, const char16_t* id) = 0;
    virtual void TableEnd() = 0;
    virtual void CellBegin(const char16_t* attrs, CellStyle* style, int32_t columnSpan, int32_t rowSpan,
                           int32_t width, bool noWrap) = 0;
    virtual void CellEnd() = 0;
    virtual void TextAreaBegin(const char16_t* name, int32_t rows, int32_t columns, bool wrap, const char16_t* events,
                               CellStyle* style, const char16_t* html, const char16_t* attrs) = 0;
    virtual void TextAreaEnd() = 0;
    virtual void HeaderCellBegin(const char16_t* attrs, CellStyle* style, int32_t columnSpan, int32_t rowSpan,
                                 int32_t width) = 0;
    virtual void HeaderCellEnd() = 0;
    virtual void RowBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) = 0;
    virtual void RowEnd() = 0;
    // The style is required.
    virtual void Button(const char16_t* name, const char16_t* value, const char16_t* image, char16_t* events,
                        CellStyle* style, const char16_t* attrs) = 0;
    virtual void FieldsetBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) = 0;
    virtual void FieldsetEnd() = 0;
    virtual void LegendBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) = 0;
    virtual void LegendEnd() = 0;
    // Positions and sizes in thousandths of an inch between the two.
    virtual void BeginFineUnits() = 0;
    virtual void EndFineUnits() = 0;
    virtual void Comment(const char16_t* text) = 0;
    virtual void AddText(const char16_t* text, bool keepLineBreaks, bool blanksNonBreaking) = 0;
    virtual void WriteMarkup(const char16_t* text) = 0;
    virtual void WriteScript(const char16_t* text) = 0;
    // Expands a section of the client script library (or a whole template)
    // into target, or into the current target when target is null. The
    // expanded text is written as it comes: values the section inserts are
    // escaped by whoever set them.
    virtual void ExpandSection(const char16_t* library, const char16_t* section, SH_TEMPLATE_ARGS* args,
                               shTextBuffer* target) = 0;
    virtual void ExpandTemplate(const char16_t* templateText, SH_TEMPLATE_ARGS* args, shTextBuffer* target) = 0;
    virtual void NewLine() = 0;
    virtual void UrlEncode(shTextBuffer* out, const char16_t* text) = 0;
    virtual void ScriptStringEncode(shTextBuffer* out, const char16_t* text) = 0;
    // Appends the whole page to out; once, at the end of the document.
    virtual void Assemble(shTextBuffer* out) = 0;
    // The colour's text for the page; room for 64 characters.
    virtual void FormatColor(uint32_t color, char16_t* out) = 0;
    virtual void AddToPrefix(const char16_t* text, bool prepend) = 0;
    virtual void AddToSuffix(const char16_t* text, bool prepend) = 0;
    // Returns the previous placement.
    virtual ScriptPlacement SetScriptPlacement(ScriptPlacement placement) = 0;
    virtual void WriteStyleAttributes(CellStyle* style, bool withTabIndex) = 0;
    virtual void WriteIdAttribute(const char16_t* id) = 0;

    // The browser's major version (0 when not known), set after creation.
    virtual void SetBrowserVersion(int32_t version) = 0;
};

// Installs the built-in dialect writers as the factory web generation runs
// make their writers with (web/page_writers.h).
void InstallHtmlWriters();
