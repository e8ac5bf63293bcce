// The graph and OLE styles of generated reports: one graph or OLE object
// in the background band over a detail band of height 0.
#include "styles/gen_column_parts.h"
#include "styles/gen_fonts.h"
#include "styles/gen_layouts.h"
#include "styles/gen_table.h"

namespace {

struct DispAttr {
    // Written before each attribute name with a dot between, so "legend.dispattr" yields names
    // such as legend.dispattr.format.
    const char16_t* group;
    const char16_t* backColor;
    const char16_t* alignment;
    const char16_t* escapement;
    const char16_t* weight;
    const char16_t* format;
};

// Writes one attribute as name='value'. The leading blank parts it from whatever was written
// before, so calls can follow each other without a separator.
void Value(SyntaxGenContext& ctx, const char16_t* name, std::u16string_view value) {
    ctx.Append(u" ");
    ctx.Append(name);
    ctx.Append(u"='");
    ctx.Append(value);
    ctx.Append(u"'");
}

// As Value, for a dotted name: prefix "title.dispattr", name "alignment" and value "2" give
// title.dispattr.alignment='2' after a blank.
void Prefixed(SyntaxGenContext& ctx, std::u16string_view prefix, const char16_t* name, std::u16string_view value) {
    ctx.Append(u" ");
    ctx.Append(prefix);
    ctx.Append(u".");
    ctx.Append(name);
    ctx.Append(u"='");
    ctx.Append(value);
    ctx.Append(u"'");
}

// Writes the sixteen display attributes of one text group in a fixed order. Only back color,
// alignment, escapement, weight and format come from the table row; a setting that should differ
// between groups needs a new field in DispAttr and a value in each row.
void WriteDispAttr(SyntaxGenContext& ctx, const DispAttr& d) {
    std::u16string p = d.group;
    Prefixed(ctx, p, u"backcolor", d.backColor);
    Prefixed(ctx, p, u"alignment", d.alignment);
    Prefixed(ctx, p, u"autosize", u"1");
    Prefixed(ctx, p, u"font.charset", u"0");
    Prefixed(ctx, p, u"font.escapement", d.escapement);
    Prefixed(ctx, p, u"font.face", u"Tahoma");
    Prefixed(ctx, p, u"font.family", u"2");
    Prefixed(ctx, p, u"font.height", u"1");
    Prefixed(ctx, p, u"font.italic", u"0");
    Prefixed(ctx, p, u"font.orientation", u"0");
    Prefixed(ctx, p, u"font.pitch", u"2");
    Prefixed(ctx, p, u"font.strikethrough", u"0");
    Prefixed(ctx, p, u"font.underline", u"0");
    Prefixed(ctx, p, u"font.weight", d.weight);
    Prefixed(ctx, p, u"format", d.format);
    Prefixed(ctx, p, u"textcolor", u"0");
}

// An axis: its attributes in order; the values axis has no maximum and
// minimum value.
void WriteAxis(SyntaxGenContext& ctx, std::u16string_view axis, const char16_t* const values[19],
               const std::u16string& label) {
    // The names run parallel to the value arrays of WriteGraphElement: slot i here names slot i
    // there. A name added or moved must be added or moved in all three arrays too, and the size 19
    // adjusted throughout.
    static const char16_t* const kNames[19] = {
        u"autoscale", u"droplines", u"frame", u"label", u"majordivisions", u"majorgridline", u"majortic",
        u"maximumvalue", u"minimumvalue", u"minordivisions", u"minorgridline", u"minortic", u"originline",
        u"primaryline", u"roundto", u"scaletype", u"scalevalue", u"secondaryline", u"shadebackedge"};
    for (int i = 0; i < 19; ++i) {
        // Null leaves the attribute out, while an empty string would still be written as ''.
        if (values[i] == nullptr) continue;
        // Slot 3 is the label, whose text is loaded at run time and so can't stand in the static
        // arrays. Their slot 3 must still be non-null, or the test above would drop the label.
        Prefixed(ctx, axis, kNames[i], i == 3 ? std::u16string_view(label) : std::u16string_view(values[i]));
    }
}

}  // namespace

// Writes a whole detail band and then one complete ole element, so it can follow the table element
// directly.
void WriteOleElement(SyntaxGenContext& ctx) {
    ctx.Append(u"\r\ndetail(height=");
    ctx.Number(GenPixelsToUnitsY(ctx, 0));
    ctx.Append(u")ole(band=background x='1' y='1' height='1' width='1' sizetodisplay=1)");
}

