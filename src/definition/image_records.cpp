// The stored form of the report's definition records in the definition
// image: the instance record (block 1), bands, groups, sort and aggregate
// lists, html links, font records and the table record with its columns,
// arguments, update methods and inline rows. Run-time fields are written as
// 0 and come back cleared or at their starting values.
//
// Instance record, 1004 bytes (indexes are 32-bit block indexes):
//   28 table  32 header bands  36 footer  40 detail  44 summary  48 background
//   52 foreground (bands)  56 groups  60 group count (32)  100 colour (32)
//   104 units  106 processing  108 grid colour (32)  112 named objects (32)
//   148-158 character width, height and the four pixels-per-inch values
//   164 group header height (32)  204 timer interval (32)
//   308 page aggregates  316 object aggregates (expression lists)
//   336 report width (32)  372 sparse text  400 document name  404 printer
//   408 print file  412 page range  416-432 margins left, right, top, bottom
//   and column width (32)  436-454 orientation, paper size, paper source,
//   copies, quality, colour mode, duplex, scale, columns, range include
//   460 help file  464 message title  480 first flag word  492 label name
//   496-516 label width, height, rows, row spacing, columns, column spacing,
//   top-down, sheet, shape, ellipse height, ellipse width  520 rows per
//   detail (32)  524 pointer value  528 zoom  554 preview zoom  556 next
//   object number  566 grid lines  588-620 the nine help type ids (texts)
//   632 help command  634 font bias  636 row resize  638 crosstab dynamic
//   684 font option  744 rich-text settings  832-864 htmltable, htmlgen,
//   xhtmlgen, cssgen, xmlgen, xsltgen, jsgen  868 export templates
//   872 import templates  876 import trace file  880-892 second, third and
//   fourth flag words and the state word  896 picture option (32)
//   908 print.preview  910 htmllx  914 syntax.modified  916 and 920 custom
//   page width and length (32)  980 tree definition.
// 16-bit fields unless marked (32).
#include <cstdint>
#include <cstring>

#include "data/table_data.h"
#include "definition/screen_metrics.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/html_link.h"
#include "definition/image_records.h"
#include "expression/attr_expr.h"
#include "expression/expr_aggregates.h"
#include "expression/expr_compiler.h"
#include "core/instance.h"
#include "objects/gob_groups.h"

