// A compiled report over a test database: compiled from source, set up
// without a window, connected and retrieved.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "data/buffer.h"
#include "data/db_context.h"
#include "data/items.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

// The report, or null after a test failure; expectedRows rows retrieved.
inline LXInstance* RetrievedReport(const char16_t* source, LXHostContext* host, shTransaction* db,
                                   int expectedRows) {
    char16_t error[256] = {};
    LXInstance* report = lxCompile(source, error, host, 0);
    if (report == nullptr) {
        ADD_FAILURE() << text16::ToUtf8(error);
        return nullptr;
    }
    EXPECT_NE(RunWindowlessSetup(report), 0);
    SetTransObject(report, db);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), expectedRows);
    return report;
}

// The long values of column 1 of every row of a buffer, in order.
inline std::vector<int32_t> ColumnOneIds(LXInstance* report, int buffer) {
    std::vector<int32_t> ids;
    for (int32_t row = 1; row <= GetRowCount(report->tableData, buffer); ++row) {
        double v = 0;
        EXPECT_EQ(GetItemTyped(report, buffer, 2, row, 1, &v, 0), 0);
        ids.push_back(int32_t(v));
    }
    return ids;
}
