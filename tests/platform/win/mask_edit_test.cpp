// The masked edit window: typing through the mask (literals skipped,
// refused characters), Backspace and Delete blanking places, pasting, the
// text set through the mask, and values loaded and read by kind.
#include "platform/shr/edit_mask.h"
#include "platform/shr/numtext.h"
#include "platform/win/clipboard.h"
#include "platform/win/mask_calendar.h"
#include "platform/win/mask_edit.h"
#include "platform/win/sysmetrics.h"
#include "win_fixture.h"

using namespace wintest;

namespace {

class MaskEditTest : public WinTest {
protected:
    HWND Mask(const char16_t* mask, int kind, const char16_t* text = u"", DWORD behaviour = 0) {
        if (!top) top = Top(WS_POPUP | WS_VISIBLE, 300, 120);
        EditMaskCreate record;
        record.mask = mask;
        record.kind = kind;
        record.text = text;
        record.behaviour = behaviour;
        HWND e = CreateWindowExW(0, kMaskEditClass, u"", WS_CHILD | WS_VISIBLE, 10, 10, 250, 24, top, nullptr,
                                 nullptr, &record);
        SetFocus(e);
        return e;
    }
    HWND Create(const EditMaskCreate& record) {
        if (!top) top = Top(WS_POPUP | WS_VISIBLE, 300, 120);
        HWND e = CreateWindowExW(0, kMaskEditClass, u"", WS_CHILD | WS_VISIBLE, 10, 10, 250, 24, top, nullptr,
                                 nullptr, const_cast<EditMaskCreate*>(&record));
        SetFocus(e);
        return e;
    }
    void TearDown() override {
        if (top) DestroyWindow(top);
        SetKeyboardState(std::vector<BYTE>(256, 0).data());
        WinTest::TearDown();
    }
    static std::u16string Text(HWND e) {
        char16_t buf[128] = {};
        GetWindowTextW(e, buf, 128);
        return buf;
    }
    static void Type(HWND e, std::u16string_view keys) {
        for (char16_t c : keys) SendMessageW(e, WM_CHAR, c, 0);
    }
    static int Caret(HWND e) {
        DWORD a = 0, b = 0;
        SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return int(b);
    }

    HWND top = nullptr;
};

TEST_F(MaskEditTest, TypingSkipsLiteralsAndRefusesWhatAPlaceDoesNotTake) {
    HWND e = Mask(u"(###) ###-####", shMaskString);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Text(e), u"(   )    -    ");
    EXPECT_EQ(shEditMaskKind(e), shMaskString);
    SendMessageW(e, EM_SETSEL, 0, 0);
    Type(e, u"55x5");
    EXPECT_EQ(Text(e), u"(555)    -    ");
    EXPECT_EQ(Caret(e), 6);  // past the literal ") "
    EXPECT_NE(SendMessageW(e, EM_GETMODIFY, 0, 0), 0);
    Type(e, u"1234567");
    EXPECT_EQ(Text(e), u"(555) 123-4567");
    // Everything typed: a further character has no place.
    Type(e, u"9");
    EXPECT_EQ(Text(e), u"(555) 123-4567");
    EditMaskValue value;
    ASSERT_TRUE(shEditMaskSave(e, &value));
    EXPECT_EQ(value.text, u"5551234567");
}

TEST_F(MaskEditTest, BackspaceDeleteAndCutBlankPlaces) {
    HWND e = Mask(u"##-##", shMaskString, u"1234");
    EXPECT_EQ(Text(e), u"12-34");
    // Backspace after the literal blanks the place before it.
    SendMessageW(e, EM_SETSEL, 3, 3);
    SendMessageW(e, WM_CHAR, 0x08, 0);
    EXPECT_EQ(Text(e), u"1 -34");
    EXPECT_EQ(Caret(e), 1);
    // Delete on a literal blanks the next place; the caret stays.
    SendMessageW(e, EM_SETSEL, 2, 2);
    SendMessageW(e, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Text(e), u"1 - 4");
    // A selection typed over is blanked first.
    SendMessageW(e, EM_SETSEL, 0, 5);
    Type(e, u"9");
    EXPECT_EQ(Text(e), u"9 -  ");
    SendMessageW(e, EM_SETSEL, 0, 5);
    SendMessageW(e, WM_CUT, 0, 0);
    EXPECT_EQ(Text(e), u"  -  ");
    std::u16string clip;
    ASSERT_TRUE(shClipboardGetText(&clip));
    EXPECT_EQ(clip, u"9 -  ");
}

TEST_F(MaskEditTest, PasteGoesThroughThePlaces) {
    HWND e = Mask(u"!!-###", shMaskString);
    shClipboardSetText(u"ab12x3");
    SendMessageW(e, EM_SETSEL, 0, 0);
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), u"AB-123");  // "x" is no digit: "3" takes the place
    EditMaskValue value;
    shEditMaskSave(e, &value);
    EXPECT_EQ(value.text, u"AB123");
}

