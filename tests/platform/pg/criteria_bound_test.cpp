// Query-mode criteria on SQLite and PostgreSQL: the values typed into the
// criteria cells reach the database as bound parameters (the statement log
// shows markers in the text and the typed values beside it, next to a
// retrieval argument's), and numbers, texts, date-times, patterns and lists
// select the same rows on both databases.
#include "pg_fixture.h"

#include <string>
#include <vector>

#include "../../data/criteria_attacks.h"
#include "data/criteria.h"
#include "data/item_edit.h"
#include "data/items.h"
#include "data/query_mode.h"
#include "data/retrieve.h"
#include "data/select.h"
#include "styles/nested_fixture.h"

namespace {

const char kReport[] = R"(release 10;
lorvantine(units=1 processing=0)
detail(height=24)
table(column=(type=long name=c dbname="t.c")
 column=(type=char(40) name=d dbname="t.d")
 column=(type=datetime name=e dbname="t.e")
 column=(type=decimal(2) name=p dbname="t.p")
 retrieve="SELECT c, d, e, p FROM t WHERE c < :below ORDER BY c"
 arguments=(("below", number)))
column(band=detail id=1 x="0" y="0" height="16" width="40" tabsequence=10)
column(band=detail id=2 x="50" y="0" height="16" width="60" tabsequence=20)
column(band=detail id=3 x="120" y="0" height="16" width="60" tabsequence=30)
column(band=detail id=4 x="190" y="0" height="16" width="60" tabsequence=40)
)";

struct Cell {
    int32_t row;  // criteria row from 0
    int column;   // 1 c, 2 d, 3 e, 4 p
    const char16_t* text;
};

class CriteriaBound : public PgTest {
protected:
    void Fill(shTransaction* t, bool pg) {
        Exec(t, pg ? u"CREATE TABLE t (c integer, d text, e timestamp, p numeric(10,2))"
                   : u"CREATE TABLE t (c INTEGER, d TEXT, e TEXT, p DECIMAL(10,2))");
        Exec(t, u"INSERT INTO t VALUES (1, 'ann', '2024-01-05 10:30:00', 1.50), (5, 'bob', '2024-02-01 00:00:00', 2.25),"
                u" (9, 'it''s', '2024-03-01 00:00:00', 7), (12, 'x', NULL, 10)");
        Exec(t, u"CREATE TABLE secret (v text)");
        Exec(t, u"INSERT INTO secret VALUES ('s')");
    }
    std::string SqliteDb() {
        shTransaction* lite = DbTest::Connect(u"criteria.db");
        EXPECT_EQ(lite->status, 0) << Error(lite);
        Fill(lite, false);
        return "sqlite:" + text16::ToUtf8(Path(u"criteria.db"));
    }
    std::string PgDb() {
        shTransaction* pg = Connect();
        EXPECT_EQ(pg->status, 0) << Error(pg);
        Fill(pg, true);
        return "postgresql:" + conninfo;
    }

    // Types the cells into fresh criteria and retrieves: the retrieve's
    // answer, *ids the c values of the rows, *select the logged select.
    int Retrieve(LXInstance* report, const std::vector<Cell>& cells, std::string* ids, LoggedStatement* select,
                 bool* accepted) {
        ClearCriteria(report);
        EXPECT_EQ(ToggleQueryMode(report, 0), 1);
        *accepted = true;
        for (const Cell& cell : cells) {
            *accepted = *accepted && AcceptCriteriaText(report, cell.row, cell.column, cell.text) == 1;
        }
        EXPECT_EQ(ToggleQueryMode(report, 0), 1);
        if (!*accepted) return 0;
        double below = 100;
        RetrievalArg arg{argNumber, -1, &below};
        RetrievalArgList args{1, &arg};
        StatementLog log;
        int rows = RetrieveEntry(report, 0, &args);
        ids->clear();
        for (int32_t row = 1; rows > 0 && row <= rows; ++row) {
            double v = 0;
            EXPECT_EQ(GetItemTyped(report, bufferPrimary, 2, row, 1, &v, 0), 0);
            *ids += (ids->empty() ? "" : ",") + std::to_string(int(v));
        }
        for (const LoggedStatement& s : log.statements) {
            if (s.text.find("FROM t") != std::string::npos) *select = s;
        }
        return rows;
    }
};

// The values a cell's text gives, as the log shows them.
std::vector<std::string> TypedValues(const char16_t* text, int dataType) {
    shPool* pool = shPoolCreateSized("criteria values");
    CriteriaCell cell;
    EXPECT_EQ(ParseCriteriaCell(pool, text, CriteriaClassOf(dataType), false, &cell), 0);
    shPoolDestroy(pool);
    std::vector<std::string> values;
    for (const CriteriaToken& token : cell) {
        if (token.kind != criteriaValue) continue;
        if (token.items.empty()) values.push_back(text16::ToUtf8(token.text));
        for (const std::u16string& item : token.items) values.push_back(text16::ToUtf8(item));
    }
    return values;
}

