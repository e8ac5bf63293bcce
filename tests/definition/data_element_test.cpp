// The inline data element: the values each column type takes, the rows it
// makes, and its writer reading back to the same values.
#include <gtest/gtest.h>

#include <string>

#include "data/buffer.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "platform/shr/pool.h"
#include "request_text.h"
#include "syntax_fixture.h"

namespace {

// A data row holds ten values for these twelve columns: the blob b and the computed c take none.
// The last compute gives the table a column whose value comes from l.
const std::u16string kHead =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=long name=l dbname=\"t.l\")\n"
    u" column=(type=char(20) name=s dbname=\"t.s\")\n"
    u" column=(type=number name=n dbname=\"t.n\")\n"
    u" column=(type=decimal(2) name=d dbname=\"t.d\")\n"
    u" column=(type=real name=r dbname=\"t.r\")\n"
    u" column=(type=ulong name=u dbname=\"t.u\")\n"
    u" column=(type=datetime name=dt dbname=\"t.dt\")\n"
    u" column=(type=date name=da dbname=\"t.da\")\n"
    u" column=(type=time name=ti dbname=\"t.ti\")\n"
    u" column=(type=timestamp name=ts dbname=\"t.ts\")\n"
    u" column=(type=blob name=b dbname=\"t.b\")\n"
    u" column=(type=long name=c compute=\"l * 2\"))\n";

// A report compiled and set up without a window, so that its inline rows
// are its primary rows.
class Loaded : public Compiled {
public:
    // The setup runs only on a report that compiled, so a refused source can still be asked for
    // ok() and Error().
    explicit Loaded(const std::u16string& source) : Compiled(source) {
        if (instance != nullptr) RunWindowlessSetup(instance);
    }
    std::string Ask(const char16_t* request) const { return ::Describe(instance, request); }
};

TEST(DataElement, EveryColumnTypeReadsBackFromItsWrittenForm) {
    Loaded report(kHead +
                  u"data(7, \"a ~\"q~\" ~~ b\", 1.5, 12.25d, 0.1, 4000000000, 2024-02-29 23:59:58:000123,"
                  u" 2023-01-02, 10:11:12:5, \"2024-01-01 10:00:00.5\",\n"
                  u" -3, null, -1e-7, -0.5, -2, 0, 2024-01-01, 2024-06-30 08:00:00, 00:00:01, null)\n");
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(report.instance->tableData->primaryBuffer->rowCount, 2);
    std::string data = report.Ask(u"lorvantine.syntax.data");
    // The second row gives a date to the datetime column and a datetime to the date column. The
    // first is written with a midnight time and the second loses its 08:00:00. Fractions of a
    // second are padded to six digits, so 10:11:12:5 becomes 10:11:12:500000.
    EXPECT_EQ(data,
              "data( 7,\"a ~\"q~\" ~~ b\", 1.5, 12.25, 0.1, 4000000000,2024-02-29 23:59:58:000123,2023-01-02,"
              "10:11:12:500000,\"2024-01-01 10:00:00.5\", -3,null  -1e-07, -0.5, -2, 0,2024-01-01 00:00:00:000000,"
              "2024-06-30,00:00:01:000000,null ) ");
    // The written report and its written data compile to the same rows.
    Loaded again(report.Syntax() + text16::FromUtf8(data));
    // The written report carries no rows, so the written data is added behind it. If it did carry
    // them, the rows would be doubled and the comparison below would fail.
    ASSERT_TRUE(again.ok()) << again.Error();
    EXPECT_EQ(again.Ask(u"lorvantine.syntax.data"), data);
    EXPECT_EQ(again.Ask(u"lorvantine.data"), report.Ask(u"lorvantine.data"));
}

// Values fill the columns from left to right and begin a new row when one is full. With two
// columns, three values make two rows, the second with only its first value given. Types are
// strict both ways, but null is taken by each column and in any letter case.
TEST(DataElement, ValuesAColumnDoesNotTakeAreSyntaxErrors) {
    struct Case {
        const char16_t* data;
        bool ok;
        int rows;  // rows made, also when the element failed
    } cases[] = {
        {u"data(1, \"x\")", true, 1},
        {u"data(1, \"x\", 2)", true, 2},  // a row begun stays
        {u"data(\"1\", \"x\")", false, 0},  // a quoted number
        {u"data(1, 2)", false, 1},          // a number for a string
        {u"data(1, \"x\" 2, \"y\", -\"z\")", false, 2},
        {u"data(2024-01-01, \"x\")", false, 0},
        {u"data(1, \"x\", nothing)", false, 1},
        {u"data(NULL, Null)", true, 1},
        {u"data()", true, 0},
    };
    const std::u16string head = u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
                                u"table(column=(type=long name=l dbname=\"t.l\")\n"
                                u" column=(type=char(20) name=s dbname=\"t.s\"))\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.data));
        Compiled report(head + c.data);
        EXPECT_EQ(report.ok(), c.ok) << report.Error();
        // The count is read through the instance, so it is compared only for reports that
        // compiled.
        if (report.ok()) {
            EXPECT_EQ(report.instance->tableData->pendingRowCount, c.rows);
        }
    }
    // No table before the data element.
    Compiled early(u"release 10;\nlorvantine(units=1)\ndata(1)\n" + head.substr(head.find(u"table")));
    EXPECT_FALSE(early.ok());
}

// The separator is for display only. Written data keeps the point, because a comma there separates
// values, and 1.5 must not turn into two of them.
TEST(DataElement, NumbersReadTheSameUnderACommaDecimalSeparator) {
    Loaded report(kHead + u"data(1, null, 1.5, 2.5, 0.5, 1, null, null, null, null)\n");
    ASSERT_TRUE(report.ok()) << report.Error();
    // Set after the compile, so the report was read with its default and only the later evaluating
    // and writing meet the comma. The value of n is 1.5, so n * 2 gives 3.
    report.instance->decimalSeparator = u',';
    EXPECT_EQ(report.Ask(u"evaluate('n * 2', 1)"), "3");
    std::string data = report.Ask(u"lorvantine.syntax.data");
    EXPECT_NE(data.find(" 1.5, 2.5, 0.5,"), std::string::npos) << data;
}

}  // namespace
