// A crosstab definition turned into a crosstab report and that report's
// retrieve: the columns, sort, sparse and header data of the generated
// report, header texts over the value groups, header data from the
// database read back unchanged (quotes and tildes), the report's source
// read back with its header data, the cells calculated from the fetched
// rows, the too-many-columns warning of a static crosstab, and the source
// columns the database describes for the report's select.
#include <algorithm>
#include <string>
#include <vector>

#include "../data/retrieved_report.h"
#include "../platform/db/db_fixture.h"
#include "definition/request_text.h"

#include "control/edit_windows.h"
#include "data/buffer.h"
#include "data/items.h"
#include "data/retrieve.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "objects/column.h"
#include "objects/crosstab.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"
#include "data/result_table.h"
#include "styles/crosstab_generate.h"
#include "styles/crosstab_lists.h"
#include "styles/crosstab_source.h"

namespace {

const char16_t* kSource =
    u"release 10;\n"
    u"lorvantine(units=1 processing=0)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"s.id\")\n"
    u" column=(type=char(20) name=region dbname=\"s.region\")\n"
    u" column=(type=char(10) name=quarter dbname=\"s.quarter\")\n"
    u" column=(type=char(10) name=product dbname=\"s.product\")\n"
    u" column=(type=number name=amount dbname=\"s.amount\")\n"
    u" retrieve=\"SELECT id, region, quarter, product, amount FROM s ORDER BY id\")\n";

const char16_t* kSales =
    u"INSERT INTO s VALUES (1, 'west', 'Q1', 'pens', 10), (2, 'east', 'Q1', 'ink', 5), (3, 'west', 'Q2', 'ink', 7),"
    u" (4, 'west', 'Q1', 'ink', 1.5), (5, 'north', 'Q2', 'pens', 4), (6, 'east', 'Q2', 'pens', 2)";

std::u16string Crosstab(const char16_t* columns, const char16_t* rows, const char16_t* values) {
    return std::u16string(u"crosstab(band=foreground columns=\"") + columns + u"\" rows=\"" + rows +
           u"\" values=\"" + values + u"\")\n";
}

class CrosstabGenerateTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"crosstab.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE s (id INTEGER PRIMARY KEY, region TEXT, quarter TEXT, product TEXT, amount REAL)");
    }
    void TearDown() override {
        for (LXInstance* r : reports) lxDestroyInstance(r);
        DbTest::TearDown();
    }
    LXInstance* Keep(LXInstance* r) {
        if (r != nullptr) reports.push_back(r);
        return r;
    }
    // The source report with its crosstab definition, retrieved.
    LXInstance* Source(const std::u16string& crosstab, int rows) {
        return Keep(RetrievedReport((kSource + crosstab).c_str(), &host, db, rows));
    }
    // The sales rows and the quarter-by-region crosstab made from them
    // (its definition report, not retrieved); null when it cannot be made.
    LXInstance* QuarterByRegion() {
        Exec(db, kSales);
        LXInstance* source = Source(Crosstab(u"quarter", u"region", u"sum(amount for crosstab)"), 6);
        return source != nullptr ? Keep(CrossTabDef(source, nullptr)) : nullptr;
    }
    // That crosstab compiled from its syntax and retrieved (three regions).
    LXInstance* RetrievedQuarterByRegion() {
        LXInstance* report = QuarterByRegion();
        return report != nullptr ? Keep(RetrievedReport(text16::FromUtf8(Syntax(report)).c_str(), &host, db, 3))
                                 : nullptr;
    }
    // How many objects the report lists (unnamed ones get new names each
    // time they are listed: the count tells).
    static long ObjectCount(LXInstance* r) {
        std::string objects = Describe(r, u"lorvantine.objects");
        return long(std::count(objects.begin(), objects.end(), '\t'));
    }
    // A report compiled from text and retrieved: its rows as text.
    std::vector<std::string> Run(const std::u16string& text, int expectRows) {
        LXInstance* r = Keep(RetrievedReport(text.c_str(), &host, db, expectRows));
        return r != nullptr ? Rows(r) : std::vector<std::string>{};
    }
    static std::vector<std::string> Rows(LXInstance* r) {
        std::vector<std::string> out;
        TableData* table = r->tableData;
        for (int32_t row = 1; row <= GetRowCount(table, bufferPrimary); ++row) {
            std::string line;
            for (int column = 1; column < table->slotCount; ++column) {
                char16_t* text = nullptr;
                int32_t length = 0;
                int rc = GetItemString(r, bufferPrimary, row, column, &text, 0, 0, &length, r->pool, nullptr);
                if (column > 1) line += "|";
                line += rc == 0 && text != nullptr ? text16::ToUtf8(text) : "~";
                if (text != nullptr) shPoolFree(r->pool, text);
            }
            out.push_back(line);
        }
        return out;
    }
    // The table's crosstab header data at a level ("<none>" without).
    static std::string HeaderData(LXInstance* r, int level) {
        const TableData* t = r->tableData;
        if (t->crosstabData == nullptr || level >= t->crosstabDataCount || t->crosstabData[level] == nullptr)
            return "<none>";
        return text16::ToUtf8(t->crosstabData[level]);
    }
    static std::string Syntax(LXInstance* r) { return Describe(r, u"lorvantine.syntax"); }
    // The column objects the report's editors keep slots for that are no
    // longer in its detail band.
    static int EditorsOfGoneColumns(LXInstance* r) {
        const EditManager* editors = EditManagerOf(r);
        int gone = 0;
        for (const auto& entry : editors != nullptr ? editors->slotOfColumn : decltype(editors->slotOfColumn){}) {
            bool live = false;
            for (GobDefinition* o = r->detailBand->firstGob; o != nullptr; o = o->next) live |= o == entry.first;
            gone += live ? 0 : 1;
        }
        return gone;
    }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    std::vector<LXInstance*> reports;
};

