// The crosstab calculation over rows retrieved from SQLite: result columns
// with their names and header texts, result rows in first-met order, cells
// (aggregates per cell, last row of a run without one), null keys, code-unit
// order of string keys, subtotal ends, the column limit and empty sources.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../data/retrieved_report.h"
#include "../platform/db/db_fixture.h"

#include "data/buffer.h"
#include "data/crosstab_retrieve.h"
#include "data/data_entries.h"
#include "data/db_context.h"
#include "definition/describe_entry.h"
#include "files/data_stream.h"
#include "files/storage_wrappers.h"
#include "platform/shr/files.h"
#include "definition/band_definition.h"
#include "objects/gob.h"
#include "styles/crosstab_base.h"
#include "data/items.h"
#include "data/notify.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "platform/shr/datetime.h"
#include "platform/shr/pool.h"
#include "styles/crosstab_calc.h"
#include "styles/crosstab_calculate.h"
#include "styles/crosstab_compute.h"
#include "platform/win/dialog.h"
#include "temp_folder.h"

namespace {

const char16_t* kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"s.id\")\n"
    u" column=(type=char(10) name=region dbname=\"s.region\")\n"
    u" column=(type=long name=year dbname=\"s.year\")\n"
    u" column=(type=char(10) name=product dbname=\"s.product\")\n"
    u" column=(type=number name=amount dbname=\"s.amount\")\n"
    u" column=(type=date name=day dbname=\"s.day\")\n"
    u" retrieve=\"SELECT id, region, year, product, amount, day FROM s ORDER BY id\")\n";

// The whole result as text: one line per result column (name, type,
// position, subtotal levels, header texts with joined texts), then one line
// per result row with every cell ("~" for a null cell).
struct Result {
    std::vector<std::string> columns;
    std::vector<std::string> rows;
};

std::string Text(const char16_t* t) {
    return t != nullptr ? text16::ToUtf8(t) : "(null)";
}

Result Describe(const CrosstabCalc* calc) {
    Result out;
    for (int c = 0; c < calc->columnCount; ++c) {
        const CrosstabColumn* col = calc->columns[c];
        std::string line = Text(col->name) + " t" + std::to_string(col->type) + " p" + std::to_string(col->position);
        if (col->subtotalLevels != 0) line += " s" + std::to_string(col->subtotalLevels);
        for (int k = 0; col->headers != nullptr && k < calc->columnKeyCount; ++k) {
            line += " [" + Text(col->headers[k].text);
            if (col->headers[k].joined != nullptr && col->headers[k].joined[0] != 0)
                line += "/" + Text(col->headers[k].joined);
            line += "]";
        }
        out.columns.push_back(line);
    }
    for (int32_t r = 0; r < calc->resultRowCount; ++r) {
        std::string line;
        for (int c = 0; c < calc->columnCount; ++c) {
            const void* cell = CrosstabCell(calc->columns[c], r);
            if (c > 0) line += "|";
            line += cell != nullptr ? Text(static_cast<const char16_t*>(cell)) : "~";
        }
        out.rows.push_back(line);
    }
    return out;
}

class CrosstabComputeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"crosstab.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE s (id INTEGER PRIMARY KEY, region TEXT, year INTEGER, product TEXT, amount REAL,"
                 u" day TEXT)");
    }
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        DbTest::TearDown();
    }
    void Load(const char16_t* inserts, int rows) {
        if (inserts != nullptr) Exec(db, inserts);
        report = RetrievedReport(kSource, &host, db, rows);
        ASSERT_NE(report, nullptr);
    }
    // Runs a calculation over every retrieved row; the calc stays for the
    // test to read (ended in End or by the fixture's report teardown).
    CrosstabCalc* Run(const char16_t* columns, const char16_t* rows, const char16_t* values,
                      uint16_t mode = crosstabModeCells) {
        calc = BeginCrosstabCalc(report, nullptr, mode, columns, rows, values);
        if (calc == nullptr) return nullptr;
        LXDataBuffer* buffer = report->tableData->primaryBuffer;
        std::vector<ItemSlot*> copy(buffer->rows, buffer->rows + buffer->rowCount);
        EXPECT_EQ(ComputeCrosstabCells(calc, copy.data(), int32_t(copy.size())), 0);
        return calc;
    }
    void End() {
        EndCrosstabCalc(calc);
        calc = nullptr;
    }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
    CrosstabCalc* calc = nullptr;
};

