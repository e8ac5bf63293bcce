// The header and table elements of report source generated from a select,
// over a database the test describes: the text itself, when a table
// becomes the update table, the messages, procedure calls and query forms,
// and hostile names and values that must read back unchanged.
#include <gtest/gtest.h>

#include <algorithm>

#include "gen_fake_db.h"
#include "gen_test_support.h"

namespace {

// Checks generated report source both as text and by compiling it again. A test sets the columns
// and keys that a fake database will report, hands a select to the generator, sometimes with a
// style or arguments, and then looks at the returned text, the ok flag with its message, and what
// the fake recorded of the questions put to it. The columns come from the fake and are not worked
// out from the select, so each test has to keep the two in step itself.
std::string U8(const std::u16string& s) {
    return text16::ToUtf8(s);
}

// Resumes one position after each hit, so overlapping matches would count too. The marks counted
// here cannot overlap themselves, which makes the result a plain number of occurrences.
size_t Count(const std::u16string& text, std::u16string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// id (key), name with an initial value, amount, binary data, a timestamp.
FakeGenDatabase ItemsDatabase() {
    FakeGenDatabase db;
    // The size given here is one more than the length in the source: 21 is expected as char(20),
    // and the 32767 of pic as char(32766).
    DbResultColumn name = GenColumn(u"name", 2, 21);
    // Holds both characters the source has to escape. The table element shows them as ~"hi~" and
    // ~~ok, and the compiled report must give back the plain value.
    name.initial = u"say \"hi\" ~ok";
    DbResultColumn amount = GenColumn(u"amount", 4, 10);
    amount.decimals = 2;
    DbResultColumn pic = GenColumn(u"pic", 14, 32767);
    pic.subtype = -4;
    db.columns = {GenColumn(u"id", 6, 4), name, amount, pic, GenColumn(u"stamp", 18, 26)};
    // Naming id as the key, with id among the columns, is what lets t become the update table and
    // puts key=yes on that column.
    db.keys = {u"id"};
    return db;
}

// Compares the head and the table element as one whole string, so the order of attributes and even
// the double space before dbname are fixed by this test. A deliberate change to the written format
// has to be made here too.
TEST(GenTable, HeaderAndTableElements) {
    FakeGenDatabase db = ItemsDatabase();
    // The select carries a line break, a line comment and an argument, because each is treated
    // differently in the two places it ends up: the database sees one line with the comment gone
    // and 0 in place of :low, while retrieve keeps the text as written with ~r~n for the line
    // breaks.
    GenOutcome g =
        GenerateSql(&db, u"SELECT id, name, amount, pic, stamp\r\nFROM t -- all\r\nWHERE id > :low", nullptr,
                    {{u"low", 1}});
    ASSERT_TRUE(g.ok) << U8(g.error);
    // Needed beside the ok flag, since a run can succeed and still carry a message, as it does for
    // a style string that does not parse.
    EXPECT_EQ(U8(g.error), "");
    // The database describes the statement tidied, the argument a constant.
    EXPECT_EQ(U8(db.described), "SELECT id, name, amount, pic, stamp FROM t WHERE id > 0");
    EXPECT_EQ(GenElement(g.text, u"release", u"header("),
              kGenDefaultHead +
              "table(\r\n"
              "\tcolumn=(type=long update=yes key=yes updatewhereclause = yes name=id  dbname=\"t.id\")\r\n"
              "\tcolumn=(type=char(20) update=yes updatewhereclause = yes initial=\"say ~\"hi~\" ~~ok\"  name=name  "
              "dbname=\"t.name\")\r\n"
              "\tcolumn=(type=decimal(2) update=yes updatewhereclause = yes name=amount  dbname=\"t.amount\")\r\n"
              "\tcolumn=(type=char(32766)" + kGenBinaryValidation + " update=yes binaryhex = yes updatewhereclause = yes "
              "name=pic  dbname=\"t.pic\")\r\n"
              "\tcolumn=(type=timestamp update=yes updatewhereclause = yes name=stamp  dbname=\"t.stamp\")\r\n"
              "\tretrieve=\"SELECT id, name, amount, pic, stamp~r~nFROM t -- all~r~nWHERE id > :low\"\r\n"
              "\tupdate=\"t\" updatewhere=1\r\n"
              "arguments=((\"low\", number)))");
    EXPECT_EQ(GenElement(g.text, u"htmltable", u"none"),
              "htmltable(border=\"0\" cellpadding=\"1\" cellspacing=\"1\" generatecss=\"no\" nowrap=\"no\")");
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error();
    // The line comment of the select does not swallow what follows it.
    EXPECT_EQ(U8(report.instance->tableData->selectText),
              "SELECT id, name, amount, pic, stamp\r\nFROM t -- all\r\nWHERE id > \x01");
    // The compiled columns are counted from 1: id is 1, so name is 2.
    EXPECT_EQ(U8(report.instance->tableData->columns[2].initial), "say \"hi\" ~ok");
}

// Binary values that cannot be compared stay out of the where clause.
TEST(GenTable, BinaryColumnOutOfWhereClause) {
    FakeGenDatabase db = ItemsDatabase();
    // Changes one answer of the database and leaves the columns alone, so pic still gets binaryhex
    // = yes and only its where clause mark turns to no.
    db.binaryComparable = false;
    GenOutcome g = GenerateSql(&db, u"SELECT id, name, amount, pic, stamp FROM t");
    EXPECT_NE(g.text.find(u"binaryhex = yes updatewhereclause = no name=pic"), std::u16string::npos);
    // ... and take no tab position in the layout.
    EXPECT_EQ(Count(g.text, u"tabsequence="), 3u);
}

// Runs one generation per row and checks the update element together with the marks on the
// columns, which have to agree: with an update table the columns are updatable, without one there
// are no key marks and no tab order.
TEST(GenTable, UpdateTable) {
    struct Case {
        const char* what;
        const char16_t* select;
        const char16_t* style;
        std::vector<DbResultColumn> columns;
        std::vector<std::u16string> keys;
        // The name the database gives for the current user. An owner equal to it is dropped from
        // the update table: sales.t stays sales.t for an empty user and becomes t for the user
        // sales.
        std::u16string user;
        const char* update;  // the update element, or null for none
        // Expected number of key=yes marks. It is 0 wherever no update table is expected, even if
        // the key column is in the result.
        size_t keyMarks;
    };
    DbResultColumn computed = GenColumn(u"total", 3, 8, u"");
    computed.computed = true;
    // The result calls the column ident while its origin is id. The key has to be matched through
    // the origin, or this row would find no key and lose its update table.
    DbResultColumn alias = GenColumn(u"ident", 6, 4);
    alias.origin = u"id";
    // Same name as the key but a timestamp, so the row differs from the first one by type and not
    // by a missing key.
    DbResultColumn stampKey = GenColumn(u"id", 18, 26);
    const std::vector<DbResultColumn> plain = {GenColumn(u"id", 6, 4), GenColumn(u"name", 2, 21)};
    // The second row spells a key NAME while the column is name and still expects two marks, so
    // keys are matched without regard to case.
    Case cases[] = {
        {"one table, key in the result", u"SELECT id, name FROM t", nullptr, plain, {u"id"}, u"",
         "update=\"t\" updatewhere=1", 1},
        {"two keys", u"SELECT id, name FROM t", nullptr, plain, {u"id", u"NAME"}, u"", "update=\"t\"", 2},
        {"key not in the result", u"SELECT id, name FROM t", nullptr, plain, {u"code"}, u"", nullptr, 0},
        {"no primary key", u"SELECT id, name FROM t", nullptr, plain, {}, u"", nullptr, 0},
        {"two tables", u"SELECT id, name FROM t, u", nullptr, plain, {u"id"}, u"", nullptr, 0},
        {"a join", u"SELECT id, name FROM t JOIN u ON t.id = u.id", nullptr, plain, {u"id"}, u"", nullptr, 0},
        {"timestamp key", u"SELECT id FROM t", nullptr, {stampKey}, {u"id"}, u"", nullptr, 0},
        {"computed column", u"SELECT id, name, 1 total FROM t", nullptr,
         {plain[0], plain[1], computed}, {u"id"}, u"", nullptr, 0},
        {"read-only report", u"SELECT id, name FROM t", u"style(report=yes)", plain, {u"id"}, u"", nullptr, 0},
        {"group style", u"SELECT id, name FROM t", u"style(type=group) group(2)", plain, {u"id"}, u"", nullptr, 0},
        {"key read under another name", u"SELECT id AS ident FROM t", nullptr, {alias}, {u"id"}, u"",
         "update=\"t\"", 1},
        {"another owner's table", u"SELECT id, name FROM sales.t", nullptr, plain, {u"id"}, u"",
         "update=\"sales.t\"", 1},
        {"the user's own table", u"SELECT id, name FROM sales.t", nullptr, plain, {u"id"}, u"sales",
         "update=\"t\"", 1},
    };
    for (const Case& c : cases) {
        FakeGenDatabase db;
        db.columns = c.columns;
        db.keys = c.keys;
        db.user = c.user;
        GenOutcome g = GenerateSql(&db, c.select, c.style);
        ASSERT_TRUE(g.ok) << c.what << ": " << U8(g.error);
        std::string table = GenElement(g.text, u"table(", u"header(");
        if (c.update != nullptr) {
            EXPECT_NE(table.find(c.update), std::string::npos) << c.what << "\n" << table;
            // The leading space and the yes keep the update element itself out of the count,
            // leaving one hit per column.
            EXPECT_EQ(Count(g.text, u" update=yes"), c.columns.size()) << c.what;
        } else {
            // Without a quote after the equals sign this covers both the update element and the
            // update=yes of a column. It does not hit updatewhereclause, where other letters
            // follow "update".
            EXPECT_EQ(table.find("update="), std::string::npos) << c.what << "\n" << table;
            EXPECT_EQ(Count(g.text, u"tabsequence="), 0u) << c.what;  // nothing to edit
        }
        EXPECT_EQ(Count(g.text, u" key=yes"), c.keyMarks) << c.what;
        // Holds for the rows with and without an update table, the computed column included: the
        // where clause mark does not depend on the table being updatable.
        EXPECT_EQ(Count(g.text, u"updatewhereclause = yes"), c.columns.size()) << c.what;
        Compiled report(g.text);
        EXPECT_TRUE(report.ok()) << c.what << ": " << report.Error();
    }
}

// The table named by the select is asked for its keys as the select names
// it; a group style sorts by its group columns.
TEST(GenTable, KeysAskedAndGroupSort) {
    FakeGenDatabase db;
    db.columns = {GenColumn(u"region", 2, 11), GenColumn(u"amount", 3, 8)};
    db.keys = {u"region"};
    // The quoted names contain a space to show that owner and table reach the key lookup without
    // their quotes. The update element joins them with a dot, again unquoted.
    GenOutcome g = GenerateSql(&db, u"SELECT region, amount FROM \"Sales Data\".\"Q1\"");
    EXPECT_EQ(U8(db.keyOwner), "Sales Data");
    EXPECT_EQ(U8(db.keyTable), "Q1");
    EXPECT_NE(g.text.find(u"update=\"Sales Data.Q1\""), std::u16string::npos);
    // Uses the same database, whose key region is still in the result, so the missing update
    // element comes from the group style alone. Columns 1 and 2 of the group become "region a
    // amount a " in the sort.
    g = GenerateSql(&db, u"SELECT region, amount FROM sales", u"style(type=group) group(1 2)");
    EXPECT_NE(g.text.find(u"\r\n\tretrieve=\"SELECT region, amount FROM sales\" sort=\"region a amount a \")"),
              std::u16string::npos);
    EXPECT_EQ(g.text.find(u"update=\""), std::u16string::npos);
}

// Two tables: names and headings carry the table.
TEST(GenTable, QualifiedNamesOfTwoTables) {
    FakeGenDatabase db;
    db.columns = {GenColumn(u"id", 6, 4, u"orders"), GenColumn(u"id", 6, 4, u"customers")};
    GenOutcome g = GenerateSql(&db, u"SELECT orders.id, customers.id FROM orders, customers");
    ASSERT_TRUE(g.ok) << U8(g.error);
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(GenTableColumns(report), (std::vector<GenTableColumn>{{u"orders_id", u"orders.id"},
                                                                   {u"customers_id", u"customers.id"}}));
    EXPECT_NE(g.text.find(u"text=\"Orders~r~nId\""), std::u16string::npos);
    EXPECT_NE(g.text.find(u"header(height=112)"), std::u16string::npos);  // two lines of headings
}

// Columns of the same name: the table keeps both under unique names.
TEST(GenTable, DuplicateColumnNames) {
    FakeGenDatabase db;
    // N clashes with n when case is ignored and takes n_1. The real n_1 then finds its name in use
    // and becomes n_1_1, while dbname keeps the original spelling of all three.
    db.columns = {GenColumn(u"n", 6, 4), GenColumn(u"N", 6, 4), GenColumn(u"n_1", 6, 4)};
    GenOutcome g = GenerateSql(&db, u"SELECT n, n, n_1 FROM t");
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error();
    EXPECT_EQ(GenTableColumns(report),
              (std::vector<GenTableColumn>{{u"n", u"t.n"}, {u"n_1", u"t.N"}, {u"n_1_1", u"t.n_1"}}));
}

// Each failure must leave the text empty and give the exact message. A refusal by the database and
// a malformed query form also repeat the select after a blank line.
TEST(GenTable, Messages) {
    DbResultColumn blob = GenColumn(u"photo", 24, 0);
    struct Case {
        const char* what;
        const char16_t* select;
        std::vector<GenArgument> arguments;
        std::vector<DbResultColumn> columns;
        // When not empty, the fake refuses to describe the statement and answers with this text.
        std::u16string describeError;
        const char* message;
    } cases[] = {
        {"empty select", u"", {}, {GenColumn(u"a", 6, 4)}, u"", "Empty string is not a valid SQL Select."},
        {"the database refuses", u"SELECT nope FROM t", {}, {}, u"no such column: nope",
         "no such column: nope\n\nSELECT nope FROM t"},
        {"an argument without a declaration", u"SELECT a FROM t WHERE a = :x", {}, {GenColumn(u"a", 6, 4)}, u"",
         "Arguments for select are invalid or incomplete."},
        {"an argument of no known type", u"SELECT a FROM t", {{u"x", 13}}, {GenColumn(u"a", 6, 4)}, u"",
         "Arguments for select are invalid or incomplete."},
        {"a column type without a report type", u"SELECT photo FROM t", {}, {blob}, u"",
         "This column's data type (photo) requires the use of an embedded SQL statement."},
        {"a malformed query form", u"QVSELECT(TABLE(", {}, {}, u"",
         "The query form is not valid.\n\nQVSELECT(TABLE("},
    };
    for (const Case& c : cases) {
        FakeGenDatabase db;
        db.columns = c.columns;
        db.describeError = c.describeError;
        GenOutcome g = GenerateSql(&db, c.select, nullptr, c.arguments);
        EXPECT_FALSE(g.ok) << c.what;
        EXPECT_TRUE(g.text.empty()) << c.what;
        EXPECT_EQ(U8(g.error), c.message) << c.what;
    }
    FakeGenDatabase wide;
    // One column over the limit of 1000, the smallest count that has to fail.
    wide.columns.assign(1001, GenColumn(u"c", 6, 4));
    GenOutcome g = GenerateSql(&wide, u"SELECT * FROM t");
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(U8(g.error), "Cannot generate a Lorvantine with more than 1000 columns.");
}

// A style string that does not parse still gives a report, with the
// message; without a select the columns described last are used.
TEST(GenTable, BadStyleStringAndNoSelect) {
    FakeGenDatabase db;
    db.columns = {GenColumn(u"a", 6, 4)};
    GenOutcome g = GenerateSql(&db, u"SELECT a FROM t", u"style(type=pivot)");
    EXPECT_TRUE(g.ok);
    EXPECT_EQ(U8(g.error), "Style string 'style(type=pivot)' is not valid.");
    EXPECT_TRUE(Compiled(g.text).ok());
    // Emptied so that the check below can tell whether the second call described a statement
    // again.
    db.described.clear();
    // A null select differs from an empty one: null reuses the columns already described and
    // writes an empty retrieve, while an empty string is refused with a message.
    g = GenerateSql(&db, nullptr);
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_TRUE(db.described.empty());
    EXPECT_NE(g.text.find(u"\r\n\tretrieve=\"\")"), std::u16string::npos);
}

// The keyword counts in either case, but only as a word followed by a space: exec(list) and
// Executive are passed on as ordinary text.
TEST(GenTable, ProcedureCalls) {
    struct Case {
        const char16_t* source;
        bool procedure;
        // Result set asked of the procedure: the number in front of the keyword, or 1 without one.
        // "2 exec list_items" gives 2, and the number is cut from what is described. It stays 0
        // for text that is no procedure call.
        int resultSet;
        const char* described;
    } cases[] = {
        {u"EXEC list_items", true, 1, "EXEC list_items"},
        {u"execute list_items 1", true, 1, "execute list_items 1"},
        {u"2 exec list_items", true, 2, "exec list_items"},
        {u"exec(list)", false, 0, "exec(list)"},
        {u"Executive summary", false, 0, "Executive summary"},
    };
    for (const Case& c : cases) {
        FakeGenDatabase db;
        db.columns = {GenColumn(u"a", 6, 4)};
        // Gives the result a key, so that the missing update element of a procedure call is not
        // simply due to there being no key.
        db.keys = {u"a"};
        GenOutcome g = GenerateSql(&db, c.source);
        ASSERT_TRUE(g.ok) << U8(g.error);
        EXPECT_EQ(g.text.find(u"\tprocedure=\"") != std::u16string::npos, c.procedure) << U8(c.source);
        EXPECT_EQ(db.procedureSet, c.resultSet) << U8(c.source);
        EXPECT_EQ(U8(db.described), c.described);
        if (c.procedure) {
            EXPECT_EQ(g.text.find(u"update="), std::u16string::npos) << U8(c.source);
        }
    }
}

// A query form is described as the SQL it stands for and kept as written.
TEST(GenTable, QueryForm) {
    FakeGenDatabase db;
    db.columns = {GenColumn(u"id", 6, 4, u"items")};
    // The dotted column name is split for the SQL, with each part quoted by itself, giving
    // "items"."id". The form itself goes to retrieve with its quotes escaped.
    const char16_t* form = u"QVSELECT(TABLE(NAME=\"items\") COLUMN(NAME=\"items.id\"))";
    GenOutcome g = GenerateSql(&db, form);
    ASSERT_TRUE(g.ok) << U8(g.error);
    EXPECT_EQ(U8(db.described), "SELECT \"items\".\"id\" FROM \"items\"");
    EXPECT_NE(g.text.find(u"retrieve=\"QVSELECT(TABLE(NAME=~\"items~\") COLUMN(NAME=~\"items.id~\"))\""),
              std::u16string::npos);
}

// Names and values from the database with quotes, tildes and line ends:
// the source compiles and reads back the same names, values and select.
TEST(GenTable, HostileNamesReadBackUnchanged) {
    FakeGenDatabase db;
    const char16_t* table = u"od\"d~t\nable";
    DbResultColumn quote = GenColumn(u"a\"b", 6, 4, table);
    quote.initial = u"x\"~\r\ny";
    DbResultColumn tilde = GenColumn(u"c~d", 2, 9, table);
    DbResultColumn line = GenColumn(u"e\nf", 2, 9, table);
    // Left unescaped, this name would close the column element and look like a name attribute.
    // Each character unfit for a name becomes an underscore, so the bracket and the space give
    // two: g__name_h.
    DbResultColumn paren = GenColumn(u"g) name=h", 2, 9, table);
    db.columns = {quote, tilde, line, paren};
    db.keys = {u"a\"b"};
    // Ends in a comment holding a tilde, a quote and a line end, right where the retrieve string
    // closes. Quotes inside names are doubled as SQL wants, whereas the database reports them
    // single.
    const char16_t* select = u"SELECT \"a\"\"b\", \"c~d\", \"e\nf\", \"g) name=h\" FROM \"od\"\"d~t\nable\" -- ~\"\r\n";
    GenOutcome g = GenerateSql(&db, select);
    ASSERT_TRUE(g.ok) << U8(g.error);
    Compiled report(g.text);
    ASSERT_TRUE(report.ok()) << report.Error() << "\n" << U8(g.text);
    EXPECT_EQ(GenTableColumns(report), (std::vector<GenTableColumn>{
                                           {u"a_b", std::u16string(table) + u".a\"b"},
                                           {u"c_d", std::u16string(table) + u".c~d"},
                                           {u"e_f", std::u16string(table) + u".e\nf"},
                                           {u"g__name_h", std::u16string(table) + u".g) name=h"},
                                       }));
    const TableData* t = report.instance->tableData;
    // Compares the whole select, including the comment and the final line end, so nothing may be
    // trimmed on the way through the source.
    EXPECT_EQ(U8(t->selectText), U8(select));
    EXPECT_EQ(U8(t->updateTable), U8(table));
    EXPECT_EQ(U8(t->columns[1].initial), "x\"~\r\ny");
    // The headings are texts of their own objects.
    EXPECT_EQ(GenDescribe(report, u"a_b_t.text e_f_t.text g__name_h_t.text"), "A\"b\n\"E\nF\"\nG) Name=h");  // Describe quotes a text with a line end
}

}  // namespace