TEST_F(CrosstabGenerateTest, StaticCrosstabReportRetrievesItsCellsFromTheSelect) {
    Exec(db, kSales);
    LXInstance* source = Source(Crosstab(u"quarter", u"region", u"sum(amount for crosstab)"), 6);
    ASSERT_NE(source, nullptr);
    std::u16string why;
    LXInstance* report = Keep(CrossTabDef(source, &why));
    ASSERT_NE(report, nullptr) << text16::ToUtf8(why);
    EXPECT_EQ(report->presentationStyle, lxStyleCrosstab);
    // Row key, one value column per quarter; the grand total is computed.
    EXPECT_EQ(Describe(report, u"#1.name"), "region");
    EXPECT_EQ(Describe(report, u"#2.name"), "amount");
    EXPECT_EQ(Describe(report, u"#3.name"), "amount_1");
    EXPECT_EQ(Describe(report, u"grand_sum_amount.expression"), "crosstabsum(1)");
    EXPECT_EQ(HeaderData(report, 0), "Q1\tQ2");
    EXPECT_EQ(Describe(report, u"lorvantine.table.sort"), "region A");
    // The value heading over the row key, the key's label over the values,
    // the quarters as the value columns' headings.
    std::string syntax = Syntax(report);
    EXPECT_NE(syntax.find("text=\"Sum Of Amount\""), std::string::npos) << syntax;
    EXPECT_NE(syntax.find("text=\"Quarter\""), std::string::npos);
    EXPECT_NE(syntax.find("text=\"Q2\""), std::string::npos);

    // Read back from its source, the report keeps its header data and
    // calculates its rows from the select (new rows, a new region).
    Exec(db, u"INSERT INTO s VALUES (7, 'south', 'Q2', 'ink', 3), (8, 'east', 'Q3', 'ink', 100)");
    EXPECT_EQ(Run(text16::FromUtf8(syntax), 4),
              (std::vector<std::string>{"east|5|2", "north|~|4", "south|~|3", "west|11.5|7"}));
}

TEST_F(CrosstabGenerateTest, TwoColumnKeysSpanTheOuterHeaderAndKeepDataTextsExact) {
    // Quotes and tildes of the data reach the report's header data and
    // come back unchanged.
    Exec(db, u"INSERT INTO s VALUES (1, 'west', 'Q1', 'say \"hi\" ~x', 10), (2, 'east', 'Q1', 'ink', 5),"
             u" (3, 'west', 'Q2', 'ink', 7)");
    LXInstance* source = Source(Crosstab(u"quarter, product", u"region", u"sum(amount for crosstab)"), 3);
    ASSERT_NE(source, nullptr);
    std::u16string why;
    LXInstance* report = Keep(CrossTabDef(source, &why));
    ASSERT_NE(report, nullptr) << text16::ToUtf8(why);
    EXPECT_EQ(HeaderData(report, 0), "ink\tsay \"hi\" ~x\tink");
    EXPECT_EQ(HeaderData(report, 1), "Q1 2\tQ2 1");
    std::string syntax = Syntax(report);
    // "Q1" spans its two product columns in the second header band.
    EXPECT_NE(syntax.find("band=header[2]"), std::string::npos);
    EXPECT_NE(syntax.find("text=\"Q1 Sum Of Amount\""), std::string::npos) << syntax;
    std::vector<std::string> rows = Run(text16::FromUtf8(syntax), 2);
    EXPECT_EQ(rows, (std::vector<std::string>{"east|5|~|~", "west|~|10|7"}));
}

TEST_F(CrosstabGenerateTest, TwoRowKeysAreSortedAndTheOuterOneSparse) {
    Exec(db, kSales);
    LXInstance* source = Source(Crosstab(u"quarter", u"region, product", u"sum(amount for crosstab)"), 6);
    ASSERT_NE(source, nullptr);
    LXInstance* report = Keep(CrossTabDef(source, nullptr));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(Describe(report, u"lorvantine.table.sort"), "region A, product A");
    EXPECT_EQ(Describe(report, u"lorvantine.sparse"), "region");
}

