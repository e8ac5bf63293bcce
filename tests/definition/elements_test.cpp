// The elements' own rules: bands, groups, the table and the report element,
// and what compile completion leaves.
#include <gtest/gtest.h>

#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "request_text.h"
#include "syntax_fixture.h"

namespace {

std::u16string WithTable(const char* elements) {
    return u"release 10;\n" + Source(elements) + u"\n" + kOneColumnTable;
}

// Adds no table of its own, so the caller's text must hold one. Tests use it when they need
// particular columns, or groups written behind the table.
std::u16string TableOnly(const char* table) {
    return u"release 10;\n" + Source(table);
}

// Sources that compile or fail, one table per element.
struct Verdict {
    const char* source;  // after the release line
    bool compiles;
};

// Each source is its own test, so one wrong verdict does not hide the others.
class ElementVerdict : public ::testing::TestWithParam<Verdict> {};

TEST_P(ElementVerdict, CompilesOrIsRefused) {
    // Nothing is added behind the source, so every case has to bring its own table element.
    // Without it a refusal would prove only that the table is missing, not that the rule under
    // test was applied.
    Compiled r(u"release 10;\n" + Source(GetParam().source));
    EXPECT_EQ(r.ok(), GetParam().compiles) << GetParam().source << ": " << r.Error();
}

// Column 1 is the number a and column 2 the text b, so by=(1) and by=(2) are the only valid column
// references. The leading space parts the table from an element before it. T must stay a plain
// string literal, because the cases rely on adjacent literals being joined.
#define T " table(column=(type=long name=a dbname=\"t.a\") column=(type=char(5) name=b dbname=\"t.b\"))"

// Limits stand in pairs, the last accepted value beside the first refused one: units 3 and 4,
// processing 9 and 10. T has two columns, so by=(2, ...) passes while by=(0) and by=(3) are
// refused. A by text that can never compile still passes, as it is kept as a constant, but a
// missing or empty by list is an error. A ":x" in retrieve needs a declared argument unless it
// stands inside quotes.
INSTANTIATE_TEST_SUITE_P(
    Rules, ElementVerdict,
    ::testing::Values(
        // Report element.
        Verdict{"lorvantine(units=3)" T, true}, Verdict{"lorvantine(units=4)" T, false},
        Verdict{"lorvantine(units=-1)" T, false}, Verdict{"lorvantine(processing=9)" T, true},
        Verdict{"lorvantine(processing=10)" T, false}, Verdict{"lorvantine(print.paper.size=32001)" T, false},
        Verdict{"lorvantine(rows_per_detail=0)" T, false}, Verdict{"lorvantine(print.copies=-1)" T, false},
        Verdict{"lorvantine(label.shape=star)" T, false}, Verdict{"lorvantine(type=1)" T, false},
        Verdict{"lorvantine(print.preview=maybe)" T, false}, Verdict{"lorvantine(message.title=x)" T, false},
        Verdict{"lorvantine(print.printername=1)" T, false}, Verdict{"lorvantine(printer=\"p\")" T, true},
        Verdict{"lorvantine(color=99999999999)" T, false}, Verdict{"lorvantine(color=(-5))" T, true},
        Verdict{"lorvantine(units 1)" T, false},
        // Bands.
        Verdict{"detail(height=-5 color=\"1\" pointer=\"Arrow!\")" T, true},
        Verdict{"summary(text=\"x\")" T, false}, Verdict{"detail(text=\"x\")" T, false},
        Verdict{"lorvantine(processing=7) detail(text=\"x\")" T, true},
        Verdict{"lorvantine(processing=7) detail(color=\"1\")" T, false},
        Verdict{"lorvantine(processing=7) summary(color=\"1\")" T, true},
        Verdict{"lorvantine(processing=7) footer(height=3)" T, true},
        Verdict{"detail(height.autosize=maybe)" T, false}, Verdict{"detail(color=1)" T, false},
        // Groups: table first, a by list, a level other than 0.
        Verdict{"group(level=1 by=(1))" T, false}, Verdict{T " group(level=1 by=(1))", true},
        Verdict{T " group(level=1 by=(0))", false}, Verdict{T " group(level=1 by=(3))", false},
        Verdict{T " group(level=1 by=(2, \"a+1\"))", true}, Verdict{T " group(level=1)", false},
        Verdict{T " group(by=(1))", false}, Verdict{T " group(level=0 by=(1))", false},
        Verdict{T " group(level=1 by=())", false}, Verdict{T " group(level=1 by=(1)", false},
        Verdict{T " group(level=1 by=(1) sort=1)", false},
        Verdict{T " group(level=1 by=(\"never compiles((\"))", true},
        // Table.
        Verdict{"table(column=(compute=\"1+1\" name=c))", true},
        Verdict{"table(column=(type=long name=a))", false},
        Verdict{"table(column=(name=a dbname=\"a\"))", false},
        Verdict{"table(column=(type=char name=a dbname=\"a\"))", false},
        Verdict{"table(column=(type=char(x) name=a dbname=\"a\"))", false},
        Verdict{"table(column=(type=varchar(3) name=a dbname=\"a\"))", false},
        Verdict{"table(column=(type=long dbname=\"a\" key=perhaps))", false},
        Verdict{"table(column=(type=long dbname=\"a\" id=7))", true},
        Verdict{"table(columns=\"a\")", false}, Verdict{"table(select=\"x\")", false},
        Verdict{"table(column=(type=long dbname=\"a\") updatewhere=3)", false},
        Verdict{"table(column=(type=long dbname=\"a\") data.storage=disk)", true},
        Verdict{"table(column=(type=long dbname=\"a\") data.storage=\"DISK\")", true},
        Verdict{"table(column=(type=long dbname=\"a\") data.storage=tape)", false},
        Verdict{"table(column=(type=long dbname=\"a\") delete.type=XML)", false},
        Verdict{"table(column=(type=long dbname=\"a\") retrieve=\"select a from t where a = :x\" "
                "arguments=((\"x\", number)))", true},
        Verdict{"table(column=(type=long dbname=\"a\") retrieve=\"select a from t where a = ':x'\")", true},
        Verdict{"table(column=(type=long dbname=\"a\") retrieve=\"select a from t where a = :x\")", false},
        Verdict{"table(column=(type=long dbname=\"a\") arguments=((\"x\", numbers)))", false},
        Verdict{"table(column=(type=long dbname=\"a\") arguments=((\"x\" number)))", false},
        Verdict{"table(column=(type=long dbname=\"a\") insert.method.arguments=((\"a\", IN)))", false},
        Verdict{"table(column=(type=long dbname=\"a\") crosstabdata(2)=\"x\")", true},
        Verdict{"table(column=(type=long dbname=\"a\") crosstabdata(-2)=\"x\")", false},
        Verdict{"table()", true}));

// Headers are written as 3 then 2, yet the list must run 1, 2, 3, with the absent header 1 filled
// in. headerNumber counts from 0, so header[2] is held as number 1.
TEST(Bands, HeaderTwoWithoutHeaderOneMakesAnOrderedList) {
    Compiled r(WithTable("header[3](height=3) header[2](height=2)"));
    ASSERT_TRUE(r.ok()) << r.Error();
    BandDefinition* first = r.instance->headerBands;
    ASSERT_NE(first, nullptr);
    // This band was not in the source; the compile made it so that the list has no gap in front of
    // header 2.
    EXPECT_EQ(first->headerNumber, 0);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->headerNumber, 1);
    EXPECT_EQ(first->next->height, 2);
    ASSERT_NE(first->next->next, nullptr);
    EXPECT_EQ(first->next->next->headerNumber, 2);
    // The list is linked both ways, so inserting header 2 ahead of the already present header 3
    // has to mend prev as well as next.
    EXPECT_EQ(first->next->next->prev, first->next);
    std::string text = text16::ToUtf8(r.Syntax());
    // The filled-in header is written out like the others, with height 0, so the written source
    // holds three headers where the given one held two.
    EXPECT_NE(text.find("header[1](height=0 )\r\nheader[2](height=2 )\r\nheader[3](height=3 )"), std::string::npos);
}

