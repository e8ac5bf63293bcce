// The report, row, page and crosstab functions (report_functions.h), wired
// into the evaluators through the handlers of eval_internal.h.
#include "expression/report_functions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/buffer.h"
#include "data/code_table.h"
#include "data/current_item.h"
#include "data/item_text.h"
#include "data/nested_context.h"
#include "data/paging.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "expression/eval_internal.h"
#include "expression/expr_names.h"
#include "expression/report_state.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/column.h"
#include "platform/shr/path_policy.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/paint.h"

namespace {

// Answers the expression functions that depend on a report's state: rows, pages, row height,
// crosstab items, profile files and edit text. The evaluators at the end map opcodes to helpers,
// which reach rows through TableOf, RowCountOf and GeometryOf. Page numbers build on each other:
// ReportPageAbs starts from ReportPage, which limits itself to ReportPageCount. These three test
// the paging modes in the same order, and a change to one has to keep them in step, or page and
// count would come from different modes.
TableData* TableOf(const EvalContext& ctx) {
    if (ctx.table != nullptr) return ctx.table;
    return ctx.instance != nullptr ? ctx.instance->tableData : nullptr;
}

int32_t RowCountOf(const EvalContext& ctx) {
    TableData* table = TableOf(ctx);
    // Without a table the count is 0, so RowInBuffer rejects each row and no caller gets as far as
    // the buffer.
    return table != nullptr ? GetRowCount(table, bufferPrimary) : 0;
}

// GeometryOf and RowStatusTest rely on this test before they index rows[]; a context row can be
// negative.
bool RowInBuffer(const EvalContext& ctx, int32_t row) { return row >= 0 && row < RowCountOf(ctx); }

// The row's geometry in the report's own view; null when it has none.
RowGeometry* GeometryOf(const EvalContext& ctx, int32_t row) {
    TableData* table = TableOf(ctx);
    if (table == nullptr || !RowInBuffer(ctx, row)) return nullptr;
    return RowGeometryOf(table->primaryBuffer->rows[row], table->geometrySlot);
}

bool Printing(const LXInstance* in) { return in->Flag2(lxFlag2Printing); }
bool Previewing(const LXInstance* in) { return in->Flag2(lxFlag2PrintPreview); }
bool PrintingOrPreviewing(const LXInstance* in) { return Printing(in) || Previewing(in); }

// 7 by 3 gives (7 + 2) / 3 = 3. A divisor of 0 or less leaves a as it is instead of dividing.
int32_t DivideUp(int32_t a, int32_t b) { return b > 0 ? (a + b - 1) / b : a; }

int32_t ByPrintColumns(const LXInstance* in, int32_t pages) {
    // Several print columns share one sheet: 5 column pages in 2 columns are 3 sheets.
    if (in->printColumns > 1) pages = DivideUp(pages, in->printColumns);
    return pages < 1 ? 1 : pages;
}

bool HasResettingGroup(const LXInstance* in) {
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next)
        if (g->resetPageCount) return true;
    return false;
}

bool StartsPageCount(const EvalContext& ctx, int32_t row) {
    RowGeometry* g = GeometryOf(ctx, row);
    // A row without geometry does not start a segment, so the scans pass over it.
    return g != nullptr && (g->flags & rowGeometryStartsPageCount) != 0;
}

// The last row of the page-count segment of the context row (the row before
// the next segment starts), or -1 when no group resets the page count.
int32_t SegmentEndRow(const EvalContext& ctx) {
    int32_t count = RowCountOf(ctx);
    if (count == 0 || !HasResettingGroup(ctx.instance)) return -1;
    // A negative context row is taken as the first row. The scan starts one row further on, so
    // that the start of the row's own segment is not mistaken for the next one. With 10 rows and
    // starts at 0, 4 and 8, row 4 gives 7 and row 9 gives 9.
    int32_t row = ctx.row < 0 ? 0 : ctx.row;
    for (int32_t r = row + 1; r < count; ++r)
        if (StartsPageCount(ctx, r)) return r - 1;
    return count - 1;
}

// Block paging (web generation): rows per page, or 0 when it cannot page.
int32_t BlockRows(const LXInstance* in) {
    // The product is formed in 64 bits and then checked. 10 detail rows per page with 3 rows per
    // detail make 30 buffer rows. Callers have to test for 0 before they divide by the result.
    int64_t rows = int64_t(PagingOf(in).blockPageRows) * (in->rowsPerDetail > 1 ? in->rowsPerDetail : 1);
    return rows >= 1 && rows <= INT32_MAX ? int32_t(rows) : 0;
}

bool SummaryHasObjects(const LXInstance* in) { return in->summaryBand != nullptr && in->summaryBand->firstGob != nullptr; }

