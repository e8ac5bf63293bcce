// The retrieval-argument dialog with scripted answers, the conversion of
// argument texts, and retrieves that prompt for their arguments or run a
// query form against a SQLite file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../platform/db/db_fixture.h"
#include "select_fixture.h"

#include "data/arg_prompt.h"
#include "data/db_context.h"
#include "data/item_text.h"
#include "data/retrieve.h"
#include "data/runtime.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/numtext.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/scroll.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

// Fixture for the dialog tests: one report, plus the argument list that the last prompt returned.
// Tests read `list` after `Prompt`, and `TearDown` frees whatever is still held, so a test must
// not free the list and leave the pointer set.
class ArgPromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        lvResetUi();
        report = MakeReport({{itemString}, {itemNumber}});
        // Three arguments: a string, a number and, through the fourth field, a list of dates. In
        // the SQL, \x01 followed by a digit marks the place of the argument with that zero-based
        // index. The literal is split after \x01 because a hex escape takes in the hex digits that
        // follow it: "\x010" would be one character.
        SetSelect(report, {{u"name", argString}, {u"low", argNumber}, {u"days", argDate, true}},
                  u"SELECT a, b FROM t WHERE a = \x01" u"0 AND b > \x01" u"1");
    }
    void TearDown() override {
        // The list goes first, since freeing it needs the report that `DestroyRuntime` is about to
        // take away.
        FreeRetrievalArgs(report, list);
        DestroyRuntime(report);
        lvResetUi();
    }
    RetrievalArgList* Prompt(int* failed) {
        // Frees the list of an earlier prompt before its pointer is overwritten, so a test may
        // prompt several times. A cancelled or refused prompt then leaves `list` null.
        FreeRetrievalArgs(report, list);
        list = PromptRetrievalArguments(report, failed);
        return list;
    }
    std::vector<lvUiEvent> Events() const { return lvUiEvents(); }

    LXInstance* report = nullptr;
    RetrievalArgList* list = nullptr;
};

TEST_F(ArgPromptTest, ScriptedAnswerBecomesTheArgumentList) {
    lvDialogScript script;
    script.templateId = kArgDialogId;
    // Texts are keyed by the edit control of a visible row, counted from 0. The third one mixes
    // the accepted list forms: a comma with a blank, a blank alone, and an element in single
    // quotes.
    script.texts = {{ArgValueEditId(0), u"O'Brien"}, {ArgValueEditId(1), u"2.5"},
                    {ArgValueEditId(2), u"2024-02-29, '2024-03-01' 1999-12-31"}};
    lvScriptDialog(script);
    // Starts at -1, a value no test expects, so the later check proves that the prompt itself
    // wrote the result.
    int failed = -1;
    ASSERT_NE(Prompt(&failed), nullptr);
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->items[0].type, argString);
    // A count of -1 marks a single value, with `value` pointing straight at it. For a list, count
    // is the number of elements and `value` points at an array of pointers, one per element.
    EXPECT_EQ(list->items[0].count, -1);
    EXPECT_EQ(text16::ToUtf8(static_cast<const char16_t*>(list->items[0].value)), "O'Brien");
    EXPECT_EQ(*static_cast<const double*>(list->items[1].value), 2.5);
    ASSERT_EQ(list->items[2].count, 3);
    auto** days = static_cast<shDateTime**>(list->items[2].value);
    // Years are stored as an offset from 1900 and months from 0, so 2024 is held as 124 and March
    // as 2. Days are held as written.
    EXPECT_EQ(days[0]->year + 1900, 2024);
    EXPECT_EQ(days[1]->month, 2);  // March
    EXPECT_EQ(days[2]->day, 31);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].kind, lvUiEvent::DialogShown);
    EXPECT_EQ(Events()[0].templateId, kArgDialogId);
    EXPECT_EQ(text16::ToUtf8(Events()[0].text), "Specify Retrieval Arguments");
    // The script sets no button, so this also shows that a script presses OK by default.
    EXPECT_EQ(Events()[0].answer, IDOK);
}