TEST_F(CriteriaBound, TypedValuesAreBoundAndSelectTheirRows) {
    struct Case {
        std::vector<Cell> cells;
        const char* ids;
        const char* values;  // the criteria values bound, after the argument's "100"
    };
    const Case cases[] = {
        {{{0, 1, u"> 4"}}, "5,9,12", "4"},
        {{{0, 1, u"in (1, 9)"}}, "1,9", "1 9"},
        {{{0, 4, u"<= 2.25"}}, "1,5", "2.25"},
        {{{0, 4, u"7.00"}}, "9", "7.00"},
        {{{0, 2, u"it's"}}, "9", "it's"},
        {{{0, 2, u"like 'a%'"}}, "1", "a%"},
        {{{0, 2, u"not like '%b%'"}}, "1,9,12", "%b%"},
        {{{0, 2, u"in (ann, \"it's\")"}}, "1,9", "ann it's"},
        {{{0, 3, u"2024-01-05 10:30:00"}}, "1", "2024-01-05 10:30:00"},
        {{{0, 3, u"> 2024-02-15"}}, "9", "2024-02-15 00:00:00"},
        {{{0, 3, u"< 2024-02-15"}}, "1,5", "2024-02-15 00:00:00"},
        // Two rows are joined by "or", two columns of a row by "and".
        {{{0, 1, u"> 10"}, {1, 2, u"ann"}}, "1,12", "10 ann"},
        {{{0, 1, u"> 1"}, {0, 2, u"like '%b%'"}}, "5", "1 %b%"},
    };
    for (const std::string& db : {SqliteDb(), PgDb()}) {
        SCOPED_TRACE(db.substr(0, db.find(':')));
        LXHostContext host{};
        LXInstance* report = ReportOnDatabase(kReport, db, &host);
        ASSERT_NE(report, nullptr);
        report->flags3 |= lxFlag3NoUserPrompts;
        for (const Case& c : cases) {
            SCOPED_TRACE(text16::ToUtf8(c.cells[0].text));
            std::string ids;
            LoggedStatement select;
            bool accepted = false;
            EXPECT_GT(Retrieve(report, c.cells, &ids, &select, &accepted), 0);
            ASSERT_TRUE(accepted);
            EXPECT_EQ(ids, c.ids);
            std::string values;
            for (const std::string& v : select.params) values += (values.empty() ? "" : " ") + v;
            EXPECT_EQ(values, std::string("100 ") + c.values);
            EXPECT_EQ(select.text.find('\''), std::string::npos) << select.text;
            EXPECT_NE(select.text.find(":criteria1"), std::string::npos) << select.text;
        }
        // The statement as sent: the argument's marker and the criteria's.
        std::string ids;
        LoggedStatement select;
        bool accepted = false;
        Retrieve(report, {{0, 2, u"it's"}}, &ids, &select, &accepted);
        EXPECT_EQ(select.text, "SELECT c, d, e, p FROM t WHERE (c < :below) and (((d = :criteria1))) ORDER BY c");
        lxDestroyInstance(report);
    }
}

// Texts typed to change the statement are refused by the cell's grammar or
// bound as they were typed: the statement holds markers only, and a value
// selects what its operator selects with that text, or (a text compared
// with a PostgreSQL timestamp) is refused by the database.
TEST_F(CriteriaBound, TypedAttacksAreBoundAsValues) {
    const int types[] = {0, 12, 1, 3, 10};  // by column: long, text, datetime, decimal
    for (const std::string& db : {SqliteDb(), PgDb()}) {
        bool pg = db.rfind("postgresql:", 0) == 0;
        SCOPED_TRACE(db.substr(0, db.find(':')));
        LXHostContext host{};
        LXInstance* report = ReportOnDatabase(kReport, db, &host);
        ASSERT_NE(report, nullptr);
        report->flags3 |= lxFlag3NoUserPrompts;
        int bound = 0;
        for (int column = 1; column <= 4; ++column) {
            for (const char16_t* attack : kCriteriaAttacks) {
                SCOPED_TRACE(std::to_string(column) + ": " + text16::ToUtf8(attack));
                std::string ids;
                LoggedStatement select;
                bool accepted = false;
                int rows = Retrieve(report, {{0, column, attack}}, &ids, &select, &accepted);
                if (!accepted) continue;
                if (rows < 0) {
                    EXPECT_TRUE(pg && column == 3);
                    continue;
                }
                ++bound;
                // A text compared by ">" is above "(select ..." in every row
                // that holds one; any other attack equals no stored value.
                bool above = attack[0] == u'>';
                EXPECT_EQ(ids, above ? (column == 3 ? "1,5,9" : "1,5,9,12") : "");
                EXPECT_EQ(select.text.find('\''), std::string::npos) << select.text;
                EXPECT_EQ(select.text.find("secret"), std::string::npos) << select.text;
                EXPECT_EQ(select.text.find("1=1"), std::string::npos) << select.text;
                std::vector<std::string> values = TypedValues(attack, types[column]);
                values.insert(values.begin(), "100");
                EXPECT_EQ(select.params, values);
            }
        }
        EXPECT_GT(bound, 10);
        lxDestroyInstance(report);
    }
    shTransaction* lite = DbTest::Connect(u"criteria.db");
    Exec(lite, u"SELECT v FROM secret");  // still there
}

}  // namespace