// The height of a page on screen: the layout's page height, else in a
// report window the space its rows show in, between the header and the
// footer (a page is one window of rows); 0 when the rows are not paged.
int32_t ScreenPageHeight(const LXInstance* in) {
    const int32_t laidOut = PagingOf(in).pageHeight;
    if (laidOut > 0) return laidOut;
    const BandDefinition* detail = in->detailBand;
    if (in->window == nullptr || detail == nullptr) return 0;
    const BandDefinition* footer = in->footerBand;
    // A footer without height is ignored and the client area's bottom used. With the detail
    // starting at 50 and a footer from 560 to 600 the page height is 560 - 50 = 510.
    const int32_t bottom = footer != nullptr && footer->windowBottom > footer->windowTop ? footer->windowTop
                                                                                         : in->clientHeight;
    return std::max(bottom - detail->windowTop, 0);
}

// The page a row stands on, for a page height of its own: the number the
// layout stored while it paged the rows, else by the row's y.
int32_t PageOfY(const LXInstance* in, const RowGeometry* g, int32_t y, int32_t extra) {
    // The stored number counts only while the layout has a page height. Otherwise y decides: y
    // 1050 with a height of 500 and extra 1 gives 2 + 1 = 3. Callers must have checked that
    // ScreenPageHeight is above 0, since it is the divisor here.
    if (PagingOf(in).pageHeight > 0 && g->pageNumber != 0) return g->pageNumber;
    return y / ScreenPageHeight(in) + extra;
}

int32_t ScreenPageOfRow(const EvalContext& ctx, int32_t row, bool forCount) {
    const LXPagingState& paging = PagingOf(ctx.instance);
    RowGeometry* g = GeometryOf(ctx, row);
    if (g == nullptr || ScreenPageHeight(ctx.instance) <= 0) return 1;
    int32_t y = g->y;
    // For the count, the summary's position replaces that of the last row, because the summary can
    // stand on a later page. This matters where PageOfY goes by y and not by a stored number.
    if (forCount && row == RowCountOf(ctx) - 1 && SummaryHasObjects(ctx.instance) && paging.summaryY >= 0)
        y = paging.summaryY;
    return PageOfY(ctx.instance, g, y, 1);
}

// The report whose values the across functions use: the parent of a nested
// child drawn in it.
const LXInstance* AcrossInstance(const LXInstance* in) {
    // Goes up a single level, whereas the page functions climb through ParentPageContext by
    // calling themselves.
    return in->HasNestedParent() && in->parentInstance != nullptr ? in->parentInstance : in;
}

bool InSinglePageMode(const LXInstance* in) { return PagingOf(in).singlePage; }

// A nested child printed or previewed inside its parent's pages numbers
// them as its parent does: the parent's context at the row the child is
// drawn for (up to the outermost report, a level at a time).
bool ParentPageContext(const EvalContext& ctx, EvalContext* parent) {
    LXInstance* in = ctx.instance;
    // The print and preview flags tested are the child's own. On screen a nested child therefore
    // numbers its pages by itself, and *parent stays untouched when the answer is false.
    if (!in->HasNestedParent() || in->parentInstance == nullptr || !PrintingOrPreviewing(in)) return false;
    LXInstance* p = in->parentInstance;
    *parent = EvalContext{p, p->tableData, in->nestedContext->parentRow};
    return true;
}

}  // namespace

// ---- Pages ---------------------------------------------------------------------------

int32_t ReportPageCount(const EvalContext& ctx) {
    // The modes are tested in turn and the first that applies gives the answer. Each path returns
    // at least 1, which ReportPage needs for its upper limit.
    LXInstance* in = ctx.instance;
    if (in == nullptr || InSinglePageMode(in)) return 1;
    int32_t count = RowCountOf(ctx);
    if (in->Flag4(lxFlag4WebPaging)) {
        int32_t b = BlockRows(in);
        // 95 rows in blocks of 20 make 5 pages.
        return count == 0 || b == 0 ? 1 : DivideUp(count, b);
    }
    if (EvalContext parent{}; ParentPageContext(ctx, &parent)) return ReportPageCount(parent);
    if (in->Flag4(lxFlag4XslFoOutput)) {
        // The last row's page number is the count. With no rows the index is -1, GeometryOf gives
        // null and the answer is 1.
        RowGeometry* g = GeometryOf(ctx, count - 1);
        return g != nullptr && g->pageNumber > 0 ? g->pageNumber : 1;
    }
    const LXPagingState& paging = PagingOf(in);
    const int32_t pageHeight = ScreenPageHeight(in);
    // From here on, end is the last row of the context row's segment, or -1 when pages are counted
    // over the whole report.
    int32_t end = pageHeight > 0 ? SegmentEndRow(ctx) : -1;
    if (PrintingOrPreviewing(in)) {
        int32_t pages = 1;
        if (end >= 0) {
            // A segment's printed page count comes from the callback; without a callback, or with
            // no positive answer, it is 1.
            int32_t kept = paging.segmentPageCount != nullptr ? paging.segmentPageCount(in, end) : -1;
            pages = kept > 0 ? kept : 1;
        } else {
            // printLastPage counts from 0. A value of 4 is 5 pages, which two print columns turn
            // into 3.
            pages = paging.printLastPage + 1;
        }
        return ByPrintColumns(in, pages);
    }
    if (in->Flag2(lxFlag2RowPerPage)) return count > 0 ? count : 1;
    if (count == 0 || pageHeight <= 0) return 1;
    // On screen the count is the page on which the segment's last row, or the report's last row,
    // stands.
    int32_t pages = ScreenPageOfRow(ctx, end >= 0 ? end : count - 1, true);
    return pages < 1 ? 1 : pages;
}