TEST_F(CrosstabGenerateTest, DefinitionsWithoutRowsOrListsMakeNothing) {
    LXInstance* empty = Source(Crosstab(u"quarter", u"region", u"sum(amount for crosstab)"), 0);
    ASSERT_NE(empty, nullptr);
    std::u16string why;
    EXPECT_EQ(CrossTabDef(empty, &why), nullptr);
    EXPECT_EQ(text16::ToUtf8(why), "the crosstab's source has no rows");
    Exec(db, kSales);
    LXInstance* none = Keep(RetrievedReport(kSource, &host, db, 6));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(CrossTabDef(none, &why), nullptr);
    LXInstance* bad = Source(Crosstab(u"quarter", u"nosuch(", u"amount"), 6);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(CrossTabDef(bad, &why), nullptr);
}

// More column groups than fit: a static crosstab fills what fits and says
// so (message 102), as the definition and regeneration do.
TEST_F(CrosstabGenerateTest, StaticCrosstabPastTheColumnLimitWarns) {
    std::u16string insert = u"INSERT INTO s VALUES ";
    for (int i = 1; i <= 320; ++i) {
        if (i > 1) insert += u", ";
        insert += u"(" + text16::FromUtf8(std::to_string(i)) + u", 'r', 'k" +
                  text16::FromUtf8(std::to_string(1000 + i)) + u"', 'x', " + text16::FromUtf8(std::to_string(i)) +
                  u")";
    }
    Exec(db, insert.c_str());
    std::u16string report =
        u"release 10;\nlorvantine(units=1 processing=4)\nheader(height=20)\ndetail(height=20)\n"
        u"table(column=(type=char(10) name=region dbname=\"region\")\n"
        u" column=(type=number name=a dbname=\"a\") column=(type=number name=b dbname=\"b\")\n"
        u" retrieve=\"SELECT region, quarter, amount FROM s\" crosstabdata=\"k1001~tk1299\")\n" +
        Crosstab(u"quarter", u"region", u"sum(amount for crosstab)");
    LXHostContext prompting{0};
    char16_t error[256] = {};
    LXInstance* r = Keep(lxCompile(report.c_str(), error, &prompting, 0));
    ASSERT_NE(r, nullptr) << text16::ToUtf8(error);
    ASSERT_NE(RunWindowlessSetup(r), 0);
    r->SetFlag3(lxFlag3NoUserPrompts, false);
    SetTransObject(r, db);
    lvResetUi();
    EXPECT_EQ(RetrieveEntry(r, 0, nullptr), 1);
    EXPECT_EQ(Rows(r), (std::vector<std::string>{"r|1|299"}));
    std::vector<std::string> boxes;
    for (const lvUiEvent& e : lvUiEvents())
        if (e.kind == lvUiEvent::MessageBoxShown) boxes.push_back(text16::ToUtf8(e.text));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Warning: Crosstab can hold up to 300 columns only."}));
}

// A dynamic crosstab is generated with one template group; each retrieve
// gives it one group of value columns per quarter in the data, named apart.
TEST_F(CrosstabGenerateTest, DynamicCrosstabTakesTheColumnGroupsOfEachRetrieve) {
    Exec(db, kSales);
    LXInstance* source = Source(Crosstab(u"quarter", u"region", u"sum(amount for crosstab)"), 6);
    ASSERT_NE(source, nullptr);
    std::u16string why;
    LXInstance* report = Keep(CrossTabDefDynamic(source, &why));
    ASSERT_NE(report, nullptr) << text16::ToUtf8(why);
    ASSERT_NE(FindCrosstabObject(report), nullptr);
    EXPECT_EQ(FindCrosstabObject(report)->dynamic, 1);
    EXPECT_EQ(Describe(report, u"#2.name"), "amount");
    EXPECT_EQ(Describe(report, u"#3.name"), "!");  // one template group
    std::string syntax = Syntax(report);

    LXInstance* run = Keep(RetrievedReport(text16::FromUtf8(syntax).c_str(), &host, db, 3));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(Rows(run), (std::vector<std::string>{"east|5|2", "north|~|4", "west|11.5|7"}));
    EXPECT_EQ(Describe(run, u"#2.name"), "amount");
    EXPECT_EQ(Describe(run, u"#3.name"), "amount_1");
    EXPECT_EQ(HeaderData(run, 0), "Q1\tQ2");
    EXPECT_NE(Syntax(run).find("text=\"Q2\""), std::string::npos);
    EXPECT_EQ(Describe(run, u"grand_sum_amount.expression"), "crosstabsum(1)");

    // A third quarter in the data: a third group at the next retrieve.
    Exec(db, u"INSERT INTO s VALUES (7, 'south', 'Q3', 'ink', 3)");
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 4);
    EXPECT_EQ(Rows(run), (std::vector<std::string>{"east|5|2|~", "north|~|4|~", "south|~|~|3", "west|11.5|7|~"}));
    EXPECT_EQ(Describe(run, u"#4.name"), "amount_2");
    EXPECT_EQ(HeaderData(run, 0), "Q1\tQ2\tQ3");
    // The rebuild destroyed the columns the editors knew: they are forgotten.
    ASSERT_NE(EditManagerOf(run), nullptr);
    EXPECT_FALSE(EditManagerOf(run)->slotOfColumn.empty());
    EXPECT_EQ(EditorsOfGoneColumns(run), 0);
    // Still dynamic, and read back from its source it calculates the same.
    std::string again = Syntax(run);
    EXPECT_NE(again.find("crosstab.dynamic"), std::string::npos);
    EXPECT_EQ(Run(text16::FromUtf8(again), 4), Rows(run));
}

