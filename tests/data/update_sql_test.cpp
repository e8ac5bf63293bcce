// The statement texts of an update, one row at a time: a table of row
// state, where mode, binding style and database answers against the exact
// SQL, and the bound parameter records of the marker styles.
#include "update_fixture.h"

#include "data/update_sql.h"
#include "platform/db/sqltext.h"
#include "platform/shr/list.h"
#include "platform/shr/numtext.h"

namespace {

// Checks the exact text the insert, update and delete builders write into an UpdateContext, and
// the parameter records they leave in its bind list. A test first edits or appends rows in the
// report, then initialises and prepares a context, and only then hands one row of the primary
// buffer to a builder. Where a test sets traits or a where mode, it does so before
// InitUpdateContext. The kCases table drives GoldenText through combinations of row state, where
// mode and marker style, while the tests after it look at records, timestamp checks, quoting and
// binary values.
struct SqlCase {
    const char* name;
    void (*change)(UpdateTest* test);  // brings row 1 (or the new row 4) into its state
    int row;                           // 0-based primary row
    char kind;                         // 'D', 'I', 'U'
    // 0 puts only the key in the WHERE clause, 1 adds the updatable columns, and 2 adds the
    // changed columns, each compared with its original value.
    int whereMode;
    // 0 writes literals, 1 writes :n, 2 writes ? and 3 writes @Parmn. A number outside these, such
    // as 7 in the table, falls back to literals.
    int bindStyle;
    // The bindStyle inside these traits has no effect here, because Context overwrites it with the
    // field above.
    UpdateTraits traits;
    char16_t separator;  // 0: "."
    const char* sql;     // "" when no statement is built
};

// The first argument takes datetime columns out of the WHERE clause: with Traits(1) in mode 1 the
// "at" term disappears, while the plain date "day" stays.
UpdateTraits Traits(int dateTimeNotInWhere = 0, int numbersAsText = 0) {
    UpdateTraits t;
    t.dateTimeNotInWhere = dateTimeNotInWhere;
    t.numbersAsText = numbersAsText;
    return t;
}

class UpdateSqlTest : public UpdateTest, public ::testing::WithParamInterface<SqlCase> {
protected:
    UpdateContext Context(int whereMode, int bindStyle, UpdateTraits traits) {
        UpdateContext ctx;
        ctx.traits = traits;
        // Must follow the copy of the traits, which would otherwise overwrite the style of the
        // case.
        ctx.traits.bindStyle = bindStyle;
        ctx.whereMode = whereMode;
        InitUpdateContext(&ctx, report, db);
        // EXPECT rather than ASSERT, since a googletest ASSERT can only be used in a function
        // returning void. A failed preparation is reported, but the caller still gets the context.
        EXPECT_EQ(PrepareUpdateContext(&ctx), 1);
        return ctx;
    }
};

// Set counts rows and columns from 1, so this is the name of the first row. The quote in the value
// shows up doubled in a literal.
void Rename(UpdateTest* t) { t->Set(1, 2, u"O'Brien"); }
void NewAmount(UpdateTest* t) { t->Set(1, 3, u"1e12"); }
// Changes the key itself: SET must carry the new 9 while WHERE still looks for the original 1, the
// value the database row has.
void NewKey(UpdateTest* t) { t->Set(1, 1, u"9"); }
void Nothing(UpdateTest*) {}
// Column 7 appears in no generated statement, so a row changed only there has nothing to write.
void CodeOnly(UpdateTest* t) { t->Set(1, 7, u"Z"); }
// Leaves "amount" and "at" null. A literal insert drops both columns, while an insert with markers
// lists them and binds nulls, so its text does not depend on the row's values.
void NewRow(UpdateTest* t) { t->AppendNew({u"4", u"Dee", nullptr, u"2020-01-02", nullptr, u"3.5", u"D"}); }
void NewEmptyRow(UpdateTest* t) { t->AppendNew({}); }
// The name was null before the edit. The WHERE clause needs IS NULL for it, because in SQL a
// comparison with = NULL matches no row.
void NullName(UpdateTest* t) { t->Set(2, 2, u"Bo"); }

// The row field counts from 0 but the change functions count from 1, so NullName edits row 2 and
// its case says 1; an appended row is the fourth, hence 3. Texts are compared exactly, including
// the space that ends each WHERE clause.
const SqlCase kCases[] = {
    {"update_key_mode_literal", Rename, 0, 'U', 0, 0, Traits(), 0,
     "UPDATE \"t\" SET \"name\" = 'O''Brien' WHERE \"id\" = 1 "},
    {"update_updatable_mode", Rename, 0, 'U', 1, 0, Traits(), 0,
     "UPDATE \"t\" SET \"name\" = 'O''Brien' WHERE \"id\" = 1 AND \"name\" = 'Anna' AND \"amount\" = 12.5 "
     "AND \"day\" = '2024-02-29' AND \"at\" = '2024-02-29 10:30:00' AND \"price\" = 1234.5 "},
    {"update_updatable_mode_no_datetime_trait", Rename, 0, 'U', 1, 0, Traits(1), 0,
     "UPDATE \"t\" SET \"name\" = 'O''Brien' WHERE \"id\" = 1 AND \"name\" = 'Anna' AND \"amount\" = 12.5 "
     "AND \"day\" = '2024-02-29' AND \"price\" = 1234.5 "},
    {"update_modified_mode", Rename, 0, 'U', 2, 0, Traits(), 0,
     "UPDATE \"t\" SET \"name\" = 'O''Brien' WHERE \"id\" = 1 AND \"name\" = 'Anna' "},
    {"update_null_original_is_null", NullName, 1, 'U', 2, 0, Traits(), 0,
     "UPDATE \"t\" SET \"name\" = 'Bo' WHERE \"id\" = 2 AND \"name\" IS NULL "},
    {"update_colon_markers", Rename, 0, 'U', 2, 1, Traits(), 0,
     "UPDATE \"t\" SET \"name\" = :1 WHERE \"id\" = :2 AND \"name\" = :3 "},
    {"update_question_markers", Rename, 0, 'U', 2, 2, Traits(), 0,
     "UPDATE \"t\" SET \"name\" = ? WHERE \"id\" = ? AND \"name\" = ? "},
    {"update_parm_markers", Rename, 0, 'U', 2, 3, Traits(), 0,
     "UPDATE \"t\" SET \"name\" = @Parm1 WHERE \"id\" = @Parm2 AND \"name\" = @Parm3 "},
    {"update_unknown_style_writes_literals", Rename, 0, 'U', 0, 7, Traits(), 0,
     "UPDATE \"t\" SET \"name\" = 'O''Brien' WHERE \"id\" = 1 "},
    {"update_exponent_number", NewAmount, 0, 'U', 0, 0, Traits(), 0,
     "UPDATE \"t\" SET \"amount\" = 1.0e+12 WHERE \"id\" = 1 "},
    {"update_comma_separator", NewAmount, 0, 'U', 2, 0, Traits(), u',',
     "UPDATE \"t\" SET \"amount\" = 1.0e+12 WHERE \"id\" = 1 AND \"amount\" = 12.5 "},
    {"update_only_read_only_column", CodeOnly, 0, 'U', 0, 0, Traits(), 0, ""},
    {"update_unchanged_row", Nothing, 0, 'U', 0, 0, Traits(), 0, ""},
    {"update_key_in_place", NewKey, 0, 'U', 0, 0, Traits(), 0,
     "UPDATE \"t\" SET \"id\" = 9 WHERE \"id\" = 1 "},
    {"delete_key_mode", Nothing, 0, 'D', 0, 0, Traits(), 0, "DELETE FROM \"t\" WHERE \"id\" = 1 "},
    {"delete_changed_key_uses_original", NewKey, 0, 'D', 0, 2, Traits(), 0,
     "DELETE FROM \"t\" WHERE \"id\" = ? "},
    {"delete_all_null_row_mode_1", Nothing, 1, 'D', 1, 0, Traits(), 0,
     "DELETE FROM \"t\" WHERE \"id\" = 2 AND \"name\" IS NULL AND \"amount\" IS NULL AND \"day\" IS NULL "
     "AND \"at\" IS NULL AND \"price\" IS NULL "},
    {"insert_literals_skip_nulls", NewRow, 3, 'I', 0, 0, Traits(), 0,
     "INSERT INTO \"t\" ( \"id\", \"name\", \"day\", \"price\" ) VALUES ( 4, 'Dee', '2020-01-02', 3.5 )"},
    {"insert_markers_take_every_column", NewRow, 3, 'I', 0, 1, Traits(), 0,
     "INSERT INTO \"t\" ( \"id\", \"name\", \"amount\", \"day\", \"at\", \"price\" ) VALUES ( :1, :2, :3, :4, :5, :6 )"},
    {"insert_all_null_literal", NewEmptyRow, 3, 'I', 0, 0, Traits(), 0, ""},
};

TEST_P(UpdateSqlTest, GoldenText) {
    const SqlCase& c = GetParam();
    // The separator outlives the test, so it is saved here and put back on the last line. The
    // checks in this body are EXPECTs, which do not return early and skip the restore.
    char16_t separator = shGetDecimalSeparator();
    // With a comma set, the expected SQL still has 12.5 and 1.0e+12: number literals must not
    // follow the display separator.
    if (c.separator != 0) shSetDecimalSeparator(c.separator);
    Open();
    c.change(this);
    UpdateContext ctx = Context(c.whereMode, c.bindStyle, c.traits);
    ItemSlot* row = table->primaryBuffer->rows[c.row];
    bool reusable = false;
    int built = c.kind == 'D' ? BuildDeleteSql(&ctx, row, &reusable)
                : c.kind == 'I' ? BuildInsertSql(&ctx, row)
                                : BuildUpdateSql(&ctx, row, &reusable);
    // A builder answers 1 when it wrote a statement and 2 when the row gives it nothing to write,
    // which is not an error.
    if (c.sql[0] == 0) {
        EXPECT_EQ(built, 2);
    } else {
        EXPECT_EQ(built, 1) << Error(db);
    }
    EXPECT_EQ(text16::ToUtf8(ctx.statement), c.sql);
    FreeBindList(&ctx);
    shSetDecimalSeparator(separator);
}

// The last argument names each test after its case. Googletest needs these names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Statements, UpdateSqlTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SqlCase>& info) { return std::string(info.param.name); });

// Bound parameter records: named ":n" whatever the marker style, with the
// value and type of their column; a null keeps its type with length -1.
TEST_F(UpdateTest, MarkersFillTheirRecords) {
    Open();
    AppendNew({u"4", nullptr, u"2.25", nullptr, nullptr, nullptr, nullptr});
    for (int style : {1, 2, 3}) {
        UpdateContext ctx;
        ctx.traits.bindStyle = style;
        InitUpdateContext(&ctx, report, db);
        ASSERT_EQ(PrepareUpdateContext(&ctx), 1);
        ASSERT_EQ(BuildInsertSql(&ctx, table->primaryBuffer->rows[3]), 1);
        // Six records for seven columns, as the last column is not updatable; the null columns get
        // a record too.
        ASSERT_EQ(shListCount(ctx.binds), 6u);
        auto* id = static_cast<BoundParam*>(shListGetAt(ctx.binds, 0));
        auto* name = static_cast<BoundParam*>(shListGetAt(ctx.binds, 1));
        auto* amount = static_cast<BoundParam*>(shListGetAt(ctx.binds, 2));
        auto* price = static_cast<BoundParam*>(shListGetAt(ctx.binds, 5));
        EXPECT_EQ(std::u16string(id->name), u":1");
        EXPECT_EQ(std::u16string(price->name), u":6");
        EXPECT_EQ(id->dbType, shDbTypeLong);
        EXPECT_EQ(*static_cast<int32_t*>(id->data), 4);
        EXPECT_EQ(name->dbType, shDbTypeText);
        EXPECT_EQ(name->length, -1);
        EXPECT_EQ(name->width, 20);
        EXPECT_EQ(amount->dbType, shDbTypeDouble);
        EXPECT_EQ(*static_cast<double*>(amount->data), 2.25);
        EXPECT_EQ(price->dbType, shDbTypeDecimal);
        EXPECT_EQ(price->length, -1);
        // Numbering starts at 1 and this is the next free number, so six markers leave it at 7.
        EXPECT_EQ(ctx.nextParam, 7);
        FreeBindList(&ctx);
    }
}

// A shorter statement after a longer one binds only its own records: the
// records past its markers are dropped from the end of the list.
TEST_F(UpdateTest, TrimKeepsTheFirstRecords) {
    Open();
    AppendNew({u"4", u"Dee", u"1", nullptr, nullptr, nullptr, nullptr});
    Set(1, 2, u"Ann");
    UpdateContext ctx;
    ctx.traits.bindStyle = 2;
    InitUpdateContext(&ctx, report, db);
    ASSERT_EQ(PrepareUpdateContext(&ctx), 1);
    ASSERT_EQ(BuildInsertSql(&ctx, table->primaryBuffer->rows[3]), 1);
    // Starts the numbering again, so the update fills the first records left by the insert. The
    // insert made six; the update uses two, for the new name and the key, and TrimBindList removes
    // the other four.
    ctx.nextParam = 1;
    bool reusable = false;
    ASSERT_EQ(BuildUpdateSql(&ctx, table->primaryBuffer->rows[0], &reusable), 1);
    TrimBindList(&ctx);
    ASSERT_EQ(shListCount(ctx.binds), 2u);
    auto* first = static_cast<BoundParam*>(shListGetAt(ctx.binds, 0));
    auto* second = static_cast<BoundParam*>(shListGetAt(ctx.binds, 1));
    // The SET value comes before the key, in the order of the markers in the text. Question marks
    // are matched by position alone, so this order must hold.
    EXPECT_EQ(std::u16string(static_cast<char16_t*>(first->data)), u"Ann");
    EXPECT_EQ(*static_cast<int32_t*>(second->data), 1);
    FreeBindList(&ctx);
}

// A timestamp column takes part in the WHERE clause of the key branch in
// the form the database asks for; a table without keys writes no key term.
TEST_F(UpdateTest, TimestampCheckForms) {
    db = Connect(u"ts.db");
    Exec(db, u"CREATE TABLE s (k INTEGER, v TEXT, ts TEXT)");
    Exec(db, u"INSERT INTO s VALUES (1, 'a', '2024-01-01 00:00:00.000001')");
    const char16_t* source =
        u"release 10;\n"
        u"table(column=(type=long name=k dbname=\"s.k\" key=yes update=yes)\n"
        u" column=(type=char(5) name=v dbname=\"s.v\" update=yes)\n"
        u" column=(type=timestamp name=ts dbname=\"s.ts\")\n"
        u" retrieve=\"SELECT k, v, ts FROM s\" update=\"s\" updatewhere=1)\n";
    report = RetrievedReport(source, &host, db, 1);
    ASSERT_NE(report, nullptr);
    table = report->tableData;
    Set(1, 2, u"b");
    struct Form {
        int check;
        const char* sql;
    } forms[] = {
        {0, "UPDATE \"s\" SET \"v\" = 'b' WHERE \"k\" = 1  AND tsequal(\"ts\", '2024-01-01 00:00:00.000001') "},
        {1, "UPDATE \"s\" SET \"v\" = 'b' WHERE \"k\" = 1  AND \"ts\" = '2024-01-01 00:00:00.000001' "},
    };
    for (const Form& f : forms) {
        UpdateContext ctx;
        ctx.traits.timestampCheck = f.check;
        // Mode 1 would otherwise add a term for the old value of "v"; the expected texts have
        // none.
        ctx.whereMode = 1;  // a timestamp column takes the key branch in every mode
        InitUpdateContext(&ctx, report, db);
        ASSERT_EQ(PrepareUpdateContext(&ctx), 1);
        // Columns count from 1, so "ts" is the third.
        EXPECT_EQ(ctx.timestampColumn, 3);
        // Starts as true so that the check below proves the builder cleared it.
        bool reusable = true;
        ASSERT_EQ(BuildUpdateSql(&ctx, table->primaryBuffer->rows[0], &reusable), 1);
        EXPECT_EQ(text16::ToUtf8(ctx.statement), f.sql);
        EXPECT_FALSE(reusable);
    }
    // Without key columns the WHERE clause holds the timestamp check alone.
    table->keyCount = 0;
    UpdateContext ctx;
    InitUpdateContext(&ctx, report, db);
    ASSERT_EQ(PrepareUpdateContext(&ctx), 1);
    bool reusable = false;
    ASSERT_EQ(BuildDeleteSql(&ctx, table->primaryBuffer->rows[0], &reusable), 1);
    EXPECT_EQ(text16::ToUtf8(ctx.statement), "DELETE FROM \"s\" WHERE  AND \"ts\" = '2024-01-01 00:00:00.000001' ");
    EXPECT_EQ(ctx.whereTerms, 0);
}

// Names from the report are identifiers, never SQL: a quote in a table or
// column name is doubled inside the quoted identifier, and a value's quote
// is doubled inside its literal.
TEST_F(UpdateTest, NamesAndValuesCannotChangeTheStatement) {
    db = Connect(u"names.db");
    Exec(db, u"CREATE TABLE \"we\"\"ird\" (\"k\"\"ey\" INTEGER, v TEXT)");
    Exec(db, u"INSERT INTO \"we\"\"ird\" VALUES (1, 'a')");
    // In the report source ~" stands for a quote inside a string. The retrieve text is already SQL
    // and brings its own quoted, doubled name, while dbname and update hold the bare names, which
    // the builder has to quote.
    const char16_t* source =
        u"release 10;\n"
        u"table(column=(type=long name=k dbname=\"k~\"ey\" key=yes update=yes)\n"
        u" column=(type=char(40) name=v dbname=\"v\" update=yes)\n"
        u" retrieve=\"SELECT * FROM ~\"we~\"~\"ird~\"\" update=\"we~\"ird\" updatewhere=0)\n";
    report = RetrievedReport(source, &host, db, 1);
    ASSERT_NE(report, nullptr);
    table = report->tableData;
    Set(1, 2, u"x'; DROP TABLE t; --");
    UpdateContext ctx;
    InitUpdateContext(&ctx, report, db);
    ASSERT_EQ(PrepareUpdateContext(&ctx), 1);
    bool reusable = false;
    ASSERT_EQ(BuildUpdateSql(&ctx, table->primaryBuffer->rows[0], &reusable), 1) << Error(db);
    EXPECT_EQ(text16::ToUtf8(ctx.statement),
              "UPDATE \"we\"\"ird\" SET \"v\" = 'x''; DROP TABLE t; --' WHERE \"k\"\"ey\" = 1 ");
    // and the statement does what it says.
    Exec(db, ctx.statement.c_str());
    // Executing the text shows that SQLite reads the doubled quotes as intended and that the key
    // term finds the one row.
    EXPECT_EQ(shDbRowsAffected(db), 1);
}

// A binaryhex column's text goes out as the database's binary literal; a
// text that is no hexadecimal fails the statement instead of dropping the value.
TEST_F(UpdateTest, BinaryHexLiteral) {
    Open();
    // The flag is set on the name column after opening, so the same text column now goes out as a
    // binary literal.
    table->columns[2].flags |= colFlagBinaryHex;
    Set(1, 2, u"414243");
    UpdateContext ctx;
    InitUpdateContext(&ctx, report, db);
    ASSERT_EQ(PrepareUpdateContext(&ctx), 1);
    bool reusable = false;
    ASSERT_EQ(BuildUpdateSql(&ctx, table->primaryBuffer->rows[0], &reusable), 1);
    EXPECT_EQ(text16::ToUtf8(ctx.statement), "UPDATE \"t\" SET \"name\" = X'414243' WHERE \"id\" = 1 ");
    Set(1, 2, u"not hex");
    // 0 means failure, distinct from the 2 for nothing to write, so a caller cannot take the bad
    // value for an unchanged row.
    EXPECT_EQ(BuildUpdateSql(&ctx, table->primaryBuffer->rows[0], &reusable), 0);
}

}  // namespace
