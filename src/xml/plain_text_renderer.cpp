/*
 * Writes a report instance to a file as lines of separated, optionally quoted fields. A region
 * lays out a band's cells on a grid through PlacePlainTextCells, then walks that grid for a row
 * and appends to the renderer's line buffer, which FlushLine encodes and writes. SaveAsPlainText
 * does the whole report in one pass, while PlainTextStream takes it by the row: Open, Row as often
 * as needed, then Close, with Discard to abandon it. Both set kPlainTextOutputFlag on the instance
 * while they work and then put the earlier value back.
 */
#include "xml/plain_text_renderer.h"

#include <memory>
#include <vector>

#include "core/instance.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "objects/gob.h"
#include "objects/gob_runtime.h"
#include "paint/report_geometry.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "web/text_render_pass.h"

namespace {

// One band of the plain text: cells placed on the grid one per slot; two
// cells that start on the same slot get a column of their own.
class LXASCIIRegion final : public LXSGMLTableRegion {
public:
    LXASCIIRegion(LXInstance* instance, LXASCIIRenderer* renderer, BandDefinition* band, int16_t columnCount)
        : LXSGMLTableRegion(instance, band, columnCount, -1, -1, 0), renderer_(renderer) {
        // Called from this body because only here do virtual calls reach the overrides of this
        // class, with renderer_ and lastColumn_ already initialized.
        Prepare();
    }
    void Render(int32_t row, int headerCell, int32_t endRow) override;
    void PlaceCells() override;

private:
    bool Written(TableCell* cell) const;

    // Last grid column Render visits. The grid is allocated wider than the cells need, so
    // gridColumns_ alone would give surplus empty fields.
    int32_t lastColumn_ = 0;
    LXASCIIRenderer* renderer_;
};

// Decides whether a cell takes a slot at all. Visibility is evaluated without a row, when the
// cells are placed, so a column does not come and go between the rows of one region.
bool LXASCIIRegion::Written(TableCell* cell) const {
    GobDefinition* object = cell->object;
    if (object == nullptr) return false;
    if (object->visible != nullptr && EvalAttrLong(instance_, object->visible) == 0) return false;
    return ObjectWidthPixels(instance_, object) != 0;
}

void LXASCIIRegion::PlaceCells() {
    // The label style keeps the placement of the base class, so its cells do not pass through
    // Written.
    if (instance_->presentationStyle == lxStyleLabel) {
        LXSGMLTableRegion::PlaceCells();
        lastColumn_ = columnCount_ - 1;
        return;
    }
    std::vector<TableCell*> cells;
    for (TableCell* cell : BandCells())
        if (Written(cell)) cells.push_back(cell);
    gridRows_ = rowCount_;
    grid_ = PlacePlainTextCells(cells, rowCount_, columnCount_, &gridColumns_, &lastColumn_);
    if (grid_.empty()) gridRows_ = gridColumns_ = 0;
}

void LXASCIIRegion::Render(int32_t row, int headerCell, int32_t) {
    if (rowCount_ == 0 || gridRows_ == 0 || renderer_->WriteFailed() || row == kPageBreakRow) return;
    const char16_t* quote = renderer_->Quote();
    const char16_t* separator = renderer_->Separator();
    for (int32_t r = 0; r < gridRows_; ++r) {
        // lastColumn_ ends the line after the last used column; gridColumns_ is the hard bound of
        // the grid.
        for (int32_t c = 0; c <= lastColumn_ && c < gridColumns_; ++c) {
            const uintptr_t slot = Slot(r, c);
            // A slot holds zero, a marker or a TableCell pointer, so the markers must be ruled out
            // before the cast below.
            const bool cell = slot != 0 && slot != kGridEmptyRow && slot != kGridColSpan && slot != kGridRowSpan;
            // With cells A and C in columns 0 and 2, a comma and no quote, a nonzero headerCell
            // gives "A,,C,". With zero the gap is dropped and the line is "A,C,".
            if (!cell && !headerCell) continue;
            // A slot without a cell in a band written whole is an empty field.
            if (quote != nullptr) renderer_->AppendText(quote);
            if (cell) {
                GobDefinition* object = reinterpret_cast<TableCell*>(slot)->object;
                const std::u16string text = renderer_->CellText(object, row);
                // Only in the detail band does the row number mean a report row; -1 keeps the row
                // out of the warning.
                renderer_->CountLoss(text, object, band_ == instance_->detailBand ? row : -1);
                renderer_->AppendValue(text.c_str());
            }
            if (quote != nullptr) renderer_->AppendText(quote);
            if (separator != nullptr) renderer_->AppendText(separator);
        }
        if (!renderer_->FlushLine()) return;
    }
}

}  // namespace

