// LXHTML32WithStyleSheet and LXHTML40: the HTML dialect writers that give
// every distinct look of a tag one CSS class in a page style sheet; the 4.0
// writer adds positions and sizes in STYLE attributes (layers for Netscape
// before 6), BUTTON, FIELDSET and LEGEND, ID attributes and the calendar
// frame, and measures the report in thousandths of an inch while it lives.
#pragma once

#include <string>
#include <unordered_map>

#include "web/fine_units.h"
#include "web/html32_writer.h"

struct LXInstance;

class LXHTML32WithStyleSheet : public LXHTML32 {
public:
    LXHTML32WithStyleSheet(LXInstance* instance, const char16_t* objectName, int32_t isMSIE, int32_t isNetscape,
                           int32_t gridStyle);

    void Assemble(shTextBuffer* out) override;
    void FormatColor(uint32_t color, char16_t* out) override;
    void WriteStyleAttributes(CellStyle* style, bool withTabIndex) override;
    // The class of the look says it all.
    void WriteInlineLook(const CellStyle*, bool) override {}
    void WriteEditLook(const CellStyle*) override {}
    void HorizontalRule(CellStyle* style) override;

    // The text that tells two looks apart (see the class rule).
    static std::u16string StyleKey(const CellStyle& style);

protected:
    // Gives the style its class: the class of an earlier equal look, or a new
    // rule in the style sheet.
    void WriteStyleRule(CellStyle* style);
    void WriteDeclarations(const CellStyle& style);
    void Sheet(std::u16string_view text) { sheet_.append(text); }
    void SheetColor(const char16_t* property, uint32_t color);

    LXInstance* instance_;
    std::u16string objectName_;
    std::u16string sheet_;

private:
    std::unordered_map<std::u16string, uint32_t> keys_;  // look -> style id that first had it
};

class LXHTML40 : public LXHTML32WithStyleSheet {
public:
    LXHTML40(LXInstance* instance, const char16_t* objectName, int32_t isMSIE, int32_t isNetscape,
             int32_t gridStyle);
    ~LXHTML40() override;

    void CalendarFrame(shTextBuffer* out, const char16_t* controlName) override;
    void Button(const char16_t* name, const char16_t* value, const char16_t* image, char16_t* events,
                CellStyle* style, const char16_t* attrs) override;
    void FieldsetBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) override;
    void FieldsetEnd() override;
    void LegendBegin(const char16_t* attrs, CellStyle* style, const char16_t* id) override;
    void LegendEnd() override;
    void BeginFineUnits() override;
    void EndFineUnits() override;
    void WriteStyleAttributes(CellStyle* style, bool withTabIndex) override;
    void WriteIdAttribute(const char16_t* id) override;

private:
    void PositionDeclarations(std::u16string* out, const CellStyle& style, bool withBackground);
    FineUnits fine_;
};

// A length in the report's units: "%ldpx" for pixel reports (units 1), else
// thousandths of an inch as inches with three decimals ("1.250in").
std::u16string FormatLength(int32_t value, int32_t units);
// The same appended to UTF-8 text.
void AppendLength(std::string* out, int32_t value, int32_t units);
// The CSS text of a colour value: "#rrggbb", or for a system colour code its
// CSS system colour name when systemNames (Internet Explorer), else the
// system colour's RGB.
void FormatCssColor(uint32_t color, bool systemNames, char16_t* out);
// The CSS name of cursor code 1..24 (all-scroll ... w-resize); null for
// other codes.
const char* CssCursorName(int32_t code);