// Writes the graph as one long element: the fixed settings, the title, the legend, then series,
// category and values, each followed by its text groups. The parenthesis opened after "graph"
// stays open through all the helper calls and is closed by the last Append.
void WriteGraphElement(SyntaxGenContext& ctx) {
    // The title text is used once, while the second text becomes the label of all three axes.
    std::u16string title = GenStringText(276, u"Title"), none = GenStringText(277, u"(None)");
    ctx.Append(u"\r\ndetail(height=");
    ctx.Number(GenPixelsToUnitsY(ctx, 0));
    ctx.Append(u")graph(band=background x='1' y='1' height='1' width='1' graphtype='7' perspective='2' "
               u"rotation='-20' color='0' backcolor='16777215' shadecolor='8355711' range= 0 border='3' "
               u"overlappercent='0' spacing='100' plotnulldata='0' elevation='20' depth='100' name=gr_1  "
               u"resizeable=0 moveable=0 sizetodisplay=1 ");
    // Both are written empty, so the generated graph is not yet tied to a column of the result.
    ctx.Append(u" category='' values=''");
    Value(ctx, u"title", title);
    // The rows are picked by index below, so their order matters: 0 is the title, 1 the legend,
    // and then come pairs for series (2, 3), category (4, 5) and values (6, 7), the axis text
    // first and its label text second.
    static const DispAttr kAttrs[8] = {
        {u"title.dispattr", u"553648127", u"2", u"0", u"700", u"[general]"},
        {u"legend.dispattr", u"536870912", u"0", u"0", u"400", u"[general]"},
        {u"series.dispattr", u"536870912", u"0", u"0", u"400", u"[general]"},
        {u"series.labeldispattr", u"553648127", u"2", u"0", u"400", u"[general]"},
        {u"category.dispattr", u"556870912", u"2", u"0", u"400", u"[general]"},
        {u"category.labeldispattr", u"556870912", u"2", u"0", u"400", u"[general]"},
        {u"values.dispattr", u"556870912", u"1", u"0", u"400", u"[General]"},
        {u"values.labeldispattr", u"553648127", u"2", u"900", u"400", u"[general]"},
    };
    static const char16_t* const kSeries[19] = {u"1", u"0", u"1", u"", u"0", u"0", u"3", u"0", u"0", u"0",
                                                u"0", u"1", u"1", u"1", u"0", u"1", u"1", u"0", u"0"};
    static const char16_t* const kCategory[19] = {u"1", u"0", u"1", u"", u"0", u"0", u"3", u"5", u"0", u"0",
                                                  u"0", u"1", u"0", u"1", u"0", u"1", u"1", u"0", u"1"};
    // The nulls in slots 7 and 8 make WriteAxis skip maximumvalue and minimumvalue.
    static const char16_t* const kValues[19] = {u"1", u"0", u"1", u"", u"0", u"0", u"3", nullptr, nullptr, u"0",
                                                u"0", u"1", u"1", u"1", u"0", u"1", u"1", u"0", u"0"};
    WriteDispAttr(ctx, kAttrs[0]);
    ctx.Append(u" legend='4'");
    WriteDispAttr(ctx, kAttrs[1]);
    WriteAxis(ctx, u"series", kSeries, none);
    WriteDispAttr(ctx, kAttrs[2]);
    WriteDispAttr(ctx, kAttrs[3]);
    WriteAxis(ctx, u"category", kCategory, none);
    WriteDispAttr(ctx, kAttrs[4]);
    WriteDispAttr(ctx, kAttrs[5]);
    WriteAxis(ctx, u"values", kValues, none);
    WriteDispAttr(ctx, kAttrs[6]);
    WriteDispAttr(ctx, kAttrs[7]);
    ctx.Append(u" )");
}

// The graph follows only a table element that was written successfully; on false no graph text has
// been added. The other three entry points below keep the same rule.
bool WriteGraphFromSQL(SyntaxGenContext& ctx) {
    if (!WriteTableFromSQL(ctx)) return false;
    WriteGraphElement(ctx);
    return true;
}

bool WriteGraphFromDesc(SyntaxGenContext& ctx) {
    if (!WriteTableFromDesc(ctx)) return false;
    WriteGraphElement(ctx);
    return true;
}

bool WriteOleFromSQL(SyntaxGenContext& ctx) {
    if (!WriteTableFromSQL(ctx)) return false;
    WriteOleElement(ctx);
    return true;
}

bool WriteOleFromDesc(SyntaxGenContext& ctx) {
    if (!WriteTableFromDesc(ctx)) return false;
    WriteOleElement(ctx);
    return true;
}
