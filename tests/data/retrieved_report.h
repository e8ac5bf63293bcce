// A compiled report over a test database: compiled from source, set up
// without a window, connected and retrieved.
#pragma once

#include <gtest/gtest.h>

#include "data/db_context.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "host/compile.h"
#include "host/control_window.h"
#include "host/instance.h"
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
