// LXHTMLGridRenderer: the layout of grid, crosstab and grid-tree reports.
// Every band row is one table row with one outer cell per grid column (a
// crosstab header cell may span several), and each outer cell holds a small
// table of that grid column's objects laid out by the table grid. The
// footer gets a table of its own. When the page is not written as HTML 4.0
// or the grid columns do not line up, it writes the plain table layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "web/html_table_renderer.h"

class LXHTMLGridRenderer : public LXHTMLTableRenderer {
public:
    explicit LXHTMLGridRenderer(LXHTMLGenArgs* settings);

    int IncludesObject(GobDefinition* object) override;
    void BeginDocument() override;
    LXTextRegion* CreateRegion(BandDefinition* band) override;

    // Whether the grid layout is written (decided by BeginDocument).
    bool Enhanced() const { return enhanced_; }
    // First and end table-grid column that the objects of a grid column
    // cover; -1, -1 when none.
    struct Span {
        int32_t first = -1;
        int32_t end = -1;
    };
    Span HeaderSpan(int index) const;
    int LastGridIndex() const;
    // The report's grid lines in the mode the page is made for.
    bool GridLinesShown() const;
    // The text a grid cell gives the object: a non-breaking blank stands
    // for an empty value where the cell would otherwise collapse.
    std::u16string ShownText(GobDefinition* object, const CellStyle& style, const std::u16string& text) const;

private:
    bool Misaligned() const;
    void BuildHeaderSpans();

    bool enhanced_ = true;
    std::vector<Span> spans_;
};
