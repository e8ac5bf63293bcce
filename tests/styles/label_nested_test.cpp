// Nested reports in labels: every label of a block shows the child for its
// own data row (the label's copy stands for the hidden source object, one
// child instance serving all of them), each parent row retrieved once; the
// labels printed to PDF and read back with pdftotext.
#include "styles/nested_fixture.h"

#include <regex>
#include <sstream>

#include "objects/gob.h"
#include "paint/print_manager.h"
#include "command_support.h"

namespace {

// Labels of 180 x 120 pixels, three across and two down: the department's
// name and its staff below it.
const char* kDepartmentLabels = R"(release 10;
lorvantine(units=1 processing=2 print.printername="Label Printer" label.width=180 label.height=120 label.rows=2
 label.rows.spacing=5 label.columns=3 label.columns.spacing=10 label.topdown=no label.shape=rectangle)
detail(height=120)
table(column=(type=long name=dept_id dbname="departments.dept_id")
 column=(type=char(40) name=name dbname="departments.name")
 retrieve="SELECT dept_id, name FROM departments ORDER BY dept_id")
column(band=detail id=2 x="2" y="2" height="16" width="170")
report(band=detail name=staff dataobject="staff" x="2" y="20" height="98" width="170" height.autosize=yes nest_arguments=(("dept_id")))
)";

class LabelNestedTest : public NestedDbTest {
protected:
    void SetUp() override {
        NestedDbTest::SetUp();
        // One block of six labels a sheet.
        AddSixByFourPrinter(u"Label Printer");
        // Department d has d % 4 employees, e<d>_0 ...
        Fill(7);
    }
};

std::vector<ReportGobDefinition*> ReportCopies(LXInstance* in) {
    std::vector<ReportGobDefinition*> out;
    for (GobDefinition* g = in->detailBand->firstGob; g != nullptr; g = g->next)
        if (g->kind == gobReport && (g->flags & gobFlagLabelCopy) != 0)
            out.push_back(static_cast<ReportGobDefinition*>(g));
    return out;
}

}  // namespace

TEST_F(LabelNestedTest, EachLabelStandsForTheSourceOnItsOwnRow) {
    LXInstance* parent = RetrievedParent(kDepartmentLabels, db);
    ASSERT_NE(parent, nullptr);
    Destroy destroy{parent};
    ReportGobDefinition* source = FirstReportObject(parent);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->flags & gobFlagLabelCopy, 0);
    std::vector<ReportGobDefinition*> copies = ReportCopies(parent);
    ASSERT_EQ(copies.size(), 6u);
    for (int32_t slot = 0; slot < 6; ++slot) {
        int32_t row = 6;
        EXPECT_EQ(NestedObjectForRow(copies[size_t(slot)], &row), source) << slot;
        EXPECT_EQ(row, 6 + slot);
        // Kept to its label.
        EXPECT_EQ(copies[size_t(slot)]->flags & gobFlagHeightAutosize, 0);
    }
    int32_t row = 3;
    EXPECT_EQ(NestedObjectForRow(source, &row), source);
    EXPECT_EQ(row, 3);
    // The copies are neither numbered nor listed as report objects.
    ASSERT_EQ(ReportObjectsOf(parent).size(), 1u);
    EXPECT_EQ(source->objectIndex, 1);
}

TEST_F(LabelNestedTest, EveryLabelPrintsTheStaffOfItsOwnDepartmentOnce) {
    if (!HaveCommand("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    StatementLog log;
    LXInstance* parent = RetrievedParent(kDepartmentLabels, db);
    ASSERT_NE(parent, nullptr);
    std::string pdf = text16::ToUtf8(dir) + "/labels.pdf";
    {
        PrintManager manager(parent);
        manager.SetOutputFile(text16::FromUtf8(pdf), PrintOutput::Pdf);
        EXPECT_EQ(manager.PrintReport(false, nullptr, false), 0);
    }
    lxDestroyInstance(parent);
    // One retrieve of the staff per department with a staff label.
    std::vector<std::string> bound;
    for (const LoggedStatement& s : log.statements)
        if (s.text.find("employees") != std::string::npos && !s.params.empty()) bound.push_back(s.params[0]);
    EXPECT_EQ(bound, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));

    std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    std::vector<std::string> sheets;
    std::stringstream all(text);
    std::string sheet;
    while (std::getline(all, sheet, '\f'))
        if (sheet.find_first_not_of(" \n") != std::string::npos) sheets.push_back(sheet);
    ASSERT_EQ(sheets.size(), 2u) << text;
    // Every employee once, on the sheet of the department's block.
    std::map<std::string, int> seen;
    const std::regex name("e[0-9]_[0-9]");
    for (size_t s = 0; s < sheets.size(); ++s) {
        const std::string& text = sheets[s];
        for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
            ++seen[it->str()];
            EXPECT_EQ(s, it->str()[1] == '7' ? 1u : 0u) << it->str();
        }
    }
    EXPECT_EQ(seen.size(), 12u) << text;
    for (const auto& [employee, times] : seen) EXPECT_EQ(times, 1) << employee;
    // Side by side: each label's staff under its own department.
    auto lineOf = [&](const std::string& what) {
        size_t at = sheets[0].find(what);
        if (at == std::string::npos) return std::string();
        size_t begin = sheets[0].rfind('\n', at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        return sheets[0].substr(begin, sheets[0].find('\n', at) - begin);
    };
    std::string heads = lineOf("d1");
    std::string first = lineOf("e1_0");
    ASSERT_FALSE(heads.empty());
    ASSERT_FALSE(first.empty()) << sheets[0];
    EXPECT_LT(first.find("e1_0"), first.find("e2_0")) << first;
    EXPECT_LT(first.find("e2_0"), first.find("e3_0")) << first;
    EXPECT_NEAR(double(first.find("e2_0")), double(heads.find("d2")), 2.0) << heads << "\n" << first;
    EXPECT_NEAR(double(first.find("e3_0")), double(heads.find("d3")), 2.0) << heads << "\n" << first;
    // The second line of labels: department 4 has nobody, 5 and 6 theirs.
    std::string second = lineOf("e5_0");
    EXPECT_NE(second.find("e6_0"), std::string::npos) << second;
    EXPECT_EQ(lineOf("e3_2").find("e2_"), std::string::npos);
}