int32_t ReportPage(const EvalContext& ctx) {
    // Finds a page number by the mode in force and then limits it, so page() does not exceed
    // pagecount() for the same context.
    LXInstance* in = ctx.instance;
    if (in == nullptr || InSinglePageMode(in)) return 1;
    int32_t count = RowCountOf(ctx);
    if (in->Flag4(lxFlag4WebPaging)) {
        int32_t b = BlockRows(in);
        // Row index 45 in blocks of 20 is on page 45 / 20 + 1 = 3.
        return b == 0 || !RowInBuffer(ctx, ctx.row) ? 1 : ctx.row / b + 1;
    }
    if (EvalContext parent{}; ParentPageContext(ctx, &parent)) return ReportPage(parent);
    const LXPagingState& paging = PagingOf(in);
    int32_t page;
    if (PrintingOrPreviewing(in)) {
        // The print page counts from 0 and is in column pages, so it is converted to sheets just
        // as the count is.
        page = ByPrintColumns(in, paging.printPage + 1);
    } else if (in->Flag2(lxFlag2RowPerPage)) {
        page = paging.rowPageCounter + 1;
    } else if (!RowInBuffer(ctx, ctx.row) || ScreenPageHeight(in) <= 0) {
        page = 1;
    } else {
        RowGeometry* g = GeometryOf(ctx, ctx.row);
        // When the counter has reached the row count while the context is still the last row, an
        // extra of 2 puts a page found by y one further on. The limit below still applies to it.
        bool beyond = ctx.row == count - 1 && paging.rowPageCounter == count;
        page = g != nullptr ? PageOfY(in, g, g->y, beyond ? 2 : 1) : 1;
    }
    int32_t last = ReportPageCount(ctx);
    if (page > last) page = last;
    return page < 1 ? 1 : page;
}

int32_t ReportPageAbs(const EvalContext& ctx) {
    // Adds the pages ahead of the current segment to the page within it: page 2 of a segment whose
    // first page is 5 gives 2 + 5 - 1 = 6.
    LXInstance* in = ctx.instance;
    int32_t page = ReportPage(ctx);
    if (in == nullptr || InSinglePageMode(in) || in->Flag4(lxFlag4WebPaging)) return page;
    if (EvalContext parent{}; ParentPageContext(ctx, &parent)) return ReportPageAbs(parent);
    int32_t start = 0;
    // Looks back from the context row, or from the last row when the context lies beyond it, for
    // the nearest start of a segment. Row 0 is not tested, since it is the default when nothing is
    // found.
    for (int32_t r = ctx.row < RowCountOf(ctx) ? ctx.row : RowCountOf(ctx) - 1; r > 0; --r) {
        if (StartsPageCount(ctx, r)) {
            start = r;
            break;
        }
    }
    RowGeometry* g = GeometryOf(ctx, start);
    // The larger of the two stored numbers is taken. Missing geometry or a stored 0 counts as page
    // 1, so the sum below does not fall under page.
    int32_t first = g == nullptr ? 1 : g->pageNumber > g->segmentPageNumber ? g->pageNumber : g->segmentPageNumber;
    if (first == 0) first = 1;
    if (in->HasNestedParent() && Printing(in) && in->printColumns > 1) first = DivideUp(first, in->printColumns);
    return page + first - 1;
}

int32_t ReportPageCountAcross(const EvalContext& ctx) {
    LXInstance* self = ctx.instance;
    if (self == nullptr || InSinglePageMode(self) || self->Flag4(lxFlag4WebPaging)) return 1;
    const LXInstance* in = AcrossInstance(self);
    // Pages across exist only for paper. On screen the answer is 1.
    if (!Previewing(in) && !Printing(in)) return 1;
    int32_t printable = PagingOf(in).printableWidth;
    // A report with several print columns, or in label style, is counted as one page wide.
    if (printable <= 0 || in->printColumns > 1 || in->presentationStyle == lxStyleLabel) return 1;
    int32_t width = UnitsToPixelsX(in, in->reportWidth);
    // A report 1700 pixels wide on a printable width of 800 needs 3 pages.
    return width <= 0 ? 1 : DivideUp(width, printable);
}

