// Nested reports over SQLite: a master-detail report retrieves each child
// once per parent row with its argument bound; activation stacks for one
// row and refuses another while busy; the entry guard reaches a child for
// parent row 0 only; nest arguments that do not match give message 39 and
// a report inside itself message 107; child reports are found by object
// name in the report folders only; the nesting paths.
#include "nested_fixture.h"

#include "data/entry.h"
#include "data/nested_context.h"

namespace {

class NestedReportTest : public NestedDbTest {};

TEST_F(NestedReportTest, MasterDetailRetrievesEachChildOncePerParentRowWithBoundArguments) {
    Fill(1000);
    CheckMasterDetail(db, 1000);
}

struct Parent {
    LXInstance* in;
    ~Parent() {
        if (in != nullptr) lxDestroyInstance(in);
    }
};

TEST_F(NestedReportTest, ActivationStacksForOneRowAndRefusesAnotherWhileBusy) {
    Fill(8);
    Parent p{RetrievedParent(kDepartmentsParent, db)};
    ASSERT_NE(p.in, nullptr);
    ReportGobDefinition* object = FirstReportObject(p.in);
    for (int32_t row = 0; row < 8; ++row) ASSERT_EQ(RetrieveNestedChild(p.in, object, row, true), 1);
    const BandDefinition* band = object->band;
    // Department 3 (row 2) has 3 employees, department 6 (row 5) 2.
    LXInstance* a = GetNestedInstance(p.in, 0, 2, band, object);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(NestingLinkOf(a)->useCount, 1);
    EXPECT_EQ(GetNestedInstance(p.in, 0, 2, band, object), a);
    EXPECT_EQ(NestingLinkOf(a)->useCount, 2);
    // Busy for row 2: row 5 gets nothing and changes nothing.
    EXPECT_EQ(GetNestedInstance(p.in, 0, 5, band, object), nullptr);
    EXPECT_EQ(GetRowCount(a->tableData, bufferPrimary), 3);
    EXPECT_NE(ChildRowText(a, 0).find("\te3_0"), std::string::npos);
    ReleaseNestedInstance(a);
    EXPECT_EQ(GetRowCount(a->tableData, bufferPrimary), 3);  // one use left
    ReleaseNestedInstance(a);
    EXPECT_EQ(NestingLinkOf(a)->useCount, 0);
    EXPECT_EQ(GetRowCount(a->tableData, bufferPrimary), 0);  // detached
    EXPECT_EQ(GetRowCount(a->tableData, bufferFilter), 0);
    // The record kept the rows: the same row shows them again, another its own.
    ASSERT_EQ(GetNestedInstance(p.in, 0, 2, band, object), a);
    EXPECT_NE(ChildRowText(a, 2).find("\te3_2"), std::string::npos);
    ReleaseNestedInstance(a);
    ASSERT_EQ(GetNestedInstance(p.in, 0, 5, band, object), a);
    EXPECT_EQ(GetRowCount(a->tableData, bufferPrimary), 2);
    EXPECT_NE(ChildRowText(a, 1).find("\te6_1"), std::string::npos);
    ReleaseNestedInstance(a);
    // A row without a record, and a row past the rows, have no child.
    EXPECT_EQ(GetNestedInstance(p.in, 0, 8, band, object), nullptr);
    EXPECT_EQ(GetNestedInstance(p.in, 1, 0, band, object), nullptr);
    EXPECT_EQ(GetNestedInstance(p.in, 0, -1, band, object), nullptr);
}

TEST_F(NestedReportTest, GuardActivatesAChildForParentRowZeroAndFailsWhileItIsBusy) {
    Fill(4);
    Parent p{RetrievedParent(kDepartmentsParent, db)};
    ASSERT_NE(p.in, nullptr);
    ReportGobDefinition* object = FirstReportObject(p.in);
    for (int32_t row = 0; row < 4; ++row) ASSERT_EQ(RetrieveNestedChild(p.in, object, row, true), 1);
    LXInstance* child = NestedRecordOf(p.in, object, 0)->child;
    struct Case {
        int busyRow;          // -1: the child is not active
        bool reaches;         // the guard resolves to the child
        int32_t rowsInside;   // rows the entry sees
    };
    const Case cases[] = {{-1, true, 1}, {0, true, 1}, {3, false, 0}};
    for (const Case& c : cases) {
        LXNestedReport busy(true);
        if (c.busyRow >= 0) {
            ASSERT_NE(busy.Activate(p.in, 0, c.busyRow, object->band, object), nullptr);
        }
        uint16_t usesBefore = NestingLinkOf(child)->useCount;
        {
            NestedContextGuard guard(child, false);
            EXPECT_EQ(guard.Instance() != nullptr, c.reaches) << c.busyRow;
            if (guard.Instance() != nullptr) {
                EXPECT_EQ(guard.Instance(), child);
                EXPECT_EQ(GetRowCount(child->tableData, bufferPrimary), c.rowsInside);
                EXPECT_EQ(NestingLinkOf(child)->useCount, usesBefore + 1);
            }
        }
        EXPECT_EQ(NestingLinkOf(child)->useCount, usesBefore);
        // An entry on the busy child answers its failure value.
        int answer = RunDataEntry(child, EntryOptions{}, [](LXInstance* in) {
            return int(GetRowCount(in->tableData, bufferPrimary));
        });
        EXPECT_EQ(answer, c.reaches ? c.rowsInside : int(lxBadInstance)) << c.busyRow;
    }
    // A plain report is its own target.
    NestedContextGuard plain(p.in, true);
    EXPECT_EQ(plain.Instance(), p.in);
}

TEST_F(NestedReportTest, NestArgumentsThatDoNotMatchGiveMessage39AndRetrieveNothing) {
    Fill(3);
    std::string source = kDepartmentsParent;
    source.replace(source.find("nest_arguments=((\"dept_id\"))"), 28, "nest_arguments=((\"dept_id\"),(\"name\"))");
    StatementLog log;
    Parent p{RetrievedParent(source, db)};
    ASSERT_NE(p.in, nullptr);
    ReportGobDefinition* object = FirstReportObject(p.in);
    ASSERT_NE(object->nestArguments, nullptr);
    EXPECT_EQ(object->nestArguments->count, 2);
    EXPECT_EQ(RetrieveNestedChild(p.in, object, 0, true), 0);
    EXPECT_EQ(NestingLinkOf(p.in)->lastMessage, 39);
    for (const LoggedStatement& s : log.statements) EXPECT_EQ(s.text.find("employees"), std::string::npos);
    // A string where the child declares a number is refused as well.
    std::string typed = kDepartmentsParent;
    typed.replace(typed.find("((\"dept_id\"))"), 13, "((\"name\"))");
    Parent q{RetrievedParent(typed, db)};
    ASSERT_NE(q.in, nullptr);
    EXPECT_EQ(RetrieveNestedChild(q.in, FirstReportObject(q.in), 1, true), 0);
    EXPECT_EQ(NestingLinkOf(q.in)->lastMessage, 39);
}

TEST_F(NestedReportTest, AReportInsideItselfStopsAtTheSecondLevelWithMessage107) {
    Fill(3);
    WriteReportFile(dir, "loop", R"(release 10;
lorvantine(units=1 processing=0)
detail(height=20)
table(column=(type=long name=dept_id dbname="departments.dept_id")
 retrieve="SELECT dept_id FROM departments ORDER BY dept_id")
report(band=detail dataobject="loop" x="0" y="0" height="20" width="100")
)");
    std::string source = kDepartmentsParent;
    source.replace(source.find("dataobject=\"staff\""), 18, "dataobject=\"loop\"");
    source.replace(source.find(" nest_arguments=((\"dept_id\"))"), 29, "");
    Parent p{RetrievedParent(source, db)};
    ASSERT_NE(p.in, nullptr);
    ReportGobDefinition* object = FirstReportObject(p.in);
    ASSERT_EQ(RetrieveNestedChild(p.in, object, 0, true), 1);
    LXNestedReport first(true);
    LXInstance* child = first.Activate(p.in, 0, 0, object->band, object);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(GetRowCount(child->tableData, bufferPrimary), 3);
    EXPECT_EQ(RetrieveNestedChild(child, FirstReportObject(child), 0, true), 0);
    EXPECT_EQ(NestingLinkOf(p.in)->lastMessage, 107);
    first.Release();
    // Nothing more is made under that root.
    EXPECT_EQ(RetrieveNestedChild(p.in, object, 1, true), 0);
}

TEST_F(NestedReportTest, ChildReportsAreFoundByObjectNameInTheReportFoldersOnly) {
    Fill(2);
    // A report beside the folder, reachable only by a path.
    WriteReportFile(dir + u"/..", "staff_outside", kStaffChild);
    for (const char* name : {"../staff_outside", "sub/staff", "/tmp/staff", "..", "c:staff", ".staff", "missing"}) {
        std::string source = kDepartmentsParent;
        source.replace(source.find("dataobject=\"staff\""), 18, std::string("dataobject=\"") + name + "\"");
        Parent p{RetrievedParent(source, db)};
        ASSERT_NE(p.in, nullptr);
        EXPECT_EQ(RetrieveNestedChild(p.in, FirstReportObject(p.in), 0, true), 0) << name;
        EXPECT_EQ(NestingLinkOf(p.in)->lastMessage, 108) << name;
        // Judged once: later rows give 0 without another load.
        NestingLinkOf(p.in)->lastMessage = 0;
        EXPECT_EQ(RetrieveNestedChild(p.in, FirstReportObject(p.in), 1, true), 0) << name;
        EXPECT_EQ(NestingLinkOf(p.in)->lastMessage, 0) << name;
    }
    std::remove((text16::ToUtf8(dir) + "/../staff_outside.lxs").c_str());
    EXPECT_TRUE(IsPlainObjectName(u"staff"));
    EXPECT_FALSE(IsPlainObjectName(u""));
}

TEST_F(NestedReportTest, NestedPathsNameTheObjectsAndRowsInnermostFirst) {
    Fill(6);
    // Departments, each with its staff three times over (object 3 is used);
    // each employee with the staff of department 1 as object 2.
    WriteReportFile(dir, "staff2", R"(release 10;
lorvantine(units=1 processing=0)
detail(height=18 height.autosize=yes)
table(column=(type=long name=emp_id dbname="employees.emp_id")
 retrieve="SELECT emp_id FROM employees WHERE dept_id = :dept ORDER BY emp_id"
 arguments=(("dept", number)))
report(band=detail dataobject="staff" x="0" y="0" height="20" width="100" nest_arguments=(("1")))
report(band=detail dataobject="staff" x="0" y="0" height="20" width="100" nest_arguments=(("1")))
)");
    std::string source = kDepartmentsParent;
    std::string object = source.substr(source.find("report(band=detail"));
    std::string second = object;
    second.replace(second.find("\"staff\""), 7, "\"staff2\"");
    source = source.substr(0, source.find("report(band=detail")) + object + object + second;
    Parent p{RetrievedParent(source, db)};
    ASSERT_NE(p.in, nullptr);
    GobDefinition* g = p.in->detailBand->firstGob;
    std::vector<ReportGobDefinition*> objects;
    for (; g != nullptr; g = g->next)
        if (g->kind == gobReport) objects.push_back(static_cast<ReportGobDefinition*>(g));
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]->objectIndex, 1);
    EXPECT_EQ(objects[2]->objectIndex, 3);
    EXPECT_EQ(BuildNestedRowPath(p.in), u"");
    EXPECT_EQ(BuildNestedInstancePath(p.in, u"x"), u"x");
    ASSERT_EQ(RetrieveNestedChild(p.in, objects[2], 4, true), 1);  // department 5: one employee
    LXNestedReport outer(true);
    LXInstance* child = outer.Activate(p.in, 2, 4, objects[2]->band, objects[2]);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(BuildNestedRowPath(child), u"3");
    EXPECT_EQ(BuildNestedInstancePath(child), u"5");
    ReportGobDefinition* inner = nullptr;
    for (g = child->detailBand->firstGob; g != nullptr; g = g->next)
        if (g->kind == gobReport) inner = static_cast<ReportGobDefinition*>(g);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->objectIndex, 2);
    ASSERT_EQ(RetrieveNestedChild(child, inner, 0, true), 1);
    LXNestedReport deeper(true);
    LXInstance* grandchild = deeper.Activate(child, 1, 0, inner->band, inner);
    ASSERT_NE(grandchild, nullptr);
    EXPECT_EQ(BuildNestedRowPath(grandchild), u"2_3");
    EXPECT_EQ(BuildNestedInstancePath(grandchild), u"1_5");
    EXPECT_EQ(GetNestingDepth(grandchild, 0), 2);
    EXPECT_EQ(GetRowCount(grandchild->tableData, bufferPrimary), 1);  // department 1's employee
}

