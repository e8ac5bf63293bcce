// Typed item access, item status and item text.
#include "data_fixture.h"

#include "data/item_text.h"
#include "data/items.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/text16.h"

namespace {

// The notify callback is a plain function and can capture nothing, so it reports through these
// globals. The row starts at -99, which no test passes, so that a row of 0 can only come from an
// event.
int gSetByTypeEvents = 0;
intptr_t gEventRow = -99;
LXInstance* gItemsReport = nullptr;

// The event code is in the part of wParam above the low 16 bits; other events are ignored. The row
// is read from the report's eventArgs during the call, and the report comes from gItemsReport
// because the callback's arguments don't include it.
LRESULT OnItemEvent(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    if ((wParam >> 16) == evItemSetByType) {
        ++gSetByTypeEvents;
        gEventRow = gItemsReport->eventArgs.words[0];
    }
    return 0;
}

// Columns: 1 string, 2 number, 3 long, 4 decimal(2), 5 datetime, 6 date,
// 7 blob, 8 unsigned long (key).
class ItemsTest : public ::testing::Test {
protected:
    // PutItem counts rows from 0, while the item functions under test mostly count from 1, so r ==
    // 0 here is row 1 there. Columns 4 to 8 are left unset, and later tests rely on their being
    // null. The decimals of column 4 are set before any value is stored in it.
    void SetUp() override {
        report = MakeReport({{itemString}, {itemNumber}, {itemLong}, {itemDecimal}, {itemDateTime}, {itemDate},
                             {itemBlob}, {itemULong, true}});
        Table(report)->columns[4].decimals = 2;
        ASSERT_TRUE(EnsureBuffers(report));
        LXDataBuffer* b = Table(report)->primaryBuffer;
        // Two retrieved rows.
        for (int r = 0; r < 2; ++r) {
            b->PutItem(r, 1, NewText(report, r == 0 ? u"abcdef" : u"x"));
            b->PutItem(r, 2, NewDouble(report, 2.5));
            b->PutItem(r, 3, NewLong(report, 7));
        }
        gItemsReport = report;
    }
    void TearDown() override { DestroyRuntime(report); }
    LXInstance* report = nullptr;
};

// Each wrong argument has its own code: -2 for the column, -4 for a type that can't be read this
// way, -5 for the buffer and -1 for the row. Where two arguments are wrong, the code shows which
// check came first: buffer 9 with column 9 gives -2, so the column is looked at before the buffer.
TEST_F(ItemsTest, ChecksComeInOrderColumnBufferRow) {
    char16_t buf[10] = u"zz";
    char16_t* p = buf;
    // Column 0 is no column, as for every getter.
    EXPECT_EQ(GetItemString(report, 0, 1, 0, &p, 0, 10, nullptr, nullptr, nullptr), -2);
    EXPECT_EQ(GetItemTyped(report, 0, 2, 1, 0, &p, 0), -2);
    EXPECT_EQ(GetItemString(report, 0, 1, 9, &p, 0, 10, nullptr, nullptr, nullptr), -2);
    EXPECT_EQ(GetItemString(report, 0, 1, 7, &p, 0, 10, nullptr, nullptr, nullptr), -4);  // blob
    EXPECT_EQ(GetItemString(report, 5, 1, 1, &p, 0, 10, nullptr, nullptr, nullptr), -5);
    EXPECT_EQ(GetItemString(report, 0, 3, 1, &p, 0, 10, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(GetItemLength(report, 0, 1, 0, 0), -2);
    EXPECT_EQ(GetItemLength(report, 9, 1, 9, 0), -2);
    EXPECT_EQ(GetItemLength(report, 2, 1, 1, 0), -1);  // empty filter buffer: row check
}

// Without a pool the text goes into the caller's buffer, here at most 3 units of "abcdef". The cut
// text gets no terminator, which the untouched '#' in the fourth place proves. With a pool the
// function hands out a new block that the caller frees, and the length of 7 counts six letters and
// the terminator.
TEST_F(ItemsTest, GetItemStringCopiesBoundedOrIntoThePool) {
    char16_t buf[4] = {u'#', u'#', u'#', u'#'};
    char16_t* p = buf;
    EXPECT_EQ(GetItemString(report, 0, 1, 1, &p, 0, 3, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::u16string(buf, 4), std::u16string(u"abc#"));  // no terminator written
    char16_t* block = nullptr;
    int32_t length = 0;
    EXPECT_EQ(GetItemString(report, 0, 1, 1, &block, 0, 0, &length, report->pool, nullptr), 0);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(std::u16string(block), u"abcdef");
    shPoolFree(report->pool, block);
    // A null string: -6 and an empty text.
    EXPECT_EQ(SetItemString(report, 0, 2, 1, nullptr), 0);
    char16_t ten[10] = u"old";
    p = ten;
    EXPECT_EQ(GetItemString(report, 0, 2, 1, &p, 0, 10, nullptr, nullptr, nullptr), -6);
    EXPECT_EQ(ten[0], 0);
    // Numbers come as display text.
    EXPECT_EQ(GetItemString(report, 0, 1, 2, &block, 0, 0, &length, report->pool, nullptr), 0);
    EXPECT_EQ(text16::ToUtf8(block), "2.5");
}

// A double stored in a long column drops its fraction toward zero, so 2.9 gives 2 and -2.9 gives
// -2. Values outside the 32-bit range stop at its limits instead of wrapping, as the two cases of
// 1e12 show.
TEST_F(ItemsTest, SettersConvertByColumnType) {
    struct Case {
        double in;
        int32_t expected;
    } cases[] = {{2.9, 2}, {-2.9, -2}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetItemDouble(report, 0, 1, 3, &c.in), 0);
        EXPECT_EQ(*static_cast<int32_t*>(Table(report)->primaryBuffer->GetItem(0, 3)), c.expected) << c.in;
    }
    double d = 1.005;
    // Setters convert between numeric types but don't turn a number into text, so the string
    // column answers -4.
    EXPECT_EQ(SetItemDouble(report, 0, 1, 1, &d), -4);  // string column
    shDecimal dec;
    shDecimalFromText(&dec, u"3.14159");
    // The value is fitted to the column's 2 decimals when it is set, so 3.14159 reads back as
    // 3.14.
    EXPECT_EQ(SetItemDecimal(report, 0, 1, 4, &dec), 0);
    shDecimal back;
    EXPECT_EQ(GetItemTyped(report, 0, 10, 1, 4, &back, 0), 0);
    char16_t text[40];
    shDecimalToText(back, text, 40);
    EXPECT_EQ(text16::ToUtf8(text), "3.14");
    double asDouble = 0;
    // The third argument names the wanted type: 2 is a double, 3 a date-time and 10 a decimal. A
    // long can be read as a double but not as a date-time.
    EXPECT_EQ(GetItemTyped(report, 0, 2, 1, 3, &asDouble, 0), 0);
    EXPECT_EQ(GetItemTyped(report, 0, 3, 1, 3, &asDouble, 0), -4);
    EXPECT_EQ(GetItemTyped(report, 0, 2, 2, 4, &asDouble, 0), -6);  // never set: null
}

// What becomes of the hour depends on the column. In the date-time column a null hour turns into
// 0, so the value has a full time of midnight. In the date column the hour 13 is dropped and the
// null hour stored, so the item stays a date without a time.
TEST_F(ItemsTest, DateTimeSetterNormalisesParts) {
    shDateTime day;
    shDateTimeFromYMD(&day, 2024, 5, 6);
    day.hour = shTimeNullHour;
    EXPECT_EQ(SetItemDateTime(report, 0, 1, 5, &day), 0);
    shDateTime got;
    ASSERT_EQ(GetItemTyped(report, 0, 3, 1, 5, &got, 0), 0);
    EXPECT_EQ(got.hour, 0);
    EXPECT_EQ(got.day, 6);
    EXPECT_EQ(text16::ToUtf8(GetItemRawText(report, 0, 5)), "2024-05-06 00:00:00:000000");
    day.hour = 13;
    EXPECT_EQ(SetItemDateTime(report, 0, 1, 6, &day), 0);
    ASSERT_EQ(GetItemTyped(report, 0, 3, 1, 6, &got, 0), 0);
    EXPECT_EQ(got.hour, shTimeNullHour);
}

// Setting a value raises both the item's status and its row's from 0 to 1, and the value it
// replaced is kept as the original. Clearing the item's status undoes this, and with no changed
// item left the row gives up its originals too. Reading an original therefore has to come before
// the status is cleared.
TEST_F(ItemsTest, ItemAndRowStatus) {
    int32_t v = 8;
    EXPECT_EQ(GetRowStatus(report, 0, 1), 0);
    EXPECT_EQ(SetItemLong(report, 0, 1, 3, &v), 0);
    EXPECT_EQ(GetItemStatus(report, 0, 1, 3), 1);
    EXPECT_EQ(GetRowStatus(report, 0, 1), 1);
    int isNull = -1;
    int32_t original = 0;
    // The argument before the result asks about the original rather than the current value. The
    // original is the 7 stored in SetUp, so the answer is 0, and the starting -1 shows that it was
    // really written.
    EXPECT_EQ(IsItemNull(report, 0, 1, 3, 1, &isNull), 0);
    EXPECT_EQ(isNull, 0);
    double od = 0;
    EXPECT_EQ(GetItemTyped(report, 0, 2, 1, 3, &od, 1), 0);
    EXPECT_EQ(od, 7);  // the saved original
    (void)original;
    // Clearing the only changed column leaves the row not modified.
    EXPECT_EQ(SetItemStatus(report, 0, 1, 3, 0), 0);
    EXPECT_EQ(GetItemStatus(report, 0, 1, 3), 0);
    EXPECT_EQ(GetRowStatus(report, 0, 1), 0);
    EXPECT_FALSE(RowHasOriginals(Table(report)->primaryBuffer->rows[0]));
    // Marking an item modified saves its value as the original.
    EXPECT_EQ(SetItemStatus(report, 0, 2, 2, 1), 0);
    EXPECT_EQ(GetRowStatus(report, 0, 2), 1);
    // The status asked for is combined with the one the row has. Row 2 is at 1, so asking for 2
    // gives 3, and asking for 0 from there gives 2 and not 0. Code that sets a row status should
    // read it back instead of assuming it.
    EXPECT_EQ(SetRowStatus(report, 0, 2, 2), 0);
    EXPECT_EQ(GetRowStatus(report, 0, 2), 3);
    EXPECT_EQ(SetRowStatus(report, 0, 2, 0), 0);
    EXPECT_EQ(GetRowStatus(report, 0, 2), 2);
    EXPECT_EQ(SetRowStatus(report, 0, 2, 7), -5);
    EXPECT_EQ(SetItemStatus(report, 0, 2, 2, 4), -5);
}

// Row 0 is not a valid row, so the call returns -1, yet the event is still sent and carries the
// row as it was passed.
TEST_F(ItemsTest, SetItemByTypeNotifiesEvenAfterAFailure) {
    report->notifyCallback = OnItemEvent;
    gSetByTypeEvents = 0;
    double d = 4;
    EXPECT_EQ(SetItemByType(report, 0, 2, 0, 2, &d), -1);
    EXPECT_EQ(gSetByTypeEvents, 1);
    EXPECT_EQ(gEventRow, 0);
    EXPECT_EQ(SetItemByType(report, 0, 2, 1, 2, &d), 0);
    EXPECT_EQ(gSetByTypeEvents, 2);
    EXPECT_EQ(SetItemByType(report, 0, 99, 1, 2, &d), -4);  // unknown type: refused, nothing set
    EXPECT_EQ(SetItemNull(report, 0, 2, 1, 2), 0);
    // The count goes from 2 to 3 across two calls: the refused type 99 sent no event, and
    // SetItemNull sent one.
    EXPECT_EQ(gSetByTypeEvents, 3);
}

// A date with no time set looks the same as type 3, date-time, and type 4, date. The fraction
// counts millionths of a second, so 250 is 0.00025 with the trailing zeros dropped, and it forces
// the time to be shown although the hour is 0.
TEST_F(ItemsTest, DisplayTextOfDateTimes) {
    shDateTime t;
    shDateTimeFromYMD(&t, 2024, 1, 5);
    EXPECT_EQ(text16::ToUtf8(FormatItemValue(report, &t, 3, nullptr, false)),
              text16::ToUtf8(FormatItemValue(report, &t, 4, nullptr, false)));
    t.fraction = 250;
    std::string withFraction = text16::ToUtf8(FormatItemValue(report, &t, 3, nullptr, false));
    EXPECT_NE(withFraction.find(":00.00025 AM"), std::string::npos) << withFraction;
    // With the last argument true the fixed year-month-day form is used, and a month of 0xFF is
    // written there as 00 instead of as a number.
    t.month = 0xFF;
    EXPECT_EQ(text16::ToUtf8(FormatItemValue(report, &t, 4, nullptr, true)), "2024-00-05");
    EXPECT_EQ(FormatItemValue(report, nullptr, 2, nullptr, false), u"");
    int32_t blob = 0;
    EXPECT_EQ(FormatItemValue(report, &blob, 7, nullptr, false), u"");
}

// A value shows alike with and without a column object (whose default
// format is the report's): a fraction of a second after the seconds, as
// the format language's fraction element writes it, and midnight as the
// date alone. A format of the report's own shows what it names.
TEST_F(ItemsTest, OneDisplayOfDateTimesWithAndWithoutAColumnFormat) {
    // The first two formats use the bracketed default names and must match the display without a
    // format. The other two spell out their elements and show just those. Each compiled format is
    // a pool block that the test frees at the end.
    char16_t* columnDateTime = CompileDisplayFormatFor(report, u"[shortdate] [time]", 3);
    char16_t* columnTime = CompileDisplayFormatFor(report, u"[time]", 5);
    char16_t* ownSeconds = CompileDisplayFormatFor(report, u"hh:mm:ss", 3);
    char16_t* ownFraction = CompileDisplayFormatFor(report, u"hh:mm:ss.fff", 3);
    ASSERT_TRUE(columnDateTime && columnTime && ownSeconds && ownFraction);
    // The fraction is in millionths and loses its trailing zeros: 500000 shows as .5, 50000 as .05
    // and 1 as .000001. At midnight a fraction of 0 leaves the date alone, while a fraction of 1
    // brings the time back as 12:00:00.000001 AM. A spelled-out "fff" keeps three digits, giving
    // .500.
    struct Case {
        int type;
        int hour, minute, second, fraction;
        const char16_t* format;
        const char* shown;
    } cases[] = {
        {3, 10, 20, 30, 500000, nullptr, "1/5/2024 10:20:30.5 AM"},
        {3, 10, 20, 30, 500000, columnDateTime, "1/5/2024 10:20:30.5 AM"},
        {3, 10, 20, 30, 50000, nullptr, "1/5/2024 10:20:30.05 AM"},
        {3, 10, 20, 30, 50000, columnDateTime, "1/5/2024 10:20:30.05 AM"},
        {3, 13, 45, 59, 123456, columnDateTime, "1/5/2024 1:45:59.123456 PM"},
        {3, 0, 0, 0, 0, nullptr, "1/5/2024"},
        {3, 0, 0, 0, 0, columnDateTime, "1/5/2024"},
        {3, 0, 0, 0, 1, columnDateTime, "1/5/2024 12:00:00.000001 AM"},
        {3, 10, 20, 30, 500000, ownSeconds, "10:20:30"},
        {3, 10, 20, 30, 500000, ownFraction, "10:20:30.500"},
        {5, 10, 20, 30, 500000, nullptr, "10:20:30.5 AM"},
        {5, 10, 20, 30, 500000, columnTime, "10:20:30.5 AM"},
        {5, 10, 20, 30, 0, columnTime, "10:20:30 AM"},
    };
    for (const Case& c : cases) {
        shDateTime t;
        shDateTimeFromYMD(&t, 2024, 1, 5);
        // A null year makes the value a time without a date, as type 5 expects.
        if (c.type == 5) t.year = shDateNullYear;
        t.hour = uint8_t(c.hour), t.minute = uint8_t(c.minute), t.second = uint8_t(c.second);
        t.fraction = c.fraction;
        EXPECT_EQ(text16::ToUtf8(FormatItemValue(report, &t, c.type, c.format, false)), c.shown)
            << c.type << " " << c.fraction << " " << (c.format != nullptr);
    }
    for (char16_t* f : {columnDateTime, columnTime, ownSeconds, ownFraction}) shPoolFree(report->pool, f);
}

// A value of each kind the formatters take: a negative number, whole
// numbers signed and not, a real, a decimal and an afternoon's date-time.
struct SampleValues {
    double number = -1234.5;
    int32_t whole = -42;
    // Above the signed 32-bit limit of 2147483647, so reading it as a signed number would give a
    // negative text.
    uint32_t unsignedWhole = 4000000000u;
    // A power of two, held exactly by a float, so no stray digits can appear in the text.
    float real = 0.125f;
    shDecimal decimal;
    shDateTime stamp;
    SampleValues() {
        shDecimalFromText(&decimal, u"-98765.4321");
        shDateTimeFromYMD(&stamp, 2024, 1, 5);
        stamp.hour = 13;
        stamp.minute = 7;
    }
};

// The text written into a buffer is the text FormatItemValue gives, for
// each kind of number and date, with and without a format (the column
// object's default among them), fractions of a second and texts the
// formatters cut; other types and a short buffer are left to it.
TEST_F(ItemsTest, FormatIntoBufferGivesTheDisplayText) {
    SampleValues v;
    auto& [number, whole, unsignedWhole, real, decimal, stamp] = v;
    shDateTime midnight, withFraction;
    midnight = stamp;
    midnight.hour = midnight.minute = 0;
    withFraction = stamp;
    withFraction.fraction = 250;
    std::u16string longText(300, u'x');
    char16_t* grouped = CompileDisplayFormatFor(report, u"#,##0.00", 2);
    char16_t* dayFirst = CompileDisplayFormatFor(report, u"dd.mm.yyyy hh:mm", 3);
    char16_t* tooLong = CompileDisplayFormatFor(report, (u"yyyy" + longText).c_str(), 3);
    char16_t* columnDefault = CompileDisplayFormatFor(report, u"[shortdate] [time]", 3);
    ASSERT_NE(columnDefault, nullptr);
    ASSERT_NE(grouped, nullptr);
    ASSERT_NE(dayFirst, nullptr);
    ASSERT_NE(tooLong, nullptr);
    struct Case {
        const void* value;
        int type;
        const char16_t* format;
    };
    const Case cases[] = {
        {&number, 2, nullptr},      {&number, 2, grouped},    {&whole, 12, nullptr},     {&whole, 12, grouped},
        {&unsignedWhole, 13, nullptr}, {&real, 11, nullptr},  {&decimal, 10, nullptr},   {&decimal, 10, grouped},
        {&stamp, 3, nullptr},       {&midnight, 3, nullptr},  {&withFraction, 3, nullptr}, {&withFraction, 3, dayFirst},
        {&stamp, 4, nullptr},       {&withFraction, 5, nullptr}, {&stamp, 3, tooLong},   {nullptr, 2, nullptr},
        {&withFraction, 3, columnDefault}, {&midnight, 3, columnDefault},
    };
    char16_t out[kItemTextRoom];
    for (const Case& c : cases) {
        size_t n = FormatItemValueInto(report, c.value, c.type, c.format, out, kItemTextRoom);
        // kItemTextTooLong is the answer for anything the buffer version doesn't handle, and it
        // must be ruled out before n is used as a length. On success n leaves out the terminator,
        // which is written at out[n].
        ASSERT_NE(n, kItemTextTooLong) << c.type;
        EXPECT_EQ(std::u16string(out, n), FormatItemValue(report, c.value, c.type, c.format, false)) << c.type;
        EXPECT_EQ(out[n], 0);
    }
    const char16_t* text = u"abc";
    EXPECT_EQ(FormatItemValueInto(report, text, 1, nullptr, out, kItemTextRoom), kItemTextTooLong);
    // The number's text would easily fit, but room smaller than kItemTextRoom is refused whatever
    // the value.
    EXPECT_EQ(FormatItemValueInto(report, &number, 2, nullptr, out, kItemTextRoom - 1), kItemTextTooLong);
    // A default date-time format whose text the formatter cuts: the same
    // text, cut alike.
    char16_t* saved = report->dateTimeFormat;
    // With no format passed, a date-time falls back to the report's own dateTimeFormat, so the
    // overlong format is put there for one comparison. The saved pointer must go back before
    // tooLong is freed below, or the report would keep a pointer to a freed block.
    report->dateTimeFormat = tooLong;
    size_t n = FormatItemValueInto(report, &withFraction, 3, nullptr, out, kItemTextRoom);
    ASSERT_NE(n, kItemTextTooLong);
    // The year and 300 letters would make over 300 units, and the text stops at 255.
    // FormatItemValue has to cut at the same place.
    EXPECT_EQ(n, 255u);
    EXPECT_EQ(std::u16string(out, n), FormatItemValue(report, &withFraction, 3, nullptr, false));
    report->dateTimeFormat = saved;
    for (char16_t* f : {grouped, dayFirst, tooLong, columnDefault}) shPoolFree(report->pool, f);
}

// A shown value made in kept room is the value FormatShownValue shows, with
// its colour: numbers, dates and texts without a colour are made in place,
// a format with a colour, a null value, a text too long for the room and
// other types as before; the room's earlier text never shows through.
TEST_F(ItemsTest, ShownValuesInKeptRoomAreTheShownValues) {
    SampleValues v;
    auto& [number, whole, unsignedWhole, real, decimal, stamp] = v;
    const std::u16string longText(300, u'y');
    const char16_t* text = u"abcdef";
    auto compile = [&](const char16_t* f, int type) { return CompileDisplayFormatFor(report, f, type); };
    char16_t* grouped = compile(u"#,##0.00", 2);
    char16_t* red = compile(u"[RED]#,##0;[BLUE](#,##0);0;\"none\"", 2);
    char16_t* dayFirst = compile(u"dd.mm.yyyy hh:mm", 3);
    char16_t* green = compile(u"[GREEN]yyyy-mm-dd;\"no date\"", 3);
    char16_t* dashed = compile(u"@@-@@", 1);
    char16_t* blue = compile(u"[BLUE]@@@@", 1);
    char16_t* whole1 = compile(u"@", 1);
    for (char16_t* f : {grouped, red, dayFirst, green, dashed, blue, whole1}) ASSERT_NE(f, nullptr);
    struct Case {
        const void* value;
        int type;
        const char16_t* format;
    };
    const Case cases[] = {
        {&number, 2, nullptr},      {&number, 2, grouped},       {&number, 2, red},      {nullptr, 2, red},
        {&whole, 12, grouped},      {&whole, 12, red},           {&unsignedWhole, 13, nullptr}, {&real, 11, nullptr},
        {&decimal, 10, grouped},    {&stamp, 3, nullptr},        {&stamp, 3, dayFirst},  {&stamp, 3, green},
        {nullptr, 3, green},        {&stamp, 4, nullptr},        {&stamp, 5, nullptr},   {text, 1, nullptr},
        {text, 1, dashed},          {text, 1, blue},             {nullptr, 1, dashed},   {longText.c_str(), 1, whole1},
        {longText.c_str(), 1, nullptr}, {text, 6, dashed},       {&number, 7, nullptr},  {nullptr, 2, nullptr},
    };
    // One string serves all the cases without being cleared. It begins with 400 '#', longer than
    // the longest value of 300, so a result that isn't cut to its own length shows leftovers from
    // the start or from the case before.
    std::u16string out(400, u'#');
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.value == nullptr ? " null" : "") +
                     (c.format != nullptr ? " " + text16::ToUtf8(c.format + 1) : ""));
        // Both colours start at the same odd value, so one that only one of the two functions sets
        // shows up as a difference.
        uint32_t kept = 99, made = 99;
        FormatShownValueInto(report, c.value, c.type, c.format, &kept, &out);
        EXPECT_EQ(text16::ToUtf8(out), text16::ToUtf8(FormatShownValue(report, c.value, c.type, c.format, &made)));
        EXPECT_EQ(kept, made);
    }
    for (char16_t* f : {grouped, red, dayFirst, green, dashed, blue, whole1}) shPoolFree(report->pool, f);
}

