// A report compiled from source and set up without a window: the rows are
// the source's own inline data.
#pragma once

#include <gtest/gtest.h>

#include "data/runtime.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

class InlineReportTest : public ::testing::Test {
protected:
    explicit InlineReportTest(const char16_t* source) : source_(source) {}
    void SetUp() override {
        char16_t error[256] = {};
        report = lxCompile(source_, error, &host, 0);
        ASSERT_NE(report, nullptr) << text16::ToUtf8(error);
        ASSERT_EQ(RunWindowlessSetup(report), 1);
        table = report->tableData;
    }
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
    }

    LXHostContext host{};
    LXInstance* report = nullptr;
    TableData* table = nullptr;

private:
    const char16_t* source_;
};