TEST_F(ArgPromptTest, CancelGivesNoListAndNoFailure) {
    lvDialogScript script;
    script.texts = {{ArgValueEditId(0), u"x"}};
    script.press = IDCANCEL;
    lvScriptDialog(script);
    int failed = -1;
    EXPECT_EQ(Prompt(&failed), nullptr);
    // Cancelling returns null just as a prompt that may not show does. Only `failed` tells them
    // apart: 0 here, 1 in `NoPromptsMeansNoDialog`.
    EXPECT_EQ(failed, 0);
}

TEST_F(ArgPromptTest, MissingValueKeepsTheDialogOpenWithAMessage) {
    lvDialogScript script;
    // Rows 0 and 2 are filled in and row 1 is left untouched, so 'low' is the argument the message
    // has to name.
    script.texts = {{ArgValueEditId(0), u"x"}, {ArgValueEditId(2), u""}};  // an empty text is a value
    lvScriptDialog(script);
    int failed = -1;
    EXPECT_EQ(Prompt(&failed), nullptr);  // OK refused, then nothing more happens: cancelled
    EXPECT_EQ(failed, 0);
    std::vector<std::string> boxes;
    for (const lvUiEvent& e : Events()) {
        // The dialog logs an event of its own, so only message boxes are collected.
        if (e.kind == lvUiEvent::MessageBoxShown) boxes.push_back(text16::ToUtf8(e.text));
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{"Please supply argument 'low' with a value."}));
}

TEST_F(ArgPromptTest, NoPromptsMeansNoDialog) {
    report->flags3 |= lxFlag3NoUserPrompts;
    int failed = -1;
    EXPECT_EQ(Prompt(&failed), nullptr);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(Events().empty());
    // The flag is cleared before the host context is set, so the second half shows that a host
    // context alone is enough to keep the dialog away.
    report->flags3 &= ~lxFlag3NoUserPrompts;
    LXHostContext host{1};
    report->hostContext = &host;
    EXPECT_EQ(Prompt(&failed), nullptr);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(Events().empty());
    // `host` lives on this test's stack, while the report lives until `TearDown`; the pointer must
    // be dropped before the test returns.
    report->hostContext = nullptr;
}

// Six arguments: four rows show, the scroll bar moves the rest into view.
struct RowsSeen {
    std::vector<std::string> namesAtBottom;
    bool barVisible = false;
    // Starts as true, the opposite of what the three-argument test expects, so that test fails if
    // its dialog action never runs.
    bool fourthRowVisibleWithThree = true;
};

// Runs inside the open dialog. With six arguments in four rows, the bottom position shows
// arguments 3 to 6, so row k holds argument k + 3 and receives that number as its text. After the
// return to the top, rows 0 and 1 hold arguments 1 and 2. Each argument thus gets its own 1-based
// number as its value.
void ScrollToBottomAndType(HWND dialog, void* context) {
    auto* seen = static_cast<RowsSeen*>(context);
    seen->barVisible = IsWindowVisible(GetDlgItem(dialog, kArgScrollBar)) != FALSE;
    // `SendMessageW` returns after the dialog has handled the scroll, so the rows can be read at
    // once.
    SendMessageW(dialog, WM_VSCROLL, SB_BOTTOM, 0);
    for (int k = 0; k < kArgRows; ++k) {
        char16_t name[64];
        // The controls of row k have ids at marker + stride * k plus an offset: 2 is the
        // argument's name, and 1 is its position, which `FocusedArgument` reads.
        GetDlgItemTextW(dialog, kArgRowMarker + kArgRowStride * k + 2, name, 64);
        seen->namesAtBottom.push_back(text16::ToUtf8(name));
        SetDlgItemTextW(dialog, ArgValueEditId(k), text16::FromUtf8(std::to_string(k + 3)).c_str());
    }
    // Scrolling reuses the same edits for other arguments, so the dialog has to keep the texts
    // typed at the bottom. The values 3 to 6 in the final list depend on it.
    SendMessageW(dialog, WM_VSCROLL, SB_TOP, 0);
    SetDlgItemTextW(dialog, ArgValueEditId(0), u"1");
    SetDlgItemTextW(dialog, ArgValueEditId(1), u"2");
}

