// Graph values: comparison across kinds, formatting with and without a
// display format, parsing, the host's value records, date-time stepping,
// and the round trip through the hidden text report.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "graph_fixture.h"

#include "graph/graph_attributes.h"
#include "graph/graph_display_list.h"
#include "graph/graph_hidden_report.h"
#include "graph/graph_text.h"
#include "graph/graph_value.h"
#include "platform/shr/decimal.h"

namespace {

// Makes values of each sort on the shared text of the base fixture. The tests do not delete the
// values they make.
class ValueTest : public graphtest::TextObjectTest {
protected:
    GraphNumberValue* Number(double v) { return HeapNewLike<GraphNumberValue>(list, text, v); }
    GraphLabel* Label(const char16_t* v) { return HeapNewLike<GraphLabel>(list, text, v); }
    // A year of 0 leaves the date part empty and a negative hour leaves the time part empty, so
    // one helper makes dates, times, date-times and wholly empty records.
    GraphDateTimeValue* DateTime(int year, int month, int day, int hour, int minute = 0) {
        shDateTime d = GraphEmptyDateTime();
        if (year != 0) {
            // The record counts years from 1900 and months from 0: March 2024 is stored as 124 and
            // 2. The expectations on record() below use these stored numbers.
            d.year = int16_t(year - 1900);
            d.month = uint8_t(month - 1);
            d.day = uint8_t(day);
        }
        if (hour >= 0) {
            d.hour = uint8_t(hour);
            d.minute = uint8_t(minute);
            d.second = 0;
        }
        return HeapNewLike<GraphDateTimeValue>(list, text, &d);
    }
    // Formats with the value's own settings and returns the text up to its NUL, so it must stay
    // below 128 units.
    static std::u16string Shown(GraphValue* v) {
        char16_t buffer[128] = {};
        v->Format(buffer, 128, nullptr);
        return buffer;
    }
};

// Two values of one kind compare by content, a null label coming before an empty one. Values of
// different kinds give -1 whichever stands on the left, so between kinds the result says
// "different" and is no order: number against label and label against number are both -1.
TEST_F(ValueTest, CompareWithinAndAcrossKinds) {
    GraphValue* one = Number(1), *two = Number(2);
    GraphValue* a = Label(u"a"), *b = Label(u"b"), *empty = Label(u"");
    GraphValue* none = Label(nullptr);
    GraphValue* date = DateTime(2024, 3, 5, -1);
    // Differs from the plain date only in having a time, which makes it another kind.
    GraphValue* dateTime = DateTime(2024, 3, 5, 10);
    GraphValue* later = DateTime(2024, 3, 5, 11);
    GraphValue* blank = DateTime(0, 0, 0, -1);
    struct Case {
        GraphValue* x;
        GraphValue* y;
        int result;
    } cases[] = {
        {one, two, -1}, {two, one, 1},  {one, one, 0},      {a, b, -1},         {b, a, 1},
        {none, empty, -1}, {empty, none, 1}, {one, a, -1},  {a, one, -1},       {date, dateTime, -1},
        {dateTime, date, -1}, {dateTime, later, -1}, {later, dateTime, 1},
        // An empty date-time (kind 3) equals every other date-time.
        {blank, later, 0}, {later, blank, 0},
    };
    for (const Case& c : cases) {
        // The index of the failing case comes from the address of c, so c has to stay a reference
        // into the array.
        EXPECT_EQ(c.x->Compare(*c.y), c.result) << (&c - cases);
    }
    EXPECT_EQ(date->Kind(), graphKindDate);
    // The kind follows from the parts that are filled. With neither part filled the value still
    // counts as a date-time, as the next line shows.
    EXPECT_EQ(DateTime(0, 0, 0, 8)->Kind(), graphKindTime);
    EXPECT_EQ(blank->Kind(), graphKindDateTime);
}

TEST_F(ValueTest, FormattingWithAndWithoutAFormat) {
    GraphNumberValue* n = Number(1234.5);
    // The value shares its text object until it is given a format. It then gets one of its own, so
    // other values on the shared text keep "[General]".
    ASSERT_EQ(n->SetDisplayFormat(u"#,##0.00", true), 0);
    EXPECT_EQ(Shown(n), u"1,234.50");
    EXPECT_TRUE(n->ownsText()) << "a format of the value's own";
    EXPECT_EQ(text->format().view(), u"[General]") << "the shared text is left alone";
    // The plain form adds a half and cuts towards zero: 2.5 becomes 3.0 and shows 3, while -2.7
    // becomes -2.2 and shows -2.
    struct Case {
        double value;
        const char16_t* shown;
    } plain[] = {{2.5, u"3"}, {-2.7, u"-2"}, {0.4, u"0"}, {-0.5, u"0"}};
    for (const Case& c : plain) {
        GraphNumberValue* v = Number(c.value);
        // A format that does not compile leaves the plain form.
        v->OwnText()->SetDisplayFormat(u"0", 9, true);
        EXPECT_EQ(Shown(v), std::u16string(c.shown)) << c.value;
    }
    GraphDateTimeValue* d = DateTime(2024, 1, 5, 10, 30);
    d->OwnText()->SetDisplayFormat(u"x", 9, true);
    // In the plain form month and day are not padded with zeros.
    EXPECT_EQ(Shown(d), u"2024/1/5 10:30 0.0");
    GraphLabel* l = Label(u"West");
    EXPECT_EQ(Shown(l), u"West");
}

// Kind 0 lets the text decide. The whole text has to fit a kind, so "12x" is a label and not the
// number 12. Kind 1 makes a label even of "42", and kinds 2 and 3 refuse a text that does not suit
// them rather than fall back to a label.
TEST_F(ValueTest, ParsingByRequestedKind) {
    struct Case {
        const char16_t* text;
        int kind;
        int result;
        int made;
    } cases[] = {
        {u"10:30", 0, 0, graphKindTime},       {u"42", 0, 0, graphKindNumber},  {u"word", 0, 0, graphKindText},
        {u"2024-01-05", 0, 0, graphKindDate},  {u"2024-01-05 10:30", 0, 0, graphKindDateTime},
        {u"abc", 2, -1, 0},                     {u"abc", 3, -1, 0},              {u"42", 1, 0, graphKindText},
        {u"12x", 0, 0, graphKindText},
    };
    for (const Case& c : cases) {
        // Starts as null for each case, so that a refusal can be seen to deliver no value.
        GraphValue* v = nullptr;
        EXPECT_EQ(GraphParseValue(list, text, c.text, &v, c.kind), c.result);
        if (c.result == 0) {
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->Kind(), c.made);
        } else {
            EXPECT_EQ(v, nullptr);
        }
    }
    GraphNumberValue* n = Number(1);
    EXPECT_EQ(n->SetText(u"7.5"), 0);
    EXPECT_EQ(n->number(), 7.5);
    // Characters after the number refuse the whole text and the old number stays.
    EXPECT_EQ(n->SetText(u"7.5kg"), -2);
    EXPECT_EQ(n->number(), 7.5);
    GraphDateTimeValue* d = DateTime(2024, 1, 1, -1);
    // Unlike a number, a date-time does not keep its former content when the new text cannot be
    // parsed.
    EXPECT_EQ(d->SetText(u"nonsense"), -1);
    EXPECT_EQ(d->record().year, shDateNullYear) << "a failed parse leaves an empty record";
}

