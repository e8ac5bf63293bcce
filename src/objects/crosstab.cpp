// The crosstab object: its element parser, Describe and syntax writer.
#include "objects/crosstab.h"

#include "definition/attr_values.h"
#include "definition/keyword_table.h"
#include "definition/syntax_context.h"
#include "definition/visitor.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "definition/report_walk.h"
#include "objects/gob_attrs.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Source names are examined up to this many characters.
constexpr size_t kSourceNameLimit = 261;

// Compares whole names without regard to case: "Data" is reserved, "data1" is not.
bool IsReservedSourceName(std::u16string_view name) {
    return text16::EqualNoCase(name, u"column") || text16::EqualNoCase(name, u"lorvantine") ||
           text16::EqualNoCase(name, u"data");
}

bool IsValidSourceName(std::u16string_view name) {
    // The empty test must come first, since the next one reads the first character. A name starts
    // with a letter and goes on with letters, digits, "_" or "$": "sales_1" passes, "1sales" and
    // "my sales" do not.
    if (name.empty() || !text16::IsAlpha(name[0])) return false;
    std::u16string_view examined = name.substr(0, kSourceNameLimit);
    for (char16_t c : examined) {
        if (!text16::IsAlnum(c) && c != u'_' && c != u'$') return false;
    }
    return !IsReservedSourceName(name);
}


enum : uint16_t {
    ctAccessibleDescription = 0,
    ctAccessibleName = 1,
    ctAccessibleRole = 2,
    ctBand = 3,
    ctColumns = 4,
    ctCrosstabOnly = 5,
    ctRows = 6,
    ctValues = 7,
    ctSourceNames = 8,
};

constexpr KeywordEntry kCrosstabTable[] = {
    {u"ACCESSIBLEDESCRIPTION", ctAccessibleDescription, 1},
    {u"ACCESSIBLENAME", ctAccessibleName, 1},
    {u"ACCESSIBLEROLE", ctAccessibleRole, 1},
    {u"BAND", ctBand, 0},
    {u"COLUMNS", ctColumns, 1},
    {u"CROSSTABONLY", ctCrosstabOnly, 0},
    {u"ROWS", ctRows, 1},
    {u"SOURCENAMES", ctSourceNames, 0},
    {u"VALUES", ctValues, 1},
};
constexpr GobKindTable kCrosstab{kCrosstabTable, KeywordCount(kCrosstabTable)};

// Only the accessibility values go through the shared handlers; the other slots keep their
// defaults. A null record gives slots with nothing set, so Slots() can be called on an object
// without a record.
GobAttrSlots CrosstabSlots(CrosstabDefinition* r) {
    GobAttrSlots s;
    if (r == nullptr) return s;
    s.accessibleName = &r->accessibleName;
    s.accessibleDescription = &r->accessibleDescription;
    s.accessibleRole = &r->accessibleRole;
    return s;
}

// The one place that ties the three list ids to their fields, used by the parser and by Describe.
// Null means that the id is not a list, and ReadCrosstabOwn then goes on to its switch.
AttrExpr** ListSlot(CrosstabDefinition* r, int id) {
    switch (id) {
    case ctColumns: return &r->columns;
    case ctRows: return &r->rows;
    case ctValues: return &r->values;
    default: return nullptr;
    }
}

int ReadCrosstabOwn(SyntaxContext* ctx, int id, void* own) {
    auto* r = static_cast<CrosstabDefinition*>(own);
    int16_t err = 0;
    if (AttrExpr** slot = ListSlot(r, id)) {
        *slot = ParseListExpressionString(ctx, &err);
        return err != 0 ? 1 : 0;
    }
    switch (id) {
    case ctCrosstabOnly:
        r->crosstabOnly = uint8_t(ParseBoolWord(ctx, &err));
        return err != 0 ? 1 : 0;
    case ctSourceNames: {
        char16_t* text = ParseStringLiteral(ctx);
        // The new text is checked before the earlier one is freed, so the field is never left
        // pointing to freed memory.
        if (text == nullptr) return 1;
        shPoolFree(ctx->instance->pool, r->sourceNames);  // the last one wins
        r->sourceNames = text;
        return 0;
    }
    default: return 1;
    }
}

// A nonzero answer ends the walk, so FindCrosstabObject gets the first crosstab and looks no
// further.
int StopAtFirst(LXInstance*, GobDefinition*, void*) {
    return 1;
}

}  // namespace

int ParseCrosstabElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) *out = nullptr;
    CrosstabDefinition v{};
    GobParsedValues parsed;
    if (ParseGobAttributes(ctx, kCrosstabTable, kCrosstab.count, CrosstabSlots(&v), &parsed, ReadCrosstabOwn, &v) !=
        0)
        return 1;
    // This setting comes from the syntax context and not from an attribute in the element.
    v.dynamic = (ctx->flags & lxSyntaxCrosstabDynamic) != 0 ? 1 : 0;
    auto* r = static_cast<CrosstabDefinition*>(shPoolAllocZero(ctx->instance->pool, sizeof(CrosstabDefinition)));
    if (r == nullptr) return 1;
    *r = v;
    // Linking is tried only after the record is finished, and a failure of either gives the record
    // back to the pool. The three nulls stand where a compute passes its x, width and border; a
    // crosstab has none of them.
    if (!FinishGobRecord(ctx, r, CrosstabSlots(r), parsed, gobCrosstab) ||
        !LinkParsedGob(ctx, r, nullptr, nullptr, nullptr)) {
        shPoolFree(ctx->instance->pool, r);
        return 1;
    }
    if (out != nullptr) *out = r;
    return 0;
}

CrosstabDefinition* FindCrosstabObject(LXInstance* instance) {
    if (instance == nullptr) return nullptr;
    return static_cast<CrosstabDefinition*>(ForEachBandObject(instance, nullptr, StopAtFirst, gobCrosstab));
}

GobAttrSlots LXCrosstabGob::Slots() {
    return CrosstabSlots(record());
}

int LXCrosstabGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = FindKeyword(name, kCrosstabTable, kCrosstab.count);
    // Unknown names and the three attributes that only the element itself can set are refused
    // here. The cast makes an id of 65535 count as negative too. What passes is an accessibility
    // attribute or one of the three lists, and that is why the result of ListSlot can be used
    // below without a null test.
    if (int16_t(id) < 0 || id == ctBand || id == ctCrosstabOnly || id == ctSourceNames) return 1;
    int32_t own = -1;
    int shared = DescribeGobAttribute(this, ctx, Slots(), kCrosstab, name, &own);
    if (shared >= 0) return shared;
    CrosstabDefinition* r = record();
    if (r == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    DescribeValue(ctx, *ListSlot(r, own));
    return 0;
}

int LXCrosstabGob::WriteSyntax(SyntaxContext* ctx) {
    CrosstabDefinition* r = record();
    if (r == nullptr) return 0;
    AppendOut(ctx, u"crosstab(");
    WriteAttribute(ctx, r->columns, u"columns");
    WriteAttribute(ctx, r->rows, u"rows");
    WriteAttribute(ctx, r->values, u"values");
    // The attribute is left out when no names were given; crosstabonly, by contrast, is written in
    // both states.
    if (r->sourceNames != nullptr) {
        AppendOut(ctx, u"sourcenames = ");
        WriteQuoted(ctx, r->sourceNames);
        AppendOut(ctx, u" ");
    }
    AppendOut(ctx, r->crosstabOnly != 0 ? u"crosstabonly=yes " : u"crosstabonly=no ");
    // The band is a fixed word and is not taken from the record.
    AppendOut(ctx, u" band=foreground ");
    WriteGobAccessibility(ctx, Slots());
    AppendOut(ctx, u")\r\n");
    return 1;
}

int LXCrosstabGob::Accept(LXVisitor* visitor) {
    return visitor != nullptr ? visitor->VisitCrosstab(this) : 1;
}

bool AreCrosstabSourceNames(const std::vector<std::u16string>& names) {
    std::vector<std::u16string> lowered;
    for (const std::u16string& name : names) {
        // Names are compared in lower case, so "Qty" and "qty" count as duplicates and the whole
        // list is refused. An empty list is refused as well, by the last line.
        std::u16string lower = text16::ToLower(name);
        for (const std::u16string& seen : lowered)
            if (seen == lower) return false;
        if (!IsValidSourceName(name)) return false;
        lowered.push_back(std::move(lower));
    }
    return !names.empty();
}

bool CollectCrosstabSourceNames(LXInstance* instance, std::vector<std::u16string>* names) {
    names->clear();
    CrosstabDefinition* crosstab = FindCrosstabObject(instance);
    if (crosstab == nullptr || crosstab->sourceNames == nullptr) return false;
    std::u16string_view text = crosstab->sourceNames;
    size_t start = 0;
    // Splits at commas and skips the spaces after each one: "a, b,c" gives a, b and c. Other
    // spaces stay in the name and make it invalid. A comma at the end adds an empty name, which is
    // invalid too.
    for (;;) {
        size_t comma = text.find(u',', start);
        names->emplace_back(
            text.substr(start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start));
        if (comma == std::u16string_view::npos) break;
        start = comma + 1;
        while (start < text.size() && text[start] == u' ') ++start;
    }
    // One bad name empties the whole list, so the caller gets either all the names and true, or
    // none and false.
    if (!AreCrosstabSourceNames(*names)) names->clear();
    return !names->empty();
}
