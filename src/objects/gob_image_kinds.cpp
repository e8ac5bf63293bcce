// The kind fields of graphic-object records in the definition image, at the
// offsets of each kind's record (the 36-byte header is the walkers' in
// gob_image.cpp): text (104 bytes), compute (124), column (176, with its
// edit-style and ink settings records), graph (1192), line (80), rectangle
// (96), round rectangle (104), button (128), group box (92), ellipse (96),
// bitmap (104), table blob (116), ink picture (188), OLE object (164) and
// crosstab (76). Run-time fields (cached pictures, pens, brushes, charts,
// edit states, OLE data and sites) are written as 0.
// Kinds not listed here have no image form yet.
#include "definition/image_records.h"
#include "objects/bitmap.h"
#include "objects/blob_objects.h"
#include "objects/button.h"
#include "objects/groupbox.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/crosstab.h"
#include "objects/graph.h"
#include "objects/line.h"
#include "objects/ole_gob.h"
#include "objects/rect.h"
#include "objects/report_gob.h"
#include "objects/text.h"
#include "data/tab_order.h"

namespace {

// The field functions serve both directions: the same call stores a field when writing and loads
// it when reading, so an offset cannot differ between the two. This helper is fixed to 40 and 44,
// right behind the font reference at 36; line, shape and ellipse records keep the pair elsewhere
// and name their offsets themselves.
void Background(ImageFields& f, BackgroundPair& b) {
    f.Value(40, b.mode);
    f.Value(44, b.color);
}

// A reference takes four bytes in the image, whatever a pointer takes in memory, so the offsets
// run in fours from the end of the header and the role at 100 closes the record at 104. The
// offsets are the stored format: moving one makes images written before load into the wrong
// fields.
void TextFields(ImageFields& f, TextDefinition& r) {
    f.RecordOf(36, r.font, lxImageFontKind);
    Background(f, r.background);
    f.Value(48, r.color);
    f.Value(52, r.alignment);
    f.Value(56, r.border);
    f.Value(60, r.x);
    f.Value(64, r.y);
    f.Value(68, r.height);
    f.Value(72, r.width);
    f.Value(76, r.text);
    f.RecordOf(80, r.htmlLink, lxImageHtmlLinkKind);
    f.Value(84, r.htmlValueIsHtml);
    f.Value(88, r.htmlAppendedHtml);
    f.Value(92, r.accessibleName);
    f.Value(96, r.accessibleDescription);
    f.I32(100, r.accessibleRole);
}

// After the color the layout parts from the text object's: position and size come first, and
// alignment and border follow only at 76 and 80. The last field ends at 116, so the final eight
// bytes of the 124 are not transferred.
void ComputeFields(ImageFields& f, ComputeDefinition& r) {
    f.RecordOf(36, r.font, lxImageFontKind);
    Background(f, r.background);
    f.Value(48, r.color);
    f.Value(52, r.x);
    f.Value(56, r.y);
    f.Value(60, r.height);
    f.Value(64, r.width);
    f.Value(68, r.format);
    f.Value(72, r.expression);
    f.Value(76, r.alignment);
    f.Value(80, r.border);
    f.RecordOf(84, r.htmlLink, lxImageHtmlLinkKind);
    f.Value(88, r.htmlValueIsHtml);
    f.Value(92, r.htmlAppendedHtml);
    // Four 16-bit fields fill 96 to 103 without a gap, which keeps the references after them on a
    // multiple of four.
    f.I16(96, r.fieldNumber);
    f.I16(98, r.crosstabRepeat);
    f.I16(100, r.lineRemove);
    f.I16(102, r.multiline);
    f.Value(104, r.accessibleName);
    f.Value(108, r.accessibleDescription);
    f.I32(112, r.accessibleRole);
}

// Column settings records.
void EditFields(ImageFields& f, EditSettings& s) {
    // Settings records have no object header, so their offsets start at 0, unlike those of the
    // objects, which start at 36.
    f.Value(0, s.format);
    f.I16(4, s.focusRectangle);
}
void CheckboxFields(ImageFields& f, CheckboxSettings& s) {
    f.Text(0, s.text);
    f.Text(4, s.on);
    f.Text(8, s.off);
    f.Text(12, s.other);
}
void DropDownReportFields(ImageFields& f, DropDownReportSettings& s) {
    f.Text(0, s.name);
    f.Text(4, s.displayColumn);
    f.Text(8, s.dataColumn);
    f.I16(12, s.percentWidth);
    f.I16(14, s.lines);
}
void EditMaskFields(ImageFields& f, EditMaskSettings& s) {
    f.Value(0, s.mask);
    f.Text(4, s.spinRange);
    f.I16(8, s.focusRectangle);
    f.I16(10, s.spinIncrement);
    f.I32(12, s.textColor);
    f.I32(16, s.titleTextColor);
    f.I32(20, s.trailingTextColor);
    f.I32(24, s.backColor);
    f.I32(28, s.titleBackColor);
    // This 16-bit field ends at 34, and the record's size of 36 rounds that up to a multiple of
    // four.
    f.I16(32, s.flags);
}
void InkEditFields(ImageFields& f, InkEditSettings& s) {
    f.Text(0, s.factoid);
    f.I32(4, s.recognitionTimer);
    f.I16(8, s.inkMode);
    f.I16(12, s.zoomFactor);
    // The flags are a single byte here, right behind the 16-bit zoom factor at 12; a wider
    // transfer would run on towards the record's end at 16.
    f.U8(14, s.flags);
}
void InkFields(ImageFields& f, InkSettings& s) {
    f.I32(0, s.color);
    f.I32(4, s.height);
    f.I32(8, s.width);
    f.I16(12, s.penTip);
    f.I16(14, s.transparency);
    f.I16(16, s.rasterOperation);
    f.I16(18, s.flags);
}
// The number given with each kind is its size in the image, not the size of the C++ struct: the
// checkbox settings are four text references of four bytes, hence 16. It must cover the highest
// offset its field function uses.
const ImageRecordKind kEditKind = FixedImageKind<EditSettings, EditFields>("edit settings", 8);
const ImageRecordKind kCheckboxKind = FixedImageKind<CheckboxSettings, CheckboxFields>("checkbox settings", 16);
const ImageRecordKind kDropDownReportKind =
    FixedImageKind<DropDownReportSettings, DropDownReportFields>("ddlx settings", 20);
const ImageRecordKind kEditMaskKind = FixedImageKind<EditMaskSettings, EditMaskFields>("editmask settings", 36);
const ImageRecordKind kInkEditKind = FixedImageKind<InkEditSettings, InkEditFields>("inkedit settings", 16);
const ImageRecordKind kInkKind = FixedImageKind<InkSettings, InkFields>("ink settings", 20);

// The settings record of an edit style code; null for the styles without one.
const ImageRecordKind* StyleSettingsKind(uint32_t editStyle) {
    // The style word carries more than the style, such as the spin and calendar bits handled at
    // the end of ColumnFields, so it is masked before it is compared.
    switch (editStyle & colStyleMask) {
    case colStyleEdit: return &kEditKind;
    case colStyleCheckbox: return &kCheckboxKind;
    case colStyleDdlx: return &kDropDownReportKind;
    case colStyleEditMask: return &kEditMaskKind;
    case colStyleInkEdit: return &kInkEditKind;
    default: return nullptr;
    }
}

// The order of the calls matters here. The edit style at 92 has to be loaded before the settings
// at 116 and the ink record at 152, because it decides which kind of settings is read and whether
// the ink reference is followed.
void ColumnFields(ImageFields& f, ColumnDefinition& r) {
    f.RecordOf(36, r.font, lxImageFontKind);
    Background(f, r.background);
    f.Value(48, r.color);
    f.Value(52, r.x);
    f.Value(56, r.y);
    f.Value(60, r.height);
    f.Value(64, r.width);
    f.Value(68, r.alignment);
    f.Value(72, r.border);
    f.Value(76, r.format);
    f.Value(80, r.protect);
    f.I32(84, r.rowInDetail);
    f.I16(88, r.column);
    // The column number is not judged here; its address is handed over for a later check, so
    // nothing in this function may rely on it naming a real column.
    f.CheckLater(ImageFields::Check::ColumnNumber, &r.column);
    if (f.Reading()) {
        f.I16(90, r.tabSequence);
    } else {
        // The order the column declared, not the run time's.
        int16_t declared = DeclaredTabSequence(&r);
        // The declared order goes through a local, so writing leaves the record's own tabSequence
        // as it is. Reading puts the stored order straight into the record.
        f.I16(90, declared);
    }
    f.U32(92, r.editStyle);
    f.RecordOf(96, r.htmlLink, lxImageHtmlLinkKind);
    f.Value(100, r.htmlValueIsHtml);
    f.Value(104, r.htmlAppendedHtml);
    f.Text(112, r.editName);
    if (const ImageRecordKind* settings = StyleSettingsKind(r.editStyle)) {
        // The same slot at 116 leads to a different record for each style, so the kind must come
        // from the edit style just transferred and not from the pointer.
        f.Record(116, r.styleSettings, *settings);
    } else if (r.styleSettings != nullptr || f.Reading()) {
        // A style without settings has none in the image either.
        uint32_t index = 0;
        // When reading, this loads the stored number, and anything but 0 is refused, since no kind
        // is known to read it with. When writing, the branch is entered only if the record has
        // settings its style does not allow; 0 is stored and the record is refused.
        f.U32(116, index);
        if (index != 0 || r.styleSettings != nullptr) {
            f.Refuse();
        }
    }
    f.I16(120, r.limit);
    f.I16(124, r.imeMode);
    f.U16(130, r.accelerator);
    f.U16(136, r.columnFlags);
    f.Value(140, r.accessibleName);
    f.Value(144, r.accessibleDescription);
    f.I32(148, r.accessibleRole);
    // The ink settings travel with the ink edit style only: for any other
    // style the field is written 0 and never read, since an image from
    // elsewhere may hold anything there.
    bool inkEdit = (r.editStyle & colStyleMask) == colStyleInkEdit;
    if (inkEdit) {
        f.RecordOf(152, r.ink, kInkKind);
    } else if (f.Reading()) {
        r.ink = nullptr;
    } else {
        uint32_t none = 0;
        f.U32(152, none);
    }
    // A masked edit reads back with the spin control or the drop-down
    // calendar, never both: the spin control wins.
    constexpr uint32_t spin = 0x20000000;
    constexpr uint32_t calendar = 0x02000000;
    // With both bits set, 0x22000000, clearing the calendar bit leaves 0x20000000. Only reading
    // does this; writing stores the style word as the record has it. It comes last, after the
    // settings and the ink record have been chosen by the style.
    if (f.Reading() && (r.editStyle & colStyleMask) == colStyleEditMask && (r.editStyle & spin) != 0) {
        r.editStyle &= ~calendar;
    }
}

// Graph: 21 pointer fields per display record (three unused), 23 values and
// two display records per axis.
void GraphDisp(ImageFields& f, uint32_t at, GraphDispRecord& d) {
    // The array holds the addresses of the record's pointers, so one loop can both store and load
    // them. Its order is the stored order: the fifth entry, italic, lies at 4 * 4 = 16 from the
    // start of the display record.
    AttrExpr** values[] = {&d.charset,   &d.face,        &d.family,     &d.height,    &d.italic,
                           &d.pitch,     &d.strikethrough, &d.weight,   &d.width,     &d.underline,
                           &d.orientation, &d.escapement};
    for (uint32_t i = 0; i < 12; ++i) {
        f.Value(at + 4 * i, *values[i]);
    }
    AttrExpr** tail[] = {&d.backColor, &d.textColor, &d.alignment, &d.format, &d.autosize, &d.displayExpression};
    for (uint32_t i = 0; i < 6; ++i) {
        // The first twelve references end at 48 and this group starts at 60; the three slots
        // between are the unused ones. Six more references end at 84, the distance from one
        // display record to the next.
        f.Value(at + 60 + 4 * i, *tail[i]);
    }
}

void GraphAxis(ImageFields& f, uint32_t at, GraphAxisBlock& a) {
    for (uint32_t k = 0; k < graphAxisValueCount; ++k) {
        // The two date-time limits are not carried by the image.
        if (k == gaxMaxValDateTime || k == gaxMinValDateTime) {
            // The skipped slots keep their place, because the offset comes from k and not from a
            // running count. When reading, the two values in the record are left as they were.
            continue;
        }
        f.Value(at + 4 * k, a.values[k]);
    }
    // The 23 values take 92 bytes and each display record 84, so the label starts at 92 + 84 = 176
    // and the whole axis takes 260.
    GraphDisp(f, at + 92, a.text);
    GraphDisp(f, at + 176, a.label);
}

void GraphFields(ImageFields& f, GraphDefinition& r) {
    // Eight references from 36 end at 68, where the first value list starts. Series, category and
    // values are lists and need ValueList; the sort values between them are single values.
    AttrExpr** head[] = {&r.graphType, &r.x, &r.y, &r.height, &r.width, &r.color, &r.backColor, &r.shadeColor};
    for (uint32_t i = 0; i < 8; ++i) {
        f.Value(36 + 4 * i, *head[i]);
    }
    f.ValueList(68, r.series);
    f.Value(72, r.seriesSort);
    f.ValueList(76, r.category);
    f.Value(80, r.categorySort);
    f.ValueList(84, r.values);
    f.Value(88, r.title);
    f.Value(92, r.plotNullData);
    GraphDisp(f, 96, r.titleDisp);
    GraphDisp(f, 180, r.pieDisp);
    f.Value(264, r.border);
    // The axes follow each other at steps of 260: 268, 528 and 788, ending at 1048, where the view
    // values start. A change to the size of an axis or a display record would move everything
    // behind it.
    GraphAxis(f, 268, r.categoryAxis);
    GraphAxis(f, 528, r.seriesAxis);
    GraphAxis(f, 788, r.valuesAxis);
    AttrExpr** view[] = {&r.perspective, &r.rotation, &r.elevation, &r.depth, &r.spacing, &r.overlapPercent,
                         &r.legend};
    for (uint32_t i = 0; i < 7; ++i) {
        f.Value(1048 + 4 * i, *view[i]);
    }
    // The seven view values take 28 bytes, 1048 to 1076, and the legend's display record ends at
    // 1160, where the aggregate range starts.
    GraphDisp(f, 1076, r.legendDisp);
    f.I32(1160, r.firstAggregate);
    f.I32(1164, r.lastAggregate);
    f.I16(1176, r.range);
    f.Value(1180, r.accessibleName);
    f.Value(1184, r.accessibleDescription);
    f.I32(1188, r.accessibleRole);
    // The aggregate range is tested only when reading, since the numbers then come from outside.
    // Both ends may be equal: 0 and 0 pass, while 2 and 1 are refused, as is a negative first
    // number.
    if (f.Reading() && (r.firstAggregate < 0 || r.lastAggregate < r.firstAggregate)) {
        f.Refuse();
    }
}

// The pen group: its three values, a word the drawing code keeps (written
// 0) and its 16-bit changed mark.
void Pen(ImageFields& f, uint32_t at, PenRecord& p) {
    f.Value(at, p.style);
    f.Value(at + 4, p.width);
    f.Value(at + 8, p.color);
    // The cache word goes through a local: writing stores 0, and whatever reading finds there is
    // dropped with the local, so a stored handle cannot reach the record.
    uint32_t cache = 0;
    f.U32(at + 12, cache);
    // The mark ends at 18, but the group takes 20 bytes: a line's pen at 44 is followed by x1 at
    // 64, and a shape's pen at 36 by its brush at 56.
    f.I16(at + 16, p.changed);
}

void LineFields(ImageFields& f, LineDefinition& r) {
    // A line has its background before the pen, at 36 and 40, so the Background helper with its
    // fixed 40 and 44 does not fit.
    f.Value(36, r.background.mode);
    f.Value(40, r.background.color);
    Pen(f, 44, r.pen);
    f.Value(64, r.x1);
    f.Value(68, r.y1);
    f.Value(72, r.x2);
    f.Value(76, r.y2);
}

// Both rectangle kinds use the same C++ record and the same layout up to 96. The brush is written
// out field by field at 56 to 69, the same places BrushFields gives an ellipse.
void ShapeFields(ImageFields& f, RectDefinition& r, bool round) {
    Pen(f, 36, r.pen);
    f.Value(56, r.brush.hatch);
    f.Value(60, r.brush.color);
    uint32_t cache = 0;
    f.U32(64, cache);
    f.I16(68, r.brush.changed);
    f.Value(72, r.background.mode);
    f.Value(76, r.background.color);
    f.Value(80, r.x);
    f.Value(84, r.y);
    f.Value(88, r.height);
    f.Value(92, r.width);
    // These two references make the round form 104 bytes instead of 96. For a plain rectangle they
    // lie past the end of its block and must not be touched; reading leaves both fields of the
    // record as they were.
    if (round) {
        f.Value(96, r.ellipseHeight);
        f.Value(100, r.ellipseWidth);
    }
}
// FixedImageKind takes a function of the fields and the record alone, so the round flag is bound
// by these two wrappers.
void RectFields(ImageFields& f, RectDefinition& r) { ShapeFields(f, r, false); }
void RoundRectFields(ImageFields& f, RectDefinition& r) { ShapeFields(f, r, true); }

void ButtonFields(ImageFields& f, ButtonDefinition& r) {
    f.RecordOf(36, r.font, lxImageFontKind);
    Background(f, r.background);
    // The position in this array sets the offset: the eleventh entry, text, is stored at 48 + 4 *
    // 10 = 88. A new entry in the middle would shift those behind it, and one at the end would
    // land on the picture word at 104.
    AttrExpr** values[] = {&r.color,  &r.action, &r.border, &r.vtextalign, &r.htextalign,       &r.filename,
                           &r.x,      &r.y,      &r.height, &r.width,      &r.text,             &r.transparentColor,
                           &r.rotation, &r.page};
    for (uint32_t i = 0; i < 14; ++i) {
        f.Value(48 + 4 * i, *values[i]);
    }
    uint32_t picture = 0;  // loaded again by the painter
    // The word goes through a local in both directions, so a picture handle is neither stored nor
    // taken from an image.
    f.U32(104, picture);
    f.U16(108, r.buttonFlags);
    f.Value(112, r.accessibleName);
    f.Value(116, r.accessibleDescription);
    f.I32(120, r.accessibleRole);
}

// The brush group takes 16 bytes with the gap after its 16-bit mark, so at 56 it reaches the
// background at 72.
void BrushFields(ImageFields& f, uint32_t at, BrushRecord& b) {
    f.Value(at, b.hatch);
    f.Value(at + 4, b.color);
    uint32_t cache = 0;
    f.U32(at + 8, cache);
    f.I16(at + 12, b.changed);
}

void GroupBoxFields(ImageFields& f, GroupBoxDefinition& r) {
    f.RecordOf(36, r.font, lxImageFontKind);
    Background(f, r.background);
    f.Value(48, r.color);
    // The border is at 56, not right behind the color: the four bytes at 52 are not transferred.
    f.Value(56, r.border);
    f.Value(60, r.x);
    f.Value(64, r.y);
    f.Value(68, r.height);
    f.Value(72, r.width);
    f.Value(76, r.text);
    f.Value(80, r.accessibleName);
    f.Value(84, r.accessibleDescription);
    f.I32(88, r.accessibleRole);
}

// The layout matches a plain rectangle's, pen at 36, brush at 56, background at 72 and position
// from 80, but the record type is its own, so the calls are repeated here.
void EllipseFields(ImageFields& f, EllipseDefinition& r) {
    Pen(f, 36, r.pen);
    BrushFields(f, 56, r.brush);
    f.Value(72, r.background.mode);
    f.Value(76, r.background.color);
    f.Value(80, r.x);
    f.Value(84, r.y);
    f.Value(88, r.height);
    f.Value(92, r.width);
}

void BitmapFields(ImageFields& f, BitmapDefinition& r) {
    // Eleven references from 36 end at 80, just before the picture handle's word. The link
    // reference therefore starts at 84, and an entry added to the array would overwrite the
    // handle's place.
    AttrExpr** values[] = {&r.filename, &r.x,      &r.y,      &r.height,           &r.width,    &r.stretch,
                           &r.invert,   &r.border, &r.transparentColor, &r.rotation, &r.page};
    for (uint32_t i = 0; i < 11; ++i) f.Value(36 + 4 * i, *values[i]);
    // The picture handle at 80 stays 0: the painter loads it again.
    f.RecordOf(84, r.htmlLink, lxImageHtmlLinkKind);
    f.Value(88, r.htmlAppendedHtml);
    f.Value(92, r.accessibleName);
    f.Value(96, r.accessibleDescription);
    f.I32(100, r.accessibleRole);
}

void TableBlobFields(ImageFields& f, TableBlobDefinition& r) {
    f.Value(36, r.x);
    f.Value(40, r.y);
    f.Value(44, r.height);
    f.Value(48, r.width);
    f.Text(52, r.table);
    f.Text(56, r.keyClause);
    f.Value(60, r.templateValue);
    f.Value(64, r.oleClass);
    f.Value(68, r.clientName);
    f.Value(72, r.border);
    // The 16-bit column number is followed by two bytes of gap, which puts the next reference at
    // 80. The record's last field ends at 92, short of its 116 bytes.
    f.I16(76, r.column);
    f.CheckLater(ImageFields::Check::ColumnNumber, &r.column);
    f.Value(80, r.accessibleName);
    f.Value(84, r.accessibleDescription);
    f.I32(88, r.accessibleRole);
}

void CrosstabFields(ImageFields& f, CrosstabDefinition& r) {
    f.ValueList(36, r.columns);
    f.ValueList(40, r.rows);
    f.ValueList(44, r.values);
    f.Text(48, r.sourceNames);
    f.I32(52, r.firstAggregate);
    f.I32(56, r.lastAggregate);
    // The two marks are single bytes side by side at 60 and 61; the next reference starts at the
    // following multiple of four, 64.
    f.U8(60, r.crosstabOnly);
    f.U8(61, r.dynamic);
    f.Value(64, r.accessibleName);
    f.Value(68, r.accessibleDescription);
    f.I32(72, r.accessibleRole);
}

// The nest arguments: a 16-bit count, then one value reference a argument.
void NestArgFields(ImageFields& f, NestArgList& l) {
    // The count goes through a 16-bit local because the field in the image is that wide. After the
    // call it holds the stored number when reading, and the loop below runs by it in both
    // directions.
    uint16_t count = uint16_t(l.count);
    f.U16(0, count);
    if (f.Reading()) {
        l.count = count;
        // In memory the pointers lie directly behind the list record, in the same allocation, so
        // items has to be set before the loop stores through it. The allocation must have room for
        // count pointers, which the kind's size function below provides.
        l.items = reinterpret_cast<AttrExpr**>(&l + 1);
    }
    for (uint32_t i = 0; i < count; ++i) f.Value(4 + 4 * i, l.items[i]);
}

// Unlike the other kinds this one has no fixed size, so it gives two size functions: the first for
// the memory of a given count, the second for the image. Three arguments take 4 + 4 * 3 = 16 bytes
// in the image, while in memory each takes a full pointer.
const ImageRecordKind kNestArgKind{
    "nest arguments", 4, sizeof(NestArgList),
    [](ImageFields& f, void* r) { NestArgFields(f, *static_cast<NestArgList*>(r)); }, 0, 4,
    [](uint32_t count) { return sizeof(NestArgList) + sizeof(AttrExpr*) * count; },
    [](const void* r) { return 4 + 4 * uint32_t(static_cast<const NestArgList*>(r)->count); }};

void ReportGobFields(ImageFields& f, ReportGobDefinition& r) {
    f.Value(36, r.x);
    f.Value(40, r.y);
    f.Value(44, r.height);
    f.Value(48, r.width);
    f.Value(52, r.border);
    f.Text(56, r.criteria);
    f.Text(60, r.dataobject);
    // The arguments are a record of their own with a varying length; the report's block holds just
    // the reference, which keeps its size at 88.
    f.RecordOf(64, r.nestArguments, kNestArgKind);
    f.I32(68, r.owningRow);
    f.U16(72, r.objectIndex);
    f.U16(74, r.flags2);
    f.Value(76, r.accessibleName);
    f.Value(80, r.accessibleDescription);
    f.I32(84, r.accessibleRole);
    // A child instance belongs to a running report, never to an image.
    if (f.Reading()) r.owningRow = -1;
}

void InkPicFields(ImageFields& f, InkPicDefinition& r) {
    f.Value(36, r.x);
    f.Value(40, r.y);
    f.Value(44, r.height);
    f.Value(48, r.width);
    f.Text(52, r.table);
    f.Text(56, r.keyClause);
    f.Value(60, r.backImage);
    // The ink picture shares its first offsets with the table blob up to the key clause at 56,
    // then goes its own way.
    f.Value(64, r.border);
    f.I16(68, r.column);
    f.CheckLater(ImageFields::Check::ColumnNumber, &r.column);
    f.I32(72, r.autoErase);
    f.I32(76, r.backColor);
    f.I16(80, r.collectionMode);
    f.I16(82, r.editMode);
    f.I32(84, r.dynamicRendering);
    f.I32(88, r.enabled);
    f.I32(92, r.eraserWidth);
    f.I32(96, r.highContrastInk);
    f.I32(100, r.inkEnabled);
    f.I32(104, r.marginX);
    f.I32(108, r.marginY);
    f.Value(112, r.inkPointer);
    f.I16(116, r.eraserMode);
    f.I16(118, r.pictureSizeMode);
    f.I32(120, r.antialiased);
    f.I32(124, r.ignorePressure);
    f.I32(128, r.inkColor);
    f.I32(132, r.inkHeight);
    f.I32(136, r.inkWidth);
    f.I16(140, r.penTip);
    // This field ends at 144 and the next reference starts at 152; the eight bytes between are not
    // transferred, nor are the last 24 of the 188.
    f.I16(142, r.transparency);
    f.Value(152, r.accessibleName);
    f.Value(156, r.accessibleDescription);
    f.I32(160, r.accessibleRole);
}

void OleLinkFields(ImageFields& f, OleLinkRecord& r) {
    f.Text(0, r.text1);
    f.Text(4, r.text2);
    f.Text(8, r.text3);
    f.I32(12, r.value);
}

const ImageRecordKind kOleLinkKind = FixedImageKind<OleLinkRecord, OleLinkFields>("OLE link", 16);

// The object's data, sites and run-time marks are the running report's: the
// stored record has none, and only the mark that its data number is set.
void OleFields(ImageFields& f, OleGobDefinition& r) {
    // Only the offsets named here are transferred. The stretches between them, 64 to 75 and 96 to
    // 111, belong to the record's size but are neither stored nor loaded.
    f.Value(36, r.x);
    f.Value(40, r.y);
    f.Value(44, r.height);
    f.Value(48, r.width);
    f.Value(52, r.border);
    f.ValueList(56, r.groupBy);
    f.ValueList(60, r.target);
    f.I32(76, r.activation);
    f.I32(80, r.displayType);
    f.I32(84, r.contentsAllowed);
    f.I32(88, r.linkUpdateOptions);
    f.I32(92, r.binaryIndex);
    f.I16(112, r.range);
    // Writing masks a copy, so the running object keeps its other marks while the image gets one
    // at most. When reading, the call below replaces this first value with the stored one.
    uint16_t flags = uint16_t(r.oleFlags & oleGobBinaryIndexSet);
    f.U16(114, flags);
    f.Text(116, r.clientName);
    // The type decides whether a link is written: for any type but 1 the call for offset 120 is
    // left out. Reading follows that reference whatever the type is.
    f.I16(124, r.type);
    // The link is carried only for a linked object (type 1).
    if (f.Reading() || r.type == 1) f.RecordOf(120, r.link, kOleLinkKind);
    f.Value(128, r.accessibleName);
    f.Value(132, r.accessibleDescription);
    f.I32(136, r.accessibleRole);
    if (f.Reading()) {
        // The stored word is masked again because an image may carry other bits there, and these
        // would claim run-time state that the cleared fields below do not have.
        r.oleFlags = uint16_t(flags & oleGobBinaryIndexSet);
        r.objectData = nullptr;
        r.siteCount = 0;
        r.sites = nullptr;
    }
}

// For the objects the size counts the 36-byte header too, as the field offsets do: a line's last
// reference at 76 ends at 80. The sizes have to agree with the record size by which the list
// walkers make and check a block.
const ImageRecordKind kOleKind = FixedImageKind<OleGobDefinition, OleFields>("OLE object", 164);
const ImageRecordKind kGroupBoxKind = FixedImageKind<GroupBoxDefinition, GroupBoxFields>("group box object", 92);
const ImageRecordKind kEllipseKind = FixedImageKind<EllipseDefinition, EllipseFields>("ellipse object", 96);
const ImageRecordKind kBitmapKind = FixedImageKind<BitmapDefinition, BitmapFields>("bitmap object", 104);
const ImageRecordKind kTableBlobKind = FixedImageKind<TableBlobDefinition, TableBlobFields>("table blob object", 116);
const ImageRecordKind kInkPicKind = FixedImageKind<InkPicDefinition, InkPicFields>("ink picture object", 188);
const ImageRecordKind kReportGobKind = FixedImageKind<ReportGobDefinition, ReportGobFields>("report object", 88);
const ImageRecordKind kCrosstabKind = FixedImageKind<CrosstabDefinition, CrosstabFields>("crosstab object", 76);
const ImageRecordKind kTextKind = FixedImageKind<TextDefinition, TextFields>("text object", 104);
const ImageRecordKind kComputeKind = FixedImageKind<ComputeDefinition, ComputeFields>("compute object", 124);
const ImageRecordKind kColumnKind = FixedImageKind<ColumnDefinition, ColumnFields>("column object", 176);
const ImageRecordKind kGraphKind = FixedImageKind<GraphDefinition, GraphFields>("graph object", 1192);
const ImageRecordKind kLineKind = FixedImageKind<LineDefinition, LineFields>("line object", 80);
const ImageRecordKind kRectKind = FixedImageKind<RectDefinition, RectFields>("rectangle object", 96);
const ImageRecordKind kRoundRectKind =
    FixedImageKind<RectDefinition, RoundRectFields>("round rectangle object", 104);
const ImageRecordKind kButtonKind = FixedImageKind<ButtonDefinition, ButtonFields>("button object", 128);

}  // namespace

// The result points at one of the constants above, so it stays valid and is not the caller's to
// free. A kind without an entry gives null, which the caller has to test; a new kind needs its
// field function, its constant and a case here.
const ImageRecordKind* GobImageKind(int kind) {
    switch (kind) {
    case gobText: return &kTextKind;
    case gobCompute: return &kComputeKind;
    case gobColumn: return &kColumnKind;
    case gobGraph: return &kGraphKind;
    case gobLine: return &kLineKind;
    case gobRectangle: return &kRectKind;
    case gobRoundRectangle: return &kRoundRectKind;
    case gobButton: return &kButtonKind;
    case gobGroupBox: return &kGroupBoxKind;
    case gobEllipse: return &kEllipseKind;
    case gobBitmap: return &kBitmapKind;
    case gobTableBlob: return &kTableBlobKind;
    case gobInkPicture: return &kInkPicKind;
    case gobOle: return &kOleKind;
    case gobCrosstab: return &kCrosstabKind;
    case gobReport: return &kReportGobKind;
    default: return nullptr;
    }
}