TEST_F(ArgPromptTest, ScrollingShowsEveryArgument) {
    SetSelect(report, {{u"a1", argNumber}, {u"a2", argNumber}, {u"a3", argNumber}, {u"a4", argNumber},
                       {u"a5", argNumber}, {u"a6", argNumber}},
              u"SELECT a FROM t");
    // `seen` is filled by the action while `Prompt` runs, so it has to outlive that call. The
    // controls can't be read once the dialog has closed.
    RowsSeen seen;
    lvDialogScript script;
    script.action = ScrollToBottomAndType;
    script.context = &seen;
    lvScriptDialog(script);
    int failed = -1;
    ASSERT_NE(Prompt(&failed), nullptr);
    EXPECT_TRUE(seen.barVisible);
    EXPECT_EQ(seen.namesAtBottom, (std::vector<std::string>{"a3", "a4", "a5", "a6"}));
    ASSERT_EQ(list->count, 6);
    // The values 1 to 6 in order show that scrolling neither lost a text nor stored one under the
    // wrong argument.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(*static_cast<const double*>(list->items[i].value), i + 1) << i;
}

void CheckThreeRows(HWND dialog, void* context) {
    auto* seen = static_cast<RowsSeen*>(context);
    seen->barVisible = IsWindowVisible(GetDlgItem(dialog, kArgScrollBar)) != FALSE;
    // Row index 3 is the fourth row, which has no argument to show when the report has three.
    seen->fourthRowVisibleWithThree = IsWindowVisible(GetDlgItem(dialog, ArgValueEditId(3))) != FALSE;
}

TEST_F(ArgPromptTest, ThreeArgumentsHideTheScrollBarAndTheFourthRow) {
    RowsSeen seen;
    lvDialogScript script;
    script.action = CheckThreeRows;
    script.context = &seen;
    // No values are typed, so OK would be refused; Cancel ends the dialog, and only what the
    // action saw is checked.
    script.press = IDCANCEL;
    lvScriptDialog(script);
    int failed = -1;
    Prompt(&failed);
    EXPECT_FALSE(seen.barVisible);
    EXPECT_FALSE(seen.fourthRowVisibleWithThree);
}