int32_t ReportPageAcross(const EvalContext& ctx) {
    LXInstance* self = ctx.instance;
    if (self == nullptr || InSinglePageMode(self) || self->Flag4(lxFlag4WebPaging)) return 1;
    const LXInstance* in = AcrossInstance(self);
    const LXPagingState& paging = PagingOf(in);
    if (Previewing(in)) {
        // The context is rebuilt on the report chosen above, so that the count concerns the same
        // report as the scroll position. EvalContext takes a non-const instance, hence the cast.
        EvalContext parent{const_cast<LXInstance*>(in), in->tableData, ctx.row};
        // In a preview the horizontal scroll position tells the page: 1650 with a printable width
        // of 800 gives 2 + 1 = 3. With one page across, scrolling does not matter.
        if (ReportPageCountAcross(parent) > 1 && paging.printableWidth > 0)
            return paging.previewHScroll / paging.printableWidth + 1;
        return 1;
    }
    if (Printing(in)) return paging.printPageAcross + 1;
    return 1;
}

// ---- Row height ----------------------------------------------------------------------

namespace {

const char16_t* PrinterOf(const LXInstance* in) {
    // The printer currently chosen comes before the report's own. Null means that there is
    // neither, which ReportRowHeight uses to choose its conversion.
    return in->currentPrinterName != nullptr ? in->currentPrinterName : in->printerName;
}

// Pixels to report units at the printer's resolution: the printer's device
// context (else the report window's) gives it; it is stored as the report's
// device resolution and the conversion runs as printing would.
int32_t PixelsToUnitsAtPrinter(LXInstance* in, int32_t pixels) {
    HDC dc = CreateDCW(nullptr, PrinterOf(in), nullptr, nullptr);
    // Remembers where the context came from, because the two kinds are given back differently:
    // DeleteDC for one that was created, ReleaseDC for one from GetDC.
    bool created = dc != nullptr;
    if (dc == nullptr && in->window != nullptr) dc = GetDC(in->window);
    if (dc == nullptr) return PixelsToUnitsY(in, pixels);
    // The resolution stays stored in the instance after the call; only the printing flag is set
    // back.
    in->pixelsPerInchX = int16_t(GetDeviceCaps(dc, LOGPIXELSX));
    in->pixelsPerInchY = int16_t(GetDeviceCaps(dc, LOGPIXELSY));
    // PixelsToUnitsY depends on this flag. It is cleared afterwards and not restored, so the
    // function may only be called while the report is not printing, as ReportRowHeight does.
    in->SetFlag2(lxFlag2Printing, true);
    int32_t units = PixelsToUnitsY(in, pixels);
    in->SetFlag2(lxFlag2Printing, false);
    if (created)
        DeleteDC(dc);
    else
        ReleaseDC(in->window, dc);
    return units;
}

}  // namespace

bool ReportRowHeight(const EvalContext& ctx, double* out) {
    LXInstance* in = ctx.instance;
    // A false result means that there is no such row, and the evaluator turns it into null.
    if (in == nullptr || !RowInBuffer(ctx, ctx.row)) return false;
    RowGeometry* g = GeometryOf(ctx, ctx.row);
    // The sources are tried in order: a height set for the row, the fixed height of the detail
    // band, a forced zero, then the measured height. The first two are passed on as they are; only
    // the measured one needs the conversion from pixels.
    if (g != nullptr && (g->flags & rowGeometryExplicitHeight) != 0) {
        *out = g->explicitHeight;
        return true;
    }
    if (in->detailBand != nullptr && !in->detailBand->autosize) {
        *out = in->detailBand->height;
        return true;
    }
    const LXPagingState& paging = PagingOf(in);
    if (paging.zeroHeight) {
        *out = 0;
        return true;
    }
    // A row that has no geometry yet gets the general height of a detail row.
    int64_t h = g != nullptr ? g->height : RowDetailHeightPixels(in);
    // Takes the height from the view's zoom to the print zoom, whose sign is ignored. 40 pixels at
    // zoom 100 with a print zoom of 200 become 40 * 100 / 200 = 20. A zoom of 0 counts as 100.
    if (paging.printZoom != 0) {
        int64_t zoom = in->zoom != 0 ? in->zoom : 100;
        h = h * zoom / std::llabs(int64_t(paging.printZoom));
    }
    // The scaling runs in 64 bits, so the result is limited before it is narrowed.
    int32_t pixels = h > INT32_MAX ? INT32_MAX : h < INT32_MIN ? INT32_MIN : int32_t(h);
    bool printing = Printing(in);
    bool hasPrinter = PrinterOf(in) != nullptr;
    int32_t units;
    // The conversion follows the printer and not the current mode: with a printer it runs as if
    // printing, without one as if not. So the flag is switched only when the two disagree, and set
    // back at once.
    if (!printing && hasPrinter) {
        units = PixelsToUnitsAtPrinter(in, pixels);
    } else if (printing && !hasPrinter) {
        in->SetFlag2(lxFlag2Printing, false);
        units = PixelsToUnitsY(in, pixels);
        in->SetFlag2(lxFlag2Printing, true);
    } else {
        units = PixelsToUnitsY(in, pixels);
    }
    *out = units;
    return true;
}