TEST_F(MaskEditTest, ReadOnlyTakesNothing) {
    HWND e = Mask(u"###", shMaskString, u"123", maskReadOnly);
    SendMessageW(e, EM_SETSEL, 0, 0);
    Type(e, u"9");
    SendMessageW(e, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Text(e), u"123");
}

TEST_F(MaskEditTest, DatesLoadedTypedAndSaved) {
    HWND e = Mask(u"dd/mm/yyyy", shMaskDate);
    EditMaskValue in;
    ASSERT_EQ(shDateTimeFromYMD(&in.dateTime, 2024, 3, 5), 0);
    shEditMaskRestore(e, in);
    EXPECT_EQ(Text(e), u"05/03/2024");
    EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), 0);  // loaded, not typed
    EditMaskValue out;
    ASSERT_TRUE(shEditMaskSave(e, &out));
    EXPECT_FALSE(out.isNull);
    EXPECT_EQ(out.dateTime.day, 5);
    EXPECT_EQ(out.dateTime.month, 2);
    // A day the month has not: no value, the picture comes back as text.
    SendMessageW(e, EM_SETSEL, 0, 0);
    Type(e, u"31");
    EXPECT_EQ(Text(e), u"31/03/2024");
    ASSERT_TRUE(shEditMaskSave(e, &out));
    SendMessageW(e, EM_SETSEL, 3, 3);
    Type(e, u"04");
    EXPECT_FALSE(shEditMaskSave(e, &out));
    EXPECT_EQ(out.text, u"2024-04-31");  // in an order no date order misreads
    // Reset: nothing typed, a null value.
    shEditMaskReset(e);
    EXPECT_EQ(Text(e), u"  /  /    ");
    ASSERT_TRUE(shEditMaskSave(e, &out));
    EXPECT_TRUE(out.isNull);
    // A text set on the window is read as a date and shown through the mask.
    SetWindowTextW(e, u"2023-12-01");
    EXPECT_EQ(Text(e), u"01/12/2023");
}

TEST_F(MaskEditTest, NumbersTakeSignDigitsAndOneSeparator) {
    shSetDecimalSeparator(u'.');
    HWND e = Mask(u"#,##0.00", shMaskNumber);
    EditMaskValue in;
    in.number = 1234.5;
    shEditMaskRestore(e, in);
    EXPECT_EQ(Text(e), u"1,234.50");
    EditMaskValue out;
    ASSERT_TRUE(shEditMaskSave(e, &out));
    EXPECT_EQ(out.text, u"1234.50");
    SendMessageW(e, EM_SETSEL, 0, -1);
    Type(e, u"-1x2.5.6-");
    EXPECT_EQ(Text(e), u"-12.56");
    ASSERT_TRUE(shEditMaskSave(e, &out));
    EXPECT_EQ(out.text, u"-12.56");
    SendMessageW(e, EM_SETSEL, 0, -1);
    SendMessageW(e, WM_CHAR, 0x08, 0);
    ASSERT_TRUE(shEditMaskSave(e, &out));
    EXPECT_TRUE(out.isNull);
}

TEST_F(MaskEditTest, AutoSkipMovesOnAfterTheLastPlace) {
    HWND e = Mask(u"##", shMaskString, u"", maskAutoSkip);
    std::vector<WPARAM> keys;
    // What reaches the window's procedure as a key: recorded by a
    // procedure put in front of the class's.
    static std::vector<WPARAM>* seen = nullptr;
    static WNDPROC previous = nullptr;
    seen = &keys;
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_KEYDOWN) seen->push_back(wp);
            return CallWindowProcW(previous, w, m, wp, lp);
        })));
    SendMessageW(e, EM_SETSEL, 0, 0);
    Type(e, u"1");
    EXPECT_TRUE(keys.empty());
    Type(e, u"2");
    EXPECT_EQ(keys, std::vector<WPARAM>{VK_TAB});
    seen = nullptr;
}

