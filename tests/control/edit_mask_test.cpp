// Masked columns edited on a report window: the stored value shown through
// the mask, typing into the mask, Tab away storing the value the picture
// stands for, and a picture that is no value refused with the editor
// keeping it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "control/edit_windows.h"
#include "paint/item_geometry.h"
#include "control/report_input.h"
#include "control/report_window.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/current_item.h"
#include "data/item_edit.h"
#include "data/item_text.h"
#include "data/row_geometry.h"
#include "platform/shr/pool.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "objects/column.h"
#include "platform/shr/numtext.h"
#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/mask_calendar.h"
#include "platform/win/mask_edit.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvEditMaskTestOwner";

// phone: a string through "###-####"; day: a date through "dd/mm/yyyy";
// amount: a number through "#,##0.00"; code: a plain edit after them. On a
// second line: qty spins by 5 up to 50, due has a drop-down calendar, level
// spins through its code table.
const char16_t kSource[] =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=40)\n"
    u"table(column=(type=char(10) name=phone dbname=\"t.phone\")"
    u" column=(type=date name=day dbname=\"t.day\")"
    u" column=(type=number name=amount dbname=\"t.amount\")"
    u" column=(type=char(10) name=code dbname=\"t.code\")"
    u" column=(type=number name=qty dbname=\"t.qty\")"
    u" column=(type=date name=due dbname=\"t.due\")"
    u" column=(type=char(2) name=level dbname=\"t.level\" values=\"Low\t10/Mid\t20/High\t30/\"))\n"
    u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"70\" height=\"16\" name=phone tabsequence=10"
    u" editmask.mask=\"###-####\")\n"
    u"column(band=detail id=2 x=\"80\" y=\"2\" width=\"70\" height=\"16\" name=day tabsequence=20"
    u" editmask.mask=\"dd/mm/yyyy\")\n"
    u"column(band=detail id=3 x=\"160\" y=\"2\" width=\"70\" height=\"16\" name=amount tabsequence=30"
    u" editmask.mask=\"#,##0.00\")\n"
    u"column(band=detail id=4 x=\"240\" y=\"2\" width=\"50\" height=\"16\" name=code tabsequence=40 edit.limit=10)\n"
    u"column(band=detail id=5 x=\"2\" y=\"22\" width=\"70\" height=\"16\" name=qty tabsequence=50"
    u" editmask.mask=\"##0\" editmask.spin=yes editmask.spinincr=5 editmask.spinrange=\"0~~50\")\n"
    u"column(band=detail id=6 x=\"80\" y=\"22\" width=\"90\" height=\"16\" name=due tabsequence=60"
    u" editmask.mask=\"dd/mm/yyyy\" editmask.ddcalendar=yes)\n"
    u"column(band=detail id=7 x=\"180\" y=\"22\" width=\"50\" height=\"16\" name=level tabsequence=70"
    u" editmask.mask=\"##\" editmask.spin=yes editmask.codetable=yes)\n"
    u"data(\"5551234\", 2024-03-05, 1234.5, \"a\", 10, 2024-03-05, \"10\","
    u" \"5550000\", null, null, \"b\", 20, null, \"30\")\n";

std::vector<uint16_t>* gEvents = nullptr;

LRESULT Host(HWND window, UINT message, WPARAM wParam, LPARAM, LXHostContext*) {
    if (message != WM_COMMAND) return 0;
    const auto code = uint16_t(HIWORD(wParam));
    if (gEvents != nullptr) gEvents->push_back(code);
    // Item errors are the host's to show: refused quietly.
    if (code == evItemError) SetActionCode(GetWindowInstance(window), 1);
    return 0;
}

class EditMaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        shSetDecimalSeparator(u'.');
        gEvents = &events_;
        host_.noUserPrompts = 1;
        char16_t error[256] = {};
        in_ = lxCompile(Source(), error, &host_, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 320, 101, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        in_->notifyCallback = Host;
        lvPumpMessages();
        editors_ = EditManagerOf(in_);
        ASSERT_NE(editors_, nullptr);
        SetFocus(window_);
    }
    virtual const char16_t* Source() const { return kSource; }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
        gEvents = nullptr;
    }
    HWND Edit(int32_t row, int id) {
        const auto* column = static_cast<const ColumnDefinition*>(in_->tableData->columns[id].object);
        int position = -1;
        for (int i = 0; i < TabCount(in_->tableData); ++i)
            if (TabColumn(in_->tableData, i) == column) position = i;
        editors_->Show(row, position, true, true, -1);
        UpdateWindow(window_);
        return editors_->CurrentEditor();
    }
    static std::u16string Text(HWND window) {
        char16_t buffer[64] = {};
        GetWindowTextW(window, buffer, 64);
        return buffer;
    }
    static void Type(HWND editor, const char16_t* keys) {
        SendMessageW(editor, EM_SETSEL, 0, -1);
        for (const char16_t* p = keys; *p != 0; ++p) SendMessageW(editor, WM_CHAR, *p, 0);
    }
    void Tab(HWND editor) {
        SendMessageW(editor, WM_KEYDOWN, VK_TAB, 0);
        UpdateWindow(window_);
    }
    std::u16string Item(int32_t row, int column) { return GetItemRawText(in_, row, column); }

    LXHostContext host_{};
    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
    EditManager* editors_ = nullptr;
    std::vector<uint16_t> events_;
};

TEST_F(EditMaskTest, StoredValuesShowThroughTheMask) {
    struct Case {
        int32_t row;
        int column;
        const char16_t* shown;
        std::optional<std::u16string> text;  // GetText before anything is typed
    };
    const Case cases[] = {
        {0, 1, u"555-1234", u"5551234"},
        {0, 2, u"05/03/2024", u"2024-03-05"},
        {0, 3, u"1,234.50", u"1234.50"},
        {1, 2, u"  /  /    ", std::nullopt},  // a null date: the blank picture, null back
        {1, 3, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.column));
        HWND editor = Edit(c.row, c.column);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(shEditMaskKind(editor), c.column == 1 ? 1 : c.column == 2 ? 3 : 2);
        EXPECT_EQ(Text(editor), c.shown);
        std::optional<std::u16string> text = editors_->GetText();
        if (c.column == 2 && text.has_value()) text->resize(std::min<size_t>(text->size(), 10));
        EXPECT_EQ(text, c.text);
        EXPECT_FALSE(in_->Flag2(lxState2EditChanged));
    }
}

// Typed into each masked column and Tab on: the row holds what the
// pictures stand for.
TEST_F(EditMaskTest, TypedAndTabbedAwayTheRowHoldsTheValue) {
    HWND phone = Edit(0, 1);
    ASSERT_NE(phone, nullptr);
    Type(phone, u"98x76543");
    EXPECT_EQ(Text(phone), u"987-6543");
    Tab(phone);
    EXPECT_EQ(in_->tableData->currentColumn, 2);
    EXPECT_EQ(Item(0, 1), u"9876543");

    HWND day = editors_->CurrentEditor();
    EXPECT_EQ(Text(day), u"05/03/2024");
    Type(day, u"24122023");
    Tab(day);
    EXPECT_EQ(in_->tableData->currentColumn, 3);
    EXPECT_EQ(Item(0, 2).substr(0, 10), u"2023-12-24");

    HWND amount = editors_->CurrentEditor();
    Type(amount, u"-12.5");
    Tab(amount);
    EXPECT_EQ(in_->tableData->currentColumn, 4);
    EXPECT_EQ(Item(0, 3), u"-12.5");
}

