// Item editing: a text for the current item checked against the column's
// type, edit style and validation rule; refused texts raise item-error with
// the column's message; accepted ones raise item-changed and are stored
// with change tracking.
#include "update_fixture.h"

#include "data/item_edit.h"

namespace {

// A report whose columns differ in what they check. The id of a column object is the number of the
// table column it edits: 2 is required, 4 turns an empty text into null, 6 accepts just the codes
// of its values list, and 7 has no edit setting. Columns 2, 3, 8 and 9 have validation rules, and
// 2 and 8 also build their own message. The rule of pay compares the typed value with qty from the
// row.
constexpr const char16_t* kEditSource =
    u"release 10;\n"
    u"table(column=(type=long name=id dbname=\"e.id\" key=yes update=yes)\n"
    u" column=(type=char(5) name=name dbname=\"e.name\" update=yes validation=\"len(gettext()) >= 2\""
    u" validationmsg=\"'Name needs two letters, not ' + gettext()\")\n"
    u" column=(type=number name=amount dbname=\"e.amount\" update=yes validation=\"real(gettext()) > 0\")\n"
    u" column=(type=long name=qty dbname=\"e.qty\" update=yes)\n"
    u" column=(type=date name=day dbname=\"e.day\" update=yes)\n"
    u" column=(type=char(3) name=code dbname=\"e.code\" update=yes values=\"Alpha\tA/Beta\tB/\")\n"
    u" column=(type=char(10) name=note dbname=\"e.note\" update=yes)\n"
    u" column=(type=decimal(2) name=pay dbname=\"e.pay\" update=yes validation=\"pay > 0 and pay > qty\""
    u" validationmsg=\"'Pay ' + string(pay) + ' is below ' + string(qty)\")\n"
    u" column=(type=date name=hired dbname=\"e.hired\" update=yes validation=\"hired <= today()\")\n"
    u" retrieve=\"SELECT id, name, amount, qty, day, code, note, pay, hired FROM e\" update=\"e\")\n"
    u"column(band=detail id=2 x=\"0\" y=\"0\" height=\"16\" width=\"40\" edit.required=yes)\n"
    u"column(band=detail id=4 x=\"50\" y=\"0\" height=\"16\" width=\"40\" edit.nilisnull=yes)\n"
    u"column(band=detail id=6 x=\"100\" y=\"0\" height=\"16\" width=\"40\" edit.validatecode=yes)\n"
    u"column(band=detail id=7 x=\"150\" y=\"0\" height=\"16\" width=\"40\")\n";

class ItemEditTest : public UpdateTest {
protected:
    // Creates the table with one row and retrieves it, so the values inserted here are the ones a
    // refused edit must leave behind. Listening begins after the retrieval, and a test may set
    // hostEvents.answer later to play the host's reply.
    void OpenEdit() {
        db = Connect(u"edit.db");
        Exec(db, u"CREATE TABLE e (id INTEGER PRIMARY KEY, name TEXT, amount REAL, qty INTEGER, day DATE,"
                 u" code TEXT, note TEXT, pay DECIMAL(10,2), hired DATE)");
        Exec(db, u"INSERT INTO e VALUES (1, 'Anna', 12.5, 3, '2024-02-29', 'A', NULL, 100, '2020-05-01')");
        report = RetrievedReport(kEditSource, &host, db, 1);
        ASSERT_NE(report, nullptr);
        table = report->tableData;
        host.noUserPrompts = 1;
        Listen({evItemChanged, evItemError});
    }
    // AcceptText for row 1 of a column.
    int Accept(int column, const char16_t* text) {
        // AcceptTextCore judges the current item, so row and column are set first. currentRow
        // counts from 0, while the item calls below count from 1: both mean the same single row.
        table->currentRow = 0;
        table->currentColumn = column;
        return AcceptTextCore(report, text);
    }
    // Checks for null before reading, so that a null item ("null") and an empty string ("") stay
    // apart. The text comes from the report's pool and is returned to it after the copy.
    std::string Item(int column) {
        int isNull = 0;
        IsItemNull(report, bufferPrimary, 1, column, 0, &isNull);
        if (isNull) return "null";
        char16_t* text = nullptr;
        int32_t length = 0;
        GetItemString(report, bufferPrimary, 1, column, &text, 0, 0, &length, report->pool, nullptr);
        std::string out = text16::ToUtf8(text);
        shPoolFree(report->pool, text);
        return out;
    }
    // The message the report would show for the last item error.
    std::string LastMessage() {
        // Rebuilds the message from the last item-error event. Without such an event the result is
        // empty, which is what the accepted cases expect.
        auto errors = hostEvents.Of(evItemError);
        if (errors.empty()) return "";
        const UpdateEvent& e = errors.back();
        // In the event, words[0] is the row counted from 1, words[3] the column and words[4] the
        // null flag. ItemErrorMessage takes the row from 0, hence the subtraction, and a null
        // pointer in place of the text when the flag is set.
        bool nullFlag = e.words[4] != 0;
        std::u16string text = text16::FromUtf8(e.text3);
        char16_t* m = ItemErrorMessage(report, nullFlag ? nullptr : text.c_str(), int32_t(e.words[0] - 1),
                                       int(e.words[3]), nullFlag);
        std::string out = text16::ToUtf8(m);
        shPoolFree(report->pool, m);
        return out;
    }
};

// One edit of a fresh row: the text typed into a column, the result of accepting it, the refusal
// message and the item's text afterwards.
struct EditCase {
    const char* name;
    int column;
    const char16_t* text;
    int accepted;
    const char* message;  // of the refusal ("" when accepted)
    const char* stored;   // the item afterwards
};

class ItemEditRules : public ItemEditTest, public ::testing::WithParamInterface<EditCase> {};

// Each case starts from the row that OpenEdit inserts. "Bertha" satisfies the length rule but has
// six letters for a char(5). 2147483648 is one more than a long can hold. For pay, 2.5 is above 0
// but not above the row's qty of 3, so it is refused, while 5 passes both halves of the rule.
const EditCase kEditCases[] = {
    {"rule_passes", 2, u"Bo", 1, "", "Bo"},
    {"rule_refuses_with_its_message", 2, u"B", 0, "Name needs two letters, not B", "Anna"},
    {"too_long_for_char5_shows_the_columns_message", 2, u"Bertha", 0, "Name needs two letters, not Bertha", "Anna"},
    {"required_refuses_null", 2, u"null!", 0, "Value required for this item.", "Anna"},
    {"number_rule_refuses", 3, u"-1", 0, "Item '-1' does not pass validation test.", "12.5"},
    {"number_not_a_number", 3, u"abc", 0, "Item 'abc' does not pass validation test.", "12.5"},
    {"number_accepted", 3, u"7.25", 1, "", "7.25"},
    {"long_max", 4, u"2147483647", 1, "", "2147483647"},
    {"long_past_max", 4, u"2147483648", 0, "Item '2147483648' does not pass validation test.", "3"},
    {"nilisnull_empty_is_null", 4, u"", 1, "", "null"},
    {"date_refuses_bad_day", 5, u"2023-02-29", 0, "Item '2023-02-29' does not pass validation test.", "2/29/2024"},
    {"date_accepted", 5, u"2023-02-28", 1, "", "2/28/2023"},
    {"code_table_value", 6, u"B", 1, "", "B"},
    {"code_table_refuses_other", 6, u"C", 0, "Item 'C' does not pass validation test.", "A"},
    {"empty_text_without_nilisnull", 7, u"", 1, "", ""},
    {"null_word_stores_null", 7, u"NULL!", 1, "", "null"},
    // A rule and message that name their own column judge the typed value;
    // other columns read the row.
    {"own_column_rule_refuses_the_typed_value", 8, u"0", 0, "Pay 0 is below 3", "100"},
    {"own_column_rule_passes_the_typed_value", 8, u"5", 1, "", "5"},
    {"other_column_is_the_rows", 8, u"2.5", 0, "Pay 2.5 is below 3", "100"},
    {"date_rule_refuses_a_future_day", 9, u"2999-01-01", 0, "Item '2999-01-01' does not pass validation test.",
     "5/1/2020"},
    {"date_rule_passes_a_past_day", 9, u"2001-01-01", 1, "", "1/1/2001"},
};

TEST_P(ItemEditRules, AcceptOrRefuse) {
    const EditCase& c = GetParam();
    OpenEdit();
    // Read before the edit, because acceptance alone does not mean a change. "NULL!" in the note
    // column is accepted, but the item was null already, so its status stays 0 and no item-changed
    // event is expected.
    std::string before = Item(c.column);
    EXPECT_EQ(Accept(c.column, c.text), c.accepted);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(Item(c.column), c.stored);
    // A refusal changes nothing; a stored change is tracked and was offered as item-changed.
    bool changed = before != c.stored;
    EXPECT_EQ(GetItemStatus(report, bufferPrimary, 1, c.column), changed ? 1 : 0);
    EXPECT_EQ(hostEvents.Of(evItemChanged).size(), changed ? 1u : 0u);
}

// The case names become part of the test names, so they must be unique and use letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rules, ItemEditRules, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(ItemEditTest, ItemChangedCarriesTheTextAndMayRefuse) {
    OpenEdit();
    // Stores "Cleo" first; the later steps expect this same value, which shows that their texts
    // were not stored.
    ASSERT_EQ(Accept(2, u"Cleo"), 1);
    auto changed = hostEvents.Of(evItemChanged);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].words[0], 1);
    EXPECT_EQ(changed[0].text2, "name");
    EXPECT_EQ(changed[0].text3, "Cleo");
    EXPECT_EQ(changed[0].words[3], 2);
    // Answer 2: not stored, yet accepted.
    hostEvents.answer = [](uint16_t code) { return code == evItemChanged ? 2 : 0; };
    EXPECT_EQ(Accept(2, u"Dora"), 1);
    EXPECT_EQ(Item(2), "Cleo");
    // Answer 1, then item-error answer 3: nothing stored, AcceptText succeeds.
    hostEvents.answer = [](uint16_t code) { return code == evItemChanged ? 1 : 3; };
    EXPECT_EQ(Accept(2, u"Edda"), 1);
    EXPECT_EQ(Item(2), "Cleo");
    // Answer 1 and an unhandled item error: refused.
    hostEvents.answer = [](uint16_t code) { return code == evItemChanged ? 1 : 0; };
    EXPECT_EQ(Accept(2, u"Edda"), 0);
    EXPECT_EQ(Item(2), "Cleo");
}

