// Description records of a report: band, group and tree records in their
// order, and the records of single column and text objects.
#include <string>
#include <vector>

#include "data/report_fixture.h"
#include "definition/band_definition.h"
#include "host/describe_records.h"
#include "objects/column.h"
#include "objects/crosstab.h"
#include "objects/text.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/tree.h"

namespace {

// A missing text becomes a visible word, so a failed comparison can print it and it is not
// mistaken for an empty text.
std::string U8(const char16_t* text) {
    return text == nullptr ? "(null)" : text16::ToUtf8(text);
}

class DescribeRecordsTest : public ReportTest {
protected:
    void TearDown() override {
        // The tree test hangs a definition from its own stack on the report. It is gone by now, so
        // the pointer is cleared before the base class takes the report down.
        if (report != nullptr) report->tree = nullptr;
        ReportTest::TearDown();
    }
    // "kind.number" of every band record in order.
    std::vector<std::string> Bands(DescribeContext& c) {
        std::vector<std::string> out;
        // The position of the walk is kept in the list itself, so two walks over the same list
        // must not be nested.
        for (void* v = shListFirst(c.bands); !shListAtEnd(c.bands); v = shListNext(c.bands)) {
            auto* b = static_cast<DescribeBand*>(v);
            out.push_back(std::to_string(b->kind) + "." + std::to_string(b->number));
        }
        return out;
    }
    // Returns the first record with this kind and number, or null. Group records are numbered from
    // 1, the other bands carry 0.
    DescribeBand* Band(DescribeContext& c, int kind, int number) {
        for (void* v = shListFirst(c.bands); !shListAtEnd(c.bands); v = shListNext(c.bands)) {
            auto* b = static_cast<DescribeBand*>(v);
            if (b->kind == kind && b->number == number) return b;
        }
        return nullptr;
    }
};

// Two nested groups whose four heights, 10 to 13, all differ, so a record's height tells which
// band it came from.
constexpr const char16_t* kTwoGroups =
    u"group(level=1 header.height=10 trailer.height=11 by=(\"name\" \"day\" \"id\") sort=\"name A amount D\" "
    u"newpage=yes resetpagecount=yes)\n"
    u"group(level=2 header.height=12 trailer.height=13 header.suppress=yes by=(\"id\"))\n";

// The parameter is a pair: the objects and groups added to the report, and the band records
// expected for them.
class BandOrderTest : public DescribeRecordsTest,
                      public ::testing::WithParamInterface<std::pair<std::u16string, std::vector<std::string>>> {};

// Checks the order of the records. Headers stand between the first band and the detail, trailers
// directly after the detail, a used background comes first and a used foreground last.
TEST_P(BandOrderTest, BandRecordsInOrder) {
    Open(u"", GetParam().first);
    // The blocks of the description are taken from an owner that the caller supplies. It therefore
    // has to outlive DescribeObjectsEnd and is destroyed by the test itself.
    shPoolOwner* owner = shPoolOwnerCreate(report->pool, "describe");
    DescribeContext context{};
    context.owner = owner;
    ASSERT_TRUE(DescribeObjectsBegin(report, &context));
    EXPECT_EQ(Bands(context), GetParam().second);
    // Right after the start the context stands before the first object.
    EXPECT_EQ(context.position, -1);
    EXPECT_EQ(context.tree, nullptr);
    DescribeObjectsEnd(&context);
    shPoolOwnerDestroy(report->pool, owner);
}

// The first case has no groups and gives just the four bands that are there without any.
// Background and foreground get records only in the third case, where a text lies in each.
INSTANTIATE_TEST_SUITE_P(
    Reports, BandOrderTest,
    ::testing::Values(
        std::make_pair(std::u16string(), std::vector<std::string>{"1.0", "2.0", "3.0", "4.0"}),
        std::make_pair(std::u16string(kTwoGroups),
                       std::vector<std::string>{"1.0", "5.1", "5.2", "2.0", "6.1", "6.2", "3.0", "4.0"}),
        std::make_pair(std::u16string(kTwoGroups) +
                           u"text(band=background text=\"x\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n"
                           u"text(band=foreground text=\"y\" x=\"1\" y=\"1\" height=\"1\" width=\"1\")\n",
                       std::vector<std::string>{"7.0", "1.0", "5.1", "5.2", "2.0", "6.1", "6.2", "3.0", "4.0",
                                                "8.0"})));

// Follows the settings of both groups into their header and trailer records.
TEST_F(DescribeRecordsTest, GroupRecordsCarryTheirSettings) {
    Open(u"", kTwoGroups);
    // No owner is given here, in contrast to the order test, and after the end the context holds
    // no blocks any more.
    DescribeContext context{};
    ASSERT_TRUE(DescribeObjectsBegin(report, &context));
    DescribeBand* outer = Band(context, describeGroupHeader, 1);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->height, 10);
    ASSERT_EQ(outer->byCount, 3);
    EXPECT_EQ(U8(outer->byTexts[0]), "name");
    EXPECT_EQ(U8(outer->byTexts[2]), "id");
    ASSERT_NE(outer->sortKeys, nullptr);
    // "name A amount D" splits into pairs of expression and direction. The direction letters
    // arrive in lower case, and the text of a key does not contain its letter.
    ASSERT_EQ(outer->sortKeys->count, 2);
    EXPECT_EQ(outer->sortKeys->keys[0].direction, 'a');
    EXPECT_EQ(outer->sortKeys->keys[1].direction, 'd');
    EXPECT_EQ(U8(outer->sortKeys->keys[1].text), "amount");
    EXPECT_EQ(outer->newPage, 1);
    EXPECT_EQ(outer->resetPageCount, 1);
    EXPECT_EQ(outer->headerSuppress, 0);
    DescribeBand* inner = Band(context, describeGroupHeader, 2);
    ASSERT_NE(inner, nullptr);
    // The inner group sets header.suppress and has no sort, which gives a null pointer and not an
    // empty list of keys.
    EXPECT_EQ(inner->headerSuppress, 1);
    EXPECT_EQ(inner->sortKeys, nullptr);
    // The outer group's trailer is number 2 and comes last.
    DescribeBand* outerTrailer = Band(context, describeGroupTrailer, 2);
    ASSERT_NE(outerTrailer, nullptr);
    // Trailers are numbered from the innermost group outwards. Number 2 has the outer group's
    // height of 11; the inner trailer, with 13, is number 1.
    EXPECT_EQ(outerTrailer->height, 11);
    // The trailer repeats the by-list of its group but not the sort keys, which only the header
    // record carries.
    EXPECT_EQ(outerTrailer->byCount, 3);
    EXPECT_EQ(outerTrailer->sortKeys, nullptr);
    // The band record points at the definition's own chain of objects, not at a copy.
    EXPECT_EQ(Band(context, describeDetail, 0)->firstObject, report->detailBand->firstGob);
    DescribeObjectsEnd(&context);
    EXPECT_EQ(context.blocks, nullptr);
}

