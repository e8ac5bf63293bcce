// Shared set-up of the nested-report tests: child report sources written
// into a report folder, a parent compiled over a connection the test owns,
// and a statement log that records what the transaction layer prepares.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "control/control_window.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "core/report_folders.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "platform/db/transaction.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/list.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi_config.h"

// One prepared statement: its text and its bound values (doubles, decimals
// as their text, texts as UTF-8, dates as yyyy-mm-dd, times as hh:mm:ss;
// other types as their type code).
struct LoggedStatement {
    std::string text;
    std::vector<std::string> params;
};

class StatementLog {
public:
    StatementLog() { shDbSetStatementLog(&StatementLog::Record, this); }
    ~StatementLog() { shDbSetStatementLog(nullptr, nullptr); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;
    std::vector<LoggedStatement> statements;

private:
    static void Record(void* context, const shTransaction*, const char16_t* text, const shList* params) {
        LoggedStatement s;
        s.text = text != nullptr ? text16::ToUtf8(text) : "";
        auto* list = const_cast<shList*>(params);
        for (size_t i = 0; list != nullptr && i < shListCount(list); ++i) {
            auto* p = static_cast<const BoundParam*>(shListGetAt(list, i));
            if (p->length < 0 || p->data == nullptr) {
                s.params.push_back("null");
            } else if (p->dbType == shDbTypeDouble) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%g", *static_cast<const double*>(p->data));
                s.params.push_back(buffer);
            } else if (p->dbType == shDbTypeText || p->dbType == shDbTypeFixedText) {
                s.params.push_back(text16::ToUtf8(
                    std::u16string_view(static_cast<const char16_t*>(p->data), size_t(p->length))));
            } else if (p->dbType == shDbTypeDecimal) {
                char16_t text[64] = {};
                shDecimalToText(*static_cast<const shDecimal*>(p->data), text, 64);
                s.params.push_back(text16::ToUtf8(text));
            } else if (p->dbType == shDbTypeDate || p->dbType == shDbTypeDateTime || p->dbType == shDbTypeTime) {
                const auto* d = static_cast<const shDateTime*>(p->data);
                char buffer[64] = {};
                if (p->dbType != shDbTypeTime) {
                    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d->year + 1900, d->month + 1, d->day);
                }
                if (p->dbType != shDbTypeDate) {
                    size_t n = std::strlen(buffer);
                    std::snprintf(buffer + n, sizeof buffer - n, "%s%02d:%02d:%02d", n ? " " : "", d->hour,
                                  d->minute, d->second);
                }
                s.params.push_back(buffer);
            } else {
                s.params.push_back("type " + std::to_string(p->dbType));
            }
        }
        static_cast<StatementLog*>(context)->statements.push_back(std::move(s));
    }
};

// Writes a report source file NAME.lxs into the folder.
inline void WriteReportFile(const std::u16string& folder, const char* name, const std::string& source) {
    std::ofstream out(text16::ToUtf8(folder) + "/" + name + ".lxs", std::ios::binary);
    out << source;
}

// Installs a test printer of that name: 6 x 4 inch paper at 100 dpi, no
// unprintable strip (or at the resolution and with the strips given, in
// tenths of a millimetre).
inline void AddSixByFourPrinter(const char16_t* name, int dpi = 100, int strip = 0) {
    PrinterConfig c;
    c.name = name;
    c.dpi = dpi;
    c.paperWidth = 1524;
    c.paperHeight = 1016;
    c.marginX = strip;
    c.marginY = strip;
    lvGdiSetPrinter(c);
}

// Destroys a test's instance at the end of the scope.
struct Destroy {
    LXInstance* in;
    ~Destroy() { lxDestroyInstance(in); }
};

// A window-less parent compiled from source that uses the connection (null:
// none) and is retrieved; null after a recorded failure.
inline LXInstance* RetrievedParent(const std::string& source, shTransaction* t) {
    std::u16string text = text16::FromUtf8(source);
    char16_t error[256] = {};
    LXInstance* parent = lxCompile(text.c_str(), error, nullptr, 0);
    EXPECT_NE(parent, nullptr) << text16::ToUtf8(error);
    if (parent == nullptr) return nullptr;
    parent->flags3 |= lxFlag3NoUserPrompts;
    EXPECT_NE(RunWindowlessSetup(parent), 0);
    if (t != nullptr) {
        SetTransObject(parent, t);
        EXPECT_GE(RetrieveDriver(parent, 0, nullptr), 0);
    }
    return parent;
}

// The master-detail pair over departments(dept_id, name) and
// employees(emp_id, dept_id, name): the child takes the department as a
// number argument.
inline const char* kStaffChild = R"(release 10;
lorvantine(units=1 processing=0)
header(height=20)
detail(height=18)
footer(height=14)
table(column=(type=long name=emp_id dbname="employees.emp_id")
 column=(type=char(40) name=name dbname="employees.name")
 retrieve="SELECT emp_id, name FROM employees WHERE dept_id = :dept ORDER BY emp_id"
 arguments=(("dept", number)))
column(band=detail id=2 x="2" y="1" height="16" width="200")
)";