TEST_F(ValueTest, HostRecords) {
    // For the small types the value's bits stand in the pointer field itself; nothing is pointed
    // at.
    auto Inline = [](uint64_t bits, uint16_t type) {
        return GraphHostValue{reinterpret_cast<const void*>(uintptr_t(bits)), 0x0D00, type};
    };
    GraphValue* v = nullptr;
    // The calls down to the -4 fix the order of the checks. Each one also breaks a later rule, and
    // the earlier rule's code comes back: list, then record, then result pointer, then the null
    // mark, then the type.
    EXPECT_EQ(GraphConvertHostValue(nullptr, text, nullptr, &v), -1);
    EXPECT_EQ(GraphConvertHostValue(list, text, nullptr, &v), -2);
    // The mark 0x0D01 is what makes the record null. A null pointer under 0x0D00 is reported
    // differently, by the codes in the table of missing data below.
    GraphHostValue nullOne{nullptr, 0x0D01, 7};
    EXPECT_EQ(GraphConvertHostValue(list, text, &nullOne, nullptr), -3);
    EXPECT_EQ(GraphConvertHostValue(list, text, &nullOne, &v), -4) << "null before the type";
    for (uint16_t type : {7, 8, 11, 15}) {
        GraphHostValue other = Inline(1, type);
        EXPECT_EQ(GraphConvertHostValue(list, text, &other, &v), -14) << type;
    }
    // These types carry a pointer to their data, and a null pointer gives a code that depends on
    // the type.
    struct Missing {
        uint16_t type;
        int result;
    } missing[] = {{4, -5}, {5, -15}, {6, -7}, {12, -9}, {13, -10}, {14, -11}};
    for (const Missing& m : missing) {
        GraphHostValue empty{nullptr, 0x0D00, m.type};
        EXPECT_EQ(GraphConvertHostValue(list, text, &empty, &v), m.result) << m.type;
    }
    float f = 1.5f;
    uint32_t fbits = 0;
    // Copies the bits of the float unchanged, where a cast would convert the number to 1.
    memcpy(&fbits, &f, 4);
    // Inside this test the name hides the fixture's Number() helper.
    struct Number {
        GraphHostValue host;
        double expected;
    } numbers[] = {{Inline(0xFFFB, 1), -5}, {Inline(0xFFFFFFFE, 2), -2}, {Inline(fbits, 3), 1.5},
                   {Inline(0xFFFF, 9), 65535}, {Inline(0xFFFFFFFF, 10), 4294967295.0}};
    // The type decides width and sign: 0xFFFB as a signed 16-bit number is 65531 - 65536 = -5,
    // while 0xFFFF under type 9 stays 65535.
    for (const Number& n : numbers) {
        ASSERT_EQ(GraphConvertHostValue(list, text, &n.host, &v), 0);
        double out = 0;
        EXPECT_EQ(v->GetNumber(&out), 0);
        EXPECT_EQ(out, n.expected) << n.host.type;
    }
    shDecimal dec{};
    // 12.25 has an exact binary form, so the comparison below can ask for equality.
    shDecimalFromDouble(&dec, 12.25);
    GraphHostValue decimal{&dec, 0x0D00, 5};
    ASSERT_EQ(GraphConvertHostValue(list, text, &decimal, &v), 0);
    double out = 0;
    v->GetNumber(&out);
    EXPECT_EQ(out, 12.25);
    // A time record of the host makes a time, a date record a date; the
    // host's record (constant, as a host may keep it) stays as it was.
    shDateTime record = GraphEmptyDateTime();
    record.year = 124;
    record.month = 0;
    record.day = 2;
    record.hour = 9;
    const shDateTime host = record;
    // The same full record is converted twice. Type 13 keeps the time and empties the date, type
    // 12 does the reverse.
    GraphHostValue time{&host, 0x0D00, 13};
    ASSERT_EQ(GraphConvertHostValue(list, text, &time, &v), 0);
    EXPECT_EQ(v->Kind(), graphKindTime);
    EXPECT_EQ(static_cast<GraphDateTimeValue*>(v)->record().year, shDateNullYear);
    EXPECT_EQ(static_cast<GraphDateTimeValue*>(v)->record().hour, 9);
    GraphHostValue date{&host, 0x0D00, 12};
    ASSERT_EQ(GraphConvertHostValue(list, text, &date, &v), 0);
    EXPECT_EQ(v->Kind(), graphKindDate);
    EXPECT_EQ(static_cast<GraphDateTimeValue*>(v)->record().hour, shTimeNullHour);
    EXPECT_EQ(static_cast<GraphDateTimeValue*>(v)->record().year, 124);
    EXPECT_EQ(std::memcmp(&host, &record, sizeof record), 0);
}