TEST_F(DescribeRecordsTest, TreeRecordOnlyForTreesOfTypeOne) {
    Open(u"");
    TreeLevelSettings levels[2] = {};
    // The levels are linked in both directions by hand, as the records made from them are checked
    // in both directions.
    levels[0].next = &levels[1];
    levels[1].previous = &levels[0];
    TreeDefinition tree{};
    tree.levelRecordCount = 2;
    tree.showConnectLines = 1;
    tree.indent = 64;
    tree.firstLevel = &levels[0];
    tree.lastLevel = &levels[1];
    tree.defaultExpandLevel = 2;
    tree.stateIconAlignMode = 1;
    TreeSelectionSettings selection{1, 0};
    tree.selection = &selection;
    // Type 1 comes last, after the two types that must give no tree record. Each round starts with
    // a fresh context.
    for (int type : {0, 2, 1}) {
        tree.type = type;
        report->tree = &tree;
        DescribeContext context{};
        ASSERT_TRUE(DescribeObjectsBegin(report, &context));
        if (type != 1) {
            EXPECT_EQ(context.tree, nullptr) << type;
        } else {
            ASSERT_NE(context.tree, nullptr);
            EXPECT_EQ(context.tree->firstValue, 2);
            EXPECT_EQ(context.tree->indent, 64);
            // The record's level is one higher than the definition's: 2 becomes 3.
            EXPECT_EQ(context.tree->defaultExpandToLevel, 3);
            EXPECT_EQ(context.tree->stateIconAlignMode, 1);
            EXPECT_EQ(context.tree->furtherValues[0], 1);
            ASSERT_NE(context.tree->firstLevel, nullptr);
            // The level records are linked among themselves, so a reader can go from the first to
            // the last and back.
            EXPECT_EQ(context.tree->firstLevel->next, context.tree->lastLevel);
            EXPECT_EQ(context.tree->lastLevel->previous, context.tree->firstLevel);
        }
        DescribeObjectsEnd(&context);
        // The end clears the pointer, so the tree record cannot be reached through the context
        // afterwards.
        EXPECT_EQ(context.tree, nullptr);
    }
}