inline const char* kDepartmentsParent = R"(release 10;
lorvantine(units=1 processing=0)
detail(height=40 height.autosize=yes)
table(column=(type=long name=dept_id dbname="departments.dept_id")
 column=(type=char(40) name=name dbname="departments.name")
 retrieve="SELECT dept_id, name FROM departments ORDER BY dept_id")
column(band=detail id=2 x="2" y="2" height="16" width="200")
report(band=detail name=staff dataobject="staff" x="10" y="20" height="20" width="300" height.autosize=yes nest_arguments=(("dept_id")))
)";

// Statements that fill the two tables: departments 1..count, department d
// with d % 4 employees named "e<d>_<k>".
inline std::vector<std::string> MasterDetailRows(int count) {
    std::vector<std::string> sql = {
        "CREATE TABLE departments (dept_id INTEGER PRIMARY KEY, name VARCHAR(40))",
        "CREATE TABLE employees (emp_id INTEGER PRIMARY KEY, dept_id INTEGER, name VARCHAR(40))"};
    std::string departments = "INSERT INTO departments VALUES ";
    std::string employees = "INSERT INTO employees VALUES ";
    int emp = 1;
    for (int d = 1; d <= count; ++d) {
        departments += (d > 1 ? ",(" : "(") + std::to_string(d) + ",'d" + std::to_string(d) + "')";
        for (int k = 0; k < d % 4; ++k) {
            employees += (emp > 1 ? ",(" : "(") + std::to_string(emp) + "," + std::to_string(d) + ",'e" +
                         std::to_string(d) + "_" + std::to_string(k) + "')";
            ++emp;
        }
    }
    sql.push_back(departments);
    sql.push_back(employees);
    return sql;
}

#include "control/control_window.h"
#include "data/row_text.h"
#include "objects/report_gob.h"
#include "styles/nested_child.h"
#include "definition/band_definition.h"

// The parent's first report object in its detail band.
inline ReportGobDefinition* FirstReportObject(LXInstance* parent) {
    for (GobDefinition* g = parent->detailBand->firstGob; g != nullptr; g = g->next)
        if (g->kind == gobReport) return static_cast<ReportGobDefinition*>(g);
    return nullptr;
}

// The text line of the active child's row.
inline std::string ChildRowText(LXInstance* child, int32_t row) {
    RowTextWriter rows(child);
    std::string line;
    rows.AppendRow(row, &line);
    return line;
}

// A master-detail report over count departments, on the connection t (the
// tables filled already): every parent row's child retrieves once, through
// one statement with the department bound as its parameter, and shows that
// department's employees.
inline void CheckMasterDetail(shTransaction* t, int count) {
    StatementLog log;
    LXInstance* parent = RetrievedParent(kDepartmentsParent, t);
    ASSERT_NE(parent, nullptr);
    Destroy destroy{parent};
    ASSERT_EQ(GetRowCount(parent->tableData, bufferPrimary), count);
    ReportGobDefinition* object = FirstReportObject(parent);
    ASSERT_NE(object, nullptr);
    for (int32_t row = 0; row < count; ++row) ASSERT_EQ(RetrieveNestedChild(parent, object, row, true), 1) << row;
    // Asked again, no row retrieves a second time.
    size_t prepared = log.statements.size();
    for (int32_t row = 0; row < count; ++row) ASSERT_EQ(RetrieveNestedChild(parent, object, row, true), 1);
    EXPECT_EQ(log.statements.size(), prepared);
    std::vector<const LoggedStatement*> children;
    for (const LoggedStatement& s : log.statements)
        if (s.text.find("employees") != std::string::npos) children.push_back(&s);
    ASSERT_EQ(children.size(), size_t(count));
    for (int32_t row = 0; row < count; ++row) {
        // One text for every row: the value travels only as a parameter.
        EXPECT_EQ(children[size_t(row)]->text, children[0]->text);
        ASSERT_EQ(children[size_t(row)]->params.size(), 1u);
        EXPECT_EQ(children[size_t(row)]->params[0], std::to_string(row + 1));
    }
    // Each row keeps its own rows.
    for (int32_t row : {0, 1, 2, 3, count - 1}) {
        LXNestedReport activator(true);
        LXInstance* child = activator.Activate(parent, 0, row, object->band, object);
        ASSERT_NE(child, nullptr);
        int department = row + 1;
        ASSERT_EQ(GetRowCount(child->tableData, bufferPrimary), department % 4) << row;
        if (department % 4 > 0) {
            EXPECT_NE(ChildRowText(child, 0).find("\te" + std::to_string(department) + "_0"), std::string::npos);
        }
    }
}

#include "platform/db/db_fixture.h"

// A SQLite database in a temporary folder that is also the report folder,
// with the staff child written there; Fill puts count departments in.
class NestedDbTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        SetReportFolders({dir});
        db = Connect(u"nested.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        WriteReportFile(dir, "staff", kStaffChild);
    }
    void TearDown() override {
        SetReportFolders({});
        DbTest::TearDown();
    }
    void Fill(int count) {
        for (const std::string& sql : MasterDetailRows(count)) Exec(db, text16::FromUtf8(sql).c_str());
    }
    shTransaction* db = nullptr;
};