// A Modify of a static crosstab's values: at the next retrieve the report
// gets the columns of the new lists (two values a quarter).
TEST_F(CrosstabGenerateTest, ChangedListsRebuildTheColumnsAtTheNextRetrieve) {
    LXInstance* run = RetrievedQuarterByRegion();
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(Modify(run, u"lorvantine.crosstab.values='sum(amount for crosstab), count(amount for crosstab)'"), "");
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 3);
    EXPECT_EQ(Rows(run), (std::vector<std::string>{"east|5|1|2|1", "north|~|~|4|1", "west|11.5|2|7|1"}));
    EXPECT_EQ(Describe(run, u"#3.name"), "amount_1");
    EXPECT_NE(Syntax(run).find("Total Count Of Amount"), std::string::npos);
    // The changed lists made the crosstab dynamic: the next retrieve makes
    // the same columns again.
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 3);
    EXPECT_EQ(Describe(run, u"#5.name"), "amount_3");
}

// A change of a crosstab's lists calculates it again at once from the rows
// of its last retrieve. The lists may name any column of the select, also
// one the crosstab does not show; a list that names no column of it is
// refused and the rows stay as they were.
TEST_F(CrosstabGenerateTest, ChangedListsRegenerateFromTheRetrievedRows) {
    LXInstance* report = QuarterByRegion();
    ASSERT_NE(report, nullptr);
    const std::u16string syntax = text16::FromUtf8(Syntax(report));
    const std::vector<std::string> before{"east|5|2", "north|~|4", "west|11.5|7"};
    struct Case {
        const char16_t* request;
        bool accepted;
        std::vector<std::string> rows;
        std::string headers;
    } cases[] = {
        {u"lorvantine.crosstab.values='sum(amount for crosstab), count(amount for crosstab)'", true,
         {"east|5|1|2|1", "north|~|~|4|1", "west|11.5|2|7|1"}, "Q1\tQ1\tQ2\tQ2"},
        {u"lorvantine.crosstab.columns='product'", true, {"east|5|2", "north|~|4", "west|8.5|10"}, "ink\tpens"},
        {u"lorvantine.crosstab.rows='product'", true, {"ink|6.5|7", "pens|10|6"}, "Q1\tQ2"},
        {u"lorvantine.crosstab.rows='region, product'", true,
         {"east|ink|5|~", "east|pens|~|2", "north|pens|~|4", "west|ink|1.5|7", "west|pens|10|~"}, "Q1\tQ2"},
        {u"lorvantine.crosstab.columns='quarter, product'", true,
         {"east|5|~|~|2", "north|~|~|~|4", "west|1.5|10|7|~"}, "ink\tpens\tink\tpens"},
        // Rows and columns swapped: the column key becomes the row key.
        {u"lorvantine.crosstab.rows='quarter' lorvantine.crosstab.columns='region'", true,
         {"Q1|5|~|11.5", "Q2|2|4|7"}, "east\tnorth\twest"},
        {u"lorvantine.crosstab.dynamic=yes", true, before, "Q1\tQ2"},
        {u"lorvantine.crosstab.columns='nosuch'", false, before, "Q1\tQ2"},
        {u"lorvantine.crosstab.values='sum(amount for crosstab'", false, before, "Q1\tQ2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.request));
        LXInstance* run = Keep(RetrievedReport(syntax.c_str(), &host, db, 3));
        ASSERT_NE(run, nullptr);
        std::string refused = Modify(run, c.request);
        EXPECT_EQ(refused.empty(), c.accepted);
        EXPECT_EQ(Rows(run), c.rows);
        EXPECT_EQ(HeaderData(run, 0), c.headers);
        if (!c.accepted) {
            // The refusal says which list and why, with the select's columns.
            EXPECT_NE(refused.find(" list '"), std::string::npos) << refused;
            EXPECT_NE(refused.find("does not fit the select's columns (id, region, quarter, product, amount)"),
                      std::string::npos)
                << refused;
            continue;
        }
        // The next retrieve makes the same, and so does the report read back
        // from what it writes.
        EXPECT_EQ(RetrieveEntry(run, 0, nullptr), int(c.rows.size()));
        EXPECT_EQ(Rows(run), c.rows);
        EXPECT_EQ(Run(text16::FromUtf8(Syntax(run)), int(c.rows.size())), c.rows);
    }
}

// The three lists of the crosstab dialog at once: the retrieved rows give
// the new columns at once, and the dialog lists the select's columns; a
// list that does not compile changes nothing.
TEST_F(CrosstabGenerateTest, ThreeListsAppliedAtOnce) {
    LXInstance* run = RetrievedQuarterByRegion();
    ASSERT_NE(run, nullptr);
    CrosstabDefinitionTexts texts;
    ASSERT_EQ(GetCrosstabDefinitionLists(run, &texts), 1);
    EXPECT_EQ(texts.sourceNames, (std::vector<std::u16string>{u"id", u"region", u"quarter", u"product", u"amount"}));
    const std::vector<std::string> before{"east|5|2", "north|~|4", "west|11.5|7"};
    EXPECT_EQ(ApplyCrosstabDefinition(run, u"region", u"quarter", u"sum(nosuch for crosstab)"), 1);
    EXPECT_EQ(Rows(run), before);
    EXPECT_EQ(Describe(run, u"lorvantine.crosstab.rows"), "region");
    EXPECT_EQ(ApplyCrosstabDefinition(run, u"quarter", u"region", u""), 1);
    EXPECT_EQ(Rows(run), before);
    EXPECT_EQ(ApplyCrosstabDefinition(run, u"quarter", u"region", u"sum(amount for crosstab), count(amount for crosstab)"),
              0);
    EXPECT_EQ(Rows(run), (std::vector<std::string>{"east|5|1|2|1", "north|~|~|4|1", "west|11.5|2|7|1"}));
    EXPECT_EQ(HeaderData(run, 0), "Q1\tQ1\tQ2\tQ2");
}

// Not retrieved yet, a crosstab with a transaction takes lists over the
// columns the database describes for its select; its next retrieve shows
// them.
TEST_F(CrosstabGenerateTest, ListsOfAReportNotRetrievedNameTheSelectsColumns) {
    LXInstance* report = QuarterByRegion();
    ASSERT_NE(report, nullptr);
    const std::u16string syntax = text16::FromUtf8(Syntax(report));
    auto another = [&] {
        char16_t error[256] = {};
        return Keep(lxCompile(syntax.c_str(), error, &host, 0));
    };
    // Without a transaction the select's columns are not known yet: a list
    // naming one of them is kept as written, and the retrieve uses it.
    EXPECT_EQ(Modify(report, u"lorvantine.crosstab.columns='product'"), "");
    SetTransObject(report, db);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    EXPECT_EQ(Rows(report), (std::vector<std::string>{"east|5|2", "north|~|4", "west|8.5|10"}));
    EXPECT_EQ(HeaderData(report, 0), "ink\tpens");
    // With one, the select is described: a list of no column is refused.
    LXInstance* described = another();
    ASSERT_NE(described, nullptr);
    SetTransObject(described, db);
    EXPECT_NE(Modify(described, u"lorvantine.crosstab.columns='nosuch'").find("columns list 'nosuch'"),
              std::string::npos);
    EXPECT_EQ(Modify(described, u"lorvantine.crosstab.columns='product'"), "");
    // A list kept without knowing the select that names none of its columns
    // fails the retrieve with the reason, and no rows are shown.
    LXInstance* kept = another();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Modify(kept, u"lorvantine.crosstab.columns='nosuch'"), "");
    SetTransObject(kept, db);
    EXPECT_LT(RetrieveEntry(kept, 0, nullptr), 0);
    EXPECT_NE(text16::ToUtf8(GetLastDbErrorText(kept)).find("The crosstab's columns list 'nosuch' does not fit"),
              std::string::npos);
}