// Places the cells in the order given and inserts a column when a slot is taken. Take two columns,
// with A at left 10 and B at left 50 both starting in column 0, and C in column 1. A takes 0, B
// finds it taken and gets a new column 1, C moves to 2, and lastColumn ends at 2. Had B been at
// left 5, it would get column 0 and push A to 1. With no rows or no columns the result is empty.
std::vector<uintptr_t> PlacePlainTextCells(const std::vector<TableCell*>& cells, int32_t rows, int32_t columns,
                                           int32_t* gridColumns, int32_t* lastColumn) {
    *gridColumns = columns + int32_t(cells.size());
    *lastColumn = 0;
    std::vector<uintptr_t> grid;
    if (rows <= 0 || *gridColumns <= 0) return grid;
    const int32_t width = *gridColumns;
    grid.assign(size_t(rows) * size_t(width), 0);
    auto at = [&](int32_t r, int32_t c) -> uintptr_t& { return grid[size_t(r) * size_t(width) + size_t(c)]; };
    // The columns the cells start in, for this band only: an inserted column
    // moves the cells after it here, not in the report's cells, which every
    // later rendering of the band starts from again.
    std::vector<int32_t> first(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) first[i] = cells[i]->firstColumn;
    int32_t used = columns;
    for (size_t i = 0; i < cells.size(); ++i) {
        TableCell* cell = cells[i];
        const int32_t r = cell->firstRow;
        // The limit is the grown count of used columns, not the original one, since earlier
        // insertions may have moved this cell's start to the right.
        if (r < 0 || r >= rows || first[i] < 0 || first[i] >= used) continue;
        int32_t column = first[i];
        if (at(r, column) != 0) {
            // Left past the cells that begin further right; a new column
            // just right of where that stops.
            int32_t c = column;
            while (c >= 0 && at(r, c) != 0 && reinterpret_cast<TableCell*>(at(r, c))->left > cell->left) --c;
            const int32_t inserted = c + 1;
            // The column is inserted in all the rows, so cells that line up in different rows of
            // the band still do so afterwards.
            for (int32_t row = 0; row < rows; ++row) {
                for (int32_t k = used; k > inserted; --k) at(row, k) = at(row, k - 1);
                at(row, inserted) = 0;
            }
            ++used;
            ++*lastColumn;
            // Earlier cells are already in the grid and moved with the shift; only starting
            // columns still to be read need correcting.
            for (size_t j = i; j < cells.size(); ++j)
                if (first[j] >= inserted) ++first[j];
            column = inserted;
        }
        at(r, column) = reinterpret_cast<uintptr_t>(cell);
        if (column > *lastColumn) *lastColumn = column;
    }
    // The marker goes in only after all the cells are placed, because the search above treats a
    // nonzero slot as a TableCell pointer and dereferences it.
    for (int32_t row = 0; row < rows; ++row)
        if (at(row, 0) == 0) at(row, 0) = kGridEmptyRow;
    return grid;
}

LXASCIIRenderer::LXASCIIRenderer(LXInstance* instance, shFile* file, const char16_t* separator,
                                 const char16_t* quote, const char16_t* lineEnd, int32_t keepLineBreaks,
                                 int32_t encoding)
    : LXHTMLTableRenderer(nullptr, -1, -1, 8, 6, 1), separator_(separator), quote_(quote), lineEnd_(lineEnd),
      file_(file), keepLineBreaks_(keepLineBreaks), report_(instance), encoding_(encoding) {}

// Gives an empty range without an instance or table data, and a step of at least 1. With 7 rows
// and 3 rows per detail, the steps below the end are 0, 3 and 6.
void LXASCIIRenderer::GetRowRange(int32_t* first, int32_t* end, int32_t* step) {
    *first = 0;
    *end = report_ != nullptr && report_->tableData != nullptr ? GetRowCount(report_->tableData, bufferPrimary) : 0;
    *step = report_ != nullptr && report_->rowsPerDetail > 0 ? report_->rowsPerDetail : 1;
}

int LXASCIIRenderer::IncludesObject(GobDefinition* object) {
    return (object->kind & 0xFF) == gobLine ? 0 : LXHTMLTableRenderer::IncludesObject(object);
}

void LXASCIIRenderer::BeginDocument() {
    LXHTMLTableRenderer::BeginDocument();
    // Without a dialect writer the table part collects no cells: the grid
    // is built here all the same.
    if (Writer() == nullptr) {
        CollectObjectsAtScale();
        BuildColumns();
    }
}

void LXASCIIRenderer::RenderBand(BandDefinition* band, int32_t row, int headerCell) {
    // Plain text has no page break; the objects are not evaluated for it.
    if (row == kPageBreakRow) return;
    LXHTMLTableRenderer::RenderBand(band, row, headerCell);
}

LXTextRegion* LXASCIIRenderer::CreateRegion(BandDefinition* band) {
    return new LXASCIIRegion(report_, this, band, ColumnCount());
}

