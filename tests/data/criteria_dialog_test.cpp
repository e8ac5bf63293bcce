// The retrieval-criteria dialog and the criteria report: the generated source
// and the settings taken from the main report (names and values that cannot
// add settings of their own), scripted dialogs whose criteria reach the
// retrieve's select against SQLite, Cancel, a select that cannot take
// criteria, and the criteria kept for the next dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/report_window.h"
#include "data/buffer.h"
#include "data/criteria_dialog.h"
#include "core/syntax_escape.h"
#include "data/criteria_report.h"
#include "data/db_context.h"
#include "data/item_text.h"
#include "data/query_mode.h"
#include "data/row_select.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "control/control_window.h"
#include "definition/describe_entry.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "host/window_api.h"
#include "platform/db/transaction.h"
#include "platform/shr/files.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "temp_folder.h"

namespace {

std::string U8(std::u16string_view s) {
    return text16::ToUtf8(s);
}

// The answer lies in the instance's pool, so it is copied out before it goes back there. A null
// answer becomes "<null>", so a failed request shows up as a readable mismatch.
std::string Describe(LXInstance* instance, const char16_t* request) {
    char16_t* answer = DescribeInstance(instance, request);
    std::string out = answer != nullptr ? U8(answer) : "<null>";
    if (answer != nullptr) shPoolFree(instance->pool, answer);
    return out;
}

TEST(CriteriaReportText, EscapeSyntaxText) {
    struct Case {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"plain", u"plain"},
        {u"a\"b", u"a~\"b"},
        {u"x~y", u"x~~y"},
        {u"l1\nl2\r", u"l1~nl2~r"},
        {u"tab\tstays", u"tab\tstays"},
        {u"~\"", u"~~~\""},
    };
    // The output starts as "<" because the function must append to what is there, not replace it.
    // The last case shows why the tilde itself is escaped: ~" becomes ~~ followed by ~", so
    // reading it back gives the same two characters. A tab needs no escape.
    for (const Case& c : cases) {
        std::u16string out = u"<";
        EscapeSyntaxText(&out, c.in);
        EXPECT_EQ(U8(out), "<" + U8(c.out)) << U8(c.in);
    }
}

// A main report whose columns show the settings the criteria report takes
// over: an edit column asking for the dialog, a check box, a column without
// criteria.dialog, a drop-down report, a ddlb with required criteria, and a
// database name that tries to close its quotes.
constexpr const char16_t* kSettingsSource =
    u"release 10.5;\n"
    u"lorvantine(units=1 processing=1)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"items.id\" criteria.dialog=yes)\n"
    u" column=(type=char(3) name=flag dbname=\"items.flag\" criteria.dialog=yes)\n"
    u" column=(type=number name=price dbname=\"items.price\")\n"
    u" column=(type=char(10) name=kind dbname=\"items.kind\" criteria.dialog=yes)\n"
    u" column=(type=char(10) name=size dbname=\"items.size\" criteria.dialog=yes values=\"Small~tS/Large~tL/\")\n"
    u" column=(type=char(10) name=odd dbname=\"x\" criteria.dialog=yes)\n"
    u" retrieve=\"SELECT id, flag, price, kind, size, odd FROM items\")\n"
    u"column(band=detail id=1 name=id_obj x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"column(band=detail id=2 name=flag_obj x=\"50\" y=\"0\" height=\"16\" width=\"40\""
    u" checkbox.text=\"Yes/no\" checkbox.on=\"Y\" checkbox.off=\"N\" checkbox.other=\"?\")\n"
    u"column(band=detail id=4 name=kind_obj x=\"100\" y=\"0\" height=\"16\" width=\"40\""
    u" ddlx.name=d_kinds ddlx.datacolumn=code ddlx.displaycolumn=label ddlx.percentwidth=150"
    u" ddlx.vscrollbar=yes)\n"
    u"column(band=detail id=5 name=size_obj x=\"150\" y=\"0\" height=\"16\" width=\"40\""
    u" ddlb.sorted=yes criteria.required=yes)\n";

// Works on the criteria report without a window or a dialog: SetUp compiles the main report, and a
// test then generates the criteria report from it through Generate. TearDown destroys both, also
// when SetUp stopped at a failed assertion, hence its null checks.
class CriteriaReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        char16_t error[lxErrorTextCapacity] = {};
        main = lxCompile(kSettingsSource, error, nullptr, 0);
        ASSERT_NE(main, nullptr) << U8(error);
        // Slots count from 1, so index 6 is the sixth column, odd.
        ASSERT_EQ(RunWindowlessSetup(main), 1);
        // A database name as a database's own description may give it.
        ColumnDesc& odd = main->tableData->columns[6];
        // The name belongs to the main report's pool, so the old one is freed there and the new
        // one is taken from the same pool.
        shPoolFree(main->pool, odd.dbName);
        odd.dbName = shPoolStrDup(main->pool, u"x\" #3.visible=1 \"");
    }
    void TearDown() override {
        if (criteria != nullptr) lxDestroyInstance(criteria);
        if (main != nullptr) lxDestroyInstance(main);
    }
    // Writes the criteria source for a statement, compiles it and runs the windowless setup. The
    // result stays in the member that TearDown destroys, so call it once per test. It returns a
    // value, which is why it uses EXPECT: a fatal ASSERT compiles only in a void function. Callers
    // check for null themselves.
    LXInstance* Generate(const char16_t* statement) {
        std::u16string source = GenerateCriteriaSyntax(main, statement, CriteriaFont{});
        char16_t error[lxErrorTextCapacity] = {};
        criteria = lxCompile(source.c_str(), error, nullptr, 0);
        EXPECT_NE(criteria, nullptr) << U8(error) << "\n" << U8(source);
        if (criteria != nullptr) {
            EXPECT_EQ(RunWindowlessSetup(criteria), 1);
        }
        return criteria;
    }
    LXInstance* main = nullptr;
    LXInstance* criteria = nullptr;
};

