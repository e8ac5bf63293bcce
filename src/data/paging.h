// The paging state of a report that the page functions (page(), pagecount(),
// pageabs(), pageacross(), pagecountacross()) and the page walkers read. The
// screen layout, print preview, printing and the save-as and web outputs
// keep it; until they exist it stays at its defaults (no page height: one
// page), and tests fill it directly.
//
// Page numbers stored in rows are 1-based (0: not laid out); the counters
// below are 0-based as the layout keeps them.
#pragma once

#include <cstdint>

struct LXInstance;

struct LXPagingState {
    int32_t pageHeight;      // screen page height in pixels; 0: no paging
    int32_t summaryY;        // y the layout keeps for the summary band (pixels); < 0: none
    int32_t totalHeight;     // height of every row with its group bands and the summary (pixels)
    int32_t rowPageCounter;  // row-per-page mode: the row page being shown
    bool zeroHeight;         // rows are laid out without height (rowheight() gives 0)
    bool singlePage;         // a save-as output renders the report: every page is 1
    // The screen view is cut into pages of pageHeight as paper is: rows do
    // not straddle a page, the layout keeps the page table (rendering the
    // view page by page).
    bool screenPages;
    int32_t blockPageRows;   // block paging: rows per page of the web generation settings
    // Screen page counters (newspaper columns and preview pages).
    int32_t screenPage1;
    int32_t screenPage2;
    // Printing and print preview.
    int32_t printPage;        // page being printed or previewed, 0-based
    int32_t printLastPage;    // last page of the print job, 0-based
    int32_t printPageAcross;  // horizontal page being printed, 0-based
    int32_t newspaperColumn;  // newspaper column being painted, 1-based; 0 outside printing and preview
    int32_t previewHScroll;   // print preview's horizontal scroll position, pixels
    int32_t printableWidth;   // printable page width, pixels
    int32_t printZoom;        // print zoom value; 0: none
    int32_t printablePageHeight;  // pixels
    int32_t previewPageWidth;     // print preview page width, pixels
    int32_t pageRightOffset;      // pixels
    int32_t currentPagePosition;  // the selected page record's position value
    // The page table of a paginated report: null when the layout made none.
    struct PageRecord* pages;
    int32_t pageCount;
    // The page count of the page-count segment that ends at a row, as the
    // print layout keeps it (its first page plus its page count); null or a
    // negative answer: none kept.
    int32_t (*segmentPageCount)(LXInstance* instance, int32_t endRow);
    // A nested child printed inside its parent's pages: its rows start
    // nestedStart pixels into a page of printablePageHeight, no row
    // straddles a page, every page it continues on keeps nestedTop pixels
    // at its top (the repeated header) and each page nestedBottom at its
    // bottom (the footer); with nestedFillLast the last page is filled down
    // to the footer's place. A header or footer that would leave no room
    // for a row is not repeated (its nestedTop or nestedBottom is 0): the
    // header stands once at the object's top, the footer once below the
    // last row.
    bool nestedFramed;
    bool nestedFillLast;
    int32_t nestedFillGap;  // the parent band's gap below the object (pixels)
    int32_t nestedStart;
    int32_t nestedTop;
    int32_t nestedBottom;
    // While a paged layout measures a row: the position within the page
    // where the row starts and that page (0-based), for the nested children
    // measured with it.
    bool measuringRow;
    int32_t measureRowPos;
    int32_t measureRowPage;
    // A group header or trailer or the summary band measured where it
    // starts (the measure position is the band's) rather than a detail
    // row; null: a detail row.
    const struct BandDefinition* measureBand;
    // The last layout left rows of no height at the top of the first page
    // without their geometry: a record made for one of them (its owner's
    // view) stands there, on page 1, as that layout would have set it.
    bool zeroRowsOnFirstPage;
};

// One page of the page table: its first and last rows, the pages it spans
// (more than 1 when a row taller than a page overflows it), its top y
// (pixels, unscaled), its index, the pages before it since the last page
// count reset and in all, whether a group that resets the page count starts
// it and whether a page break opened it.
struct PageRecord {
    int32_t firstRow;
    int32_t lastRow;
    int32_t span;
    int32_t printY;
    int32_t position;
    int32_t pagesSinceReset;
    int32_t pagesBefore;
    int16_t reset;
    int16_t pageBreak;
};

// The rows of a layout page (0-based) from the page table: the entry that
// holds it (the last one starting at or before it). False, with -1 for
// both, when the table has no such page.
bool PageTableRows(const LXPagingState& paging, int32_t layoutPage, int32_t* first, int32_t* last);
// Print preview: the factor from printer pixels to preview pixels (the
// screen's over the printer's vertical resolution, times the preview
// zoom), as the row layout scales rows.
float PreviewRowScale(const LXInstance* instance);
// Print preview: the rows of a layout page (a newspaper column's) become
// the visible rows, and the row area starts at the page's top (preview
// pixels). False when the report does not preview or has no page table.
bool ShowPreviewLayoutPage(LXInstance* instance, int32_t layoutPage);
// Print preview: the previewed page's (its first column's) rows shown, the
// page counters kept in layout pages. False when the report does not
// preview or has no page table.
bool ShowPreviewPageRows(LXInstance* instance);

// The report's paging state, made (zeroed, summaryY -1) on first use in the
// report's pool; null only when memory is short.
LXPagingState* EnsurePagingState(LXInstance* instance);
// The state when the report has one, else a shared all-defaults record.
const LXPagingState& PagingOf(const LXInstance* instance);