// Adds up the characters the ANSI code page cannot hold; the other encodings count nothing. Object
// and row are kept for the first loss only, so they must be set before lost_ grows.
void LXASCIIRenderer::CountLoss(std::u16string_view value, const GobDefinition* object, int32_t row) {
    if (encoding_ != shEncAnsi) return;
    const size_t lost = text16::AnsiLostCharacters(value);
    if (lost == 0) return;
    if (lost_ == 0) {
        lostObject_ = object != nullptr && object->name != nullptr ? object->name : u"";
        // rowBase_ turns an index among the rows at hand into one of the whole report: index 3
        // with a base of 247 is row 250, which LossWarning shows as 251.
        lostRow_ = row >= 0 ? row + rowBase_ : -1;
    }
    lost_ += int64_t(lost);
}

std::u16string LXASCIIRenderer::LossWarning() const {
    if (lost_ == 0) return {};
    auto number = [](int64_t n) { return text16::FromUtf8(std::to_string(n)); };
    return number(lost_) + (lost_ == 1 ? u" character" : u" characters") +
           u" that the ANSI code page cannot carry " + (lost_ == 1 ? u"was" : u"were") +
           u" written as '?'; the first in " + lostObject_ + (lostRow_ >= 0 ? u", row " + number(lostRow_ + 1) : u"");
}

// Appends a value to the current line. Unless keepLineBreaks_ is set, "a", CR LF, "b", tab, "c"
// becomes "a b c", while two LF in a row give two blanks. Reading p[1] stays in bounds because *p
// is not the terminator.
void LXASCIIRenderer::AppendValue(const char16_t* value) {
    if (value == nullptr) return;
    for (const char16_t* p = value; *p != 0; ++p) {
        const char16_t c = *p;
        if (keepLineBreaks_ || (c != u'\r' && c != u'\n' && c != u'\t')) {
            line_.push_back(c);
            continue;
        }
        // A tab, as a line break, would split the field.
        if (c == u'\t') {
            line_.push_back(u' ');
            continue;
        }
        // CR LF and LF CR are one line break: one blank.
        if ((c == u'\r' && p[1] == u'\n') || (c == u'\n' && p[1] == u'\r')) ++p;
        line_.push_back(u' ');
    }
}

bool LXASCIIRenderer::FlushLine() {
    if (lineEnd_ != nullptr) line_.append(lineEnd_);
    bool ok = true;
    // The count is compared at two bytes per UTF-16 unit whatever the encoding, so a line of 5
    // units must report 10. An empty line without a line end is not written.
    if (!line_.empty() && shFileWriteEncoded(file_, line_, encoding_) != 2 * line_.size()) {
        writeFailed_ = true;
        ok = false;
    }
    // Cleared after a failure too, so the next line does not begin with leftovers.
    line_.clear();
    return ok;
}

int32_t SaveAsPlainText(LXInstance* instance, const std::u16string& fileName, const char16_t* separator,
                        const char16_t* quote, const char16_t* lineEnd, int32_t keepLineBreaks, int32_t encoding,
                        std::u16string* warning) {
    // Cleared before the early returns, so that a failed call does not leave an old warning with
    // the caller.
    if (warning != nullptr) warning->clear();
    // An encoding the file writer does not name: UTF-8.
    if (encoding != shEncAnsi && encoding != shEncUtf16LE && encoding != shEncUtf16BE) encoding = shEncUtf8;
    if (instance == nullptr) return -1;
    // The earlier value is saved and restored on each return below, not simply cleared, since the
    // flag may already have been on.
    const bool was = instance->Flag4(kPlainTextOutputFlag);
    instance->SetFlag4(kPlainTextOutputFlag, true);
    shFile* file = shFileOpenWrite(fileName);
    if (file == nullptr) {
        instance->SetFlag4(kPlainTextOutputFlag, was);
        return -1;
    }
    bool failed = false;
    {
        LXASCIIRenderer renderer(instance, file, separator, quote, lineEnd, keepLineBreaks, encoding);
        TextRenderPass(&renderer, instance).Run(nullptr, 1);
        failed = renderer.WriteFailed();
        if (warning != nullptr) *warning = renderer.LossWarning();
    }
    // A failed write leaves the file that was there before, untouched.
    if (failed)
        shFileDiscard(file);
    else
        failed = !shFileClose(file);
    instance->SetFlag4(kPlainTextOutputFlag, was);
    return failed ? -1 : 1;
}

namespace {

// The objects whose plain text is a column's value or their own.
bool PlainTextOfItsOwn(const GobDefinition* object) {
    switch (object->kind) {
    case gobBitmap: case gobColumn: case gobEllipse: case gobLine: case gobRectangle: case gobRoundRectangle:
    case gobText: case gobButton: case gobGroupBox:
        return true;
    // A kind not listed is refused, so a new kind keeps LayoutReadsRowAtHand at false until it is
    // added above.
    default:
        return false;
    }
}

}  // namespace

