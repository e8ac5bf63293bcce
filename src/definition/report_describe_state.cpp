// The report's Describe answers that read its run-time state: scroll
// positions, visible rows, pool figures, help texts, state bits and the
// rich-text settings.
#include "definition/report_describe_state.h"

#include <string>

#include "definition/selection_list.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/data_element.h"
#include "definition/lorvantine.h"
#include "definition/report_attrs.h"
#include "definition/report_lists.h"
#include "definition/richtext_settings.h"
#include "definition/syntax_context.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "core/units.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"

namespace {

// Rich-text attributes: only the rich-text style answers. Without the
// rich-text window the stored settings are the current ones.
int DescribeRichText(const LXInstance* in, SyntaxContext* ctx, int32_t id) {
    // The settings are read straight from the instance. A null pointer gives 1, not answerable,
    // the same as another presentation style or the initial file.
    const RichTextSettings* rt = in->richText;
    if (in->presentationStyle != lxStyleRichText || rt == nullptr || id == raRtInitialFile) {
        return 1;
    }
    if (id == raRtBackColor) {
        DescribeLong(ctx, rt->backColor);
    } else if (id == raRtInputFieldBackColor) {
        DescribeLong(ctx, rt->inputFieldBackColor);
    } else {
        // An id without an option bit yields 0 here and answers "no" instead of failing, so a
        // recognised option without storage still reads back.
        uint32_t bit = RichTextOptionBit(id);
        DescribeYesNo(ctx, bit != 0 && (rt->options & bit) != 0);
    }
    return 0;
}

// The first or last visible row counted from 1, at most the row count.
int DescribeVisibleRow(const LXInstance* in, SyntaxContext* ctx, bool first) {
    if (in->presentationStyle == lxStyleRichText) {
        return RichTextPageRow(in, ctx, first);
    }
    const TableData* data = in->tableData;
    if (data == nullptr) {
        return 1;
    }
    // The stored rows count from 0. Adding 1LL does the sum as long long, so the largest row index
    // cannot overflow.
    long long row = (first ? data->firstVisibleRow : data->lastVisibleRow) + 1LL;
    long long count = GetRowCount(data, bufferPrimary);
    // The cap matters when the stored rows lag behind the buffer: with lastVisibleRow 9 and 8 rows
    // left, the sum is 10 and the answer is 8. An empty buffer answers 0.
    DescribeLong(ctx, row < count ? row : count);
    return 0;
}

// Names the page sizes that ModifySpecial sets for the same attribute: 0x7FFF reads "medium",
// 0xFFFF reads "large", and any other size reads "default".
const char16_t* PageSizeName(uint32_t size) {
    return size == 0x7FFF ? u"medium" : size == 0xFFFF ? u"large" : u"default";
}

}  // namespace

int RichTextPageRow(const LXInstance*, SyntaxContext*, bool) {
    return 1;  // asks the rich-text window (message 3096) once that window exists
}

const char16_t* PrinterNameForDescribe(LXInstance*) {
    return nullptr;  // the current printer's name once printer device contexts exist
}

