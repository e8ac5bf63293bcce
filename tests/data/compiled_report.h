// A report compiled from a table element's columns (one detail band, 20
// units high) and set up without a window.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/runtime.h"
#include "definition/compile_report.h"
#include "core/instance.h"
#include "platform/shr/text16.h"

inline LXInstance* CompiledReport(const std::u16string& columns) {
    std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\ntable(" + columns + u")\n";
    char16_t error[256] = {};
    LXInstance* report = lxCompile(source.c_str(), error, nullptr, 0);
    EXPECT_NE(report, nullptr) << text16::ToUtf8(error);
    if (report != nullptr) {
        EXPECT_NE(RunWindowlessSetup(report), 0);
    }
    return report;
}