// Two headers carry the same color text and must end up with one AttrExpr between them, while the
// footer's different text gets its own. The comparisons are on pointers, not on contents.
TEST(Bands, EqualColourTextsShareOneHolder) {
    Compiled r(WithTable("header(color=\"255~tif(1=1,255,0)\") header[2](color=\"255~tif(1=1,255,0)\") "
                         "footer(color=\"255\")"));
    ASSERT_TRUE(r.ok()) << r.Error();
    AttrExpr* one = r.instance->headerBands->color;
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one, r.instance->headerBands->next->color);
    // The mark tells that the holder has more than one user. Code that changes or frees a color
    // has to respect it, or the other band's color changes too.
    EXPECT_NE(one->sharedMark, 0);
    EXPECT_NE(one, r.instance->footerBand->color);
    // The part behind "~t" is an expression, so the shared holder carries a compiled tree.
    EXPECT_NE(one->tree, nullptr);
}

// The state flag must follow from the source: a band without a pointer leaves it clear, and one
// pointer value anywhere in the bands used here sets it.
TEST(Bands, PointerSetsThePointerState) {
    Compiled plain(WithTable("detail(height=1)"));
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.instance->stateFlags & lxStatePointerValues, 0u);
    Compiled pointer(WithTable("detail(pointer=\"Arrow!\")"));
    ASSERT_TRUE(pointer.ok());
    EXPECT_NE(pointer.instance->stateFlags & lxStatePointerValues, 0u);
    EXPECT_EQ(pointer.Describe(u"detail.pointer"), "\"Arrow!\"");  // "!" asks for quotes
}

