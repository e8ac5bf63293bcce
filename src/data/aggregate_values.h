// Aggregate computation: the value arrays of the aggregate lists (report,
// page, object and group ranges), the workers that compute every aggregate
// function over a row range of the primary buffer, and the recomputation
// entries with their deferral while the report does not redraw.
#pragma once

#include <cstdint>

#include "expression/expr_node.h"

struct AggregateList;
struct LXInstance;
struct TableData;
struct CumulativeValues;

// The stored result of one aggregate. Which member holds the value follows
// from the aggregate's opcode (AggregateResultKindOf); an empty slot reads
// as null.
enum AggregateResultKind : uint8_t {
    aggResultNone = 0,  // no worker: the slot stays as it is
    aggResultNumber,
    aggResultString,
    aggResultDateTime,
    aggResultDecimal,
    aggResultCumulative,
};

struct AggregateSlot {
    uint8_t kind;    // AggregateResultKind of the value held
    uint8_t filled;  // 0: empty (reads as null)
    union {
        double number;
        ExprString* string;  // a reference of its own; null for the null string
        shDateTime dateTime;
        shDecimal decimal;
        CumulativeValues* cumulative;  // reference counted
    };
};

// The results of one list: count slots in list order. Group values are
// shared by every row of the group (references counts the holders).
struct AggregateValues {
    int32_t references;
    uint16_t count;
};
inline AggregateSlot* AggregateValueSlots(AggregateValues* v) { return reinterpret_cast<AggregateSlot*>(v + 1); }
inline const AggregateSlot* AggregateValueSlots(const AggregateValues* v) {
    return reinterpret_cast<const AggregateSlot*>(v + 1);
}

AggregateResultKind AggregateResultKindOf(int opcode);

// The values unchanged when their count equals the list's; otherwise they
// lose a reference (freed with their values at zero) and a new all-empty
// array of the list's count with one reference is returned. Null values
// give a new array; a null or empty list gives null.
AggregateValues* ResizeAggregateValues(LXInstance* instance, AggregateValues* values, const AggregateList* list);
// Drops one reference; at zero the strings and cumulative blocks held are
// released and the array freed. Null is ignored.
void ReleaseAggregateValues(LXInstance* instance, AggregateValues* values);
// A new reference to the values (null passes through).
AggregateValues* RetainAggregateValues(AggregateValues* values);

// Computes the due aggregates of the list over rows [first, end) of the
// primary buffer into the values (sized by ResizeAggregateValues): an
// aggregate marked computed and not marked compute-again keeps its value.
// With useFlags false every aggregate is computed and the marks stay. The
// context's row is moved. Answers the list's count.
int ComputeAggregateList(EvalContext& ctx, AggregateList* list, AggregateValues* values, int32_t first,
                         int32_t end, bool useFlags = true);
// Computes the object-range aggregates with indexes [firstIndex, endIndex)
// over rows [first, end) into the instance's object values (marks neither
// read nor changed). Graph, crosstab and OLE objects call it for each row
// range they summarise.
void ComputeObjectAggregates(LXInstance* instance, int firstIndex, int endIndex, int32_t first, int32_t end);

// The value block of one slot as the evaluators read it (see
// EvalItemSource::AggregateValue); null for an empty slot or a bad index.
const void* AggregateSlotValue(const AggregateValues* values, int16_t index);

// True when the report list or the page list holds aggregates.
bool HasAggregates(const LXInstance* instance);
// The report list over every row of the primary buffer, now.
void RecalcReportAggregates(LXInstance* instance);
// The recomputation entries. While redraw is off and the report is not
// printing, RecalcAggregates, RecalcAllAggregates and RecalcPageAggregates
// only mark the aggregates pending; otherwise they clear the mark and
// compute the report range, both ranges, or the page range (the visible
// rows). RecalcAggregatesNow computes the report range at once.
void RecalcAggregates(LXInstance* instance);
void RecalcAggregatesNow(LXInstance* instance);
void RecalcAllAggregates(LXInstance* instance);
void RecalcPageAggregates(LXInstance* instance);