TEST_F(CriteriaReportTest, GeneratedSourceHasOneColumnPerTableColumnOverTheStatement) {
    // Without a statement there is nothing to select from, so the source is empty rather than a
    // report without a select.
    EXPECT_TRUE(GenerateCriteriaSyntax(main, nullptr, CriteriaFont{}).empty());
    // The statement keeps its quotes, tildes and line ends exactly.
    const char16_t* statement = u"SELECT id, flag, price, kind, size, odd FROM items\nWHERE kind <> 'a\"~b'";
    // The line end, the quote and the tilde are the characters that syntax escaping changes. They
    // must come back unchanged once the generated source has been compiled.
    ASSERT_NE(Generate(statement), nullptr);
    EXPECT_EQ(U8(criteria->tableData->selectText), U8(statement));
    EXPECT_EQ(criteria->tableData->slotCount, main->tableData->slotCount);
    // One request can ask for several attributes, and the answers come back in the same order,
    // separated by line ends. The criteria columns are called column_1, column_2 and so on,
    // whatever the main columns are called. The main names appear only as the header texts, such
    // as flag above column_2.
    EXPECT_EQ(Describe(criteria, u"column_1.id column_3.coltype column_2.coltype column_2_t.text column_6_t.text"),
              "1\nnumber\nchar(3)\nflag\nodd");
    EXPECT_EQ(criteria->presentationStyle, lxStyleGrid);
}