TEST_F(ItemEditTest, ItemErrorAnswers) {
    OpenEdit();
    // 2: the host takes the value although the rule refused it.
    hostEvents.answer = [](uint16_t code) { return code == evItemError ? 2 : 0; };
    EXPECT_EQ(Accept(2, u"Z"), 1);
    EXPECT_EQ(Item(2), "Z");
    // 3: refused quietly, AcceptText succeeds.
    hostEvents.answer = [](uint16_t code) { return code == evItemError ? 3 : 0; };
    EXPECT_EQ(Accept(2, u"Y"), 1);
    EXPECT_EQ(Item(2), "Z");
}

// With an unchanged editor a required item that is null raises the item
// error with the null flag.
TEST_F(ItemEditTest, RequiredNullWithoutEdit) {
    OpenEdit();
    // The row was retrieved with a name, so the null is set in the database and fetched by a
    // second retrieval.
    Exec(db, u"UPDATE e SET name = NULL");
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 1);
    table->currentRow = 0;
    table->currentColumn = 2;
    // A null pointer means the editor has no new text, so the stored item itself is checked
    // against the required setting.
    EXPECT_EQ(AcceptTextCore(report, nullptr), 0);
    auto errors = hostEvents.Of(evItemError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].words[4], 1);
    EXPECT_EQ(LastMessage(), "Value required for this item.");
}

}  // namespace