TEST_F(ArgPromptTest, TextsConvertByTypeAndListRules) {
    // The third text is split into "x y", "2024-01-02" and "bad". The quotes keep the blank inside
    // the first element and are not part of it.
    const char16_t* texts[] = {u"a b", u"not a number", u"'x y', 2024-01-02 bad"};
    FreeRetrievalArgs(report, list);
    list = RetrievalArgumentsFromTexts(report, texts, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(text16::ToUtf8(static_cast<const char16_t*>(list->items[0].value)), "a b");
    EXPECT_EQ(list->items[1].value, nullptr);  // does not convert: null
    ASSERT_EQ(list->items[2].count, 3);
    auto** days = static_cast<shDateTime**>(list->items[2].value);
    // An element that does not convert keeps its place as a null pointer, so the count stays 3 and
    // later elements do not shift.
    EXPECT_EQ(days[0], nullptr);  // "x y" is no date
    ASSERT_NE(days[1], nullptr);
    EXPECT_EQ(days[1]->day, 2);
    EXPECT_EQ(days[2], nullptr);
    // Two texts for three arguments give null, so this call leaves no list to free.
    EXPECT_EQ(RetrievalArgumentsFromTexts(report, texts, 2), nullptr);  // count must match
}

// ---- The conversion table -------------------------------------------------------------

// A converted value as text: "null", a string in quotes, a number, a
// decimal as "d" + its text, a date-time as y-m-d h:m:s (the parts its kind
// has), a list as "[a|b]".
std::string Shown(uint8_t type, const void* value) {
    if (value == nullptr) return "null";
    char buffer[64];
    switch (type) {
    case argString: return "'" + text16::ToUtf8(static_cast<const char16_t*>(value)) + "'";
    // %g drops trailing zeros and a needless exponent, so the text 1e3 shows as 1000 and 12.5
    // stays 12.5.
    case argNumber: std::snprintf(buffer, sizeof buffer, "%g", *static_cast<const double*>(value)); return buffer;
    // The "d" prefix tells a decimal from a double of the same value, so a case fails if the wrong
    // type was produced.
    case argDecimal: {
        char16_t text[64];
        shDecimalToText(*static_cast<const shDecimal*>(value), text, 64);
        return "d" + text16::ToUtf8(text);
    }
    // Types not handled above are read as a date-time, so a new type with another layout needs its
    // own case before this one.
    default: {
        const auto* d = static_cast<const shDateTime*>(value);
        if (type == argDate)
            std::snprintf(buffer, sizeof buffer, "%d-%d-%d", d->year + 1900, d->month + 1, d->day);
        else if (type == argTime)
            std::snprintf(buffer, sizeof buffer, "%d:%d:%d", d->hour, d->minute, d->second);
        else
            std::snprintf(buffer, sizeof buffer, "%d-%d-%d %d:%d:%d", d->year + 1900, d->month + 1, d->day, d->hour,
                          d->minute, d->second);
        return buffer;
    }
    }
}

std::string Shown(const RetrievalArg& arg) {
    // A negative count means a single value. Zero is still a list and gives "[]", which keeps an
    // empty list apart from a missing value, "null".
    if (arg.count < 0) return Shown(arg.type, arg.value);
    std::string out = "[";
    auto* const* elements = static_cast<void* const*>(arg.value);
    // Calls the two-argument overload for each element; a null element becomes "null" inside the
    // brackets, as in "[4|null]".
    for (int16_t k = 0; k < arg.count; ++k) out += (k > 0 ? "|" : "") + Shown(arg.type, elements[k]);
    return out + "]";
}

// One row of the conversion table: the argument's type, whether it is a list, the text typed, and
// the expected result in the notation of `Shown`.
struct ConversionCase {
    uint16_t type;
    bool list;
    const char16_t* text;
    const char* value;
};

// Fixture for the conversion table. It opens no dialog; `Check` gives the report a one-argument
// select for each case and frees the list it gets.
class ArgConversionTest : public ::testing::Test {
protected:
    void SetUp() override { report = MakeReport({{itemString}}); }
    void TearDown() override {
        DestroyRuntime(report);
        // The separator is set without reference to a report, so it would outlast this one.
        // Putting the dot back keeps a comma from reaching the tests that follow.
        shSetDecimalSeparator(u'.');
    }
    // The locale's separator as the library reads it at start-up.
    void DecimalSeparator(char16_t separator) { shSetDecimalSeparator(separator); }
    // Each case converted alone, through the one-argument entry and through
    // the list of texts, which must agree.
    void Check(const ConversionCase& c) {
        SCOPED_TRACE(text16::ToUtf8(c.text));
        SetSelect(report, {{u"a", c.type, c.list}}, u"SELECT a FROM t");
        RetrievalArgList* list = RetrievalArgumentsFromTexts(report, &c.text, 1);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Shown(list->items[0]), c.value);
        // An argument counts as having a value when no part of it is null: "[]" does, "[4|null]"
        // does not. The search is for the word itself, so a string case whose expected text
        // contains "null" would be misjudged.
        EXPECT_EQ(ArgumentHasValue(list->items[0]), std::string(c.value).find("null") == std::string::npos);
        // Converts the same text again into slot 0 of the existing list. The result says that the
        // argument exists, not that the text converted: "abc" for a number returns true here and
        // leaves a null value.
        ASSERT_TRUE(ConvertArgumentText(report, list, 0, c.text));
        EXPECT_EQ(Shown(list->items[0]), c.value);
        EXPECT_FALSE(ConvertArgumentText(report, list, 1, c.text));  // no such argument
        FreeRetrievalArgs(report, list);
    }

    LXInstance* report = nullptr;
};