// Written levels 2, 1, 5 are sorted to 1, 2, 5 and then replaced by the positions 0, 1, 2, so gaps
// in the written levels vanish. Header heights equal the written levels here, which lets each
// group be recognised after its level has changed.
TEST(Groups, ListIsOrderedByLevelAndLevelsBecomePositions) {
    Compiled r(TableOnly(T " group(level=2 header.height=2 by=(1)) group(level=1 header.height=1 by=(1)) "
                         "group(level=5 header.height=5 by=(2))"));
    ASSERT_TRUE(r.ok()) << r.Error();
    int expectedHeight[] = {1, 2, 5};
    int position = 0;
    for (GroupDefinition* g = r.instance->groups; g != nullptr; g = g->next, ++position) {
        // Stops the test before expectedHeight is read past its end, should the list hold more
        // groups than were written.
        ASSERT_LT(position, 3);
        EXPECT_EQ(g->level, position);
        EXPECT_EQ(g->header->height, expectedHeight[position]);
    }
    // The loop alone would pass on a list that is too short, so the number of groups visited is
    // checked as well.
    EXPECT_EQ(position, 3);
    EXPECT_EQ(r.instance->groupCount, 3);
    // The sum of the three header heights, 1 + 2 + 5.
    EXPECT_EQ(r.instance->groupHeaderHeight, 8);
}

// Of two groups with the same level, the one written later comes first: heights 10 then 20 give a
// list of 20 then 10. Changing the comparison used for the ordering could silently swap such
// groups.
TEST(Groups, EqualLevelsKeepTheReverseOfTheWrittenOrder) {
    Compiled r(TableOnly(T " group(level=1 header.height=10 by=(1)) group(level=1 header.height=20 by=(1))"));
    ASSERT_TRUE(r.ok()) << r.Error();
    EXPECT_EQ(r.instance->groups->header->height, 20);
    EXPECT_EQ(r.instance->groups->next->header->height, 10);
}

// A number in the by list is turned into the name of that column, so 1 becomes "a", while a string
// is kept as expression text. Both are then written back as quoted strings.
TEST(Groups, ByListHoldsColumnReferencesAndExpressions) {
    Compiled r(TableOnly(T " group(level=1 by=(1, \"b + 'x'\") sort=\"b D, a\")"));
    ASSERT_TRUE(r.ok()) << r.Error();
    GroupDefinition* g = r.instance->groups;
    ASSERT_EQ(g->byCount, 2);
    EXPECT_EQ(text16::ToUtf8(g->by[0]->text), "a");
    EXPECT_EQ(text16::ToUtf8(g->by[1]->text), "b + 'x'");
    // The sort list is parsed at the end of the compile.
    ASSERT_NE(g->sort, nullptr);
    // "b D, a" gives two entries. The second names no direction and is taken as ascending, which
    // is why the written text below says "a A".
    ASSERT_EQ(g->sort->count, 2);
    EXPECT_FALSE(IsPendingSort(g->sort));
    std::string text = text16::ToUtf8(r.Syntax());
    EXPECT_NE(text.find("by=(\"a\" \"b + 'x'\"  )  sort=\" b D, a A \")"), std::string::npos) << text;
}

