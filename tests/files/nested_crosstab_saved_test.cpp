// Crosstabs in saved-report files, nested in each row of a composite report
// (tests/cli/nested_crosstab) and on their own: the file keeps the rows each
// crosstab is made from (its "datanest" stream, read back by olefile in
// the system's python3, names the columns of the crosstab's select) and the
// cells typed into it; loaded without database or child source, each row's
// crosstab is made again from its own source rows, shows its typed cells,
// and is made again for another values list. Files that kept a crosstab's
// own rows, or no typed cells, load as they were written.
#include "styles/nested_fixture.h"

#include <filesystem>
#include <iterator>

#include "data/crosstab_retrieve.h"
#include "data/items.h"
#include "definition/describe_entry.h"
#include "files/data_stream.h"
#include "files/saved_report.h"
#include "files/storage_wrappers.h"
#include "platform/com/storage.h"
#include "command_support.h"

namespace {

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* kFixtures = "tests/cli/nested_crosstab/";

// The rows of the active report as run writes them, one a line.
std::string RowsText(LXInstance* report) {
    std::string text;
    for (int32_t row = 0; row < GetRowCount(report->tableData, bufferPrimary); ++row)
        text += ChildRowText(report, row);
    return text;
}

class NestedCrosstabSavedTest : public NestedDbTest {
protected:
    void SetUp() override {
        NestedDbTest::SetUp();
        for (const char16_t* sql : {
                 u"CREATE TABLE employees (emp_id INTEGER PRIMARY KEY, last_name VARCHAR(30))",
                 u"CREATE TABLE orders (order_id INTEGER PRIMARY KEY, emp_id INTEGER, customer VARCHAR(40), "
                 u"status CHAR(1), amount DECIMAL(10,2))",
                 u"INSERT INTO employees VALUES (201, 'Reyes'), (202, 'Novak'), (203, 'Haddad')",
                 u"INSERT INTO orders VALUES (1, 201, 'Acme', 'O', 10.00), (2, 201, 'Acme', 'S', 5.00), "
                 u"(3, 201, 'Bolt', 'C', 7.50), (4, 202, 'Acme', 'S', 3.00), (5, 203, 'Crane', 'O', 4.25), "
                 u"(6, 203, 'Crane', 'O', 1.75)"})
            Exec(db, sql);
        WriteReportFile(dir, "emp_orders_xt", ReadTextFile(std::string(kFixtures) + "emp_orders_xt.lxs"));
        folder = text16::ToUtf8(dir);
    }

    // Saves the report (SaveQMRFile, no row states) as a compound file.
    void Save(LXInstance* report, const std::string& path, int32_t rows) {
        std::u16string wide = text16::FromUtf8(path);
        IStorage* inner = nullptr;
        ASSERT_GE(StgCreateDocfile(wide.c_str(), stgmCreate | stgmReadWrite | stgmShareExclusive, 0, &inner), 0);
        LXStorage* root = nullptr;
        ASSERT_GE(WrapStorage(inner, true, &root), 0);
        EXPECT_EQ(SaveQMRFile(root, report, 0), rows);
        EXPECT_GE(root->Commit(0), 0);
        root->Release();
    }

    // The report of a saved file with its rows.
    LXInstance* Load(const std::string& path) {
        std::u16string wide = text16::FromUtf8(path);
        LXInstance* loaded = LoadReportFile(wide.c_str(), nullptr);
        EXPECT_NE(loaded, nullptr);
        if (loaded == nullptr) return nullptr;
        loaded->flags3 |= lxFlag3NoUserPrompts;
        EXPECT_NE(RunWindowlessSetup(loaded), 0);
        IStorage* stored = nullptr;
        EXPECT_GE(StgOpenStorage(wide.c_str(), nullptr, stgmRead | stgmShareDenyWrite, nullptr, 0, &stored), 0);
        EXPECT_EQ(lxLoadQMRData(stored, loaded, 0), 0);
        if (stored != nullptr) stored->Release();
        return loaded;
    }

    // The crosstab of a parent row, as text.
    static std::string CrosstabOf(LXInstance* parent, int32_t row) {
        ReportGobDefinition* object = FirstReportObject(parent);
        EXPECT_EQ(RetrieveNestedChild(parent, object, row, true), 1) << row;
        LXNestedReport activator(true);
        LXInstance* child = activator.Activate(parent, 0, row, object->band, object);
        return child != nullptr ? RowsText(child) : "<none>";
    }