// Two id ranges are tested first, the rich-text attributes and the help type ids; the remaining
// ids go through the switch. Cases that hand over to a list function return that function's own 0
// or 1. An id that no branch knows gives 1.
int DescribeReportState(LXLorvantine* root, SyntaxContext* ctx, int32_t id) {
    LXInstance* in = root->instance;
    // The range test relies on the rich-text ids being consecutive between these two.
    // IsRichTextFlag in the Modify code rests on the same order.
    if (id >= raRtHeaderFooter && id <= raRtStatusBar) {
        return DescribeRichText(in, ctx, id);
    }
    if (id >= raHelpTypeId && id <= raHelpTypeIdSetSortExpr) {
        // The id's distance from raHelpTypeId is the array index, so the ids of this range and the
        // entries of helpTypeIds must stay in step. A null entry counts as answered, with an empty
        // text.
        const char16_t* text = in->helpTypeIds[id - raHelpTypeId];
        DescribeText(ctx, text != nullptr ? text : u"");
        return 0;
    }
    // Scroll positions are kept in pixels and answered in report units, the reverse of the
    // conversion that ModifyScrolling makes. Horizontal values need the X conversion and vertical
    // ones the Y conversion.
    switch (id) {
    case raHorizontalScrollPosition:
        DescribeLong(ctx, PixelsToUnitsX(in, in->hScrollPosition));
        return 0;
    case raHorizontalScrollPosition2:
        DescribeLong(ctx, PixelsToUnitsX(in, in->hScrollPosition2));
        return 0;
    case raHorizontalScrollSplit:
        DescribeLong(ctx, PixelsToUnitsX(in, in->hSplitPosition));
        return 0;
    case raVerticalScrollPosition:
        DescribeLong(ctx, PixelsToUnitsY(in, in->vScrollPosition));
        return 0;
    case raSelected: DescribeText(ctx, GetSelectionListText(in).c_str()); return 0;
    case raSelectedData: DescribeText(ctx, CopySelectionText(in).c_str()); return 0;
    case raData: return DescribeDataText(ctx);
    case raDataXml: {
        // The export's text; nothing when the export fails.
        std::u16string text;
        if (!Services().generateXmlText(in, &text)) text.clear();
        DescribeText(ctx, text.c_str());
        return 0;
    }
    case raDataXmlSchema:
    case raDataXmlDtd:
    case raDataXslFo: {
        // The export service tells the formats apart by this number: 1 for the schema, 2 for the
        // DTD, 3 for XSL-FO.
        const int kind = id == raDataXmlSchema ? 1 : id == raDataXmlDtd ? 2 : 3;
        std::u16string text;
        // Clearing drops whatever a failed export may have written, so the answer is an empty text
        // and not a part of one. The attribute still counts as answered.
        if (!Services().generateExportText(in, kind, &text)) text.clear();
        DescribeText(ctx, text.c_str());
        return 0;
    }
    case raSyntaxData: return WriteDataSyntax(ctx);
    // Not a pure read: DescribeObjectList gives names to unnamed columns and objects, and may
    // rebuild the expression name table on the way.
    case raObjects: return DescribeObjectList(ctx, false);
    case raVisualObjects: return DescribeObjectList(ctx, true);
    case raBands: return DescribeBandList(ctx);
    case raFirstRowOnPage: return DescribeVisibleRow(in, ctx, true);
    case raLastRowOnPage: return DescribeVisibleRow(in, ctx, false);
    case raReplaceTabWithSpace: DescribeYesNo(ctx, in->Flag4(lxFlag4TabsToSpaces)); return 0;
    case raShowBackColorOnXp: DescribeYesNo(ctx, in->Flag4(lxFlag4ThemedBackground)); return 0;
    case raNested: DescribeYesNo(ctx, in->Flag3(lxFlag3NestedReport)); return 0;
    case raCrosstabColumns:
    case raCrosstabRows:
    case raCrosstabValues:
    case raCrosstabSourceNames: {
        CrosstabDefinition* crosstab = FindCrosstabObject(in);
        // All four crosstab attributes are unanswerable in a report without a crosstab object.
        if (crosstab == nullptr) return 1;
        if (id == raCrosstabSourceNames) {
            DescribeText(ctx, crosstab->sourceNames != nullptr ? crosstab->sourceNames : u"");
        } else {
            // These three are attribute values and go through DescribeValue, while the source
            // names above are plain text that may be null.
            DescribeValue(ctx, id == raCrosstabColumns ? crosstab->columns
                               : id == raCrosstabRows  ? crosstab->rows
                                                       : crosstab->values);
        }
        return 0;
    }
    case raQuerySort:
        // Three answers are possible: "name" when sorting is on and goes by name, otherwise yes or
        // no from querySort alone. A by-name setting has no say while sorting is off.
        if (in->querySort != 0 && in->querySortByName != 0) {
            DescribeText(ctx, u"name");
        } else {
            DescribeYesNo(ctx, in->querySort != 0);
        }
        return 0;
    case raCrosstabStaticMode:
        // Answered by a report that works over a crosstab's source instance.
        if (in->crosstabSource == nullptr) {
            return 1;
        }
        DescribeYesNo(ctx, in->Flag3(lxFlag3CrosstabStatic));
        return 0;
    case raStorage: {
        shPoolStats stats = shPoolGetStats(in->pool);
        DescribeLong(ctx, static_cast<long long>(stats.totalBytes));
        return 0;
    }
    case raStorageFull: {
        shPoolStats stats = shPoolGetStats(in->pool);
        // Builds one line of labelled figures, for example "Total:4096,Count:1,Alloc:12,Free:3".
        std::u16string text = u"Total:";
        auto add = [&text](size_t n) {
            // std::to_string gives plain ASCII digits, so widening them one by one yields valid
            // UTF-16.
            for (char c : std::to_string(n)) text.push_back(char16_t(c));
        };
        add(stats.totalBytes);
        text += u",Count:";
        add(stats.blocks);
        text += u",Alloc:";
        add(stats.allocations);
        text += u",Free:";
        add(stats.frees);
        DescribeText(ctx, text.c_str());
        return 0;
    }
    case raStoragePageSize: DescribeText(ctx, PageSizeName(shPoolGetPageSize(in->pool))); return 0;
    case raPrintPrinterName:
    case raPrinter: {
        const char16_t* name = PrinterNameForDescribe(in);
        // A null name is answered with "?" and success, not as a failure.
        DescribeText(ctx, name != nullptr ? name : u"?");
        return 0;
    }
    default: return 1;
    }
}