// Slot 0 does not belong to any written column, so four columns make slotCount 5 and the first one
// stands at index 1. The work column follows the ordinary ones in slot 4.
TEST(Table, ColumnsIdsWidthsNamesAndKeys) {
    Compiled r(TableOnly(
        "table(column=(type=char(10) name=MixedCase dbname=\"t.a\") column=(type=decimal(40) name=\"Keep Case\" "
        "dbname=\"t.b\") column=(type=long id=7 key=yes dbname=\"t.c\") workcolumn=(type=number key=yes "
        "dbname=\"t.d\"))"));
    ASSERT_TRUE(r.ok()) << r.Error();
    TableData* t = r.instance->tableData;
    ASSERT_EQ(t->slotCount, 5);
    EXPECT_EQ(t->columns[0].type, 16);
    EXPECT_EQ(t->columns[0].width, 26);
    // One more than the 10 characters declared by char(10).
    EXPECT_EQ(t->columns[1].width, 11);
    // A name without quotes is lowered, while the quoted "Keep Case" below keeps its spelling.
    EXPECT_EQ(text16::ToUtf8(t->columns[1].name), "mixedcase");
    // decimal(40) is accepted, but the number of decimals is cut to 30.
    EXPECT_EQ(t->columns[2].decimals, 30);
    EXPECT_EQ(text16::ToUtf8(t->columns[2].name), "Keep Case");
    // The written id=7 is accepted and then ignored; the id is the position of the column.
    EXPECT_EQ(t->columns[3].id, 3);
    // Keys are listed by slot in rising order, and a key on the work column counts like any other.
    ASSERT_EQ(t->keyCount, 2);
    EXPECT_EQ(t->keyColumns[0], 3);
    EXPECT_EQ(t->keyColumns[1], 4);
    EXPECT_EQ(t->columns[1].flags & colFlagNotInWhere, 0);
}

// Names are matched to the declared arguments without regard to case. A colon inside a quoted
// string is left alone, also after a doubled quote, which must not be taken for the end of the
// string.
TEST(Table, ParametersOfTheSelectText) {
    Compiled r(TableOnly("table(column=(type=long dbname=\"a\") retrieve=\"select a from t where a = :Arg1 "
                         "and b = 'x:no' and c = 'it''s :no' and d = :arg1\" arguments=((\"arg1\", number)))"));
    ASSERT_TRUE(r.ok()) << r.Error();
    TableData* t = r.instance->tableData;
    EXPECT_EQ(t->dataSource, 2);
    // One entry for each place in the text, not for each argument: :Arg1 and :arg1 mean the same
    // argument but take two entries.
    ASSERT_EQ(t->sqlParameters.count, 2);
    EXPECT_EQ(text16::ToUtf8(t->sqlParameters.items[0].name), ":Arg1");
    // Every parameter is replaced by the single character U+0001, so the markers in the text and
    // the entries of sqlParameters correspond in order.
    EXPECT_EQ(std::u16string(t->selectText),
              u"select a from t where a = \u0001 and b = 'x:no' and c = 'it''s :no' and d = \u0001");
}

// A plain table and the procedure name "ADO Dataset" both give kind 1, while any other procedure
// text shown gives 3. The special name is not kept, so it must not turn up in the written source.
TEST(Table, DataSourceKinds) {
    struct Case {
        const char* attribute;
        int kind;
    } cases[] = {{"", 1}, {"procedure=\"ADO Dataset\"", 1}, {"procedure=\"exec p\"", 3},
                 {"unbound=\"whatever\"", 4}, {"retrieve=\"select 1\"", 2}};
    for (const Case& c : cases) {
        // The joined string is a temporary that lives until the end of this declaration; TableOnly
        // has built its own string from it by then.
        Compiled r(TableOnly((std::string("table(column=(type=long dbname=\"a\") ") + c.attribute + ")").c_str()));
        ASSERT_TRUE(r.ok()) << c.attribute;
        EXPECT_EQ(r.instance->tableData->dataSource, c.kind) << c.attribute;
        std::string text = text16::ToUtf8(r.Syntax());
        EXPECT_EQ(text.find("ADO"), std::string::npos);
    }
}

