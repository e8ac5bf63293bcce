// Column dependencies: which lists each object of a compiled report joins,
// computed fields through the fields they read, unregistering, and the
// refresh of a changed column.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../data/aggregate_report.h"
#include "data/buffer.h"
#include "data/items.h"
#include "definition/column_dependencies.h"
#include "objects/gob.h"

namespace {

// Columns are numbered by their order in the table: id is 1, x is 2 and s is 3. Column(c) and the
// id of the column objects use these numbers. Each compute reads something different, so each
// expected list can be told from the others; t_plain reads nothing and must turn up on none of
// them.
const std::u16string kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nfooter(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=number name=x dbname=\"t.x\")\n"
    u" column=(type=char(10) name=s dbname=\"t.s\"))\n"
    u"compute(band=detail name=c_rel expression=\"x[-1]\" x=\"1\" y=\"1\" height=\"10\" width=\"10\")\n"
    u"compute(band=detail name=c_b expression=\"s + 'z'\" x=\"1\" y=\"1\" height=\"10\" width=\"10\")\n"
    u"compute(band=detail name=c_a expression=\"c_b + '!'\" x=\"1\" y=\"1\" height=\"10\" width=\"10\")\n"
    u"compute(band=detail name=c_today expression=\"today()\" x=\"1\" y=\"1\" height=\"10\" width=\"10\")\n"
    u"compute(band=detail name=c_cur expression=\"currentrow()\" x=\"1\" y=\"1\" height=\"10\" width=\"10\")\n"
    u"compute(band=detail name=c_sum expression=\"sum(x for all)\" x=\"1\" y=\"1\" height=\"10\" width=\"10\")\n"
    u"compute(band=detail name=c_id expression=\"id * 2\" x=\"1\" y=\"1\" height=\"10\" width=\"10\")\n"
    u"text(band=detail name=t_plain text=\"a\" x=\"1\" y=\"1\" height=\"10\" width=\"10\")\n"
    u"column(band=footer id=2 name=fcol x=\"1\" y=\"1\" height=\"10\" width=\"10\")\n"
    u"column(band=detail id=3 name=scol x=\"1\" y=\"1\" height=\"10\" width=\"10\")\n";

// The x values 1 and 2 give the starting sum of 3 that the aggregate test expects.
const std::vector<InlineRowsReport::Row> kRows = {{u"1", u"1", u"a"}, {u"2", u"2", u"b"}};

// The names on a list, sorted, each with "*" when it reads another row.
std::string Names(const ColumnDependency* list) {
    // The names are sorted because the tests do not fix the order of entries on a list. Duplicates
    // are kept, so an object entered twice shows up twice.
    std::vector<std::string> names;
    for (const ColumnDependency* d = list; d != nullptr; d = d->next) {
        std::string name = d->object->name != nullptr ? text16::ToUtf8(d->object->name) : "?";
        if (d->flags & colDependencyOtherRow) name += "*";
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

class Dependencies : public ::testing::Test {
protected:
    InlineRowsReport report{kSource, kRows};
    LXInstance* instance() { return report.instance; }
    // Gives the head of the list at this moment. Adding or removing entries can change the head,
    // so the tests call it again after each change and do not keep the pointer.
    const ColumnDependency* Column(int c) { return *ColumnDependents(instance(), c); }
};

// An object can be on several lists. c_sum is on x's list for the column and on the row set's list
// for its range, and fcol is on x's list and on the page refresh list. c_today and c_cur read no
// column, so only the timer and current row lists hold them.
TEST_F(Dependencies, EachObjectJoinsTheListsOfWhatItReads) {
    ASSERT_NE(instance(), nullptr);
    EXPECT_EQ(Names(Column(1)), "c_id");
    // x: a relative row, an aggregate over it and the footer column.
    EXPECT_EQ(Names(Column(2)), "c_rel* c_sum fcol");
    // s: c_a reads it through the computed field c_b.
    EXPECT_EQ(Names(Column(3)), "c_a c_b scol");
    EXPECT_EQ(Names(instance()->tableData->rowSetDependents), "c_sum");
    EXPECT_EQ(Names(instance()->timerDependents), "c_today");
    EXPECT_EQ(Names(instance()->currentRowDependents), "c_cur");
    EXPECT_EQ(Names(instance()->pageRefreshDependents), "fcol");
}

TEST_F(Dependencies, UnregisterRemovesEveryEntryOfTheObject) {
    ASSERT_NE(instance(), nullptr);
    // The head is only a starting value. The loop goes through the list by name, since c_b has no
    // fixed place on it.
    GobDefinition* cb = Column(3)->object;
    for (const ColumnDependency* d = Column(3); d != nullptr; d = d->next)
        if (std::u16string(d->object->name) == u"c_b") cb = d->object;
    // A second entry for the same object further down the list.
    GobDefinition* other = Column(1)->object;
    // Column 1 has the single entry c_id, which does not read s. Put on s's list by hand, it shows
    // that unregistering c_b leaves the entries of other objects alone, while both entries of c_b
    // have to go.
    ASSERT_NE(AddDependency(ColumnDependents(instance(), 3), other, instance(), 0), nullptr);
    ASSERT_NE(AddDependency(ColumnDependents(instance(), 3), cb, instance(), 0), nullptr);
    UnregisterObjectDependencies(instance(), cb);
    EXPECT_EQ(Names(Column(3)), "c_a c_id scol");
    // Registering again puts it back once.
    RegisterObjectDependencies(instance(), cb);
    EXPECT_EQ(Names(Column(3)), "c_a c_b c_id scol");
}

// The result counts the objects refreshed: three for s (c_a, c_b and scol) and one for id (c_id).
// With redraw off, the same list of three gives 0.
TEST_F(Dependencies, AChangedColumnRefreshesItsObjectsUnlessRedrawIsOff) {
    ASSERT_NE(instance(), nullptr);
    EXPECT_EQ(RefreshColumnDependents(instance(), *ColumnDependents(instance(), 3), 0), 3);
    EXPECT_EQ(RefreshColumnDependents(instance(), *ColumnDependents(instance(), 1), 1), 1);
    instance()->SetFlag2(lxFlag2RedrawOff, true);
    EXPECT_EQ(RefreshColumnDependents(instance(), *ColumnDependents(instance(), 3), 0), 0);
}

TEST_F(Dependencies, SettingAnItemRecomputesTheAggregates) {
    ASSERT_NE(instance(), nullptr);
    TableData* table = instance()->tableData;
    ASSERT_NE(table->aggregateValues, nullptr);
    // The report has one aggregate, so slot 0 is the sum of x: 1 + 2 = 3. After x in row 2 becomes
    // 40 it must be 1 + 40 = 41 without any further call. The slot is looked up again for the
    // second check and not kept from the first.
    EXPECT_EQ(*static_cast<const double*>(AggregateSlotValue(table->aggregateValues, 0)), 3);
    double v = 40;
    ASSERT_EQ(SetItemDouble(instance(), bufferPrimary, 2, 2, &v), 0);
    EXPECT_EQ(*static_cast<const double*>(AggregateSlotValue(table->aggregateValues, 0)), 41);
}

}  // namespace