// A number that does not fit the amount's mask "#,##0.00" is refused when
// left, not read as another: more decimals than the mask shows (typed, a
// "," or "." is the decimal separator) and a group separator out of its
// place. The editor keeps it and the row its value.
TEST_F(EditMaskTest, ANumberThatDoesNotFitTheMaskIsRefused) {
    struct Case {
        const char16_t* keys;  // typed over the picture; null: "9" typed at position 2
        const char16_t* shown;
    };
    const Case cases[] = {
        {u"1,000.555", u"1.000555"},
        {u"2.500,00", u"2.50000"},
        {u"12.345", u"12.345"},
        {nullptr, u"1,9234.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.shown));
        HWND amount = Edit(0, 3);
        ASSERT_NE(amount, nullptr);
        if (c.keys != nullptr) {
            Type(amount, c.keys);
        } else {
            SendMessageW(amount, EM_SETSEL, 2, 2);
            SendMessageW(amount, WM_CHAR, u'9', 0);
        }
        EXPECT_EQ(Text(amount), c.shown);
        events_.clear();
        in_->itemRefusal = itemRefusalNone;
        Tab(amount);
        EXPECT_EQ(in_->tableData->currentColumn, 3);
        EXPECT_NE(std::find(events_.begin(), events_.end(), uint16_t(evItemError)), events_.end());
        EXPECT_EQ(in_->itemRefusal, itemRefusalMask);
        EXPECT_EQ(ItemRefusalText(in_, itemRefusalMask, c.shown, 0, 3, nullptr),
                  u"'" + std::u16string(c.shown) + u"' does not fit the edit mask #,##0.00 of the column amount.");
        EXPECT_EQ(Text(editors_->CurrentEditor()), c.shown);
        EXPECT_EQ(Item(0, 3), u"1234.5");
        // Put back as it was for the next case.
        Type(editors_->CurrentEditor(), u"1234.5");
        Tab(editors_->CurrentEditor());
        ASSERT_EQ(in_->tableData->currentColumn, 4);
    }
}

// price: a number shown with a currency sign, negative in brackets; rate a
// percent; total a decimal through the currency format; code a plain edit.
const char16_t kPictureSource[] =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=number name=price dbname=\"t.price\")"
    u" column=(type=number name=rate dbname=\"t.rate\")"
    u" column=(type=decimal(2) name=total dbname=\"t.total\")"
    u" column=(type=char(10) name=code dbname=\"t.code\"))\n"
    u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"70\" height=\"16\" name=price tabsequence=10"
    u" editmask.mask=\"~\"Price ~\"$#,##0.00;(~\"Price ~\"$#,##0.00)\")\n"
    u"column(band=detail id=2 x=\"80\" y=\"2\" width=\"70\" height=\"16\" name=rate tabsequence=20"
    u" editmask.mask=\"0.00%\")\n"
    u"column(band=detail id=3 x=\"160\" y=\"2\" width=\"70\" height=\"16\" name=total tabsequence=30"
    u" editmask.mask=\"[currency]\")\n"
    u"column(band=detail id=4 x=\"240\" y=\"2\" width=\"50\" height=\"16\" name=code tabsequence=40 edit.limit=10)\n"
    u"data(-1234.5, 0.125, 99.5, \"a\")\n";

class NumberPictureTest : public EditMaskTest {
protected:
    const char16_t* Source() const override { return kPictureSource; }
};

// The pictures of number masks with literals, brackets and a percent sign
// are read back when left with Tab: a digit typed into the picture changes
// the value by that digit.
TEST_F(NumberPictureTest, PicturesWithLiteralsLeaveTheirValueInTheRow) {
    struct Case {
        const char16_t* shown;
        int at;  // where a "1" is typed
        const char16_t* typed;
        const char16_t* stored;
    };
    const Case cases[] = {
        {u"(Price $1,234.50)", 8, u"(Price $11,234.50)", u"-11234.5"},
        {u"12.50%", 0, u"112.50%", u"1.125"},
        {u"$99.50", 1, u"$199.50", u"199.50"},
    };
    ASSERT_NE(Edit(0, 1), nullptr);
    for (int column = 1; column <= 3; ++column) {
        const Case& c = cases[column - 1];
        SCOPED_TRACE(column);
        HWND editor = editors_->CurrentEditor();
        EXPECT_EQ(Text(editor), c.shown);
        SendMessageW(editor, EM_SETSEL, WPARAM(c.at), LPARAM(c.at));
        SendMessageW(editor, WM_CHAR, u'1', 0);
        EXPECT_EQ(Text(editor), c.typed);
        Tab(editor);
        ASSERT_EQ(in_->tableData->currentColumn, column + 1);
        EXPECT_EQ(Item(0, column), c.stored);
    }
    EXPECT_TRUE(std::find(events_.begin(), events_.end(), uint16_t(evItemError)) == events_.end());
}

// A date that does not exist is refused: the column stays current and the
// editor keeps what was typed; corrected, it is stored. A day and month
// typed the wrong way round is refused too, not read in the other order.
TEST_F(EditMaskTest, APictureThatIsNoValueIsRefusedAndKept) {
    HWND day = Edit(1, 2);
    ASSERT_NE(day, nullptr);
    Type(day, u"31022024");
    events_.clear();
    Tab(day);
    EXPECT_EQ(in_->tableData->currentColumn, 2);
    EXPECT_EQ(Text(editors_->CurrentEditor()), u"31/02/2024");
    EXPECT_NE(std::find(events_.begin(), events_.end(), uint16_t(evItemError)), events_.end());
    EXPECT_EQ(Item(1, 2), u"");
    Type(day, u"12132024");
    Tab(day);
    EXPECT_EQ(in_->tableData->currentColumn, 2);
    EXPECT_EQ(Item(1, 2), u"");
    Type(day, u"31022024");
    // Only the month mistyped: put right, it goes in.
    SendMessageW(day, EM_SETSEL, 3, 3);
    SendMessageW(day, WM_CHAR, u'0', 0);
    SendMessageW(day, WM_CHAR, u'3', 0);
    Tab(day);
    EXPECT_EQ(in_->tableData->currentColumn, 3);
    EXPECT_EQ(Item(1, 2).substr(0, 10), u"2024-03-31");
}

// A spin, a calendar pick and a code table's value stepped to, each in the
// editor of a report window: Tab on, and the row holds the value.
TEST_F(EditMaskTest, SpinAndCalendarPicksEndInTheRow) {
    // The number spins by 5 and stops at 50.
    HWND qty = Edit(0, 5);
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(Text(qty), u"10");
    SendMessageW(qty, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Text(qty), u"15");
    EXPECT_EQ(in_->tableData->currentColumn, 5);  // the arrow spins, the row stays
    RECT client{};
    GetClientRect(qty, &client);
    for (int i = 0; i < 10; ++i)
        SendMessageW(qty, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 2, 2));
    EXPECT_EQ(Text(qty), u"50");
    Tab(qty);
    EXPECT_EQ(Item(0, 5), u"50");

    // A press on the calendar button of the date opens the calendar; the
    // day pressed there goes in.
    EXPECT_EQ(in_->tableData->currentColumn, 6);
    HWND due = editors_->CurrentEditor();
    RECT item{};
    ASSERT_NE(GetItemScreenRect(in_, &item, 0, CurrentTabIndex(in_), true), 0);
    SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.right - 2, (item.top + item.bottom) / 2));
    SendMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(item.right - 2, (item.top + item.bottom) / 2));
    HWND calendar = shEditMaskCalendar(due);
    ASSERT_NE(calendar, nullptr);
    POINT day{};
    ASSERT_TRUE(MaskCalendarDayPoint(calendar, 2024, 2, 20, &day));
    SendMessageW(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(day.x, day.y));
    EXPECT_EQ(Text(due), u"20/03/2024");
    Tab(due);
    EXPECT_EQ(Item(0, 6).substr(0, 10), u"2024-03-20");

    // The code table's next value.
    HWND level = editors_->CurrentEditor();
    EXPECT_EQ(in_->tableData->currentColumn, 7);
    EXPECT_EQ(Text(level), u"10");
    SendMessageW(level, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Text(level), u"20");
    Tab(level);
    EXPECT_EQ(Item(0, 7), u"20");
}

