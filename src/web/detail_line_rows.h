// The rows that the objects of one band row show when a detail line holds
// several rows (rows across, or the label style's block of labels): a
// column shows the row of its offset in the line and is left out past the
// page's end; in the label style, each visible object other than a column
// that belongs to a label shows that label's row. The first object of each
// further row of the line starts that row.
#pragma once

#include <cstdint>
#include <vector>

struct BandDefinition;
struct GobDefinition;
struct LXInstance;

class DetailLineRows {
public:
    // labels: objects other than columns follow the labels of a label
    // style report.
    DetailLineRows(LXInstance* instance, const BandDefinition* band, int32_t row, int32_t endRow, bool labels);

    // The row the object shows, or -1 when it is past the page's end.
    // *starts is set when the object is the first of a further row.
    int32_t RowOf(GobDefinition* object, bool* starts);

private:
    LXInstance* instance_;
    int32_t row_;
    int32_t endRow_;
    int32_t across_ = 1;    // rows of the line; 1: the band row is one row
    bool labels_ = false;
    std::vector<bool> begun_;
};