// A crosstab shown in a report window changes its lists as one without a
// window does: the window's report shows the new columns at once.
TEST_F(CrosstabGenerateTest, CrosstabInAWindowTakesNewLists) {
    LXInstance* report = QuarterByRegion();
    ASSERT_NE(report, nullptr);
    char16_t error[256] = {};
    LXInstance* shown = lxCompile(text16::FromUtf8(Syntax(report)).c_str(), error, &host, 0);
    ASSERT_NE(shown, nullptr) << text16::ToUtf8(error);
    HWND window = lxCreateControlWindow(nullptr, u"report", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr, nullptr,
                                        shown);
    ASSERT_NE(window, nullptr);
    SetTransObject(shown, db);
    EXPECT_EQ(RetrieveEntry(shown, 0, nullptr), 3);
    EXPECT_EQ(Modify(shown, u"lorvantine.crosstab.columns='product'"), "");
    EXPECT_EQ(Rows(shown), (std::vector<std::string>{"east|5|2", "north|~|4", "west|8.5|10"}));
    EXPECT_EQ(Describe(shown, u"#3.name"), "amount_1");
    EXPECT_NE(Syntax(shown).find("text=\"pens\""), std::string::npos);
    DestroyWindow(window);
    if (IsLiveInstance(shown)) lxDestroyInstance(shown);
}

// Built again for new lists, the crosstab keeps the look set on its columns:
// the row key's width and font, and each value's width and format in every
// column group (a new value takes the generator's look).
TEST_F(CrosstabGenerateTest, RegeneratedColumnsKeepTheirLook) {
    LXInstance* run = RetrievedQuarterByRegion();
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(Modify(run, u"#1.width=301 #1.font.weight=700 #2.width=257 #2.format='0.00'"), "");
    ASSERT_EQ(Modify(run, u"lorvantine.crosstab.values='sum(amount for crosstab), count(amount for crosstab)'"), "");
    EXPECT_EQ(Describe(run, u"#1.width"), "301");
    EXPECT_EQ(Describe(run, u"#1.font.weight"), "700");
    for (const char16_t* sum : {u"#2", u"#4"}) {
        SCOPED_TRACE(text16::ToUtf8(sum));
        EXPECT_EQ(Describe(run, std::u16string(sum) + u".width"), "257");
        EXPECT_EQ(Describe(run, std::u16string(sum) + u".format"), "0.00");
    }
    EXPECT_NE(Describe(run, u"#3.width"), "257");
    EXPECT_NE(Describe(run, u"#3.format"), "0.00");
    // The look stays through the rebuild of each retrieve.
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 3);
    EXPECT_EQ(Describe(run, u"#4.width"), "257");
}

