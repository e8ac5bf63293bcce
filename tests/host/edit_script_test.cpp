// The edit script end to end over SQLite: a line with a NUL character
// refuses the whole script, and every new row starts from the columns'
// initial values whether or not the insert names values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../platform/db/db_fixture.h"
#include "host/host_api.h"
#include "lorvantine.h"

namespace {

// The tests hand this report text to lvEditReport with a script and a SQLite file that holds one
// item. Script output gathers in one string and the refusal text in another, so both can be
// compared whole. note and price carry initial values while id has none, which shows in a listing
// where a new row's values came from.
const char kReport[] = R"(release 10;
lorvantine(units=1 processing=0)
detail(height=24)
table(column=(type=long name=id dbname="items.id" key=yes update=yes)
 column=(type=char(20) name=note dbname="items.note" update=yes initial="none")
 column=(type=decimal(2) name=price dbname="items.price" update=yes initial="9.5")
 retrieve="SELECT id, note, price FROM items ORDER BY id"
 update="items" updatewhere=0)
)";

class EditScriptTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db = Connect(u"edit.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE items (id INTEGER PRIMARY KEY, note TEXT, price DECIMAL(10,2))");
        Exec(db, u"INSERT INTO items VALUES (1, 'old', 1.25)");
        // The script reaches the same database file through this target string; db itself only
        // creates and fills the table.
        target = "sqlite:" + text16::ToUtf8(Path(u"edit.db"));
    }
    // The append goes by the byte count, so a line needs no terminator. Text adds up across calls
    // that share one out string.
    static int Collect(void* context, const char* line, size_t bytes) {
        static_cast<std::string*>(context)->append(line, bytes);
        return 0;
    }
    int Edit(const std::string& script, std::string* out, std::string* message) {
        // Zeroed, so message becomes empty when the call writes no text.
        char text[512] = {};
        int rc = lvEditReport(kReport, sizeof kReport - 1, target.c_str(), nullptr, nullptr, 0, script.data(),
                              script.size(), Collect, out, text, sizeof text);
        *message = text;
        return rc;
    }
    shTransaction* db = nullptr;
    std::string target;
};

TEST_F(EditScriptTest, ALineWithANulRefusesTheScriptAndNothingRuns) {
    std::string out, message;
    // The length is passed because a string built from the literal alone would end at the NUL,
    // right after "a".
    std::string script("rows\nset 1 note a\0b\nupdate\n", 26);
    EXPECT_EQ(Edit(script, &out, &message), LV_EDIT_SCRIPT_REFUSED);
    EXPECT_EQ(message, "script line 2: holds a NUL character");
    EXPECT_EQ(out, "");
    // The row still has its SetUp values, so neither the set before the update nor the update
    // itself took effect.
    EXPECT_EQ(Edit("rows\n", &out, &message), 0);
    EXPECT_EQ(out, "1\told\t1.25\n");
}

TEST_F(EditScriptTest, EveryNewRowStartsFromTheInitialValues) {
    std::string out, message;
    // Row 2 gets its id from a later set and row 3 from the insert itself, yet both list none and
    // 9.5 for the columns left unnamed.
    EXPECT_EQ(Edit("insert\nset 2 id 2\ninsert id=3\nrows\nupdate\n", &out, &message), 0) << message;
    EXPECT_EQ(out,
              "insert: row 2\n"
              "set 2 id 2: accepted\n"
              "insert id=3: row 3\n"
              "1\told\t1.25\n"
              "2\tnone\t9.5\n"
              "3\tnone\t9.5\n"
              "update: INSERT INTO \"items\" ( \"id\", \"note\", \"price\" ) VALUES ( ?, ?, ? )\n"
              "update: INSERT INTO \"items\" ( \"id\", \"note\", \"price\" ) VALUES ( ?, ?, ? )\n"
              "update: done: 2 inserted, 0 updated, 0 deleted\n");
}

}  // namespace
