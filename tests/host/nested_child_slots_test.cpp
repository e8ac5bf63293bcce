// The host reaches a nested report's children through the interfaces: the
// external interface's GetChildAt hands out the child of a named report
// object for a parent row (retrieved for that row on demand), and GetChild
// of a nested-style report the child for the first row; names of other
// objects and rows the parent does not have give none. An import into the
// child goes back into the first parent row's data in the child's order.
#include "../styles/nested_fixture.h"

#include "host/iface_objects.h"
#include "lorvantine_interfaces.h"

namespace {

class NestedChildSlotsTest : public NestedDbTest {
protected:
    void SetUp() override {
        NestedDbTest::SetUp();
        ext = CreateExternalFunctions();
        sem = CreateSemanticFunctions();
        ASSERT_TRUE(ext != nullptr && sem != nullptr);
    }
    void TearDown() override {
        if (ext != nullptr) ext->slots->Release(ext);
        if (sem != nullptr) sem->slots->Release(sem);
        NestedDbTest::TearDown();
    }
    lvExternalFunctions* ext = nullptr;
    lvSemanticFunctions* sem = nullptr;
};

TEST_F(NestedChildSlotsTest, GetChildAtHandsOutTheChildOfARow) {
    Fill(4);
    Destroy parent{RetrievedParent(kDepartmentsParent, db)};
    ASSERT_NE(parent.in, nullptr);
    struct Case {
        const char16_t* name;
        int32_t row;
        bool found;
    };
    const Case cases[] = {{u"staff", 3, true}, {u"STAFF", 1, true}, {u"staff", 0, false}, {u"staff", 5, false},
                          {u"dept_id", 1, false}, {u"nothing", 1, false}, {nullptr, 1, false}};
    for (const Case& c : cases) {
        LXInstance* child = reinterpret_cast<LXInstance*>(1);
        lvWindow window = reinterpret_cast<lvWindow>(1);
        ASSERT_EQ(ext->slots->GetChildAt(ext, parent.in, c.name, c.row, &child, &window), 1);
        EXPECT_EQ(child != nullptr, c.found) << c.row;
        EXPECT_EQ(window, nullptr);
        if (child == nullptr) continue;
        // The child holds the row's data while it is activated for the row.
        ReportGobDefinition* object = FirstReportObject(parent.in);
        ASSERT_EQ(ActivateNestedChild(parent.in, object, c.row - 1), child);
        EXPECT_EQ(GetRowCount(child->tableData, bufferPrimary), c.row % 4);
        ReleaseNestedInstance(child);
        EXPECT_EQ(NestingLinkOf(child)->useCount, 0) << "the slot keeps no activation";
    }
    // GetChild reaches report objects only in a nested-style report.
    LXInstance* child = reinterpret_cast<LXInstance*>(1);
    ASSERT_EQ(ext->slots->GetChild(ext, parent.in, u"staff", &child, nullptr), 1);
    EXPECT_EQ(child, nullptr);
    parent.in->presentationStyle = lxStyleNested;
    ASSERT_EQ(sem->slots->GetChild(sem, parent.in, u"staff", &child, nullptr), 1);
    ASSERT_NE(child, nullptr);
    int32_t rows = -1;
    // An entry on the child reaches the first parent row's data.
    ASSERT_EQ(sem->slots->GetRowCount(sem, child, &rows), 1);
    EXPECT_EQ(rows, 1);
}

TEST_F(NestedChildSlotsTest, AnImportIntoTheChildGoesBackIntoTheFirstParentRow) {
    std::string sorted = kStaffChild;
    sorted.replace(sorted.find(" arguments="), 0, " sort=\"name D\"");
    WriteReportFile(dir, "staff", sorted);
    Fill(2);
    Destroy parent{RetrievedParent(kDepartmentsParent, db)};
    ASSERT_NE(parent.in, nullptr);
    parent.in->presentationStyle = lxStyleNested;
    LXInstance* child = nullptr;
    ASSERT_EQ(sem->slots->GetChild(sem, parent.in, u"staff", &child, nullptr), 1);
    ASSERT_NE(child, nullptr);
    std::u16string text = u"50\tzed\n51\tadam\n";
    lvImportRequest request{text.c_str(), 0x0002, 1, 0, 1, 0, 1};
    int32_t out = 0;
    ASSERT_EQ(sem->slots->ImportFile(sem, child, 0, reinterpret_cast<intptr_t>(&request), &out), 1);
    EXPECT_EQ(out, 2);
    // The first department's rows, as its row holds them: its employee and
    // the two imported, by name descending.
    ReportGobDefinition* object = FirstReportObject(parent.in);
    ASSERT_EQ(ActivateNestedChild(parent.in, object, 0), child);
    ASSERT_EQ(GetRowCount(child->tableData, bufferPrimary), 3);
    std::string names;
    for (int32_t row = 0; row < 3; ++row) names += ChildRowText(child, row) + "|";
    EXPECT_EQ(names, "50\tzed\n|1\te1_0\n|51\tadam\n|");
    ReleaseNestedInstance(child);
    // The second department's rows are its own.
    ASSERT_EQ(RetrieveNestedChild(parent.in, object, 1, true), 1);
    ASSERT_EQ(ActivateNestedChild(parent.in, object, 1), child);
    EXPECT_EQ(GetRowCount(child->tableData, bufferPrimary), 2);
    ReleaseNestedInstance(child);
}

}  // namespace