TEST_F(ArgConversionTest, TextsConvertPerTypeWithADotSeparator) {
    // With a dot separator, "1,5" is no number, while in a list the comma separates, so "1,2"
    // gives two elements. Quotes protect blanks and commas, and an unclosed quote runs to the end
    // of the text. 2023-02-29 is refused because 2023 is not a leap year.
    const ConversionCase cases[] = {
        {argString, false, u"a b", "'a b'"},
        {argString, false, u"", "''"},
        {argString, false, u"it's \"x\"", "'it's \"x\"'"},
        {argNumber, false, u"12.5", "12.5"},
        {argNumber, false, u"-3", "-3"},
        {argNumber, false, u"1e3", "1000"},
        {argNumber, false, u"", "null"},
        {argNumber, false, u"abc", "null"},
        {argNumber, false, u"12abc", "null"},
        {argNumber, false, u"1,5", "null"},
        {argDecimal, false, u"123.45", "d123.45"},
        {argDecimal, false, u"x", "null"},
        {argDate, false, u"2024-02-29", "2024-2-29"},
        {argDate, false, u"2023-02-29", "null"},
        {argDate, false, u"someday", "null"},
        {argTime, false, u"13:45:10", "13:45:10"},
        {argTime, false, u"25:00:00", "null"},
        {argDateTime, false, u"2024-01-02 03:04:05", "2024-1-2 3:4:5"},
        {argDateTime, false, u"2024-13-02 03:04:05", "null"},
        {argNumber, true, u"1,2", "[1|2]"},
        {argNumber, true, u"1 2, 3", "[1|2|3]"},
        {argNumber, true, u"4 x", "[4|null]"},
        {argNumber, true, u"", "[]"},
        {argString, true, u"'a b', c", "['a b'|'c']"},
        {argString, true, u"'x,y' z", "['x,y'|'z']"},
        {argString, true, u"'open", "['open']"},
        {argDate, true, u"2024-01-02, 2024-01-03", "[2024-1-2|2024-1-3]"},
    };
    for (const ConversionCase& c : cases) Check(c);
}

// Where the comma is the decimal separator it belongs to the number: list
// elements are then separated by blanks only.
TEST_F(ArgConversionTest, CommaSeparatorKeepsCommasInNumbers) {
    // Has to come before the conversions. "1,5 2,5" then gives 1.5 and 2.5 rather than four
    // numbers, and string lists follow the same rule: "a,b c" gives "a,b" and "c".
    DecimalSeparator(u',');
    const ConversionCase cases[] = {
        {argNumber, false, u"3,25", "3.25"},
        {argNumber, true, u"1,5 2,5", "[1.5|2.5]"},
        {argString, true, u"a,b c", "['a,b'|'c']"},
        {argDecimal, false, u"7,5", "d7.5"},
    };
    for (const ConversionCase& c : cases) Check(c);
}

// A decimal argument shows its own type text in the dialog.
TEST_F(ArgConversionTest, TypeTextsOfEveryKind) {
    EXPECT_EQ(text16::ToUtf8(ArgumentTypeText(argNumber, false)), "Number");
    EXPECT_EQ(text16::ToUtf8(ArgumentTypeText(argTime, true)), "Time Array");
    EXPECT_EQ(text16::ToUtf8(ArgumentTypeText(argDecimal, false)), "Decimal");
    EXPECT_EQ(text16::ToUtf8(ArgumentTypeText(argDecimal, true)), "Decimal Array");
    // An unknown type gives an empty text rather than a failure.
    EXPECT_EQ(ArgumentTypeText(77, false), u"");
}

// ---- Retrieves against a SQLite file ------------------------------------------------

class PromptRetrieveTest : public DbTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the connection and the report
        // live inside its lifetime.
        DbTest::SetUp();
        lvResetUi();
        db = Connect(u"people.db");
        ASSERT_EQ(db->status, 0) << Error(db);
        Exec(db, u"CREATE TABLE people (name TEXT, age INTEGER, dept TEXT)");
        // Ages and departments are chosen so that each filter drops someone: bob is not in 'it'
        // and ann is not over 40. The doubled quote stores the name o'neil.
        Exec(db, u"INSERT INTO people VALUES ('ann', 31, 'it'), ('bob', 45, 'sales'), ('cy', 52, 'it'),"
                 u" ('o''neil', 60, 'it')");
        report = MakeReport({{itemString}, {itemNumber}});
        SetTransObject(report, db);
    }
    void TearDown() override {
        DestroyRuntime(report);
        lvResetUi();
        DbTest::TearDown();
    }
    // Reads the display text of column 1 for each row, in the report's current row order, so the
    // tests can check sorting as well as content. Rows count from 0, columns from 1.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int r = 0; r < GetRowCount(Table(report), 0); ++r) {
            out.push_back(text16::ToUtf8(GetItemDisplayText(report, 0, r, 1)));
        }
        return out;
    }

    shTransaction* db = nullptr;
    LXInstance* report = nullptr;
};

