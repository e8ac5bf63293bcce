// The report's Describe lists of its bands and of its objects' names.
#include "definition/report_lists.h"

#include <string>

#include "data/buffer.h"
#include "data/item_store.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/object_names.h"
#include "definition/syntax_context.h"
#include "expression/expr_names.h"
#include "core/instance.h"
#include "objects/gob.h"
#include "platform/shr/text16.h"

namespace {

// The digits from std::to_string are ASCII, so each can be widened on its own.
void AppendNumber(std::u16string& out, long long n) {
    for (char c : std::to_string(n)) out.push_back(char16_t(c));
}

// Names the objects of a band's list (an unnamed one gets a new unique name
// first) into out, each followed by a TAB. skipCrosstabs leaves out the
// crosstab objects.
void CollectObjects(SyntaxContext* ctx, const BandDefinition* band, bool skipCrosstabs, std::u16string& out) {
    // A null band adds nothing, so callers pass optional bands without a check.
    for (GobDefinition* g = band != nullptr ? band->firstGob : nullptr; g != nullptr; g = g->next) {
        if (skipCrosstabs && g->kind == gobCrosstab) {
            continue;
        }
        // The call is expected to set g->name. The test below repeats the check because an object
        // still without a name is left out of the list.
        if (g->name == nullptr) {
            MakeDefaultName(ctx, g);
        }
        if (g->name != nullptr) {
            out += g->name;
            out += u'\t';
        }
    }
}

}  // namespace

// The parts before "detail" end with a TAB and those after "footer" begin with one, so the pieces
// join without a separator to strip at the end.
int DescribeBandList(SyntaxContext* ctx) {
    const LXInstance* in = ctx->instance;
    std::u16string out;
    if (in->backgroundBand != nullptr) {
        out += u"background\t";
    }
    // Numbers appear from two header bands on: bands with headerNumber 0 and 1 give "header[1]"
    // and "header[2]". One header band, or none, gives plain "header".
    if (in->headerBands != nullptr && in->headerBands->next != nullptr) {
        for (const BandDefinition* b = in->headerBands; b != nullptr; b = b->next) {
            out += u"header[";
            AppendNumber(out, b->headerNumber + 1);
            out += u"]\t";
        }
    } else {
        out += u"header\t";
    }
    // These three are listed without looking at the instance.
    out += u"detail\tsummary\tfooter";
    // A group's number is its place in the list, counted from 1. Two groups add header.1,
    // trailer.1, header.2, trailer.2; in a tree report "tree.level." replaces "header." while the
    // trailers keep their name.
    int n = 1;
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next, ++n) {
        out += in->tree != nullptr ? u"\ttree.level." : u"\theader.";
        AppendNumber(out, n);
        out += u"\ttrailer.";
        AppendNumber(out, n);
    }
    if (in->foregroundBand != nullptr) {
        out += u"\tforeground";
    }
    DescribeText(ctx, out.c_str());
    return 0;
}

int DescribeObjectList(SyntaxContext* ctx, bool visualOnly) {
    LXInstance* in = ctx->instance;
    std::u16string out;
    // The rich-text style lists its input fields first, once those exist.
    TableData* table = in->tableData;
    // Columns have no visual side of their own, so visualOnly skips this block, including the
    // naming of unnamed columns.
    if (!visualOnly && table != nullptr) {
        bool named = false;
        // Columns start at slot 1, here as in DescribeDataText.
        for (int i = 1; i < table->slotCount; ++i) {
            ColumnDesc& column = table->columns[i];
            if ((column.flags & colFlagDeleted) != 0) {
                continue;
            }
            if (column.name == nullptr) {
                column.name = MakeDefaultName(ctx, nullptr);
                // Remembers that some column got a name, so that the expression name table is
                // rebuilt once after the loop and not for each column.
                named = named || column.name != nullptr;
            }
            if (column.name == nullptr) {
                continue;
            }
            // A column object of the same name is listed with the objects.
            const GobDefinition* object = column.object;
            // Without this test a column and its object sharing a name would both be listed. The
            // comparison ignores case.
            if (object != nullptr && object->name != nullptr && text16::EqualNoCase(object->name, column.name)) {
                continue;
            }
            out += column.name;
            out += u'\t';
        }
        if (named) {
            BuildExprNameTable(in);
        }
    }
    CollectObjects(ctx, in->backgroundBand, false, out);
    for (const BandDefinition* b = in->headerBands; b != nullptr; b = b->next) {
        CollectObjects(ctx, b, false, out);
    }
    CollectObjects(ctx, in->detailBand, false, out);
    CollectObjects(ctx, in->footerBand, false, out);
    CollectObjects(ctx, in->summaryBand, false, out);
    for (const GroupDefinition* g = in->groups; g != nullptr; g = g->next) {
        CollectObjects(ctx, g->header, false, out);
        CollectObjects(ctx, g->trailer, false, out);
    }
    CollectObjects(ctx, in->foregroundBand, true, out);
    // Drops the last TAB. The test is needed because pop_back on an empty string is undefined.
    if (!out.empty()) {
        out.pop_back();
    }
    DescribeText(ctx, out.c_str());
    return 0;
}

// A report without table data has 0 rows here and answers an empty text, with success.
int DescribeDataText(SyntaxContext* ctx) {
    LXInstance* in = ctx->instance;
    const TableData* table = in->tableData;
    std::u16string out;
    int32_t rows = table != nullptr ? GetRowCount(table, bufferPrimary) : 0;
    for (int32_t row = 0; row < rows; ++row) {
        if (row > 0) {
            out += u"\r\n";
        }
        // Tracks the first column actually written, not slot 1: when slot 1 is a blob or deleted,
        // the row must not begin with a TAB.
        bool first = true;
        for (int c = 1; c < table->slotCount; ++c) {
            const ColumnDesc& column = table->columns[c];
            if (column.type == itemBlob || (column.flags & colFlagDeleted) != 0) {
                continue;
            }
            if (!first) {
                out += u'\t';
            }
            first = false;
            out += GetItemDisplayText(in, bufferPrimary, row, c);
        }
    }
    DescribeText(ctx, out.c_str());
    return 0;
}