// ---- The handlers --------------------------------------------------------------------

namespace {

// The 0-based row named by an optional 1-based row argument, else the
// context row.
int32_t RowArgument(const ExprNode* arg, const EvalContext& ctx) {
    if (arg == nullptr) return ctx.row;
    double n = EvalExprDouble(arg, ctx);
    // A null argument counts like an absent one. Argument 3 gives row 2; argument 0 gives -1,
    // which RowInBuffer rejects later, as it does the -1 for numbers too large for a row.
    if (IsNullNumber(n)) return ctx.row;
    int64_t row = TruncCount(n) - 1;
    return row < INT32_MIN || row > INT32_MAX ? -1 : int32_t(row);
}

int16_t RowStatusTest(const ExprNode* node, const EvalContext& ctx, uint16_t statusBit, bool geometry) {
    int32_t row = RowArgument(Operand(node, 0), ctx);
    if (!RowInBuffer(ctx, row)) return 0;
    // Selection is kept in the row geometry, which belongs to one view, and not in the row header.
    // The status bit is not used on this path.
    if (geometry) {
        RowGeometry* g = GeometryOf(ctx, row);
        return g != nullptr && (g->flags & rowGeometrySelected) != 0 ? 1 : 0;
    }
    return (RowHeaderOf(TableOf(ctx)->primaryBuffer->rows[row])->status & statusBit) != 0 ? 1 : 0;
}

int16_t IsExpanded(const ExprNode* node, const EvalContext& ctx) {
    int32_t row = RowArgument(Operand(node, 0), ctx);
    int32_t level = 0;
    // The level argument counts from 1 and is passed on from 0. An absent or null level therefore
    // means the same as 1.
    if (const ExprNode* l = Operand(node, 1)) {
        double v = EvalExprDouble(l, ctx);
        if (!IsNullNumber(v)) level = int32_t(TruncCount(v) > INT32_MAX ? INT32_MAX : TruncCount(v)) - 1;
    }
    if (!RowInBuffer(ctx, row)) return 0;
    bool expanded = false;
    if (!GetReportStateSource().TreeExpanded(ctx.instance, row, level, &expanded)) return 0;
    return expanded ? 1 : 0;
}

// Reports the table's current row, not the context row, so the result is the same whichever row is
// being evaluated.
double CurrentRow(const EvalContext& ctx) {
    LXInstance* in = ctx.instance;
    TableData* table = TableOf(ctx);
    if (in == nullptr || table == nullptr || table->currentRow < 0 || table->currentRow >= RowCountOf(ctx))
        return NullNumber();
    int32_t row = table->currentRow;
    // With several rows in one detail the current column adds its place in it: current row 4 and
    // rowInDetail 2 give 4 + 2 + 1 = 7.
    if (const ColumnDefinition* object = GetCurrentColumnObject(in))
        if (object->rowInDetail > 0) row += object->rowInDetail;
    return double(row) + 1;
}

// describe() calls in progress on this thread.
thread_local int describeDepth = 0;

ExprString* Describe(const ExprNode* node, const EvalContext& ctx) {
    StrArg request(Operand(node, 0), ctx);
    if (request.IsNull() || ctx.instance == nullptr) return nullptr;
    // A description can lead to an expression that calls describe() again. The limit ends such a
    // chain with null before the stack runs out.
    if (describeDepth >= kDescribeDepthLimit) return nullptr;
    // No return may come between the increment and the decrement, or the thread would keep the
    // raised depth and reach the limit too early.
    ++describeDepth;
    std::u16string text(request.View());
    std::u16string answer;
    bool answered = GetReportStateSource().Describe(ctx.instance, text.c_str(), &answer);
    --describeDepth;
    return answered ? MakeEvalString(ctx, answer) : nullptr;
}

ExprString* LookupDisplay(const ExprNode* node, const EvalContext& ctx) {
    // The operand is cast without a test, so the parser has to guarantee that it is a column
    // reference.
    auto* ref = static_cast<const ExprColumnRef*>(Operand(node, 0));
    TableData* table = TableOf(ctx);
    LXInstance* in = ctx.instance;
    if (ref == nullptr || table == nullptr || in == nullptr) return nullptr;
    // The offset of the reference is added in 64 bits, so an extreme one cannot wrap round into a
    // valid row.
    int64_t row = int64_t(ctx.row) + ref->rowOffset;
    if (row < 0 || row >= RowCountOf(ctx)) return nullptr;
    int column = ref->column;
    // Columns are numbered from 1, so slot 0 is refused.
    if (column < 1 || column >= table->slotCount) return nullptr;
    const GobDefinition* object = table->columns[column].object;
    std::u16string text;
    bool done = false;
    // The text is sought in three places in turn: the drop-down's own display text, the column's
    // code table, and the formatted item text, which is the last resort.
    if (object != nullptr && object->kind == gobColumn &&
        (static_cast<const ColumnDefinition*>(object)->editStyle & colStyleMask) == colStyleDdlx)
        done = GetReportStateSource().DropDownDisplayText(in, int32_t(row), object, &text);
    // The code table is consulted only when the table is the instance's own, because the lookup
    // goes by the instance and would otherwise read another table's column.
    if (!done) {
        // The column's code table, looked up through its data-value hash.
        const char16_t* shown = table == in->tableData && table->columns[column].values != nullptr
                                    ? CodeTableDisplayOf(in, column, GetItemRawText(in, int32_t(row), column).c_str())
                                    : nullptr;
        if (shown != nullptr) {
            text = shown;
        } else {
            text = GetItemDisplayText(in, bufferPrimary, int32_t(row), column);
        }
    }
    // An item width of 2000 allows 2000 characters, while one of 100 still allows 512.
    size_t limit = table->largestItemWidth > 512 ? size_t(table->largestItemWidth) : 512;
    if (text.size() > limit) text.resize(limit);
    return MakeEvalString(ctx, text);
}

// The profile file of a name: the host's mapping first, then the folders
// that the settings allow; empty when the file is not allowed.
std::string ProfilePath(const EvalContext& ctx, std::u16string_view name) {
    std::u16string file(name);
    if (ctx.instance != nullptr && ctx.instance->root != nullptr) {
        char16_t mapped[1024] = {};
        // The mapped name is used only when the host reports success and gives a text that is not
        // empty; otherwise the name stays as written.
        if (ctx.instance->root->ResolveFileName(file.c_str(), mapped, 1024, 0, 0) != 0 && mapped[0] != 0)
            file = mapped;
    }
    // The folder check comes after the mapping, so it applies to the name that will really be
    // opened.
    return shAllowedFilePath(shPathUse::ProfileFile, file);
}

// profilestring() and profileint(): the value read, false when any argument
// is null.
bool ProfileValue(const ExprNode* node, const EvalContext& ctx, std::u16string* value, bool* found) {
    // Two outcomes are kept apart: a false result means a null argument and makes the function
    // null, while *found false means that nothing was read and the caller's default applies.
    StrArg file(Operand(node, 0), ctx);
    StrArg section(Operand(node, 1), ctx);
    StrArg key(Operand(node, 2), ctx);
    if (file.IsNull() || section.IsNull() || key.IsNull()) return false;
    std::string path = ProfilePath(ctx, file.View());
    *found = !path.empty() && shIniFileRead(path, section.View(), key.View(), value);
    return true;
}

ExprString* ProfileString(const ExprNode* node, const EvalContext& ctx) {
    StrArg fallback(Operand(node, 3), ctx);
    // A null default makes the result null even when the key exists, and the file is then not
    // read.
    if (fallback.IsNull()) return nullptr;
    std::u16string value;
    bool found = false;
    if (!ProfileValue(node, ctx, &value, &found)) return nullptr;
    if (!found) value = fallback.View();
    // The limit of 255 characters applies to the default as well as to a value read from the file.
    if (value.size() > 255) value.resize(255);
    return MakeEvalString(ctx, value);
}

double ProfileInt(const ExprNode* node, const EvalContext& ctx) {
    double fallback = EvalExprDouble(Operand(node, 3), ctx);
    if (IsNullNumber(fallback)) return NullNumber();
    // The default is limited to the 32-bit range before it becomes a long, whose width differs
    // between platforms.
    long def = long(TruncCount(fallback) > INT32_MAX ? INT32_MAX : TruncCount(fallback) < INT32_MIN ? INT32_MIN
                                                                                                     : TruncCount(fallback));
    std::u16string value;
    bool found = false;
    if (!ProfileValue(node, ctx, &value, &found)) return NullNumber();
    return double(found ? shProfileTextToInt(value, def) : def);
}

ExprString* GetText(const EvalContext& ctx) {
    std::u16string text;
    if (ctx.instance == nullptr || !GetReportStateSource().EditText(ctx.instance, &text)) return nullptr;
    return MakeEvalString(ctx, text);
}

// ---- Crosstab functions --------------------------------------------------------------

enum class CrosstabOp { Sum, Avg, Count, Min, Max };

// The two families carry different node types, and ForCrosstabItems casts by these ranges. They
// must not overlap, and each opcode has to be in the range that fits its node.
bool IsCrosstabValueOp(int op) { return (op >= 191 && op <= 201) || (op >= 311 && op <= 314); }
bool IsCrosstabCellOp(int op) { return (op >= 228 && op <= 238) || (op >= 327 && op <= 330); }

CrosstabOp CrosstabKind(int op) {
    // Anything not listed counts as Max, so an opcode for another operation needs a case here.
    switch (op) {
    case 191: case 228: case 313: case 327: return CrosstabOp::Sum;
    case 192: case 229: case 314: case 328: return CrosstabOp::Avg;
    case 193: case 230: return CrosstabOp::Count;
    case 194: case 231: case 312: case 329: return CrosstabOp::Min;
    default: return CrosstabOp::Max;
    }
}

// These opcodes are left to the decimal evaluator. They cover sum, average, smallest and largest,
// but no count.
bool IsDecimalCrosstab(int op) { return (op >= 311 && op <= 314) || (op >= 327 && op <= 330); }

// Visits the items of the columns that take part for the context row; false
// when the row is outside the buffer.
template <typename Visit>
bool ForCrosstabItems(const ExprNode* node, const EvalContext& ctx, Visit visit) {
    int op = node->opcode;
    bool cell = IsCrosstabCellOp(op);
    int16_t offset = cell ? static_cast<const ExprCrosstabCell*>(node)->slot
                          : static_cast<const ExprCrosstabValue*>(node)->slot;
    // The node's slot is used as a row offset from the context row, added in 64 bits before the
    // range test.
    int64_t row = int64_t(ctx.row) + offset;
    if (row < 0 || row >= RowCountOf(ctx)) return false;
    TableData* table = TableOf(ctx);
    LXInstance* asked = ctx.instance;
    // When the table shares another report's data, columns are enumerated and matched through the
    // owner. The items themselves are still read through the caller's context.
    if (table->shareOwner != nullptr) asked = table->shareOwner;
    TableData* owner = table->shareOwner != nullptr && table->shareOwner->tableData != nullptr
                           ? table->shareOwner->tableData
                           : table;
    bool decimalOnly = IsDecimalCrosstab(op);
    ReportStateSource& source = GetReportStateSource();
    EvalItemSource& items = GetEvalItemSource();
    for (int c = 1; c < owner->slotCount; ++c) {
        int type = owner->columns[c].type;
        // Decimal functions take decimal columns only; the others take each of the listed numeric
        // types, decimals among them.
        bool suits = decimalOnly ? type == colTypeDecimal
                                 : type == colTypeNumber || type == colTypeDecimal || type == colTypeReal ||
                                       type == colTypeLong || type == colTypeULong;
        if (!suits) continue;
        // The cast is made for both families, but at is dereferenced only for a cell node.
        const auto* at = static_cast<const ExprCrosstabCell*>(node);
        bool member = cell ? source.CrosstabColumnMatches(asked, c, at->column, at->row, at->name)
                           : source.CrosstabColumnInGroup(asked, c, static_cast<const ExprCrosstabValue*>(node)->value);
        if (!member) continue;
        EvalItem item;
        // An item that was read has to be released once, null or not; a failed read leaves nothing
        // to release.
        if (!items.ReadItem(ctx, int32_t(row), c, false, &item)) continue;
        // The item is released right after the visit, so a visitor must copy what it wants to
        // keep. Null items are not visited and so do not enter counts or averages.
        if (!item.isNull) visit(item);
        items.ReleaseItem(ctx, &item);
    }
    return true;
}

double CrosstabNumber(const ExprNode* node, const EvalContext& ctx) {
    CrosstabOp kind = CrosstabKind(node->opcode);
    double sum = 0, best = 0;
    int64_t count = 0;
    // Decimal items are also added as decimals: a sum of decimals only is
    // the double nearest their exact sum (two-place amounts add up to a
    // two-place amount, not to one a binary rounding off).
    shDecimal exact;
    shDecimalFromInt64(&exact, 0);
    bool allDecimal = true;
    bool inRow = ForCrosstabItems(node, ctx, [&](const EvalItem& item) {
        double v = EvalItemNumber(item);
        if (IsNullNumber(v)) return;
        // The first item becomes best without a comparison, so the starting 0 cannot win over
        // values that are all negative or all positive.
        if (count == 0 || (kind == CrosstabOp::Min && v < best) || (kind == CrosstabOp::Max && v > best)) best = v;
        sum += v;
        ++count;
        shDecimal next;
        // One item of another type, or one failed addition, turns the exact sum off for good, and
        // the binary sum, which has run alongside, is used.
        if (!allDecimal || item.type != colTypeDecimal || shDecimalIsNull(item.decimal) ||
            shDecimalAdd(&next, exact, item.decimal) != shDecimalOk)
            allDecimal = false;
        else
            exact = next;
    });
    // A row outside the buffer gives null. A valid row without matching items gives 0 for sum and
    // count and null for the rest.
    if (!inRow) return NullNumber();
    // Decimals 0.10 and 0.20 give 0.3 here, where adding them as doubles gives
    // 0.30000000000000004. The average profits from it too.
    if (allDecimal && count > 0) sum = shDecimalToDouble(exact);
    switch (kind) {
    case CrosstabOp::Count: return double(count);
    case CrosstabOp::Sum: return sum;
    case CrosstabOp::Avg: return count > 0 ? sum / double(count) : NullNumber();
    default: return count > 0 ? best : NullNumber();
    }
}

void CrosstabDecimal(shDecimal* out, const ExprNode* node, const EvalContext& ctx) {
    CrosstabOp kind = CrosstabKind(node->opcode);
    shDecimal sum, best;
    shDecimalFromInt64(&sum, 0);
    shDecimalSetNull(&best);
    int64_t count = 0;
    bool failed = false;
    bool inRow = ForCrosstabItems(node, ctx, [&](const EvalItem& item) {
        if (item.type != colTypeDecimal || shDecimalIsNull(item.decimal)) return;
        const shDecimal& v = item.decimal;
        // best is null until the first item has been taken, so no comparison is made before that.
        int order = count == 0 ? 0 : shDecimalCompare(v, best);
        if (count == 0 || (kind == CrosstabOp::Min && order < 0) || (kind == CrosstabOp::Max && order > 0)) best = v;
        shDecimal next;
        // A failed addition spoils sum and average only; smallest and largest do not use the sum.
        if (shDecimalAdd(&next, sum, v) != shDecimalOk) failed = true;
        else sum = next;
        ++count;
    });
    // The result starts as null, so each case below writes it only on success.
    shDecimalSetNull(out);
    if (!inRow) return;
    switch (kind) {
    case CrosstabOp::Sum:
        if (!failed) *out = sum;
        return;
    case CrosstabOp::Avg: {
        shDecimal n;
        // The division writes directly into out, which is set to null again if it fails.
        if (count == 0 || failed || shDecimalFromInt64(&n, count) != shDecimalOk ||
            shDecimalDiv(out, sum, n) != shDecimalOk)
            shDecimalSetNull(out);
        return;
    }
    default:
        if (count > 0) *out = best;
        return;
    }
}

}  // namespace