// Modify of a live editor's settings reaches the editor on the screen: a
// new spin increment and range, the calendar switched on (the spin goes),
// the spin switched on again.
TEST_F(EditMaskTest, ModifyChangesTheLiveSpinAndCalendar) {
    auto modify = [&](const char16_t* request) {
        char16_t* error = ModifyInstance(in_, request);
        EXPECT_EQ(error, nullptr) << text16::ToUtf8(request) << ": " << (error ? text16::ToUtf8(error) : "");
        lvPumpMessages();
    };
    modify(u"qty.editmask.spinincr=2 qty.editmask.spinrange=\"0~~13\"");
    HWND qty = Edit(0, 5);
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(Text(qty), u"10");
    SendMessageW(qty, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Text(qty), u"12");
    SendMessageW(qty, WM_KEYDOWN, VK_UP, 0);
    SendMessageW(qty, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Text(qty), u"13") << "the new range stops it";
    Tab(qty);

    // The plain masked date gets its calendar button.
    HWND day = Edit(0, 2);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(shEditMaskButtonWidth(day), 0);
    modify(u"day.editmask.ddcalendar=yes");
    day = Edit(0, 2);
    ASSERT_NE(day, nullptr);
    EXPECT_GT(shEditMaskButtonWidth(day), 0);
    shEditMaskDropCalendar(day);
    EXPECT_NE(shEditMaskCalendar(day), nullptr);
    Tab(day);

    // The spin switched off takes its buttons away.
    qty = Edit(1, 5);
    ASSERT_NE(qty, nullptr);
    EXPECT_GT(shEditMaskButtonWidth(qty), 0);
    modify(u"qty.editmask.spin=no");
    qty = Edit(1, 5);
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(shEditMaskButtonWidth(qty), 0);
}

