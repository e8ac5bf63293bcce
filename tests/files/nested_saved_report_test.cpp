// Nested reports in a saved-report file: the children's definitions go to
// "lxstg" and each parent row's child rows to a "datanest" stream of
// "neststg" (read back by olefile, in the system's python3); a report loaded from the file gives its
// report objects their children and rows from the file, with no database
// and no report folder holding the child.
#include "styles/nested_fixture.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <set>

#include "data/data_services.h"
#include "data/filter_text.h"
#include "data/row_delete.h"
#include "data/row_moves.h"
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

class NestedSavedReportTest : public NestedDbTest {};

TEST_F(NestedSavedReportTest, ChildrenAndTheirRowsComeBackFromTheFile) {
    Fill(7);  // department d has d % 4 employees
    std::string folder = text16::ToUtf8(dir);
    std::string staff = ReadTextFile(folder + "/staff.lxs");
    // Without row states the streams are named by row number, with them by
    // row id; either way each row finds its own rows again.
    for (bool rowStates : {false, true}) {
        WriteReportFile(dir, "staff", staff);
        std::string path = folder + (rowStates ? "/states.qmr" : "/plain.qmr");
        std::u16string wide = text16::FromUtf8(path);
        {
            LXInstance* parent = RetrievedParent(kDepartmentsParent, db);
            ASSERT_NE(parent, nullptr);
            Destroy destroy{parent};
            ReportGobDefinition* object = FirstReportObject(parent);
            for (int32_t row = 0; row < 7; ++row) ASSERT_EQ(RetrieveNestedChild(parent, object, row, true), 1);
            IStorage* inner = nullptr;
            ASSERT_GE(StgCreateDocfile(wide.c_str(), stgmCreate | stgmReadWrite | stgmShareExclusive, 0, &inner), 0);
            LXStorage* root = nullptr;
            ASSERT_GE(WrapStorage(inner, true, &root), 0);
            EXPECT_EQ(SaveQMRFile(root, parent, rowStates ? 1 : 0), 7);
            EXPECT_GE(root->Commit(0), 0);
            root->Release();
        }
        // An independent reader finds the child's definition and one stream
        // of rows per parent row (department 4 has none and still gets one).
        std::string entries = CommandOutput("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                            "print('\\n'.join('/'.join(e) for e in o.listdir()))\" '" + path + "'");
        EXPECT_NE(entries.find("lxstg/source_1"), std::string::npos) << entries;
        size_t streams = 0;
        for (size_t at = entries.find("neststg/datanest_"); at != std::string::npos;
             at = entries.find("neststg/datanest_", at + 1))
            ++streams;
        EXPECT_EQ(streams, 7u) << entries;
        for (int row = 1; row <= 7 && !rowStates; ++row)
            EXPECT_NE(entries.find("neststg/datanest_" + std::to_string(row) + "_1_1"), std::string::npos) << entries;
        // Without the child's source in the report folder and without a database.
        std::filesystem::remove(folder + "/staff.lxs");
        LXInstance* loaded = LoadReportFile(wide.c_str(), nullptr);
        ASSERT_NE(loaded, nullptr);
        Destroy destroy{loaded};
        loaded->flags3 |= lxFlag3NoUserPrompts;
        ASSERT_NE(RunWindowlessSetup(loaded), 0);
        IStorage* stored = nullptr;
        ASSERT_GE(StgOpenStorage(wide.c_str(), nullptr, stgmRead | stgmShareDenyWrite, nullptr, 0, &stored), 0);
        EXPECT_EQ(lxLoadQMRData(stored, loaded, rowStates ? 1 : 0), 0);
        stored->Release();
        ASSERT_EQ(GetRowCount(loaded->tableData, bufferPrimary), 7);
        ReportGobDefinition* object = FirstReportObject(loaded);
        ASSERT_NE(object, nullptr);
        for (int32_t row = 0; row < 7; ++row) {
            ASSERT_EQ(RetrieveNestedChild(loaded, object, row, true), 1) << row;
            LXNestedReport activator(true);
            LXInstance* child = activator.Activate(loaded, 0, row, object->band, object);
            ASSERT_NE(child, nullptr) << row;
            int department = row + 1;
            ASSERT_EQ(GetRowCount(child->tableData, bufferPrimary), department % 4) << row << " " << rowStates;
            for (int k = 0; k < department % 4; ++k)
                EXPECT_NE(ChildRowText(child, k).find("\te" + std::to_string(department) + "_" + std::to_string(k)),
                          std::string::npos)
                    << row << " " << k;
        }
    }
}


// The departments parent with a key and an update table, so that deleted
// rows wait in the delete buffer.
std::string UpdatableParent() {
    std::string source = kDepartmentsParent;
    source.replace(source.find("type=long name=dept_id"), 22, "type=long key=yes name=dept_id");
    size_t at = source.find("ORDER BY dept_id\"") + 17;
    source.insert(at, " update=\"departments\"");
    return source;
}