// The compiled format belongs to the caller and is freed to the report's pool. Null comes back for
// a missing source and also for a blob, type 7, even when there is format text, so callers must be
// ready for a null format.
TEST_F(ItemsTest, CompileDisplayFormatFallsBack) {
    char16_t* f = CompileDisplayFormatFor(report, u"#,##0.00", 2);
    ASSERT_NE(f, nullptr);
    double v = 1234.5;
    EXPECT_EQ(text16::ToUtf8(FormatItemValue(report, &v, 2, f, false)), "1,234.50");
    shPoolFree(report->pool, f);
    EXPECT_EQ(CompileDisplayFormatFor(report, nullptr, 1), nullptr);
    EXPECT_EQ(CompileDisplayFormatFor(report, u"x", 7), nullptr);
}

}  // namespace

namespace {

// Each numeric column type read back as a double and as a decimal: the
// conversion table of the typed getter.
TEST(ItemsTyped, NumbersReadAsDoubleAndDecimalByColumnType) {
    // Columns 1 to 5 are number, decimal, real, long and unsigned long; column 6 is a date. The
    // decimals of column 2 must be set before its value, because 1234.567 is rounded to 1234.57
    // when it is stored.
    LXInstance* report = MakeReport({{itemNumber}, {itemDecimal}, {itemReal}, {itemLong}, {itemULong}, {itemDate}});
    Table(report)->columns[2].decimals = 2;
    ASSERT_TRUE(EnsureBuffers(report));
    LXDataBuffer* b = Table(report)->primaryBuffer;
    // Putting a null into the date column creates the first row, which the setters below address
    // as row 1.
    b->PutItem(0, 6, nullptr);
    const double number = -12.75;
    const float real = 0.5f;
    const int32_t longValue = -40000;
    const uint32_t ulongValue = 4000000000u;
    shDecimal dec;
    shDecimalFromText(&dec, u"1234.567");  // kept to the column's 2 decimals
    ASSERT_EQ(SetItemDouble(report, 0, 1, 1, &number), 0);
    ASSERT_EQ(SetItemDecimal(report, 0, 1, 2, &dec), 0);
    ASSERT_EQ(SetItemReal(report, 0, 1, 3, &real), 0);
    ASSERT_EQ(SetItemLong(report, 0, 1, 4, &longValue), 0);
    ASSERT_EQ(SetItemULong(report, 0, 1, 5, &ulongValue), 0);
    struct Case {
        int column;
        double asDouble;
        const char* asDecimal;
        int length;
    } cases[] = {
        {1, -12.75, "-12.75", 8}, {2, 1234.57, "1234.57", 16}, {3, 0.5, "0.5", 4},
        {4, -40000, "-40000", 4}, {5, 4000000000.0, "4000000000", 4},
    };
    for (const Case& c : cases) {
        double d = 0;
        EXPECT_EQ(GetItemTyped(report, 0, 2, 1, c.column, &d, 0), 0) << c.column;
        EXPECT_DOUBLE_EQ(d, c.asDouble) << c.column;
        shDecimal got;
        EXPECT_EQ(GetItemTyped(report, 0, 10, 1, c.column, &got, 0), 0) << c.column;
        char16_t text[40];
        shDecimalToText(got, text, 40);
        EXPECT_EQ(text16::ToUtf8(text), c.asDecimal) << c.column;
        // The length is the size of the stored value and not of its text: 8 bytes for a double, 16
        // for a decimal and 4 for the other three.
        EXPECT_EQ(GetItemLength(report, 0, 1, c.column, 0), c.length) << c.column;
        shDateTime when;
        EXPECT_EQ(GetItemTyped(report, 0, 3, 1, c.column, &when, 0), -4) << c.column;
        // Other requested types do nothing.
        EXPECT_EQ(GetItemTyped(report, 0, 12, 1, c.column, &d, 0), 0) << c.column;
    }
    // The date item is also null, yet the answer is -4 and not -6: the type is checked before the
    // value is looked at.
    double d = 0;
    EXPECT_EQ(GetItemTyped(report, 0, 2, 1, 6, &d, 0), -4);  // a date is no number
    // A decimal item carrying the null flag reads as null only as a double.
    shDecimal flagged;
    // The null flag lies inside the decimal itself, so the slot still points to a block, unlike a
    // null item whose slot is empty. Read as a double the item gives -6, since a double can't
    // carry the flag. Read as a decimal it succeeds with 0, and the caller has to test
    // shDecimalIsNull.
    shDecimalFromText(&flagged, u"1");
    shDecimalSetNull(&flagged);
    auto* block = static_cast<shDecimal*>(NewItemValue(report, sizeof(shDecimal)));
    *block = flagged;
    // PutItem is given the block itself, so the flagged value reaches the slot without passing
    // through the decimal setter.
    b->PutItem(0, 2, block);
    EXPECT_EQ(GetItemTyped(report, 0, 2, 1, 2, &d, 0), -6);
    shDecimal got;
    EXPECT_EQ(GetItemTyped(report, 0, 10, 1, 2, &got, 0), 0);
    EXPECT_TRUE(shDecimalIsNull(got));
    DestroyRuntime(report);
}

}  // namespace