// Objects added to a crosstab by hand (a note, a rule, a page number) stay
// through every rebuild, once each; the made ones are made anew.
TEST_F(CrosstabGenerateTest, HandMadeObjectsStayThroughRebuilds) {
    LXInstance* run = RetrievedQuarterByRegion();
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(Modify(run, u"create text(band=summary x=\"4\" y=\"40\" height=\"16\" width=\"120\" "
                          u"text=\"Hand made\" name=note)"
                          u" create line(band=foreground x1=\"0\" y1=\"0\" x2=\"50\" y2=\"0\" name=rule)"
                          u" create compute(band=footer x=\"4\" y=\"2\" height=\"16\" width=\"80\" "
                          u"expression=\"page()\" name=pageno)"),
              "");
    ASSERT_EQ(Modify(run, u"lorvantine.crosstab.columns='product'"), "");
    EXPECT_EQ(Describe(run, u"note.text"), "Hand made");
    EXPECT_EQ(Describe(run, u"rule.x2"), "50");
    EXPECT_EQ(Describe(run, u"pageno.expression"), "page()");
    const auto objects = ObjectCount(run);
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 3);
    EXPECT_EQ(ObjectCount(run), objects);
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 3);
    EXPECT_EQ(ObjectCount(run), objects);
    EXPECT_EQ(Describe(run, u"note.text"), "Hand made");
}

// A computed field added by hand over the first column group's values is
// made once per column group, each copy naming its own group's columns and
// the same group's copies of the other such fields; the copies of an
// earlier rebuild are made again, not copied once more.
TEST_F(CrosstabGenerateTest, HandMadeValueFieldsAreCopiedPerColumnGroup) {
    LXInstance* run = RetrievedQuarterByRegion();
    ASSERT_NE(run, nullptr);
    const std::u16string x = text16::FromUtf8(Describe(run, u"#2.x"));
    const std::u16string width = text16::FromUtf8(Describe(run, u"#2.width"));
    ASSERT_EQ(Modify(run, u"create compute(band=detail x=\"900\" y=\"2\" height=\"16\" width=\"60\" "
                          u"expression=\"amount * 2\" name=twice)"
                          u" create compute(band=summary x=\"" + x + u"\" y=\"24\" height=\"16\" width=\"" + width +
                          u"\" expression=\"avg(amount for all)\" name=avg_q)"
                          u" create compute(band=summary x=\"4\" y=\"44\" height=\"16\" width=\"80\" "
                          u"expression=\"max(twice for all) + len('amount')\" name=top)"
                          u" create compute(band=summary x=\"4\" y=\"64\" height=\"16\" width=\"80\" "
                          u"expression=\"upper(region)\" name=keyed)"
                          u" create compute(band=detail x=\"950\" y=\"2\" height=\"16\" width=\"60\" "
                          u"expression=\"#2 + 1\" name=bump)"),
              "");
    // Built again with the same two quarters.
    ASSERT_EQ(Modify(run, u"lorvantine.crosstab.dynamic=yes"), "");
    struct Field {
        const char16_t* name;
        const char* expression;
    };
    auto expect = [&](std::initializer_list<Field> fields) {
        for (const Field& f : fields) EXPECT_EQ(Describe(run, std::u16string(f.name) + u".expression"), f.expression);
    };
    expect({{u"twice", "amount * 2"},
            {u"twice_1", "amount_1 * 2"},
            {u"avg_q", "avg(amount for all)"},
            {u"avg_q_1", "avg(amount_1 for all)"},
            {u"top", "max(twice for all) + len('amount')"},
            {u"top_1", "max(twice_1 for all) + len('amount')"},
            {u"keyed", "upper(region)"},
            {u"bump_1", "#3 + 1"}});
    EXPECT_EQ(Describe(run, u"twice_2.expression"), "!");
    EXPECT_EQ(Describe(run, u"keyed_1.expression"), "!");
    EXPECT_EQ(Describe(run, u"avg_q_1.x"), Describe(run, u"#3.x"));
    // Each group's field stands after its values: amount, twice, amount_1, twice_1.
    auto at = [&](const char16_t* name) { return std::stoi(Describe(run, std::u16string(name) + u".x")); };
    EXPECT_LT(at(u"#2"), at(u"twice"));
    EXPECT_LT(at(u"twice"), at(u"#3"));
    EXPECT_LT(at(u"#3"), at(u"twice_1"));

    // A third quarter: a third copy of each, over the third group.
    Exec(db, u"INSERT INTO s VALUES (7, 'south', 'Q3', 'ink', 3)");
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 4);
    expect({{u"twice", "amount * 2"},
            {u"twice_2", "amount_2 * 2"},
            {u"avg_q_2", "avg(amount_2 for all)"},
            {u"top_2", "max(twice_2 for all) + len('amount')"},
            {u"bump_2", "#4 + 1"}});
    EXPECT_EQ(Describe(run, u"avg_q_2.x"), Describe(run, u"#4.x"));
    EXPECT_EQ(Describe(run, u"evaluate('twice_2', 3)"), "6");
    EXPECT_EQ(Describe(run, u"evaluate('twice_1', 4)"), "14");
    EXPECT_EQ(Describe(run, u"evaluate('avg_q_2', 1)"), "3");
    const auto objects = ObjectCount(run);
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 4);
    EXPECT_EQ(ObjectCount(run), objects);
    EXPECT_EQ(Describe(run, u"twice_3.expression"), "!");
}