// A report without windows keeps the masked editor's text in the slot:
// the item loaded shows through the mask, and the text read back is the
// value, as the editor window's would be.
TEST(WindowlessEditMask, TheSlotHoldsThePictureOfTheItem) {
    shSetDecimalSeparator(u'.');
    char16_t error[256] = {};
    LXInstance* in = lxCompile(kSource, error, nullptr, 0);
    ASSERT_NE(in, nullptr) << text16::ToUtf8(error);
    ASSERT_NE(RunWindowlessSetup(in), 0);
    EditManager* editors = EditManagerOf(in);
    ASSERT_NE(editors, nullptr);
    struct Case {
        int32_t row;
        int column;
        const char16_t* shown;  // the slot's text once the item is loaded
        std::optional<std::u16string> value;
        const char16_t* put;    // a text put as into the window
        std::optional<std::u16string> read;
    };
    const Case cases[] = {
        {0, 1, u"555-1234", u"5551234", u"98x76543", u"98 7654"},
        {0, 2, u"05/03/2024", u"2024-03-05", u"24/12/2023", u"2023-12-24"},
        {1, 2, u"  /  /    ", std::nullopt, u"31/02/2024", std::nullopt},  // no date: blank
        {0, 3, u"1,234.50", u"1234.50", u"12x", u"12x"},                    // no number: kept for refusal
        {0, 4, u"a", u"a", u"zz", u"zz"},
    };
    // A date read back as the item text of its type, in the form the
    // report's settings give it: compared as the date it is.
    auto asDate = [](std::optional<std::u16string> text) -> std::optional<std::u16string> {
        shDateTime d{};
        if (!text.has_value() || shParseDateTime(&d, text->c_str(), shDateKindDate) != 0) return text;
        char16_t out[32] = {};
        shDateTimeToText(d, shDateKindDate, out, 32);
        return std::u16string(out);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.column));
        in->tableData->currentRow = c.row;
        in->tableData->currentColumn = c.column;
        char16_t* item = GetCurrentItemText(in);
        editors->SetText(item);
        shPoolFree(in->pool, item);
        EXPECT_EQ(editors->WindowlessText(), std::optional<std::u16string>(c.shown));
        std::optional<std::u16string> value = editors->GetText();
        EXPECT_EQ(c.column == 2 ? asDate(value) : value, c.value);
        ASSERT_TRUE(editors->PutWindowlessText(c.put));
        value = editors->GetText();
        EXPECT_EQ(c.column == 2 ? asDate(value) : value, c.read);
    }
    // Another item: nothing kept for it until it is loaded.
    in->tableData->currentRow = 1;
    in->tableData->currentColumn = 1;
    EXPECT_EQ(editors->WindowlessText(), std::nullopt);
    EXPECT_EQ(editors->GetText(), std::optional<std::u16string>(u"5550000"));
    lxDestroyInstance(in);
}

}  // namespace