const char16_t* kSales =
    u"INSERT INTO s VALUES"
    u" (1, 'west', 2023, 'pens', 10, '2023-01-05'), (2, 'east', 2023, 'pens', 5, '2023-02-01'),"
    u" (3, 'west', 2024, 'ink', 7, '2024-03-01'), (4, 'west', 2023, 'ink', 1.5, '2023-07-01'),"
    u" (5, 'north', 2024, 'pens', 4, '2024-05-01'), (6, 'east', 2024, 'ink', 2, '2024-06-01'),"
    u" (7, 'east', 2023, 'ink', 3, '2023-08-01')";

TEST_F(CrosstabComputeTest, SumsPerRegionAndYearWithRowsInFirstMetOrder) {
    Load(kSales, 7);
    ASSERT_NE(Run(u"year", u"region", u"sum(amount for crosstab), count(id for crosstab)"), nullptr);
    Result r = Describe(calc);
    // north appears in 2024 only: its row comes after the 2023 rows and is
    // null in the 2023 columns.
    EXPECT_EQ(r.columns, (std::vector<std::string>{"row_column t1 p0", "2023 t2 p2 [2023]", "2023 t2 p3 [2023]",
                                                  "2024 t2 p2 [2024]", "2024 t2 p3 [2024]"}));
    EXPECT_EQ(r.rows, (std::vector<std::string>{"east|8|2|2|1", "west|11.5|2|7|1", "north|~|~|4|1"}));
    EXPECT_EQ(calc->columnGroupCount, 1 + 1);
    EXPECT_EQ(calc->aggregateValueCount, 2);
    EXPECT_EQ(calc->subtotalCount, 0);
    EXPECT_EQ(calc->overflow, 0);
    const char16_t* year2024[] = {u"2024"};
    EXPECT_EQ(FindCrosstabColumnGroup(calc, year2024, 1), 3);
    const char16_t* year2025[] = {u"2025"};
    EXPECT_EQ(FindCrosstabColumnGroup(calc, year2025, 1), -1);
    End();
    // The report's rows keep their order and its object aggregates are
    // its own again.
    EXPECT_EQ(ColumnOneIds(report, bufferPrimary), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(report->objectAggregates, nullptr);
}

TEST_F(CrosstabComputeTest, ValueWithoutAggregateTakesTheLastRowOfItsRun) {
    Load(kSales, 7);
    // Within a cell the rows keep their retrieved order: the last one wins.
    ASSERT_NE(Run(u"year", u"region", u"product"), nullptr);
    EXPECT_EQ(Describe(calc).rows, (std::vector<std::string>{"east|ink|ink", "west|ink|ink", "north|~|pens"}));
}

TEST_F(CrosstabComputeTest, NullKeysGroupFirstAndStringsCompareByCodeUnit) {
    Load(u"INSERT INTO s VALUES (1, 'a', 1, 'x', 1, NULL), (2, 'A', 1, 'x', 2, NULL), (3, NULL, 1, 'x', 4, NULL),"
         u" (4, 'a', NULL, 'x', 8, NULL), (5, 'b', 2, 'x', 16, NULL), (6, NULL, NULL, 'x', 32, NULL)",
         6);
    ASSERT_NE(Run(u"year", u"region", u"sum(amount for crosstab)"), nullptr);
    Result r = Describe(calc);
    EXPECT_EQ(r.columns, (std::vector<std::string>{"row_column t1 p0", " t2 p2 []", "1 t2 p2 [1]", "2 t2 p2 [2]"}));
    // Null region first, then "A" before "a" (code units), each its own row.
    EXPECT_EQ(r.rows, (std::vector<std::string>{"|32|4|~", "a|8|1|~", "A|~|2|~", "b|~|~|16"}));
}

TEST_F(CrosstabComputeTest, ThreeColumnKeysJoinHeadersAndMarkSubtotalEnds) {
    Load(kSales, 7);
    ASSERT_NE(Run(u"year, region, product", u"id", u"sum(amount for crosstab)"), nullptr);
    Result r = Describe(calc);
    EXPECT_EQ(r.columns[0], "row_column t2 p0");
    ASSERT_EQ(r.columns.size(), 8u);
    EXPECT_EQ(r.columns[1], "ink t2 p2 [2023/2023] [east/2023east] [ink/2023eastink]");
    EXPECT_EQ(r.columns[2], "pens t2 p2 s1 [2023/2023] [east/2023east] [pens/2023eastpens]");
    EXPECT_EQ(r.columns[4], "pens t2 p2 s2 [2023/2023] [west/2023west] [pens/2023westpens]");
    EXPECT_EQ(r.columns[5], "ink t2 p2 s1 [2024/2024] [east/2024east] [ink/2024eastink]");
    EXPECT_EQ(r.columns[6], "pens t2 p2 s1 [2024/2024] [north/2024north] [pens/2024northpens]");
    EXPECT_EQ(r.columns[7], "ink t2 p2 s2 [2024/2024] [west/2024west] [ink/2024westink]");
    EXPECT_EQ(calc->subtotalCount, 1 + 2 + 1 + 1 + 2);
    EXPECT_EQ(r.rows.size(), 7u);
    const char16_t* keys[] = {u"2024", u"north", u"pens"};
    EXPECT_EQ(FindCrosstabColumnGroup(calc, keys, 3), 6);
}

TEST_F(CrosstabComputeTest, JoinedKeysDoNotCollide) {
    // ("ab", "c") and ("a", "bc") are two column groups and two result rows.
    Load(u"INSERT INTO s VALUES (1, 'ab', 1, 'c', 1, NULL), (2, 'a', 1, 'bc', 2, NULL)", 2);
    ASSERT_NE(Run(u"region, product", u"region, product", u"sum(amount for crosstab)"), nullptr);
    Result r = Describe(calc);
    EXPECT_EQ(r.columns.size(), 2u + 2u);
    EXPECT_EQ(r.rows, (std::vector<std::string>{"a|bc|2|~", "ab|c|~|1"}));
    const char16_t* first[] = {u"a", u"bc"};
    const char16_t* second[] = {u"ab", u"c"};
    EXPECT_EQ(FindCrosstabColumnGroup(calc, first, 2), 2);
    EXPECT_EQ(FindCrosstabColumnGroup(calc, second, 2), 3);
}

TEST_F(CrosstabComputeTest, GroupingStopsBeforeTheColumnLimit) {
    std::u16string insert = u"INSERT INTO s VALUES ";
    for (int i = 1; i <= 400; ++i) {
        if (i > 1) insert += u", ";
        std::string v = "(" + std::to_string(i) + ", 'r" + std::to_string(i % 3) + "', " + std::to_string(i) +
                        ", 'x', " + std::to_string(i) + ", NULL)";
        insert += std::u16string(v.begin(), v.end());
    }
    Load(insert.c_str(), 400);
    // One row key and two values: groups of two columns while one more
    // group still fits in 300 columns (1 + 2 x 149 = 299).
    ASSERT_NE(Run(u"year", u"region", u"sum(amount for crosstab), min(id for crosstab)"), nullptr);
    EXPECT_EQ(calc->overflow, 1);
    EXPECT_EQ(calc->columnCount, 299);
    EXPECT_EQ(calc->columnGroupCount, 149);
    // Rows of the groups left out make no result rows.
    EXPECT_EQ(calc->resultRowCount, 3);
}

TEST_F(CrosstabComputeTest, EmptySourceMakesNoColumnsOrRows) {
    Load(nullptr, 0);
    ASSERT_NE(Run(u"year", u"region", u"sum(amount for crosstab)"), nullptr);
    EXPECT_EQ(calc->columnCount, 1);
    EXPECT_EQ(calc->resultRowCount, 0);
    EXPECT_EQ(calc->overflow, 0);
}

TEST_F(CrosstabComputeTest, ListsThatAreMissingOrEmptyOrDoNotCompileAreRefused) {
    Load(kSales, 7);
    struct Case {
        const char16_t* columns;
        const char16_t* rows;
        const char16_t* values;
    };
    const Case cases[] = {
        {nullptr, u"region", u"amount"}, {u"year", nullptr, u"amount"}, {u"year", u"region", nullptr},
        {u"", u"region", u"amount"},     {u"year", u"nosuch(", u"amount"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BeginCrosstabCalc(report, nullptr, crosstabModeCells, c.columns, c.rows, c.values), nullptr)
            << Text(c.columns) << " " << Text(c.rows);
        EXPECT_EQ(report->objectAggregates, nullptr);
    }
}

TEST_F(CrosstabComputeTest, ColumnsOnlyModeMakesNoRows) {
    Load(kSales, 7);
    ASSERT_NE(Run(u"year", u"region", u"sum(amount for crosstab)", crosstabModeColumns), nullptr);
    // No row-key columns and no cells; the value columns still come from
    // the data's distinct years only when the data-values flag asks, here
    // they carry the keys' "@" texts.
    Result r = Describe(calc);
    EXPECT_EQ(r.columns, (std::vector<std::string>{"(null) t2 p2 [@year]", "(null) t2 p2 [@year]"}));
    EXPECT_EQ(calc->resultRowCount, 0);
}

TEST_F(CrosstabComputeTest, CrosstabReportsKeepTypedCells) {
    Load(kSales, 7);
    report->presentationStyle = lxStyleCrosstab;
    ASSERT_NE(Run(u"year", u"region", u"sum(amount for crosstab), max(day for crosstab), product, year, day"), nullptr);
    report->presentationStyle = 0;
    // east, 2023: sum 8, latest day 2023-08-01, product of the last row.
    ASSERT_EQ(calc->columnCount, 1 + 2 * 5);
    EXPECT_EQ(calc->columns[1]->type, 2);
    EXPECT_EQ(*static_cast<const double*>(CrosstabCell(calc->columns[1], 0)), 8.0);
    EXPECT_EQ(calc->columns[2]->type, 3);
    auto* day = static_cast<const shDateTime*>(CrosstabCell(calc->columns[2], 0));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->year + 1900, 2023);
    EXPECT_EQ(day->month + 1, 8);
    EXPECT_EQ(text16::ToUtf8(static_cast<const char16_t*>(CrosstabCell(calc->columns[3], 0))), "ink");
    EXPECT_EQ(*static_cast<const double*>(CrosstabCell(calc->columns[4], 0)), 2023.0);
    // A bare date column is a date column of the result.
    EXPECT_EQ(calc->columns[5]->type, 4);
    auto* last = static_cast<const shDateTime*>(CrosstabCell(calc->columns[5], 0));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->month + 1, 8);
    // north has no 2023 rows: null cells in every 2023 column.
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(CrosstabCell(calc->columns[c], 2), nullptr) << c;
    EXPECT_EQ(text16::ToUtf8(static_cast<const char16_t*>(CrosstabCell(calc->columns[0], 2))), "north");
}

