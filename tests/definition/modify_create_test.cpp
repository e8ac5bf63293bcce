// The Modify commands create and destroy: what they make and remove, the
// names and lists they update, and the written source compiling back to the
// same report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../data/aggregate_report.h"
#include "data/buffer.h"
#include "data/table_data.h"
#include "definition/report_syntax.h"
#include "definition/describe_entry.h"
#include "platform/shr/pool.h"
#include "request_text.h"

namespace {

const std::u16string kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nsummary(height=10)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=number name=x dbname=\"t.x\")\n"
    u" column=(type=char(10) name=s dbname=\"t.s\"))\n"
    u"text(band=detail name=t1 text=\"a\" x=\"1\" y=\"2\" height=\"10\" width=\"20\")\n"
    u"column(band=detail id=2 name=xcol x=\"5\" y=\"2\" height=\"10\" width=\"20\")\n"
    u"column(band=detail id=3 name=s x=\"40\" y=\"2\" height=\"10\" width=\"20\")\n";

const std::vector<InlineRowsReport::Row> kRows = {
    {u"1", u"1.5", u"b"},
    {u"2", nullptr, u"B"},
    {u"3", u"3", u"a"},
};

// The written source of the report compiled again answers the same.
void ExpectSameAfterRecompile(LXInstance* instance, const std::u16string& request) {
    std::u16string syntax = WriteReportSyntax(instance);
    char16_t error[256] = {};
    LXHostContext host{};
    LXInstance* again = lxCompile(syntax.c_str(), error, &host, 0);
    ASSERT_NE(again, nullptr) << text16::ToUtf8(error) << "\n" << text16::ToUtf8(syntax);
    EXPECT_EQ(Describe(again, request), Describe(instance, request)) << text16::ToUtf8(syntax);
    EXPECT_EQ(WriteReportSyntax(again), syntax);
    lxDestroyInstance(again);
}

TEST(ModifyCreate, CreatesObjectsThatDescribeAndWriteBack) {
    struct Case {
        const char16_t* request;
        const char* error;
        const char16_t* check;
        const char* answer;
    } cases[] = {
        {u"create text(band=detail name=t2 text='new' x='7' y='3' height='10' width='30')", "",
         u"t2.text t2.x t2.band lorvantine.objects", "new\n7\ndetail\nid\tx\tt1\txcol\ts\tt2"},
        {u"create compute(band=summary name=c2 expression='sum(x for all)' x='1' y='1' height='10' width='20')", "",
         u"c2.expression c2.band", "sum(x for all)\nsummary"},
        {u"create column(band=footer id=1 name=idcol x='1' y='1' height='10' width='20')", "",
         u"idcol.id idcol.band", "1\nfooter"},
        {u"create line(band=detail name=l1 x1='1' y1='2' x2='90' y2='2' pen.width='2')", "",
         u"l1.x2 l1.pen.width l1.type", "90\n2\nline"},
        {u"create rectangle(band=summary name=r1 x='1' y='1' height='5' width='9' brush.hatch='6')", "",
         u"r1.brush.hatch r1.type", "6\nrectangle"},
        {u"create roundrectangle(band=detail name=r2 x='1' y='1' height='5' width='9' ellipsewidth='3')", "",
         u"r2.ellipsewidth r2.type", "3\nroundrectangle"},
        {u"create button(band=detail name=b1 action='11' text='Add' x='1' y='1' height='5' width='9')", "",
         u"b1.action b1.enabled b1.type", "11\n1\nbutton"},
        {u"create line(band=detail name=l2 x1='1' y1='2' x2='90')", "Line 1  Column 54: incorrect syntax.",
         u"l2.x1", "!"},
        // Created in the background band, which did not exist before.
        {u"create text(band=background name=bg text='w' x='1' y='1' height='5' width='5')", "", u"bg.band",
         "background"},
        // No closing parenthesis: the object stays made, the request fails.
        {u"create text(band=detail name=t3 text='x' x='1' y='1' height='10' width='10'",
         "Line 1  Column 76: incorrect syntax.", u"t3.text", "x"},
        // Unknown elements and elements this report engine cannot make.
        {u"create nosuch(band=detail)", "Line 1  Column 8: incorrect syntax.", u"t1.x", "1"},
        {u"create text(band=detail name=t4)", "Line 1  Column 32: incorrect syntax.", u"t4.x", "!"},
        // A table column without its dbname.
        {u"create tablecolumn(type=long name=z)", "Line 1  Column 36: incorrect syntax.",
         u"lorvantine.column.count", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        InlineRowsReport r(kSource, kRows);
        ASSERT_NE(r.instance, nullptr);
        EXPECT_EQ(Modify(r.instance, c.request), c.error);
        std::u16string check = c.check;
        EXPECT_EQ(Describe(r.instance, check), c.answer);
        ExpectSameAfterRecompile(r.instance, check);
        EXPECT_FALSE(r.instance->Flag2(lxFlag2ModifyRunning));
    }
}

TEST(ModifyCreate, ColumnsAndComputedFieldsInTheCrosstabStyleAreRefused) {
    std::u16string source = kSource;
    source.replace(source.find(u"processing=0"), 12, u"processing=4");
    InlineRowsReport r(source, kRows);
    ASSERT_NE(r.instance, nullptr);
    EXPECT_NE(Modify(r.instance, u"create column(band=detail id=1 name=k x='1' y='1' height='1' width='1')"), "");
    EXPECT_EQ(Describe(r.instance, u"k.id"), "!");
    // A table column is not destroyed in the crosstab style; the request succeeds.
    EXPECT_EQ(Modify(r.instance, u"destroy column x"), "");
    EXPECT_EQ(Describe(r.instance, u"lorvantine.column.count"), "3");
}

TEST(ModifyDestroy, ObjectsByName) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    EXPECT_EQ(Modify(r.instance, u"destroy t1"), "");
    EXPECT_EQ(Describe(r.instance, u"t1.x"), "!");
    EXPECT_EQ(Describe(r.instance, u"lorvantine.objects"), "id\tx\txcol\ts");
    EXPECT_TRUE(r.instance->Flag4(lxFlag4GobDestroyedInModify));
    // A name that is not there fails.
    EXPECT_EQ(Modify(r.instance, u"destroy t1"), "Line 1  Column 9: incorrect syntax.");
    // The column object goes; its column stays, listed by its own name now.
    EXPECT_EQ(Modify(r.instance, u"destroy xcol"), "");
    EXPECT_EQ(Describe(r.instance, u"lorvantine.objects"), "id\tx\ts");
    EXPECT_EQ(r.instance->tableData->columns[2].object, nullptr);
    EXPECT_EQ(Describe(r.instance, u"evaluate('x', 1)"), "1.5");
    ExpectSameAfterRecompile(r.instance, u"lorvantine.objects");
    // A destroyed object can be made again under its name.
    EXPECT_EQ(Modify(r.instance, u"create text(band=detail name=t1 text='b' x='1' y='1' height='9' width='9')"), "");
    EXPECT_EQ(Describe(r.instance, u"t1.text"), "b");
}

TEST(ModifyDestroy, ColumnsKeepTheNumbersOfTheOthers) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    TableData* table = r.instance->tableData;
    EXPECT_EQ(Modify(r.instance, u"destroy column #2"), "");
    EXPECT_NE(table->columns[2].flags & colFlagDeleted, 0);
    EXPECT_EQ(table->columns[2].name, nullptr);
    EXPECT_EQ(table->slotCount, 4);
    // Its object went with it; column 3 keeps its number and its values.
    EXPECT_EQ(Describe(r.instance, u"xcol.x"), "!");
    EXPECT_EQ(Describe(r.instance, u"s.id"), "3");
    EXPECT_EQ(Describe(r.instance, u"evaluate('s', 2)"), "B");
    LXDataBuffer* primary = table->primaryBuffer;
    ASSERT_NE(primary, nullptr);
    for (int32_t row = 0; row < primary->rowCount; ++row) EXPECT_EQ(primary->rows[row][2], 0u);
    EXPECT_EQ(Describe(r.instance, u"lorvantine.column.count"), "2");
    EXPECT_EQ(Describe(r.instance, u"lorvantine.data"), "1\tb\r\n2\tB\r\n3\ta");
    // Again, by a name that is not a column, or past the last: nothing
    // happens and the request succeeds.
    for (const char16_t* request : {u"destroy column #2", u"destroy column nosuch", u"destroy column #9"}) {
        EXPECT_EQ(Modify(r.instance, request), "") << text16::ToUtf8(request);
    }
    EXPECT_EQ(Modify(r.instance, u"destroy column"), "Line 1  Column 15: incorrect syntax.");
    EXPECT_EQ(Describe(r.instance, u"lorvantine.column.count"), "2");
    // By name; the written report has the remaining column only and its
    // object refers to it by its new number.
    EXPECT_EQ(Modify(r.instance, u"destroy column id"), "");
    EXPECT_EQ(Describe(r.instance, u"lorvantine.objects"), "t1\ts");
    ExpectSameAfterRecompile(r.instance, u"s.x lorvantine.column.count");
}

