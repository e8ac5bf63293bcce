// A host's import through the semantic interface's ImportFile slot: in
// query mode the records fill the criteria rows (the next retrieve selects
// by them) and leave the retrieved rows alone; a criterion that is no valid
// one gives the criteria back as they were; outside query mode the new rows
// take the report's sort and its totals count them.
#include <string>
#include <vector>

#include "../data/retrieved_report.h"
#include "../platform/db/db_fixture.h"

#include "data/query_mode.h"
#include "host/iface_objects.h"
#include "lorvantine.h"
#include "lorvantine_interfaces.h"
#include "platform/shr/text16.h"

namespace {

// Builds the report definition as text. The extra text lands inside the table clause, after the
// retrieve attribute, so it needs its own leading space. The column objects 1 to 3 follow the
// order of the table's columns, which is also the order of the fields in an imported record.
std::u16string Source(const char16_t* tableExtra) {
    return std::u16string(u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\nsummary(height=24)\n"
                          u"table(column=(type=long name=id dbname=\"t.id\")\n"
                          u" column=(type=char(10) name=note dbname=\"t.note\")\n"
                          u" column=(type=decimal(2) name=price dbname=\"t.price\")\n"
                          u" retrieve=\"SELECT id, note, price FROM t ORDER BY id\"") +
           tableExtra +
           u")\n"
           u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"16\" width=\"40\" tabsequence=10)\n"
           u"column(band=detail id=2 x=\"50\" y=\"0\" height=\"16\" width=\"60\" tabsequence=20)\n"
           u"column(band=detail id=3 x=\"120\" y=\"0\" height=\"16\" width=\"60\" tabsequence=30)\n"
           u"compute(name=total band=summary x=\"0\" y=\"0\" height=\"16\" width=\"60\" "
           u"expression=\"sum(price for all)\")\n";
}

// Holds a database with four known rows, a report over it and the semantic interface the tests act
// through. SetUp leaves the report null, so a test calls Open before the helpers that use it.
class ImportSlotTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"import.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE t (id INTEGER, note TEXT, price DECIMAL(10,2))");
        Exec(db, u"INSERT INTO t VALUES (1, 'apple', 1.5), (2, 'banana', 2.25), (3, 'cherry', 7), (4, 'date', 10)");
        sem = CreateSemanticFunctions();
        ASSERT_NE(sem, nullptr);
    }
    // Also runs after a failed assertion in SetUp, when either pointer can still be null. The
    // report goes before the base class tears down.
    void TearDown() override {
        if (report != nullptr) lxDestroyInstance(report);
        if (sem != nullptr) sem->slots->Release(sem);
        DbTest::TearDown();
    }
    // A second call drops the earlier report, so a loop can start each case with freshly retrieved
    // rows and no criteria left from the case before.
    void Open(const char16_t* tableExtra = u"") {
        if (report != nullptr) lxDestroyInstance(report);
        std::u16string source = Source(tableExtra);
        report = RetrievedReport(source.c_str(), &host, db, 4);
        ASSERT_NE(report, nullptr);
        report->flags3 |= lxFlag3NoUserPrompts;
    }
    // The slot's answer to an import of the text itself (kind 2).
    int32_t Import(const std::u16string& text) {
        lvImportRequest request{text.c_str(), 0x0002, 1, 0, 1, 0, 1};
        // The start value matches no expected result, so an answer never written stands out. The
        // slot returns 1 even for a refused import; out holds the number of records taken or a
        // negative code.
        int32_t out = -99;
        EXPECT_EQ(sem->slots->ImportFile(sem, report, 0, reinterpret_cast<intptr_t>(&request), &out), 1);
        return out;
    }
    // Gives the error text, empty when the slot hands back none, so an empty string means success.
    // The slot's string is copied before lvFreeString takes it back; Describe does the same with
    // its answer.
    std::string Modify(const char16_t* request) {
        char16_t* error = nullptr;
        EXPECT_EQ(sem->slots->Modify(sem, report, request, &error), 1);
        std::string text = error != nullptr ? text16::ToUtf8(error) : "";
        lvFreeString(report, error);
        return text;
    }
    std::string Describe(const char16_t* request) {
        char16_t* answer = nullptr;
        EXPECT_EQ(sem->slots->Describe(sem, report, request, &answer), 1);
        std::string text = answer != nullptr ? text16::ToUtf8(answer) : "";
        lvFreeString(report, answer);
        return text;
    }
    int32_t Rows() {
        int32_t out = -1;
        EXPECT_EQ(sem->slots->GetRowCount(sem, report, &out), 1);
        return out;
    }
    // Retrieves (out of query mode) and gives the ids of the rows.
    std::vector<int32_t> RetrievedIds() {
        int32_t out = -1;
        EXPECT_EQ(sem->slots->Retrieve(sem, report, 0, nullptr, &out), 1);
        return ColumnOneIds(report, bufferPrimary);
    }

    LXHostContext host{1};
    shTransaction* db = nullptr;
    lvSemanticFunctions* sem = nullptr;
    LXInstance* report = nullptr;
};

