// LXHTMLRenderer: the frame of every renderer that writes a report as an
// HTML page through a dialect writer: the page's opening and closing, the
// submit and data forms with their hidden fields, the page-level script
// blocks, paging, the names and ids of generated elements, and the text of
// the context the page posts back. The table, grid and absolute-position
// layouts derive from it and supply RenderBand and CreateRegion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "web/template_args.h"
#include "web/text_renderer.h"

class LXHTML32;
class LXHTMLGenArgs;
struct BandDefinition;
struct GobDefinition;
struct LXInstance;

class LXHTMLRenderer : public LXTextRenderer {
public:
    // Takes the settings over (null: Attach builds them from the report).
    explicit LXHTMLRenderer(LXHTMLGenArgs* settings);
    ~LXHTMLRenderer() override;
    LXHTMLRenderer(const LXHTMLRenderer&) = delete;
    LXHTMLRenderer& operator=(const LXHTMLRenderer&) = delete;

    void Attach(LXInstance* instance) override;
    void GetRowRange(int32_t* first, int32_t* end, int32_t* step) override;
    void BeginDocument() override;
    void BeginRow(int32_t row, int pageSection) override;
    void EndRow(int32_t, int) override {}
    void WriteRegionEvents(shTextBuffer*, BandDefinition*) override {}
    void EndDocument(shTextBuffer* out) override;

    // The client script library whose sections the page expands; the
    // built-in library (none in this build) unless a text is given here.
    void SetScriptLibrary(std::u16string library) { library_ = std::move(library); }
    void SetUseReportWindow(int32_t flag) { useReportWindow_ = flag; }

    // Names and ids of generated page elements.
    std::u16string GetControlObjectName() const;
    // index -1 for a detail object with no index.
    std::u16string GetObjectName(const GobDefinition* object, int32_t index) const;
    std::u16string GetBandName(const BandDefinition* band, int32_t row) const;
    // 0 detail, 1 header, background or foreground, 2 footer, 3 summary, 4 groups.
    int32_t GetBandKind(const BandDefinition* band) const;

    // The posted context: "(" control " " first row ")" and the data context.
    void WriteContext(std::u16string* out);
    void WriteDataContext(std::u16string* out);
    void WriteRowKeyValues(std::u16string* out, int buffer, int32_t row);
    // A value of a column (type by the column) as a context item.
    void WriteContextItem(std::u16string* out, int column, const void* value);
    static void WriteTildeEscaped(std::u16string* out, std::u16string_view text);

    // The frames written after the page body (the calendar frame).
    void WriteAfterPage(shTextBuffer* out);

    LXHTMLGenArgs* Settings() const { return settings_; }
    LXHTML32* Writer() const;
    const std::u16string& DataFormName() const { return dataFormName_; }

protected:
    void WritePageScript();
    void WritePageState(const char16_t* callbackPaging);
    std::u16string EscapedContext();
    void WriteControlCompletion();
    void WriteRowFocusIndicator();
    // Client script definitions of rows and columns; the page frame writes
    // none of its own.
    virtual void WriteRowCreation(std::u16string*, int32_t) {}
    virtual void WriteRowInfo(std::u16string*, int32_t, bool) {}
    virtual void WriteColumnCreation(int) {}
    // Expands a library section at the current target with the template
    // arguments as they are.
    void Expand(const char16_t* section);
    bool WebControlMode() const;
    bool ClientScript() const;
    bool FocusIndicatorApplies() const;

    LXInstance* instance_ = nullptr;
    LXHTMLGenArgs* settings_;
    std::unique_ptr<LXHTMLTemplateArgs> args_;
    std::u16string library_;
    int32_t currentRow_ = -1;
    int32_t pageSection_ = 0;
    int32_t firstRow_ = 0;
    int32_t endRow_ = 0;
    int32_t useReportWindow_ = 1;
    int32_t calendarShown_ = 0;
    int32_t pixelUnit_ = 1;
    std::u16string afterPage_;
    std::u16string dataFormName_;
    char16_t highlight_[64] = {};  // the selection colour's text while the state is expanded
};

// The negative and positive currency patterns of the [intl] settings
// (iNegCurr 0-7, iCurrency 0-3, sCurrency, iCurrDigits).
void IntlCurrencyFormats(int32_t negative, int32_t positive, std::u16string_view symbol, int32_t digits,
                         std::u16string* negativeFormat, std::u16string* positiveFormat);