// The department number of a parent row (its first column).
int DepartmentOf(LXInstance* parent, int32_t row) {
    return std::stoi(ChildRowText(parent, row));
}

TEST_F(NestedSavedReportTest, DeletedAndFilteredRowsKeepTheirChildrenThroughTheFile) {
    Fill(7);
    std::string folder = text16::ToUtf8(dir);
    for (bool rowStates : {false, true}) {
        std::string path = folder + (rowStates ? "/moved_states.qmr" : "/moved.qmr");
        std::u16string wide = text16::FromUtf8(path);
        {
            LXInstance* parent = RetrievedParent(UpdatableParent(), db);
            ASSERT_NE(parent, nullptr);
            Destroy destroy{parent};
            ReportGobDefinition* object = FirstReportObject(parent);
            for (int32_t row = 0; row < 7; ++row) ASSERT_EQ(RetrieveNestedChild(parent, object, row, true), 1);
            // Departments 2 and 3 deleted, 5 and 7 filtered out.
            ASSERT_EQ(DeleteRowAt(parent, 3, bufferPrimary), 1);
            ASSERT_EQ(DeleteRowAt(parent, 2, bufferPrimary), 1);
            ASSERT_EQ(SetFilterText(parent, u"dept_id <> 5 and dept_id <> 7"), 1);
            ApplyFilter(parent, 0, 0);
            ASSERT_EQ(GetRowCount(parent->tableData, bufferPrimary), 3);
            ASSERT_EQ(GetRowCount(parent->tableData, bufferFilter), 2);
            IStorage* inner = nullptr;
            ASSERT_GE(StgCreateDocfile(wide.c_str(), stgmCreate | stgmReadWrite | stgmShareExclusive, 0, &inner), 0);
            LXStorage* root = nullptr;
            ASSERT_GE(WrapStorage(inner, true, &root), 0);
            EXPECT_EQ(SaveQMRFile(root, parent, rowStates ? 1 : 0), 3);
            EXPECT_GE(root->Commit(0), 0);
            root->Release();
        }
        std::string entries = CommandOutput("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                            "print('\\n'.join('/'.join(e) for e in o.listdir()))\" '" + path + "'");
        // Department 3 (deleted second, so first in its buffer) and 7.
        if (!rowStates) {
            EXPECT_NE(entries.find("nestdata_deleted/datanest_1_1"), std::string::npos) << entries;
            EXPECT_NE(entries.find("nestdata_filtered/datanest_2_1"), std::string::npos) << entries;
        }
        std::filesystem::remove(folder + "/staff.lxs");
        LXInstance* loaded = LoadReportFile(wide.c_str(), nullptr);
        ASSERT_NE(loaded, nullptr);
        Destroy destroy{loaded};
        loaded->flags3 |= lxFlag3NoUserPrompts;
        ASSERT_NE(RunWindowlessSetup(loaded), 0);
        IStorage* stored = nullptr;
        ASSERT_GE(StgOpenStorage(wide.c_str(), nullptr, stgmRead | stgmShareDenyWrite, nullptr, 0, &stored), 0);
        EXPECT_EQ(lxLoadQMRData(stored, loaded, rowStates ? 1 : 0), 0);
        stored->Release();
        ASSERT_EQ(GetRowCount(loaded->tableData, bufferDelete), 2);
        // Every row back in the primary buffer shows its own employees.
        ASSERT_EQ(RowsCopyMove(loaded, 1, 2, bufferDelete, loaded, 1, bufferPrimary, rowsMove), 0);
        ASSERT_EQ(SetFilterText(loaded, u"dept_id > 0"), 1);
        ApplyFilter(loaded, 0, 0);
        ASSERT_EQ(GetRowCount(loaded->tableData, bufferPrimary), 7);
        ReportGobDefinition* object = FirstReportObject(loaded);
        std::set<int> seen;
        for (int32_t row = 0; row < 7; ++row) {
            int department = DepartmentOf(loaded, row);
            seen.insert(department);
            ASSERT_EQ(RetrieveNestedChild(loaded, object, row, true), 1) << row;
            LXNestedReport activator(true);
            LXInstance* child = activator.Activate(loaded, 0, row, object->band, object);
            ASSERT_NE(child, nullptr) << row;
            ASSERT_EQ(GetRowCount(child->tableData, bufferPrimary), department % 4) << department << " " << rowStates;
            for (int k = 0; k < department % 4; ++k)
                EXPECT_NE(ChildRowText(child, k).find("\te" + std::to_string(department) + "_" + std::to_string(k)),
                          std::string::npos)
                    << department << " " << k;
        }
        EXPECT_EQ(seen.size(), 7u);
        WriteReportFile(dir, "staff", kStaffChild);
    }
}

}  // namespace
