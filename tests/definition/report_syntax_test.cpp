// A report of bands, groups and a table: its written syntax, the fixed point
// of compile and write, and its Describe answers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "syntax_fixture.h"

namespace {

// Compiles report sources and compares what is written back, and what Describe answers, with fixed
// texts. kReport is the sample that several tests share and kWritten is the exact text it must
// turn into. ExpectFixedPoint compiles a source, writes it, compiles the result and writes again:
// the first text may differ from the source, but the second must equal the first. Further tests
// cover sort keys, sparse names, equal header numbers and a source that must be refused.
const char* const kReport =
    "release 10;\n"
    "lorvantine(units=1 color=16777215 processing=0 print.copies=0 print.documentname=\"Staff\")\n"
    "header(height=40 color=\"255\")\n"
    "header[2](height=20)\n"
    "detail(height=24 height.autosize=yes)\n"
    "table(column=(type=long key=yes name=id dbname=\"staff.id\")\n"
    " column=(type=char(20) update=yes name=dept dbname=\"staff.dept\")\n"
    " column=(type=decimal(2) name=salary dbname=\"staff.salary\")\n"
    " retrieve=\"SELECT id, dept, salary FROM staff WHERE dept = :dept\"\n"
    " update=\"staff\" updatewhere=1\n"
    " arguments=((\"dept\", string))\n"
    " sort=\"dept A, salary D\")\n"
    "group(level=1 header.height=16 trailer.height=8 by=(\"dept\") sort=\"salary D\")\n";

// The written form is not the source: lines end in \r\n, the plain header becomes header[1], and
// summary and footer appear with height 0 although the source has neither. Settings such as
// updatewhereclause=yes are spelled out, while print.copies=0 is dropped. The group's sort has a
// space inside each quote and the table's has none. The comparison is exact, so the doubled spaces
// count as well.
const char* const kWritten =
    "release 10.5;\r\n"
    "lorvantine ( units=1 timer_interval=0 color=16777215 processing=0 print.documentname=\"Staff\"  "
    "print.orientation=0 print.margin.left=0 print.margin.right=0 print.margin.top=0 print.margin.bottom=0 "
    "print.paper.size=0 print.paper.source=0 selected.mouse=no)\r\n"
    "header[1](height=40 color=\"255\" )\r\n"
    "header[2](height=20 )\r\n"
    "summary(height=0 )\r\n"
    "footer(height=0 )\r\n"
    "detail(height=24  height.autosize=yes)\r\n"
    "table(column=(type=long key=yes updatewhereclause=yes name=id dbname=\"staff.id\"  )\r\n"
    "column=(type=char(20) update=yes updatewhereclause=yes name=dept dbname=\"staff.dept\"  )\r\n"
    "column=(type=decimal(2) updatewhereclause=yes name=salary dbname=\"staff.salary\"  )\r\n"
    " retrieve=\"SELECT id, dept, salary FROM staff WHERE dept = :dept\"\r\n"
    "  update=\"staff\" updatewhere=1 updatekeyinplace=no\r\n"
    "  arguments=((\"dept\", string))\r\n"
    " sort=\"dept A, salary D\"\r\n"
    ")\r\n"
    "group(level=1 header.height=16 trailer.height=8 by=(\"dept\"  )  sort=\" salary D \")\r\n";

TEST(ReportSyntax, WritesItselfBackAsTheElementsSay) {
    Compiled r(Source(kReport));
    ASSERT_TRUE(r.ok()) << r.Error();
    EXPECT_EQ(text16::ToUtf8(r.Syntax()), kWritten);
}

// compile -> write -> compile -> write gives the same text.
void ExpectFixedPoint(const std::u16string& source) {
    Compiled first(source);
    // A failed ASSERT leaves only this helper, and the calling test goes on with its next source.
    ASSERT_TRUE(first.ok()) << first.Error();
    std::u16string once = first.Syntax();
    Compiled second(once);
    ASSERT_TRUE(second.ok()) << second.Error() << "\n" << text16::ToUtf8(once);
    std::u16string twice = second.Syntax();
    // Both texts are turned into UTF-8 so that a failure prints them readably.
    EXPECT_EQ(text16::ToUtf8(twice), text16::ToUtf8(once));
}

TEST(ReportSyntax, CompileAndWriteReachAFixedPoint) {
    ExpectFixedPoint(Source(kReport));
    // Gathers settings that are easily lost on the way: escaped quotes, a backslash in a file
    // name, expressions behind a tab, a value list, a work column, a blob column and method
    // arguments of each form. The groups are written with level 2 before level 1, and the one
    // header is numbered 3.
    ExpectFixedPoint(Source(
        "release 10;\n"
        "lorvantine(units=2 processing=1 grid.columnmove=no grid.lines=1 print.columns=3 "
        "print.columns.width=500 print.prompt=yes print.buttons=yes print.preview.outline=no "
        "rows_per_detail=2 row.resize=1 timer_interval=100 htmllx=yes pointer=\"Arrow!\" "
        "print.printername=\"lp ~\"0~\"\" print.filename=\"a\\\\b\")\n"
        "header[3](height=7 pointer=\"Cross!~tif(1=1,'Arrow!','Cross!')\")\n"
        "footer(height=4 color=\"255~tif(1=1, 255, 0)\")\n"
        "detail(height=68 color=\"65535\")\n"
        "table(column=(type=long update=yes key=yes identity=yes name=Emp_ID dbname=\"employee.emp_id\")\n"
        " column=(type=char(20) updatewhereclause=no criteria.dialog=yes name=\"First Name\" "
        "dbname=\"employee.emp_fname\" values=\"A\t1/B//C\tB//C/\" initial=\"x\" binaryhex=yes)\n"
        " column=(type=decimal(40) name=salary dbname=\"employee.salary\" validation=\"salary > 0\" "
        "validationmsg=\"'bad'\")\n"
        " workcolumn=(type=datetime name=hired dbname=\"employee.hired\" key=yes)\n"
        " column=(type=blob name=photo dbname=\"employee.photo\")\n"
        " procedure=\"exec emp_list :dept, :names\" language=\"sql\"\n"
        " update=\"employee\" updatewhere=2 updatekeyinplace=yes retrieve.asneeded=yes data.storage=disk\n"
        " arguments=((\"dept\", number), (\"names\", stringlist))\n"
        " sort=\"salary D, #1 A\" filter=\"salary > 10\"\n"
        " insert.method.type=SP insert.method=\"ins_emp\" insert.method.arguments=((\"a\", "
        "COLUMN=(\"employee.emp_id\", NEW, IN)), (\"b\", COMPUTE=(\"x+1\")), (\"c\", EXPRESSION=(\"1+2\")), "
        "(\"d\", UNUSED))\n"
        " delete.method=\"del\" update.method.type=sql update.method.arguments=())\n"
        "group(level=2 header.height=10 trailer.height=5 trailer.height.autosize=yes by=(4, \"salary\") "
        "sort=\"salary D\" newpage=yes resetpagecount=yes)\n"
        "group(level=1 header.height=30 header.color=\"255\" trailer.pointer=\"Arrow!\" by=(1) "
        "header.suppress=yes header.height.autosize=yes)\n"));
    ExpectFixedPoint(Source("release 10; lorvantine(processing=2 label.shape=ellipse label.name=\"Avery ~\"5160~\"\" "
                            "label.width=100 label.topdown=yes) table(unbound=\"yes\" column=(type=number dbname=\"a\"))"));
    ExpectFixedPoint(Source("release 10; lorvantine(processing=7 richtext.wordwrap=no richtext.toolbar=yes) "
                            "detail(text=\"body\") header(text=\"top\") table(column=(type=time dbname=\"a\"))"));
}

// A sort key is written as the text of its expression and the word of its
// direction, however the author wrote the direction, so that the written
// report sorts as the first did.
TEST(ReportSyntax, SortKeysAreWrittenAsTheirExpressionAndDirection) {
    // A direction word counts only after an expression, so "A, d D" sorts by the column a first
    // and is written "A A, d D". A missing direction becomes A: "d asc, a" gives "d A, a A". In
    // "name ds, a s" the second word means a comparison by code unit and becomes DS or AS.
    struct Case {
        const char* sort;     // as the author wrote it
        const char* written;  // the table's sort as written back
    } cases[] = {
        {"a + d", "a + d A"},                 // an expression that ends in a name
        {"d asc, a", "d A, a A"},             // a direction word other than A or D
        {"name Descending", "name D"},
        {"d I", "d A"},
        {"name ds, a s", "name DS, a AS"},    // texts by code unit
        {"a A, d D", "a A, d D"},
        {"A, d D", "A A, d D"},              // a name keeps its spelling in both forms
    };
    for (const Case& c : cases) {
        // Adds the sort text to each failure message below, since the checks themselves do not
        // name the case.
        SCOPED_TRACE(c.sort);
        // The same sort text goes into the table and into the group, so one compile tests both
        // writers.
        std::string source = std::string("release 10; detail(height=8)\n"
                                         "table(column=(type=long name=a dbname=\"t.a\")\n"
                                         " column=(type=long name=d dbname=\"t.d\")\n"
                                         " column=(type=char(9) name=name dbname=\"t.name\")\n"
                                         " retrieve=\"select a, d, name from t\" sort=\"") +
                             c.sort + "\")\ngroup(level=1 by=(\"a\") sort=\"" + c.sort + "\")\n";
        Compiled first(Source(source.c_str()));
        ASSERT_TRUE(first.ok()) << first.Error();
        std::string written = text16::ToUtf8(first.Syntax());
        // The table's form has the key right after the quote and the group's has a space there.
        // The two searches therefore cannot find each other's text, and each proves its own place.
        EXPECT_NE(written.find(std::string(" sort=\"") + c.written + "\""), std::string::npos) << written;
        EXPECT_NE(written.find(std::string(" sort=\" ") + c.written + " \""), std::string::npos) << written;
        Compiled second(first.Syntax());
        ASSERT_TRUE(second.ok()) << second.Error();
        // Equal written texts alone could hide a key that is read differently, so the sort that
        // the second report holds is compared as well.
        EXPECT_EQ(second.Describe(u"table.sort"), first.Describe(u"table.sort"));
        EXPECT_EQ(text16::ToUtf8(second.Syntax()), written);
    }
}

TEST(ReportSyntax, SparseNamesAreReadDescribedAndWrittenBack) {
    // An answer of null marks a source that must not compile. A report without the element
    // compiles and answers an empty text. In the names, ~t is a tab, ~" a quote and ~~ a single
    // tilde, so x~"y~~z is answered as x"y~z. In the last case a good string does not save the
    // element: the number after it refuses the whole source.
    struct Case {
        const char* element;
        const char* answer;  // Describe "sparse"; null: the source is refused
    } cases[] = {
        {"sparse(names=\"a~tb\")", "a\tb"},
        {"SPARSE(names=\"a\" NAMES=\"#2\")", "#2"},  // the last string wins
        {"sparse(names=\"x~\"y~~z\")", "x\"y~z"},
        {"", ""},
        {"sparse()", nullptr},
        {"sparse(names=a)", nullptr},
        {"sparse(names \"a\")", nullptr},
        {"sparse(columns=\"a\")", nullptr},
        {"sparse(names=\"a\" names=1)", nullptr},
    };
    for (const Case& c : cases) {
        std::u16string source = Source((std::string("release 10;\n") + c.element + "\n").c_str()) + kOneColumnTable;
        Compiled r(source);
        // Compares success with the expectation in both directions, so a source that compiles when
        // it should be refused fails here too.
        ASSERT_EQ(r.ok(), c.answer != nullptr) << c.element << ": " << r.Error();
        // A refused source has nothing to describe or write, so its case ends here.
        if (c.answer == nullptr) {
            continue;
        }
        EXPECT_EQ(r.Describe(u"sparse"), c.answer) << c.element;
        ExpectFixedPoint(source);
        // The fixed point compares only written texts. This compile also checks that the names
        // themselves survive, with their tabs, quotes and tildes.
        Compiled again(r.Syntax());
        ASSERT_TRUE(again.ok()) << again.Error();
        EXPECT_EQ(again.Describe(u"sparse"), c.answer) << c.element;
    }
}

// Both headers carry the number 2, and the request finds the first of them in the list, which is
// the one of height 2.
TEST(ReportSyntax, HeadersWithTheSameNumberKeepTheirOrder) {
    Compiled r(Source("release 10; header[2](height=1) header[2](height=2) "
                      "table(column=(type=long dbname=\"a\"))"));
    ASSERT_TRUE(r.ok()) << r.Error();
    // Each goes before its equal: the later one is first in the list.
    EXPECT_EQ(r.Describe(u"header[2].height"), "2");
    // Each compile inserts the headers anew, so a writer that ignored this rule would swap them on
    // every pass. The check on the second report would then find 1 instead of 2.
    ExpectFixedPoint(r.Syntax());
    Compiled again(r.Syntax());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.Describe(u"header[2].height"), "2");
}