TEST_F(CriteriaReportTest, SettingsTextFollowsTheMainColumns) {
    ASSERT_NE(Generate(u"SELECT id, flag, price, kind, size, odd FROM items"), nullptr);
    int first = -1;
    // This gives only the text of the settings; they take effect when ModifyInstance is called
    // with it further down. The variable starts at -1 so that the 1 expected next proves it was
    // set: id, the first column, asks for the dialog.
    std::string text = U8(CriteriaSettingsText(main, criteria, false, &first));
    EXPECT_EQ(first, 1);
    // An edit column is marked for override; a hidden column ends with a
    // blank before the next column's settings.
    EXPECT_NE(text.find("#1.dbname=\"items.id\" #1.alignment=0 column_1_t.alignment=0 "), std::string::npos) << text;
    EXPECT_NE(text.find("#1.criteria.override_edit=yes #2.dbname"), std::string::npos) << text;
    // price does not ask for the dialog, so it is hidden and taken out of the tab order. It is not
    // left out, because the #n numbers have to match the columns of the main report.
    EXPECT_NE(text.find("#3.dbname=\"items.price\" #3.visible=0 #3.tabsequence=0 #4.dbname"), std::string::npos)
        << text;
    // A check box becomes an editable drop-down list of its data values.
    EXPECT_NE(text.find("#2.ddlb.limit=0 #2.ddlb.allowedit=yes #2.ddlb.case=any #2.ddlb.autohscroll=yes "
                        "#2.ddlb.useasborder=no #2.ddlb.vscrollbar=no #2.values=\"Y/N/?/\" "),
              std::string::npos)
        << text;
    // Drop-down report names go quoted and escaped.
    EXPECT_NE(text.find("#4.ddlx.datacolumn=\"code\" #4.ddlx.displaycolumn=\"label\" #4.ddlx.hscrollbar=no "
                        "#4.ddlx.hsplitscroll=no #4.ddlx.name=\"d_kinds\" #4.ddlx.percentwidth=150 "
                        "#4.ddlx.vscrollbar=yes "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("#5.ddlb.sorted=yes "), std::string::npos) << text;
    // The source wrote ~t between the shown text and the data value. The compile turned that into
    // a real tab, and the tab goes out unescaped.
    EXPECT_NE(text.find("#5.values=\"Small\tS/Large\tL/\" "), std::string::npos) << text;
    // A column with required criteria also gets an underlined header, so the user can see which
    // one must be filled.
    EXPECT_NE(text.find("#5.criteria.required=yes column_5_t.font.underline=1 "), std::string::npos) << text;
    // The database name that tries to close its quotes stays one value.
    EXPECT_NE(text.find("#6.dbname=\"x~\" #3.visible=1 ~\"\" #6.criteria.override_edit=yes "), std::string::npos)
        << text;

    // Applied: every request is taken, and the odd name added nothing.
    char16_t* error = ModifyInstance(criteria, text16::FromUtf8(text).c_str());
    // Null means that every setting was taken. Otherwise the result is an error text from the
    // criteria report's pool, which has to be freed there.
    EXPECT_EQ(error, nullptr) << (error != nullptr ? U8(error) : "");
    if (error != nullptr) shPoolFree(criteria->pool, error);
    EXPECT_EQ(Describe(criteria, u"#6.dbname"), "x\" #3.visible=1 \"");
    // The name given to column 6 contains #3.visible=1. Column 3 still answers 0, so that text was
    // read as part of the name and not as a setting.
    EXPECT_EQ(Describe(criteria, u"#3.visible #1.visible"), "0\n1");
    EXPECT_EQ(Describe(criteria, u"#1.width"), "1000");
    EXPECT_EQ(Describe(criteria, u"#5.criteria.required"), "yes");
    // Arrows above the drop-down columns only, at their x.
    std::string arrows = U8(CriteriaIndicatorText(criteria, true));
    // Column 2 counts as a drop-down because its check box was turned into a list. Column 4 is a
    // drop-down report and column 5 a list from the start. Only the criteria report is passed in,
    // so the settings had to be applied to it before the arrows could be worked out.
    for (const char* name : {"dd_indicator_2_t", "dd_indicator_4_t", "dd_indicator_5_t"}) {
        EXPECT_NE(arrows.find(name), std::string::npos) << arrows;
    }
    EXPECT_EQ(arrows.find("dd_indicator_1_t"), std::string::npos) << arrows;
    // The position is compared with what the criteria report itself answers for the column, so the
    // test does not depend on a fixed layout.
    EXPECT_NE(arrows.find("name=dd_indicator_2_t x='" + Describe(criteria, u"#2.x") + "'"), std::string::npos);
    error = ModifyInstance(criteria, text16::FromUtf8(arrows).c_str());
    EXPECT_EQ(error, nullptr) << (error != nullptr ? U8(error) : "");
    if (error != nullptr) shPoolFree(criteria->pool, error);
    // An answer for the arrow's font shows that the request really created the object, not just
    // that it was accepted.
    EXPECT_EQ(Describe(criteria, u"dd_indicator_4_t.font.face"), "Wingdings");

    // Every column asked for: none hidden.
    std::string all = U8(CriteriaSettingsText(main, criteria, true, &first));
    EXPECT_EQ(all.find("visible=0"), std::string::npos) << all;
}

TEST_F(CriteriaReportTest, KeptCriteriaTextDropsBlankRows) {
    // Kept criteria are one text with a tab between columns and a carriage return and line feed
    // between rows. Three rows of nothing but separators hold no criteria, so nothing is kept.
    SetKeptCriteriaData(main, u"\t\r\n\t\t");
    EXPECT_EQ(KeptCriteriaData(main), nullptr);
    SetKeptCriteriaData(main, u"> 1\t\r\n\tin (a, b)");
    ASSERT_NE(KeptCriteriaData(main), nullptr);
    // The empty first cell of the second row must survive: its tab is what puts "in (a, b)" in
    // column 2 instead of column 1.
    EXPECT_EQ(U8(KeptCriteriaData(main)), "> 1\t\r\n\tin (a, b)");
    SetKeptCriteriaData(main, nullptr);
    EXPECT_EQ(KeptCriteriaData(main), nullptr);
}

// A report in a window over a SQLite file: id and name ask for the dialog.
constexpr const char16_t* kMainSource =
    u"release 10.5;\n"
    u"lorvantine(units=1 processing=1)\n"
    u"detail(height=20)\n"
    u"table(column=(type=long name=id dbname=\"items.id\" criteria.dialog=yes)\n"
    u" column=(type=char(20) name=name dbname=\"items.name\" criteria.dialog=yes)\n"
    u" column=(type=number name=price dbname=\"items.price\")\n"
    u" retrieve=\"SELECT id, name, price FROM items ORDER BY id\")\n"
    u"column(band=detail id=1 name=id_obj x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n"
    u"column(band=detail id=2 name=name_obj x=\"50\" y=\"0\" height=\"16\" width=\"80\")\n"
    u"column(band=detail id=3 name=price_obj x=\"140\" y=\"0\" height=\"16\" width=\"40\")\n";

// Runs whole retrieves with the dialog in between. A test queues a script for the dialog and calls
// RetrieveEntry; the script fills the criteria report and presses a button, and the changed select
// then runs against a SQLite file. The rows that arrive, the recorded user interface events and
// the kept criteria show what happened.
class CriteriaDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Events recorded by an earlier test would spoil the checks that count them.
        lvResetUi();
        dir_ = shTempDirCreate(u"lvcrit");
        ASSERT_FALSE(dir_.empty());
        shDbCreate(nullptr, u"SQLite", u"", u"", u"", u"Create=yes", 0, &db_);
        ASSERT_NE(db_, nullptr);
        std::u16string path = dir_ + u"/items.db";
        shDbConnect(db_, path.c_str(), u"", u"", nullptr);
        ASSERT_EQ(db_->status, 0) << U8(db_->errorText);
        // The names are chosen for the criteria: pear and plum match like 'p%', and the fourth is
        // stored as it's, with a quote inside. The table secret is there for criteria text that
        // tries to read from it with a union.
        for (const char16_t* sql : {u"CREATE TABLE items(id INTEGER, name TEXT, price REAL)",
                                    u"INSERT INTO items VALUES(1, 'apple', 1.5), (2, 'pear', 2.0), "
                                    u"(3, 'plum', 0.5), (4, 'it''s', 9.0), (5, 'fig', 3.0)",
                                    u"CREATE TABLE secret(v TEXT)", u"INSERT INTO secret VALUES('s')"}) {
            shDbPrepare(db_, sql, 1);
            shDbExecute(db_, 0, sql);
            ASSERT_EQ(db_->status, 0) << U8(db_->errorText);
        }
        // The report's window is a child window and needs a parent. It also serves as a window
        // that holds no report.
        owner_ = CreateWindowExW(0, u"STATIC", u"owner", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(owner_, nullptr);
        Open(kMainSource);
    }
    // The report uses the transaction, so it is destroyed before the transaction is released. The
    // folder goes after that, because the database file in it is open until then.
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (report != nullptr && IsLiveInstance(report)) DestroyRuntime(report);
        if (owner_ != nullptr) DestroyWindow(owner_);
        if (db_ != nullptr) shDbRelease(db_);
        RemoveTempFolder(dir_);
        lvResetUi();
    }
    // Also called inside a test to replace the report that SetUp opened; the old window and report
    // are destroyed first, while the database connection stays. A failed assertion here leaves
    // only this function, not the calling test.
    void Open(const char16_t* source) {
        if (window_ != nullptr) DestroyWindow(window_);
        if (report != nullptr) DestroyRuntime(report);
        char16_t error[lxErrorTextCapacity] = {};
        report = lxCompile(source, error, nullptr, 0);
        ASSERT_NE(report, nullptr) << U8(error);
        window_ = lxCreateControlWindow(nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, owner_,
                                        reinterpret_cast<HMENU>(intptr_t(5)), nullptr, report);
        ASSERT_NE(window_, nullptr);
        SetTransObject(report, db_);
    }
    // The ids the report holds after a retrieve, in order.
    std::vector<std::string> Ids() {
        std::vector<std::string> ids;
        // Rows count from 0 here, while columns count from 1, so column 1 is id.
        for (int32_t row = 0; row < GetRowCount(report->tableData, bufferPrimary); ++row) {
            ids.push_back(U8(GetItemDisplayText(report, bufferPrimary, row, 1)));
        }
        return ids;
    }
    // Leaves out the dialogs, which are recorded in the same list of events as the message boxes.
    std::vector<lvUiEvent> Boxes() {
        std::vector<lvUiEvent> out;
        for (const lvUiEvent& e : lvUiEvents()) {
            if (e.kind == lvUiEvent::MessageBoxShown) out.push_back(e);
        }
        return out;
    }

    LXInstance* report = nullptr;
    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    shTransaction* db_ = nullptr;
    std::u16string dir_;
};