TEST_F(PromptRetrieveTest, QueryFormRetrievesWithBoundArguments) {
    // A select written as a query form instead of SQL; its conditions use the same \x01 markers.
    // ASC=no sorts names downwards, so o'neil comes before cy.
    SetSelect(report, {{u"dept", argString}, {u"older", argNumber}},
              u"QVSELECT( VERSION(400) TABLE(NAME=\"people\") COLUMN(NAME=\"people.name\") COLUMN(NAME=\"people.age\")"
              u" WHERE(EXP1=\"people.dept\" OP=\"=\" EXP2=\"\x01" u"0\" LOGIC=\"and\")"
              u" WHERE(EXP1=\"people.age\" OP=\">\" EXP2=\"\x01" u"1\")) ORDER(NAME=\"people.name\" ASC=no)");
    Args args;
    args.Str(u"it' OR '1'='1").Num(40);
    // 0 means the retrieve worked and found no rows, since no department equals the whole text. A
    // failure would be -1.
    EXPECT_EQ(RetrieveEntry(report, 0, args.List()), 0);  // the text is a value, never SQL
    Args it;
    it.Str(u"it").Num(40);
    ASSERT_EQ(RetrieveEntry(report, 0, it.List()), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"o'neil", "cy"}));
}

TEST_F(PromptRetrieveTest, SqlTextIsTidiedBeforeItsLineBreaksGo) {
    // Without the tidying, the line break would become a blank and the
    // comment would swallow the rest of the statement.
    SetSelect(report, {}, u"SELECT name, age -- both columns\r\nFROM people /* all */ WHERE age > 40\nORDER BY name;");
    // Three people are over 40: bob (45), cy (52) and o'neil (60). A lost WHERE would add ann, and
    // a lost ORDER BY could change the order.
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"bob", "cy", "o'neil"}));
}

TEST_F(PromptRetrieveTest, BadQueryFormReportsMessage68) {
    // The form names a table but gives no version and no columns.
    SetSelect(report, {}, u"QVSELECT( TABLE(NAME=\"people\"))");
    report->hostContext = nullptr;
    lvScriptMessageBox(IDOK);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    bool shown = false;
    // Looks through all recorded events, since the message need not be the first or the only one.
    for (const lvUiEvent& e : lvUiEvents()) {
        shown = shown || text16::ToUtf8(e.text) == "Arguments for select are invalid or incomplete.";
    }
    EXPECT_TRUE(shown);
}

TEST_F(PromptRetrieveTest, MissingArgumentsArePromptedThroughTheDialog) {
    SetSelect(report, {{u"dept", argString}}, u"SELECT name, age FROM people WHERE dept = \x01" u"0 ORDER BY name");
    // Lets the dialog appear; the last part of the test sets the flag again to show the opposite.
    report->flags3 &= ~lxFlag3NoUserPrompts;
    lvDialogScript script;
    script.templateId = kArgDialogId;
    script.texts = {{ArgValueEditId(0), u"it"}};
    lvScriptDialog(script);
    // No arguments are passed, so the "it" typed in the dialog fills the marker and selects ann,
    // cy and o'neil.
    ASSERT_EQ(RetrieveEntry(report, 0, nullptr), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"ann", "cy", "o'neil"}));
    // Cancelled: the retrieve fails and keeps no rows of its own.
    script.press = IDCANCEL;
    // The script is handed over again with its text unchanged; only the button differs, so the
    // failure comes from cancelling.
    lvScriptDialog(script);
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    // A report without prompts does not show the dialog at all.
    size_t before = lvUiEvents().size();
    report->flags3 |= lxFlag3NoUserPrompts;
    EXPECT_EQ(RetrieveEntry(report, 0, nullptr), -1);
    for (size_t i = before; i < lvUiEvents().size(); ++i) {
        EXPECT_NE(lvUiEvents()[i].kind, lvUiEvent::DialogShown);
    }
}

}  // namespace