TEST(ReportSyntax, SelectTextsHoldingTheParameterMarkAreRefused) {
    // The text holds the character with code 1; the space behind it ends the hex escape, which
    // would otherwise take in further hex digits. The argument x is declared, so a missing
    // declaration is not what refuses the source.
    Compiled r(Source("release 10; table(column=(type=long dbname=\"a\") retrieve=\"select \x01 :x\" "
                      "arguments=((\"x\", number)))"));
    EXPECT_FALSE(r.ok());
}

TEST(ReportSyntax, DescribeAnswersTheAttributesOfBandsGroupsAndTable) {
    Compiled r(Source(kReport));
    ASSERT_TRUE(r.ok()) << r.Error();
    // Brackets number the report's headers and dots number the groups: header[2] is the second
    // header with height 20, while header.2 is the header of a level 2 group, which this report
    // does not have. Attribute names are matched without regard to case, as NAME shows.
    // print.copies answers 1 although the source says 0.
    struct Case {
        const char16_t* attribute;
        const char* answer;
    } cases[] = {
        {u"type", "lorvantine"},       {u"NAME", "lorvantine"},   {u"units", "1"},
        {u"color", "16777215"},        {u"print.copies", "1"},    {u"print.documentname", "Staff"},
        {u"label.name", "?"},          {u"print.filename", ""},   {u"grid.color", "!"},
        {u"selected.mouse", "no"},     {u"print.collate", "yes"}, {u"column.count", "3"},
        {u"header.height", "40"},      {u"header.color", "255"},  {u"header[2].height", "20"},
        {u"header[3].height", "!"},    {u"detail.height.autosize", "yes"},
        {u"detail.pointer", "?"},      {u"detail.text", ""},      {u"summary.text", "!"},
        {u"header.1.height", "16"},    {u"trailer.1.height", "8"}, {u"header.1.level", "!"},
        {u"header.2.height", "!"},     {u"header.1.suppress", "no"},
        {u"table.columns", "id\tdept\tsalary"},
        {u"table.arguments", "dept\tstring"},
        {u"table.sort", "dept A, salary D"},
        {u"table.select", "SELECT id, dept, salary FROM staff WHERE dept = :dept"},
        {u"table.procedure", "!"},     {u"table.updatetable", "staff"}, {u"table.updatewhere", "1"},
        {u"table.updatekeyinplace", "no"}, {u"table.filter", "?"}, {u"table.data.storage", "memory"},
        {u"table.delete.method", "!"}, {u"table.insert.type", "SQL"}, {u"table.language", "?"},
        {u"nonsense", "!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Describe(c.attribute), c.answer) << text16::ToUtf8(c.attribute);
    }
}

// The attribute and the Syntax call of the fixture must give the same text, so both are held
// against kWritten.
TEST(ReportSyntax, SyntaxAttributeAnswersTheWrittenSource) {
    Compiled r(Source(kReport));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.Describe(u"syntax"), kWritten);
}

}  // namespace
