// The host reaches a nested report's children through the interfaces: the
// external interface's GetChildAt hands out the child of a named report
// object for a parent row (retrieved for that row on demand), and GetChild
// of a nested-style report the child for the first row; names of other
// objects and rows the parent does not have give none.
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

}  // namespace
