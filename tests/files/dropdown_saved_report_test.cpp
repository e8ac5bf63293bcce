// Drop-down report children in a saved-report file: the child's definition
// goes to "lxstg" and its rows to a "dataddlx" stream of "neststg" (read
// back by olefile, in the system's python3); a report loaded from the file
// takes its drop-down child and the child's rows from the file, with no
// database and no report folder holding the child.
#include "styles/nested_fixture.h"

#include <filesystem>

#include "control/dropdown_helper.h"
#include "files/data_stream.h"
#include "files/saved_report.h"
#include "files/storage_wrappers.h"
#include "objects/column.h"
#include "platform/com/storage.h"
#include "command_support.h"

namespace {

// The drop-down child: two columns, of which only label is drawn in the detail band. The id is
// still selected because the parent matches its own values against it.
const char kSizes[] =
    "release 10;\ndetail(height=20)\n"
    "table(column=(type=long name=id dbname=\"id\") column=(type=char(20) name=label dbname=\"label\")"
    " retrieve=\"SELECT id, label FROM sizes ORDER BY id\")\n"
    "column(band=detail id=2 x=\"2\" y=\"2\" width=\"90\" height=\"16\" name=label)\n";

// The parent: its size column holds an id of sizes and shows the label found for it, so a stored 2
// is shown as "Two".
const char kFruit[] =
    "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\n"
    "table(column=(type=long name=id dbname=\"id\") column=(type=long name=size dbname=\"size\")"
    " retrieve=\"SELECT id, size FROM fruit ORDER BY id\")\n"
    "column(band=detail id=1 x=\"2\" y=\"2\" width=\"40\" height=\"18\" name=id tabsequence=10)\n"
    "column(band=detail id=2 x=\"50\" y=\"2\" width=\"90\" height=\"18\" name=size tabsequence=20"
    " ddlx.name=sizes ddlx.displaycolumn=label ddlx.datacolumn=id)\n";

class DropDownSavedReportTest : public DbTest {
protected:
    // The child's source is written to the report folder before any test body runs, since the
    // parent refers to it only by the name sizes.
    void SetUp() override {
        DbTest::SetUp();
        SetReportFolders({dir});
        WriteReportFile(dir, "sizes", kSizes);
        db = Connect(u"fruit.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE sizes (id INTEGER PRIMARY KEY, label TEXT)");
        Exec(db, u"INSERT INTO sizes VALUES (1, 'One'), (2, 'Two'), (3, 'Three')");
        Exec(db, u"CREATE TABLE fruit (id INTEGER PRIMARY KEY, size INTEGER)");
        Exec(db, u"INSERT INTO fruit VALUES (1, 2), (2, 3)");
    }
    void TearDown() override {
        // The folder list is set outside this object, so it is emptied here and the next test does
        // not search this one's folder.
        SetReportFolders({});
        DbTest::TearDown();
    }
    shTransaction* db = nullptr;
};

// Index 2 is the size column of kFruit, the one with the drop-down. The cast is unchecked, so this
// suits only reports laid out like kFruit.
const ColumnDefinition* SizeColumn(LXInstance* report) {
    return static_cast<const ColumnDefinition*>(report->tableData->columns[2].object);
}

TEST_F(DropDownSavedReportTest, TheChildAndItsRowsComeBackFromTheFile) {
    const std::string folder = text16::ToUtf8(dir);
    const std::string path = folder + "/fruit.qmr";
    const std::u16string wide = text16::FromUtf8(path);
    {
        // The child is retrieved once, through the report's connection.
        LXInstance* report = RetrievedParent(kFruit, db);
        ASSERT_NE(report, nullptr);
        Destroy destroy{report};
        ASSERT_EQ(GetRowCount(report->tableData, bufferPrimary), 2);
        // Checked before saving: the child must already hold its three rows, or the file would
        // have none to give back.
        LXInstance* child = DropDownChildOf(report, SizeColumn(report));
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(GetRowCount(child->tableData, bufferPrimary), 3);
        IStorage* inner = nullptr;
        ASSERT_GE(StgCreateDocfile(wide.c_str(), stgmCreate | stgmReadWrite | stgmShareExclusive, 0, &inner), 0);
        LXStorage* root = nullptr;
        ASSERT_GE(WrapStorage(inner, true, &root), 0);
        // The result counts the parent's 2 rows, not the child's 3. The commit comes before the
        // release, and only the wrapper is released here, not inner.
        EXPECT_EQ(SaveQMRFile(root, report, 0), 2);
        EXPECT_GE(root->Commit(0), 0);
        root->Release();
    }
    // A reader independent of the code under test lists each entry as a path joined with slashes,
    // so the names are checked as they stand in the file.
    std::string entries = CommandOutput("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                        "print('\\n'.join('/'.join(e) for e in o.listdir()))\" '" + path + "'");
    EXPECT_NE(entries.find("lxstg/source_1"), std::string::npos) << entries;
    EXPECT_NE(entries.find("neststg/dataddlx_0_2_0"), std::string::npos) << entries;

    // Without the child's source in the report folder and without a database.
    std::filesystem::remove(folder + "/sizes.lxs");
    // The first report is gone with its block, and this one is never given db. With sizes.lxs
    // removed, the file is the only source left for the child.
    LXInstance* loaded = LoadReportFile(wide.c_str(), nullptr);
    ASSERT_NE(loaded, nullptr);
    Destroy destroy{loaded};
    loaded->flags3 |= lxFlag3NoUserPrompts;
    ASSERT_NE(RunWindowlessSetup(loaded), 0);
    IStorage* stored = nullptr;
    ASSERT_GE(StgOpenStorage(wide.c_str(), nullptr, stgmRead | stgmShareDenyWrite, nullptr, 0, &stored), 0);
    // Rows are loaded in a separate step after the setup. Success is 0 here, unlike the save,
    // which returns a row count.
    EXPECT_EQ(lxLoadQMRData(stored, loaded, 0), 0);
    stored->Release();
    ASSERT_EQ(GetRowCount(loaded->tableData, bufferPrimary), 2);
    LXInstance* child = DropDownChildOf(loaded, SizeColumn(loaded));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetRowCount(child->tableData, bufferPrimary), 3);
    std::u16string shown;
    // Rows count from 0: row 0 is fruit 1 with size 2, hence "Two"; row 1 is fruit 2 with size 3,
    // hence "Three".
    ASSERT_TRUE(DropDownItemDisplayText(loaded, 0, SizeColumn(loaded), &shown));
    EXPECT_EQ(shown, u"Two");
    ASSERT_TRUE(DropDownItemDisplayText(loaded, 1, SizeColumn(loaded), &shown));
    EXPECT_EQ(shown, u"Three");
}

}  // namespace
