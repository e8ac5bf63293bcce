// The crosstab object (kind 10, element "crosstab"): the definition of a
// crosstab carried by a report. Its columns, rows and values lists name the
// expressions that give the crosstab's column keys, row keys and cells; it
// also keeps the source column names the crosstab was built from, whether
// the report shows only the crosstab and whether the crosstab is dynamic.
// It is never drawn and has no geometry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/gob.h"

struct CrosstabDefinition : GobDefinition {
    AttrExpr* columns;  // list holder (182): the column keys
    AttrExpr* rows;     // list holder: the row keys
    AttrExpr* values;   // list holder: the cell values
    char16_t* sourceNames;  // comma-separated source column names; null: none
    // The crosstab's range in the report's object-aggregate list, set by the
    // calculation.
    int32_t firstAggregate;
    int32_t lastAggregate;
    uint8_t crosstabOnly;
    uint8_t dynamic;  // from the report element's crosstab.dynamic
    AttrExpr* accessibleName;
    AttrExpr* accessibleDescription;
    int32_t accessibleRole;
};

// The element parser: the lexer stands after "crosstab(". 0 with the linked
// record (when out is given), or 1 with null and nothing linked.
int ParseCrosstabElement(SyntaxContext* ctx, GobDefinition** out);

// The report's first crosstab object (bands in ForEachBandObject's order,
// the foreground first); null when it has none.
CrosstabDefinition* FindCrosstabObject(LXInstance* instance);

// The source names of the report's first crosstab object, split at commas
// (blanks after a comma skipped), in their written case. False (and *names
// emptied) when there are none or when a name is empty, holds a character
// other than letters, digits, "_" and "$" or does not start with a letter,
// is "column", "lorvantine" or "data", or repeats another name (any case).
bool CollectCrosstabSourceNames(LXInstance* instance, std::vector<std::u16string>* names);
// Whether the names may be a crosstab's source names: at least one, each
// valid as above, none repeating another (any case).
bool AreCrosstabSourceNames(const std::vector<std::u16string>& names);


class LXCrosstabGob final : public LXGob {
public:
    LXCrosstabGob(LXInstance* instance, GobDefinition* definition) : LXGob(instance, definition) {}

    // Columns, rows, values and the accessibility values answer; band,
    // crosstabonly, sourcenames and unknown names are refused (1).
    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    // The object's own attributes never change: the report's crosstab
    // attributes change the definition.
    int Modify(SyntaxContext*, const char16_t*) override { return 1; }
    // Always written in the foreground band, wherever the source put it.
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    // The definition is the report's, not the object's: destroying the
    // object leaves it linked in its band (freed with the report), so the
    // crosstab survives a rebuild of the report's objects. The object lets
    // go of it, so the record is never freed while its band still lists it.
    void DeleteDefinition(SyntaxContext*) override { definition = nullptr; }
    void RecompileExpressions(SyntaxContext*) override {}
    GobAttrSlots Slots() override;
    int32_t GetX() override { return 0; }
    int32_t GetY() override { return 0; }
    int32_t GetWidth() override { return 0; }
    int32_t GetAutoHeight(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    int32_t GetSlideLeftX(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    int32_t GetSlideUpY(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    int32_t GetAutoWidth(LXInstance*, PaintRecord*, int32_t) override { return 0; }
    int32_t GetHeight() override { return 0; }
    int32_t GetPixelX() override { return 0; }
    int32_t GetPixelWidth() override { return 0; }
    void GetBounds(LXInstance*, int32_t out[4]) override { out[0] = out[1] = out[2] = out[3] = 0; }
    int16_t GetBorder() override { return 0; }

    CrosstabDefinition* record() const { return static_cast<CrosstabDefinition*>(definition); }
};