// Describes single objects without a context. Attributes are reported as their source texts, and
// one that was not written is null, not a default value.
TEST_F(DescribeRecordsTest, ColumnAndTextRecords) {
    Open(u"", u"column(name=id_col band=detail id=1 x=\"3\" y=\"4\" height=\"16\" width=\"40\" "
              u"font.face=\"Arial\" font.height=\"-10\" resizeable=1 criteria.required=yes "
              u"ddlx.name=d_dept ddlx.datacolumn=id ddlx.displaycolumn=name ddlx.percentwidth=150)\n"
              u"column(name=name_col band=detail id=4 x=\"50\" y=\"0\" height=\"16\" width=\"60\" tabsequence=7)\n"
              u"text(name=t band=header text=\"Hello\" x=\"1\" y=\"2\" height=\"3\" width=\"4\" moveable=1)\n");
    auto* first = static_cast<ColumnDefinition*>(report->detailBand->firstGob);
    // Confirms the cast above; the chain holds objects of every kind.
    ASSERT_EQ(first->kind, gobColumn);
    DescribeColumn column;
    DescribeColumnObject(nullptr, first, &column);
    EXPECT_EQ(U8(column.name), "id_col");
    EXPECT_EQ(U8(column.x), "3");
    EXPECT_EQ(U8(column.font.face), "Arial");
    EXPECT_EQ(U8(column.font.height), "-10");
    EXPECT_EQ(column.font.weight, nullptr);
    EXPECT_EQ(column.visible, nullptr);
    // The style was never named in the source: giving the ddlx attributes is what selects it. The
    // mask removes the other bits of the field.
    EXPECT_EQ(column.editStyle & colStyleMask, colStyleDdlx);
    EXPECT_EQ(U8(column.ddlxName), "d_dept");
    EXPECT_EQ(U8(column.ddlxDisplayColumn), "name");
    EXPECT_EQ(U8(column.ddlxDataColumn), "id");
    EXPECT_EQ(column.ddlxPercentWidth, 150);
    EXPECT_EQ(column.styleFirstValue, nullptr);  // belongs to edit and edit mask styles
    EXPECT_EQ(column.rowInDetail, 1);
    EXPECT_EQ(column.column, 1);
    EXPECT_EQ(column.tabSequence, 10);  // none given: column x 10
    EXPECT_EQ(column.flags.resizeable, 1);
    EXPECT_EQ(column.flags.moveable, 0);
    EXPECT_EQ(column.flagByte & 0x80, 0x80);

    auto* second = static_cast<ColumnDefinition*>(first->next);
    // The same record is filled a second time. The null ddlxName and font face below show that
    // nothing of the first column remains in it.
    DescribeColumnObject(nullptr, second, &column);
    EXPECT_EQ(column.column, 4);
    // A tab sequence from the source wins over the default, which would be 4 x 10 = 40.
    EXPECT_EQ(column.tabSequence, 7);
    EXPECT_EQ(column.ddlxName, nullptr);
    EXPECT_EQ(column.font.face, nullptr);

    // The text lies in the header, so it is found in that band's chain and not after the columns.
    auto* text = static_cast<TextDefinition*>(report->headerBands->firstGob);
    ASSERT_EQ(text->kind, gobText);
    DescribeText t;
    DescribeTextObject(nullptr, text, &t);
    EXPECT_EQ(U8(t.name), "t");
    EXPECT_EQ(U8(t.text), "Hello");
    EXPECT_EQ(U8(t.width), "4");
    EXPECT_EQ(t.flags.moveable, 1);
    EXPECT_EQ(t.html.link, nullptr);
}