// What the scripted user does inside the dialog.
struct Typing {
    // The test fills criteria and typed before the dialog opens. TypeCriteria fills the other
    // members, which the test reads afterwards. The two inputs take different ways: criteria goes
    // through AddColumnCriteria, typed through the window's accept-text message.
    std::vector<std::pair<std::u16string, std::u16string>> criteria;  // column name, text
    struct Cell {
        int32_t row;  // 1-based
        int column;
        std::u16string text;
    };
    std::vector<Cell> typed;  // typed into the cell as a user does
    std::string seenStatement;  // the criteria report's select as the dialog shows it
    // Rows are appended and never cleared, so a test that reads them needs a fresh Typing for each
    // dialog.
    std::vector<std::string> seenKept;  // rows of the criteria report when the dialog opened
    bool criteriaReportShown = false;
    bool frameHidden = false;
    std::string title;
};

// Runs while the dialog is open and before the scripted button takes effect. If the criteria
// report cannot be found it leaves at once, and criteriaReportShown stays false.
void TypeCriteria(HWND dialog, void* context) {
    auto* typing = static_cast<Typing*>(context);
    HWND window = GetDlgItem(dialog, kCriteriaReportId);
    LXInstance* criteria = window != nullptr ? lxGetInstance(window) : nullptr;
    if (criteria == nullptr) return;
    typing->criteriaReportShown = IsWindowVisible(window) != FALSE;
    typing->frameHidden = IsWindowVisible(GetDlgItem(dialog, kCriteriaFrameId)) == FALSE;
    char16_t title[128] = {};
    GetWindowTextW(dialog, title, 128);
    typing->title = U8(title);
    typing->seenStatement = U8(criteria->tableData->selectText);
    for (int32_t row = 0; row < GetRowCount(criteria->tableData, bufferPrimary); ++row) {
        std::string line;
        // Slot 0 is not a column, so the loop starts at 1. Empty cells add nothing but their
        // separator: a blank row of three columns reads "||".
        for (int c = 1; c < criteria->tableData->slotCount; ++c) {
            line += (c > 1 ? "|" : "") + U8(GetItemDisplayText(criteria, bufferPrimary, row, c));
        }
        typing->seenKept.push_back(line);
    }
    for (const auto& [column, text] : typing->criteria) {
        std::string why;
        // The criteria report is addressed here, so the names are column_1 and column_2, not id
        // and name.
        EXPECT_EQ(AddColumnCriteria(criteria, column, text, &why), 1) << why;
    }
    for (const Typing::Cell& cell : typing->typed) {
        // The message below carries only the text, so the cell that is to receive it must be made
        // current first.
        EXPECT_EQ(SetRowColumn(criteria, cell.row, cell.column), 0);
        // SendMessageW returns only after the window has handled the message, so passing a pointer
        // to the cell's own string is enough.
        SendMessageW(window, LXM_ACCEPTTEXT, 0, reinterpret_cast<LPARAM>(cell.text.c_str()));
    }
}