// The object's criteria restrict every row's child: they go into the
// child's query rows once, and each retrieve binds them beside the nest
// argument. Criteria the child cannot take give message 37 and no retrieve.
TEST_F(NestedReportTest, CriteriaOfTheObjectRestrictEveryChildOrGiveMessage37) {
    Fill(5);
    std::string source = kDepartmentsParent;
    source.replace(source.find("nest_arguments="), 0, "criteria=\"> 4\" ");
    StatementLog log;
    Parent p{RetrievedParent(source, db)};
    ASSERT_NE(p.in, nullptr);
    ReportGobDefinition* object = FirstReportObject(p.in);
    for (int32_t row = 0; row < 5; ++row) ASSERT_EQ(RetrieveNestedChild(p.in, object, row, true), 1) << row;
    std::vector<const LoggedStatement*> children;
    for (const LoggedStatement& s : log.statements)
        if (s.text.find("employees") != std::string::npos) children.push_back(&s);
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(children[2]->params, (std::vector<std::string>{"3", "4"}));
    // Department 3 has employees 4 to 6, department 5 employee 7.
    struct Case {
        int32_t row;
        int32_t count;
        const char* first;
    } cases[] = {{0, 0, ""}, {1, 0, ""}, {2, 2, "\te3_1"}, {4, 1, "\te5_0"}};
    for (const Case& c : cases) {
        LXNestedReport activator(true);
        LXInstance* child = activator.Activate(p.in, 0, c.row, object->band, object);
        ASSERT_NE(child, nullptr);
        ASSERT_EQ(GetRowCount(child->tableData, bufferPrimary), c.count) << c.row;
        if (c.count > 0) {
            EXPECT_NE(ChildRowText(child, 0).find(c.first), std::string::npos) << c.row;
        }
    }

    for (const char* bad : {"> four", "1\t2\t3"}) {
        std::string refused = kDepartmentsParent;
        refused.replace(refused.find("nest_arguments="), 0, std::string("criteria=\"") + bad + "\" ");
        for (size_t tab; (tab = refused.find('\t')) != std::string::npos;) refused.replace(tab, 1, "~t");
        StatementLog none;
        Parent q{RetrievedParent(refused, db)};
        ASSERT_NE(q.in, nullptr);
        ReportGobDefinition* o = FirstReportObject(q.in);
        EXPECT_EQ(RetrieveNestedChild(q.in, o, 2, true), 0) << bad;
        EXPECT_EQ(NestingLinkOf(q.in)->lastMessage, 37) << bad;
        EXPECT_EQ(RetrieveNestedChild(q.in, o, 3, true), 0) << bad;
        for (const LoggedStatement& s : none.statements) EXPECT_EQ(s.text.find("employees"), std::string::npos);
    }
}

