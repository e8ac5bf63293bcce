// What the host reads of a report beside its items: the data-typed
// expression of a column object, computed fields by number (typed, as text
// with and without their display format, in every buffer), the text of the
// current item while an item event runs, and the notification text.
#include "inline_report.h"
#include "update_fixture.h"

#include "data/column_props.h"
#include "data/computed_fields.h"
#include "data/edit_text.h"
#include "data/item_edit.h"
#include "data/data_entries.h"
#include "data/row_select.h"
#include "expression/attr_expr.h"
#include "objects/column.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"

namespace {

// Builds a small report from source text and checks what its read and write calls return, error
// codes included. The data fills three rows of id, amount and day; the middle row has null amount
// and day, which drives the null cases of the computed fields. Only id and amount have a column
// object, so day serves the cases without one. The expected numbers and texts all derive from
// these rows, so a change here moves them. Row arguments count from 0 in the typed and text reads,
// but from 1 in GetComputedItemString.
constexpr const char16_t* kPropsSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=number name=amount dbname=\"t.amount\")\n"
    u" column=(type=date name=day dbname=\"t.day\"))\n"
    u"column(band=detail id=1 name=id_obj x=\"0\" y=\"0\" height=\"16\" width=\"40\" tabsequence=10)\n"
    u"column(band=detail id=2 name=amount_obj x=\"50\" y=\"0\" height=\"16\" width=\"40\" format=\"#,##0.00\""
    u" tabsequence=20)\n"
    u"compute(band=detail name=twice expression=\"amount * 2\" format=\"0.0\" x=\"100\" y=\"0\" height=\"16\""
    u" width=\"40\")\n"
    u"compute(band=detail name=label expression=\"'n' + string(id)\" x=\"150\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"compute(band=detail name=later expression=\"relativedate(day, 1)\" x=\"200\" y=\"0\" height=\"16\""
    u" width=\"40\")\n"
    u"compute(band=detail name=exact expression=\"dec(string(amount))\" x=\"250\" y=\"0\" height=\"16\""
    u" width=\"40\")\n"
    u"data(1, 1234.5, 2024-02-28, 2, null, null, 3, 0.25, 1999-12-31)\n";

class CurrentPropsTest : public InlineReportTest {
protected:
    CurrentPropsTest() : InlineReportTest(kPropsSource) {}
    int Field(const char16_t* name) {
        int number = GetColumnNumberOfName(report, name);
        // Computed fields share the number space with table columns but lie above 1000, so a low
        // number here would mean that a column was found instead.
        EXPECT_GT(number, 1000) << text16::ToUtf8(name);
        return number;
    }
    std::string Text(const char16_t* name, int32_t row, bool formatted) {
        std::u16string text;
        int rc = GetComputedText(report, Field(name), row, formatted, &text);
        // An error code comes back as text with "#" before it, so one expected string per case
        // covers both results and failures: "#-6" is return code -6.
        return rc != 0 ? "#" + std::to_string(rc) : text16::ToUtf8(text);
    }
};

TEST_F(CurrentPropsTest, ColumnTypedExpressionReadAndReplaced) {
    char16_t text[64] = {};
    ASSERT_EQ(GetColumnTypedExprText(report, 2, text, 64), 0);
    EXPECT_EQ(std::u16string(text), u"#,##0.00");
    EXPECT_EQ(GetColumnTypedExprLength(report, 2), 8);
    // Column 3 exists but has no object to carry a format, whereas column 4 doesn't exist at all;
    // the two are told apart by their codes.
    EXPECT_EQ(GetColumnTypedExprLength(report, 3), -4);  // no column object
    EXPECT_EQ(GetColumnTypedExprLength(report, 4), -2);
    EXPECT_EQ(GetColumnTypedExprText(report, 2, text, 0), -5);

    // A constant format, then one that an expression chooses per row.
    ASSERT_EQ(SetColumnTypedExpr(report, 2, u"0.0"), 0);
    EXPECT_EQ(GetColumnTypedExprLength(report, 2), 3);
    // The part before the tab is the constant format, the part after it the expression. The length
    // counts both and the tab: 3 + 1 + 30 = 34.
    ASSERT_EQ(SetColumnTypedExpr(report, 2, u"0.0\tif(amount > 100, '0', '0.000')"), 0);
    // The columns array is indexed by the column number itself, so entry 2 is amount.
    const auto* object = static_cast<const ColumnDefinition*>(table->columns[2].object);
    ASSERT_NE(object->format, nullptr);
    // A parse tree shows that the expression was compiled when it was set, not merely stored as
    // text.
    EXPECT_NE(object->format->tree, nullptr);
    EXPECT_EQ(object->format->dataType, table->columns[2].type);  // typed by the column
    EXPECT_EQ(GetColumnTypedExprLength(report, 2), 34);
    // The unfinished expression is refused before anything is replaced, as the unchanged length of
    // 34 shows next.
    EXPECT_EQ(SetColumnTypedExpr(report, 2, u"0.0\tif(amount >"), -7);
    EXPECT_EQ(GetColumnTypedExprLength(report, 2), 34);  // the old one stays
    // For a column without an object the setter answers -2, where the length call above answers
    // -4.
    EXPECT_EQ(SetColumnTypedExpr(report, 3, u"'0'"), -2);
    EXPECT_EQ(SetColumnTypedExpr(report, 2, nullptr), -5);
}

TEST_F(CurrentPropsTest, ComputedFieldsByType) {
    // The reads below name rows of their own, so the current row is kept to compare at the end.
    int32_t before = table->currentRow;
    EXPECT_EQ(GetComputedFieldType(report, Field(u"twice")), 2);
    EXPECT_EQ(GetComputedFieldType(report, Field(u"label")), 1);
    EXPECT_EQ(GetComputedFieldType(report, Field(u"later")), 3);  // a date-time holder
    EXPECT_EQ(GetComputedFieldType(report, Field(u"exact")), 10);
    EXPECT_EQ(GetComputedFieldType(report, 1999), -2);

    double number = 0;
    EXPECT_EQ(GetComputedNumber(report, Field(u"twice"), &number, 0), 0);
    // Row 0 holds 1234.5, and twice that is 2469.
    EXPECT_EQ(number, 2469);
    EXPECT_EQ(GetComputedNumber(report, Field(u"twice"), &number, 1), -6);  // null amount
    // Valid rows are 0 to 2, so row 3 is out of range and gives -1, unlike the null result in row
    // 1, which gives -6.
    EXPECT_EQ(GetComputedNumber(report, Field(u"twice"), &number, 3), -1);
    EXPECT_EQ(GetComputedNumber(report, Field(u"label"), &number, 0), -2);  // not a number field
    shDateTime day{};
    ASSERT_EQ(GetComputedDateTime(report, Field(u"later"), &day, 0), 0);
    // 2024 is a leap year, so one day after February 28 is the 29th. The year is stored from 1900
    // and the month from 0, hence the two additions.
    EXPECT_EQ(day.year + 1900, 2024);
    EXPECT_EQ(day.month + 1, 2);
    EXPECT_EQ(day.day, 29);
    EXPECT_EQ(GetComputedDateTime(report, Field(u"later"), &day, 1), -6);
    shDecimal exact{};
    ASSERT_EQ(GetComputedDecimal(report, Field(u"exact"), &exact, 2), 0);
    char16_t digits[32];
    shDecimalToText(exact, digits, 32);
    EXPECT_EQ(std::u16string(digits), u"0.25");
    // The evaluation row is the caller's again afterwards.
    EXPECT_EQ(table->currentRow, before);
}

TEST_F(CurrentPropsTest, ComputedFieldTextWithAndWithoutItsFormat) {
    struct Case {
        const char16_t* field;
        int32_t row;
        bool formatted;
        const char* expected;
    };
    // Row 2 gives 0.25 * 2 = 0.5 and, from id 3, "n3". A null result is an error with or without
    // the format, and rows -1 and 3 lie just outside the data.
    const Case cases[] = {
        {u"twice", 0, true, "2469.0"},
        {u"twice", 2, true, "0.5"},
        {u"twice", 1, true, "#-6"},
        {u"twice", 1, false, "#-6"},
        {u"label", 2, false, "n3"},
        {u"label", 3, false, "#-1"},
        {u"label", -1, true, "#-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.field, c.row, c.formatted), c.expected) << text16::ToUtf8(c.field) << " " << c.row;
    std::u16string raw;
    ASSERT_EQ(GetComputedText(report, Field(u"twice"), 0, false, &raw), 0);
    EXPECT_NE(raw, u"2469.0");  // the fixed form, not the display format
}

TEST_F(CurrentPropsTest, ComputedItemStringOfEveryBuffer) {
    int label = Field(u"label");
    // Ids 1 and 3 pass the filter, so the second primary row is now id 3, and id 2 becomes row 1
    // of the filter buffer. The same field must give "n3" from one and "n2" from the other.
    SetFilterEntry(report, u"id <> 2");
    FilterEntry(report);
    ASSERT_EQ(GetRowCount(table, bufferFilter), 1);  // row 2 (id 2) went to the filter buffer
    std::u16string text;
    EXPECT_EQ(GetComputedItemString(report, 2, label, bufferPrimary, &text), 0);
    EXPECT_EQ(text, u"n3");
    EXPECT_EQ(GetComputedItemString(report, 1, label, bufferFilter, &text), 0);
    EXPECT_EQ(text, u"n2");
    // Three different failures follow, each with its own code: a row the buffer doesn't have, an
    // unknown buffer, and an unknown field number.
    EXPECT_EQ(GetComputedItemString(report, 2, label, bufferFilter, &text), -1);
    EXPECT_EQ(GetComputedItemString(report, 1, label, 7, &text), -5);
    EXPECT_EQ(GetComputedItemString(report, 1, label + 50, bufferPrimary, &text), -2);
    // The primary buffer is the caller's again.
    EXPECT_EQ(GetRowCount(table, bufferPrimary), 2);
    EXPECT_EQ(GetComputedItemString(report, 1, Field(u"twice"), bufferPrimary, &text), 0);
    EXPECT_FALSE(text.empty());
}

TEST_F(CurrentPropsTest, CurrentItemTextWhileItemEventsRun) {
    char16_t text[32] = {};
    // No current item yet.
    EXPECT_EQ(GetEditTextEntry(report, text, 32), -3);
    // Making an item current changes the answer from -3 to -6, so callers can tell a missing item
    // from an item with no text at the moment.
    ASSERT_EQ(SetRowColumn(report, 1, 2), 0);
    // A current item, no event and no editor: no text.
    EXPECT_EQ(GetEditTextEntry(report, text, 32), -6);
    EXPECT_EQ(GetEditTextLength(report), -6);
    EXPECT_EQ(SetEditTextEntry(report, u"9"), -6);
    // A null text is refused with its own code, -5, even though there is no text to set here
    // either.
    EXPECT_EQ(SetEditTextEntry(report, nullptr), -5);

    UpdateHost events;
    events.report = report;
    // The callback reaches the host through this global pointer, which points to a local object
    // and so must be cleared before the test returns.
    gUpdateHost = &events;
    report->notifyCallback = UpdateHostCallback;
    EnableEvents(report, {evItemChanged});
    std::string during;
    int length = 0;
    events.answer = [&](uint16_t code) {
        if (code == evItemChanged) {
            // Four units hold three characters and the terminator, so "77.125" is cut to "77." and
            // the call still returns 0. The length call reports all 6 characters, which lets a
            // caller size its buffer.
            char16_t seen[4] = {};
            EXPECT_EQ(GetEditTextEntry(report, seen, 4), 0);
            during = text16::ToUtf8(seen);
            length = GetEditTextLength(report);
        }
        return 0;
    };
    // The item event runs inside this call, so during and length are filled by the time it
    // returns.
    EXPECT_EQ(AcceptTextCore(report, u"77.125"), 1);
    gUpdateHost = nullptr;
    EXPECT_EQ(during, "77.");  // cut to the capacity
    EXPECT_EQ(length, 6);
    EXPECT_EQ(GetEditTextEntry(report, text, 32), -6);  // the event is over
}

TEST_F(CurrentPropsTest, MessageTextIsACopyOfTheNotificationText) {
    // With no notification text the result is an empty string, not null. It is still an allocation
    // from the report's pool that the caller must free.
    char16_t* none = GetMessageTextCopy(report);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], 0);
    shPoolFree(report->pool, none);
    report->eventArgs.text = shPoolStrDup(report->pool, u"Calculating crosstab rows.");
    char16_t* copy = GetMessageTextCopy(report);
    ASSERT_NE(copy, nullptr);
    // Different pointers with equal contents prove a real copy, so freeing it leaves the report's
    // own text alone.
    EXPECT_NE(copy, report->eventArgs.text);
    EXPECT_EQ(std::u16string(copy), u"Calculating crosstab rows.");
    shPoolFree(report->pool, copy);
}

}  // namespace