TEST_F(ValueTest, DateTimeSteps) {
    GraphDateTimeValue* d = DateTime(2024, 3, 5, 23);
    // 23 + 30 = 53 hours, which is two days and 5 hours, so 5 March becomes 7 March.
    ASSERT_EQ(d->AddHours(30), 0);
    EXPECT_EQ(d->record().day, 7);
    EXPECT_EQ(d->record().hour, 5);
    GraphDateTimeValue* t = DateTime(0, 0, 0, 23);
    // Without a date there is no day to carry into, so the hours simply add up beyond 23.
    ASSERT_EQ(t->AddHours(30), 0);
    EXPECT_EQ(t->record().hour, 53);
    GraphDateTimeValue* late = DateTime(0, 0, 0, 20);
    // 20 + 110 = 130 hours is refused, and the value keeps its old hour.
    EXPECT_EQ(late->AddHours(110), -1);
    EXPECT_EQ(late->record().hour, 20);
    GraphDateTimeValue* m = DateTime(2024, 11, 1, -1);
    // November is stored as 10; 10 + 5 = 15 is month 3, April, of the next year.
    m->AddMonths(5);
    EXPECT_EQ(m->record().month, 3);
    EXPECT_EQ(m->record().year, 125);
    GraphDateTimeValue* s = DateTime(2024, 12, 31, 23, 59);
    // 3605 seconds after 23:59:00 is 00:59:05 on the next day, so the carry runs through day,
    // month and year.
    s->AddSeconds(60 * 60 + 5);
    EXPECT_EQ(s->record().year, 125);
    EXPECT_EQ(s->record().month, 0);
    EXPECT_EQ(s->record().day, 1);
    EXPECT_EQ(s->record().hour, 0);
    EXPECT_EQ(s->record().minute, 59);
    EXPECT_EQ(s->record().second, 5);
}

