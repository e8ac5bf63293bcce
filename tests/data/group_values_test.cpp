// Group values kept on the first row of each group: grouping gives
// geometry only to the rows where groups begin or end, every row reads its
// own group's values, and rows inserted or copied in read the values of the
// group they are shown in until the groups are computed again.
#include <string>
#include <vector>

#include "aggregate_report.h"
#include "data/buffer.h"
#include "data/row_insert.h"
#include "data/row_moves.h"

namespace {

const std::u16string kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"t.id\")\n"
    u" column=(type=number name=x dbname=\"t.x\")\n"
    u" column=(type=char(5) name=g dbname=\"t.g\")\n"
    u" column=(type=char(5) name=h dbname=\"t.h\"))\n"
    u"group(level=1 header.height=10 trailer.height=10 by=(\"g\"))\n"
    u"group(level=2 header.height=10 trailer.height=10 by=(\"h\"))\n"
    u"compute(name=s1 band=trailer.1 x=\"0\" y=\"0\" height=\"16\" width=\"40\" expression=\"sum(x for group 1)\")\n"
    u"compute(name=c2 band=trailer.2 x=\"0\" y=\"0\" height=\"16\" width=\"40\" expression=\"count(id for group 2)\")\n";

// 300 rows: id and x 1 .. 300; g "A", "B", "C" a hundred rows each; h
// "p" and "q" in turns of ten rows (30 inner groups).
struct Rows {
    std::vector<std::vector<std::u16string>> texts;
    std::vector<InlineRowsReport::Row> rows;
    explicit Rows(int count = 300, int firstId = 1, const char16_t* g = nullptr) {
        texts.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            std::u16string id = text16::FromUtf8(std::to_string(firstId + i));
            std::u16string group = g != nullptr ? g : std::u16string(1, char16_t(u'A' + i / 100));
            texts.push_back({id, id, group, (i / 10) % 2 == 0 ? u"p" : u"q"});
        }
        for (const auto& t : texts) rows.push_back({t[0].c_str(), t[1].c_str(), t[2].c_str(), t[3].c_str()});
    }
};

int RowsWithGeometry(InlineRowsReport& r) {
    LXDataBuffer* b = r.instance->tableData->primaryBuffer;
    int n = 0;
    for (int32_t i = 0; i < b->rowCount; ++i) n += RowHasGeometry(b->rows[i]) ? 1 : 0;
    return n;
}

struct Expect {
    int32_t row;
    const char16_t* text;
    const char* value;
};

void Check(InlineRowsReport& r, const std::vector<Expect>& expected) {
    for (const Expect& e : expected)
        EXPECT_EQ(r.Eval(e.text, e.row), e.value) << text16::ToUtf8(e.text) << " at row " << e.row;
}

// The sum of ids first .. last.
std::string SumOf(int first, int last) { return std::to_string((first + last) * (last - first + 1) / 2); }

TEST(GroupValues, OnlyRowsWhereGroupsBeginOrEndGetGeometry) {
    Rows data;
    InlineRowsReport r(kSource, data.rows);
    ASSERT_NE(r.instance, nullptr);
    EXPECT_LE(RowsWithGeometry(r), 60);  // a first and a last row of each inner group
    for (int32_t row = 0; row < 300; ++row) {
        int outer = row / 100;
        EXPECT_EQ(r.Eval(u"sum(x for group 1)", row), SumOf(outer * 100 + 1, outer * 100 + 100)) << "row " << row;
        EXPECT_EQ(r.Eval(u"count(id for group 2)", row), "10") << "row " << row;
    }
    EXPECT_LE(RowsWithGeometry(r), 60);  // reading the values made none
    // Computing again keeps it so.
    RecalcGroups(r.instance);
    EXPECT_LE(RowsWithGeometry(r), 60);
    Check(r, {{0, u"sum(x for group 1)", "5050"}, {299, u"sum(x for group 1)", "25050"}});
}

TEST(GroupValues, InsertedRowsReadTheGroupTheyAreShownInUntilRegrouped) {
    Rows data;
    InlineRowsReport r(kSource, data.rows);
    ASSERT_NE(r.instance, nullptr);
    // A row inside group B (before row 151), then one ahead of every group.
    ASSERT_EQ(InsertRowWorker(r.instance, 151, bufferPrimary), 151);
    ASSERT_EQ(InsertRowWorker(r.instance, 1, bufferPrimary), 1);
    // Rows: 0 new, 1 .. 150 ids 1 .. 150, 151 new, 152 .. 301 ids 151 .. 300.
    Check(r, {
                 {0, u"sum(x for group 1)", "null"},
                 {0, u"count(id for group 2)", "null"},
                 {1, u"sum(x for group 1)", "5050"},
                 {151, u"sum(x for group 1)", "15050"},
                 {151, u"count(id for group 2)", "10"},  // the inner group of ids 141 .. 150
                 {152, u"count(id for group 2)", "10"},
                 {201, u"sum(x for group 1)", "15050"},
                 {202, u"sum(x for group 1)", "25050"},
             });
    // Regrouped, each new row (g null) is a group of its own and splits B.
    RecalcGroups(r.instance);
    Check(r, {
                 {0, u"count(id for group 1)", "0"},
                 {1, u"sum(x for group 1)", "5050"},
                 {150, u"sum(x for group 1)", SumOf(101, 150).c_str()},
                 {151, u"count(id for group 1)", "0"},
                 {152, u"sum(x for group 1)", SumOf(151, 200).c_str()},
                 {301, u"sum(x for group 1)", "25050"},
                 {301, u"count(id for group 2)", "10"},
             });
    EXPECT_LE(RowsWithGeometry(r), 2 * 34);
}

TEST(GroupValues, CopiedRowsReadTheGroupTheyAreShownInUntilRegrouped) {
    Rows data;
    InlineRowsReport r(kSource, data.rows);
    Rows extra(2, 1001, u"Z");
    InlineRowsReport source(kSource, extra.rows);
    ASSERT_NE(r.instance, nullptr);
    ASSERT_NE(source.instance, nullptr);
    // Between A's last row and B's first.
    ASSERT_EQ(RowsCopyMove(source.instance, 1, 2, bufferPrimary, r.instance, 101, bufferPrimary, rowsCopy), 0);
    Check(r, {
                 {0, u"sum(x for group 1)", "7053"},
                 {101, u"sum(x for group 1)", "7053"},
                 {102, u"sum(x for group 1)", "15050"},
             });
    RecalcGroups(r.instance);
    Check(r, {
                 {0, u"sum(x for group 1)", "5050"},
                 {100, u"sum(x for group 1)", "2003"},
                 {101, u"count(id for group 2)", "2"},
                 {102, u"sum(x for group 1)", "15050"},
             });
    // The source keeps its own rows and values.
    Check(source, {{1, u"sum(x for group 1)", "2003"}});
}

}  // namespace
