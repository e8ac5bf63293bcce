// The nested-report context of an instance: what the data layer keeps for a
// report shown inside another report's rows (a nested child) or for a report
// that holds such children. The presentation styles own the activation of
// the children (styles/nested_child.h): the data layer reaches it through
// the hooks below, which the library's start-up installs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct LXInstance;
struct NestingLink;

struct NestedReportContext {
    int32_t rowCount;    // rows appended to the child while not in query mode
    int16_t allColumns;  // the criteria dialog offers every column
    uint16_t state;      // 0x04: the child is retrieving
    NestingLink* link;   // the nesting link (a child's, or a root's with report objects); null: none
    int32_t currentNestedRow;  // the parent row a nested operation works on
    int32_t parentRow;         // a nested child: the parent row it was last activated for; -1: none
};

// What the data layer asks of the nested-report style. Entries left null
// pass the report through (activate answers the instance itself) or do
// nothing.
struct NestedDataHooks {
    // Activates a nested child's data for parent row 0 (the host reaching a
    // composite report's child directly): the child, or null when it has no
    // record for row 0 or is busy for another row.
    LXInstance* (*activate)(LXInstance* child);
    void (*release)(LXInstance* child);
    // Stores the child's current buffers back into parent row 0's record.
    void (*writeBack)(LXInstance* child);
    // The report's end: every nested child of its rows goes.
    void (*destroyAll)(LXInstance* parent);
    // A child's ":name" criteria value: the item of the parent row it is
    // made for (the parent's column of that name) as text; 1, 0 for a null
    // item, -1 when the child has no parent row or the parent no such
    // column.
    int (*parentItemText)(LXInstance* child, std::u16string_view name, std::u16string* text);
};
void InstallNestedDataHooks(const NestedDataHooks& hooks);
const NestedDataHooks& NestedHooks();