TEST_F(NestedReportTest, DestroyingAnObjectsChildrenResetsItsRecords) {
    Fill(4);
    Parent p{RetrievedParent(kDepartmentsParent, db)};
    ASSERT_NE(p.in, nullptr);
    ReportGobDefinition* object = FirstReportObject(p.in);
    for (int32_t row = 0; row < 4; ++row) ASSERT_EQ(RetrieveNestedChild(p.in, object, row, true), 1);
    DestroyNestedChildren(p.in, object, false);
    NestedChildRecord* record = NestedRecordOf(p.in, object, 2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->child, nullptr);
    EXPECT_EQ(record->flags, nestedRecordNoRetrieve);
    EXPECT_EQ(NestingLinkOf(p.in)->children, nullptr);
    DestroyNestedChildren(p.in, object, true);
    EXPECT_EQ(NestedRecordOf(p.in, object, 2), nullptr);
    // Made again from scratch.
    EXPECT_EQ(RetrieveNestedChild(p.in, object, 2, true), 1);
}

}  // namespace

namespace {

// ":name" in an object's criteria takes the parent row's item of that
// column: bound as a value, "is NULL" for a null item; a name the parent
// lacks retrieves nothing.
TEST_F(NestedReportTest, CriteriaValuesWithAColonReadTheParentRow) {
    Fill(3);
    Exec(db, u"UPDATE departments SET name = NULL WHERE dept_id = 2");
    Exec(db, u"UPDATE employees SET name = 'd3' WHERE emp_id = 4");
    struct Case {
        const char* criteria;
        std::vector<int32_t> counts;  // per parent row
        const char* statement;        // a piece of the second child's statement
        std::vector<std::string> params;
    } cases[] = {
        {"= :dept_id", {1, 1, 0}, "emp_id =", {"2", "2"}},
        {"~t= :name", {0, 0, 1}, "name is  NULL", {"2"}},
        {"~t:name", {0, 0, 1}, "name is  NULL", {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        std::string source = kDepartmentsParent;
        source.replace(source.find("nest_arguments="), 0, std::string("criteria=\"") + c.criteria + "\" ");
        StatementLog log;
        Parent p{RetrievedParent(source, db)};
        ASSERT_NE(p.in, nullptr);
        ReportGobDefinition* object = FirstReportObject(p.in);
        for (int32_t row = 0; row < 3; ++row) ASSERT_EQ(RetrieveNestedChild(p.in, object, row, true), 1) << row;
        std::vector<const LoggedStatement*> children;
        for (const LoggedStatement& s : log.statements)
            if (s.text.find("employees") != std::string::npos) children.push_back(&s);
        ASSERT_EQ(children.size(), 3u);
        EXPECT_NE(children[1]->text.find(c.statement), std::string::npos) << children[1]->text;
        EXPECT_EQ(children[1]->params, c.params);
        // The value travels as a parameter, never in the text.
        EXPECT_EQ(children[2]->text.find("d3"), std::string::npos) << children[2]->text;
        for (int32_t row = 0; row < 3; ++row) {
            LXNestedReport activator(true);
            LXInstance* child = activator.Activate(p.in, 0, row, object->band, object);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(GetRowCount(child->tableData, bufferPrimary), c.counts[size_t(row)]) << row;
        }
    }

    // A column the parent does not have: no child statement runs.
    std::string source = kDepartmentsParent;
    source.replace(source.find("nest_arguments="), 0, "criteria=\"= :nosuch\" ");
    StatementLog log;
    Parent p{RetrievedParent(source, db)};
    ASSERT_NE(p.in, nullptr);
    ReportGobDefinition* object = FirstReportObject(p.in);
    RetrieveNestedChild(p.in, object, 0, true);
    for (const LoggedStatement& s : log.statements) EXPECT_EQ(s.text.find("employees"), std::string::npos) << s.text;
}

}  // namespace