// After the compile a group's band is named by the group's position from 1,
// as the written source names it.
TEST(ModifyCreate, GroupBandsAreNamedByTheirPosition) {
    const std::u16string grouped = kSource + u"group(level=1 header.height=5 trailer.height=5 by=(1))\n"
                                              u"group(level=2 header.height=5 trailer.height=5 by=(2))\n";
    struct Case {
        const char16_t* band;
        const char* described;
    } cases[] = {{u"trailer.1", "trailer.1"}, {u"trailer.2", "trailer.2"}, {u"header.1", "header.1"},
                 {u"header.2", "header.2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.band));
        InlineRowsReport r(grouped, kRows);
        ASSERT_NE(r.instance, nullptr);
        std::u16string request = u"create text(band=" + std::u16string(c.band) +
                                 u" name=g1 text='g' x='1' y='1' height='4' width='9')";
        EXPECT_EQ(Modify(r.instance, request), "");
        EXPECT_EQ(Describe(r.instance, u"g1.band"), c.described);
        ExpectSameAfterRecompile(r.instance, u"g1.band");
    }
    InlineRowsReport one(kSource + u"group(level=1 header.height=5 trailer.height=5 by=(1))\n", kRows);
    ASSERT_NE(one.instance, nullptr);
    EXPECT_EQ(Modify(one.instance, u"create text(band=header.1 name=g1 text='g' x='1' y='1' height='4' width='9')"), "");
    EXPECT_EQ(Describe(one.instance, u"g1.band"), "header.1");
    EXPECT_NE(Modify(one.instance, u"create text(band=header.2 name=g2 text='g' x='1' y='1' height='4' width='9')"), "");
}

// Negative numbers need no quotes in an object's Modify.
TEST(ModifyObjects, UnquotedNegativeNumbers) {
    struct Case {
        const char16_t* request;
        const char16_t* check;
        const char* answer;
    } cases[] = {
        {u"xcol.x=-5", u"xcol.x", "-5"},
        {u"xcol.color=-1", u"xcol.color", "-1"},
        {u"t1.y=-2", u"t1.y", "-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        InlineRowsReport r(kSource, kRows);
        ASSERT_NE(r.instance, nullptr);
        EXPECT_EQ(Modify(r.instance, c.request), "");
        EXPECT_EQ(Describe(r.instance, c.check), c.answer);
    }
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    EXPECT_NE(Modify(r.instance, u"xcol.x=-"), "");
    EXPECT_NE(Modify(r.instance, u"xcol.x=-abc"), "");
    EXPECT_EQ(Describe(r.instance, u"xcol.x"), "5");
}

}  // namespace

namespace {

TEST(ModifyTable, ReplacementKeepsObjectsAndValuesOfColumnsByName) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    EXPECT_EQ(Modify(r.instance, u"table(column=(type=char(10) name=s dbname='t.s')"
                                 u" column=(type=long name=ID dbname='t.id')"
                                 u" column=(type=number name=extra dbname='t.extra'))"),
              "");
    TableData* table = r.instance->tableData;
    EXPECT_EQ(table->slotCount, 4);
    // The objects of s and id follow their columns; the object of x went.
    EXPECT_EQ(Describe(r.instance, u"s.id"), "1");
    EXPECT_EQ(Describe(r.instance, u"xcol.x"), "!");
    EXPECT_EQ(Describe(r.instance, u"lorvantine.objects"), "id\textra\tt1\ts");
    // The rows keep the values of the columns that stayed.
    EXPECT_EQ(Describe(r.instance, u"lorvantine.data"), "b\t1\t\r\nB\t2\t\r\na\t3\t");
    EXPECT_EQ(Describe(r.instance, u"evaluate('id * 10', 3)"), "30");
    ExpectSameAfterRecompile(r.instance, u"s.id lorvantine.column.count lorvantine.objects");
}

// The replaced table data is freed by the command: what the entry keeps
// across it (the first visible row) goes into the new one.
TEST(ModifyTable, TheFirstVisibleRowMovesIntoTheNewTableData) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    r.instance->tableData->firstVisibleRow = 1;
    EXPECT_EQ(Modify(r.instance, u"table(column=(type=char(10) name=s dbname='t.s')"
                                 u" column=(type=long name=id dbname='t.id'))"),
              "");
    EXPECT_EQ(r.instance->tableData->firstVisibleRow, 1);
}

