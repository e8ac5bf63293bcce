/*
 * Checks how date and time text is parsed, how dates are calculated with, and how a record is
 * turned into text or into 12 stored bytes. Most tests read a record through Read into plain
 * calendar fields and compare those with Same, so that nulls and the stored offsets show up as
 * ordinary numbers. The date order, the date separator and the clock are shared settings, so a
 * test that changes one must set it back before it ends. The parse table relies on month-first
 * order and the "/" separator.
 */
#include "platform/shr/datetime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "make_datetime.h"
#include "platform/shr/clock.h"

namespace {

struct Fields {
    int year, month, day, hour, minute, second, micros;  // calendar month; hour -1: null time
};

// Turns a record into calendar numbers: the year is stored as an offset from 1900 and the month
// from 0, so a stored -50 and 5 read as June 1850. A null date gives -1 for year, month and day. A
// null time gives -1 for the hour only; minute, second and fraction are passed on as stored, which
// is why the expected values for a plain date end in zeros.
Fields Read(const shDateTime& d) {
    return Fields{shDateIsNull(d) ? -1 : d.year + 1900, shDateIsNull(d) ? -1 : d.month + 1,
                  shDateIsNull(d) ? -1 : d.day,        shTimeIsNull(d) ? -1 : d.hour,
                  d.minute, d.second, d.fraction};
}

// Comparing raw memory works because Fields is seven ints with no padding between them. A member
// of another size could add padding bytes with undefined content and make equal values differ.
bool Same(const Fields& a, const Fields& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Show(const Fields& f) {
    return std::to_string(f.year) + "-" + std::to_string(f.month) + "-" + std::to_string(f.day) +
           " " + std::to_string(f.hour) + ":" + std::to_string(f.minute) + ":" +
           std::to_string(f.second) + "." + std::to_string(f.micros);
}

// One text with its expected outcome from both parsers. The kind is 1 for a date with a time, 2
// for a date and 3 for a time.
struct ParseCase {
    const char16_t* text;
    int kind;
    bool strictOk;   // shParseDateTime accepts
    bool lenientOk;  // shCheckDateTime (strict 1) accepts
    Fields want;     // when accepted
};

// Whatever the strict parser takes, the lenient check takes too, with the same fields, so one want
// serves both. The lenient one adds month names, other separators, bare digits, outer spaces and a
// date without a time, which becomes midnight. A fraction after a point is scaled, so .25 is
// 250000 microseconds; rows refused by both leave want empty because it isn't read.
const ParseCase kParse[] = {
    // Dates.
    {u"2024-01-05", 2, true, true, {2024, 1, 5, -1, 0, 0, 0}},
    {u"1/5/2024", 2, true, true, {2024, 1, 5, -1, 0, 0, 0}},
    {u"12/31/99", 2, true, true, {1999, 12, 31, -1, 0, 0, 0}},
    {u"12/31/29", 2, true, true, {2029, 12, 31, -1, 0, 0, 0}},
    // Two-digit years pivot at 50.
    {u"12/31/49", 2, true, true, {2049, 12, 31, -1, 0, 0, 0}},
    {u"12/31/50", 2, true, true, {1950, 12, 31, -1, 0, 0, 0}},
    {u"1/1/00", 2, true, true, {2000, 1, 1, -1, 0, 0, 0}},
    {u"2024-02-29", 2, true, true, {2024, 2, 29, -1, 0, 0, 0}},
    {u"2000-02-29", 2, true, true, {2000, 2, 29, -1, 0, 0, 0}},
    {u"1900-02-29", 2, false, false, {}},
    {u"2023-02-29", 2, false, false, {}},
    {u"2024-13-01", 2, false, false, {}},
    {u"2024-00-10", 2, false, false, {}},
    {u"2024-1-32", 2, false, false, {}},
    {u"1850-06-15", 2, true, true, {1850, 6, 15, -1, 0, 0, 0}},
    {u"2024.01.05", 2, false, true, {2024, 1, 5, -1, 0, 0, 0}},
    {u"5 Jan 2024", 2, false, true, {2024, 1, 5, -1, 0, 0, 0}},
    {u"January 5, 2024", 2, false, true, {2024, 1, 5, -1, 0, 0, 0}},
    {u"2024 Feb 29", 2, false, true, {2024, 2, 29, -1, 0, 0, 0}},
    {u"  1-5-2024 ", 2, false, true, {2024, 1, 5, -1, 0, 0, 0}},
    {u"20240105", 2, false, true, {2024, 1, 5, -1, 0, 0, 0}},
    {u"Foo 5 2024", 2, false, false, {}},
    {u"Jan Feb 2024", 2, false, false, {}},
    {u"2024-01-05x", 2, false, false, {}},
    {u"", 2, false, false, {}},
    {u"/", 2, false, false, {}},
    {u"1/5", 2, false, false, {}},
    {u"99999-01-01", 2, false, false, {}},
    // Times.
    {u"13:45", 3, true, true, {-1, -1, -1, 13, 45, 0, 0}},
    {u"13:45:07", 3, true, true, {-1, -1, -1, 13, 45, 7, 0}},
    {u"13:45:07.25", 3, true, true, {-1, -1, -1, 13, 45, 7, 250000}},
    {u"13:45:07:000250", 3, true, true, {-1, -1, -1, 13, 45, 7, 250}},
    {u"1:05 PM", 3, true, true, {-1, -1, -1, 13, 5, 0, 0}},
    {u"12:00 AM", 3, true, true, {-1, -1, -1, 0, 0, 0, 0}},
    {u"12:30:00 pm", 3, true, true, {-1, -1, -1, 12, 30, 0, 0}},
    {u"3 PM", 3, false, true, {-1, -1, -1, 15, 0, 0, 0}},
    {u"13:45 PM", 3, false, false, {}},
    {u"24:00", 3, false, false, {}},
    {u"10:60", 3, false, false, {}},
    {u"10:5", 3, false, true, {-1, -1, -1, 10, 5, 0, 0}},
    {u"10:05:07.1234567", 3, false, false, {}},
    {u"10", 3, false, false, {}},
    {u":", 3, false, false, {}},
    // Date-times.
    {u"2024-01-05 13:45:07", 1, true, true, {2024, 1, 5, 13, 45, 7, 0}},
    {u"2024-01-05T13:45:07.000001", 1, true, true, {2024, 1, 5, 13, 45, 7, 1}},
    {u"1/5/2024 1:45 PM", 1, true, true, {2024, 1, 5, 13, 45, 0, 0}},
    {u"2024-01-05", 1, false, true, {2024, 1, 5, 0, 0, 0, 0}},
    {u"Jan 5, 2024 3 PM", 1, false, true, {2024, 1, 5, 15, 0, 0, 0}},
    {u"2024-01-05 25:00", 1, false, false, {}},
    {u"2024-01-05  ", 1, false, true, {2024, 1, 5, 0, 0, 0, 0}},
    {u"13:45", 1, false, false, {}},
};

TEST(DateTimeParse, StrictAndLenientForms) {
    for (const ParseCase& c : kParse) {
        // Each char16_t is narrowed to a char for the trace, which keeps the text readable only
        // while the table stays ASCII.
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        shDateTime d;
        // Starting from null matters because a date is expected to come out with a null time and a
        // time with a null date.
        shDateTimeSetNull(&d);
        const int rs = shParseDateTime(&d, c.text, c.kind);
        EXPECT_EQ(rs == 0, c.strictOk);
        if (rs == 0) {
            EXPECT_TRUE(Same(Read(d), c.want)) << Show(Read(d));
        }
        // A second record, so that nothing left by the strict parse can make the lenient result
        // look right.
        shDateTime l;
        shDateTimeSetNull(&l);
        const int rl = shCheckDateTime(&l, c.text, c.kind, 1);
        EXPECT_EQ(rl == 0, c.lenientOk);
        if (rl == 0) {
            EXPECT_TRUE(Same(Read(l), c.want)) << Show(Read(l));
        }
    }
}

TEST(DateTimeParse, FailureLeavesRecordAlone) {
    shDateTime d = MakeDateTime(2001, 2, 3, 4, 5, 6, 7);
    const shDateTime before = d;
    EXPECT_NE(shParseDateTime(&d, u"2001-02-30", 2), 0);
    EXPECT_NE(shCheckDateTime(&d, u"nonsense", 1, 1), 0);
    EXPECT_NE(shParseDateTime(&d, nullptr, 1), 0);
    EXPECT_NE(shParseDateTime(&d, u"2001-02-03", 9), 0);
    // The whole record is compared after four kinds of failure: a day that doesn't exist,
    // unreadable text, a null text and an unknown kind. Callers can thus keep their old value
    // without making a copy first.
    EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);
}

// With the strict argument 0, a day up to 31 that the month lacks is cut to the month's last day,
// so February 31 becomes 28 in 2023. Day 32 fits no month and is still refused.
TEST(DateTimeParse, NonStrictCheckClampsTheDay) {
    shDateTime d;
    ASSERT_EQ(shCheckDateTime(&d, u"2023-02-31", 2, 0), 0);
    EXPECT_TRUE(Same(Read(d), Fields{2023, 2, 28, -1, 0, 0, 0}));
    EXPECT_NE(shCheckDateTime(&d, u"2023-02-32", 2, 0), 0);
}

TEST(DateTimeParse, ReadsOnlyTheGivenLength) {
    // The text goes on past the length; the parser must stop there.
    const char16_t text[] = u"2024-01-05 13:45:07 and more";
    shDateTime d;
    EXPECT_EQ(shParseDateTimeN(&d, text, 10, 2), 0);
    EXPECT_EQ(shParseDateTimeN(&d, text, 19, 1), 0);
    // Nine characters leave "2024-01-0" and fifteen leave "2024-01-05 13:4"; the strict form
    // refuses the cut-off day and minute.
    EXPECT_NE(shParseDateTimeN(&d, text, 9, 2), 0);
    EXPECT_NE(shParseDateTimeN(&d, text, 15, 1), 0);
}

TEST(DateTimeParse, DayFirstOrder) {
    // The order affects numeric dates only through this shared setting, so 5/1/2024 now reads as 5
    // January. The last line restores month-first order, which the other tests expect.
    shSetDateOrder(shDateOrderDMY);
    shDateTime d;
    EXPECT_EQ(shParseDateTime(&d, u"5/1/2024", 2), 0);
    EXPECT_TRUE(Same(Read(d), Fields{2024, 1, 5, -1, 0, 0, 0}));
    EXPECT_EQ(shCheckDateTime(&d, u"31.12.2024", 2, 1), 0);
    EXPECT_TRUE(Same(Read(d), Fields{2024, 12, 31, -1, 0, 0, 0}));
    shSetDateOrder(shDateOrderMDY);
}

// The short date pattern's separator stands for "/" in numeric dates, the
// same separator twice; ISO dates still read.
TEST(DateTimeParse, ShortDatePatternSeparator) {
    shSetDateOrder(shDateOrderDMY);
    shSetDateSeparator(u'.');
    shDateTime d;
    EXPECT_EQ(shParseDateTime(&d, u"08.01.2024", 2), 0);
    EXPECT_TRUE(Same(Read(d), Fields{2024, 1, 8, -1, 0, 0, 0}));
    EXPECT_EQ(shParseDateTime(&d, u"08.01.2024 10:30:15.5", 1), 0);
    EXPECT_TRUE(Same(Read(d), Fields{2024, 1, 8, 10, 30, 15, 500000}));
    // Setting another separator doesn't turn "/" off, but one date can't mix the two, as the
    // 08.01/2024 case shows.
    EXPECT_EQ(shParseDateTime(&d, u"08/01/2024", 2), 0);
    EXPECT_EQ(shParseDateTime(&d, u"2024-01-08", 2), 0);
    EXPECT_NE(shParseDateTime(&d, u"08.01/2024", 2), 0);
    EXPECT_NE(shParseDateTime(&d, u"31.02.2024", 2), 0);
    EXPECT_NE(shParseDateTime(&d, u"08-01-2024", 2), 0);
    shSetDateOrder(shDateOrderYMD);
    EXPECT_EQ(shParseDateTime(&d, u"2024.01.08", 2), 0);
    EXPECT_TRUE(Same(Read(d), Fields{2024, 1, 8, -1, 0, 0, 0}));
    // A letter can't be a separator: the setting falls back to "/" and doesn't keep the earlier
    // point, so the dotted date that was just accepted is refused.
    shSetDateSeparator(u'x');
    EXPECT_EQ(shGetDateSeparator(), u'/');
    EXPECT_NE(shParseDateTime(&d, u"2024.01.08", 2), 0);
    shSetDateSeparator(u'/');
    shSetDateOrder(shDateOrderMDY);
}

TEST(DateTime, CalendarArithmetic) {
    const shDateTime dec31 = MakeDateTime(2023, 12, 31);
    const shDateTime jan1 = MakeDateTime(2024, 1, 1);
    EXPECT_EQ(shDateDiffDays(jan1, dec31), 1);
    EXPECT_EQ(shDateDiffDays(dec31, jan1), -1);
    EXPECT_EQ(shDateDiffDays(MakeDateTime(2024, 3, 1), MakeDateTime(2024, 2, 1)), 29);
    EXPECT_EQ(shDateDiffDays(MakeDateTime(2023, 3, 1), MakeDateTime(2023, 2, 1)), 28);
    // 1900 was not a leap year, so the century has 24 leap days: 100 * 365 + 24 = 36524.
    EXPECT_EQ(shDateDiffDays(MakeDateTime(2000, 1, 1), MakeDateTime(1900, 1, 1)), 36524);

    shDateTime d = MakeDateTime(2024, 2, 28, 10, 11, 12, 13);
    ASSERT_EQ(shDateAddDays(&d, 1), 0);
    EXPECT_TRUE(Same(Read(d), Fields{2024, 2, 29, 10, 11, 12, 13}));
    // From February 29, 2024, 365 days lead to February 28, 2025, and one more to March 1. That is
    // day 60 of 2025, so going back 60 days lands on December 31. The time of day is carried along
    // unchanged.
    ASSERT_EQ(shDateAddDays(&d, 366), 0);
    EXPECT_TRUE(Same(Read(d), Fields{2025, 3, 1, 10, 11, 12, 13}));
    ASSERT_EQ(shDateAddDays(&d, -60), 0);
    EXPECT_TRUE(Same(Read(d), Fields{2024, 12, 31, 10, 11, 12, 13}));
    shDateTime y1 = MakeDateTime(1, 1, 1);
    // Year 1 is the lower limit: a step before its first day reports failure.
    EXPECT_NE(shDateAddDays(&y1, -1), 0);
    // The last day the parsers read, and no further.
    shDateTime last = MakeDateTime(9999, 12, 30);
    ASSERT_EQ(shDateAddDays(&last, 1), 0);
    EXPECT_TRUE(Same(Read(last), Fields{9999, 12, 31, 0, 0, 0, 0}));
    EXPECT_NE(shDateAddDays(&last, 1), 0);
    EXPECT_TRUE(Same(Read(last), Fields{9999, 12, 31, 0, 0, 0, 0}));  // left as it was
    shDateTime nul;
    shDateTimeSetNull(&nul);
    EXPECT_NE(shDateAddDays(&nul, 1), 0);
    // A null date has no distance to anything; the result is 0, the same as for equal dates, so
    // callers who care must test for null themselves.
    EXPECT_EQ(shDateDiffDays(nul, jan1), 0);

    // Only the time of day counts: 10:00:05 less 9:59:00 is 65 seconds, although the dates are a
    // year apart, and the 999 microseconds are ignored. The result is negative when the first time
    // is the earlier one, with no wrap past midnight.
    EXPECT_EQ(shTimeDiffSeconds(MakeDateTime(2000, 1, 1, 10, 0, 5), MakeDateTime(1999, 1, 1, 9, 59, 0, 999)), 65);
    EXPECT_EQ(shTimeDiffSeconds(MakeDateTime(2000, 1, 1, 0, 0, 0), MakeDateTime(2000, 1, 1, 23, 59, 59)), -86399);
}

TEST(DateTime, WeekdaysAndNames) {
    EXPECT_EQ(shDateWeekday(MakeDateTime(1970, 1, 1)), 4);  // Thursday
    EXPECT_EQ(shDateWeekday(MakeDateTime(2024, 1, 1)), 1);  // Monday
    // A Sunday before 1970 must give 0; a plain remainder of a negative day count could come out
    // below zero.
    EXPECT_EQ(shDateWeekday(MakeDateTime(1969, 12, 28)), 0);
    EXPECT_EQ(shDateWeekday(MakeDateTime(1850, 1, 1)), 2);  // Tuesday
    EXPECT_EQ(std::u16string(shWeekdayName(0)), u"Sunday");
    // Month names are indexed from 0 like the stored month, so 8 is September. An index past the
    // end of the weekday names gives a null pointer, which must not be made into a string.
    EXPECT_EQ(std::u16string(shMonthShortName(8)), u"Sep");
    EXPECT_EQ(shWeekdayName(7), nullptr);
    shDateTime nul;
    shDateTimeSetNull(&nul);
    EXPECT_EQ(shDateWeekday(nul), -1);
}

TEST(DateTime, BuildFromParts) {
    shDateTime d;
    EXPECT_EQ(shDateTimeFromYMD(&d, 2024, 2, 29), 0);
    // Unlike the non-strict check, building from parts refuses February 31 and doesn't cut it to
    // the 29th.
    EXPECT_NE(shDateTimeFromYMD(&d, 2024, 2, 31), 0);
    EXPECT_NE(shDateTimeFromYMD(&d, 0, 1, 1), 0);
    EXPECT_NE(shDateTimeFromYMD(&d, 2024, 13, 1), 0);
    EXPECT_EQ(shDateTimeFromYMD(&d, 1850, 1, 1), 0);
    EXPECT_EQ(d.year, -50);
}

TEST(DateTime, NowComesFromTheClock) {
    shManualClock clock;
    // 2024-03-10 14:30:15.123456 local time.
    clock.now = (int64_t(19792) * 86400 + 14 * 3600 + 30 * 60 + 15) * 1000000 + 123456;
    shClock* old = shSetClock(&clock);
    shDateTime d;
    shDateTimeNow(&d);
    // The old clock goes back before the check, so the local manual clock isn't left installed
    // when it goes out of scope.
    shSetClock(old);
    EXPECT_TRUE(Same(Read(d), Fields{2024, 3, 10, 14, 30, 15, 123456}));
}

TEST(DateTime, TextForms) {
    char16_t buf[40];
    const shDateTime v = MakeDateTime(2024, 1, 5, 9, 8, 7, 250);
    // The length excludes the terminator: 10 for the date, 1 for the space, 8 for the time and 7
    // for the point with six digits make 26.
    EXPECT_EQ(shDateTimeToText(v, 1, buf, 40), 26);
    EXPECT_EQ(std::u16string(buf), u"2024-01-05 09:08:07.000250");
    shDateTimeToText(v, 2, buf, 40);
    EXPECT_EQ(std::u16string(buf), u"2024-01-05");
    shDateTimeToText(MakeDateTime(2024, 1, 5, 9, 8, 7), 3, buf, 40);
    // A time with no fraction is written without the point and digits.
    EXPECT_EQ(std::u16string(buf), u"09:08:07");
    EXPECT_EQ(shDateTimeToText(v, 2, buf, 10), -1);  // needs 11 with the terminator
    // A buffer that is too small gets an empty string, not a cut-off date.
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(shDateTimeToText(v, 2, buf, 11), 10);
    shDateTime t = v;
    shDateTimeSetDateNull(&t);
    // The combined form needs a date; with a null one it yields length 0 even though the time is
    // set.
    EXPECT_EQ(shDateTimeToText(t, 1, buf, 40), 0);
    // Text forms read back strictly.
    shDateTime back;
    shDateTimeToText(v, 1, buf, 40);
    ASSERT_EQ(shParseDateTime(&back, buf, 1), 0);
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
}

TEST(DateTime, StoredBytesAndSwap) {
    shDateTime v = MakeDateTime(1850, 12, 31, 23, 59, 58, 0x01020304);
    uint8_t b[12];
    shDateTimeToBytes(v, b);
    // The stored order is little-endian: four bytes of fraction, then the year as a signed 16-bit
    // offset, where 1850 is -50 or 0xFFCE. After that come the month from 0, day, hour, minute,
    // second and a zero byte.
    const uint8_t want[12] = {0x04, 0x03, 0x02, 0x01, 0xCE, 0xFF, 11, 31, 23, 59, 58, 0};
    EXPECT_EQ(std::memcmp(b, want, 12), 0);
    shDateTime r;
    shDateTimeFromBytes(&r, b);
    EXPECT_EQ(std::memcmp(&r, &v, 12), 0);
    // Only the fraction and the year are wider than a byte, so only they change; a second swap
    // restores the record.
    shSwapDateTime(&r);
    EXPECT_EQ(uint32_t(r.fraction), 0x04030201u);
    EXPECT_EQ(uint16_t(r.year), 0xCEFFu);
    EXPECT_EQ(r.day, 31);
    shSwapDateTime(&r);
    EXPECT_EQ(std::memcmp(&r, &v, 12), 0);

    shDateTime n;
    shDateTimeSetNull(&n);
    shDateTimeToBytes(n, b);
    // A null date is stored as year 0x8001, low byte first, and a null time as hour 255.
    EXPECT_EQ(b[4], 0x01);
    EXPECT_EQ(b[5], 0x80);
    EXPECT_EQ(b[8], 255);
}

}  // namespace