// The slots of method are 0 for delete, 1 for insert and 2 for update. A slot is filled as soon as
// one of its attributes is given, so update has an entry from its argument list alone, and insert
// stays null.
TEST(Table, MethodsAndTheirArgumentLists) {
    Compiled r(TableOnly("table(column=(type=long name=id dbname=\"emp.id\") column=(type=long name=x dbname=\"emp.x\") "
                         "delete.method=\"del\" update.method.arguments=((\"a\", COLUMN=(\"EMP.ID\", ORIG, INOUT)), "
                         "(\"b\", COMPUTE=(\"x + 1\")), (\"c\", UNUSED)))"));
    ASSERT_TRUE(r.ok()) << r.Error();
    UpdateMethods* m = r.instance->tableData->methods;
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->method[0], nullptr);
    // No type was written; 0 is the default and is described and written as SQL.
    EXPECT_EQ(m->method[0]->type, 0);
    EXPECT_EQ(m->method[1], nullptr);
    ASSERT_NE(m->method[2], nullptr);
    MethodArgumentList* args = m->method[2]->arguments;
    ASSERT_EQ(args->count, 3);
    EXPECT_EQ(args->items[0].column, 1);  // by dbname, without case
    EXPECT_EQ(args->items[0].direction, 3);
    EXPECT_EQ(args->items[0].valueSource, 4);
    EXPECT_EQ(r.Describe(u"table.update.arguments"),
              "( ( \"a\", COLUMN=(\"EMP.ID\", ORIG, INOUT)), ( \"b\", COMPUTE=(\"x + 1\")), ( \"c\", UNUSED) )");
    EXPECT_EQ(r.Describe(u"table.delete.method"), "\"del\"");
    EXPECT_EQ(r.Describe(u"table.delete.type"), "SQL");
    // The answer for a method that is not there is "!", not an empty text.
    EXPECT_EQ(r.Describe(u"table.insert.method"), "!");
    std::string text = text16::ToUtf8(r.Syntax());
    EXPECT_NE(text.find(" delete.method.type = SQL delete.method = \"del\"\r\n"), std::string::npos) << text;
}

// Describe gives both texts without quotes, while the written source puts them in quotes as the
// last attributes of the table.
TEST(Table, SortAndFilterDescribe) {
    Compiled r(TableOnly("table(column=(type=long name=a dbname=\"a\") column=(type=long name=b dbname=\"b\") "
                         "sort=\"a A, b D\" filter=\"a > 1\")"));
    ASSERT_TRUE(r.ok()) << r.Error();
    EXPECT_EQ(r.Describe(u"table.sort"), "a A, b D");
    EXPECT_EQ(r.Describe(u"table.filter"), "a > 1");
    std::string text = text16::ToUtf8(r.Syntax());
    EXPECT_NE(text.find(" sort=\"a A, b D\"\r\n filter=\"a > 1\"\r\n )\r\n"), std::string::npos) << text;
}

// Deleting a column only sets a flag; the slots do not move. Writing the source then gives the
// remaining columns new ids, so d keeps slot 4 but gets id 3, and the deleted c gets 0.
TEST(Table, DeletedSlotsAreSkippedAndRenumberedOnWrite) {
    Compiled r(TableOnly("table(column=(type=long name=a dbname=\"a\") column=(type=long name=b dbname=\"b\") "
                         "column=(type=long name=c dbname=\"c\") column=(type=long name=d dbname=\"d\"))"));
    ASSERT_TRUE(r.ok());
    TableData* t = r.instance->tableData;
    t->columns[3].flags |= colFlagDeleted;
    // This call does the renumbering, so it has to come before the ids are read.
    std::string text = text16::ToUtf8(r.Syntax());
    EXPECT_EQ(t->columns[1].id, 1);
    EXPECT_EQ(t->columns[2].id, 2);
    EXPECT_EQ(t->columns[3].id, 0);
    EXPECT_EQ(t->columns[4].id, 3);
    EXPECT_EQ(text.find("name=c "), std::string::npos);
    EXPECT_EQ(r.Describe(u"table.columns"), "a\tb\td");
}