bool EvalReportFunctionNumber(const ExprNode* node, const EvalContext& ctx, double* out) {
    int op = node->opcode;
    switch (op) {
    // For context row 4 and a value of 2 the result is 4 + 1 + 2 = 7.
    case opGetRow:  // a label copy's getrow() counts its rows on from the block's first
        *out = double(ctx.row) + 1 + static_cast<const ExprRowArgument*>(node)->value;
        return true;
    case 270: *out = CurrentRow(ctx); return true;            // currentrow()
    case 190: *out = double(RowCountOf(ctx)); return true;    // rowcount()
    case 168: *out = ReportPage(ctx); return true;            // page()
    case 169: *out = ReportPageCount(ctx); return true;       // pagecount()
    case 276: *out = ReportPageAbs(ctx); return true;         // pageabs()
    case 243: *out = ReportPageAcross(ctx); return true;      // pageacross()
    case 244: *out = ReportPageCountAcross(ctx); return true; // pagecountacross()
    case 208:                                                 // rowheight()
        if (!ReportRowHeight(ctx, out)) *out = NullNumber();
        return true;
    case 158: *out = ProfileInt(node, ctx); return true;      // profileint()
    default:
        break;
    }
    // The crosstab opcodes are tested by range after the switch. The decimal ones fall through to
    // false here and are answered by EvalReportFunctionDecimal.
    if ((IsCrosstabValueOp(op) || IsCrosstabCellOp(op)) && !IsDecimalCrosstab(op)) {
        *out = CrosstabNumber(node, ctx);
        return true;
    }
    return false;
}