// The texts over the first group's values and hand-made fields are copied
// per group: at the group's column or field copy, a text of a key's header
// band taking the group's key, their expressions naming the group's own
// columns; a rule of the group and a title of the top header band stay once.
TEST_F(CrosstabGenerateTest, TextsOverTheFirstGroupAreCopiedPerColumnGroup) {
    LXInstance* run = RetrievedQuarterByRegion();
    ASSERT_NE(run, nullptr);
    const std::u16string x = text16::FromUtf8(Describe(run, u"#2.x"));
    auto text = [](const std::u16string& name, const std::u16string& band, const std::u16string& x,
                   const std::u16string& more) {
        return u" create text(band=" + band + u" x=\"" + x + u"\" y=\"30\" height=\"16\" width=\"60\" " + more +
               u" name=" + name + u")";
    };
    ASSERT_EQ(Modify(run, u"create compute(band=detail x=\"900\" y=\"2\" height=\"16\" width=\"60\" "
                          u"expression=\"amount * 2\" name=twice)" +
                          text(u"twice_h", u"header[2]", u"900", u"text=\"Twice\"") +
                          text(u"note", u"summary", x, u"text=\"max\" color=\"0~tif(amount > 5, 255, 0)\"") +
                          text(u"quarter_h", u"header[2]", x, u"text=\"Quarter\"") +
                          text(u"title", u"header[1]", x, u"text=\"Sales\"") +
                          u" create line(band=summary x1=\"" + x + u"\" y1=\"1\" x2=\"" + x +
                          u"\" y2=\"20\" name=rule)"),
              "");
    ASSERT_EQ(Modify(run, u"lorvantine.crosstab.dynamic=yes"), "");
    auto at = [&](const std::u16string& name) { return Describe(run, name + u".x"); };
    EXPECT_EQ(Describe(run, u"twice_h.text"), "Twice");
    EXPECT_EQ(Describe(run, u"twice_h_1.text"), "Twice");
    EXPECT_EQ(at(u"twice_h_1"), at(u"twice_1"));
    // The made headings stay over their columns as the fields push them aside.
    EXPECT_EQ(at(u"amount_1_t"), at(u"#3"));
    EXPECT_EQ(Describe(run, u"amount_1_t.text"), "Q2");
    EXPECT_EQ(at(u"note_1"), at(u"#3"));
    EXPECT_EQ(Describe(run, u"note_1.color"), "\"0\tif(amount_1 > 5, 255, 0)\"");
    EXPECT_EQ(Describe(run, u"note.color"), "\"0\tif(amount > 5, 255, 0)\"");
    EXPECT_EQ(Describe(run, u"quarter_h.text"), "Q1");
    EXPECT_EQ(Describe(run, u"quarter_h_1.text"), "Q2");
    EXPECT_EQ(Describe(run, u"title_1.text"), "!");
    EXPECT_EQ(Describe(run, u"rule_1.x1"), "!");
    EXPECT_EQ(Describe(run, u"rule.x1"), text16::ToUtf8(x));

    // A third quarter: a third copy of each; none twice.
    Exec(db, u"INSERT INTO s VALUES (7, 'south', 'Q3', 'ink', 3)");
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 4);
    EXPECT_EQ(at(u"twice_h_2"), at(u"twice_2"));
    EXPECT_EQ(at(u"amount_2_t"), at(u"#4"));
    EXPECT_EQ(Describe(run, u"note_2.color"), "\"0\tif(amount_2 > 5, 255, 0)\"");
    EXPECT_EQ(Describe(run, u"quarter_h_2.text"), "Q3");
    const auto objects = ObjectCount(run);
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 4);
    EXPECT_EQ(ObjectCount(run), objects);
    EXPECT_EQ(Describe(run, u"twice_h_3.text"), "!");
}