// A static crosstab report over the same source: row key region, one
// number column per year its header data names.
std::u16string CrosstabSource(const std::u16string& tableColumns, const std::u16string& crosstabData,
                              const std::u16string& extra = u"") {
    return u"release 10;\nlorvantine(units=1 processing=4" + extra + u")\nheader(height=20)\ndetail(height=20)\n"
           u"table(column=(type=char(10) name=region dbname=\"region\")\n" +
           tableColumns + crosstabData + u")\ncrosstab(band=foreground columns=\"year\" rows=\"region\" "
           u"values=\"sum(amount for crosstab)\")\n";
}

class CrosstabCalculateTest : public CrosstabComputeTest {
protected:
    void TearDown() override {
        if (crosstab != nullptr) lxDestroyInstance(crosstab);
        CrosstabComputeTest::TearDown();
    }
    // Compiles the crosstab report and calculates it from the source
    // report's rows (its table lent for the calculation).
    CrosstabOutcome Calculate(const std::u16string& source) {
        char16_t error[256] = {};
        crosstab = lxCompile(source.c_str(), error, &prompting, 0);
        if (crosstab == nullptr) {
            ADD_FAILURE() << text16::ToUtf8(error);
            return crosstabNothing;
        }
        EXPECT_NE(RunWindowlessSetup(crosstab), 0);
        // As a report with a window: prompts follow the host.
        crosstab->SetFlag3(lxFlag3NoUserPrompts, prompting.noUserPrompts != 0);
        TableData* own = crosstab->tableData;
        crosstab->tableData = report->tableData;
        lvResetUi();
        CrosstabOutcome outcome = CalculateCrosstab(crosstab, own);
        EXPECT_EQ(crosstab->tableData, own);
        return outcome;
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        TableData* table = crosstab->tableData;
        for (int32_t row = 1; row <= GetRowCount(table, bufferPrimary); ++row) {
            std::string line;
            for (int column = 1; column < table->slotCount; ++column) {
                char16_t* text = nullptr;
                int32_t length = 0;
                int r = GetItemString(crosstab, bufferPrimary, row, column, &text, 0, 0, &length, crosstab->pool,
                                      nullptr);
                if (column > 1) line += "|";
                line += r == 0 && text != nullptr ? text16::ToUtf8(text) : "~";
                if (text != nullptr) shPoolFree(crosstab->pool, text);
            }
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> Warnings() {
        std::vector<std::string> out;
        for (const lvUiEvent& e : lvUiEvents()) {
            if (e.kind == lvUiEvent::MessageBoxShown) out.push_back(text16::ToUtf8(e.text));
        }
        return out;
    }

    LXHostContext prompting{0};
    LXInstance* crosstab = nullptr;
};

const char16_t* kYearColumns = u" column=(type=number name=y2023 dbname=\"y2023\")\n column=(type=number name=y2024 dbname=\"y2024\")\n";

TEST_F(CrosstabCalculateTest, StaticCrosstabFillsItsColumnsByHeaderText) {
    Load(kSales, 7);
    ASSERT_EQ(Calculate(CrosstabSource(kYearColumns, u" crosstabdata=\"2023~t2024\"")), crosstabDone);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"east|8|2", "west|11.5|7", "north|~|4"}));
    EXPECT_TRUE(Warnings().empty());
    // Value columns know their value; the row key column does not.
    EXPECT_EQ(crosstab->root->IsColumnOfGroup(2, 1), 1);
    EXPECT_EQ(crosstab->root->IsColumnOfGroup(1, 1), 0);
    EXPECT_EQ(crosstab->root->MatchesColumnHeader(3, 1, 1, reinterpret_cast<intptr_t>(u"2024")), 1);
    EXPECT_EQ(crosstab->root->MatchesColumnHeader(3, 1, 1, reinterpret_cast<intptr_t>(u"2023")), 0);
    // Calculating again replaces the rows.
    TableData* own = crosstab->tableData;
    crosstab->tableData = report->tableData;
    EXPECT_EQ(CalculateCrosstab(crosstab, own), crosstabDone);
    EXPECT_EQ(Rows().size(), 3u);
}