// Unlike a deleted column, a computed one is really removed when the compile ends: c moves from
// slot 3 to slot 2 and its id follows. Slot numbers taken before that point are no longer valid
// afterwards.
TEST(FinishCompile, ComputedColumnsAreDroppedAndTheRestRenumbered) {
    Compiled r(TableOnly("table(column=(type=long name=a dbname=\"a\") column=(compute=\"a * 2\" name=b) "
                         "column=(type=blob name=c dbname=\"c\"))"));
    ASSERT_TRUE(r.ok()) << r.Error();
    TableData* t = r.instance->tableData;
    ASSERT_EQ(t->slotCount, 3);
    EXPECT_EQ(text16::ToUtf8(t->columns[1].name), "a");
    EXPECT_EQ(text16::ToUtf8(t->columns[2].name), "c");
    EXPECT_EQ(t->columns[2].id, 2);
    EXPECT_EQ(t->computedCount, 0);
}

// A value with an unknown name does not fail the compile. It is left without a tree and flagged as
// a plain value with its text unchanged, so code using the holder must allow for a null tree.
TEST(FinishCompile, ValuesThatNeverCompileStayMarkedConstants) {
    Compiled r(WithTable("header(color=\"nosuchcolumn + 1\")"));
    ASSERT_TRUE(r.ok()) << r.Error();
    AttrExpr* color = r.instance->headerBands->color;
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->tree, nullptr);
    EXPECT_NE(color->flags & exprFlagPlainValue, 0);
    EXPECT_EQ(text16::ToUtf8(color->text), "nosuchcolumn + 1");
    // Written back as it was given.
    EXPECT_NE(text16::ToUtf8(r.Syntax()).find("color=\"nosuchcolumn + 1\""), std::string::npos);
}

// Validation, group by and band color each hold an expression here. Those whose columns exist have
// their trees once the compile is complete, whatever order the parts were written in.
TEST(FinishCompile, ValuesNamingLaterColumnsCompileAtTheEnd) {
    Compiled r(TableOnly("table(column=(type=long name=a dbname=\"a\") column=(type=long name=b dbname=\"b\") "
                         "column=(type=long name=c dbname=\"c\" validation=\"c > 0\"))"
                         " group(level=1 by=(\"later + 1\") header.color=\"0~ta\")"));
    ASSERT_TRUE(r.ok()) << r.Error();
    EXPECT_NE(r.instance->tableData->columns[3].validation->tree, nullptr);
    AttrExpr* by = r.instance->groups->by[0];
    EXPECT_NE(by->flags & exprFlagPlainValue, 0);  // "later" never exists
    EXPECT_NE(r.instance->groups->header->color->tree, nullptr);
    // One expression that compiles is enough for this flag, although the by value failed.
    EXPECT_NE(r.instance->stateFlags & lxStateHasExpressions, 0u);
}

// Zero copies are raised to 1, though a negative number is refused. "ellipse" is another word for
// "oval", and the written source uses the latter whichever was given.
TEST(ReportElement, DefaultsAndRules) {
    Compiled tabular(WithTable("lorvantine(print.copies=0 label.shape=ellipse)"));
    ASSERT_TRUE(tabular.ok());
    LXInstance* in = tabular.instance;
    EXPECT_EQ(in->printCopies, 1);
    EXPECT_EQ(in->labelShape, 3);
    EXPECT_EQ(in->gridColor, -1);
    EXPECT_EQ(in->rowsPerDetail, 1);
    EXPECT_EQ(in->printColumns, 1);
    EXPECT_TRUE(in->Flag3(lxFlag3CollateCopies));
    EXPECT_TRUE(in->Flag4(lxFlag4PreviewOutline));
    EXPECT_TRUE(in->Flag3(lxFlag3GridColumnsMovable));
    // The default depends on the processing style: off here, on for processing=1 below.
    EXPECT_FALSE(in->Flag2(lxFlag2SelectedMouse));
    std::string text = text16::ToUtf8(tabular.Syntax());
    // A label setting of another style is kept too.
    EXPECT_NE(text.find(" selected.mouse=no label.shape=oval)"), std::string::npos);
    // print.columns and rows_per_detail are left out of the written source while they hold their
    // default of 1.
    EXPECT_EQ(text.find("print.columns"), std::string::npos);
    EXPECT_EQ(text.find("rows_per_detail"), std::string::npos);
    EXPECT_EQ(tabular.Describe(u"label.shape"), "oval");

    Compiled grid(WithTable("lorvantine(processing=1)"));
    ASSERT_TRUE(grid.ok());
    EXPECT_TRUE(grid.instance->Flag2(lxFlag2SelectedMouse));
    EXPECT_NE(text16::ToUtf8(grid.Syntax()).find(" grid.lines=0 selected.mouse=yes)"), std::string::npos);

    Compiled label(WithTable("lorvantine(processing=2 label.shape=ellipse)"));
    ASSERT_TRUE(label.ok());
    EXPECT_NE(text16::ToUtf8(label.Syntax()).find(" label.shape=oval "), std::string::npos);
}