// Queues the script, so it must be called before the dialog opens. Only the pointer to the Typing
// is stored, which means the object has to live until the dialog has closed.
void Script(Typing* typing, int press) {
    lvDialogScript script;
    script.templateId = kCriteriaDialogId;
    script.press = press;
    script.action = TypeCriteria;
    script.context = typing;
    lvScriptDialog(script);
}

// Text without an operator means equality, so it's finds row 4. Criteria for two columns must both
// hold: > 1 leaves rows 2 to 5, like 'p%' leaves 2 and 3, and together they give 2 and 3.
TEST_F(CriteriaDialogTest, TypedCriteriaReachTheRetrieveAndTypedSqlSelectsNothingExtra) {
    struct Case {
        std::vector<std::pair<std::u16string, std::u16string>> criteria;
        std::vector<std::string> ids;
    } cases[] = {
        {{{u"column_1", u"> 2"}}, {"3", "4", "5"}},
        {{{u"column_1", u"> 1"}, {u"column_2", u"like 'p%'"}}, {"2", "3"}},
        {{{u"column_2", u"it's"}}, {"4"}},
        {{{u"column_2", u"in (apple, fig)"}}, {"1", "5"}},
        // Typed SQL stays a value: no row has these names.
        {{{u"column_2", u"x' or '1'='1"}}, {}},
        {{{u"column_2", u"'; drop table items; --"}}, {}},
        {{{u"column_2", u"a' union select v from secret --"}}, {}},
        {{}, {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        lvResetUi();
        SetKeptCriteriaData(report, nullptr);  // each case from an empty dialog
        Typing typing;
        typing.criteria = c.criteria;
        Script(&typing, IDOK);
        // Counted before the retrieve, so that a criteria report left alive after its dialog would
        // show as one instance too many.
        size_t live = LiveInstances().size();
        int rows = RetrieveEntry(report, 0, nullptr);
        EXPECT_EQ(rows, int(c.ids.size()));
        EXPECT_EQ(LiveInstances().size(), live);  // the criteria report went with its dialog
        EXPECT_EQ(Ids(), c.ids) << (c.criteria.empty() ? "" : U8(c.criteria[0].second));
        EXPECT_TRUE(typing.criteriaReportShown);
        EXPECT_TRUE(typing.frameHidden);
        EXPECT_EQ(typing.title, "Specify Retrieval Criteria");
        // The dialog shows the select as the report has it; the criteria go into the statement
        // only after OK.
        EXPECT_EQ(typing.seenStatement, "SELECT id, name, price FROM items ORDER BY id");
        // The dialog must be the only event: a message box would make it two.
        ASSERT_EQ(lvUiEvents().size(), 1u);
        EXPECT_EQ(lvUiEvents()[0].templateId, kCriteriaDialogId);
        EXPECT_EQ(lvUiEvents()[0].answer, IDOK);
    }
    // The table is still there.
    lvResetUi();
    // The last case ended with no criteria, so none are kept and this retrieve must bring all five
    // rows.
    Typing none;
    Script(&none, IDOK);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 5);
}

TEST_F(CriteriaDialogTest, CancelEndsTheRetrieveWithoutAStatement) {
    Typing first;
    first.criteria = {{u"column_1", u"<= 2"}};
    Script(&first, IDOK);
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 2);
    Typing second;
    second.criteria = {{u"column_1", u"> 0"}};
    Script(&second, IDCANCEL);
    // Cancel is reported as -1, which differs from the 0 of a select that finds no rows. The two
    // rows of the first retrieve are gone as well.
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    EXPECT_EQ(GetRowCount(report->tableData, bufferPrimary), 0);
    // The next dialog starts from the criteria of the last OK, not the
    // cancelled ones.
    Typing third;
    Script(&third, IDOK);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 2);
}

