// The plain-text renderer: a report laid out as it would print, written as
// lines of text. Every band becomes one line per grid row, every object one
// field in the order of the table grid's columns (8 per inch across, 6 per
// inch down: one grid unit is one character cell of a line printer). Each
// field is the quote text, the value, the quote text and the separator;
// each line ends with the line-end text. Carriage returns, line feeds and
// tabs inside values become blanks unless line breaks are kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "web/html_table_renderer.h"
#include "web/text_render_pass.h"

struct shFile;

// The plain-text output flag of the instance's fourth flag word, set while
// a plain-text save runs.
constexpr uint32_t kPlainTextOutputFlag = 0x2000000u;

class LXASCIIRenderer : public LXHTMLTableRenderer {
public:
    // Texts may be null (nothing is written for them); the encoding is an
    // output encoding code of the text file writer.
    LXASCIIRenderer(LXInstance* instance, shFile* file, const char16_t* separator, const char16_t* quote,
                    const char16_t* lineEnd, int32_t keepLineBreaks, int32_t encoding);

    void GetRowRange(int32_t* first, int32_t* end, int32_t* step) override;
    // Text has no rules: lines are no fields.
    int IncludesObject(GobDefinition* object) override;
    void BeginDocument() override;
    void RenderBand(BandDefinition* band, int32_t row, int headerCell) override;
    LXTextRegion* CreateRegion(BandDefinition* band) override;
    void EndDocument(shTextBuffer*) override {}

    // Appends a value to the line (null appends nothing).
    void AppendValue(const char16_t* value);
    void AppendText(std::u16string_view text) { line_.append(text); }
    // Writes the line with its end; false when the write failed.
    bool FlushLine();
    bool WriteFailed() const { return writeFailed_; }
    // Counts the characters of a value of the object (for a row of the
    // detail band; -1 in another band) that the output's code page cannot
    // carry, when it writes the ANSI code page.
    void CountLoss(std::u16string_view value, const GobDefinition* object, int32_t row);
    // The warning for the characters lost (empty when none was).
    std::u16string LossWarning() const;
    // Rows are numbered in the warning from their place in the buffer plus
    // this many (the rows let go before them while streaming).
    void SetRowBase(int64_t base) { rowBase_ = base; }
    const char16_t* Separator() const { return separator_; }
    const char16_t* Quote() const { return quote_; }

private:
    const char16_t* separator_;
    const char16_t* quote_;
    const char16_t* lineEnd_;
    shFile* file_;
    std::u16string line_;
    bool writeFailed_ = false;
    int32_t keepLineBreaks_;
    LXInstance* report_;
    int32_t encoding_;
    int64_t lost_ = 0;
    std::u16string lostObject_;
    int64_t lostRow_ = -1;
    int64_t rowBase_ = 0;
};

// The plain-text placement of a band's written cells (in band order) on a
// grid of rows x columns: each cell at its top-left slot; a cell whose slot
// is taken gets a new column inserted just right of the last cell (stepping
// left) that does not begin further right than it, so both appear, the one
// further left first. Rows with nothing in column 0 carry kGridEmptyRow
// there. The grid has *gridColumns columns (room for every insertion);
// *lastColumn is the rightmost column holding a cell.
std::vector<uintptr_t> PlacePlainTextCells(const std::vector<TableCell*>& cells, int32_t rows, int32_t columns,
                                           int32_t* gridColumns, int32_t* lastColumn);

// Writes the report as plain text into the file (replaced only once
// complete): 1, or -1 when the file cannot be written. warning (may be
// null) gets what was written differently: characters the ANSI code page
// lacks, written as '?' (empty when nothing was).
int32_t SaveAsPlainText(LXInstance* instance, const std::u16string& fileName, const char16_t* separator,
                        const char16_t* quote, const char16_t* lineEnd, int32_t keepLineBreaks, int32_t encoding,
                        std::u16string* warning = nullptr);

// True when what the report's layout shows of a row reads only that row, so
// that its plain text or XML can be written as the rows are fetched: a
// tabular or grid report without groups, one row per detail, no attribute
// given by an expression, and only objects whose text is a column's value or
// their own (no computed field, graph, nested report, picture from a
// blob...). The report must also keep its rows in fetch order.
bool LayoutReadsRowAtHand(LXInstance* instance);

// The plain text written as the rows are fetched, the same bytes
// SaveAsPlainText writes of the rows kept: each row is written when it comes
// and may then be let go, all but the latest (the closing bands read it).
class PlainTextStream {
public:
    // The arguments of SaveAsPlainText.
    PlainTextStream(LXInstance* instance, const std::u16string& fileName, const char16_t* separator,
                    const char16_t* quote, const char16_t* lineEnd, int32_t keepLineBreaks, int32_t encoding);
    // A stream not closed leaves no file.
    ~PlainTextStream();
    PlainTextStream(const PlainTextStream&) = delete;
    PlainTextStream& operator=(const PlainTextStream&) = delete;
    // Opens the file: false when it cannot be written.
    bool Open();
    // Writes a fetched row (its place in the buffer; the rows before it are
    // let go after); false when the write failed.
    bool Row(int32_t row);
    // Writes the closing bands (the latest row at last, -1 when none came)
    // and puts the file in place: 1, or -1 when it could not be written.
    // warning as SaveAsPlainText's.
    int32_t Close(int32_t last, std::u16string* warning);

private:
    void Discard();

    LXInstance* instance_;
    std::u16string fileName_;
    const char16_t* separator_;
    const char16_t* quote_;
    const char16_t* lineEnd_;
    int32_t keepLineBreaks_;
    int32_t encoding_;
    shFile* file_ = nullptr;
    bool flagWas_ = false;
    int64_t rows_ = 0;  // rows written
    std::unique_ptr<LXASCIIRenderer> renderer_;
    std::unique_ptr<TextRenderSteps> steps_;
};
