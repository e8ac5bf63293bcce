// The masked edit window: typing through the mask (literals skipped,
// refused characters), Backspace and Delete blanking places, pasting, the
// text set through the mask, and values loaded and read by kind.
#include "platform/shr/edit_mask.h"
#include "platform/shr/numtext.h"
#include "platform/win/clipboard.h"
#include "platform/win/mask_edit.h"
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

}  // namespace
