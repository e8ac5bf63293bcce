// The nested-report context of an instance: what the data layer keeps for a
// report shown inside another report's rows (a nested child) or for a report
// that holds such children. The presentation styles own the activation of
// the children; the data layer only counts the rows a child receives.
#pragma once

#include <cstdint>

struct NestedReportContext {
    int32_t rowCount;    // rows appended to the child while not in query mode
    int16_t allColumns;  // the criteria dialog offers every column
    uint16_t state;      // 0x04: the child is retrieving
};