// Tells whether the layout is plain enough to be written from one row at a time. Groups, several
// rows per detail, expressions, other styles or an object outside PlainTextOfItsOwn each rule it
// out. A band that is absent has no objects and passes.
bool LayoutReadsRowAtHand(LXInstance* instance) {
    if (instance == nullptr || instance->groups != nullptr || instance->rowsPerDetail > 1) return false;
    if (instance->presentationStyle != lxStyleTabular && instance->presentationStyle != lxStyleGrid) return false;
    if ((instance->stateFlags & lxStateHasExpressions) != 0) return false;
    BandDefinition* const bands[] = {instance->detailBand, instance->summaryBand, instance->footerBand,
                                     instance->backgroundBand, instance->foregroundBand};
    auto ownText = [](const BandDefinition* band) {
        for (const GobDefinition* o = band != nullptr ? band->firstGob : nullptr; o != nullptr; o = o->next)
            if (!PlainTextOfItsOwn(o)) return false;
        return true;
    };
    for (const BandDefinition* band : bands)
        if (!ownText(band)) return false;
    for (const BandDefinition* header = instance->headerBands; header != nullptr; header = header->next)
        if (!ownText(header)) return false;
    return true;
}

// Separator, quote and line end are kept as pointers, so the caller's strings must live until
// Close or Discard.
PlainTextStream::PlainTextStream(LXInstance* instance, const std::u16string& fileName, const char16_t* separator,
                                 const char16_t* quote, const char16_t* lineEnd, int32_t keepLineBreaks,
                                 int32_t encoding)
    : instance_(instance), fileName_(fileName), separator_(separator), quote_(quote), lineEnd_(lineEnd),
      keepLineBreaks_(keepLineBreaks), encoding_(encoding) {
    // An encoding the file writer does not name: UTF-8.
    if (encoding_ != shEncAnsi && encoding_ != shEncUtf16LE && encoding_ != shEncUtf16BE) encoding_ = shEncUtf8;
}

PlainTextStream::~PlainTextStream() { Discard(); }

void PlainTextStream::Discard() {
    // The steps were built on a bare pointer to the renderer, and the renderer on the file, so
    // they are released in that order.
    steps_.reset();
    renderer_.reset();
    // An open file also means the flag was changed. After Close, or an Open that failed, file_ is
    // null and this does nothing, so the destructor can call it regardless.
    if (file_ != nullptr) {
        shFileDiscard(file_);
        file_ = nullptr;
        instance_->SetFlag4(kPlainTextOutputFlag, flagWas_);
    }
}

bool PlainTextStream::Open() {
    if (instance_ == nullptr) return false;
    // Opened before the flag is touched, so a failure here leaves nothing to restore.
    file_ = shFileOpenWrite(fileName_);
    if (file_ == nullptr) return false;
    flagWas_ = instance_->Flag4(kPlainTextOutputFlag);
    instance_->SetFlag4(kPlainTextOutputFlag, true);
    renderer_ = std::make_unique<LXASCIIRenderer>(instance_, file_, separator_, quote_, lineEnd_, keepLineBreaks_,
                                                  encoding_);
    steps_ = std::make_unique<TextRenderSteps>(renderer_.get(), instance_);
    return true;
}

bool PlainTextStream::Row(int32_t row) {
    // False before Open, after Close or Discard, and once a write has failed; steps_ is tested
    // first because renderer_ is null whenever it is.
    if (steps_ == nullptr || renderer_->WriteFailed()) return false;
    // Rows before this one were let go: it is row rows_ of the report.
    renderer_->SetRowBase(rows_ - row);
    steps_->Row(row);
    ++rows_;
    return !renderer_->WriteFailed();
}

int32_t PlainTextStream::Close(int32_t last, std::u16string* warning) {
    if (warning != nullptr) warning->clear();
    if (steps_ == nullptr) return -1;
    // rows_ already counts the last row, hence the minus one: after 251 rows with last at index 3,
    // the base is again 247.
    renderer_->SetRowBase(rows_ - 1 - last);
    steps_->Finish(last, nullptr, 1);
    const bool failed = renderer_->WriteFailed();
    // Taken before the renderer that holds the counts is released.
    if (warning != nullptr) *warning = renderer_->LossWarning();
    steps_.reset();
    renderer_.reset();
    shFile* file = file_;
    // Ownership moves to the local pointer, so a later Discard neither releases the file twice nor
    // resets the flag again.
    file_ = nullptr;
    bool ok = !failed;
    if (failed)
        shFileDiscard(file);
    else
        ok = shFileClose(file);
    instance_->SetFlag4(kPlainTextOutputFlag, flagWas_);
    return ok ? 1 : -1;
}