// The crosstab functions of a computed field read the value columns of the
// calculated crosstab: by value group, and by value group and header text.
TEST_F(CrosstabCalculateTest, CrosstabFunctionsReadTheCalculatedValueColumns) {
    Load(kSales, 7);
    ASSERT_EQ(Calculate(CrosstabSource(kYearColumns, u" crosstabdata=\"2023~t2024\"")), crosstabDone);
    auto value = [&](const char16_t* text, int32_t row) {
        AttrExpr* holder = CompileReportExpression(crosstab, text, opHolderNumber);
        EXPECT_NE(holder, nullptr) << text16::ToUtf8(text);
        if (holder == nullptr) return -1.0;
        double v = EvalExprDouble(holder->tree != nullptr ? holder->tree : holder,
                                  EvalContext{crosstab, crosstab->tableData, row});
        FreeExprTree(crosstab, holder);
        return v;
    };
    // Rows: east 8 | 2, west 11.5 | 7, north null | 4.
    EXPECT_EQ(value(u"crosstabsum(1)", 0), 10);
    EXPECT_EQ(value(u"crosstabsum(1)", 1), 18.5);
    EXPECT_EQ(value(u"crosstabcount(1)", 2), 1);
    EXPECT_EQ(value(u"crosstabmax(1)", 1), 11.5);
    EXPECT_EQ(value(u"crosstabsum(1, 1, '2024')", 1), 7);
    EXPECT_EQ(value(u"crosstabsum(1, 1, '2022')", 1), 0);
    EXPECT_EQ(value(u"crosstabcount(2)", 0), 0);  // no second value
}