    std::string folder;
};

// The cells of each employee's crosstab (columns C, O, S).
const char* kReyes = "Acme\t\t10\t5\nBolt\t7.5\t\t\n";
const char* kReyesTyped = "Acme\t\t10\t5\nBolt\t7.5\t99.5\t\n";
const char* kNovak = "Acme\t\t\t3\n";
const char* kHaddad = "Crane\t\t6.00\t\n";

TEST_F(NestedCrosstabSavedTest, EachRowsCrosstabComesBackFromItsSourceRowsWithItsTypedCells) {
    const std::string path = folder + "/sales.qmr";
    {
        LXInstance* parent = RetrievedParent(ReadTextFile(std::string(kFixtures) + "emp_sales.lxs"), db);
        ASSERT_NE(parent, nullptr);
        Destroy destroy{parent};
        ASSERT_EQ(CrosstabOf(parent, 0), kReyes);
        ASSERT_EQ(CrosstabOf(parent, 1), kNovak);
        ASSERT_EQ(CrosstabOf(parent, 2), kHaddad);
        // Bolt's open orders typed into Reyes's crosstab.
        ReportGobDefinition* object = FirstReportObject(parent);
        {
            LXNestedReport activator(true);
            LXInstance* child = activator.Activate(parent, 0, 0, object->band, object);
            ASSERT_NE(child, nullptr);
            ASSERT_EQ(SetItemFromText(child, bufferPrimary, 2, 3, u"99.5"), 0);
        }
        ASSERT_EQ(CrosstabOf(parent, 0), kReyesTyped);
        Save(parent, path, 3);
    }
    // Novak's stream holds the rows of the select (customer, status,
    // amount), not the crosstab's columns.
    std::string stream = CommandOutput(
        "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
        "d=o.openstream('neststg/datanest_2_1_1').read(); "
        "print(' '.join(n for n in ('status','amount_1') if n.encode('utf-16-le') in d))\" '" + path + "'");
    EXPECT_EQ(stream, "status\n");
    // Without the child's source and without the database.
    std::filesystem::remove(folder + "/emp_orders_xt.lxs");
    Exec(db, u"DELETE FROM orders");
    LXInstance* loaded = Load(path);
    ASSERT_NE(loaded, nullptr);
    Destroy destroy{loaded};
    EXPECT_EQ(CrosstabOf(loaded, 0), kReyesTyped);
    EXPECT_EQ(CrosstabOf(loaded, 1), kNovak);
    EXPECT_EQ(CrosstabOf(loaded, 2), kHaddad);
    // Haddad's crosstab counting its orders: made again from the rows the
    // file kept for that row (a column for each status they hold).
    ReportGobDefinition* object = FirstReportObject(loaded);
    LXNestedReport activator(true);
    LXInstance* child = activator.Activate(loaded, 0, 2, object->band, object);
    ASSERT_NE(child, nullptr);
    char16_t* refused = ModifyInstance(child, u"lorvantine.crosstab.values='count(amount for crosstab)'");
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(RowsText(child), "Crane\t2\n");
}

TEST_F(NestedCrosstabSavedTest, FilesKeepingACrosstabsOwnRowsOrNoTypedCellsLoadAsWritten) {
    // A nested crosstab whose stream holds its own rows (as files written
    // before it kept its source rows): those rows, as they are.
    const std::string nested = folder + "/own_rows.qmr";
    {
        LXInstance* parent = RetrievedParent(ReadTextFile(std::string(kFixtures) + "emp_sales.lxs"), db);
        ASSERT_NE(parent, nullptr);
        Destroy destroy{parent};
        for (int32_t row = 0; row < 3; ++row) CrosstabOf(parent, row);
        Save(parent, nested, 3);
        ReportGobDefinition* object = FirstReportObject(parent);
        LXNestedReport activator(true);
        LXInstance* child = activator.Activate(parent, 0, 1, object->band, object);
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(SetItemFromText(child, bufferPrimary, 1, 4, u"42"), 0);
        IStorage* file = nullptr;
        ASSERT_GE(StgOpenStorage(text16::FromUtf8(nested).c_str(), nullptr, stgmReadWrite | stgmShareExclusive,
                                 nullptr, 0, &file),
                  0);
        LXStorage* root = nullptr;
        ASSERT_GE(WrapStorage(file, true, &root), 0);
        LXStorage* nest = nullptr;
        ASSERT_GE(root->OpenStorage(u"neststg", nullptr, stgmReadWrite | stgmShareExclusive, nullptr, 0, &nest), 0);
        LXStream* stream = nullptr;
        ASSERT_GE(nest->CreateStream(u"datanest_2_1_1", stgmCreate | stgmReadWrite | stgmShareExclusive, 0, 0,
                                     &stream),
                  0);
        LXDataBuffer* primary = child->tableData->primaryBuffer;
        EXPECT_EQ(WriteData(stream, child, primary->rows, primary->rowCount, bufferPrimary, DataStreamOptions()), 0);
        stream->Release();
        nest->Release();
        EXPECT_GE(root->Commit(0), 0);
        root->Release();
    }
    // A crosstab on its own, a cell typed, saved with and without the
    // stream of its typed cells (files written before it kept them).
    const std::string alone = folder + "/alone.qmr";
    {
        // Reyes's orders, without the argument.
        std::string source = ReadTextFile(std::string(kFixtures) + "emp_orders_xt.lxs");
        source.replace(source.find(":emp\""), 5, "201\"");
        source.erase(source.find(" arguments="), source.find("\n", source.find(" arguments=")) -
                                                    source.find(" arguments=") + 1);
        std::u16string text = text16::FromUtf8(source);
        char16_t error[256] = {};
        LXInstance* crosstab = lxCompile(text.c_str(), error, nullptr, 0);
        ASSERT_NE(crosstab, nullptr) << text16::ToUtf8(error);
        Destroy destroy{crosstab};
        crosstab->flags3 |= lxFlag3NoUserPrompts;
        ASSERT_NE(RunWindowlessSetup(crosstab), 0);
        SetTransObject(crosstab, db);
        ASSERT_GE(RetrieveDriver(crosstab, 0, nullptr), 0);
        ASSERT_EQ(RowsText(crosstab), kReyes);
        ASSERT_EQ(SetItemFromText(crosstab, bufferPrimary, 2, 3, u"99.5"), 0);
        Save(crosstab, alone, 2);
    }
    std::filesystem::remove(folder + "/emp_orders_xt.lxs");
    Exec(db, u"DELETE FROM orders");
    {
        LXInstance* loaded = Load(nested);
        ASSERT_NE(loaded, nullptr);
        Destroy destroy{loaded};
        EXPECT_EQ(CrosstabOf(loaded, 0), kReyes);
        EXPECT_EQ(CrosstabOf(loaded, 1), "Acme\t\t\t42\n");
    }
    {
        LXInstance* loaded = Load(alone);
        ASSERT_NE(loaded, nullptr);
        Destroy destroy{loaded};
        EXPECT_EQ(RowsText(loaded), kReyesTyped);
    }
    IStorage* file = nullptr;
    ASSERT_GE(StgOpenStorage(text16::FromUtf8(alone).c_str(), nullptr, stgmReadWrite | stgmShareExclusive, nullptr, 0,
                             &file),
              0);
    EXPECT_GE(file->DestroyElement(u"crosstab_cells"), 0);
    EXPECT_GE(file->Commit(0), 0);
    file->Release();
    LXInstance* loaded = Load(alone);
    ASSERT_NE(loaded, nullptr);
    Destroy destroy{loaded};
    EXPECT_EQ(RowsText(loaded), kReyes);
}

// The values list of the crosstab changed while it stands for one row: each
// row's crosstab is made again from that row's own source rows when it is
// next shown, in the columns its data gives (rows made in other columns are
// never read in these).
TEST_F(NestedCrosstabSavedTest, AChangedListMakesEveryRowsCrosstabAgainFromItsOwnRows) {
    LXInstance* parent = RetrievedParent(ReadTextFile(std::string(kFixtures) + "emp_sales.lxs"), db);
    ASSERT_NE(parent, nullptr);
    Destroy destroy{parent};
    for (int32_t row = 0; row < 3; ++row) CrosstabOf(parent, row);
    ReportGobDefinition* object = FirstReportObject(parent);
    {
        LXNestedReport activator(true);
        LXInstance* child = activator.Activate(parent, 0, 0, object->band, object);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(ModifyInstance(child, u"lorvantine.crosstab.values='sum(amount for crosstab), "
                                        u"count(amount for crosstab)'"),
                  nullptr);
    }
    const std::string reyes = "Acme\t\t\t10\t1\t5\t1\nBolt\t7.5\t1\t\t\t\t\n";
    EXPECT_EQ(CrosstabOf(parent, 0), reyes);
    EXPECT_EQ(CrosstabOf(parent, 1), "Acme\t3\t1\n");
    EXPECT_EQ(CrosstabOf(parent, 2), "Crane\t6.00\t2\n");
    EXPECT_EQ(CrosstabOf(parent, 0), reyes);
}

}  // namespace