TEST(ModifyTable, AFailingReplacementLeavesTheTable) {
    for (const char16_t* request :
         {u"table(column=(type=long name=q))", u"table(column=(type=long name=q dbname='t.q')",
          u"table column=(type=long name=q dbname='t.q')", u"table(nosuch=1)"}) {
        SCOPED_TRACE(text16::ToUtf8(request));
        InlineRowsReport r(kSource, kRows);
        ASSERT_NE(r.instance, nullptr);
        EXPECT_NE(Modify(r.instance, request), "");
        EXPECT_EQ(Describe(r.instance, u"lorvantine.column.count"), "3");
        EXPECT_EQ(Describe(r.instance, u"evaluate('x * 2', 1) xcol.id"), "3\n2");
    }
}

TEST(ModifyTable, AddedColumnsReuseADestroyedSlotOrGrowTheRows) {
    InlineRowsReport r(kSource, kRows);
    ASSERT_NE(r.instance, nullptr);
    TableData* table = r.instance->tableData;
    EXPECT_EQ(Modify(r.instance, u"create tablecolumn(type=number name=z dbname='t.z')"), "");
    EXPECT_EQ(table->slotCount, 5);
    EXPECT_EQ(Describe(r.instance, u"lorvantine.data"), "1\t1.5\tb\t\r\n2\t\tB\t\r\n3\t3\ta\t");
    // A name the table has is refused; so is a description without a type.
    EXPECT_NE(Modify(r.instance, u"create tablecolumn(type=long name=X dbname='t.x2')"), "");
    EXPECT_NE(Modify(r.instance, u"create tablecolumn(name=w dbname='t.w')"), "");
    EXPECT_EQ(table->slotCount, 5);
    // A destroyed slot is taken again.
    EXPECT_EQ(Modify(r.instance, u"destroy column x"), "");
    EXPECT_EQ(Modify(r.instance, u"create tablecolumn(type=char(5) name=w dbname='t.w')"), "");
    EXPECT_EQ(table->slotCount, 5);
    EXPECT_EQ(text16::ToUtf8(table->columns[2].name), "w");
    EXPECT_EQ(Describe(r.instance, u"lorvantine.data"), "1\t\tb\t\r\n2\t\tB\t\r\n3\t\ta\t");
    ExpectSameAfterRecompile(r.instance, u"lorvantine.column.count s.id");
}

}  // namespace