// Calls lxCompile directly, because the host context has to be handed in. The host's wish wins
// over the element's nouserprompt=no.
TEST(ReportElement, CrosstabDynamicAndHostPrompts) {
    LXHostContext host{1};
    char16_t error[256] = {};
    std::u16string source = WithTable("lorvantine(nouserprompt=no)");
    LXInstance* in = lxCompile(source.c_str(), error, &host, 0);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->NoUserPrompts());  // the source cannot turn prompts back on
    // No Compiled object owns this instance, so the test must destroy it itself.
    lxDestroyInstance(in);
}

}  // namespace

// Values that differ only in case are different values: sharing equal
// holders must never hand one object another's spelling.
struct CaseTwins {
    const char* first;   // element of the first object
    const char* second;  // a later one whose value differs only in case
    const char* request;
    const char* answer;  // the later object's Describe answer
    const char* written;  // and what the written source holds for it
};

// Only the later object is examined, because it is the one that would be given the earlier
// object's holder if the lookup ignored case.
class SharedValueCase : public ::testing::TestWithParam<CaseTwins> {};

TEST_P(SharedValueCase, KeepsEachSpelling) {
    const CaseTwins& c = GetParam();
    // Objects follow the table here, and the order of first and second matters: the first must
    // have stored its value before the second is compiled.
    Compiled r(u"release 10;\n" + kOneColumnTable + Source(c.first) + u"\n" + Source(c.second) + u"\n");
    ASSERT_TRUE(r.ok()) << r.Error();
    EXPECT_EQ(Describe(r.instance, text16::FromUtf8(c.request)), c.answer);
    // The written source is searched as well as the Describe answer, so a wrong spelling in either
    // output is caught.
    std::string syntax = text16::ToUtf8(r.Syntax());
    EXPECT_NE(syntax.find(c.written), std::string::npos) << syntax;
}

// Everything but the name and attrs is the same for each object, so the case of one value is the
// difference being tested. The arguments must be string literals, since they are joined with the
// text around them.
#define OBJ(kind, name, attrs) kind "(band=detail name=" name " x=\"1\" y=\"1\" height=\"10\" width=\"10\" " attrs ")"

// The second pair compares a text with a tag, since holders can be looked up across different
// attributes and not just for the same one. The last pair uses a format, with different
// expressions so that the two objects have only that near match.
INSTANTIATE_TEST_SUITE_P(
    Values, SharedValueCase,
    ::testing::Values(
        CaseTwins{OBJ("text", "t1", "text=\"hello\""), OBJ("text", "t2", "text=\"HELLO\""), "t2.text", "HELLO",
                  "text=\"HELLO\""},
        CaseTwins{OBJ("text", "t1", "text=\"Hello World\""), OBJ("text", "t2", "text=\"x\" tag=\"HELLO WORLD\""),
                  "t2.tag", "HELLO WORLD", "tag=\"HELLO WORLD\""},
        CaseTwins{OBJ("text", "t1", "text=\"Label\""), OBJ("text", "t2", "text=\"LABEL\""), "t2.text", "LABEL",
                  "text=\"LABEL\""},
        CaseTwins{OBJ("compute", "c1", "expression=\"1\" format=\"mm\""),
                  OBJ("compute", "c2", "expression=\"2\" format=\"MM\""), "c2.format", "MM", "format=\"MM\""}));