TEST_F(CriteriaDialogTest, ASelectWithAUnionShowsMessage37AndNoDialog) {
    Open(u"release 10.5;\n"
         u"lorvantine(units=1 processing=1)\n"
         u"detail(height=20)\n"
         u"table(column=(type=long name=id dbname=\"items.id\" criteria.dialog=yes)\n"
         u" retrieve=\"SELECT id FROM items UNION SELECT 7\")\n"
         u"column(band=detail id=1 name=id_obj x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n");
    // No script is queued, because the retrieve has to end before a dialog opens. The column does
    // ask for criteria, and that is what leads to the message.
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    ASSERT_EQ(lvUiEvents().size(), 1u);
    EXPECT_EQ(lvUiEvents()[0].kind, lvUiEvent::MessageBoxShown);
    EXPECT_EQ(U8(lvUiEvents()[0].text),
              "Cannot apply criteria to a select statement with a union or nested select or nested report.");
    EXPECT_EQ(U8(lvUiEvents()[0].caption), "Lorvantine Error");
    EXPECT_EQ(GetRowCount(report->tableData, bufferPrimary), 0);
}

// A host that registered a criteria callback answers instead of the
// dialog: its statement is the one sent, and a refusal ends the retrieve.
struct CriteriaHost {
    std::string seen;
    // Left empty, the callback does not set a replacement, and the statement goes on as it was.
    std::u16string answer;
    // 1 lets the retrieve go on, 0 ends it.
    int32_t result = 1;
};
// HostCriteria makes no use of its context argument and finds the test's host through this
// pointer, so it must be set before the first retrieve.
CriteriaHost* gCriteriaHost = nullptr;

