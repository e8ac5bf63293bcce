// Painting tests: a compiled report to paint for, constant attribute values
// and a recording device context.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "definition/syntax_fixture.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

// Constant attribute values that live as long as the fixture.
class ConstantValues {
public:
    AttrExpr* Long(int32_t v) {
        AttrExpr& a = values_.emplace_back();
        a.longConstant = v;
        a.longCurrent = v;
        return &a;
    }
    AttrExpr* Text(const char16_t* text) {
        texts_.emplace_back(text);
        AttrExpr& a = values_.emplace_back();
        a.textConstant = texts_.back().data();
        return &a;
    }

private:
    std::deque<AttrExpr> values_;
    std::deque<std::u16string> texts_;
};

// A report in pixels with one text object, to paint for.
inline const char* kPaintReport =
    "release 10;\nlorvantine(units=1)\nheader(height=20)\ndetail(height=20)\n"
    "table(column=(type=long name=a dbname=\"t.a\"))\n"
    "text(band=detail x=\"1\" y=\"1\" width=\"50\" height=\"16\" text=\"x\" name=t)\n";

// A compiled report drawn on a 96 dpi screen and printer; fails the test
// when it does not compile.
class ScreenReport {
public:
    explicit ScreenReport(const char* source) : report_(Source(source)) {}
    LXInstance* Open() {
        EXPECT_TRUE(report_.ok()) << report_.Error();
        LXInstance* in = report_.instance;
        if (in != nullptr) {
            in->screenPixelsPerInchX = in->screenPixelsPerInchY = 96;
            in->pixelsPerInchX = in->pixelsPerInchY = 96;
        }
        return in;
    }

private:
    Compiled report_;
};

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        in_ = report_.Open();
        ASSERT_NE(nullptr, in_);
        dc_ = lvCreateRecordingDC(200, 100, false);
    }
    void TearDown() override {
        if (dc_ != nullptr) DeleteDC(dc_);
        lvGdiSetTestFont(TestFontConfig{});
    }

    ScreenReport report_{kPaintReport};
    LXInstance* in_ = nullptr;
    HDC dc_ = nullptr;
    ConstantValues values_;
};