TEST_F(ImportSlotTest, InQueryModeTheRecordsFillTheCriteriaRows) {
    std::u16string tooMany;
    for (int i = 0; i < kCriteriaRows + 6; ++i) tooMany += u"3\n";
    struct Case {
        const char* what;
        std::u16string text;
        bool sortRow;
        int32_t result;
        std::vector<int32_t> ids;  // retrieved with the criteria
    };
    // In the third case id > 1 leaves 2, 3 and 4, and 'date' in the next column narrows this to 4:
    // the fields of one record must hold together, while separate records widen the selection, as
    // 1 and 4 do.
    const Case cases[] = {
        {"one criterion", u"> 2", false, 1, {3, 4}},
        {"rows are alternatives", u"1\n4\n", false, 2, {1, 4}},
        {"fields go to the columns in order", u"> 1\tdate", false, 1, {4}},
        {"an empty field leaves its column free", u"\tbanana", false, 1, {2}},
        {"the sort row on top is not a criteria row", u"< 2", true, 1, {1}},
        {"records past the last criteria row are dropped", tooMany, false, kCriteriaRows, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        ASSERT_EQ(Modify(u"lorvantine.querymode=yes"), "");
        if (c.sortRow) {
            ASSERT_EQ(Modify(u"lorvantine.querysort=yes"), "");
        }
        // Taken before the import to be compared again afterwards. The sort row adds one to it,
        // yet the import passes over that row, so '< 2' still lands in a criteria row.
        const int32_t criteriaRows = Rows();
        EXPECT_EQ(criteriaRows, kCriteriaRows + (c.sortRow ? 1 : 0));
        EXPECT_EQ(Import(c.text), c.result);
        EXPECT_EQ(Rows(), criteriaRows) << "the import added rows to the criteria rows";
        ASSERT_EQ(Modify(u"lorvantine.querymode=no"), "");
        // Checked before the next retrieve, which replaces these rows: the import in query mode
        // must leave the four rows read by Open alone.
        EXPECT_EQ(ColumnOneIds(report, bufferPrimary), (std::vector<int32_t>{1, 2, 3, 4}));
        EXPECT_EQ(RetrievedIds(), c.ids);
    }
}

TEST_F(ImportSlotTest, ACriterionThatIsNoneGivesTheCriteriaBack) {
    Open();
    ASSERT_EQ(Modify(u"lorvantine.querymode=yes"), "");
    ASSERT_EQ(Import(u"> 2"), 1);
    // The first record overwrites "> 2"; the second's is no criterion.
    EXPECT_EQ(Import(u"4\nx or 1=1\n"), -4);
    ASSERT_EQ(Modify(u"lorvantine.querymode=no"), "");
    // Ids 3 and 4 come from '> 2'. Had the first record of the refused import stayed, row 3 would
    // be missing.
    EXPECT_EQ(RetrievedIds(), (std::vector<int32_t>{3, 4}));
}

TEST_F(ImportSlotTest, ImportedRowsTakeTheSortAndCountInTheTotals) {
    Open(u" sort=\"id D\"");
    EXPECT_EQ(ColumnOneIds(report, bufferPrimary), (std::vector<int32_t>{4, 3, 2, 1}));
    EXPECT_EQ(Describe(u"evaluate('sum(price for all)', 1)"), "20.75");
    // Id 9 sorts to the front and 0 to the end. The prices add 1.5 + 2 to 20.75, which gives
    // 24.25.
    EXPECT_EQ(Import(u"9\tfig\t1.5\n0\tkiwi\t2\n"), 2);
    EXPECT_EQ(ColumnOneIds(report, bufferPrimary), (std::vector<int32_t>{9, 4, 3, 2, 1, 0}));
    EXPECT_EQ(Describe(u"evaluate('sum(price for all)', 1)"), "24.25");
    // A refused import changes nothing.
    EXPECT_EQ(Import(u"5\tlime\tnot a price\n"), -4);
    EXPECT_EQ(ColumnOneIds(report, bufferPrimary), (std::vector<int32_t>{9, 4, 3, 2, 1, 0}));
}

}  // namespace