TEST_F(CrosstabCalculateTest, HeaderTextsChooseTheGroupAndUnknownOnesStayNull) {
    Load(kSales, 7);
    // Columns in another order than the data's, and a year without rows.
    ASSERT_EQ(Calculate(CrosstabSource(kYearColumns + std::u16string(u" column=(type=number name=y2022 dbname=\"y2022\")\n"),
                                       u" crosstabdata=\"2024~t2023~t2022\"")),
              crosstabDone);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"east|2|8|~", "west|7|11.5|~", "north|4|~|~"}));
}

TEST_F(CrosstabCalculateTest, DefinitionsThatDoNotFitTheDataAskForARefresh) {
    Load(kSales, 7);
    struct Case {
        const char16_t* columns;
        const char16_t* data;
        const char16_t* extra;
    };
    const Case cases[] = {
        // A value column of another type than the value's.
        {u" column=(type=char(10) name=y2023 dbname=\"y2023\")\n", u" crosstabdata=\"2023\"", u""},
        // No header data.
        {kYearColumns, u"", u""},
        // Header data whose spans do not cover the value columns.
        {kYearColumns, u" crosstabdata=\"2023~t2024\" crosstabdata(1)=\"x 5\"", u""},
    };
    // The calculation shows nothing itself: the retrieve (or Modify) that
    // asked for it says why, also when the report shows no prompts.
    for (int prompts : {0, 1}) {
        prompting.noUserPrompts = prompts;
        for (const Case& c : cases) {
            if (crosstab != nullptr) lxDestroyInstance(crosstab);
            crosstab = nullptr;
            EXPECT_EQ(Calculate(CrosstabSource(c.columns, c.data, c.extra)), crosstabRefresh)
                << text16::ToUtf8(c.data);
            EXPECT_EQ(text16::ToUtf8(TakeCrosstabFailure(crosstab)), "Please refresh your crosstab definition.");
            EXPECT_TRUE(Warnings().empty());
            EXPECT_EQ(GetRowCount(crosstab->tableData, bufferPrimary), 0);
        }
    }
    // Lists that name no column of the source say which list and why.
    lxDestroyInstance(crosstab);
    crosstab = nullptr;
    std::u16string wrongKey = CrosstabSource(kYearColumns, u" crosstabdata=\"2023~t2024\"");
    wrongKey.replace(wrongKey.find(u"rows=\"region\""), 14, u"rows=\"regio\"");
    EXPECT_EQ(Calculate(wrongKey), crosstabRefresh);
    std::string why = text16::ToUtf8(TakeCrosstabFailure(crosstab));
    EXPECT_NE(why.find("The crosstab's rows list 'regio' does not fit the select's columns ("), std::string::npos)
        << why;
    EXPECT_NE(why.find("region"), std::string::npos) << why;
}