// Writes values into the items of a hidden report, lets the report's expressions compute the
// display columns and reads those back as graph values.
TEST_F(ValueTest, RoundTripThroughTheTextReport) {
    GraphTextReportSpec spec;
    // Decides the type of the displaycategory column; without a number here the 42 below would not
    // come back as a number.
    spec.categoryKind = graphKindNumber;
    const char16_t* expressions[10] = {nullptr,    u"title", u"seriesaxislabel", u"categoryaxislabel",
                                       u"valuesaxislabel", u"series", u"Category", u"value",
                                       u"series + \" (\" + string(sumforseries / 2) + \")\"",
                                       u"if(seriescount > 1, series,string(percentofseries,\"0.00%\"))"};
    for (int i = 0; i < 10; ++i) spec.expressions[i] = expressions[i];
    GraphTextReport* made = MakeHiddenTextReport(nullptr, spec);
    ASSERT_NE(made, nullptr);
    // From here on the report is freed on every way out, a failed assertion included.
    std::unique_ptr<GraphTextReport> report(made);
    const int pie = report->ColumnNumber(u"displaypie");
    // Column names are found whatever their case, and an unknown name gives 0.
    const int legend = report->ColumnNumber(u"DISPLAYLEGEND");
    const int category = report->ColumnNumber(u"displaycategory");
    EXPECT_EQ(pie, 1009);
    EXPECT_EQ(report->ColumnNumber(u"categorynumber"), 20);
    EXPECT_EQ(report->ColumnNumber(u"nothing"), 0);
    EXPECT_EQ(report->ColumnType(category), graphKindNumber);
    EXPECT_EQ(report->ColumnType(pie), graphKindText);

    GraphLabel* series = Label(u"North");
    // Columns 5 and 6 feed the series and category expressions.
    series->StoreToReportItem(report.get(), 1, 5);
    Number(42)->StoreToReportItem(report.get(), 1, 6);
    // Column 16 is read as seriescount, 12 as percentofseries and 9 as sumforseries. With one
    // series the pie expression takes its second branch, and 0.25 under "0.00%" is 25.00%.
    report->SetItemNumber(1, 16, 1);
    report->SetItemNumber(1, 12, 0.25);
    report->SetItemNumber(1, 9, 7);
    GraphValue* shown = nullptr;
    ASSERT_EQ(GraphValueFromReportItem(list, text, report.get(), 1, pie, &shown), 0);
    EXPECT_EQ(Shown(shown), u"25.00%");
    report->SetItemNumber(1, 16, 2);
    // The display column is computed from the current items: with a count of 2 the same expression
    // now yields the series name, loaded into the existing value.
    shown->LoadFromReportItem(report.get(), 1, pie);
    EXPECT_EQ(Shown(shown), u"North");
    ASSERT_EQ(GraphValueFromReportItem(list, text, report.get(), 1, category, &shown), 0);
    EXPECT_EQ(shown->Kind(), graphKindNumber);
    EXPECT_EQ(Shown(shown), u"42");
    // Any expression of the language, quotes included.
    ASSERT_EQ(GraphValueFromReportItem(list, text, report.get(), 1, legend, &shown), 0);
    // The sum 7 halved is 3.5, set between the quoted brackets of the legend expression.
    EXPECT_EQ(Shown(shown), u"North (3.5)");
    EXPECT_EQ(GraphValueFromReportItem(list, text, report.get(), 1, 99, &shown), -4);
}

}  // namespace
