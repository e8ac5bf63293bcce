// The report object (kind 11, element "report"): a rectangle in a band that
// shows another report, named by its dataobject, for each occurrence of the
// band, retrieved with arguments taken from the parent's row (its nest
// arguments) and optionally restricted by criteria. This file keeps its
// record, element syntax, Describe, Modify and writer; the child instances
// behind it belong to the nested-report style, which lends the object its
// height, the end of its children and the trial load of a new dataobject
// through NestedObjectServices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/gob.h"

// The nest arguments: count expressions (any type), in source order.
struct NestArgList {
    int32_t count;
    AttrExpr** items;  // in the same pool block, after the record
};

// flags2 bits.
enum : uint16_t {
    reportGobNewPage = 0x8000,
    reportGobTrailFooter = 0x4000,
};

struct ReportGobDefinition : GobDefinition {
    AttrExpr* x;
    AttrExpr* y;
    AttrExpr* height;
    AttrExpr* width;
    AttrExpr* border;
    char16_t* criteria;    // report pool; null: none
    char16_t* dataobject;  // report pool; the child report's object name
    int32_t owningRow;     // the parent row the child instance was made for
    NestArgList* nestArguments;  // null: none
    uint16_t objectIndex;  // 1-based among the report objects of its band kind
    uint16_t flags2;
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
};

// Band-kind codes of a report object's band.
enum : uint16_t {
    nestedBandDetail = 1,
    nestedBandHeader = 2,
    nestedBandFooter = 3,
    nestedBandSummary = 4,
    nestedBandGroupHeader = 5,
    nestedBandGroupTrailer = 6,
    nestedBandBackground = 7,
    nestedBandForeground = 8,
};
// The band-kind code of a band of the report; 1 for a band that is none of
// them.
uint16_t NestedBandCode(const LXInstance* instance, const BandDefinition* band);

// The report objects of the report in the walk's order (headers, detail,
// footer, summary, each group's header then trailer, background,
// foreground).
std::vector<ReportGobDefinition*> ReportObjectsOf(LXInstance* instance);

// The object whose child draws for the object on that parent row, and the
// row it draws: a label copy stands for its source on the row its label's
// slot lies past the block's first row (*row moved there); any other object
// for itself. Null for a copy whose source has left the band.
ReportGobDefinition* NestedObjectForRow(ReportGobDefinition* object, int32_t* row);

// The element parser: the lexer stands after "report(". 0 with the linked
// record (when out is given), or 1 with null and nothing linked.
int ParseReportGobElement(SyntaxContext* ctx, GobDefinition** out);
// Numbers the report objects of every band kind 1, 2, ... in the walk's
// order (headers, detail, footer, summary, each group's header then
// trailer, background, foreground; each band first to last) and sets or
// clears the report's has-report-objects flag. Compile, create and delete
// all number this one way.
void RenumberReportObjects(LXInstance* instance);

// The written form of nest arguments: "?" for none, else
// (("expr1"),("expr2")).
std::u16string DescribeNestArguments(const NestArgList* list);

// What the nested-report style lends the object. Entries left null answer
// 0 (height: the design height), do nothing, or refuse the load.
struct NestedObjectServices {
    // The child's laid-out height for a parent row, pixels; -1 when the
    // child could not be made.
    int32_t (*autoHeight)(LXInstance* parent, ReportGobDefinition* object, PaintRecord* paint, int32_t row);
    // Destroys the object's child instances (removeRecords: the rows' records
    // go too; else they are reset and not retrieved again).
    void (*destroyChildren)(LXInstance* parent, ReportGobDefinition* object, bool removeRecords);
    // True when a report of that object name can be loaded for the parent.
    bool (*canLoad)(LXInstance* parent, const char16_t* name);
    // Marks the children of the detail band's report objects for measuring
    // again (an object's geometry changed).
    void (*invalidateBandObjects)(LXInstance* parent);
};
void InstallNestedObjectServices(const NestedObjectServices& services);
const NestedObjectServices& NestedServices();

class LXReportGob final : public LXGob {
public:
    LXReportGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    void DeleteDefinition(SyntaxContext* ctx) override;
    void RecompileExpressions(SyntaxContext* ctx) override;
    GobAttrSlots Slots() override;
    int32_t GetAutoHeight(LXInstance* instance, PaintRecord* paint, int32_t row) override;
    int16_t GetBorder() override { return 0; }
    void InvalidateGeometry() override;

    ReportGobDefinition* record() const { return static_cast<ReportGobDefinition*>(definition); }
};