namespace {

struct KeyWalk {
    std::vector<int> focusedArguments;  // 1-based argument of the focused edit after each key; 0: another control
    bool okFocused = false;
    bool cancelFocused = false;
};

// Gives the argument's number, not the row's. Rows are reused when the dialog scrolls, so the
// number is read from the position text beside the focused edit: at the bottom of six arguments,
// row 3 shows 6.
int FocusedArgument(HWND dialog) {
    HWND focus = GetFocus();
    char16_t position[16] = {};
    for (int k = 0; k < kArgRows; ++k) {
        if (focus == GetDlgItem(dialog, ArgValueEditId(k))) {
            GetDlgItemTextW(dialog, kArgRowMarker + kArgRowStride * k + 1, position, 16);
            return std::stoi(text16::ToUtf8(position));
        }
    }
    return 0;
}

// Sends a key to whichever control has the focus at that moment, so each call follows the focus
// moved by the one before.
void Key(WPARAM key, bool shift = false) {
    BYTE keys[256] = {};
    // The key message does not carry the Shift state, so it is set in the keyboard state first. It
    // is cleared afterwards, or the next key would count as shifted too.
    if (shift) keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(GetFocus(), WM_KEYDOWN, key, 0);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

// Five tabs from argument 1 visit 2, 3, 4, 5 and 6, the last two by scrolling, and a sixth reaches
// OK. Row 3 then still shows argument 6, so six Up keys visit 5, 4, 3, 2, 1 and stay on 1.
// Together these are the eleven numbers the test expects.
void WalkWithKeys(HWND dialog, void* context) {
    auto* walk = static_cast<KeyWalk*>(context);
    // Each argument needs a value before OK is accepted. This covers the first four; the loop
    // below fills 5 and 6 when they come into view.
    for (int k = 0; k < kArgRows; ++k) SetDlgItemTextW(dialog, ArgValueEditId(k), u"1");
    SetFocus(GetDlgItem(dialog, ArgValueEditId(0)));
    for (int i = 0; i < 5; ++i) {
        Key(VK_TAB);
        walk->focusedArguments.push_back(FocusedArgument(dialog));
        // Rows scrolled into view get a value as they come.
        if (HWND edit = GetFocus(); edit != nullptr && GetWindowTextLengthW(edit) == 0) SetWindowTextW(edit, u"1");
    }
    Key(VK_TAB);  // past the last argument: OK
    walk->okFocused = GetFocus() == GetDlgItem(dialog, IDOK);
    SetFocus(GetDlgItem(dialog, ArgValueEditId(3)));
    for (int i = 0; i < 6; ++i) {
        Key(VK_UP);
        walk->focusedArguments.push_back(FocusedArgument(dialog));
    }
    Key(VK_TAB, true);  // Shift+Tab on the first argument: Cancel
    walk->cancelFocused = GetFocus() == GetDlgItem(dialog, IDCANCEL);
    // Moves the focus off Cancel, so that Enter comes from an argument's edit.
    SetFocus(GetDlgItem(dialog, ArgValueEditId(0)));
    Key(VK_RETURN);  // Enter is OK
}

TEST_F(ArgPromptTest, KeysMoveThroughTheArgumentsAndEnterIsOk) {
    SetSelect(report, {{u"a1", argNumber}, {u"a2", argNumber}, {u"a3", argNumber}, {u"a4", argNumber},
                       {u"a5", argNumber}, {u"a6", argNumber}},
              u"SELECT a FROM t");
    KeyWalk walk;
    lvDialogScript script;
    script.action = WalkWithKeys;
    script.context = &walk;
    // No button is pressed by the script, so it is the Enter key in `WalkWithKeys` that has to
    // close the dialog with OK.
    script.press = 0;
    lvScriptDialog(script);
    int failed = -1;
    ASSERT_NE(Prompt(&failed), nullptr);
    EXPECT_EQ(walk.focusedArguments, (std::vector<int>{2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 1}));
    EXPECT_TRUE(walk.okFocused);
    EXPECT_TRUE(walk.cancelFocused);
    EXPECT_EQ(list->count, 6);
}

// Where the dialog stands and the cursor shown while it runs.
struct Placement {
    RECT dialog{};
    uintptr_t cursor = 0;
};

// Runs while the dialog is open, the only time its rectangle and the cursor shown with it can be
// read.
void RecordPlacement(HWND dialog, void* context) {
    auto* seen = static_cast<Placement*>(context);
    GetWindowRect(dialog, &seen->dialog);
    seen->cursor = lvCursorId(GetCursor());
}

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST_F(ArgPromptTest, DialogIsCentredOverItsOwnerOrTheScreenAndKeptOnIt) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = u"lvArgPromptOwner";
    RegisterClassW(&wc);
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    int areaX = (area.left + area.right) / 2;
    int areaY = (area.top + area.bottom) / 2;
    struct Case {
        const char* name;
        bool owner;
        DWORD style;
        RECT box;  // x, y, width, height
        // The expected centre for the visible owner is 300 + 400 / 2 = 500 across and 200 + 300 /
        // 2 = 350 down. The last owner has its centre at -550, -450, so the dialog is moved back
        // to the left and top edges of the work area.
        int centreX, centreY;  // -1: against the work area's left / top edge
    } cases[] = {
        {"over the owner", true, WS_VISIBLE, {300, 200, 400, 300}, 500, 350},
        {"no owner: the screen", false, 0, {}, areaX, areaY},
        {"hidden owner: the screen", true, 0, {300, 200, 400, 300}, areaX, areaY},
        {"owner off the top left", true, WS_VISIBLE, {-600, -500, 100, 100}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = nullptr;
        if (c.owner) {
            owner = CreateWindowExW(0, u"lvArgPromptOwner", u"", WS_OVERLAPPED | c.style, c.box.left, c.box.top,
                                    c.box.right, c.box.bottom, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(nullptr, owner);
        }
        report->window = owner;
        Placement seen;
        lvDialogScript script;
        script.action = RecordPlacement;
        script.context = &seen;
        script.press = IDCANCEL;
        lvScriptDialog(script);
        int failed = -1;
        EXPECT_EQ(Prompt(&failed), nullptr);
        // Cleared before the owner is destroyed, so the report does not keep the handle of a
        // window that is gone.
        report->window = nullptr;
        if (owner != nullptr) DestroyWindow(owner);
        const RECT& d = seen.dialog;
        // The rectangle starts as zeros, so this stops the test if the action never recorded a
        // position.
        ASSERT_GT(d.right - d.left, 0);
        if (c.centreX < 0) {
            EXPECT_EQ(d.left, area.left);
            EXPECT_EQ(d.top, area.top);
        } else {
            // Halving odd sizes in whole numbers can shift the centre by one pixel, so a
            // difference of 1 is allowed.
            EXPECT_LE(std::abs((d.left + d.right) / 2 - c.centreX), 1);
            EXPECT_LE(std::abs((d.top + d.bottom) / 2 - c.centreY), 1);
        }
    }
}

TEST_F(ArgPromptTest, WaitCursorShowsWhileTheDialogRunsAndThePreviousOneReturns) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // Sets a known cursor first, so that the check after the dialog can tell a restored cursor
    // from one that was merely reset.
    SetCursor(arrow);
    Placement seen;
    lvDialogScript script;
    script.action = RecordPlacement;
    script.context = &seen;
    script.press = IDCANCEL;
    lvScriptDialog(script);
    int failed = -1;
    EXPECT_EQ(Prompt(&failed), nullptr);
    EXPECT_EQ(seen.cursor, lvCursorId(LoadCursorW(nullptr, IDC_WAIT)));
    EXPECT_EQ(GetCursor(), arrow);
    // No dialog may be shown: the cursor is left alone.
    report->flags3 |= lxFlag3NoUserPrompts;
    // With no cursor set, a wait cursor left behind by the refused prompt would show up in the
    // check below.
    SetCursor(nullptr);
    EXPECT_EQ(Prompt(&failed), nullptr);
    EXPECT_EQ(GetCursor(), nullptr);
    report->flags3 &= ~lxFlag3NoUserPrompts;
}

}  // namespace