TEST_F(CrosstabCalculateTest, NoSourceRowsLeaveTheCrosstabAlone) {
    Load(nullptr, 0);
    EXPECT_EQ(Calculate(CrosstabSource(kYearColumns, u" crosstabdata=\"2023~t2024\"")), crosstabNothing);
    EXPECT_TRUE(Warnings().empty());
}

// The root's Regenerate and BuildFromBuffer make the crosstab's rows again
// from the source rows of its last retrieve, and so does a new select
// meeting a kept base record.
TEST_F(CrosstabCalculateTest, RegenerateRebuildsTheRowsFromTheKeptSourceRows) {
    Exec(db, kSales);
    std::u16string source = CrosstabSource(
        kYearColumns, u" crosstabdata=\"2023~t2024\" retrieve=\"SELECT region, year, amount FROM s ORDER BY id\"");
    char16_t error[256] = {};
    crosstab = lxCompile(source.c_str(), error, &prompting, 0);
    ASSERT_NE(crosstab, nullptr) << text16::ToUtf8(error);
    ASSERT_NE(RunWindowlessSetup(crosstab), 0);
    SetTransObject(crosstab, db);
    ASSERT_GE(RetrieveEntry(crosstab, 0, nullptr), 0);
    const std::vector<std::string> want = {"east|8|2", "west|11.5|7", "north|~|4"};
    ASSERT_EQ(Rows(), want);

    // Made again over rows it still shows: the same rows, once each.
    crosstab->root->Regenerate();
    EXPECT_EQ(Rows(), want);
    auto emptied = [&] {
        ASSERT_EQ(RowsDiscardEntry(crosstab, 1, GetRowCount(crosstab->tableData, bufferPrimary), bufferPrimary), 0);
        ASSERT_TRUE(Rows().empty());
    };
    emptied();
    crosstab->root->Regenerate();
    EXPECT_EQ(Rows(), want);
    emptied();
    crosstab->root->BuildFromBuffer();
    EXPECT_EQ(Rows(), want);

    // A new select with a base record kept: the record goes, the rows come
    // back from the source rows.
    emptied();
    // The base table (made current for the regeneration) holds no rows.
    TableData* own = crosstab->tableData;
    auto* base = static_cast<TableData*>(shPoolAllocZero(crosstab->pool, sizeof(TableData)));
    ASSERT_TRUE(KeepCrosstabBase(crosstab, base, nullptr));
    char16_t* failed = ModifyInstance(crosstab, u"lorvantine.table.select='SELECT region, year, amount FROM s'");
    EXPECT_EQ(failed, nullptr) << (failed != nullptr ? text16::ToUtf8(failed) : "");
    EXPECT_EQ(crosstab->crosstabBase, nullptr);
    EXPECT_EQ(crosstab->tableData, own);
    EXPECT_EQ(Rows(), want);
    shPoolFree(crosstab->pool, base);
    EXPECT_TRUE(Warnings().empty());
}