// The column is the only object but has id 4, so the expected 40 shows that the default comes from
// the id and not from the position.
TEST_F(DescribeRecordsTest, ColumnWithoutTabSequenceReportsTenTimesItsNumber) {
    Open(u"", u"column(name=c band=detail id=4 x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n");
    DescribeColumn column;
    DescribeColumnObject(nullptr, static_cast<ColumnDefinition*>(report->detailBand->firstGob), &column);
    EXPECT_EQ(column.tabSequence, 40);
}

// A dynamic crosstab report is described through the report it was built
// from; a static one, or one without a source report, through itself.
TEST_F(DescribeRecordsTest, DynamicCrosstabIsDescribedThroughItsSource) {
    // The crosstab lies in the foreground, which gives the report's own description its record
    // 8.0. That record tells it apart from the source's description.
    Open(u"", u"crosstab(band=foreground columns=\"name\" rows=\"id\" values=\"count(id for crosstab)\")\n");
    report->presentationStyle = lxStyleCrosstab;
    // The source has the same table but two groups and no foreground object, so its band list
    // differs clearly from the report's own.
    std::u16string grouped = u"release 10;\n" + std::u16string(kReportTable) + kTwoGroups;
    LXInstance* source = lxCompile(grouped.c_str(), nullptr, nullptr, 0);
    ASSERT_NE(source, nullptr);
    CrosstabDefinition* crosstab = FindCrosstabObject(report);
    ASSERT_NE(crosstab, nullptr);
    shPoolOwner* owner = shPoolOwnerCreate(report->pool, "describe");
    // Describes the report anew in each state it is put into. The expectation inside is not an
    // ASSERT, because that returns without a value and would not compile in a lambda that returns
    // the list.
    auto bands = [&] {
        DescribeContext context{};
        context.owner = owner;
        EXPECT_TRUE(DescribeObjectsBegin(report, &context));
        std::vector<std::string> out = Bands(context);
        EXPECT_EQ(context.pool, report->pool);  // the blocks are the caller's
        DescribeObjectsEnd(&context);
        return out;
    };
    const std::vector<std::string> own{"1.0", "2.0", "3.0", "4.0", "8.0"};
    EXPECT_EQ(bands(), own);  // no source report
    // A source alone changes nothing; the crosstab must be dynamic too. The two conditions are
    // switched on one after the other to show this.
    report->crosstabSource = source;
    EXPECT_EQ(bands(), own);  // static
    crosstab->dynamic = 1;
    // Group records appear and 8.0 is gone, so the whole list is that of the source report.
    EXPECT_EQ(bands(), (std::vector<std::string>{"1.0", "5.1", "5.2", "2.0", "6.1", "6.2", "3.0", "4.0"}));
    // The report lets go of the source before the source is destroyed below, so the teardown of
    // the fixture does not meet a dead pointer.
    report->crosstabSource = nullptr;
    report->presentationStyle = lxStyleTabular;
    shPoolOwnerDestroy(report->pool, owner);
    lxDestroyInstance(source);
}

}  // namespace
