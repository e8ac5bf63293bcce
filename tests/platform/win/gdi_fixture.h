// Shared helpers of the drawing tests: a white recording DC with pixels and
// pixel probes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

namespace gditest {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class Canvas : public ::testing::Test {
protected:
    void SetUp() override { dc = lvCreateRecordingDC(W, H, true); ASSERT_NE(dc, nullptr); }
    void TearDown() override { DeleteDC(dc); }

    COLORREF px(int x, int y) const { return GetPixel(dc, x, y); }
    // Number of pixels of colour c in [l, r) x [t, b).
    int count(COLORREF c, int l = 0, int t = 0, int r = W, int b = H) const {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += px(x, y) == c;
        return n;
    }
    // The box of pixels that are not white (right and bottom exclusive).
    RECT inked() const {
        RECT box{W, H, 0, 0};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (px(x, y) != kWhite) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
    std::vector<LvDrawOp> ops() const { return lvDcRecordedOps(dc); }

    static constexpr int W = 64, H = 48;
    HDC dc = nullptr;
};

inline std::string str(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

inline HFONT pinnedFont(const char16_t* face, int height, int weight = FW_NORMAL) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

}  // namespace gditest
