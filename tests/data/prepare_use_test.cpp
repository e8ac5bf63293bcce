#include <gtest/gtest.h>

#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "definition/compile_report.h"
#include "core/instance.h"
#include "objects/column.h"
#include "platform/shr/hash.h"

namespace {

// The run-time start readies a compiled report: its objects are found by
// name, there is no current item or visible row, and the column objects are
// in tab order.
TEST(PrepareForUse, RunTimeStartNamesObjectsAndSortsTheTabOrder) {
    char16_t error[lxErrorTextCapacity] = {};
    LXHostContext context{1};
    LXInstance* report = lxCompile(
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\n"
        u"table(column=(type=long name=id dbname=\"t.id\") column=(type=char(700) name=n dbname=\"t.n\")\n"
        u" retrieve=\"SELECT id, n FROM t\")\n"
        u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"40\" height=\"16\" tabsequence=20)\n"
        u"column(band=detail id=2 name=n x=\"50\" y=\"0\" width=\"40\" height=\"16\" tabsequence=10)\n",
        error, &context, 0);
    ASSERT_NE(nullptr, report);
    TableData* table = report->tableData;
    table->currentRow = 3;
    table->currentColumn = 1;
    ASSERT_EQ(1, report->root->InitRuntime());
    ASSERT_NE(nullptr, report->definitionNames);
    EXPECT_EQ(table->columns[2].object, shHashFind(report->definitionNames, u"n"));
    EXPECT_EQ(-1, table->currentRow);
    EXPECT_EQ(-1, table->currentColumn);
    EXPECT_EQ(-1, table->firstVisibleRow);
    EXPECT_EQ(701, table->largestItemWidth);  // char(700) holds 701
    ASSERT_EQ(2, table->tabObjectCount);
    EXPECT_EQ(table->columns[2].object, table->tabObjects[0]);  // tab sequence 10 first
    EXPECT_EQ(table->columns[1].object, table->tabObjects[1]);
    EXPECT_EQ(nullptr, table->tabObjects[2]);
    DestroyRuntime(report);
}

}  // namespace