namespace {

// A 16-bit field kept in 32 bits.
void Short32(ImageFields& f, uint32_t offset, int16_t& v) {
    int32_t wide = v;
    f.I32(offset, wide);
    if (f.Reading()) {
        if (wide < INT16_MIN || wide > INT16_MAX) {
            f.Refuse();
        }
        v = int16_t(wide);
    }
}

// One text per 4-byte entry.
void TextSlot(ImageFields& f, char16_t*& text) { f.Text(0, text); }
const ImageRecordKind kTextSlotKind = FixedImageKind<char16_t*, TextSlot>("text entry", 4);
void ValueSlot(ImageFields& f, AttrExpr*& value) { f.Value(0, value); }
const ImageRecordKind kValueSlotKind = FixedImageKind<AttrExpr*, ValueSlot>("value entry", 4);
void ColumnSlot(ImageFields& f, uint16_t& column) {
    f.U16(0, column);
    f.CheckLater(ImageFields::Check::ColumnNumber, &column);
}
const ImageRecordKind kColumnSlotKind = FixedImageKind<uint16_t, ColumnSlot>("column number", 2);

// Sort (pair) list: 16-bit count, then per entry the key and a 32-bit
// direction.
const ImageRecordKind kSortListKind{
    "sort list", 4, 0,
    [](ImageFields& f, void* r) {
        auto* list = static_cast<ExprSortList*>(r);
        f.U16(0, list->count);
        for (uint16_t i = 0; i < list->count; ++i) {
            ExprSortEntry& e = ExprSortEntries(list)[i];
            f.Value(4 + 8u * i, e.key);
            uint32_t direction = e.direction;
            f.U32(8 + 8u * i, direction);
            if (f.Reading() && direction > 1) {
                f.Refuse();
            }
            e.direction = uint8_t(direction);
        }
    },
    0, 8, [](uint32_t n) { return sizeof(ExprSortList) + n * sizeof(ExprSortEntry); },
    [](const void* r) { return 4 + 8u * static_cast<const ExprSortList*>(r)->count; }};

// Expression list (aggregates): 16-bit count, the 16-bit cumulative mark,
// then the nodes.
const ImageRecordKind kAggregateListKind{
    "expression list", 4, 0,
    [](ImageFields& f, void* r) {
        auto* list = static_cast<AggregateList*>(r);
        f.U16(0, list->count);
        f.U16(2, list->cumulative);
        for (uint16_t i = 0; i < list->count; ++i) {
            f.Node(4 + 4u * i, AggregateListNodes(list)[i]);
        }
    },
    0, 4, [](uint32_t n) { return sizeof(AggregateList) + n * sizeof(ExprNode*); },
    [](const void* r) { return 4 + 4u * static_cast<const AggregateList*>(r)->count; }};

// HtmlLink, 16 + 8 n: link, target, argument text, count, then the pairs of
// argument name and value.
void HtmlArgument(ImageFields& f, HtmlLinkArgument& a) {
    f.Text(0, a.name);
    f.Value(4, a.value);
}
const ImageRecordKind kHtmlArgumentKind = FixedImageKind<HtmlLinkArgument, HtmlArgument>("html argument", 8);
void HtmlLinkFields(ImageFields& f, HtmlLink& l) {
    f.Value(0, l.link);
    f.Value(4, l.target);
    f.Text(8, l.argText);
    f.I16(12, l.argCount);
    if (l.argCount < 0) {
        f.Refuse();
        return;
    }
    f.ArrayOf(16, l.args, uint32_t(l.argCount), kHtmlArgumentKind, true);
}

// FontRecord, 60 bytes: twelve values, the cached font (run time), the
// changed and shared marks and the 32-bit value.
void FontFields(ImageFields& f, FontRecord& r) {
    AttrExpr** values[] = {&r.charset, &r.face,          &r.family, &r.height,    &r.italic,      &r.pitch,
                           &r.strikethrough, &r.weight, &r.width,  &r.underline, &r.orientation, &r.escapement};
    for (uint32_t i = 0; i < 12; ++i) {
        f.Value(4 * i, *values[i]);
    }
    f.I16(52, r.changed);
    f.I16(54, r.shared);
    f.I32(56, r.value);
}

// BandDefinition, 64 bytes.
void BandFields(ImageFields& f, BandDefinition& b) {
    f.RecordOf(0, b.next, lxImageBandKind);
    f.RecordOf(4, b.prev, lxImageBandKind, true);
    f.I32(8, b.height);
    if (f.Reading() && b.height < 0) {
        b.height = 0;
    }
    f.Value(12, b.color);
    f.GobList(16, b.firstGob);
    f.GobLink(20, b.lastGob);
    f.Value(24, b.pointer);
    f.I16(44, b.headerNumber);
    f.I16(46, b.default1);
    f.I16(48, b.default2);
    f.I16(50, b.autosize);
}

// GroupDefinition, 40 + 4 n.
void GroupFields(ImageFields& f, GroupDefinition& g);
const ImageRecordKind kGroupKind{
    "group", 40, sizeof(GroupDefinition),
    [](ImageFields& f, void* r) { GroupFields(f, *static_cast<GroupDefinition*>(r)); },
    -1, 0, nullptr,
    [](const void* r) { return 40 + 4u * static_cast<const GroupDefinition*>(r)->byCount; }};

void GroupFields(ImageFields& f, GroupDefinition& g) {
    f.RecordOf(0, g.next, kGroupKind);
    f.RecordOf(4, g.prev, kGroupKind, true);
    f.RecordOf(8, g.header, lxImageBandKind);
    f.RecordOf(12, g.trailer, lxImageBandKind);
    f.RecordOf(16, g.sort, kSortListKind);
    f.RecordOf(24, g.aggregates, kAggregateListKind);
    f.I16(28, g.level);
    f.U16(30, g.byCount);
    f.U8(36, g.newPage);
    f.U8(37, g.resetPageCount);
    f.U8(38, g.headerSuppress);
    f.ArrayOf(40, g.by, g.byCount, kValueSlotKind, true);
}

// ---------------------------------------------------------------- table

// The table being written or read: its inline rows take their width from
// its slot count.
thread_local const TableData* tImageTable = nullptr;

void TableArgumentFields(ImageFields& f, TableArgument& a) {
    f.Text(0, a.name);
    f.U16(4, a.type);
    f.U16(6, a.isList);
}
const ImageRecordKind kTableArgumentKind = FixedImageKind<TableArgument, TableArgumentFields>("argument", 8);

// Method argument list, 4 + 20 n.
void MethodArgumentFields(ImageFields& f, MethodArgument& a) {
    f.U8(0, a.kind);
    f.U8(1, a.direction);
    f.U16(2, a.column);
    f.U16(4, a.valueSource);
    f.Text(8, a.text);
    f.Text(12, a.name);
    f.Value(16, a.expression);
}
const ImageRecordKind kMethodArgumentKind =
    FixedImageKind<MethodArgument, MethodArgumentFields>("method argument", 20);
const ImageRecordKind kMethodArgumentListKind{
    "method argument list", 4, sizeof(MethodArgumentList),
    [](ImageFields& f, void* r) {
        auto* list = static_cast<MethodArgumentList*>(r);
        f.U16(0, list->count);
        f.ArrayOf(4, list->items, list->count, kMethodArgumentKind, true);
    },
    -1, 0, nullptr,
    [](const void* r) { return 4 + 20u * static_cast<const MethodArgumentList*>(r)->count; }};

// Update method, 12 bytes: type, text, argument list.
void UpdateMethodFields(ImageFields& f, UpdateMethod& m) {
    f.I16(0, m.type);
    f.Text(4, m.text);
    f.RecordOf(8, m.arguments, kMethodArgumentListKind);
}
const ImageRecordKind kUpdateMethodKind = FixedImageKind<UpdateMethod, UpdateMethodFields>("update method", 12);
void UpdateMethodsFields(ImageFields& f, UpdateMethods& m) {
    for (uint32_t i = 0; i < 3; ++i) {
        f.RecordOf(4 * i, m.method[i], kUpdateMethodKind);
    }
}
const ImageRecordKind kUpdateMethodsKind = FixedImageKind<UpdateMethods, UpdateMethodsFields>("update methods", 12);

// An inline data row: one text index per slot (slot 0 null). The rows keep
// their values as the texts the data element read.
void RowSlot(ImageFields& f, void*& row) {
    auto* texts = static_cast<char16_t**>(row);
    uint32_t slots = tImageTable != nullptr && tImageTable->slotCount > 0 ? uint32_t(tImageTable->slotCount) : 0;
    f.ArrayOf(0, texts, slots, kTextSlotKind, false);
    if (f.Reading() && texts != nullptr && texts[0] != nullptr) {
        f.Refuse();
    }
    row = texts;
}
const ImageRecordKind kRowSlotKind = FixedImageKind<void*, RowSlot>("inline row", 4);

// ColumnDesc, 68 bytes (validation texts in two of the run-time slots).
void ColumnFields(ImageFields& f, ColumnDesc& c) {
    f.GobLink(8, c.object);
    f.Text(12, c.name);
    f.Text(16, c.dbName);
    f.Text(20, c.dbAlias);
    f.Value(24, c.compute);
    f.Text(28, c.initial);
    f.Text(32, c.values);
    f.Text(36, c.validationText);
    f.Value(40, c.validation);
    f.Value(44, c.validationMsg);
    f.Text(48, c.validationMsgText);
    f.I32(52, c.id);
    f.I32(56, c.width);
    f.U8(62, c.type);
    f.U8(63, c.decimals);
    f.U16(64, c.flags);
    if (f.Reading() && c.computeText != nullptr) {
        f.Refuse();
    }
}
const ImageRecordKind kColumnDescKind = FixedImageKind<ColumnDesc, ColumnFields>("column", 68);

// TableData, 304 + 68 x slots: the head, then the column descriptors from
// slot 0.
//   0 sort list  4 SQL parameters  8 retrieval arguments  12 key columns
//   16 update table  20 update methods  24 all-rows aggregates  28 select
//   32 language  36 sort.sequence  40 OLE client class  44 OLE client name
//   48 crosstab data  52 inline rows  56 largest item width (32)
//   60 filter expression  200 inline row count (32)  234 slots
//   236 computed columns  238 blob columns  242 slots again  244 data source
//   246 update where  248 flag word (32: 0x40000000 updatekeyinplace,
//   0x08000000 retrieve.asneeded)  260, 262, 264, 266 the counts of the
//   SQL parameters, arguments, key columns and crosstab data  268 item-store
//   mode.
void TableFields(ImageFields& f, TableData& t) {
    f.I16(234, t.slotCount);
    if (f.Reading()) {
        int16_t again = 0;
        f.I16(242, again);
        if (t.slotCount < 1 || again != t.slotCount) {
            f.Refuse();
            return;
        }
    } else {
        f.I16(242, t.slotCount);
    }
    f.I16(236, t.computedCount);
    f.I16(238, t.blobCount);
    f.I16(244, t.dataSource);
    f.I16(246, t.updateWhere);
    f.I16(268, t.itemStoreMode);
    uint32_t flags = (t.updateKeyInPlace != 0 ? 0x40000000u : 0) | (t.retrieveAsNeeded != 0 ? 0x08000000u : 0);
    f.U32(248, flags);
    if (f.Reading()) {
        t.updateKeyInPlace = int16_t((flags & 0x40000000u) != 0);
        t.retrieveAsNeeded = int16_t((flags & 0x08000000u) != 0);
    }
    f.I32(56, t.largestItemWidth);

    f.ArrayOf(304, t.columns, uint32_t(t.slotCount), kColumnDescKind, true);
    f.RecordOf(0, t.sort, kSortListKind);
    f.U16(260, t.sqlParameters.count);
    f.ArrayOf(4, t.sqlParameters.items, t.sqlParameters.count, kTableArgumentKind, false);
    f.U16(262, t.arguments.count);
    f.ArrayOf(8, t.arguments.items, t.arguments.count, kTableArgumentKind, false);
    f.U16(264, t.keyCount);
    f.ArrayOf(12, t.keyColumns, t.keyCount, kColumnSlotKind, false);
    f.Text(16, t.updateTable);
    f.RecordOf(20, t.methods, kUpdateMethodsKind);
    f.RecordOf(24, t.aggregates, kAggregateListKind);
    f.Text(28, t.selectText);
    f.Text(32, t.language);
    f.Text(36, t.sortSequence);
    f.Text(40, t.oleClientClass);
    f.Text(44, t.oleClientName);
    f.U16(266, t.crosstabDataCount);
    f.ArrayOf(48, t.crosstabData, t.crosstabDataCount, kTextSlotKind, false);
    // The filter is a value holder: an image that gives another node there
    // is refused.
    AttrExpr* filter = static_cast<AttrExpr*>(t.filterExpression);
    f.Value(60, filter);
    t.filterExpression = filter;

    f.I32(200, t.pendingRowCount);
    if (t.pendingRowCount < 0) {
        f.Refuse();
        return;
    }
    const TableData* saved = tImageTable;
    tImageTable = &t;
    f.ArrayOf(52, t.pendingRows, uint32_t(t.pendingRowCount), kRowSlotKind, false);
    tImageTable = saved;
    if (f.Reading()) {
        t.currentRow = -1;
        t.currentColumn = 0;
        if (t.sortText != nullptr) {
            f.Refuse();
        }
    }
}
const ImageRecordKind kTableKind{
    "table", 304, sizeof(TableData),
    [](ImageFields& f, void* r) { TableFields(f, *static_cast<TableData*>(r)); },
    -1, 0, nullptr,
    [](const void* r) { return 304 + 68u * uint32_t(static_cast<const TableData*>(r)->slotCount); }};

// ---------------------------------------------------------------- instance

// Bits of the flag words that describe a running report, not its
// definition: cleared in a loaded report.
constexpr uint32_t kFlag2RunTime = lxFlag2QueryMode | lxFlag2PagesOutOfDate | lxFlag2AggregatesPending |
                                   lxFlag2RedrawOff | lxFlag2ModifyRunning | lxFlag2Printing;
constexpr uint32_t kFlag3RunTime = lxFlag3NestedInstance | lxFlag3MetafileCopy;
constexpr uint32_t kFlag4RunTime = lxFlag4GobDestroyedInModify | lxFlag4DescribeEvaluate |
                                   lxFlag4LoadingSavedRows | lxFlag4XslFoOutput | lxFlag4WebPaging;

void InstanceFields(ImageFields& f, LXInstance& in) {
    f.RecordOf(28, in.tableData, kTableKind);
    f.RecordOf(32, in.headerBands, lxImageBandKind);
    f.RecordOf(36, in.footerBand, lxImageBandKind);
    f.RecordOf(40, in.detailBand, lxImageBandKind);
    f.RecordOf(44, in.summaryBand, lxImageBandKind);
    f.RecordOf(48, in.backgroundBand, lxImageBandKind);
    f.RecordOf(52, in.foregroundBand, lxImageBandKind);
    f.RecordOf(56, in.groups, kGroupKind);
    Short32(f, 60, in.groupCount);
    f.U32(100, in.backgroundColor);
    f.I16(104, in.units);
    f.I16(106, in.presentationStyle);
    f.I32(108, in.gridColor);
    f.I32(112, in.objectCount);
    // The stored cell is the measured one.
    if (!f.Reading()) MeasurePendingScreenFont(&in);
    f.I16(148, in.charWidth);
    f.I16(150, in.charHeight);
    f.I16(152, in.pixelsPerInchX);
    f.I16(154, in.screenPixelsPerInchX);
    f.I16(156, in.pixelsPerInchY);
    f.I16(158, in.screenPixelsPerInchY);
    f.I32(164, in.groupHeaderHeight);
    f.I32(204, in.timerInterval);
    f.RecordOf(308, in.pageAggregates, kAggregateListKind);
    f.RecordOf(316, in.objectAggregates, kAggregateListKind);
    f.I32(336, in.reportWidth);
    f.Text(372, in.sparseColumnText);
    f.Text(400, in.printDocumentName);
    f.Text(404, in.printerName);
    f.Text(408, in.printFileName);
    f.Text(412, in.printPageRange);
    f.I32(416, in.printMarginLeft);
    f.I32(420, in.printMarginRight);
    f.I32(424, in.printMarginTop);
    f.I32(428, in.printMarginBottom);
    f.I32(432, in.printColumnWidth);
    int16_t* print[] = {&in.printOrientation, &in.printPaperSize, &in.printPaperSource, &in.printCopies,
                        &in.printQuality,     &in.printColorMode, &in.printDuplex,      &in.printScale,
                        &in.printColumns,     &in.printPageRangeInclude};
    for (uint32_t i = 0; i < 10; ++i) {
        f.I16(436 + 2 * i, *print[i]);
    }
    f.Text(460, in.helpFile);
    f.Text(464, in.messageTitle);
    f.U32(480, in.flags1);
    f.Text(492, in.labelName);
    int16_t* label[] = {&in.labelWidth,   &in.labelHeight,        &in.labelRows,  &in.labelRowSpacing,
                        &in.labelColumns, &in.labelColumnSpacing, &in.labelTopDown, &in.labelSheet,
                        &in.labelShape,   &in.labelEllipseHeight, &in.labelEllipseWidth};
    for (uint32_t i = 0; i < 11; ++i) {
        f.I16(496 + 2 * i, *label[i]);
    }
    f.I32(520, in.rowsPerDetail);
    f.Value(524, in.pointer);
    f.I16(528, in.zoom);
    f.I16(554, in.previewZoom);
    f.I16(556, in.nextObjectNumber);
    f.I16(566, in.gridLines);
    for (uint32_t i = 0; i < 9; ++i) {
        f.Text(588 + 4 * i, in.helpTypeIds[i]);
    }
    f.I16(632, in.helpCommand);
    f.I16(634, in.fontBias);
    f.I16(636, in.rowResize);
    f.I16(638, in.crosstabDynamic);
    f.I16(684, in.fontOption);
    f.RecordOf(744, in.richText, lxImageRichTextKind);
    f.RecordOf(832, in.htmlTable, lxImageHTMLTableKind);
    f.RecordOf(844, in.htmlGen, lxImageHTMLGenKind);
    f.RecordOf(848, in.xhtmlGen, lxImageXHTMLGenKind);
    f.RecordOf(852, in.cssGen, lxImageCSSGenKind);
    f.RecordOf(856, in.xmlGen, lxImageXMLGenKind);
    f.RecordOf(860, in.xsltGen, lxImageXSLTGenKind);
    f.RecordOf(864, in.jsGen, lxImageJSGenKind);
    TemplateListFields(f, 868, 872, in);
    f.Text(876, in.xmlImportTraceFile);
    f.U32(880, in.flags2);
    f.U32(884, in.flags3);
    f.U32(888, in.flags4);
    f.U32(892, in.stateFlags);
    f.I32(896, in.pictureOption);
    f.I16(908, in.printPreviewSetting);
    f.I16(910, in.htmlLx);
    f.I16(914, in.syntaxModified);
    f.I32(916, in.customPageWidth);
    f.I32(920, in.customPageLength);
    f.RecordOf(980, in.tree, lxImageTreeKind);

    if (f.Reading()) {
        std::memcpy(in.signature, "qlx", 4);
        in.pendingColumn = -1;
        in.flags2 &= ~kFlag2RunTime;
        in.flags3 &= ~kFlag3RunTime;
        in.flags4 &= ~kFlag4RunTime;
        if (in.printCopies <= 0) {
            in.printCopies = 1;
        }
        if (in.rowsPerDetail < 1) {
            f.Refuse();
        }
    }
}

}  // namespace

const ImageRecordKind lxImageBandKind = FixedImageKind<BandDefinition, BandFields>("band", 64);
const ImageRecordKind lxImageInstanceKind = FixedImageKind<LXInstance, InstanceFields>("instance", 1004);

// The font record and html link of the object kinds.
const ImageRecordKind lxImageFontKind = FixedImageKind<FontRecord, FontFields>("font", 60);
const ImageRecordKind lxImageHtmlLinkKind{
    "html link", 16, sizeof(HtmlLink),
    [](ImageFields& f, void* r) { HtmlLinkFields(f, *static_cast<HtmlLink*>(r)); },
    -1, 0, nullptr,
    [](const void* r) { return 16 + 8u * uint32_t(static_cast<const HtmlLink*>(r)->argCount); }};
