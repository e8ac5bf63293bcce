// A retrieved report for the interface-object tests, and a window that
// holds it in window long 0 (as a report control does) and records the
// private messages sent to it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "data/report_fixture.h"
#include "host/iface_objects.h"
#include "core/library.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

struct SentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const SentMessage&) const = default;
};

inline std::vector<SentMessage>& SentMessages() {
    static std::vector<SentMessage> sent;
    return sent;
}

// Answers every private message with 42 after recording it.
inline LRESULT HolderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg >= 1024) {
        SentMessages().push_back({msg, wp, lp});
        return 42;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

inline constexpr char16_t kObjects[] =
    u"column(name=id_col band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\" tabsequence=30)\n"
    u"column(name=name_col band=detail id=2 x=\"50\" y=\"0\" height=\"16\" width=\"60\")\n"
    u"compute(name=total band=summary x=\"0\" y=\"0\" height=\"16\" width=\"40\" expression=\"sum(amount for all)\")\n";

class IfaceTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        Open(u"", kObjects);
        WNDCLASSW wc{};
        wc.lpfnWndProc = HolderProc;
        wc.cbWndExtra = 8;
        wc.hInstance = lxModuleHandle();
        wc.lpszClassName = u"lv_iface_holder";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"lv_iface_holder", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(report));
        plain = CreateWindowExW(0, u"lv_iface_holder", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SentMessages().clear();
    }
    void TearDown() override {
        if (report != nullptr) {
            report->window = nullptr;
            report->presentationStyle = lxStyleTabular;
        }
        DestroyWindow(window);
        DestroyWindow(plain);
        ReportTest::TearDown();
    }
    // A pointer that is no report: memory of the test's own.
    LXInstance* Foreign() { return reinterpret_cast<LXInstance*>(foreignBytes); }

    HWND window = nullptr;  // holds the report
    HWND plain = nullptr;   // holds nothing
    alignas(16) unsigned char foreignBytes[4096] = {'q', 'l', 'x', 0};
};