int32_t HostCriteria(LXInstance*, const char16_t* statement, const char16_t** replacement, void*) {
    gCriteriaHost->seen = U8(statement);
    // The pointer leads into the host's own string, which the test keeps unchanged until the
    // retrieve has returned.
    if (!gCriteriaHost->answer.empty()) *replacement = gCriteriaHost->answer.c_str();
    return gCriteriaHost->result;
}

TEST_F(CriteriaDialogTest, HostCriteriaCallbackTakesThePlaceOfTheDialog) {
    CriteriaHost host;
    gCriteriaHost = &host;
    report->criteriaCallback = HostCriteria;
    host.answer = u"SELECT id, name, price FROM items WHERE id > 3 ORDER BY id";
    // Both columns still ask for the dialog, but the host's where clause decides: of the ids 1 to
    // 5, only 4 and 5 are above 3.
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 2);
    EXPECT_EQ(host.seen, "SELECT id, name, price FROM items ORDER BY id");
    EXPECT_EQ(Ids(), (std::vector<std::string>{"4", "5"}));
    host.answer.clear();  // the statement as it was
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 5);
    host.result = 0;  // refused: the retrieve ends
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(lvUiEvents().empty());  // no dialog was shown
    report->criteriaCallback = nullptr;
    // The host is a local variable of this test, so the pointer to it must not outlast the test.
    gCriteriaHost = nullptr;
}

TEST_F(CriteriaDialogTest, NoPromptsMeansTheStatementGoesOnUnchanged) {
    // The columns still ask for criteria; the flag alone keeps the dialog away, and all five rows
    // arrive.
    report->flags3 |= lxFlag3NoUserPrompts;
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 5);
    EXPECT_TRUE(lvUiEvents().empty());
}