// The expressions given to the column objects stay through a rebuild: each
// group's value column gets the first group's, naming its own column; a
// row key keeps its own; the rest of their look stays too.
TEST_F(CrosstabGenerateTest, ColumnExpressionsNameTheirOwnGroupsColumns) {
    LXInstance* run = RetrievedQuarterByRegion();
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(Modify(run, u"amount.color=\"0~tif(amount > 5 and not isnull(#2), 255, 0)\" amount.width=250 "
                          u"region.font.weight=\"400~tif(region = 'west', 700, 400)\""),
              "");
    ASSERT_EQ(Modify(run, u"lorvantine.crosstab.dynamic=yes"), "");
    EXPECT_EQ(Describe(run, u"amount_1.color"), "\"0\tif(amount_1 > 5 and not isnull(#3), 255, 0)\"");
    EXPECT_EQ(Describe(run, u"amount.color"), "\"0\tif(amount > 5 and not isnull(#2), 255, 0)\"");
    EXPECT_EQ(Describe(run, u"amount_1.width"), "250");
    EXPECT_EQ(Describe(run, u"region.font.weight"), "\"400\tif(region = 'west', 700, 400)\"");
    // Row 3 is west: 11.5 in Q1, 7 in Q2.
    EXPECT_EQ(Describe(run, u"evaluate('if(amount_1 > 5, 255, 0)', 3)"), "255");
    Exec(db, u"INSERT INTO s VALUES (7, 'south', 'Q3', 'ink', 3)");
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 4);
    EXPECT_EQ(Describe(run, u"amount_2.color"), "\"0\tif(amount_2 > 5 and not isnull(#4), 255, 0)\"");
}

// A field made by hand over the cells of one column group (a crosstab
// function with a level and "@" for the group's key) is copied once per
// group, naming that group's key; one over all the cells stays once.
TEST_F(CrosstabGenerateTest, HandMadeGroupTotalsNameEachGroupsKey) {
    LXInstance* run = RetrievedQuarterByRegion();
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(Modify(run, u"create compute(band=detail x=\"900\" y=\"2\" height=\"16\" width=\"60\" "
                          u"expression=\"crosstabsum(1, 1, ~\"@quarter~\") * 10\" name=qsum)"
                          u" create compute(band=summary x=\"4\" y=\"44\" height=\"16\" width=\"80\" "
                          u"expression=\"crosstabavg(1)\" name=mean)"),
              "");
    ASSERT_EQ(Modify(run, u"lorvantine.crosstab.dynamic=yes"), "");
    EXPECT_EQ(Describe(run, u"qsum.expression"), "crosstabsum(1, 1, \"Q1\") * 10");
    EXPECT_EQ(Describe(run, u"qsum_1.expression"), "crosstabsum(1, 1, \"Q2\") * 10");
    EXPECT_EQ(Describe(run, u"mean.expression"), "crosstabavg(1)");
    // Row 3 is west: 11.5 in Q1, 7 in Q2.
    EXPECT_EQ(Describe(run, u"evaluate('qsum_1', 3)"), "70");
    EXPECT_EQ(Describe(run, u"evaluate('qsum', 3)"), "115");

    Exec(db, u"INSERT INTO s VALUES (7, 'south', 'Q3', 'ink', 3)");
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 4);
    EXPECT_EQ(Describe(run, u"qsum.expression"), "crosstabsum(1, 1, \"Q1\") * 10");
    EXPECT_EQ(Describe(run, u"qsum_2.expression"), "crosstabsum(1, 1, \"Q3\") * 10");
    EXPECT_EQ(Describe(run, u"evaluate('qsum_2', 3)"), "30");
    const auto objects = ObjectCount(run);
    EXPECT_EQ(RetrieveEntry(run, 0, nullptr), 4);
    EXPECT_EQ(ObjectCount(run), objects);
    EXPECT_EQ(Describe(run, u"qsum_3.expression"), "!");
    EXPECT_EQ(Describe(run, u"mean.expression"), "crosstabavg(1)");
}

// The database describes the select (arguments stand in by type); the
// report's own text keeps its line ends, so its comment still ends at the
// line's end.
TEST_F(CrosstabGenerateTest, SourceColumnsAreDescribedWithoutChangingTheSelect) {
    const char16_t* text =
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
        u"table(column=(type=char(20) name=region dbname=\"s.region\")\n"
        u" retrieve=\"SELECT region, -- the region\r\n amount * 2 AS twice, quarter FROM s WHERE amount > :low\"\n"
        u" arguments=((\"low\", number)))\n";
    char16_t error[256] = {};
    LXInstance* r = Keep(lxCompile(text, error, &host, 0));
    ASSERT_NE(r, nullptr) << text16::ToUtf8(error);
    ASSERT_NE(RunWindowlessSetup(r), 0);
    std::string before = Describe(r, u"lorvantine.table.select");
    EXPECT_EQ(GetCrosstabSourceColumns(r), nullptr);  // no transaction yet
    SetTransObject(r, db);
    TableData* columns = GetCrosstabSourceColumns(r);
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(columns->slotCount, 4);
    EXPECT_EQ(text16::ToUtf8(columns->columns[1].name), "region");
    EXPECT_EQ(text16::ToUtf8(columns->columns[2].name), "twice");
    EXPECT_EQ(text16::ToUtf8(columns->columns[3].name), "quarter");
    FreeResultSetTableData(r, columns);
    EXPECT_EQ(Describe(r, u"lorvantine.table.select"), before);
    EXPECT_NE(before.find("-- the region\r\n"), std::string::npos) << before;
}

}  // namespace
