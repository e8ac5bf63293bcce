// Groups: the group definition record, the LXGroup object with its header
// and trailer bands, and the group element's Describe and syntax.
#pragma once

#include <cstdint>

#include "definition/object.h"

struct AttrExpr;
struct AggregateList;
struct BandDefinition;
struct ExprSortList;
struct GroupStarts;
struct LXInstance;
class LXBand;

struct GroupDefinition {
    GroupDefinition* next;  // the instance's list, ordered by level
    GroupDefinition* prev;
    BandDefinition* header;
    BandDefinition* trailer;
    // Sort entries; while the source compiles one pending entry whose key is
    // a marked string constant holding the sort text.
    ExprSortList* sort;
    void* secondList;  // kept for the definition image
    AggregateList* aggregates;  // the aggregates over the group's rows; null: none
    int16_t level;     // as written while compiling; the position from 0 afterwards
    uint16_t byCount;
    uint8_t newPage;
    uint8_t resetPageCount;
    uint8_t headerSuppress;
    AttrExpr** by;  // column references or expressions
    int32_t startRow;  // run time: first row of the group being computed
    GroupStarts* starts;  // run time: where the groups of the level begin (data/group_starts.h)
};

class LXGroup : public LXVisualObject {
public:
    LXGroup(LXInstance* instance, GroupDefinition* definition);
    ~LXGroup() override;

    // attribute: "header." or "trailer." and the attribute. 1 answered, 0 not
    // answered, -1 unknown.
    int Describe(SyntaxContext* ctx, const char16_t* attribute) override;
    int Modify(SyntaxContext* ctx, const char16_t* attribute) override;
    int WriteSyntax(SyntaxContext* ctx) override;
    int Accept(LXVisitor* visitor) override;
    // The group element with the level the report gives it.
    void WriteElement(SyntaxContext* ctx, int level);

    // Heights of the bands for a row, report units.
    int32_t GetHeaderHeight(int32_t row) const;
    int32_t GetTrailerHeight(int32_t row) const;

    LXGroup* next;
    LXGroup* previous;
    LXBand* headerBand;
    LXBand* trailerBand;
    GroupDefinition* definition;
    LXInstance* instance;
};

// True when the pending sort entry of the list is still the marked text.
bool IsPendingSort(const ExprSortList* sort);