bool EvalReportFunctionBool(const ExprNode* node, const EvalContext& ctx, int16_t* out) {
    switch (node->opcode) {
    case 246: *out = RowStatusTest(node, ctx, rowStatusNew, false); return true;       // isrownew()
    case 245: *out = RowStatusTest(node, ctx, rowStatusModified, false); return true;  // isrowmodified()
    case 156: *out = RowStatusTest(node, ctx, 0, true); return true;                   // isselected()
    case 338: *out = IsExpanded(node, ctx); return true;                               // isexpanded()
    default: return false;
    }
}

bool EvalReportFunctionString(const ExprNode* node, const EvalContext& ctx, ExprString** out) {
    switch (node->opcode) {
    case 181: *out = Describe(node, ctx); return true;       // describe()
    case opLookupDisplay: *out = LookupDisplay(node, ctx); return true;
    case 157: *out = ProfileString(node, ctx); return true;  // profilestring()
    case 147: *out = GetText(ctx); return true;              // gettext()
    default: return false;
    }
}

bool EvalReportFunctionDecimal(const ExprNode* node, const EvalContext& ctx, shDecimal* out) {
    if (!IsDecimalCrosstab(node->opcode)) return false;
    // A null decimal is still an answer, so true is returned whatever the calculation gave.
    CrosstabDecimal(out, node, ctx);
    return true;
}