TEST_F(CriteriaDialogTest, PromptAnswersAPoolCopyOrNull) {
    Typing typing;
    typing.criteria = {{u"column_1", u"= 3"}};
    Script(&typing, IDOK);
    char16_t* statement = PromptRetrievalCriteria(window_, u"SELECT id, name, price FROM items", 0, nullptr, 0);
    ASSERT_NE(statement, nullptr);
    // The condition names the column id, as the select list does, although the dbname of the
    // column is items.id.
    EXPECT_EQ(U8(statement), "SELECT id, name, price FROM items where (((id =  3)))");
    // The caller owns the statement and returns it to the report's pool.
    shPoolFree(report->pool, statement);
    Script(&typing, IDCANCEL);
    EXPECT_EQ(PromptRetrievalCriteria(window_, u"SELECT id, name, price FROM items", 0, nullptr, 0), nullptr);
    // Not a report's window.
    EXPECT_EQ(PromptRetrievalCriteria(owner_, u"SELECT 1", 0, nullptr, 0), nullptr);
}

TEST_F(CriteriaDialogTest, TypedCellsJoinRowsWithOr) {
    Typing typing;
    // Each entry is row, column, text. Row 1 asks for the name pear, which is id 2. Row 2 asks for
    // plum and an id of at least 3, which is id 3. Cells within a row must all hold, while one
    // matching row is enough, so both ids come back.
    typing.typed = {{1, 2, u"pear"}, {2, 2, u"plum"}, {2, 1, u">= 3"}};
    Script(&typing, IDOK);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 2);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"2", "3"}));
}

TEST_F(CriteriaDialogTest, TypedCriteriaShowAgainInTheNextDialog) {
    Typing first;
    first.typed = {{1, 1, u"> 1"}, {1, 2, u"like 'p%'"}};
    Script(&first, IDOK);
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 2);
    ASSERT_NE(KeptCriteriaData(report), nullptr);
    // Three columns need two tabs, and the second one ends the text because price is empty. The
    // blank rows below are not kept.
    EXPECT_EQ(U8(KeptCriteriaData(report)), "> 1\tlike 'p%'\t");
    // The next dialog shows them; OK without typing selects the same rows.
    Typing second;
    Script(&second, IDOK);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 2);
    // Makes sure that both rows exist before they are read by index.
    ASSERT_GE(second.seenKept.size(), 2u);
    EXPECT_EQ(second.seenKept[0], "> 1|like 'p%'|");
    EXPECT_EQ(second.seenKept[1], "||");
    // Cancel leaves the kept criteria as they were.
    Typing third;
    third.typed = {{1, 1, u"= 5"}};
    Script(&third, IDCANCEL);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    EXPECT_EQ(U8(KeptCriteriaData(report)), "> 1\tlike 'p%'\t");
    // Emptied cells leave no kept criteria.
    Typing fourth;
    // The dialog opens with the kept criteria in these two cells, so typing empty text is what
    // clears them. With no criteria left, the select brings all five rows.
    fourth.typed = {{1, 1, u""}, {1, 2, u""}};
    Script(&fourth, IDOK);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 5);
    EXPECT_EQ(KeptCriteriaData(report), nullptr);
}

TEST_F(CriteriaDialogTest, RequiredCriteriaKeepTheDialogOpenWithMessage33) {
    Open(u"release 10.5;\n"
         u"lorvantine(units=1 processing=1)\n"
         u"detail(height=20)\n"
         u"table(column=(type=long name=id dbname=\"items.id\" criteria.dialog=yes)\n"
         u" column=(type=char(20) name=name dbname=\"items.name\" criteria.dialog=yes)\n"
         u" retrieve=\"SELECT id, name FROM items ORDER BY id\")\n"
         u"column(band=detail id=1 name=id_obj x=\"0\" y=\"0\" height=\"16\" width=\"40\")\n"
         u"column(band=detail id=2 name=name_obj x=\"50\" y=\"0\" height=\"16\" width=\"80\""
         u" criteria.required=yes)\n");
    Typing missing;
    // Only id gets a criterion, while name is the required column, so OK must be refused.
    missing.typed = {{1, 1, u"> 1"}};
    Script(&missing, IDOK);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);  // OK refused, then the dialog is cancelled
    std::vector<lvUiEvent> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U8(boxes[0].text), "One or more values for 'name' must be provided. Only equality (=) is allowed.");
    // Clears the message box of the first dialog, so that the check at the end sees only what the
    // second one showed.
    lvResetUi();
    Typing given;
    given.typed = {{1, 2, u"= fig"}};
    Script(&given, IDOK);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), 1);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"5"}));
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
