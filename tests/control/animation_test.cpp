// An animated picture in a report window: the first paint shows its first
// frame and starts the picture's timer; each time the timer runs out
// (WM_TIMER with the picture's id) the window shows the next frame, after
// the last the first again, and the timer starts again with the frame's
// delay. Printing shows the first frame and starts nothing.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "control/report_window.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/object_timers.h"
#include "core/window_codes.h"
#include "data/runtime.h"
#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"
#include "temp_folder.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvAnimationTestOwner";

int GifWrite(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// Three whole 8 x 8 frames: red for 50 ms, green for 80 ms, blue for 120 ms.
std::vector<uint8_t> TrafficGif() {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EXPECT_EQ(EGifPutScreenDesc(gif, 8, 8, 8, 0, map), GIF_OK);
    GifFreeMapObject(map);
    const int delays[3] = {5, 8, 12};
    for (int f = 0; f < 3; ++f) {
        GraphicsControlBlock control{};
        control.DelayTime = delays[f];
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        size_t n = EGifGCBToExtension(&control, extension);
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), extension), GIF_OK);
        EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, 8, 8, false, nullptr), GIF_OK);
        std::vector<GifPixelType> row(8, GifPixelType(f + 1));
        for (int y = 0; y < 8; ++y) EXPECT_EQ(EGifPutLine(gif, row.data(), 8), GIF_OK);
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return out;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("LORVANTINE_INI");
        if (old != nullptr) saved_ = old, hadIni_ = true;
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvanimation"));
        ASSERT_FALSE(dir_.empty());
        std::vector<uint8_t> gif = TrafficGif();
        std::ofstream(dir_ + "/lights.gif", std::ios::binary)
            .write(reinterpret_cast<const char*>(gif.data()), std::streamsize(gif.size()));
        std::ofstream(dir_ + "/lorvantine.ini") << "[Lorvantine]\nPictureFolders=" << dir_ << "\n";
        setenv("LORVANTINE_INI", (dir_ + "/lorvantine.ini").c_str(), 1);
        shSettingsReload();
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
        if (hadIni_) {
            setenv("LORVANTINE_INI", saved_.c_str(), 1);
        } else {
            unsetenv("LORVANTINE_INI");
        }
        shSettingsReload();
        RemoveTempFolder(text16::FromUtf8(dir_));
    }
    void Open() {
        std::string s = "release 10;\nlorvantine(units=1 processing=0)\nheader(height=30)\ndetail(height=16)\n"
                        "table(column=(type=long name=g dbname=\"t.g\"))\n"
                        "bitmap(band=header name=lights filename=\"" +
                        dir_ + "/lights.gif\" x=\"4\" y=\"4\" height=\"8\" width=\"8\")\n"
                               "data(1)\n";
        std::u16string source = text16::FromUtf8(s);
        char16_t error[256] = {};
        in_ = lxCompile(source.c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        lvPumpMessages();
        UpdateWindow(window_);
    }
    // The picture's colour on the window and its entry's delay.
    std::string Shown() {
        COLORREF c = lvWindowPixel(window_, 7, 7);
        const char* colour = c == RGB(255, 0, 0) ? "red" : c == RGB(0, 255, 0) ? "green" : c == RGB(0, 0, 255) ? "blue" : "other";
        std::string delay = in_->objectTimerCount == 1 ? std::to_string(in_->objectTimers[0].words[0]) : "none";
        return std::string(colour) + "/" + delay;
    }
    // The picture's timer runs out; the window paints what it asks for.
    void Tick() {
        SendMessageW(window_, WM_TIMER, lxObjectTimerBase, 0);
        UpdateWindow(window_);
    }

    std::string dir_, saved_;
    bool hadIni_ = false;
    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

TEST_F(AnimationTest, EachTimerTickShowsTheNextFrameAndStartsTheTimerAgain) {
    Open();
    ASSERT_EQ(in_->objectTimerCount, 1);
    EXPECT_EQ(Shown(), "red/50");
    EXPECT_EQ(in_->objectTimers[0].repaintWanted, 0);  // its timer runs
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Tick();
        seen.push_back(Shown());
        EXPECT_EQ(in_->objectTimers[0].repaintWanted, 0) << i;
        EXPECT_EQ(in_->objectTimers[0].expired, 0) << i;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"green/80", "blue/120", "red/50", "green/80"}));
    // A paint without a tick leaves the frame where it is.
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    EXPECT_EQ(Shown(), "green/80");
    // Another object's timer id is no picture's: nothing moves.
    SendMessageW(window_, WM_TIMER, lxObjectTimerBase + 1, 0);
    UpdateWindow(window_);
    EXPECT_EQ(Shown(), "green/80");
}

}  // namespace