// Spin keys and button presses step the value: a number within its range,
// the date part at the caret, a code table's values in order.
TEST_F(MaskEditTest, SpinKeysAndButtonsStepTheValue) {
    struct Case {
        const char16_t* mask;
        int kind;
        const char16_t* text;
        DWORD behaviour;
        int increment;
        const char16_t* range;
        const char16_t* values;
        int caret;
        const char* keys;  // U/D the arrow keys, u/d a press on the upper/lower button
        const char16_t* shown;
        bool modified;
    } cases[] = {
        {u"#,##0.00", shMaskNumber, u"10", maskSpin, 5, u"0~20", nullptr, 0, "UUU", u"20.00", true},
        {u"#,##0.00", shMaskNumber, u"10", maskSpin, 5, u"0~20", nullptr, 0, "ddd", u"0.00", true},
        {u"#,##0.00", shMaskNumber, u"", maskSpin, 0, u"", nullptr, 0, "UU", u"1.00", true},  // starts at 0
        {u"dd/mm/yyyy", shMaskDate, u"2024-01-31", maskSpin, 0, u"", nullptr, 3, "U", u"29/02/2024", true},
        {u"dd/mm/yyyy", shMaskDate, u"2024-01-31", maskSpin, 0, u"", nullptr, 0, "d", u"30/01/2024", true},
        {u"##", shMaskString, u"", maskSpin | maskCodeTable, 0, u"", u"Low\t10/Mid\t20/High\t30/", 0, "U", u"10", true},
        {u"##", shMaskString, u"", maskSpin | maskCodeTable, 0, u"", u"Low\t10/Mid\t20/High\t30/", 0, "uuuu", u"30", true},
        {u"##", shMaskString, u"20", maskSpin | maskCodeTable, 0, u"", u"Low\t10/Mid\t20/High\t30/", 0, "D", u"10", true},
        {u"#,##0.00", shMaskNumber, u"10", maskSpin | maskReadOnly, 5, u"", nullptr, 0, "UU", u"10.00", false},
        {u"#,##0.00", shMaskNumber, u"10", 0, 5, u"", nullptr, 0, "u", u"10.00", false},  // no spin, no buttons
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys);
        EditMaskCreate record;
        record.mask = c.mask;
        record.kind = c.kind;
        record.text = c.text;
        record.behaviour = c.behaviour;
        record.spinIncrement = c.increment;
        record.spinRange = c.range;
        record.values = c.values;
        HWND e = Create(record);
        ASSERT_NE(e, nullptr);
        SendMessageW(e, EM_SETSEL, WPARAM(c.caret), LPARAM(c.caret));
        const int x = 250 - GetSystemMetrics(SM_CXVSCROLL) / 2;
        for (const char* k = c.keys; *k != 0; ++k) {
            if (*k == 'U' || *k == 'D') SendMessageW(e, WM_KEYDOWN, *k == 'U' ? VK_UP : VK_DOWN, 0);
            else SendMessageW(e, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, *k == 'u' ? 3 : 20));
        }
        EXPECT_EQ(Text(e), c.shown);
        EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0) != 0, c.modified);
        DestroyWindow(e);
    }
}

// The drop-down calendar opens on the editor's day, moves by keys and
// months, and the day picked goes in as typed.
TEST_F(MaskEditTest, TheCalendarPicksADay) {
    EditMaskCreate record;
    record.mask = u"dd/mm/yyyy";
    record.kind = shMaskDate;
    record.text = u"2024-03-05";
    record.behaviour = maskDropCalendar;
    HWND e = Create(record);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(shEditMaskButtonWidth(e), GetSystemMetrics(SM_CXVSCROLL));
    SendMessageW(e, WM_KEYDOWN, VK_F4, 0);
    HWND calendar = shEditMaskCalendar(e);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(MaskCalendarMarked(calendar).day, 5);
    // A day on, a month on, Enter: the sixth of April goes in.
    SendMessageW(e, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(e, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(Text(e), u"05/03/2024");
    SendMessageW(e, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(shEditMaskCalendar(e), nullptr);
    EXPECT_FALSE(IsWindow(calendar));
    EXPECT_EQ(Text(e), u"06/04/2024");
    EXPECT_NE(SendMessageW(e, EM_GETMODIFY, 0, 0), 0);

    // The button opens it again; the title's left arrow goes a month back;
    // a press on a day picks it.
    SendMessageW(e, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250 - 3, 10));
    calendar = shEditMaskCalendar(e);
    ASSERT_NE(calendar, nullptr);
    SendMessageW(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(MaskCalendarMarked(calendar).month, 2);
    POINT day{};
    ASSERT_TRUE(MaskCalendarDayPoint(calendar, 2024, 2, 20, &day));
    SendMessageW(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(day.x, day.y));
    EXPECT_EQ(Text(e), u"20/03/2024");
    EXPECT_EQ(shEditMaskCalendar(e), nullptr);

    // Esc closes it without a pick; so does the editor losing the focus.
    SendMessageW(e, WM_KEYDOWN, VK_F4, 0);
    ASSERT_NE(shEditMaskCalendar(e), nullptr);
    SendMessageW(e, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(shEditMaskCalendar(e), nullptr);
    EXPECT_EQ(Text(e), u"20/03/2024");
    SendMessageW(e, WM_KEYDOWN, VK_F4, 0);
    ASSERT_NE(shEditMaskCalendar(e), nullptr);
    SetFocus(top);
    EXPECT_EQ(shEditMaskCalendar(e), nullptr);
}

// A date-time keeps the time it shows when a day is picked.
TEST_F(MaskEditTest, ACalendarPickKeepsTheTime) {
    EditMaskCreate record;
    record.mask = u"dd/mm/yyyy hh:mm";
    record.kind = shMaskDateTime;
    record.text = u"2024-03-05 14:30";
    record.behaviour = maskDropCalendar;
    HWND e = Create(record);
    ASSERT_NE(e, nullptr);
    shEditMaskDropCalendar(e);
    ASSERT_NE(shEditMaskCalendar(e), nullptr);
    SendMessageW(e, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(e, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Text(e), u"12/03/2024 14:30");
}

}  // namespace