// The root's other crosstab slots: the text expansion of a value
// expression, the count of the source select's columns as the database
// describes them, the expressions of one column object given to another
// (each naming the other's column), and the source rows kept in a named
// stream of a file.
TEST_F(CrosstabCalculateTest, TheRootsCrosstabSlotsExpandDescribeCopyAndKeep) {
    Exec(db, kSales);
    std::u16string source =
        CrosstabSource(kYearColumns,
                       u" crosstabdata=\"2023~t2024\" retrieve=\"SELECT region, year, amount FROM s ORDER BY id\"") +
        u"column(band=detail id=2 x=\"100\" y=\"2\" width=\"60\" height=\"16\" name=y2023 "
        u"color=\"0~tif(y2023 > 5, 255, 0)\")\n"
        u"column(band=detail id=3 x=\"170\" y=\"2\" width=\"60\" height=\"16\" name=y2024)\n";
    char16_t error[256] = {};
    crosstab = lxCompile(source.c_str(), error, &prompting, 0);
    ASSERT_NE(crosstab, nullptr) << text16::ToUtf8(error);
    ASSERT_NE(RunWindowlessSetup(crosstab), 0);
    auto DescribeText = [&](const char16_t* request) {
        char16_t* text = DescribeInstance(crosstab, request);
        std::string out = text != nullptr ? text16::ToUtf8(text) : "<null>";
        if (text != nullptr) shPoolFree(crosstab->pool, text);
        return out;
    };
    LXLorvantine* root = crosstab->root;
    EXPECT_EQ(root->GetSourceColumns(), 0);  // no transaction yet
    SetTransObject(crosstab, db);
    ASSERT_GE(RetrieveEntry(crosstab, 0, nullptr), 0);
    EXPECT_EQ(root->GetSourceColumns(), 3);

    struct Case {
        const char16_t* text;
        int expanded;
        const char16_t* after;
    } cases[] = {
        {u"sum(@amount for crosstab) + @x", 1, u"sum(y2023 for crosstab) + y2023"},
        {u"sum(amount for crosstab)", 0, u"sum(amount for crosstab)"},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        EXPECT_EQ(root->ExpandValueExpr(reinterpret_cast<intptr_t>(u"y2023"), reinterpret_cast<intptr_t>(&text)),
                  c.expanded);
        EXPECT_EQ(text16::ToUtf8(text), text16::ToUtf8(c.after));
    }

    // The column object of 2024 gets the colour of 2023's, naming its own
    // column.
    auto object = [&](const char* name) -> GobDefinition* {
        for (GobDefinition* g = crosstab->detailBand->firstGob; g != nullptr; g = g->next)
            if (g->name != nullptr && text16::ToUtf8(g->name) == name) return g;
        return nullptr;
    };
    GobDefinition* from = object("y2023");
    GobDefinition* to = object("y2024");
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    root->ModifyCrosstabGob(reinterpret_cast<intptr_t>(to), reinterpret_cast<intptr_t>(from),
                            reinterpret_cast<intptr_t>(from));
    EXPECT_EQ(DescribeText(u"y2024.color"), "\"0\tif(y2024 > 5, 255, 0)\"");
    EXPECT_EQ(DescribeText(u"y2023.color"), "\"0\tif(y2023 > 5, 255, 0)\"");

    // The seven source rows, not the three made of them, go into the
    // stream of the file: each region as often as the sales name it.
    std::u16string dir = shTempDirCreate(u"lvcrosstabrows");
    ASSERT_FALSE(dir.empty());
    std::u16string file = dir + u"/rows.stg";
    LXStorage* storage = nullptr;
    ASSERT_GE(CreateWinStorageFile(file.c_str(), stgmCreate | stgmReadWrite | stgmShareExclusive, 0, &storage), 0);
    storage->Release();
    root->SaveAsData(reinterpret_cast<intptr_t>(file.c_str()), reinterpret_cast<intptr_t>(u"data"));
    EXPECT_EQ(Rows().size(), 3u);
    std::ifstream in(text16::ToUtf8(file), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto times = [&](const std::string& text) {
        std::string wide;
        for (char c : text) wide += std::string{c, '\0'};
        size_t n = 0;
        for (size_t at = bytes.find(wide); at != std::string::npos; at = bytes.find(wide, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(times("west"), 3u);
    EXPECT_EQ(times("east"), 3u);
    EXPECT_EQ(times("north"), 1u);
    RemoveTempFolder(dir);
}

// A saved crosstab keeps the rows it is made from and is made again from
// them when loaded (the source rows come back as its kept rows); a file
// written before it kept them holds its own rows, which load as they were.
TEST_F(CrosstabCalculateTest, SavedRowsAreTheSourceRowsAndOlderFilesLoadTheirOwn) {
    Exec(db, kSales);
    const std::u16string source = CrosstabSource(
        kYearColumns, u" crosstabdata=\"2023~t2024\" retrieve=\"SELECT region, year, amount FROM s ORDER BY id\"");
    const std::vector<std::string> want = {"east|8|2", "west|11.5|7", "north|~|4"};
    std::u16string dir = shTempDirCreate(u"lvcrosstabsave");
    ASSERT_FALSE(dir.empty());
    auto compile = [&] {
        char16_t error[256] = {};
        LXInstance* made = lxCompile(source.c_str(), error, &prompting, 0);
        EXPECT_NE(made, nullptr) << text16::ToUtf8(error);
        if (made != nullptr) {
            EXPECT_NE(RunWindowlessSetup(made), 0);
        }
        return made;
    };
    struct Case {
        bool older;  // written as before: the crosstab's own rows
        bool rowStates;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.older ? "older" : "source") + (c.rowStates ? " with row states" : ""));
        crosstab = compile();
        ASSERT_NE(crosstab, nullptr);
        SetTransObject(crosstab, db);
        ASSERT_GE(RetrieveEntry(crosstab, 0, nullptr), 0);
        ASSERT_EQ(Rows(), want);
        if (c.older) ReleaseCrosstabSnapshot(crosstab);
        std::u16string file = dir + u"/saved.qmr";
        LXStorage* root = nullptr;
        ASSERT_GE(CreateWinStorageFile(file.c_str(), stgmCreate | stgmReadWrite | stgmShareExclusive, 0, &root), 0);
        ASSERT_EQ(WriteAllData(root, crosstab, c.rowStates), 0);
        lxDestroyInstance(crosstab);
        // Loaded into the same report, never retrieved.
        crosstab = compile();
        ASSERT_NE(crosstab, nullptr);
        ASSERT_EQ(LoadData(root, crosstab, c.rowStates, false), 0);
        root->Release();
        EXPECT_EQ(Rows(), want);
        TableData* kept = CrosstabSnapshot(crosstab);
        if (c.older) {
            EXPECT_EQ(kept, nullptr);
        } else {
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(GetRowCount(kept, bufferPrimary), 7);
            EXPECT_EQ(kept->slotCount, 4);
            // Made again from them: the same rows.
            EXPECT_TRUE(RecalculateCrosstabFromSnapshot(crosstab));
            EXPECT_EQ(Rows(), want);
        }
        lxDestroyInstance(crosstab);
        crosstab = nullptr;
    }
    EXPECT_TRUE(Warnings().empty());
    RemoveTempFolder(dir);
}

std::vector<std::string>* gStatusTexts = nullptr;

LRESULT StatusCallback(HWND, UINT, WPARAM wParam, LPARAM, LXHostContext*) {
    // Only the crosstab's own report raises events here.
    if ((wParam >> 16) == evStatusText && gStatusTexts != nullptr) {
        extern LXInstance* gStatusReport;
        gStatusTexts->push_back(text16::ToUtf8(reinterpret_cast<const char16_t*>(gStatusReport->eventArgs.words[0])));
    }
    return 0;
}
LXInstance* gStatusReport = nullptr;

TEST_F(CrosstabCalculateTest, StatusTextsReachTheHostOnlyWhenAsked) {
    Load(kSales, 7);
    std::vector<std::string> texts;
    gStatusTexts = &texts;
    for (uint32_t mask : {0u, 0x2000u}) {
        if (crosstab != nullptr) lxDestroyInstance(crosstab);
        char16_t error[256] = {};
        crosstab = lxCompile(CrosstabSource(kYearColumns, u" crosstabdata=\"2023~t2024\"").c_str(), error, &host, 0);
        ASSERT_NE(crosstab, nullptr);
        ASSERT_NE(RunWindowlessSetup(crosstab), 0);
        gStatusReport = crosstab;
        crosstab->notifyCallback = StatusCallback;
        SetEventMasks(crosstab, mask, 0);
        TableData* own = crosstab->tableData;
        crosstab->tableData = report->tableData;
        EXPECT_EQ(CalculateCrosstab(crosstab, own), crosstabDone);
    }
    gStatusTexts = nullptr;
    EXPECT_EQ(texts, (std::vector<std::string>{"Calculating crosstab columns.", "Calculating crosstab rows.",
                                               "Populating crosstab."}));
}

TEST(CrosstabValueExpr, AtReferencesTakeTheName) {
    EXPECT_EQ(ExpandCrosstabValueExpr(u"amount", u"sum(@col for crosstab)"), u"sum(amount for crosstab)");
    EXPECT_EQ(ExpandCrosstabValueExpr(u"amount", u"sum(@col)"), u"sum(amount");
    EXPECT_EQ(ExpandCrosstabValueExpr(u"amount", u"sum( @col for crosstab)"), u"sum( amount for crosstab)");
    EXPECT_EQ(ExpandCrosstabValueExpr(u"x", u"no reference"), u"no reference");
}

}  // namespace
